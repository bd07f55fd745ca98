#!/usr/bin/env bash
# Builds the program and runs every test: the unit and window tests under
# CTest, bounded runs of the ledger-reader and import-reader fuzzers, the
# Windows sources' compile with mingw-w64, and the Debian package, built and
# checked.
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

# The Windows sources, syntax only, with mingw-w64: nothing else compiles them
# here.
bash scripts/check_windows_sources.sh

# The Debian package: built as a family would build it, then checked.
bash scripts/package.sh
bash scripts/check_package.sh
