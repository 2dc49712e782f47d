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
  # the page's movement model: the programs' own C++ built for WebAssembly
  # with clang and lld for wasm32-wasi and that target's C and C++ libraries
  clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
  # the page tests drive a headless browser over its DevTools pipe and read
  # its JSON messages
  chromium nlohmann-json3-dev
  # the window's UTF-8 title read back (xprop), and a window manager for the
  # full-screen checks of the window test
  x11-utils openbox
  # the manual pages' check (groff with warnings as errors) and the desktop
  # metainfo's check (appstreamcli validate)
  groff-base appstream
  # the package test: cpack's dependency search asks file which installed
  # files are programs before it runs dpkg-shlibdeps (from build-essential),
  # and lintian checks the package as Debian would
  file lintian
  # libFuzzer for the fuzzing run, and python3 for its starting corpus
  clang libclang-rt-14-dev python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm installs axe-core, the accessibility checker the page tests run inside
# the page (tests/page_axe, pinned by its package-lock.json). Debian's npm
# package only where no npm is there: a Node.js installed from elsewhere
# brings its own npm, and Debian's would conflict with it.
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

# axe-core for the page tests, from the npm registry at the locked version;
# the test skips, saying so, when it is not there.
install_axe() {
  if command -v npm >/dev/null 2>&1; then
    (cd "$(dirname "$0")/../tests/page_axe" && npm ci --no-audit --no-fund --silent) ||
      echo "axe-core could not be installed; the page's accessibility test will be skipped."
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  echo "All needed packages are installed."
  install_axe
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_axe
