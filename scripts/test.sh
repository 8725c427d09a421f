#!/usr/bin/env bash
# Installs what is missing, builds the tests (Debug, under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build/ or $BUILD_DIR) and runs the whole test suite. A memory
# error, undefined behaviour or a leak from our code fails the test it happens in (the
# sanitizer settings are in the tests' CTest environment; the suppressed system-library leaks
# are listed in scripts/sanitizers/lsan.supp). The benchmarks are left out of this tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DDERSOVA_SANITIZE=ON -DDERSOVA_BUILD_BENCH=OFF
cd "${BUILD_DIR:-$root/build}"
# Every test runs once under its own timeout (tests/CMakeLists.txt); a failure fails the suite.
ctest --output-on-failure -j"$(nproc)"
