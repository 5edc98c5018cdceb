#!/usr/bin/env bash
# The differential test of the two renderers by hand: tools/differential.sh [OPTIONS...] builds
# vantor.exe and the test's driver when needed and runs the driver with the options, inside a
# Wine session of its own when no display is set (as tools/run.sh does). For example, a long run
# with every switch on, its report in /tmp/differential:
#
#     tools/differential.sh --seed 7 --seconds 1800 --jobs 3 --out /tmp/differential
#
# tools/differential.sh --list-switches names the switches of --without and --with.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
win="$root/build/win"
native="$root/build/native"
if [ ! -f "$native/build.ninja" ] || [ ! -f "$win/build.ninja" ]; then
    echo "differential: build/win and build/native must be configured (tools/test.sh does it)" >&2
    exit 2
fi
cmake --build "$win" --target vantor desktop_holder | { grep -v "^ninja: no work to do" || true; }
cmake --build "$native" --target renderer_differential | { grep -v "^ninja: no work to do" || true; }

source "$root/tools/wine-env.sh"
source "$root/tools/test-session.sh"
if [ -z "${DISPLAY:-}" ]; then
    trap vantor_session_stop EXIT
    vantor_session_start "$win/tests/helpers/desktop_holder.exe" || exit 1
fi
"$native/tests/e2e/renderer_differential" "$@"
