#!/usr/bin/env bash
# Photographs the window as a user sees it: starts reliefdxf on a virtual X display, opens the
# sample picture through the open dialog, then either exports it and points the height preview
# at it (saved to docs/window.png) or, with --relief, switches to "рельеф" and types a max depth
# of 10 (saved to docs/relief.png). OUTPUT overrides the file. Needs Xvfb, xdotool and
# ImageMagick's import.
#   scripts/window-screenshot.sh [--relief] [OUTPUT]
set -euo pipefail
view=picture
if [ "${1:-}" = --relief ]; then
  view=relief
  shift
fi
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-docs/$([ "$view" = relief ] && echo relief || echo window).png}")
program=$(realpath "${BUILD:-build}/app/reliefdxf")
work=$(mktemp -d)
cp examples/face.bmp "$work/"

Xvfb -displayfd 3 -screen 0 1280x900x24 -noreset 3>"$work/display" >/dev/null 2>&1 &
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
if [ "$view" = relief ]; then
  # "рельеф" above the picture, then the max depth box at the top of the settings.
  xdotool mousemove --window "$window" 97 59 click 1
  xdotool mousemove --window "$window" 645 92 click 1 key ctrl+a type "10"
  sleep 1.5
else
  # "Экспорт", so that the status line under the picture says what was written.
  xdotool mousemove --window "$window" 718 555 click 1
  sleep 1
  # Tick "вкл" and rest the pointer on the grey of the face, near the picture's top-left
  # corner.
  xdotool mousemove --window "$window" 500 329 click 1
  xdotool mousemove --window "$window" 25 85
  sleep 1
fi
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "$output"
