#!/usr/bin/env bash
# Installs what the tests need when it is missing, on Debian and Ubuntu through apt-get
# (through sudo when not run as root). Extra package names on the command line are
# installed with them (CI adds the build tools). Where it cannot install, it stops with
# the one command that would.
set -euo pipefail

packages=(libgtest-dev libbenchmark-dev libsqlite3-dev tmux python3 python3-pil imagemagick
  librsvg2-bin xterm xvfb xdotool x11-utils mlterm sakura kitty libgl1-mesa-dri fonts-dejavu-core
  "$@")

if ! command -v dpkg-query > /dev/null || ! command -v apt-get > /dev/null; then
  # No Debian package tools: the tests' libraries must come from the system's own packages.
  if [ -e /usr/include/gtest/gtest.h ] || [ -e /usr/local/include/gtest/gtest.h ]; then exit 0; fi
  echo "The tests need GoogleTest, Google Benchmark, tmux, python3 with PIL, ImageMagick and rsvg-convert;" >&2
  echo "install them with your system's package manager." >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2> /dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

command_line="apt-get install -y --no-install-recommends ${missing[*]}"
as_root=""
if [ "$(id -u)" -ne 0 ]; then
  # sudo asks for a password only where someone can type it.
  if command -v sudo > /dev/null && { sudo -n true 2> /dev/null || [ -t 0 ]; }; then
    as_root="sudo -E"
  else
    echo "The tests need packages that are missing. Install them with:" >&2
    echo "  sudo $command_line" >&2
    exit 1
  fi
fi

echo "Installing what the tests need: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! { $as_root apt-get update -qq && $as_root $command_line -qq > /dev/null; }; then
  echo "The packages could not be installed. Install them with:" >&2
  echo "  sudo $command_line" >&2
  exit 1
fi
