#!/usr/bin/env bash
# Benchmark (prints figures, never fails on them): time from starting a program under Wine to the
# core window being visible, timed inside Windows, in one alternating run on one installation and
# the same data folders: the installed core started directly, a bare launcher that only starts the
# installed core (the floor for a program that starts another), and the host; then the host on
# fresh data folders (cold, installing the core first). Medians of QUORVELL_BENCH_RUNS runs (5 by
# default) and the host's ratio to the bare launcher; the host's size and its embedded stream's;
# then the host's CPU time and memory next to the core's (host_cpu_bench, QUORVELL_BENCH_SECONDS a
# phase; QUORVELL_BENCH_SECONDS=0 leaves that part out).
# Needs build/win and build/native (./test.sh builds both).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${QUORVELL_BENCH_RUNS:-5}
host="$root/build/win/host/Quorvell.exe"
core="$root/build/win/core/Quorvell_core.exe"
stream="$root/build/win/host/qv_core_embed_generated/core.exe.gz"
probe_exe="$root/build/win/tests/e2e/probe.exe"
launcher="$root/build/win/tests/e2e/bare_launcher.exe"
cpu_bench="$root/build/native/tests/e2e/host_cpu_bench"
[ -f "$host" ] && [ -f "$core" ] && [ -f "$probe_exe" ] && [ -f "$launcher" ] && [ -f "$cpu_bench" ] ||
  { echo "error: build/win and build/native first" >&2; exit 1; }

source tests/e2e/wine_env.sh
qv_wine_env "$root/build"
export QV_PROBE_EXE="$probe_exe" QV_PROBE_OUT
QV_PROBE_OUT=$(mktemp)
work=$(mktemp -d)
# Set before the display starts, so a display that fails to start is stopped too.
trap 'qv_stop_wine_and_display; rm -rf "$QV_PROBE_OUT" "$work"' EXIT
qv_start_display || exit 1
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

direct=() bare=() warm=() cold=()
mkdir -p "$work/warm"
once "$host" "$work/warm" >/dev/null || exit 1  # installs the core once for the warm runs
installed="$work/warm/L/Quorvell/Quorvell_core_1.4.00_deadline.exe"
for i in $(seq 1 "$runs"); do
  direct+=("$(once "$installed" "$work/warm")") || exit 1
  bare+=("$(once "$launcher" "$work/warm")") || exit 1
  warm+=("$(once "$host" "$work/warm")") || exit 1
  cold+=("$(once "$host" "$work/cold$i")") || exit 1
done
d=$(printf '%s\n' "${direct[@]}" | median)
b=$(printf '%s\n' "${bare[@]}" | median)
w=$(printf '%s\n' "${warm[@]}" | median)
c=$(printf '%s\n' "${cold[@]}" | median)
echo "start to visible core window under Wine, median of $runs alternating runs, core installed:"
awk -v d="$d" -v b="$b" -v w="$w" -v c="$c" 'BEGIN {
  printf "  installed core started directly: %7.1f ms\n", d
  printf "  bare launcher:                   %7.1f ms\n", b
  printf "  host:                            %7.1f ms  (%.2f x the bare launcher)\n", w, w / b
  printf "  host on fresh folders (install): %7.1f ms\n", c }'
printf '  host program: %d bytes; embedded gzip stream: %d bytes (core %d bytes)\n' \
  "$(stat -c %s "$host")" "$(stat -c %s "$stream")" "$(stat -c %s "$core")"
[ "${QUORVELL_BENCH_SECONDS:-}" = 0 ] && exit 0
echo
"$cpu_bench"
