#!/usr/bin/env bash
# Builds both programs, kazhvan and kazhvan-tool, and starts kazhvan.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target kazhvan kazhvan-tool
exec ./build/src/app/kazhvan "$@"
