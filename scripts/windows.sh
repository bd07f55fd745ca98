#!/usr/bin/env bash
# The Windows program, built here: installs what it needs, builds Qt for
# Windows once into its cache (scripts/build_windows_qt.sh), cross-builds and
# deploys the programs and makes the Persian installer
# build-windows/kazhvan-<version>-setup.exe (scripts/build_windows.sh).
# With --test, then tries the installer under Wine (scripts/check_windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

test=0
case "${1:-}" in
  "") ;;
  --test) test=1 ;;
  *)
    echo "usage: scripts/windows.sh [--test]" >&2
    exit 64
    ;;
esac

bash scripts/setup.sh
start=$(date +%s)
bash scripts/build_windows.sh >/dev/null
echo "windows: built in $(($(date +%s) - start)) s"
if [ "$test" -eq 1 ]; then
  start=$(date +%s)
  bash scripts/check_windows.sh
  echo "windows: checked under Wine in $(($(date +%s) - start)) s"
fi
