#!/usr/bin/env bash
# Installs the Debian packages the project needs; quick when all is present. With --run first,
# only what building and running the program needs (scripts/run.sh); otherwise the test tools
# as well. Further arguments name further packages (the sanitizer run-times of scripts/fuzz.sh
# and scripts/sanitize.sh).
set -euo pipefail
packages=(
  build-essential cmake pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libgmp-dev libmpfr-dev libpcre2-dev libicu-dev
  libimgui-dev libstb-dev libglfw3-dev libgl-dev libdbus-1-dev libgl1-mesa-dri
  librsvg2-dev libcairo2-dev libfontconfig-dev libpango1.0-dev
  fonts-dejavu-core fonts-dejavu-extra
)
if [ "${1:-}" = --run ]; then
  shift
else
  # clang 14's check of every source, the window under Xvfb read back with OCR, the program
  # run under strace, and the session bus of the theme test.
  packages+=(clang-14 strace xvfb xauth x11-utils xdotool xclip imagemagick tesseract-ocr tesseract-ocr-eng dbus-daemon)
fi
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Tells what is missing and how an administrator installs it, then stops.
cannot_install() {
  {
    echo "scripts/setup.sh: these Debian packages are missing: ${missing[*]}"
    echo "They could not be installed: $1. To install them, run as root:"
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  } >&2
  exit 1
}

as_root=(env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes)
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || cannot_install "this user is not root and sudo is not available"
  # Asked first, so that a refusal (a password with no terminal to type it on, or a user who
  # may not use sudo) is reported as such rather than as a failing apt-get.
  if ! sudo -n true 2>/dev/null; then
    if [ -t 0 ]; then
      echo "scripts/setup.sh: sudo asks for your password to install ${missing[*]}"
      refusal=$(sudo -v 2>&1 >/dev/tty) || cannot_install "sudo refused${refusal:+ (${refusal//$'\n'/ })}"
    else
      refusal=$(sudo -n true 2>&1) ||
        cannot_install "sudo refused, with no terminal to ask for a password on${refusal:+ (${refusal//$'\n'/ })}"
    fi
  fi
  as_root=(sudo "${as_root[@]}")
fi

# Refreshed before every install, as apt advises: lists left by the system's installation (a
# fresh debootstrap, an old image) name the release's versions, and installing from them would
# leave the security and point-release updates of the system's own sources behind.
echo "scripts/setup.sh: updating the package lists"
"${as_root[@]}" apt-get -qq update || cannot_install "the package lists could not be updated"
echo "scripts/setup.sh: installing ${missing[*]}"
"${as_root[@]}" apt-get -q install -y --no-install-recommends "${missing[@]}" || cannot_install "apt-get install failed"
