#!/usr/bin/env bash
# The run command: tools/run.sh SCRIPT [OPTIONS...] builds vantor.exe when needed and runs it on
# SCRIPT with the options under Wine, inside a private Xvfb when no display is set, then says
# where vantor.log landed. SCRIPT is a path on this machine; it is handed to vantor as Wine's
# Z: path, so the log lands beside it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
    echo "usage: tools/run.sh SCRIPT [OPTIONS...]" >&2
    exit 2
fi
script="$(realpath "$1")"
shift

win="$root/build/win"
if [ ! -f "$win/runner/vantor.exe" ]; then
    "$root/tools/setup.sh"
    cmake -S "$root" -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" >/dev/null
fi
cmake --build "$win" --target vantor desktop_holder | { grep -v "^ninja: no work to do" || true; }

source "$root/tools/wine-env.sh"
source "$root/tools/test-session.sh"
if [ -z "${DISPLAY:-}" ]; then
    trap vantor_session_stop EXIT
    vantor_session_start "$win/tests/helpers/desktop_holder.exe"
fi

windows_path="Z:$(printf '%s' "$script" | tr '/' '\\')"
status=0
VANTOR_RUN_TIMEOUT="${VANTOR_RUN_TIMEOUT:-3600}" "$root/tools/wine-run" "$win/runner/vantor.exe" \
    "$windows_path" "$@" || status=$?
echo "run: vantor exited with $status; its log is $(dirname "$script")/vantor.log"
exit $status
