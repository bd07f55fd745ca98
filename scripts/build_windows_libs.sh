#!/usr/bin/env bash
# Adds zlib, minizip and libxlsxwriter for Windows to the Qt for Windows in
# the cache (scripts/build_windows_qt.sh): the Excel import and export need
# them. Each comes from Debian's own source package of the version the Linux
# build uses, cross-built with the same mingw-w64 toolchain, as DLLs with
# their import libraries, headers and pkg-config files in the same prefix.
# Usage: build_windows_libs.sh PREFIX. Does nothing when they are there.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=${1:?usage: build_windows_libs.sh PREFIX}
jobs=${KAZHVAN_JOBS:-$(nproc)}
log() { echo "build_windows_libs: $*" >&2; }
fail() {
  log "$*"
  exit 1
}
[ -f "$prefix/mingw-toolchain.cmake" ] || fail "$prefix holds no Qt for Windows"

# The versions of the Linux build's own -dev packages; zlib's is the one
# every Debian has.
version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
zlib_version=$(version_of zlib1g-dev)
minizip_version=$(version_of libminizip-dev)
xlsxwriter_version=$(version_of libxlsxwriter-dev)
xlsxwriter_version=${xlsxwriter_version%+b*}
if [ -z "$minizip_version" ] || [ -z "$xlsxwriter_version" ]; then
  log "libminizip-dev or libxlsxwriter-dev is not installed: nothing to add"
  exit 0
fi
key=$(printf '%s\n' "$zlib_version" "$minizip_version" "$xlsxwriter_version" \
  "$(cat "$prefix/mingw-toolchain.cmake")" | sha256sum | cut -c1-12)
mark=$prefix/.libs-$key
exec 9>"$prefix.libs.lock"
flock 9
if [ -f "$mark" ]; then
  log "zlib, minizip and libxlsxwriter are in $prefix"
  exit 0
fi

work=$(mktemp -d "$(dirname "$prefix")/libs-$key.XXXXXX")
trap 'rm -rf "$work"' EXIT
start=$(date +%s)

# Debian's sources, through a private apt folder (the machine's own apt
# setup stays as it is).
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
for source in "zlib=$zlib_version" "minizip=$minizip_version" "libxlsxwriter=$xlsxwriter_version"; do
  (cd "$work" && apt-get "${apt_opts[@]}" -qq source "$source" >/dev/null 2>&1) ||
    fail "apt-get source $source failed"
done
dir_of() { find "$work" -maxdepth 1 -type d -name "$1-*" | head -n 1; }

triplet=x86_64-w64-mingw32
cc=$triplet-gcc-posix
flags="-O2 -g0"

# zlib: zlib1.dll with its import library, as zlib's own Windows makefile
# names them (Debian's source leaves that makefile out).
(
  cd "$(dir_of zlib)"
  objects=()
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    "$cc" $flags -c "$c.c" -o "$work/z-$c.o"
    objects+=("$work/z-$c.o")
  done
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
  "$cc" -shared -o "$prefix/bin/zlib1.dll" "${objects[@]}" -Wl,--out-implib,"$prefix/lib/libz.dll.a"
  cp zlib.h zconf.h "$prefix/include/"
) || fail "zlib does not build"
mkdir -p "$prefix/lib/pkgconfig"
cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library
Version: ${zlib_version#*:}
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
log "zlib done after $(($(date +%s) - start)) s"

# minizip: the sources Debian's libminizip is made of, as libminizip-1.dll.
(
  src=$(dir_of minizip)
  cd "$src"
  objects=()
  for c in ioapi.c mztools.c unzip.c zip.c iowin32.c; do
    "$cc" $flags -I"$prefix/include" -c "$c" -o "$work/${c%.c}.o"
    objects+=("$work/${c%.c}.o")
  done
  "$cc" -shared -o "$prefix/bin/libminizip-1.dll" "${objects[@]}" \
    -Wl,--out-implib,"$prefix/lib/libminizip.dll.a" -L"$prefix/lib" -lz
  mkdir -p "$prefix/include/minizip"
  cp crypt.h ioapi.h mztools.h unzip.h zip.h iowin32.h "$prefix/include/minizip/"
) || fail "minizip does not build"
cat >"$prefix/lib/pkgconfig/minizip.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/minizip

Name: minizip
Description: Minizip zip file manipulation library
Requires:
Version: ${minizip_version%%-*}
Libs: -L\${libdir} -lminizip
Libs.private: -lz
Cflags: -I\${includedir}
EOF
log "minizip done after $(($(date +%s) - start)) s"

# libxlsxwriter, as Debian builds it: shared, over the system's minizip.
cat >"$work/toolchain.cmake" <<EOF
include($prefix/mingw-toolchain.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH $prefix)
EOF
cmake -S "$(dir_of libxlsxwriter)" -B "$work/build-xlsxwriter" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DUSE_SYSTEM_MINIZIP=ON \
  -DZLIB_ROOT="$prefix" -DMINIZIP_ROOT="$prefix" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
  >"$work/xlsxwriter.log" 2>&1 &&
  cmake --build "$work/build-xlsxwriter" -j "$jobs" >>"$work/xlsxwriter.log" 2>&1 &&
  cmake --install "$work/build-xlsxwriter" >>"$work/xlsxwriter.log" 2>&1 || {
  tail -n 40 "$work/xlsxwriter.log" >&2
  fail "libxlsxwriter does not build"
}
# Its pkg-config file names the prefix it was installed to.
log "libxlsxwriter done after $(($(date +%s) - start)) s"
touch "$mark"
