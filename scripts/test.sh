#!/usr/bin/env bash
# Installs what is missing, runs the quick checks of the format and the folders' includes
# (scripts/check.sh), builds Quillet with warnings as errors and runs every test:
# once as a normal build, once with AddressSanitizer and UndefinedBehaviorSanitizer, and the core once with
# ThreadSanitizer; between them it builds the Debian package and checks it
# (scripts/check-package.sh); last, the fuzzers replay their seeds and run for 30 seconds
# each. The network lab tests and the package's install check need root; without it they
# show as skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh cmake g++ make qt6-base-dev libldns-dev libgl-dev qt6-qpa-plugins libqt6sql6-sqlite \
    libgtest-dev libgmock-dev iproute2 iputils-ping procps fping clang libclang-rt-14-dev \
    qt6-svg-dev lintian desktop-file-utils appstream libcap2-bin ieee-data dpkg-dev file clang-format

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp

scripts/check.sh

run_suite() {
    local dir="$1"
    shift
    echo "== $dir"
    cmake -S . -B "$dir" -DQUILLET_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== package"
scripts/check-package.sh build
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=address -DQUILLET_BENCH=OFF
run_suite build-tsan -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=thread -DQUILLET_BENCH=OFF
echo "== build-fuzz"
scripts/fuzz.sh 30
echo "All test suites passed."
