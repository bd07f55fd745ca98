#!/usr/bin/env bash
# Tries the Windows program as a user would, under Wine on a virtual X
# display, in a Wine prefix of its own that is thrown away afterwards:
# - the Persian installer installs silently, with its links and its
#   uninstaller entry;
# - the first start shows the splash, the data-folder window and the main
#   window; an entry typed with xdotool is in doraradi.zrv in the proposed
#   folder when the program is left, and that folder is in the registry;
# - kazhvan-tool.exe reads the book; the next start shows the entry, and a
#   start beside it ends at once (the named mutex), leaving one main window;
# - a screenshot of the main window goes to build-windows/windows_main_window.png;
# - the uninstaller removes the program and keeps the book;
# - the unit tests built for Windows pass under Wine.
# Fails on the first miss. Needs scripts/build_windows.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8

build=${KAZHVAN_WIN_BUILD:-build-windows}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
setup=$build/kazhvan-$version-setup.exe
log() { echo "check_windows: $*" >&2; }
fail() {
  log "FAILED: $*"
  exit 1
}
[ -n "$version" ] && [ -f "$setup" ] || fail "no installer in $build: run scripts/build_windows.sh first"
for tool in wine wineserver Xvfb openbox xdotool import convert iconv xdpyinfo xwininfo xprop; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/setup.sh installs it)"
done
# The Qt that the tests were built with, for their DLLs.
qt=$(bash scripts/build_windows_qt.sh 2>/dev/null | tail -n 1)

scratch=$(mktemp -d /tmp/kazhvan-wine.XXXXXX)
export WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
pids=()
cleanup() {
  local rc=$?
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ "$rc" -ne 0 ] && [ -d "$scratch" ]; then
    # What the screen showed at the failure, to look at.
    import -display "$DISPLAY" -window root "$build/windows_check_failure.png" 2>/dev/null || true
    log "the screen at the failure: $build/windows_check_failure.png"
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display of our own: KAZHVAN_WIN_DISPLAY (a number), or the first free
# one from 50 to 99.
display=${KAZHVAN_WIN_DISPLAY:-}
if [ -n "$display" ] && { [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; }; then
  fail "the display :$display is in use"
fi
for n in $(seq 50 99); do
  [ -z "$display" ] || break
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=$n
    break
  fi
done
[ -n "$display" ] || fail "no free X display from :50 to :99"
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.2
done
openbox >/dev/null 2>&1 &
pids+=($!)

step() { log "$*"; }
wine_run() { timeout "${WINE_TIMEOUT:-120}" wine "$@"; }
# The id of the first visible window whose name matches the pattern, waited
# for up to the given seconds.
wait_window() {
  local pattern=$1 seconds=$2 id
  for _ in $(seq $((seconds * 4))); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.25
  done
  return 1
}
wait_gone() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 4))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.25
  done
  return 1
}
keys() {
  local window=$1
  shift
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  sleep 0.3
  xdotool key --delay 120 "$@"
}
shot() { import -window root "$1"; }
# Waits for the first window of the program.
wait_program() {
  for _ in $(seq $(($1 * 4))); do
    [ -n "$(xdotool search --onlyvisible --class kazhvan 2>/dev/null | head -n 1)" ] && return 0
    sleep 0.25
  done
  return 1
}
# The splash closes on any key: a key for every window of the program that
# is neither the main window nor the data-folder window. The first one seen
# is kept in the given picture.
splash_seen=0
dismiss_splash() {
  local w name
  for w in $(xdotool search --onlyvisible --class kazhvan 2>/dev/null); do
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    case "$name" in "$main_title"* | "$findpath_title"*) continue ;; esac
    if [ "$splash_seen" -eq 0 ]; then shot "$1"; fi
    splash_seen=1
    keys "$w" space
  done
}

main_title='کاژوان ویِژه مخارج خانواده'
full_title='کاژوان ویِژه مخارج خانواده ( ثبت درآمدها و هزینه ها ) '
findpath_title='تعیین مسیر نگهداری اطلاعات'
program='C:\Program Files\Kazhvan\kazhvan.exe'
tool='C:\Program Files\Kazhvan\kazhvan-tool.exe'
drive_c=$WINEPREFIX/drive_c
installed=$drive_c/Program\ Files/Kazhvan

# Wine sees the host's fonts through fontconfig; here it sees none, so the
# Persian on the screen is drawn with the fonts the program brings and loads.
mkdir -p "$scratch/fontconfig"
cat >"$scratch/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><cachedir>$scratch/fontconfig</cachedir></fontconfig>
EOF
export FONTCONFIG_FILE=$scratch/fonts.conf

step "a Wine prefix of its own"
WINE_TIMEOUT=300 wine_run wineboot -i >/dev/null 2>&1 || fail "wineboot"
timeout 120 wineserver -w || true

step "silent install of $(basename "$setup") ($(du -h "$setup" | cut -f1))"
WINE_TIMEOUT=300 wine_run "$(realpath "$setup")" /S || fail "the installer failed"
timeout 300 wineserver -w || true
for f in kazhvan.exe kazhvan-tool.exe uninstall.exe qt.conf Qt6Core.dll Qt6Widgets.dll \
  platforms/qwindows.dll imageformats/qsvg.dll iconengines/qsvgicon.dll styles/qwindowsvistastyle.dll \
  fonts/NotoSansArabicUI-Regular.ttf translations/qtbase_fa.qm help/guide.html help/main_window.png; do
  [ -f "$installed/$f" ] || fail "$f was not installed"
done
[ -f "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/کاژوان/کاژوان.lnk" ] ||
  fail "no Start-menu link"
[ -f "$drive_c/users/Public/Desktop/کاژوان.lnk" ] || fail "no desktop link"
wine_run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kazhvan' /v UninstallString \
  >/dev/null 2>&1 || fail "the uninstaller is not registered"

# The data folder as the registry holds it, exported with regedit (which,
# unlike reg query, keeps Persian letters), read in its 32-bit view first.
registry_folder() {
  local key value
  for key in 'HKEY_LOCAL_MACHINE\Software\Wow6432Node\Durozuza' 'HKEY_LOCAL_MACHINE\Software\Durozuza'; do
    rm -f "$scratch/durozuza.reg"
    wine_run regedit /E "$scratch/durozuza.reg" "$key" >/dev/null 2>&1 || continue
    [ -f "$scratch/durozuza.reg" ] || continue
    value=$(iconv -f UTF-16 -t UTF-8 "$scratch/durozuza.reg" | tr -d '\r' |
      sed -n 's/^"doraradi"="\(.*\)"$/\1/p' | sed 's/\\\\/\\/g')
    if [ -n "$value" ]; then
      echo "$value"
      return 0
    fi
  done
  return 1
}
# Whether two Windows folders are the same, trailing separators and case
# aside.
same_folder() {
  local a=${1%\\} b=${2%\\}
  [ -n "$a" ] && [ "${a,,}" = "${b,,}" ]
}

step "first start: splash, data-folder window, main window"
wine "$program" >"$scratch/first.log" 2>&1 &
first=$!
pids+=($first)
sleep 2
wait_program 60 || fail "no window after the first start"
# The splash closes on any key; the data-folder window comes next.
findpath=""
for _ in 1 2 3 4 5; do
  findpath=$(wait_window "$findpath_title" 4) && break
  dismiss_splash "$build/windows_splash.png"
done
[ "$splash_seen" -eq 1 ] || fail "no splash screen on the first start"
[ -n "$findpath" ] || fail "the data-folder window did not appear on the first start"
shot "$scratch/findpath.png"
# Its proposal, taken as it stands (the register button is the default).
keys "$findpath" Return
main=$(wait_window "$main_title" 60) || fail "no main window with the Persian title"
[ "$(xdotool getwindowname "$main")" = "$full_title" ] ||
  fail "the main window's title is '$(xdotool getwindowname "$main")'"
sleep 2

step "an entry typed into the main window"
# Edit menu (Alt+2), the food item (3): a dated row with the cursor on its amount.
keys "$main" alt+2
sleep 1
xdotool key 3
sleep 1
xdotool type --delay 150 '25000'
xdotool key Return
sleep 0.5
xdotool type --delay 150 'wine'
xdotool key Return
sleep 1
shot "$scratch/typed.png"
# Leaving the program (Alt+4) saves the book.
keys "$main" alt+4
wait_gone "$first" 60 || fail "the program did not end after Alt+4"

step "the data folder in the registry"
folder=$(registry_folder) || fail "no value doraradi under HKEY_LOCAL_MACHINE\\Software\\Durozuza"
log "data folder: $folder"
# The installed copy's proposal: the user's own folder, Program Files being
# no place for a book.
appdata=$(wine_run cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
same_folder "$folder" "$appdata\\Durozuza\\kazhvan" ||
  fail "the data folder is not the proposed $appdata\\Durozuza\\kazhvan"
book_win="${folder%\\}\\doraradi.zrv"
book=$(wine_run winepath -u "$book_win" 2>/dev/null | tr -d '\r')
[ -f "$book" ] || fail "no book at $book_win"
ls "$(dirname "$book")"/m_*.zrv >/dev/null 2>&1 || fail "no backup copy beside the book"

step "kazhvan-tool.exe reads the book"
wine_run "$tool" info "$book_win" >"$scratch/info.txt" 2>&1 || {
  cat "$scratch/info.txt" >&2
  fail "kazhvan-tool.exe info"
}
wine_run "$tool" export "$book_win" >"$scratch/export.csv" 2>&1 || fail "kazhvan-tool.exe export"
tr -d '\r' <"$scratch/export.csv" | grep -q '25,000.*wine' || {
  cat "$scratch/export.csv" >&2
  fail "the typed entry is not in the book"
}
grep -q 'هزینه مواد غذایی' "$scratch/export.csv" || fail "the entry lacks its food heading"

step "second start: the entry is there; a start beside it ends at once"
wine "$program" >"$scratch/second.log" 2>&1 &
second=$!
pids+=($second)
sleep 2
wait_program 60 || fail "no window after the second start"
sleep 2
splash_seen=0
for _ in 1 2 3 4 5; do
  dismiss_splash "$scratch/splash2.png"
  [ "$splash_seen" -eq 0 ] || break
  sleep 1
done
[ "$splash_seen" -eq 1 ] || fail "no splash screen on the second start"
main=$(wait_window "$main_title" 30) || fail "no main window on the second start"
if wait_window "$findpath_title" 2 >/dev/null; then fail "the data folder was asked for again"; fi
sleep 3
xdotool mousemove 5 5
sleep 1
# The window with its title bar, cut out of the screen.
shot "$scratch/second.png"
info=$(xwininfo -id "$main")
x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
w=$(sed -n 's/.*Width: *//p' <<<"$info")
h=$(sed -n 's/.*Height: *//p' <<<"$info")
# The window manager's frame: left, right, top, bottom.
read -r fl fr ft fb < <(xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null |
  sed -n 's/.*= *//p' | tr -d ',' || true)
fl=${fl:-0} fr=${fr:-0} ft=${ft:-0} fb=${fb:-0}
convert "$scratch/second.png" -crop "$((w + fl + fr))x$((h + ft + fb))+$((x - fl))+$((y - ft))" \
  +repage "$build/windows_main_window.png"
start=$(date +%s)
WINE_TIMEOUT=60 wine_run "$program" >/dev/null 2>&1 || fail "a start beside the running copy did not end with 0"
log "the start beside it ended after $(($(date +%s) - start)) s"
sleep 1
count=$(xdotool search --onlyvisible --name "$main_title" 2>/dev/null | wc -l)
[ "$count" -eq 1 ] || fail "$count main windows after the start beside the running copy"
kill -0 "$second" 2>/dev/null || fail "the running copy ended when another was started"
keys "$main" alt+4
wait_gone "$second" 60 || fail "the program did not end after Alt+4"

step "silent uninstall keeps the book"
wine_run "$installed/uninstall.exe" /S || fail "the uninstaller failed"
timeout 120 wineserver -w || true
[ ! -e "$installed/kazhvan.exe" ] || fail "the program is still installed"
[ ! -e "$drive_c/users/Public/Desktop/کاژوان.lnk" ] || fail "the desktop link is still there"
[ -f "$book" ] || fail "the uninstaller removed the book"
if wine_run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kazhvan' >/dev/null 2>&1; then
  fail "the uninstaller is still registered"
fi

step "a copy outside Program Files proposes its own folder for the book"
for key in 'HKLM\Software\Wow6432Node\Durozuza' 'HKLM\Software\Durozuza' 'HKCU\Software\Durozuza'; do
  wine_run reg delete "$key" /f >/dev/null 2>&1 || true
done
if registry_folder >/dev/null; then fail "the data folder could not be taken out of the registry"; fi
cp -r "$build/deploy" "$drive_c/Kazhvan"
wine 'C:\Kazhvan\kazhvan.exe' >"$scratch/own.log" 2>&1 &
own=$!
pids+=($own)
sleep 2
wait_program 60 || fail "no window after the start of the copy"
findpath=""
splash_seen=0
for _ in 1 2 3 4 5; do
  findpath=$(wait_window "$findpath_title" 4) && break
  dismiss_splash "$scratch/splash3.png"
done
[ -n "$findpath" ] || fail "the copy did not ask for the data folder"
keys "$findpath" Return
main=$(wait_window "$main_title" 60) || fail "no main window for the copy"
sleep 1
keys "$main" alt+4
wait_gone "$own" 60 || fail "the copy did not end after Alt+4"
folder=$(registry_folder) || fail "the copy's data folder is not in the registry"
same_folder "$folder" 'C:\Kazhvan' || fail "the copy proposed $folder, not its own folder C:\\Kazhvan"
[ -f "$drive_c/Kazhvan/doraradi.zrv" ] || fail "no book in the copy's folder"
log "the copy's data folder: $folder"

step "the unit tests, built for Windows, under Wine"
mapfile -t tests <"$build/wine-tests.txt"
[ ${#tests[@]} -gt 0 ] || fail "no unit tests listed in $build/wine-tests.txt"
# The deployed folder has mingw's run-time DLLs, Qt's bin/ the test library.
windows_path() { wine_run winepath -w "$1" 2>/dev/null | tr -d '\r'; }
export QT_QPA_PLATFORM=offscreen
WINEPATH="$(windows_path "$(realpath "$build/deploy")");$(windows_path "$qt/bin")"
export WINEPATH
failed=()
for t in "${tests[@]}"; do
  exe=$(find "$build/tests" -name "$t.exe" | head -n 1)
  [ -n "$exe" ] || fail "$t.exe was not built"
  if WINE_TIMEOUT=300 wine_run "$exe" -o "$(windows_path "$scratch")\\$t.txt,txt" >/dev/null 2>&1; then
    log "$t: $(grep -E '^Totals:' "$scratch/$t.txt" || echo passed)"
  else
    cat "$scratch/$t.txt" >&2 || true
    failed+=("$t")
  fi
done
[ ${#failed[@]} -eq 0 ] || fail "under Wine: ${failed[*]}"
log "passed; the main window under Wine: $build/windows_main_window.png"
