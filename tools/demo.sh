#!/usr/bin/env bash
# The main job: builds Qv, then takes the tour of the toolkit
# (examples/tour.pl) headless: tools/tourDriver.pl opens each page of the
# tour, works it once through injected pointer and key input, saves a
# picture of each page as build/tour-<page>.png and prints what it did.
# With QV_PM_VIEW naming an X display the tour stays up for a person.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
perl -Mblib=build -Ibuild/tblib/lib -Ibuild/tblib/arch tools/tourDriver.pl build "$@"
