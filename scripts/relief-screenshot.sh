#!/usr/bin/env bash
# Photographs the relief view as a user sees it: starts reliefdxf on a virtual X display (the
# number $2, or a free one), opens the sample picture through the open dialog, switches to
# "рельеф", types a max depth of 10 and saves the window to docs/relief.png (or $1). Needs
# Xvfb, xdotool and ImageMagick's import.
set -euo pipefail
output=$(realpath -m "${1:-$(dirname "$0")/../docs/relief.png}")
cd "$(dirname "$0")/.."
program=$(realpath "${BUILD:-build}/app/reliefdxf")
work=$(mktemp -d)
cp examples/face.bmp "$work/"

if [ -n "${2:-}" ]; then
  Xvfb ":$2" -screen 0 1280x900x24 -noreset >/dev/null 2>&1 &
  echo "$2" >"$work/display"
else
  Xvfb -displayfd 3 -screen 0 1280x900x24 -noreset 3>"$work/display" >/dev/null 2>&1 &
fi
xvfb=$!
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
sleep 0.5

(cd "$work" && exec "$program") &
app=$!
window=$(xdotool search --sync --name '^Form1$' | head -1)
sleep 0.5
# "открыть" sits right of the path box, near the top of the window.
xdotool mousemove --window "$window" 430 38 click 1
xdotool search --sync --name '^Open$' >/dev/null
sleep 0.5
xdotool type --delay 10 "$work/face.bmp"
xdotool key Return
sleep 1
# "рельеф" above the picture, then the max depth box at the top of the settings.
xdotool mousemove --window "$window" 97 59 click 1
xdotool mousemove --window "$window" 645 92 click 1 key ctrl+a type "10"
sleep 1.5
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "$output"
