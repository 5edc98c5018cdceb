#!/usr/bin/env bash
# Builds the benchmarks with optimisation and without sanitizers and runs them: natively in
# build-bench/ (the script language, the ARB translation), and the Windows build of the ARB one
# in build-bench-win/ under Wine, where it runs the translation and D3DXAssembleShader side by
# side. They print their own figures; nothing here is a pass or a fail.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_SANITIZE=OFF >/dev/null
ninja -C "$build" -j "${JOBS:-3}" script_bench arb_bench
"$build/bench/script_bench"
echo "native:"
"$build/bench/arb_bench"

windows="$root/build-bench-win"
cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" >/dev/null
ninja -C "$windows" -j "${JOBS:-3}" arb_bench
echo "under Wine:"
"$root/tools/wine-run" "$windows/bench/arb_bench.exe"
