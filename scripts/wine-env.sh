# Sourced by the scripts that run Windows programs under Wine: the project's own Wine prefix,
# without Wine's own messages (they would mix with the program's), and no dialogs offering to
# install Mono or Gecko when the prefix is made.
export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/reliefdxf-wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wineserver=/usr/lib/wine/wineserver
# The server needs the prefix's folder; the first program run fills it (about 10 s).
mkdir -p "$WINEPREFIX"
