#!/usr/bin/env bash
# Installs every Debian package the project needs; quick when all is present. Arguments name
# further packages (the clang tool chain of scripts/fuzz.sh and scripts/sanitize.sh).
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libgmp-dev libmpfr-dev libpcre2-dev libicu-dev
  libimgui-dev libstb-dev libglfw3-dev libgl-dev
  fonts-dejavu-core fonts-dejavu-extra
)
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
