#!/usr/bin/env bash
# Installs what building, running and testing need on Debian or Ubuntu, and nothing that
# is already there. With "fuzz": clang with its fuzzer and sanitizer runtimes as well; with
# "web": emscripten, the three browser engines (Chromium, Firefox, WebKit's driver) and node for
# the browser page and its tests, and rsvg-convert for its icons; with "windows": the
# MinGW-w64 cross compiler, Wine and GoogleTest's sources for the Windows build; with "aarch64":
# the ARM64 cross compiler, qemu-user and GoogleTest's sources for the ARM64 build.
set -euo pipefail

packages=(
  cmake make g++ pkg-config dpkg-dev help2man desktop-file-utils
  qt6-base-dev qt6-image-formats-plugins libgl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-ezdxf admesh
  xvfb xauth fonts-dejavu-core
  xdotool imagemagick
  qt6-translations-l10n
)
[ "${1:-}" = fuzz ] && packages+=(clang)
[ "${1:-}" = web ] && packages+=(emscripten chromium firefox-esr webkit2gtk-driver librsvg2-bin)
# Debian's GoogleTest is built for this machine: the cross builds compile it from its sources.
[ "${1:-}" = windows ] && packages+=(g++-mingw-w64-x86-64-posix wine64 googletest zip)
[ "${1:-}" = aarch64 ] && packages+=(g++-aarch64-linux-gnu qemu-user googletest)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=""

install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  [ -n "$updated" ] || { $sudo apt-get update -qq; updated=yes; }
  # Another install running at the same time holds apt's lock for a while: it is waited for.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"
if [ "${1:-}" = web ]; then
  # node and npm may come from another packaging of node than Debian's: any will do.
  command -v node > /dev/null || install_missing nodejs
  command -v npm > /dev/null || install_missing npm
  # WebKit takes the page's language from the system's locale, which must exist to be taken.
  install_missing locales
  for locale in ru_RU en_US; do
    locale -a | grep -qix "$locale.utf8" || $sudo localedef -i "$locale" -c -f UTF-8 "$locale.UTF-8"
  done
fi
if [ "${1:-}" = fuzz ]; then
  # The runtimes come in a package named after clang's major version.
  major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
  install_missing "libclang-rt-$major-dev"
fi
