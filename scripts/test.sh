#!/usr/bin/env bash
# Builds the program and runs every test: the unit and window tests under
# CTest, bounded runs of the ledger-reader and import-reader fuzzers, the
# Windows program (built, installed and tried under Wine, when its Qt is in
# the cache) and the Debian package, built and checked.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=${KAZHVAN_JOBS:-$(nproc)}
# The options are given, not taken from an earlier configuration of the same
# folder: a cached KAZHVAN_TESTS=OFF would otherwise leave nothing to run, and
# CTest would count that as a pass.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAZHVAN_TESTS=ON -DKAZHVAN_BENCH=ON -DKAZHVAN_SANITIZE=OFF -DKAZHVAN_FUZZ=OFF
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

# The fuzzer needs clang's libFuzzer; it runs for a bounded time over the seed
# corpus and fails the run when it finds a crash, a leak or undefined behaviour.
if [ -f fuzz/CMakeLists.txt ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKAZHVAN_FUZZ=ON -DKAZHVAN_TESTS=OFF -DKAZHVAN_BENCH=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzz_ledger_reader fuzz_import_reader
  bash fuzz/run_bounded.sh build-fuzz/fuzz/fuzz_ledger_reader "${KAZHVAN_FUZZ_SECONDS:-30}"
  bash fuzz/run_bounded.sh build-fuzz/fuzz/fuzz_import_reader "${KAZHVAN_FUZZ_SECONDS:-30}" \
    fuzz/corpus_import
fi

# The Windows program: cross-built with mingw-w64 against a Qt for Windows
# that is built once into a cache outside the checkout, installed with its
# Persian installer and tried under Wine, unit tests included. It runs when
# that cache is there and is skipped, with a line that says so, when it is
# not; KAZHVAN_WINDOWS=build builds the cache first when it is missing (about
# 22 minutes on two cores), KAZHVAN_WINDOWS=off leaves the program out.
case "${KAZHVAN_WINDOWS:-cached}" in
  off) echo "test: SKIPPED the Windows program (KAZHVAN_WINDOWS=off)" ;;
  build) bash scripts/windows.sh --test ;;
  cached)
    if bash scripts/build_windows_qt.sh --cached >/dev/null 2>&1; then
      bash scripts/windows.sh --test
    else
      echo "test: SKIPPED the Windows program: no Qt for Windows in the cache" \
        "(bash scripts/windows.sh --test builds it once, then this runs it)"
    fi
    ;;
  *)
    echo "test: KAZHVAN_WINDOWS must be cached, build or off" >&2
    exit 64
    ;;
esac

# The Debian package: built as a family would build it, then checked.
bash scripts/package.sh
bash scripts/check_package.sh
