#!/usr/bin/env bash
# The viewer command: tools/view.sh [LIST] builds melundViewer.exe (and the vantor.exe beside it)
# when needed and opens the viewer under Wine on the example's program list (or on LIST), from
# the list's own folder so that its relative folders hold. Inside a private Xvfb when no display
# is set: then only a driver from outside can work the dialog.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
list="$(realpath "${1:-$root/examples/viewer/melundViewerList.dat}")"

win="$root/build/win"
if [ ! -f "$win/build.ninja" ]; then
    "$root/tools/setup.sh"
    cmake -S "$root" -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" >/dev/null
fi
cmake --build "$win" --target melundViewer desktop_holder | { grep -v "^ninja: no work to do" || true; }

source "$root/tools/wine-env.sh"
source "$root/tools/test-session.sh"
if [ -z "${DISPLAY:-}" ]; then
    trap vantor_session_stop EXIT
    vantor_session_start "$win/tests/helpers/desktop_holder.exe"
fi

cd "$(dirname "$list")"
status=0
VANTOR_RUN_TIMEOUT="${VANTOR_RUN_TIMEOUT:-3600}" "$root/tools/wine-run" "$win/viewer/melundViewer.exe" \
    "$(basename "$list")" || status=$?
echo "view: melundViewer exited with $status"
exit $status
