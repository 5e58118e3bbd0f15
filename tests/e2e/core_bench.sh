#!/usr/bin/env bash
# Benchmark (prints figures, never fails on them): CPU time and working set of the core under
# Wine over a quiet minute with nothing counting, then over a minute with a countdown running
# and the clock shown, and over a minute with a countdown running and the window minimised (to
# the notification area, where the countdown still shows). Needs build/win (./test.sh or the
# cross build). The length of each phase is QUORVELL_BENCH_SECONDS (60 by default).
#
#   core_bench.sh [OTHER_CORE_EXE]   also runs the countdown minutes with another build of the
#                                     core (another branch's, say), before this one's, so the two
#                                     are compared in one run
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${QUORVELL_BENCH_SECONDS:-60}
exe="$root/build/win/core/Quorvell_core.exe"
other=${1:+$(realpath "$1")}
[ -z "$other" ] || [ -f "$other" ] || { echo "error: $1 not found" >&2; exit 1; }
probe_exe="$root/build/win/tests/e2e/probe.exe"
[ -f "$exe" ] && [ -f "$probe_exe" ] || { echo "error: build/win first" >&2; exit 1; }

source tests/e2e/wine_env.sh
qv_wine_env "$root/build"
qv_start_display || exit 1
export QV_PROBE_EXE="$probe_exe" QV_PROBE_OUT
QV_PROBE_OUT=$(mktemp)
trap 'qv_stop_wine_and_display; rm -f "$QV_PROBE_OUT"' EXIT
qv_init_prefix || exit 1

# The wineserver of this prefix: its working folder is named after the prefix's device and inode.
server_pid() {
  local want p
  want=$(stat -c 'server-%D-' "$WINEPREFIX")$(printf '%x' "$(stat -c %i "$WINEPREFIX")")
  for p in $(pgrep wineserver); do
    [ "$(basename "$(readlink "/proc/$p/cwd" 2>/dev/null)")" = "$want" ] && { echo "$p"; return; }
  done
}
# The Unix process of the core program $1 started in this prefix (one at a time here). Its CPU
# time is read from /proc: Wine does not keep another process's times current for GetProcessTimes.
core_unix_pid() {
  local p
  for p in $(pgrep -f "$(basename "$1" | sed 's/\./\\./g')"); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return; }
  done
}
tick_ms() { awk -v hz="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / hz)}' "/proc/$1/stat"; }

# measure NAME CORE_EXE [COUNTDOWN_JSON [minimised]]
measure() {
  local dir pid b s0 s1 c0 c1 server unix hwnd
  dir=$(mktemp -d)
  mkdir -p "$dir/R/QuorvellFinal" "$dir/L"
  [ -n "${3:-}" ] && printf '%s' "$3" >"$dir/R/QuorvellFinal/countdown.json"
  pid=$(qv_probe launch "$(qv_winpath "$dir/R")" "$(qv_winpath "$dir/L")" "$(qv_winpath "$2")" | qv_field pid)
  [ -n "$pid" ] && hwnd=$(qv_probe find QuorvellCanvasV112 15000 "$pid" visible | qv_field hwnd) && [ -n "$hwnd" ] ||
    { echo "error: the core did not start" >&2; rm -rf "$dir"; return 1; }
  [ "${4:-}" = minimised ] && qv_probe show "$hwnd" 6 >/dev/null  # SW_MINIMIZE
  sleep 3  # start-up is not part of the steady state
  server=$(server_pid)
  unix=$(core_unix_pid "$2")
  [ -n "$server" ] && [ -n "$unix" ] || { echo "error: wineserver or the core's process not found" >&2; return 1; }
  s0=$(tick_ms "$server") c0=$(tick_ms "$unix")
  sleep "$seconds"
  s1=$(tick_ms "$server") c1=$(tick_ms "$unix")
  b=$(qv_probe stats "$pid")
  qv_probe kill "$pid" >/dev/null
  qv_probe wait "$pid" 5000 >/dev/null
  rm -rf "$dir"
  awk -v n="$1" -v cpu="$((c1 - c0))" -v srv="$((s1 - s0))" -v t="$seconds" -v ws="$(echo "$b" | qv_field working_set_kb)" \
      -v peak="$(echo "$b" | qv_field peak_working_set_kb)" 'BEGIN {
    printf "%s:\n  core: %d ms CPU in %d s = %.3f %% of one core\n", n, cpu, t, cpu / (t * 10.0)
    printf "  core: working set %d KiB, peak %d KiB\n", ws, peak
    printf "  wineserver (serves every Wine process of the prefix): %d ms = %.3f %%\n", srv, srv / (t * 10.0) }'
}

now=$(($(date +%s%3N)))
day=86400000
running=$(printf '{"mode": "day", "days": 1, "total_ms": %d, "started": true, "running": true, "end_at": %d, "start_at": %d, "paused_remaining": %d, "show_clock": true, "minimize_to_tray": true, "settings_version": 2, "custom_accent": 14441597, "custom_hint": 11585855, "auto_dark_theme": 1}' \
  "$day" $((now + day)) "$now" "$day")

echo "core under Wine, ${seconds} s per phase"
measure "idle (clock shown, nothing running)" "$exe" || exit 1
if [ -n "$other" ]; then
  measure "countdown running, clock shown, $other" "$other" "$running" || exit 1
  measure "countdown running, window minimised, $other" "$other" "$running" minimised || exit 1
fi
measure "countdown running, clock shown" "$exe" "$running" || exit 1
measure "countdown running, window minimised" "$exe" "$running" minimised || exit 1
