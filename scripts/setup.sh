#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again: it only calls apt-get
# when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libcairo2-dev libpango1.0-dev libgtk-3-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libimagequant-dev fonts-wqy-zenhei
  xvfb xauth libx11-dev libxtst-dev icewm locales x11-utils
  clang libclang-rt-14-dev python3
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# wine runs the Windows programs in the test command; its 32-bit part comes from Debian's
# i386 multiarch. Where that cannot be had, the test command goes on without those runs.
wine_packages=(wine wine32:i386)
wine_missing=()
for p in "${wine_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    wine_missing+=("$p")
  fi
done
if [ ${#wine_missing[@]} -gt 0 ]; then
  echo "Installing: ${wine_missing[*]}"
  added=0
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386 && added=1
  fi
  if ! { $sudo apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${wine_missing[@]}"; }; then
    echo "wine with its 32-bit part could not be installed; the Windows programs will not run under wine"
    # Unreachable i386 lists would make every later apt-get update fail.
    if [ $added -eq 1 ]; then $sudo dpkg --remove-architecture i386 || true; fi
  fi
fi
