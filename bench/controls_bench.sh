#!/usr/bin/env bash
# The Controls window benchmark (not a test): vantor runs a script that opens a window, adds ROWS
# rows to the Controls window in a loop (CONTROLSLIDER rows, then CONTROLCOLOR rows), takes them
# over once with GETCONTROLS and closes, for each ROWS given. Prints the seconds of the whole
# process, start to exit, and the same less a run with no rows (the start-up and window), so the
# figure left is what the rows cost: it grows linearly with ROWS when each row costs the same.
# A run that does not end within LIMIT seconds is reported as such. All under Wine in one
# private X and Wine server.
# Rows below the screen get their windows later, while the script pumps messages: a script that
# closes right after adding its rows, as here, ends before they come, so the figure is what the
# script waits for (the rows' values and the windows of the rows in sight).
# usage: bench/controls_bench.sh [ROWS...]   (default 100 1000 5000; LIMIT=120 by default)
# EXES="a.exe b.exe" times each of these builds of vantor in turn, in the same session.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -gt 0 ] || set -- 100 1000 5000
limit="${LIMIT:-120}"
win="$root/build/win"
cmake --build "$win" --target vantor desktop_holder | { grep -v "^ninja: no work to do" || true; }

source "$root/tools/wine-env.sh"
source "$root/tools/test-session.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/controls-bench.XXXXXX")"
trap 'vantor_session_stop; rm -rf "$work"' EXIT
vantor_session_start "$win/tests/helpers/desktop_holder.exe"
windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }

write_script() {  # file, the statement that adds row i
    cat >"$1" <<EOF
INT rows;
INT i;
FLOAT v;
FLOAT r;
FLOAT g;
FLOAT b;
FUNCTION("main") {
    WINDOW(200, 150);
    v = 0.5; r = 1; g = 0.5; b = 0;
    FOR(i = 0; i < rows; i = i + 1) {
        $2
    }
    GETCONTROLS();
    LOG("rows " + str(rows) + "\n");
    CLOSE();
}
EOF
}
write_script "$work/sliders.vnt" 'CONTROLSLIDER("row " + str(i), v, 0, 1);'
write_script "$work/colors.vnt" 'CONTROLCOLOR("row " + str(i), r, g, b);'

now() { date +%s.%N; }
# Seconds of one run of vantor on script $1 with $2 rows, or "timeout".
seconds() {
    local start status=0
    start=$(now)
    VANTOR_RUN_TIMEOUT="$limit" "$root/tools/wine-run" "$exe" \
        "$(windows_path "$1")" -D "rows=$2" >/dev/null 2>&1 || status=$?
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        echo timeout
        return
    fi
    awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for exe in ${EXES:-$win/runner/vantor.exe}; do
[ -n "${EXES:-}" ] && echo "$exe:"
for kind in sliders colors; do
    empty=$(seconds "$work/$kind.vnt" 0)
    echo "$kind: no rows ${empty} s (start-up, window, exit)"
    for rows in "$@"; do
        total=$(seconds "$work/$kind.vnt" "$rows")
        if [ "$total" = timeout ]; then
            echo "$kind: $rows rows did not end within $limit s"
        else
            awk -v k="$kind" -v n="$rows" -v t="$total" -v e="$empty" 'BEGIN {
                printf "%s: %d rows %.2f s, %.2f s over no rows (%.3f ms a row)\n",
                    k, n, t, t - e, (t - e) * 1000 / n }'
        fi
    done
done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
