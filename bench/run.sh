#!/usr/bin/env bash
# Builds what the benchmarks need if it is missing or stale, then runs them inside the
# network lab and prints one table: every figure as the median of several runs, with its
# ratio to the reference measured in the same run. Needs root (network namespaces).
#
#   bench/run.sh [--runs N] [--smoke]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh cmake g++ make qt6-base-dev libgl-dev qt6-qpa-plugins \
    libgtest-dev libgmock-dev iproute2 fping
build=build
cmake -S . -B "$build" -DQUILLET_BENCH=ON >/dev/null
cmake --build "$build" --target quillet_bench -j"$(nproc)" >/dev/null
echo "Date: $(date '+%Y-%m-%d %H:%M %Z')"
echo "Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'), $(uname -sr)"
exec tests/lab/lab.sh "$build/bench/quillet_bench" "$@"
