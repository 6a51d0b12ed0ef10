#!/usr/bin/env bash
# Starts the window; on a machine with no display to show it on, converts the sample picture
# with the command line instead, so that the build is still seen to work.
set -euo pipefail
build=${1:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/reliefdxf"
fi
echo "No display to show the window on: converting examples/face.bmp with the command line."
exec "$build/cli/reliefdxf-cli" examples/face.bmp -o "$build/face+.dxf"
