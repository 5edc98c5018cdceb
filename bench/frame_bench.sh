#!/usr/bin/env bash
# The frame-loop and start-up benchmark (not a test): vantor runs a script of FRAMES clears and
# presents on each renderer (Direct3D 9 with immediate presents and with the default interval),
# and bench/frame_bench.exe makes the same calls with the same message checks; then a 0-frame windowed OpenGL script (a window opened and closed) against the program
# opening and closing the same window, whole process, start to exit. All under Wine in one
# private X and Wine server, paired rounds. Prints each figure and the ratios vantor / anchor
# (the goals: at least 0.95 of the anchor's frame rate; start-up within 1.15 of its time).
# The start-up ratio is of times, so there lower is better.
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
# The median of column $1 of the lines read.
median() { cut -d' ' -f"$1" | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print v[int((NR + 1) / 2)] }'; }

# One round runs both sides once; odd rounds start with vantor and even rounds with the anchor, so
# neither side always runs on a machine the other has just warmed or loaded.
paired() {  # label, round, command for vantor's figure, command for the anchor's figure
    local label="$1" round="$2" ours anchor
    if [ $((round % 2)) = 1 ]; then
        ours=$($3)
        anchor=$($4)
    else
        anchor=$($4)
        ours=$($3)
    fi
    echo "$label round $round: vantor ${ours:-?}, anchor ${anchor:-?}, ratio $(ratio "${ours:-0}" "${anchor:-0}")" >&2
    echo "$(ratio "${ours:-0}" "${anchor:-0}") ${ours:-0} ${anchor:-0}"
}
summary() {  # what, goal; the rounds' lines in $work/rounds
    echo "$1: median ratio vantor / anchor $(median 1 <"$work/rounds") ($2; medians vantor $(median 2 <"$work/rounds"), anchor $(median 3 <"$work/rounds"))"
}
vantor_fps() {
    run_vantor "$@" "$(windows_path "$work/frames.vnt")"
    tr -d '\r' <"$work/vantor.log" | sed -n 's/^FPS: \([0-9.]*\) .*/\1/p'
}
anchor_fps() {
    VANTOR_RUN_TIMEOUT=600 "$root/tools/wine-run" "$win/bench/frame_bench.exe" "$1" "$frames" |
        tr -d '\r' | sed -n 's/^FPS: \([0-9.]*\)$/\1/p'
}
seconds() {
    local start
    start=$(now)
    "$@" >/dev/null 2>&1 || true
    awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
}
vantor_empty() { run_vantor "$(windows_path "$work/empty.vnt")"; }
anchor_empty() { VANTOR_RUN_TIMEOUT=600 "$root/tools/wine-run" "$win/bench/frame_bench.exe" gl 0; }

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
# Like with like: vantor -R DX9 presents at once only with -S OFF (without it, one retrace a
# present), so -S OFF runs against the anchor's D3DPRESENT_INTERVAL_IMMEDIATE and the default
# against its D3DPRESENT_INTERVAL_DEFAULT.
for pair in "gl:gl" "dx9 -S OFF:dx9" "dx9 default interval:dx9-retrace"; do
    label="${pair%%:*}"
    anchor_mode="${pair##*:}"
    options=()
    case "$label" in
        "dx9 -S OFF") options=(-R DX9 -S OFF) ;;
        "dx9 default interval") options=(-R DX9) ;;
    esac
    : >"$work/rounds"
    for round in $(seq 1 "$rounds"); do
        paired "$label" "$round" "vantor_fps ${options[*]}" "anchor_fps $anchor_mode" >>"$work/rounds"
    done
    summary "$label frame loop (fps)" "goal >= 0.95"
done

# A start-up takes a fifth of a second and varies by half of it on a shared machine: three times
# the rounds.
: >"$work/rounds"
for round in $(seq 1 $((rounds * 3))); do
    paired "start-up (s)" "$round" "seconds vantor_empty" "seconds anchor_empty" >>"$work/rounds"
done
summary "0-frame OpenGL start-up and exit (s)" "goal <= 1.15"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$work"
