#!/usr/bin/env bash
# Installs, by Debian package name, everything that building, running and
# testing the program need. Does nothing when all of it is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  qt6-charts-dev libqt6charts6 libqt6opengl6-dev
  libgl-dev libxkbcommon-dev
  libbenchmark-dev
  libxlsxwriter-dev libminizip-dev
  libreoffice-calc-nogui
  fonts-noto-core fonts-noto-ui-core fonts-noto-extra fonts-farsiweb
  xvfb xauth x11-apps imagemagick openbox tint2
  poppler-utils librsvg2-bin
  g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  nsis wine wine64 xdotool x11-utils
  dpkg-dev fakeroot file lintian desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
