#!/usr/bin/env bash
# Prints the sha256 of the drawing for every mode and a spread of settings on the sample
# picture and on generated pictures of each pixel format. Run it before and after a change
# to the writer, the scans or the loader: the lists must be identical.
# Usage: bench/output_hashes.sh PATH/TO/reliefdxf-cli [WORK_FOLDER]
set -euo pipefail
cli=$1
work=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
/usr/bin/python3 "$here/make_pictures.py" "$work"
cp "$here/../examples/face.bmp" "$work/face.bmp"

settings=(
  "--mode lines"
  "--mode lines --scale 0.37 --concave --step 0.5"
  "--mode lines --depth 12.5 --step 0.3 --scale 2.5"
  "--mode points"
  "--mode points --scale 0.37 --concave --depth 7.25"
  "--mode bw"
  "--mode bw --threshold 766 --scale 2.5"
  "--mode bw --threshold 400 --concave --scale 0.37"
)
for picture in face.bmp noise24.bmp noise32.bmp noise8.bmp noise.png; do
  for options in "${settings[@]}"; do
    # shellcheck disable=SC2086
    "$cli" $options -o "$work/out.dxf" "$work/$picture" >/dev/null
    printf '%s  %s %s\n' "$(sha256sum <"$work/out.dxf" | cut -c1-64)" "$picture" "$options"
  done
done
rm -f "$work/out.dxf"
