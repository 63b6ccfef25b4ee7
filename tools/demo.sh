#!/usr/bin/env bash
# The main job: builds Qv, then runs the sample script against the build
# (headless; QV_PM_SNAPSHOT=file.png keeps a picture of what it showed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
perl -Mblib=build examples/hello.pl "$@"
