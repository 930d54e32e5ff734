#!/usr/bin/env bash
# The Windows programs under wine, as a Windows user with the Chinese (PRC) locale has them:
# 32-bit wine on a private Xvfb with a window manager, one fresh WINEPREFIX for the whole run,
# LANG zh_CN.UTF-8 (code page 936) from a locale built into the run's own folder.
#   scripts/wine_tests.sh LINUX_BUILD WINDOWS_BUILD
# Runs the conformance program, the converter suite against QuilmarImage.exe, and the desktop
# runs of Quintalis.exe and Scenewick.exe (tests/wine), those three from the unpacked package. Says so in one line and succeeds when
# wine, Xvfb or the window manager is missing.
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")

for tool in wine wineboot wineserver Xvfb icewm localedef; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped the Windows programs under wine: $tool is not installed"
    exit 0
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/qm_wine.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Polls a command every 0.1 s for at most $1 seconds.
wait_until() {
  local limit=$1 i
  shift
  for ((i = 0; i < limit * 10; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

mkdir -p "$work/locale"
localedef -i zh_CN -f UTF-8 "$work/locale/zh_CN.UTF-8" 2>/dev/null || [ -e "$work/locale/zh_CN.UTF-8/LC_CTYPE" ]

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until 20 test -s "$work/display" || { echo "FAIL Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
display=:$(head -n 1 "$work/display")

# Without a window manager wine waits for each window's mapping in vain.
mkdir -p "$work/wm/.icewm"
# New windows, dialogs too, get the focus, as on Windows.
printf 'ShowTaskBar=0\nFocusRequestFlashTime=0\nFocusOnMap=1\nFocusOnMapTransient=1\nFocusOnMapTransientActive=1\n' \
  >"$work/wm/.icewm/preferences"
DISPLAY=$display HOME=$work/wm ICEWM_PRIVCFG=$work/wm/.icewm icewm >"$work/wm.log" 2>&1 &
pids+=($!)
wm_running() { DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if command -v xprop >/dev/null 2>&1; then
  wait_until 20 wm_running || { echo "FAIL icewm did not start"; cat "$work/wm.log"; exit 1; }
fi

# The programs as a user gets them: from the package, unpacked.
zip=$(ls "$windows"/Quintalis-*-win32.zip 2>/dev/null | head -n 1)
[ -n "$zip" ] || { echo "FAIL no package in $windows (cmake --build $windows --target package)"; exit 1; }
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
game=$(echo "$work"/unpacked/Quintalis-*-win32)

export DISPLAY=$display WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all
# No prompts to fetch Mono or Gecko: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export LOCPATH=$work/locale
# Set for the programs only (this shell would look for the locale before it sees LOCPATH).
zh=(env LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8)
start=$(date +%s)
"${zh[@]}" timeout 300 wineboot -i >"$work/wineboot.log" 2>&1 || { echo "FAIL wineboot"; cat "$work/wineboot.log"; exit 1; }
timeout 120 wineserver -w
# One server for the whole run: a program started just as an idle one ends would lose it.
wineserver -p
echo "wine prefix made in $(($(date +%s) - start)) s"

status=0
echo "== conformance under wine"
if (cd "$windows/tests/conformance" && "${zh[@]}" timeout 600 wine ./qw_conformance.exe </dev/null); then :; else status=1; fi

echo "== QuilmarImage.exe: the converter suite"
# The console bytes are code page 936 with CRLF line ends; the Linux build writes them as
# UTF-8 with LF. Both are turned into the same text here, nothing else is changed.
cat >"$work/QuilmarImage" <<EOF
#!/usr/bin/env bash
set -o pipefail
wine "$game/QuilmarImage.exe" "\$@" | iconv -f GBK -t UTF-8 | sed 's/\r\$//'
EOF
chmod +x "$work/QuilmarImage"
if "${zh[@]}" "$linux/tests/e2e/converter_e2e" --quilmar-image="$work/QuilmarImage" --gtest_brief=1; then :; else status=1; fi

echo "== Quintalis.exe and Scenewick.exe on the desktop"
if "${zh[@]}" "$linux/tests/wine/wine_desktop" --windows-game="$game" --linux-build="$linux" --gtest_brief=1; then :; else
  status=1
fi
echo "the wine part took $(($(date +%s) - start)) s"
exit $status
