#!/usr/bin/env bash
# Builds the fuzzers with clang (build-fuzz), replays their seed corpus and then fuzzes each
# target for the given number of seconds (default 60). Targets may be named; all otherwise.
#   scripts/fuzz.sh 600                 ten minutes for each target
#   scripts/fuzz.sh 300 range_fuzzer    five minutes for one
# What a run finds beyond the seeds stays in build-fuzz/corpus/<target>; an input that
# breaks a target is written to build-fuzz/findings/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(arp_frame_fuzzer datagram_fuzzer netlink_fuzzer range_fuzzer maker_registry_fuzzer
    dns_answer_fuzzer netbios_status_fuzzer probe_job_fuzzer probe_report_fuzzer)

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLET_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
    echo "== $target: seed corpus"
    build-fuzz/tests/fuzz/"$target" -runs=0 "tests/fuzz/corpus/$target"
    echo "== $target: ${seconds} s"
    mkdir -p "build-fuzz/corpus/$target"
    build-fuzz/tests/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$target-" \
        "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target"
done
