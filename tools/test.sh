#!/usr/bin/env bash
# Every test: builds Qv, then runs the C++ unit tests (ctest) and the Perl
# tests (prove).  Fails when either fails.  The build directory is build/,
# or QV_BUILD_DIR.  With QV_SANITIZE=1 the suite runs on the sanitizer build
# (build-asan/ unless QV_BUILD_DIR names another): Perl runs with the
# AddressSanitizer runtime preloaded, every process writes its reports to a
# directory of its own, and any report there fails the run.  Leaks are
# checked in the C++ tests; Perl keeps its own memory at exit, so in the Perl
# tests memory errors and undefined behaviour count (the churn test bounds
# what trees leave behind).
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh || exit 1
sanitize=${QV_SANITIZE:-}
build=${QV_BUILD_DIR:-$([ -n "$sanitize" ] && echo build-asan || echo build)}
preload=()
if [ -n "$sanitize" ]; then
  reports=$(mktemp -d)
  trap 'rm -rf "$reports"' EXIT
  export QV_SANITIZE=1
  # A small quarantine: freed memory is still checked while it waits there,
  # and the tests that bound the resident size see the rest given back.
  asan="log_path=$reports/asan:strict_string_checks=1:detect_stack_use_after_return=1:quarantine_size_mb=16"
  export ASAN_OPTIONS="$asan:detect_leaks=1"
  export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizer/lsan.supp:print_suppressions=0"
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  preload=(env "LD_PRELOAD=$("$compiler" -print-file-name=libasan.so)" "ASAN_OPTIONS=$asan:detect_leaks=0")
fi
status=0
(cd "$build" && ctest --output-on-failure -j"$(nproc)") || status=1
"${preload[@]}" env PERL5OPT="-I$PWD/t/lib -MQvTest" \
  prove -I "$build/blib/lib" -I "$build/blib/arch" -I "$build/tblib/lib" -I "$build/tblib/arch" -r t || status=1
if [ -n "$sanitize" ] && [ -n "$(ls -A "$reports")" ]; then
  echo "sanitizer reports:"
  for f in "$reports"/*; do echo "== $f"; cat "$f"; done
  status=1
fi
exit $status
