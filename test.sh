#!/usr/bin/env bash
# Builds both trees and runs every test: the native unit tests (AddressSanitizer and UBSan), the
# countdown.json decoder under libFuzzer for a bounded time, the Windows tests under Wine and the
# whole-program tests under Wine on an X display (a new Xvfb when DISPLAY is not set).
set -uo pipefail
cd "$(dirname "$0")"
root=$PWD

source cmake/build.sh
qv_install_deps || exit 1
source tests/e2e/wine_env.sh

step() { echo; echo "== $*"; }

step "build: Windows tree (mingw-w64)"
qv_build win all -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release || exit 1
step "build: native tree (sanitizers)"
qv_build native all -DCMAKE_BUILD_TYPE=Debug || exit 1
step "build: fuzz target (clang 16)"
qv_build fuzz load_state_fuzz -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DQUORVELL_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1

step "Wine prefix and display"
qv_wine_env "$root/build"
qv_start_display || exit 1
trap qv_stop_wine_and_display EXIT
qv_init_prefix || exit 1

failed=()
second_run_only=""
step "native tests"
(cd build/native && ctest --output-on-failure -LE e2e) || failed+=("native")
step "Windows tests under Wine"
(cd build/win && ctest --output-on-failure) || failed+=("windows")
step "whole-program tests under Wine on $DISPLAY"
if ! (cd build/native && ctest --output-on-failure -L e2e); then
  # A whole-program test that fails is run once more, and one that passes only then is named: a
  # race in the product or the test, to be found, not a pass.
  once=$(cut -d: -f2 build/native/Testing/Temporary/LastTestsFailed.log 2>/dev/null | tr '\n' ' ')
  step "whole-program tests that failed, once more: $once"
  if (cd build/native && ctest --output-on-failure --rerun-failed); then
    second_run_only=$once
  else
    failed+=("whole-program")
  fi
fi
step "fuzzing the countdown.json decoder"
if build/fuzz/tests/fuzz/load_state_fuzz -max_total_time="${QUORVELL_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 \
     -print_final_stats=1 build/fuzz/tests/fuzz/corpus tests/fuzz/corpus >build/fuzz-run.log 2>&1; then
  grep -E 'stat::number_of_executed_units' build/fuzz-run.log
else
  tail -30 build/fuzz-run.log
  failed+=("fuzz")
fi

echo
# Named again here, where nobody misses it.
[ -n "$second_run_only" ] && echo "PASSED ONLY ON A SECOND RUN: $second_run_only"
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all tests passed"
