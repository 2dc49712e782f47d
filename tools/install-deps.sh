#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need,
# only those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libncurses-dev
  # the PNG writer's compression: several times faster than zlib at its
  # fastest level, with smaller files
  libdeflate-dev
  # Xlib: the window test probe reads the window's own pixels and sends the
  # window manager's close message, which no SDL call can do.
  libx11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the 8 x 16 console font that the build turns into the glyph table
  console-data
  # end-to-end runs in a virtual display and in a terminal
  xvfb xauth xdotool tmux
  # the game directory's database of kept versions (one SQLite file)
  libsqlite3-dev
  # command-line parsing of the tools (header-only)
  libcli11-dev
  # the page tests drive a headless browser over its DevTools pipe and read
  # its JSON messages
  chromium nlohmann-json3-dev
  # the window's UTF-8 title read back (xprop), and a window manager for the
  # full-screen checks of the window test
  x11-utils openbox
  # the manual pages' check (groff with warnings as errors) and the desktop
  # metainfo's check (appstreamcli validate); dpkg-shlibdeps, which cpack
  # uses for the package's dependencies, comes with build-essential
  groff-base appstream
  # libFuzzer for the fuzzing run
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All needed packages are installed."
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
