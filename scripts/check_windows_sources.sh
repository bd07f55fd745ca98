#!/usr/bin/env bash
# Compiles, syntax only, every source file of the program as a Windows build
# would see it, with mingw-w64 against the Qt headers on this machine (no Qt
# for Windows is packaged here). The Windows-only sources (registry, mutex,
# keyboard layout) are otherwise never compiled on Linux; this keeps them
# from rotting. Fails on the first file that does not compile.
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=""
for candidate in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
  if command -v "$candidate" >/dev/null 2>&1; then
    cxx=$candidate
    break
  fi
done
if [ -z "$cxx" ]; then
  echo "check_windows_sources: x86_64-w64-mingw32-g++ is missing (g++-mingw-w64-x86-64)" >&2
  exit 1
fi

qt=${QT6_INCLUDE_DIR:-/usr/include/x86_64-linux-gnu/qt6}
flags=(-fsyntax-only -std=c++17 -Wall -Wno-attributes -Wno-unknown-pragmas
  -DUNICODE -D_UNICODE -DWIN32 -DMINGW_HAS_SECURE_API=1 -DNOMINMAX -DKAZHVAN_VERSION=\"0\"
  -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DQT_SVG_LIB -DQT_PRINTSUPPORT_LIB -DQT_CHARTS_LIB -DQT_NETWORK_LIB
  -Isrc -isystem "$qt")
for module in QtCore QtGui QtWidgets QtSvg QtSvgWidgets QtPrintSupport QtCharts QtNetwork; do
  flags+=(-isystem "$qt/$module")
done

# Every source of the program but the POSIX layer and the two that need the
# spreadsheet libraries, which this check has no Windows headers for.
mapfile -t sources < <(find src -name '*.cpp' ! -name '*_posix.cpp' ! -name 'import_xlsx.cpp' ! -name 'report_xlsx_writer.cpp' | LC_ALL=C sort)
if [ ${#sources[@]} -eq 0 ]; then
  echo "check_windows_sources: no sources found" >&2
  exit 1
fi

failed=0
pids=()
logdir=$(mktemp -d)
trap 'rm -rf "$logdir"' EXIT
jobs=${KAZHVAN_JOBS:-$(nproc)}
i=0
for f in "${sources[@]}"; do
  log="$logdir/$i.log"
  ( "$cxx" "${flags[@]}" "$f" >"$log" 2>&1 || echo "$f" >"$log.failed" ) &
  pids+=($!)
  i=$((i + 1))
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}"
    pids=("${pids[@]:1}")
  fi
done
wait
i=0
for f in "${sources[@]}"; do
  log="$logdir/$i.log"
  if [ -f "$log.failed" ]; then
    failed=$((failed + 1))
    cat "$log" >&2
  fi
  i=$((i + 1))
done
if [ "$failed" -ne 0 ]; then
  echo "check_windows_sources: $failed of ${#sources[@]} files do not compile for Windows" >&2
  exit 1
fi
echo "check_windows_sources: ${#sources[@]} files compile for Windows ($cxx)"
