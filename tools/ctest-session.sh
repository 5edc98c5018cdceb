#!/usr/bin/env bash
# The inner loop under Wine: tools/ctest-session.sh TREE [CTEST OPTIONS...] runs CTest in
# build/TREE (native or win) inside a test session of its own (a private copy of the Wine
# prefix, its own Xvfb and Wine server, ended on exit), so it never meets another run's
# programs. Build the trees first (tools/test.sh, or cmake --build build/win and build/native).
#
#     tools/ctest-session.sh native -L corpus -j 6 --output-on-failure
#     tools/ctest-session.sh native -R 'corpus\.blend\.' --output-on-failure
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ] || [ ! -d "$root/build/$1" ]; then
    echo "usage: tools/ctest-session.sh native|win [CTEST OPTIONS...] (build/TREE must exist)" >&2
    exit 2
fi
tree="$root/build/$1"
shift

source "$root/tools/wine-env.sh"
source "$root/tools/test-session.sh"
# Its own display, whatever the caller has: every Wine run of a prefix must use one X server.
export VANTOR_OWN_DISPLAY=1
trap vantor_session_stop EXIT
vantor_session_start "$root/build/win/tests/helpers/desktop_holder.exe" || exit 1
ctest --test-dir "$tree" "$@"
