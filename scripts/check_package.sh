#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built: its files are in
# their places, the desktop entry and the AppStream metadata validate,
# lintian finds no error, apt resolves its dependencies on this machine, and
# the programs unpacked from it run: kazhvan-tool --version, and kazhvan up to
# its first window on the offscreen platform, in a scratch home.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(kazhvan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=${1:-kazhvan_${version}_amd64.deb}
app_id=ir.durozuza.kazhvan
fail() {
  echo "check_package: $*" >&2
  exit 1
}
[ -f "$deb" ] || fail "$deb is missing: run scripts/package.sh first"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# 1. The files in their places.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$scratch/files"
expected=(
  /usr/bin/kazhvan
  /usr/bin/kazhvan-tool
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  /usr/share/man/man1/kazhvan.1.gz
  /usr/share/man/man1/kazhvan-tool.1.gz
  /usr/share/doc/kazhvan/copyright
  /usr/share/doc/kazhvan/changelog.gz
  /usr/share/doc/kazhvan/guide/guide.html
)
# The guide's pictures come along with it.
for picture in resources/help/*.png; do
  expected+=("/usr/share/doc/kazhvan/guide/$(basename "$picture")")
done
for size in 16 22 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" "$scratch/files" || fail "$path is not in the package"
done
# Nothing of the build, the tests or a /usr/local prefix comes along.
stray=$(grep -vxE '/|/usr/|/usr/(bin|share)/.*' "$scratch/files" || true)
[ -z "$stray" ] || fail "files outside /usr/bin and /usr/share: $stray"
dpkg-deb -c "$deb" | awk '$2 != "root/root" {bad=1} END {exit bad}' || fail "files not owned by root"

# 2. The control fields: the version, and what no computation finds.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "the package is not for amd64"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6core6 libqt6widgets6 libqt6gui6 libqt6svg6 qt6-translations-l10n fonts-noto-core \
  fonts-noto-ui-core; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

dpkg -x "$deb" "$scratch/root"
root=$scratch/root

# 3. The changelog speaks of this version; the texts use the Persian letters.
changelog_version=$(gzip -dc "$root/usr/share/doc/kazhvan/changelog.gz" | sed -n '1s/^kazhvan (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || fail "the changelog's last version is '$changelog_version', not $version"
for f in "$root/usr/share/applications/$app_id.desktop" "$root/usr/share/metainfo/$app_id.metainfo.xml"; do
  # U+064A and U+0643 in UTF-8.
  if LC_ALL=C grep -q -e $'\xd9\x8a' -e $'\xd9\x83' "$f"; then fail "$f has an Arabic Yeh or Kaf"; fi
done

# 4. The validators and lintian.
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$scratch/appstream" 2>&1 ||
  { cat "$scratch/appstream" >&2; fail "appstreamcli validate"; }
lintian --fail-on error "$deb" >"$scratch/lintian" 2>&1 ||
  { cat "$scratch/lintian" >&2; fail "lintian reports errors"; }
grep -E '^[EW]:' "$scratch/lintian" || true

# 5. apt resolves it here.
apt-get install --simulate -qq "./$deb" >"$scratch/apt" 2>&1 ||
  { cat "$scratch/apt" >&2; fail "apt-get install --simulate does not resolve"; }

# 6. The programs out of the package, against the system's Qt.
tool_version=$("$root/usr/bin/kazhvan-tool" --version)
[ "$tool_version" = "kazhvan-tool $version" ] || fail "kazhvan-tool --version says '$tool_version'"
app_version=$("$root/usr/bin/kazhvan" --version)
[ "$app_version" = "kazhvan $version" ] || fail "kazhvan --version says '$app_version'"

home=$scratch/home
mkdir -p "$home/config" "$home/data" "$home/cache"
mkdir -m 700 "$home/run"
set +e
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen \
  timeout 60 "$root/usr/bin/kazhvan" --check-start >"$scratch/start" 2>"$scratch/start.err"
status=$?
set -e
if [ "$status" -ne 0 ] || ! grep -q '^shown: Tfm_main ' "$scratch/start"; then
  cat "$scratch/start" "$scratch/start.err" >&2
  fail "the installed kazhvan did not start to its first window (exit $status)"
fi
echo "check_package: $deb is in order ($(grep -c '^shown:' "$scratch/start") windows shown at the start)"
