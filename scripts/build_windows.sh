#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows from the same sources as the
# Linux build, with mingw-w64 and the Qt that scripts/build_windows_qt.sh
# keeps in its cache (built first when it is missing; with the Excel
# libraries of scripts/build_windows_libs.sh beside it), then deploys it:
# the two programs, every DLL they and their Qt plug-ins import (read from
# the import tables), mingw's run-time DLLs, Qt's Persian texts and the fonts,
# all stripped, in build-windows/deploy/. Last, the Persian installer
# build-windows/kazhvan-<version>-setup.exe.
#
# The core's unit tests are built too (build-windows/tests/..., listed in
# build-windows/wine-tests.txt); scripts/check_windows.sh runs them under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KAZHVAN_JOBS:-$(nproc)}
build=${KAZHVAN_WIN_BUILD:-build-windows}
log() { echo "build_windows: $*" >&2; }
fail() {
  log "$*"
  exit 1
}

qt=$(bash scripts/build_windows_qt.sh | tail -n 1)
[ -x "$qt/bin/qt-cmake" ] || fail "no Qt for Windows in $qt"
# The Excel libraries, beside Qt in the same cache, when the Linux build has them.
bash scripts/build_windows_libs.sh "$qt"
triplet=x86_64-w64-mingw32
sysroot=/usr/$triplet

# pkg-config looks only into the Windows libraries of the cache, never at the
# host's own .pc files.
export PKG_CONFIG_LIBDIR=$qt/lib/pkgconfig PKG_CONFIG_PATH="" PKG_CONFIG_SYSROOT_DIR=""

launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
"$qt/bin/qt-cmake" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKAZHVAN_TESTS=ON -DKAZHVAN_BENCH=OFF -DKAZHVAN_FUZZ=OFF -DKAZHVAN_SANITIZE=OFF \
  "${launcher[@]}" >"$build.configure.log" 2>&1 || {
  cat "$build.configure.log" >&2
  fail "the Windows build does not configure"
}
rm -f "$build.configure.log"

# qt-cmake falls back to the host's compiler, silently, when the toolchain
# file it names is not where it was: make sure this is a Windows build.
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake)
case "$compiler" in
  */"$triplet"-g++*) ;;
  *) fail "the Windows build would use '$compiler', not mingw-w64's g++" ;;
esac
grep -q 'CMAKE_SYSTEM_NAME "Windows"' "$build"/CMakeFiles/*/CMakeSystem.cmake ||
  fail "the Windows build does not target Windows"

# The two programs, and the unit tests that scripts/check_windows.sh runs
# under Wine: those that need no window and no second program beside them
# and hold nothing of POSIX (test_book_guard's locks, test_book_recovery's
# mount points; the tool tests compare output lines with LF endings, which
# Windows' console writes as CRLF).
tests=(test_solar_calendar test_amount_text test_bidi_text test_pdf_letters test_ansi_codec
  test_ledger_table test_ledger_file test_ledger_history test_ledger_generator test_safe_file
  test_settings_store test_output_file test_restore test_import test_book_saver
  test_statement test_comparison test_chart_data test_report_sheet test_report_xlsx
  test_file_filter)
cmake --build "$build" -j "$jobs" --target kazhvan kazhvan-tool "${tests[@]}"
printf '%s\n' "${tests[@]}" >"$build/wine-tests.txt"

# --- deploy -----------------------------------------------------------------
deploy=$build/deploy
rm -rf "$deploy"
mkdir -p "$deploy"
cp "$build/src/app/kazhvan.exe" "$build/src/app/kazhvan-tool.exe" "$deploy/"

# Qt's plug-ins the program loads at run time, which no import table names.
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qsvg.dll
  iconengines/qsvgicon.dll)
for p in "${plugins[@]}"; do
  [ -f "$qt/plugins/$p" ] || fail "Qt for Windows has no plug-in $p"
  mkdir -p "$deploy/$(dirname "$p")"
  cp "$qt/plugins/$p" "$deploy/$p"
done
# Print support's own plug-in, where this Qt has one.
if [ -d "$qt/plugins/printsupport" ]; then
  mkdir -p "$deploy/printsupport"
  cp "$qt/plugins/printsupport/"*.dll "$deploy/printsupport/"
fi

# Every DLL named in an import table that is neither Windows' own nor
# already beside the program, found in Qt's bin/ or mingw's folders; then the
# same for what that DLL imports, until nothing new turns up.
search=("$qt/bin" "$sysroot/lib" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")")
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
find_dll() {
  local name=$1 dir hit
  for dir in "${search[@]}"; do
    hit=$(find "$dir" -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)
    if [ -n "$hit" ]; then
      echo "$hit"
      return 0
    fi
  done
  return 1
}
queue=()
while IFS= read -r f; do queue+=("$f"); done < <(find "$deploy" -iname '*.exe' -o -iname '*.dll')
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while IFS= read -r dll; do
    [ -n "$dll" ] || continue
    [ -e "$deploy/$dll" ] && continue
    if found=$(find_dll "$dll"); then
      cp "$found" "$deploy/$dll"
      queue+=("$deploy/$dll")
    fi
  done < <(imports "$file")
done
# What is left unfound must be Windows' own: a DLL that mingw-w64 has an
# import library for (libkernel32.a, libwinhttp.a, ...).
system_dll() {
  local base=${1,,}
  base=${base%.dll}
  base=${base%.drv}
  case "$base" in api-ms-win-*) return 0 ;; esac
  [ -f "$sysroot/lib/lib$base.a" ]
}
missing=()
while IFS= read -r f; do
  while IFS= read -r dll; do
    [ -e "$deploy/$dll" ] && continue
    system_dll "$dll" || missing+=("$dll (by $(basename "$f"))")
  done < <(imports "$f")
done < <(find "$deploy" -iname '*.exe' -o -iname '*.dll')
[ ${#missing[@]} -eq 0 ] || fail "not found for the deploy: ${missing[*]}"

# Qt's own Persian texts, for its file and folder pickers.
mkdir -p "$deploy/translations"
for qm in /usr/share/qt6/translations/qtbase_fa.qm /usr/share/qt6/translations/qt_fa.qm; do
  if [ -f "$qm" ]; then cp "$qm" "$deploy/translations/"; fi
done
# The Qt libraries beside the program are its prefix.
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$deploy/qt.conf"

# The faces the windows ask for (ui/fonts.cpp), with their licence.
mkdir -p "$deploy/fonts"
noto=/usr/share/fonts/truetype/noto
for font in NotoSansArabicUI-Regular.ttf NotoSansArabicUI-Bold.ttf NotoNastaliqUrdu-Regular.ttf \
  NotoSans-Regular.ttf NotoSans-Bold.ttf; do
  [ -f "$noto/$font" ] || fail "$noto/$font is missing (fonts-noto-core, fonts-noto-ui-core)"
  cp "$noto/$font" "$deploy/fonts/"
done
cp /usr/share/doc/fonts-noto-core/copyright "$deploy/fonts/NOTO-COPYRIGHT.txt"
cp LICENSE "$deploy/LICENSE.txt"
# The guide, as the Debian package installs it; the program also carries it
# in its resources.
mkdir -p "$deploy/help"
cp resources/help/* "$deploy/help/"

find "$deploy" \( -iname '*.exe' -o -iname '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# --- installer --------------------------------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
setup=$build/kazhvan-$version-setup.exe
rm -f "$setup"
# What to install and, in the uninstaller, to remove: the deployed files one
# by one, so a book kept in the program's folder is never swept away.
files=$(realpath "$build")/files.nsh
unfiles=$(realpath "$build")/unfiles.nsh
(
  cd "$deploy"
  find . -type d | sed 's|^\./||; s|^\.$||' | LC_ALL=C sort | while IFS= read -r d; do
    win=${d//\//\\}
    echo "SetOutPath \"\$INSTDIR${win:+\\$win}\""
    find "./$d" -maxdepth 1 -type f | LC_ALL=C sort | while IFS= read -r f; do
      echo "File \"$(realpath "$f")\""
    done
  done
) >"$files"
(
  cd "$deploy"
  find . -type f | sed 's|^\./||' | LC_ALL=C sort | while IFS= read -r f; do
    echo "Delete \"\$INSTDIR\\${f//\//\\}\""
  done
  find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r | while IFS= read -r d; do
    echo "RMDir \"\$INSTDIR\\${d//\//\\}\""
  done
) >"$unfiles"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DDEPLOY="$(realpath "$deploy")" \
  -DOUTFILE="$(realpath "$build")/kazhvan-$version-setup.exe" \
  -DICON="$(realpath resources/windows/kazhvan.ico)" -DFILES="$files" -DUNFILES="$unfiles" packaging/windows/kazhvan.nsi >&2
[ -f "$setup" ] || fail "makensis made no installer"
log "deployed $(du -sh "$deploy" | cut -f1) in $deploy; installer $(du -h "$setup" | cut -f1): $setup"
echo "$setup"
