#!/usr/bin/env bash
# Every test: builds Qv, then runs the C++ unit tests (ctest) and the Perl
# tests (prove).  Fails when either fails.
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh || exit 1
status=0
(cd build && ctest --output-on-failure -j"$(nproc)") || status=1
PERL5OPT="-I$PWD/t/lib -MQvTest" prove -I build/blib/lib -I build/blib/arch -I build/tblib/lib -I build/tblib/arch -r t || status=1
exit $status
