#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Packages already present are skipped, so this is cheap on a ready machine.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev clang-format
  libbenchmark-dev ccache
  # libraries
  qt6-base-dev qt6-pdf-dev qt6-multimedia-dev qt6-image-formats-plugins
  libgmime-3.0-dev libxcb1-dev libgl-dev libtesseract-dev
  # runtime pieces the program calls or loads
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  libreoffice-writer-nogui python3-uno fonts-dejavu-core xdg-utils tesseract-ocr-fra
  qt6-translations-l10n dbus-daemon
  # tests: a real X server, a window manager, a tray, input injection, PDF text
  xvfb xauth openbox xdotool poppler-utils unrtf imagemagick
  desktop-file-utils appstream dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
