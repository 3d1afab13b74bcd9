#!/usr/bin/env bash
# Installs, from Debian's packages, the tools the comparison benchmarks
# (make bench-compare) measure titlora-render against: OpenCV for C++ and
# for Python with numpy, ImageMagick, and GNU parallel for the README's
# example of jobs on several machines. The tests need none of them.
set -euo pipefail

packages=(libopencv-dev python3-opencv python3-numpy imagemagick parallel)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq && sudo $cmd
    exit 0
  fi
  echo "The comparison benchmarks need these packages: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  echo "  apt-get update && $cmd" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive apt-get update -qq
DEBIAN_FRONTEND=noninteractive $cmd
