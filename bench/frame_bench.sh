#!/usr/bin/env bash
# The frame-loop and start-up benchmark (not a test): vantor runs a script of FRAMES clears and
# presents on each renderer, and bench/frame_bench.exe makes the same calls with the same message
# checks; then a 0-frame windowed OpenGL script (a window opened and closed) against the program
# opening and closing the same window, whole process, start to exit. All under Wine in one
# private X and Wine server, paired rounds. Prints each figure and the ratios vantor / anchor
# (the goals: at least 0.95 of the anchor's frame rate; start-up within 1.15 of its time).
# usage: bench/frame_bench.sh [FRAMES] [ROUNDS]   (VANTOR_WINEPREFIX as for the tests)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
frames="${1:-2000}"
rounds="${2:-5}"
win="$root/build/win"
cmake --build "$win" --target vantor frame_bench desktop_holder | { grep -v "^ninja: no work to do" || true; }

source "$root/tools/wine-env.sh"
source "$root/tools/test-session.sh"
trap vantor_session_stop EXIT
vantor_session_start "$win/tests/helpers/desktop_holder.exe"

work="$(mktemp -d "${TMPDIR:-/tmp}/frame-bench.XXXXXX")"
windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }
wine "$win/bench/frame_bench.exe" --script "$(windows_path "$work/frames.vnt")" "$frames"
wine "$win/bench/frame_bench.exe" --empty "$(windows_path "$work/empty.vnt")"
run_vantor() {
    VANTOR_RUN_TIMEOUT=600 "$root/tools/wine-run" "$win/runner/vantor.exe" "$@" >/dev/null 2>&1 || true
}
now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print v[int((NR + 1) / 2)] }'; }

for renderer in gl dx9; do
    options=()
    [ "$renderer" = dx9 ] && options=(-R DX9)
    : >"$work/ratios"
    for round in $(seq 1 "$rounds"); do
        run_vantor "${options[@]}" -S OFF "$(windows_path "$work/frames.vnt")"
        ours=$(tr -d '\r' <"$work/vantor.log" | sed -n 's/^FPS: \([0-9.]*\) .*/\1/p')
        anchor=$(VANTOR_RUN_TIMEOUT=600 "$root/tools/wine-run" "$win/bench/frame_bench.exe" \
            "$renderer" "$frames" | tr -d '\r' | sed -n 's/^FPS: \([0-9.]*\)$/\1/p')
        echo "$renderer round $round: vantor ${ours:-?} fps, anchor ${anchor:-?} fps, ratio $(ratio "${ours:-0}" "${anchor:-0}")"
        ratio "${ours:-0}" "${anchor:-0}" >>"$work/ratios"
        echo >>"$work/ratios"
    done
    echo "$renderer frame loop: median ratio vantor / anchor $(median <"$work/ratios") (goal >= 0.95)"
done

: >"$work/ratios"
for round in $(seq 1 "$rounds"); do
    start=$(now)
    run_vantor "$(windows_path "$work/empty.vnt")"
    ours=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
    start=$(now)
    VANTOR_RUN_TIMEOUT=600 "$root/tools/wine-run" "$win/bench/frame_bench.exe" gl 0 >/dev/null 2>&1 || true
    anchor=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
    echo "start-up round $round: vantor ${ours} s, anchor ${anchor} s, ratio $(ratio "$ours" "$anchor")"
    ratio "$ours" "$anchor" >>"$work/ratios"
    echo >>"$work/ratios"
done
echo "0-frame OpenGL start-up and exit: median ratio vantor / anchor $(median <"$work/ratios") (goal <= 1.15)"
rm -rf "$work"
