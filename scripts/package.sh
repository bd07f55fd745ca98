#!/usr/bin/env bash
# Builds the Debian package, kazhvan_<version>_amd64.deb, in the top folder:
# a release build of both programs with Debian's hardening flags, then CPack.
# Its dependencies are computed from the binaries (dpkg-shlibdeps) plus the
# pieces Qt loads at run time (see packaging/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${KAZHVAN_PACKAGE_BUILD:-build-package}
jobs=${KAZHVAN_JOBS:-$(nproc)}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Only the programs: no tests, benchmarks or fuzzers, so Qt Test is not needed.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKAZHVAN_TESTS=OFF -DKAZHVAN_BENCH=OFF -DKAZHVAN_FUZZ=OFF -DKAZHVAN_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build "$build" -j "$jobs"

rm -f "$build"/kazhvan_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/kazhvan_*_amd64.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package: CPack made no single kazhvan_*_amd64.deb in $build" >&2
  exit 1
fi
rm -f kazhvan_*_amd64.deb
cp "${debs[0]}" .
echo "package: $(basename "${debs[0]}")"
