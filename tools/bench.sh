#!/usr/bin/env bash
# Builds the script benchmark natively with optimisation and without sanitizers in build-bench/ and
# runs them. They print their own figures; nothing here is a pass or a fail.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_SANITIZE=OFF >/dev/null
ninja -C "$build" script_bench
"$build/bench/script_bench"
