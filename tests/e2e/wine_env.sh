#!/usr/bin/env bash
# Sourced: a project-local Wine prefix and an X display for the Windows programs.
# Every wait has a time limit; a failure prints one line naming what failed.

qv_fail() { echo "error: $*" >&2; return 1; }

# qv_wine_env BUILD_DIR: the prefix lives in BUILD_DIR/wineprefix, never in the user's home.
qv_wine_env() {
  export WINEPREFIX="$1/wineprefix"
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No runtime installers: the programs need neither .NET nor the HTML engine.
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Uses DISPLAY when set; otherwise starts Xvfb on a free display and exports it. Xvfb picks the
# number itself and reports it, so runs started at the same moment never share a display.
qv_start_display() {
  if [ -n "${DISPLAY:-}" ]; then
    timeout 5 xdpyinfo >/dev/null 2>&1 || qv_fail "the display $DISPLAY does not answer"
    return
  fi
  local number_file i
  number_file=$(mktemp)
  # -noreset: by default the server resets when its last client leaves, and a client connecting
  # meanwhile (the window manager, right after the readiness check below) is refused.
  Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$number_file" 2>/dev/null &
  QV_XVFB_PID=$!
  for i in $(seq 1 50); do
    if grep -q '^[0-9]' "$number_file"; then
      export DISPLAY=":$(head -n 1 "$number_file")"
      rm -f "$number_file"
      timeout 5 xdpyinfo >/dev/null 2>&1 || qv_fail "Xvfb on $DISPLAY does not answer" || return 1
      qv_start_window_manager
      return
    fi
    kill -0 "$QV_XVFB_PID" 2>/dev/null || { rm -f "$number_file"; qv_fail "Xvfb died at start"; return 1; }
    sleep 0.2
  done
  rm -f "$number_file"
  qv_fail "Xvfb did not report its display within 10 s"
}

# Every desktop has a window manager, and Wine behaves differently without one (it holds the
# thread that hides a window for about 2 s), so the virtual display gets one too.
qv_start_window_manager() {
  openbox >/dev/null 2>&1 </dev/null &
  QV_WM_PID=$!
  local i
  for i in $(seq 1 50); do
    timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$QV_WM_PID" 2>/dev/null || qv_fail "the window manager on $DISPLAY died at start" || return 1
    sleep 0.2
  done
  qv_fail "the window manager on $DISPLAY did not start within 10 s"
}

# Creates the prefix once (wineboot takes seconds) and keeps a wineserver running for speed.
qv_init_prefix() {
  if [ ! -f "$WINEPREFIX/.qv-ready" ]; then
    mkdir -p "$WINEPREFIX"
    timeout 300 wineboot -i >/dev/null 2>&1 || qv_fail "wineboot failed in $WINEPREFIX" || return 1
    timeout 120 wineserver -w || qv_fail "wineserver did not settle after wineboot" || return 1
    touch "$WINEPREFIX/.qv-ready"
  fi
  # Menus and message boxes use the system's interface face, which has no Chinese: link it to
  # the CJK face, as Windows links its interface face to one.
  if [ ! -f "$WINEPREFIX/.qv-fontlink" ]; then
    timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
      /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1 ||
      qv_fail "the font link could not be set in $WINEPREFIX" || return 1
    touch "$WINEPREFIX/.qv-fontlink"
  fi
  # A lingering server from an earlier run makes this report an error, which is fine: the next
  # step checks that Wine works either way.
  wineserver -p 600 >/dev/null 2>&1
  # Start Wine's own services now, detached from the test runner's output pipes.
  timeout 60 wine cmd /c exit >/dev/null 2>&1 </dev/null || qv_fail "wine does not start programs" || return 1
}

qv_stop_wine_and_display() {
  [ -n "${WINEPREFIX:-}" ] && timeout 20 wineserver -k >/dev/null 2>&1
  if [ -n "${QV_WM_PID:-}" ]; then
    kill "$QV_WM_PID" 2>/dev/null
    wait "$QV_WM_PID" 2>/dev/null
    unset QV_WM_PID
  fi
  if [ -n "${QV_XVFB_PID:-}" ]; then
    kill "$QV_XVFB_PID" 2>/dev/null
    wait "$QV_XVFB_PID" 2>/dev/null
    unset QV_XVFB_PID
  fi
  return 0
}

# qv_probe ARGS...: runs the Windows-side probe ($QV_PROBE_EXE) with a time limit and prints
# what it printed. Its output goes through a file ($QV_PROBE_OUT): a program it starts keeps an
# inherited pipe open for its life.
qv_probe() {
  timeout 60 wine "$QV_PROBE_EXE" "$@" </dev/null >"$QV_PROBE_OUT" 2>/dev/null
  local rc=$?
  cat "$QV_PROBE_OUT"
  return $rc
}

# The Windows path of a Unix path, as Wine maps the root folder.
qv_winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# qv_field NAME: the number after NAME= in the probe's output on standard input.
qv_field() { sed -n "s/.*\b$1=\([0-9]*\).*/\1/p"; }
