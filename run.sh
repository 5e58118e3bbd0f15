#!/usr/bin/env bash
# Builds the Windows programs and starts Quorvell.exe, the program a user starts, under Wine.
# With DISPLAY set the window opens there and this command returns when the program ends;
# without it the program runs in a fresh Wine prefix of its own (build/run-wineprefix) on a new
# Xvfb display, as on a new Windows account: a screenshot is written and the program is closed.
set -uo pipefail
cd "$(dirname "$0")"
root=$PWD

source cmake/build.sh
qv_install_deps || exit 1
source tests/e2e/wine_env.sh

qv_build win all -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release || exit 1

program="$root/build/win/host/Quorvell.exe"
probe="$root/build/win/tests/e2e/probe.exe"
qv_wine_env "$root/build"
if [ -n "${DISPLAY:-}" ]; then
  qv_start_display && qv_init_prefix || exit 1
  exec wine "$program"
fi

export WINEPREFIX="$root/build/run-wineprefix"
rm -rf "$WINEPREFIX"
qv_start_display || exit 1
trap qv_stop_wine_and_display EXIT
qv_init_prefix || exit 1
wine "$program" >/dev/null 2>&1 </dev/null &
program_pid=$!
info=$(timeout 60 wine "$probe" find QuorvellCanvasV112 30000 0 visible) || { echo "error: no Quorvell window appeared" >&2; exit 1; }
sleep 2
mkdir -p build/screenshots
shot="$root/build/screenshots/run.png"
import -window root "$shot" || { echo "error: the screenshot failed" >&2; exit 1; }
echo "Quorvell ran on the virtual display $DISPLAY in a fresh Wine prefix; screenshot: $shot"
# Closing the core window ends the core, and the host with it.
hwnd=$(sed -n 's/^hwnd=\([0-9]*\).*/\1/p' <<<"$info")
timeout 30 wine "$probe" close "$hwnd" >/dev/null 2>&1
wait "$program_pid"
