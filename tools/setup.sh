#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing) and builds Qv
# into build/ (build/blib is the layout Perl loads the modules from).  With
# QV_SANITIZE=1 the build is the sanitizer build, in build-asan/; a build
# directory named in QV_BUILD_DIR is used instead of either.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make perl libperl-dev libgtest-dev libpng-dev libfreetype-dev libfontconfig-dev
          fonts-dejavu-core fonts-dejavu-extra pkg-config netpbm imagemagick giflib-tools
          libxcb1-dev libxcb-shm0-dev libxcb-xtest0-dev xvfb x11-apps ghostscript)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -n "${QV_SANITIZE:-}" ]; then
  build=${QV_BUILD_DIR:-build-asan}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON >/dev/null
else
  build=${QV_BUILD_DIR:-build}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
