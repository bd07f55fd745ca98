#!/usr/bin/env bash
# Builds Qt 6.4.2 for Windows (x86-64, mingw-w64 with POSIX threads) once, into
# a cache folder outside the checkout, and prints that folder's path as its
# last line. Does nothing but print the path when the cache is already there.
#
# qtbase comes from Debian's own source package of the Qt that the Linux build
# uses (the same upstream version and the same Debian patches); Qt Svg and
# Qt Charts from the upstream archives in ../shared/vendor/qt-6.4.2/, checked
# against their SHA256SUMS before they are unpacked.
#
# The folder's name carries a key made of the Qt version, the Debian revision,
# the mingw-w64 version and the configure flags, so a change to any of them
# builds a new cache beside the old one. The folder's path is fixed: the Qt
# inside refers to its toolchain file by absolute path.
#
# With --cached, only tells (exit status 0 or 1) whether the cache is there.
# Environment: KAZHVAN_WIN_QT_ROOT (default /var/cache/kazhvan, or
# ~/.cache/kazhvan for a user who may not write there), KAZHVAN_JOBS,
# KAZHVAN_VENDOR (default ../shared/vendor/qt-6.4.2 beside the checkout).
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)

qt_version=6.4.2
# The machine's cache folder where this user may write there, else the
# user's own.
root=${KAZHVAN_WIN_QT_ROOT:-}
if [ -z "$root" ]; then
  root=/var/cache/kazhvan
  if ! { [ -d "$root" ] && [ -w "$root" ]; } && ! { [ ! -e "$root" ] && [ -w /var/cache ]; }; then
    root=${XDG_CACHE_HOME:-$HOME/.cache}/kazhvan
  fi
fi
vendor=${KAZHVAN_VENDOR:-$checkout/../shared/vendor/qt-$qt_version}
jobs=${KAZHVAN_JOBS:-$(nproc)}

log() { echo "build_windows_qt: $*" >&2; }
fail() {
  log "$*"
  exit 1
}

cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix
rc=x86_64-w64-mingw32-windres
for tool in "$cc" "$cxx" "$rc" cmake ninja dpkg-source; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/setup.sh installs it)"
done

# The Debian revision of qtbase: the one the Linux build's Qt has, so that the
# host tools (moc, rcc, uic) and the Windows libraries are the same Qt.
deb_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) ||
  fail "qt6-base-dev is not installed"
case "$deb_version" in
  "$qt_version"+*) ;;
  *) fail "the host Qt is $deb_version, not $qt_version" ;;
esac
mingw_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev 2>/dev/null | tr '\n' ' ')

# Everything that shapes the result, in one list: the key is made from it.
configure_flags=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_libb2=OFF
  -DFEATURE_system_md4c=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_openssl=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_tabletevent=OFF
)
module_flags=(-DCMAKE_BUILD_TYPE=Release -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF)
toolchain_text="set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER $(command -v "$cc"))
set(CMAKE_CXX_COMPILER $(command -v "$cxx"))
set(CMAKE_RC_COMPILER $(command -v "$rc"))
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
"
key_text="qt $qt_version
debian $deb_version
mingw $mingw_version
qtbase ${configure_flags[*]}
modules ${module_flags[*]}
toolchain $toolchain_text
vendor $(cat "$vendor/SHA256SUMS" 2>/dev/null || true)"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-12)
prefix=$root/qt-$qt_version-mingw-$key

if [ "${1:-}" != "--cached" ]; then
  # One build at a time: a second run waits for the first one's result.
  mkdir -p "$root"
  exec 9>"$prefix.lock"
  flock 9
fi
if [ -f "$prefix/.complete" ]; then
  log "Qt for Windows is cached in $prefix"
  echo "$prefix"
  exit 0
fi
if [ "${1:-}" = "--cached" ]; then
  log "no Qt for Windows in $prefix"
  exit 1
fi

# A folder without the mark is what an interrupted build left: start again.
rm -rf "$prefix"
mkdir -p "$prefix"
work=$(mktemp -d "$root/work-$key.XXXXXX")
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
log "building Qt $qt_version for Windows into $prefix (qtbase $deb_version, -j $jobs)"

# The vendor archives, checked before anything is unpacked.
[ -f "$vendor/SHA256SUMS" ] || fail "$vendor/SHA256SUMS is missing"
(cd "$vendor" && sha256sum --check --strict --quiet SHA256SUMS) ||
  fail "the archives in $vendor do not match SHA256SUMS"

# qtbase from Debian: a deb-src entry for each deb entry the machine uses,
# kept in a private apt folder so the machine's own apt setup stays as it is.
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed -e 's/^Types:.*\bdeb\b.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  grep -E '^deb ' "$f" | sed -e 's/^deb /deb-src /' >>"$apt_dir/sources.list.d/private.list" || true
done
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" -qq update
(cd "$work" && apt-get "${apt_opts[@]}" -qq source "qt6-base=$deb_version") ||
  fail "apt-get source qt6-base=$deb_version failed"
qtbase_src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
[ -n "$qtbase_src" ] || fail "the qtbase source did not unpack"

printf '%s' "$toolchain_text" >"$prefix/mingw-toolchain.cmake"

cmake -S "$qtbase_src" -B "$work/build-qtbase" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${configure_flags[@]}" >"$work/qtbase-configure.log" 2>&1 ||
  {
    tail -n 60 "$work/qtbase-configure.log" >&2
    fail "qtbase does not configure"
  }
cmake --build "$work/build-qtbase" -j "$jobs" >"$work/qtbase-build.log" 2>&1 ||
  {
    grep -B2 -A12 -m5 'error' "$work/qtbase-build.log" >&2 || tail -n 60 "$work/qtbase-build.log" >&2
    fail "qtbase does not build"
  }
cmake --install "$work/build-qtbase" >/dev/null
log "qtbase done after $(($(date +%s) - start)) s"

for module in qtsvg qtcharts; do
  tar -C "$work" -xf "$vendor/$module-$qt_version.tar.xz"
  "$prefix/bin/qt-cmake" -S "$work/$module-$qt_version" -B "$work/build-$module" -G Ninja \
    "${module_flags[@]}" >"$work/$module-configure.log" 2>&1 ||
    {
      tail -n 60 "$work/$module-configure.log" >&2
      fail "$module does not configure"
    }
  cmake --build "$work/build-$module" -j "$jobs" >"$work/$module-build.log" 2>&1 ||
    {
      grep -B2 -A12 -m5 'error' "$work/$module-build.log" >&2 || tail -n 60 "$work/$module-build.log" >&2
      fail "$module does not build"
    }
  cmake --install "$work/build-$module" >/dev/null
  log "$module done after $(($(date +%s) - start)) s"
done

printf '%s\n' "$key_text" >"$prefix/.key"
touch "$prefix/.complete"
log "Qt for Windows built in $(($(date +%s) - start)) s: $prefix"
echo "$prefix"
