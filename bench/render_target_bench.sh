#!/usr/bin/env bash
# The render-target churn benchmark (not a test): a script calls CREATERENDERTARGET in every
# frame, draws into the target and presents, for FRAMES frames, on each renderer. Two scripts: the
# same request every frame ("same"), and two requests of other sizes under one name every frame
# ("alternating", a target made again twice a frame). Prints, for each: what the renderer holds
# at the end (bench/render_target_bench.exe runs the script in its own process and counts the
# target records, and the Direct3D 9 device's objects or the OpenGL pbuffers alive), and, for
# vantor running the same script, the largest resident memory of its process, the growth of
# the X server's (pbuffers live partly there) and the frame rate it logs. A renderer that keeps
# one target a name holds every figure flat as FRAMES grows; one that piles up targets grows by
# a texture and a surface or two (Direct3D 9) or a pbuffer with its context (OpenGL) a call.
# usage: bench/render_target_bench.sh [FRAMES...]   (default 100 1000 3000)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -gt 0 ] || set -- 100 1000 3000
win="$root/build/win"
cmake --build "$win" --target vantor desktop_holder render_target_bench | { grep -v "^ninja: no work to do" || true; }

source "$root/tools/wine-env.sh"
source "$root/tools/test-session.sh"
trap vantor_session_stop EXIT
vantor_session_start "$win/tests/helpers/desktop_holder.exe"

work="$(mktemp -d "${TMPDIR:-/tmp}/render-target-bench.XXXXXX")"
windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }

write_script() {  # file, the CREATERENDERTARGET lines of one frame
    cat >"$1" <<EOF
INT frames;
INT frame;
FUNCTION("main") {
    COLORDEPTH(32);
    WINDOW(320, 240);
    CLEARCOLOR(0, 0, 1, 1);
    STARTCOUNTER("churn");
    FOR(frame = 0; frame < frames; frame = frame + 1) {
$2
        DRAWBUFFER("bench_rt", BACK);
        CLEAR(1, 1, 0);
        DRAWBUFFER("", BACK);
        CLEAR(1, 1, 0);
        PRESENT();
    }
    STOPCOUNTER("churn");
    LOGCOUNTER("churn");
    CLOSE();
}
EOF
}
write_script "$work/rt_same.vnt" '        CREATERENDERTARGET("bench_rt", 256, 256, 32, 24, 0);'
write_script "$work/rt_alternating.vnt" '        CREATERENDERTARGET("bench_rt", 256, 256, 32, 24, 0);
        CREATERENDERTARGET("bench_rt", 128, 128, 32, 24, 0);'

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# Runs vantor on the script and samples the resident memory of its process (found by the
# script's own name in its command line) and of this session's X server while it runs.
measure() {  # script, frames, renderer options...
    local script="$1" frames="$2"
    shift 2
    local name
    name="$(basename "$script")"
    local x_before peak=0 x_peak
    x_before=$(rss_kb "$VANTOR_XVFB_PID")
    x_peak=$x_before
    VANTOR_RUN_TIMEOUT=1200 "$root/tools/wine-run" "$win/runner/vantor.exe" \
        "$(windows_path "$script")" -D "frames=$frames" "$@" >/dev/null 2>&1 &
    local runner=$!
    while kill -0 "$runner" 2>/dev/null; do
        for pid in $(pgrep -f "vantor.exe.*$name" || true); do
            local now
            now=$(rss_kb "$pid")
            [ "${now:-0}" -gt "$peak" ] && peak=$now
        done
        local x_now
        x_now=$(rss_kb "$VANTOR_XVFB_PID")
        [ "${x_now:-0}" -gt "$x_peak" ] && x_peak=$x_now
        sleep 0.1
    done
    wait "$runner" || true
    local fps
    fps=$(tr -d '\r' <"$work/vantor.log" | sed -n 's/^FPS: \([0-9.]*\) .*/\1/p' | tail -1)
    echo "$((peak / 1024)) $(((x_peak - x_before) / 1024)) ${fps:-?}"
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for renderer in gl dx9; do
    options=()
    [ "$renderer" = dx9 ] && options=(-R DX9 -S OFF)
    for kind in same alternating; do
        for frames in "$@"; do
            held=$(cd "$work" && VANTOR_RUN_TIMEOUT=1200 "$root/tools/wine-run" \
                "$win/bench/render_target_bench.exe" "$renderer" "$kind" "$frames" 2>/dev/null |
                tr -d '\r' | tail -1)
            read -r vantor_mb x_mb fps < <(measure "$work/rt_$kind.vnt" "$frames" "${options[@]}")
            echo "$renderer $kind, $frames frames: held ${held:-?}; vantor peak ${vantor_mb} MB, X server +${x_mb} MB, ${fps} frames/s"
        done
    done
done
rm -rf "$work"
