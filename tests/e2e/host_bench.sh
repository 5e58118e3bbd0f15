#!/usr/bin/env bash
# Benchmark (prints figures, never fails on them): time from starting a program under Wine to the
# core window being visible, for the core started directly, the host on an installed core (warm)
# and the host on fresh data folders (cold, installing the core first), as medians of
# QUORVELL_BENCH_RUNS runs (5 by default); the host's size and its embedded stream's; then the
# host's CPU time and memory next to the core's (host_cpu_bench, QUORVELL_BENCH_SECONDS a phase).
# Needs build/win and build/native (./test.sh builds both).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${QUORVELL_BENCH_RUNS:-5}
host="$root/build/win/host/Quorvell.exe"
core="$root/build/win/core/Quorvell_core.exe"
stream="$root/build/win/host/generated/core.exe.gz"
probe_exe="$root/build/win/tests/e2e/probe.exe"
cpu_bench="$root/build/native/tests/e2e/host_cpu_bench"
[ -f "$host" ] && [ -f "$core" ] && [ -f "$probe_exe" ] && [ -f "$cpu_bench" ] ||
  { echo "error: build/win and build/native first" >&2; exit 1; }

source tests/e2e/wine_env.sh
qv_wine_env "$root/build"
qv_start_display || exit 1
export QV_PROBE_EXE="$probe_exe" QV_PROBE_OUT
QV_PROBE_OUT=$(mktemp)
work=$(mktemp -d)
trap 'qv_stop_wine_and_display; rm -rf "$QV_PROBE_OUT" "$work"' EXIT
qv_init_prefix || exit 1

# once EXE DIR: milliseconds to a visible core window with DIR/R and DIR/L as data folders; the
# core is closed again (which ends a host with it) before the next run.
once() {
  local out hwnd pid
  mkdir -p "$2/R" "$2/L"
  out=$(qv_probe startup "$(qv_winpath "$2/R")" "$(qv_winpath "$2/L")" "$(qv_winpath "$1")" QuorvellCanvasV112) ||
    { echo "error: no core window from $1" >&2; return 1; }
  hwnd=$(qv_field hwnd <<<"$out")
  sleep 1
  pid=$(qv_probe find QuorvellCanvasV112 1000 0 any | qv_field pid)
  qv_probe close "$hwnd" >/dev/null
  [ -n "$pid" ] && qv_probe wait "$pid" 10000 >/dev/null
  sleep 1  # the host ends within its next check of the core
  sed -n 's/^ms=\([0-9.]*\).*/\1/p' <<<"$out"
}
median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

direct=() warm=() cold=()
mkdir -p "$work/warm"
once "$host" "$work/warm" >/dev/null || exit 1  # installs the core once for the warm runs
for i in $(seq 1 "$runs"); do
  direct+=("$(once "$core" "$work/direct$i")") || exit 1
  warm+=("$(once "$host" "$work/warm")") || exit 1
  cold+=("$(once "$host" "$work/cold$i")") || exit 1
done
d=$(printf '%s\n' "${direct[@]}" | median)
w=$(printf '%s\n' "${warm[@]}" | median)
c=$(printf '%s\n' "${cold[@]}" | median)
echo "start to visible core window under Wine, median of $runs runs:"
awk -v d="$d" -v w="$w" -v c="$c" 'BEGIN {
  printf "  core started directly: %7.1f ms\n", d
  printf "  host, core installed:  %7.1f ms  (%.2f x)\n", w, w / d
  printf "  host, fresh folders:   %7.1f ms  (%.2f x)\n", c, c / d }'
printf '  host program: %d bytes; embedded gzip stream: %d bytes (core %d bytes)\n' \
  "$(stat -c %s "$host")" "$(stat -c %s "$stream")" "$(stat -c %s "$core")"
echo
"$cpu_bench"
