#!/usr/bin/env bash
# The test command: sets the machine up (tools/setup.sh), builds the native configuration (with
# ASan and UBSan) and the Windows configuration, runs every native test, every Windows test
# under Wine, the end-to-end tests and the fuzz targets (tools/fuzz.sh), and ends with one
# summary line.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# JOBS=N overrides the number of parallel build and test jobs (default: every processor).
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

"$root/tools/setup.sh" || { echo "test: setup failed" >&2; exit 1; }
source "$root/tools/wine-env.sh"
source "$root/tools/test-session.sh"

native="$root/build/native"
win="$root/build/win"

build() {
    cmake -S "$root" -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" >/dev/null &&
        cmake --build "$win" -j "$jobs" &&
        cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
            -DVANTOR_WARNINGS_AS_ERRORS=ON -DVANTOR_WINDOWS_BUILD_DIR="$win" >/dev/null &&
        cmake --build "$native" -j "$jobs"
}
if ! build; then
    echo "test: the build failed" >&2
    echo "0 passed, 1 failed"
    exit 1
fi

trap vantor_session_stop EXIT
vantor_session_start "$win/tests/helpers/desktop_holder.exe" || exit 1

passed=0
failed=0
# Runs one CTest tree and adds its counts to the totals.
run_suite() {
    local label="$1" dir="$2"
    shift 2
    local output
    output="$(mktemp)"
    echo "== $label"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$output"
    local total fails
    total=$(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$output")
    fails=$(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$output")
    if [ -z "$total" ]; then
        # CTest found nothing to run or did not finish: count the suite as one failure.
        grep -q "No tests were found" "$output" || { failed=$((failed + 1)); rm -f "$output"; return; }
        total=0
        fails=0
    fi
    passed=$((passed + total - fails))
    failed=$((failed + fails))
    rm -f "$output"
}

run_suite "native tests (ASan, UBSan)" "$native" -LE e2e
# The Windows programs share one X server and one Wine server; the full-screen ones change the
# display mode and run alone (label serial).
run_suite "Windows tests under Wine" "$win" -LE serial
run_suite "Windows tests under Wine, one at a time" "$win" -L serial -j 1
run_suite "end-to-end tests under Wine" "$native" -L e2e -LE serial
run_suite "end-to-end tests under Wine, one at a time" "$native" -L serial -j 1

# The fuzz targets, each for a bounded time (VANTOR_FUZZ_SECONDS, 30 s by default).
echo "== fuzz targets"
fuzz_output="$(mktemp)"
"$root/tools/fuzz.sh" "${VANTOR_FUZZ_SECONDS:-30}" 2>&1 | tee "$fuzz_output"
fuzz_passed=$(sed -n 's/^fuzz: \([0-9]*\) passed, \([0-9]*\) failed$/\1/p' "$fuzz_output")
fuzz_failed=$(sed -n 's/^fuzz: \([0-9]*\) passed, \([0-9]*\) failed$/\2/p' "$fuzz_output")
rm -f "$fuzz_output"
passed=$((passed + ${fuzz_passed:-0}))
failed=$((failed + ${fuzz_failed:-1}))

echo "test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
