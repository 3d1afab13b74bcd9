#!/usr/bin/env bash
# Installs, from Debian's packages, whatever this machine still lacks to build,
# run and test Titlora (or, with "bench", to run the comparison benchmarks).
# Does nothing when everything is there already.
set -euo pipefail

packages=(qt6-base-dev zlib1g-dev libpng-dev libcpp-httplib-dev pkg-config fonts-liberation2 fonts-noto-color-emoji xvfb xauth xdotool imagemagick
          openbox wmctrl x11-utils libgtest-dev libbenchmark-dev cmake g++ make clang-14 libclang-rt-14-dev
          dpkg-dev lintian appstream desktop-file-utils man-db bash-completion valgrind)
# libcpp-httplib-dev: the HTTP of titlora-render --serve.
# openbox, wmctrl, x11-utils: the window under a decorating window manager.
# dpkg-dev: shlibdeps for `make deb`; lintian: checks the package; appstream,
# desktop-file-utils, man-db, bash-completion: the tests of what it installs.
# valgrind: the distance field's search under memcheck.
# fonts-noto-color-emoji: the colour emoji the style pass's tests draw.

# "setup.sh bench": the tools the comparison benchmarks (make bench-compare)
# measure titlora-render against, and GNU parallel for the README's example
# of shards; the tests need none of them.
if [ "${1:-}" = bench ]; then
  packages=(libopencv-dev python3-opencv python3-numpy imagemagick parallel)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq && sudo $cmd
    exit 0
  fi
  echo "Titlora needs these packages: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  echo "  apt-get update && $cmd" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive apt-get update -qq
DEBIAN_FRONTEND=noninteractive $cmd
