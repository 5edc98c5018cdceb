#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz/ and runs each for a bounded
# time (the first argument, in seconds per target; 30 by default), optionally only the targets
# named after it. Every library they link is built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and leaks count as failures. Prints one line per target and ends
# with "fuzz: N passed, N failed"; a crashing input is left in build-fuzz/fuzz-work/NAME/ as
# crash-*, leak-* or timeout-*. The ARB translator's differential test (arb_differential) runs
# last, with 1000 random programs per second given.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
shift || true
build="$root/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
flags="$flags -fno-omit-frame-pointer"

# name, program in the build tree, dictionary (- for none), seed folder (- for none)
targets=(
    "script_parser_fuzz   tests/script/script_parser_fuzz      tests/script/fuzz/script.dict  tests/script/fuzz/seeds"
    "arb_parser_fuzz      tests/shadercomp/arb_parser_fuzz     tests/shadercomp/fuzz/arb.dict tests/shadercomp/fuzz/seeds"
    "shader_compiler_fuzz tests/shadercomp/shader_compiler_fuzz -                             tests/shadercomp/fuzz/compiler_seeds"
    "viewer_readers_fuzz  tests/viewer/viewer_readers_fuzz     tests/viewer/fuzz/readers.dict tests/viewer/fuzz/seeds"
    "melund_fuzz          tests/melund/melund_fuzz             tests/melund/fuzz/melund.dict  tests/melund/fuzz/seeds"
    "animation_fuzz       tests/render_gl/animation_fuzz       -                              tests/render_gl/fuzz/seeds"
)
wanted=("$@")

selected=()
for row in "${targets[@]}"; do
    read -r name _ <<<"$row"
    if ((${#wanted[@]} == 0)) || [[ " ${wanted[*]} " == *" $name "* ]]; then selected+=("$row"); fi
done

names=()
for row in "${selected[@]}"; do
    read -r name _ <<<"$row"
    names+=("$name")
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null &&
    ninja -C "$build" "${names[@]}" >/dev/null || {
    echo "fuzz: the fuzz targets did not build" >&2
    echo "fuzz: 0 passed, 1 failed"
    exit 1
}

passed=0
failed=0
for row in "${selected[@]}"; do
    read -r name program dict seeds <<<"$row"
    work="$build/fuzz-work/$name"
    mkdir -p "$work/corpus"
    options=(-max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048)
    [ "$dict" != - ] && options+=(-dict="$root/$dict")
    corpora=("$work/corpus")
    [ "$seeds" != - ] && corpora+=("$root/$seeds")
    if (cd "$work" && "$build/$program" "${options[@]}" "${corpora[@]}" >"$work/output.txt" 2>&1); then
        echo "fuzz: $name: $(grep -o 'Done [0-9]* runs' "$work/output.txt" | tail -1), nothing found"
        passed=$((passed + 1))
    else
        echo "fuzz: $name FAILED; its output:"
        tail -40 "$work/output.txt"
        failed=$((failed + 1))
    fi
done
# The differential test of the pixel shader translator, with many more random programs than the
# test command runs and a seed of its own (printed, so a failure can be run again).
if [ ${#wanted[@]} -eq 0 ] || [[ " ${wanted[*]} " == *" arb_differential "* ]]; then
    seed="${ARB_DIFFERENTIAL_SEED:-$(date +%s)}"
    count=$((seconds * 1000))
    work="$build/fuzz-work/arb_differential"
    mkdir -p "$work"
    if ninja -C "$build" shadercomp_tests >/dev/null &&
        ARB_DIFFERENTIAL_PROGRAMS="$count" ARB_DIFFERENTIAL_SEED="$seed" \
            "$build/tests/shadercomp/shadercomp_tests" --gtest_filter='ArbDifferential.*' \
            >"$work/output.txt" 2>&1; then
        echo "fuzz: arb_differential: $(grep -o '^[0-9]* programs.*' "$work/output.txt"), seed $seed"
        passed=$((passed + 1))
    else
        echo "fuzz: arb_differential FAILED (seed $seed); its output:"
        tail -40 "$work/output.txt"
        failed=$((failed + 1))
    fi
fi
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
