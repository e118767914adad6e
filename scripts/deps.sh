#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing, and any further packages
# named as arguments (a script that needs more than the build, such as scripts/test-arm64.sh).
# Quick when everything is already there: no apt-get call at all.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libvips-dev libvips-tools libjpeg-dev liblcms2-dev
  webp libavif-bin libjxl-tools libtiff-tools
  libgtest-dev
  xvfb xauth x11-utils xdotool imagemagick libx11-dev
  fonts-dejavu-core fonts-liberation2 fonts-wine
  clang libclang-rt-14-dev
  dpkg-dev desktop-file-utils lintian appstream man-db groff-base file libglib2.0-bin shared-mime-info
  parallel python3
  exfatprogs exfat-fuse
  gettext zsh
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Run as root (or install sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
