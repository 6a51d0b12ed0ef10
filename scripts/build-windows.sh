#!/usr/bin/env bash
# The Windows build: cross-builds reliefdxf-cli.exe and the tests that need no Qt with
# MinGW-w64, runs the tests under Wine and packs reliefdxf-windows-x86_64.zip: the program,
# the template, the sample picture and a short README.
# Usage: scripts/build-windows.sh [BUILD_FOLDER]   (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# One Wine server for every run below, the tests' listing while building included (started
# afresh for each run, it would cost seconds each time); it ends 30 s after the last. One
# already running for the prefix serves as well.
. scripts/wine-env.sh
"$wineserver" -p30 2>/dev/null || true
# A new prefix is filled by the first program run, which takes longer than listing a test
# program may while building.
scripts/wine-run.sh wineboot --init

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DRELIEFDXF_WITH_QT=OFF -DRELIEFDXF_GTEST_SOURCES=/usr/src/googletest
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

name=reliefdxf-windows-x86_64
package="$build/$name"
rm -rf "$package" "$package.zip"
mkdir -p "$package"
x86_64-w64-mingw32-strip -o "$package/reliefdxf-cli.exe" "$build/cli/reliefdxf-cli.exe"
cp export/or.dxf examples/face.bmp "$package/"
# Windows line ends, for Notepad on older systems.
sed 's/$/\r/' packaging/windows-readme.txt > "$package/README.txt"
(cd "$build" && zip -qr9 "$name.zip" "$name")
echo "$build/$name.zip: $(stat -c %s "$package.zip") bytes"
