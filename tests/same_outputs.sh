#!/usr/bin/env bash
# Converts a table of pictures and settings with two builds of reliefdxf-cli and compares what
# each writes byte for byte, with its exit status and its line on stdout: the reference (the
# Linux x86-64 build) against another build, run through an optional runner (qemu-aarch64,
# scripts/wine-run.sh).
# The table holds the profile positions whose quotient by the scale ties between two rows,
# where an extended real other than the x87's picks the other row, and meshes, whose figures
# differ wherever a multiply and an add are fused.
# Usage: tests/same_outputs.sh REFERENCE_CLI OTHER_CLI [RUNNER...]
set -euo pipefail
[ $# -ge 2 ] || { echo "Usage: $0 REFERENCE_CLI OTHER_CLI [RUNNER...]" >&2; exit 2; }
reference=$(realpath "$1")
other=$(realpath "$2")
shift 2
runner=("$@")
# Each conversion runs in a folder of its own: a runner named by a path must not depend on ours.
[[ ${runner[0]:-} == */* ]] && runner[0]=$(realpath "${runner[0]}")
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pictures" "$work/reference" "$work/other"
/usr/bin/python3 "$here/bench/make_pictures.py" "$work/pictures"
cp "$here/examples/face.bmp" "$work/pictures/"

# PICTURE OPTIONS...; "--mesh" writes an STL mesh instead of the drawing. The comments give the
# row that y / scale ties on and the row the x87's quotient picks.
conversions=(
  "face.bmp"
  "face.bmp --scale 0.56"                        # 21 / 0.56: row 38, not 37
  "face.bmp --scale 1.2 --step 0.3"              # 9 / 1.2: row 7, not 8
  "face.bmp --scale 1.12"                        # 42 / 1.12: row 38
  "face.bmp --scale 4.4 --concave"               # 33 / 4.4: row 8, not 7
  "face.bmp --scale 0.016 --step 0.3"            # 0.6 / 0.016: row 37, where a double gives 38
  "face.bmp --scale 0.04 --step 0.3 --depth 7.25"  # 0.3 / 0.04: row 7
  "face.bmp --scale 0.37 --concave --step 0.5"
  "face.bmp --depth 12.5 --step 0.3 --scale 2.5"
  "face.bmp --depth 33.3333 --scale 0.3333 --step 0.1"
  "face.bmp --matrix-height 0.1 --step 0.1"
  "face.bmp --fit-width 100"
  "face.bmp --fit-height 33.3 --step 0.7"
  "face.bmp --geometry polyline --scale 0.56"
  "face.bmp --geometry polyline --scale 1.2 --step 0.3 --concave"
  "face.bmp --mode points"
  "face.bmp --mode points --scale 0.37 --concave --depth 7.25"
  "face.bmp --mode bw"
  "face.bmp --mode bw --threshold 400 --concave --scale 0.37"
  "face.bmp --scale 0"
  "noise24.bmp"
  "noise24.bmp --scale 0.048"                    # 3 / 0.048: row 62, not 63
  "noise24.bmp --scale 0.056"                    # 21 and 49 / 0.056
  "noise24.bmp --scale 0.624 --concave"          # 39 / 0.624: row 63, not 62
  "noise24.bmp --scale 1.008 --geometry polyline"  # 63 / 1.008: row 63
  "noise24.bmp --mode points --scale 0.37"
  "noise24.bmp --mode bw --threshold 400"
  "noise32.bmp --scale 0.192"                    # 12 / 0.192: row 62
  "noise32.bmp --scale 0.528 --depth 12.5"       # 33 / 0.528: row 62
  "noise32.bmp --mode points --concave --depth 7.25"
  "noise32.bmp --mode bw --threshold 766 --scale 2.5"
  "noise8.bmp --scale 0.272"                     # 17 / 0.272: row 62
  "noise8.bmp --scale 0.384 --step 0.5"          # 24 / 0.384: row 62
  "noise8.bmp --scale 0.544 --concave"           # 34 / 0.544: row 62
  "noise8.bmp --mode points"
  "noise8.bmp --mode bw --threshold 300 --scale 0.37"
  "face.bmp --mesh"
  "face.bmp --mesh --scale 0.37 --depth 12.5 --mesh-base 5"
  "face.bmp --mesh --concave --mesh-step 3 --scale 1.2"
  "noise24.bmp --mesh --scale 0.37 --depth 7.25"
  "noise32.bmp --mesh --mesh-base 2.5 --concave --scale 0.56"
  "noise8.bmp --mesh --mesh-step 4 --scale 2.5"
)

# Converts one row in FOLDER with PROGRAM (and its runner); leaves the output there, and the
# exit status and stdout in NUMBER.out.
# Usage: convert FOLDER NUMBER CONVERSION PROGRAM...
convert() {
  local folder=$1 number=$2 arguments status=0
  read -r -a arguments <<< "$3"
  shift 3
  local picture=${arguments[0]} output=(-o "$number.dxf")
  arguments=("${arguments[@]:1}")
  if [ "${arguments[0]:-}" = --mesh ]; then
    arguments=("${arguments[@]:1}")
    output=(--mesh "$number.stl")
  fi
  (cd "$folder" && "$@" --quiet "${output[@]}" "${arguments[@]}" "../pictures/$picture" \
    > "$number.out" 2> /dev/null) || status=$?
  # A Windows build ends its report's lines with CR LF; the drawings are what must match.
  sed -i 's/\r$//' "$folder/$number.out"
  echo "exit $status" >> "$folder/$number.out"
}

identical=0
different=0
number=0
for conversion in "${conversions[@]}"; do
  number=$((number + 1))
  convert "$work/reference" "$number" "$conversion" "$reference"
  convert "$work/other" "$number" "$conversion" "${runner[@]}" "$other"
  verdict=identical
  [ "$(cd "$work/reference" && ls "$number".*)" = "$(cd "$work/other" && ls "$number".*)" ] ||
    verdict=different
  for file in "$work/reference/$number".*; do
    cmp -s "$file" "$work/other/$(basename "$file")" || verdict=different
  done
  if [ $verdict = identical ]; then identical=$((identical + 1)); else different=$((different + 1)); fi
  printf '%-62s %s\n' "$conversion" "$verdict"
done
echo "$identical identical, $different different"
[ "$different" -eq 0 ]
