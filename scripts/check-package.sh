#!/usr/bin/env bash
# Checks the Debian package that `make package` made in the build folder ($1, default build):
# lists it, installs it with apt, converts the sample picture with the installed command line
# and the installed template (the drawing must equal the build's), removes it and checks that
# nothing of it is left. Needs root or sudo. The package is removed again however the check
# ends, and one left installed by an earlier run is removed first, so it can run again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$(realpath "$build/reliefdxf_${version}_$(dpkg --print-architecture).deb")
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
work=$(mktemp -d)

fail() {
  echo "check-package: $*" >&2
  exit 1
}
apt_get() {
  # Other installs on the machine hold the lock for a while: wait for it rather than fail.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -y -qq -o DPkg::Lock::Timeout=300 -o Dpkg::Use-Pty=0 "$@"
}
package_state() {
  dpkg-query -W -f='${db:Status-Status}' reliefdxf 2>/dev/null || echo not-installed
}
remove_if_installed() {
  [ "$(package_state)" = not-installed ] || apt_get purge reliefdxf >/dev/null
}
cleanup() {
  remove_if_installed
  rm -rf "$work"
}
trap cleanup EXIT

echo "== Contents of $deb"
dpkg-deb -c "$deb"
dpkg-deb -f "$deb" Package Version Depends
# Paths as installed; folders (ending in /) are shared with other packages.
mapfile -t files < <(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | grep -v '/$')
for expected in /usr/bin/reliefdxf /usr/bin/reliefdxf-cli /usr/bin/reliefdxf-cli-qt \
  /usr/share/reliefdxf/or.dxf \
  /usr/share/applications/reliefdxf.desktop /usr/share/icons/hicolor/scalable/apps/reliefdxf.svg \
  /usr/share/man/man1/reliefdxf-cli.1.gz /usr/share/doc/reliefdxf/copyright; do
  printf '%s\n' "${files[@]}" | grep -qx "$expected" || fail "the package lacks $expected"
done
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/reliefdxf.desktop"
gzip -t "$work/root/usr/share/man/man1/reliefdxf-cli.1.gz"

echo "== Install"
if [ "$(package_state)" != not-installed ]; then
  echo "reliefdxf is installed already ($(package_state)): removing it first"
  remove_if_installed
fi
# A template beside the installed programs would be used instead of the packaged one.
[ ! -e /usr/bin/or.dxf ] || fail "/usr/bin/or.dxf (an earlier cmake --install?) hides the packaged template"
apt_get install "$deb"
[ "$(package_state)" = installed ] || fail "apt did not install the package"
# Listed there by desktop-file-utils' trigger, a file manager offers it in "Open with".
mime_cache=/usr/share/applications/mimeinfo.cache
grep -q '^image/bmp=.*reliefdxf\.desktop' "$mime_cache" || fail "$mime_cache does not offer reliefdxf for BMP pictures"
for program in /usr/bin/reliefdxf /usr/bin/reliefdxf-cli /usr/bin/reliefdxf-cli-qt; do
  ! ldd "$program" | grep 'not found' || fail "$program misses libraries"
done

echo "== Convert with the installed program and template"
[ "$(/usr/bin/reliefdxf-cli --version)" = "reliefdxf-cli $version" ] || fail "wrong --version"
cp examples/face.bmp "$work/"
(cd "$work" && /usr/bin/reliefdxf-cli --quiet face.bmp)
"$build/cli/reliefdxf-cli" --quiet examples/face.bmp -o "$work/build.dxf" >/dev/null
cmp "$work/face+.dxf" "$work/build.dxf" || fail "the installed program's drawing differs from the build's"
echo "the drawing equals the build's ($(wc -c <"$work/face+.dxf") bytes)"
# A PNG goes through reliefdxf-cli-qt, which must find the same template.
/usr/bin/convert examples/face.bmp "$work/face-png.png"
(cd "$work" && /usr/bin/reliefdxf-cli --quiet face-png.png)
cmp "$work/face-png+.dxf" "$work/build.dxf" || fail "the installed program's drawing of a PNG differs"
echo "a PNG gives the same drawing through reliefdxf-cli-qt"

echo "== Remove"
apt_get remove reliefdxf
[ "$(package_state)" = not-installed ] || fail "after removal the package is $(package_state)"
for file in "${files[@]}"; do
  [ ! -e "$file" ] || fail "$file is left after removal"
done
for folder in /usr/share/reliefdxf /usr/share/doc/reliefdxf; do
  [ ! -e "$folder" ] || fail "$folder is left after removal"
done
! grep -q 'reliefdxf\.desktop' "$mime_cache" || fail "$mime_cache still offers reliefdxf"
echo "removed: none of the package's ${#files[@]} files is left"
