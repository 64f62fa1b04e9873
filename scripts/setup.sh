#!/usr/bin/env bash
# Installs every Debian package the project needs. Only what is missing is installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config python3 git clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev libbullet-dev libglm-dev libcli11-dev
  libsdl2-dev libsdl2-mixer-dev libimgui-dev libstb-dev libpng-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  fonts-dejavu-core
  clang libclang-rt-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: installing ${missing[*]} needs root or sudo; run this script as root" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
