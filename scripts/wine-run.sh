#!/usr/bin/env bash
# Runs a Windows program under Wine as the tests and checks do: in the project's own Wine
# prefix, without Wine's own messages (they would mix with the program's), ended after
# WINE_RUN_TIMEOUT seconds (600) should it hang.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/reliefdxf-wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No dialogs offering to install Mono or Gecko when the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec timeout "${WINE_RUN_TIMEOUT:-600}" /usr/lib/wine/wine64 "$@"
