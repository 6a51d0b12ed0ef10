#!/usr/bin/env bash
# Builds the browser page into a static folder (default build/web): the core compiled to
# WebAssembly by emscripten, and the page's own files beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/web}
objects=${out}-wasm

# emscripten's linker runs node, which finds emscripten's own modules here.
export NODE_PATH=/usr/share/nodejs
# ccache, where there is one, keeps the core's objects across rebuilds and worktrees.
launcher=()
command -v ccache > /dev/null &&
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
emcmake cmake -S . -B "$objects" -DCMAKE_BUILD_TYPE=Release -DRELIEFDXF_WITH_QT=OFF \
  -DRELIEFDXF_BUILD_TESTS=OFF "${launcher[@]}" > /dev/null
# The page's module, and the formats' series its tests compare with the native build's.
cmake --build "$objects" -j 2 --target reliefdxf-web format_table-web

rm -rf "$out"
mkdir -p "$out/wasm"
cp web/client/index.html web/service_worker.js web/manifest.webmanifest "$out/"
cp packaging/reliefdxf.svg "$out/"
# The desktop entry's icon, drawn at the sizes an installed app is shown at.
mkdir -p "$out/icons"
for size in 192 512; do
  rsvg-convert -w $size -h $size packaging/reliefdxf.svg -o "$out/icons/reliefdxf-$size.png"
done
cp -r web/client web/worker web/shared "$out/"
rm "$out/client/index.html"
cp "$objects/web/reliefdxf.js" "$objects/web/reliefdxf.wasm" "$out/wasm/"

# The service worker stores every file for offline use, renewed whenever one changes.
cd "$out"
files=$(find . -type f ! -name service_worker.js ! -name page_files.js | sed 's|^\./||' | sort)
version=$(cat $files | sha256sum | cut -c1-16)
{
  echo "// Written by web/build.sh: the page's files, stored for use without the network."
  echo "self.kVersion = '$version';"
  echo "self.kPageFiles = ['./',"
  for file in $files; do echo "  '$file',"; done
  echo "];"
} > page_files.js
echo "build/web: $(echo "$files" | wc -l) files, version $version"
