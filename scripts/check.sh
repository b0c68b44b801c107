#!/usr/bin/env bash
# The quick checks, a few seconds, to run before a commit; the test command runs them first.
# Every tracked .cpp and .h must be formatted with the repository's .clang-format (Debian
# package clang-format, version 14), and no folder may include from one at its own level or
# above it (scripts/check-layers.sh). Stops at the first check that fails.
#   scripts/check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    echo "clang-format is missing: sudo apt install clang-format" >&2
    exit 1
fi

echo "== format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "== layers"
scripts/check-layers.sh
