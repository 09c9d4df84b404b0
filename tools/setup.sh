#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: packages already present are skipped, and apt-get update runs
# at most once, only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  liballegro5-dev liballegro-image5-dev liballegro-ttf5-dev
  liballegro-audio5-dev liballegro-acodec5-dev liballegro-dialog5-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libpng-dev
  clang libclang-rt-14-dev
  libgtk-3-dev libx11-dev libxdamage-dev libxtst-dev xvfb xauth xdotool x11-utils openbox imagemagick
  fonts-dejavu-core unicode-data xdg-utils python3
  file desktop-file-utils appstream-util man-db
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
