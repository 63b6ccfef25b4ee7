#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing) and builds Qv
# into build/ (build/blib is the layout Perl loads the modules from).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make perl libperl-dev libgtest-dev libpng-dev libfreetype-dev libfontconfig-dev
          fonts-dejavu-core fonts-dejavu-extra pkg-config netpbm imagemagick giflib-tools
          libxcb1-dev libxcb-shm0-dev libxcb-xtest0-dev xvfb x11-apps)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
