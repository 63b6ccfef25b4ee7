#!/usr/bin/env bash
# The main job: builds Qv, then runs the sample script against the build,
# headless.  The screen it showed is saved as build/demo.png (or where
# QV_PM_SNAPSHOT names).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export QV_PM_SNAPSHOT="${QV_PM_SNAPSHOT:-$PWD/build/demo.png}"
perl -Mblib=build examples/hello.pl "$@"
