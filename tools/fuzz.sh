#!/usr/bin/env bash
# Builds the script parser's fuzz target with clang and libFuzzer in build-fuzz/ and runs it for
# a bounded time (the first argument, in seconds; 60 by default). Every library it links is
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and leaks count as failures. The
# exit code is libFuzzer's: 0 when nothing was found; a crashing input is left in
# build-fuzz/fuzz-work/ as crash-*, leak-* or timeout-*.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
flags="$flags -fno-omit-frame-pointer"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
ninja -C "$build" script_parser_fuzz

work="$build/fuzz-work"
mkdir -p "$work/corpus"
cd "$work"
exec "$build/tests/script/script_parser_fuzz" -max_total_time="$seconds" -max_len=8192 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$root/tests/script/fuzz/script.dict" \
    "$work/corpus" "$root/tests/script/fuzz/seeds"
