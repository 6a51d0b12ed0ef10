#!/usr/bin/env bash
# Runs a Windows program under Wine as the tests and checks do (scripts/wine-env.sh), ended
# after WINE_RUN_TIMEOUT seconds (600) should it hang.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
exec timeout "${WINE_RUN_TIMEOUT:-600}" /usr/lib/wine/wine64 "$@"
