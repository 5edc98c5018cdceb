#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz/ and runs each for a bounded
# time (the first argument, in seconds per target; 30 by default), optionally only the targets
# named after it. Every library they link is built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and leaks count as failures. Prints one line per target and ends
# with "fuzz: N passed, N failed"; a crashing input is left in build-fuzz/fuzz-work/NAME/ as
# crash-*, leak-* or timeout-*. The ARB translator's differential test (arb_differential) runs
# after them, with 1000 random programs per second given, and the differential test of the two
# renderers (renderer_differential) last: random scripts on OpenGL and Direct3D 9 under Wine
# (tools/differential.sh), three times the seconds given, on a fixed seed.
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
# The sanitizer tree serves the fuzz targets and the translator's differential test; the
# renderers' differential test runs on the test trees (build/native and build/win).
if ((${#names[@]} > 0)) || ((${#wanted[@]} == 0)) || [[ " ${wanted[*]} " == *" arb_differential "* ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null &&
        ninja -C "$build" "${names[@]}" >/dev/null || {
        echo "fuzz: the fuzz targets did not build" >&2
        echo "fuzz: 0 passed, 1 failed"
        exit 1
    }
fi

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
# Counts one run of a differential test: name, exit status, its output file, its summary line
# and its seed.
count_run() {
    if [ "$2" -eq 0 ]; then
        echo "fuzz: $1: $4"
        passed=$((passed + 1))
    else
        echo "fuzz: $1 FAILED (seed $5); its output:"
        tail -40 "$3"
        failed=$((failed + 1))
    fi
}
# The differential test of the pixel shader translator, with many more random programs than the
# test command runs and a seed of its own (printed, so a failure can be run again).
if [ ${#wanted[@]} -eq 0 ] || [[ " ${wanted[*]} " == *" arb_differential "* ]]; then
    seed="${ARB_DIFFERENTIAL_SEED:-$(date +%s)}"
    count=$((seconds * 1000))
    work="$build/fuzz-work/arb_differential"
    mkdir -p "$work"
    ninja -C "$build" shadercomp_tests >/dev/null &&
        ARB_DIFFERENTIAL_PROGRAMS="$count" ARB_DIFFERENTIAL_SEED="$seed" \
            "$build/tests/shadercomp/shadercomp_tests" --gtest_filter='ArbDifferential.*' \
            >"$work/output.txt" 2>&1
    count_run arb_differential $? "$work/output.txt" \
        "$(grep -o '^[0-9]* programs.*' "$work/output.txt"), seed $seed" "$seed"
fi
# The differential test of the two renderers, on a fixed seed (printed) for a bounded time. The
# generator leaves out what the renderers draw apart by design or through a fault still open:
# each switch below names one (tests/differential/known_open.txt says which) and goes from the
# list once it is settled. Its report (reduced scripts and their dumps) stays in
# build/differential-report.
open_faults="scaled-lighting"
if [ ${#wanted[@]} -eq 0 ] || [[ " ${wanted[*]} " == *" renderer_differential "* ]]; then
    seed="${RENDERER_DIFFERENTIAL_SEED:-1}"
    report="$root/build/differential-report"
    rm -rf "$report"
    mkdir -p "$report"
    differential_jobs=$(( ${JOBS:-2} / 2 ))
    [ "$differential_jobs" -lt 1 ] && differential_jobs=1
    "$root/tools/differential.sh" --seed "$seed" --seconds "$((seconds * 3))" \
        --jobs "$differential_jobs" --reduce-runs 60 --without "$open_faults" --out "$report" \
        >"$report/output.txt" 2>&1
    count_run renderer_differential $? "$report/output.txt" \
        "$(sed -n 's/^renderer differential: \([0-9]* scripts.*\)/\1/p' "$report/output.txt")" "$seed"
fi
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
