#!/usr/bin/env bash
# Installs the Debian packages the build needs; quiet and quick when everything is present.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpng-dev libfreetype-dev fonts-dejavu-core
  libcurl4-openssl-dev libjpeg62-turbo-dev python3
  librsvg2-bin
  desktop-file-utils appstream dpkg-dev
  libsdl2-dev xvfb xauth
  libvorbis-dev
  clang-14 libclang-rt-14-dev
)
bash "$(dirname "$0")/apt-install.sh" "${pkgs[@]}"
