#!/usr/bin/env bash
# Builds the benchmarks with optimisation and without sanitizers and runs them: natively in
# build-bench/ (the script language, the ARB translation, the shading compiler's counts), and the Windows build of the ARB one
# in build-bench-win/ under Wine, where it runs the translation and D3DXAssembleShader side by
# side. They print their own figures; nothing here is a pass or a fail.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_SANITIZE=OFF >/dev/null
ninja -C "$build" -j "${JOBS:-3}" script_bench arb_bench melund_bench
"$build/bench/script_bench"
echo "shading compiler, instructions and constant registers:"
"$build/bench/melund_bench"

# The script language against Lua 5.4 (Debian's lua5.4 package: apt-get install lua5.4), side by
# side: the whole-process parse of the generated script against luac5.4 -p on the same statements
# in Lua, and the FOR loop against lua5.4 with a global x. Paired rounds, best of each.
work="$(mktemp -d "${TMPDIR:-/tmp}/script-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/bench/script_bench" --write-script "$work/script.vnt"
"$build/bench/script_bench" --write-lua "$work/script.lua"
# "seconds peak-kB" of one run of the command.
measure() { /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null && cat "$work/time"; }
best() { sort -n | head -1; }
if command -v luac5.4 >/dev/null; then
    for round in 1 2 3; do
        measure "$build/bench/script_bench" --parse "$work/script.vnt" >>"$work/ours"
        measure luac5.4 -p "$work/script.lua" >>"$work/luac"
    done
    awk -v sb="$(stat -c %s "$work/script.vnt")" -v lb="$(stat -c %s "$work/script.lua")" \
        -v ot="$(cut -d' ' -f1 "$work/ours" | best)" -v om="$(cut -d' ' -f2 "$work/ours" | best)" \
        -v lt="$(cut -d' ' -f1 "$work/luac" | best)" -v lm="$(cut -d' ' -f2 "$work/luac" | best)" \
        'BEGIN {
            printf "whole-process parse: ours %.1f MB/s, peak %.0f MB; luac5.4 -p %.1f MB/s, peak %.0f MB\n",
                sb / 1e6 / ot, om / 1024, lb / 1e6 / lt, lm / 1024
            printf "  ratios: time per MB ours/luac %.2f (goal <= 1), peak ours/luac %.2f (goal <= 1.5)\n",
                (ot / sb) / (lt / lb), om / lm }'
else
    echo "whole-process parse: luac5.4 not installed (apt-get install lua5.4), anchor skipped"
fi
ours_ns=$("$build/bench/script_bench" | sed -n 's/^loop: \([0-9.]*\) ns.*/\1/p')
if command -v lua5.4 >/dev/null; then
    lua_ns=$(lua5.4 -e '
        local best = math.huge
        for round = 1, 5 do
            x = 0
            local start = os.clock()
            for i = 0, 9999999 do x = x + i * 2 % 7 end
            best = math.min(best, os.clock() - start)
        end
        print(string.format("%.1f", best * 1e9 / 1e7))')
    awk -v o="$ours_ns" -v l="$lua_ns" 'BEGIN {
        printf "FOR loop x = x + i * 2 %% 7: ours %.1f ns a pass, lua5.4 (global x) %.1f ns, ratio %.2f (goal <= 1)\n",
            o, l, o / l }'
else
    echo "FOR loop: ours $ours_ns ns a pass; lua5.4 not installed (apt-get install lua5.4), anchor skipped"
fi
echo "native:"
"$build/bench/arb_bench"

windows="$root/build-bench-win"
cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" >/dev/null
ninja -C "$windows" -j "${JOBS:-3}" arb_bench
echo "under Wine:"
"$root/tools/wine-run" "$windows/bench/arb_bench.exe"
