#!/usr/bin/env bash
# The OpenGL RENDEROBJECT benchmark (not a test): vantor draws a 100,000-triangle object once a
# frame, and bench/gl_object_bench.exe draws the same buffer with the same GL calls; both run
# under Wine in one private X and Wine server, one after the other, ROUNDS times. Prints each
# frame rate and the ratio vantor / anchor, then the means over the rounds and their ratio (the
# goal is at least 0.95). Frame rates here vary by a quarter from run to run: take many rounds.
# usage: bench/gl_object_bench.sh [FRAMES] [ROUNDS]   (VANTOR_WINEPREFIX as for the tests)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
frames="${1:-300}"
rounds="${2:-3}"
win="$root/build/win"
cmake --build "$win" --target vantor gl_object_bench desktop_holder | { grep -v "^ninja: no work to do" || true; }

source "$root/tools/wine-env.sh"
source "$root/tools/test-session.sh"
trap vantor_session_stop EXIT
vantor_session_start "$win/tests/helpers/desktop_holder.exe"

work="$(mktemp -d "${TMPDIR:-/tmp}/gl-object-bench.XXXXXX")"
wine "$win/bench/gl_object_bench.exe" --script "Z:$(printf '%s' "$work/grid.vnt" | tr '/' '\\')" "$frames"

sum_ours=0
sum_anchor=0
for round in $(seq 1 "$rounds"); do
    VANTOR_RUN_TIMEOUT=600 "$root/tools/wine-run" "$win/runner/vantor.exe" \
        "Z:$(printf '%s' "$work/grid.vnt" | tr '/' '\\')" >/dev/null 2>&1 || true
    ours=$(tr -d '\r' <"$work/vantor.log" | sed -n 's/^FPS: \([0-9.]*\) .*/\1/p' || true)
    # A run that fails leaves its rate empty; the round still counts, as 0.
    anchor=$( (VANTOR_RUN_TIMEOUT=600 "$root/tools/wine-run" "$win/bench/gl_object_bench.exe" \
        "$frames" || true) | tr -d '\r' | sed -n 's/^FPS: \([0-9.]*\)$/\1/p')
    echo "round $round: vantor $ours fps, anchor $anchor fps, ratio" \
        "$(awk -v a="$ours" -v b="$anchor" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }')"
    sum_ours=$(awk -v s="$sum_ours" -v a="${ours:-0}" 'BEGIN { print s + a }')
    sum_anchor=$(awk -v s="$sum_anchor" -v a="${anchor:-0}" 'BEGIN { print s + a }')
done
awk -v a="$sum_ours" -v b="$sum_anchor" -v n="$rounds" 'BEGIN {
    printf "mean: vantor %.2f fps, anchor %.2f fps, ratio %s\n", a / n, b / n,
        (b > 0 ? sprintf("%.3f", a / b) : "-") }'
rm -rf "$work"
