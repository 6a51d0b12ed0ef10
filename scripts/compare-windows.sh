#!/usr/bin/env bash
# The Windows build against the Linux build: each conversion below runs with both, each in a
# folder of its own holding the same pictures, and must leave the same files byte for byte,
# print the same lines (Windows line ends read as Linux ones) and end with the same status.
# Prints one line per conversion and the Wine/native time of the 4000 x 3000 points drawing;
# fails when any conversion differs.
# Usage: scripts/compare-windows.sh LINUX_CLI WINDOWS_CLI [WORK_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(realpath "$1")
windows=$(realpath "$2")
work=$(realpath -m "${3:-$(mktemp -d)}")
. "$here/wine-env.sh"

pictures=$work/pictures
rm -rf "$work"
mkdir -p "$pictures"
/usr/bin/python3 "$here/../bench/make_pictures.py" "$pictures"
/usr/bin/python3 "$here/make-comparison-pictures.py" "$pictures" "$here/../examples/face.bmp"
rm "$pictures/noise.png"  # the Windows build reads BMP only
cp "$here/../examples/face.bmp" "$pictures/"
cp "$pictures/face.bmp" "$pictures/лицо 1.bmp"
mkdir "$pictures/папка с рисунками"
cp "$pictures/noise24.bmp" "$pictures/папка с рисунками/шум.bmp"
printf 'OWN\n  0\nSECTION\n' > "$pictures/own.dxf"
printf 'A PREVIOUS DRAWING\r\n' > "$pictures/stripes+.dxf"
# Dated back, so that what a conversion writes is what is newer.
find "$pictures" -exec touch -d 2000-01-01 {} +

# NAME|ARGUMENTS (read as a shell's words). Every mode and option, odd scales and steps,
# every pixel format, names with Cyrillic letters and spaces, errors of each status.
conversions=(
  "lines|face.bmp"
  "lines concave|--concave face.bmp"
  "lines depth 12.5 step 0.37|--depth 12.5 --step 0.37 face.bmp"
  "lines scale 0.3333 step 0.1|--scale 0.3333 --step 0.1 noise24.bmp"
  "lines scale 2.5 step 3|--scale 2.5 --step 3 face.bmp"
  "lines matrix height 20.5|--matrix-height 20.5 face.bmp"
  "lines fit width 100|--fit-width 100 noise24.bmp"
  "lines fit height 33.3|--fit-height 33.3 face.bmp"
  "lines own template|--template own.dxf face.bmp"
  "polyline|--geometry polyline face.bmp"
  "polyline concave step 0.5 scale 0.37|--geometry polyline --concave --step 0.5 --scale 0.37 noise24.bmp"
  "points|--mode points face.bmp"
  "points concave depth 7.25 scale 0.37|--mode points --concave --depth 7.25 --scale 0.37 noise24.bmp"
  "points scale 0.001|--mode points --scale 0.001 face.bmp"
  "bw|--mode bw face.bmp"
  "bw threshold 400 concave|--mode bw --threshold 400 --concave --scale 0.37 noise24.bmp"
  "bw threshold 766 scale 2.5|--mode bw --threshold 766 --scale 2.5 face.bmp"
  "mesh|--mesh face.stl face.bmp"
  "mesh base 5|--mesh face.stl --mesh-base 5 face.bmp"
  "mesh step 3 concave|--mesh n.stl --mesh-step 3 --concave noise24.bmp"
  "mesh base 2.5 step 4 scale 0.5|--mesh n.stl --mesh-base 2.5 --mesh-step 4 --scale 0.5 noise24.bmp"
  "true geometry|--true-geometry face.bmp"
  "true geometry polyline step 0.37|--true-geometry --geometry polyline --step 0.37 noise24.bmp"
  "true geometry points concave scale 0.37|--true-geometry --mode points --concave --scale 0.37 noise24.bmp"
  "true geometry bw threshold 400|--true-geometry --mode bw --threshold 400 noise8.bmp"
  "true geometry mesh base 2|--true-geometry --mesh t.stl --mesh-base 2 --scale 0.3333 face.bmp"
  "32-bit with alpha|--mode points noise32.bmp"
  "8-bit palette|noise8.bmp"
  "stored top-down|--mode points top-down.bmp"
  "Cyrillic name with a space|'лицо 1.bmp'"
  "Cyrillic folder and output|--mode points -o 'вывод 2.dxf' 'папка с рисунками/шум.bmp'"
  "Cyrillic mesh|--mesh 'рельеф сетка.stl' --mesh-base 1 'лицо 1.bmp'"
  "batch of four, 3 at once|-j 3 face.bmp noise24.bmp noise8.bmp 'лицо 1.bmp'"
  "scale zero (status 1)|--scale 0 face.bmp"
  "threshold not a number (status 1)|--mode bw --threshold abc face.bmp"
  "missing picture (status 3)|nothing.bmp"
  "drawing over its picture (status 3)|-o face.bmp face.bmp"
  "unknown mode (status 2)|--mode dots face.bmp"
  "4000 x 3000 points|--quiet --mode points photo.bmp"
)

# Runs one side in FOLDER: SIDE FOLDER ARGUMENTS...; its outputs go beside the folder.
run() {
  local side=$1 folder=$2
  shift 2
  local status=0
  if [ "$side" = linux ]; then
    (cd "$folder" && "$linux" "$@") > "$folder.out" 2> "$folder.err" || status=$?
  else
    (cd "$folder" && timeout 600 /usr/lib/wine/wine64 "$windows" "$@") > "$folder.out" 2> "$folder.err" || status=$?
    sed -i 's/\r$//' "$folder.out" "$folder.err"
  fi
  echo "$status" > "$folder.status"
}

# A fresh folder of the pictures, linked rather than copied.
fresh() {
  rm -rf "$1"
  cp -al "$pictures" "$1"
}

# Whether the two sides left the same: files, lines printed and status.
same() {
  diff -rq "$work/linux" "$work/windows" > /dev/null &&
    for ending in out err status; do cmp -s "$work/linux.$ending" "$work/windows.$ending" || return 1; done
}

# The bytes of what a conversion wrote.
written() {
  find "$1" -type f -newermt 2000-01-02 -printf '%s\n' | awk '{n += $1} END {print n + 0}'
}

seconds() { date +%s.%N; }
# A - B, or A / B, to two decimals.
calculate() { awk -v a="$1" -v b="$3" "BEGIN {printf \"%.2f\", a $2 b}"; }

differ=0
count=0
printf '%-44s %6s %14s  %s\n' conversion status bytes same
for conversion in "${conversions[@]}"; do
  name=${conversion%%|*}
  eval "arguments=(${conversion#*|})"
  for side in linux windows; do
    fresh "$work/$side"
    run "$side" "$work/$side" "${arguments[@]}"
  done
  verdict=identical
  same || { verdict=DIFFERENT; differ=1; }
  count=$((count + 1))
  printf '%-44s %6s %14s  %s\n' "$name" "$(cat "$work/linux.status")" "$(written "$work/linux")" "$verdict"
  if [ "$verdict" = DIFFERENT ]; then
    diff -r "$work/linux" "$work/windows" | head -n 5 || true
    for ending in out err status; do diff "$work/linux.$ending" "$work/windows.$ending" | head -n 5 || true; done
  fi
done

# The large drawing's time under Wine against the native program's: the best of three runs
# each, taken in turns, as the machine is shared.
declare -A best=([linux]=1e9 [windows]=1e9)
for _ in 1 2 3; do
  for side in linux windows; do
    fresh "$work/$side"
    start=$(seconds)
    run "$side" "$work/$side" --quiet --mode points photo.bmp
    took=$(calculate "$(seconds)" - "$start")
    best[$side]=$(awk -v a="$took" -v b="${best[$side]}" 'BEGIN {print (a < b ? a : b)}')
  done
done

# Interrupted once the drawing is being written: both end with 130 and leave the folder as it
# was, the previous drawing included. Each starts with SIGINT at its default, as from a
# terminal: a program rightly keeps a signal ignored by whoever started it, as a background job
# of a script or nohup asks, and the check must not depend on how it was itself started.
writing() {
  ls -l "/proc/$1/fd" 2> /dev/null | grep -q "$2/.*\(\.tmp\|(deleted)\)"
}
for side in linux windows; do
  fresh "$work/$side"
  if [ "$side" = linux ]; then
    (cd "$work/$side" && exec env --default-signal=INT "$linux" --quiet --step 0.01 stripes.bmp) > "$work/$side.out" 2> "$work/$side.err" &
    pid=$!
    process=$pid
  else
    (cd "$work/$side" && exec env --default-signal=INT timeout 600 /usr/lib/wine/wine64 "$windows" --quiet --step 0.01 stripes.bmp) > "$work/$side.out" 2> "$work/$side.err" &
    pid=$!
    for _ in $(seq 100); do process=$(pgrep -P "$pid" || true); [ -n "$process" ] && break; sleep 0.1; done
  fi
  for _ in $(seq 300); do writing "$process" "$work/$side" && break; sleep 0.05; done
  kill -INT "$process"
  status=0
  wait "$pid" || status=$?
  echo "$status" > "$work/$side.status"
  sed -i 's/\r$//' "$work/$side.out" "$work/$side.err"
done
verdict=identical
same && diff -rq "$pictures" "$work/linux" > /dev/null && [ "$(cat "$work/linux.status")" = 130 ] || { verdict=DIFFERENT; differ=1; }
count=$((count + 1))
printf '%-44s %6s %14s  %s\n' "interrupted export (Ctrl-C)" "$(cat "$work/linux.status")" 0 "$verdict"

rm -rf "$work/linux" "$work/windows"
echo "$count conversions compared"
echo "4000 x 3000 points drawing (--mode points photo.bmp), best of 3: Linux ${best[linux]} s," \
  "Windows under Wine ${best[windows]} s, ratio $(calculate "${best[windows]}" / "${best[linux]}")"
exit "$differ"
