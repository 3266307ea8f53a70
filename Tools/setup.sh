#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and those named on its command line
# (Tools/fuzz.sh adds clang's); quiet and quick when all are present.
set -euo pipefail
packages=(
  "$@"
  cmake ninja-build ccache mold g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev liblz4-dev liblzma-dev libxxhash-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-noto-cjk libpng-dev libjpeg62-turbo-dev
  libstb-dev libpolyclipping-dev rapidjson-dev libbox2d-dev libgc-dev libastcenc-dev
  libsparsehash-dev libcurl4-openssl-dev nettle-dev uuid-dev libprotobuf-dev protobuf-compiler libplist-dev
  libtinyexr-dev libbullet-dev libenet-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsndfile1-dev libopenmpt-dev
  libavformat-dev libavcodec-dev libswscale-dev
  xz-utils lz4
  python3-pil
  libcpp-httplib-dev libssl-dev libmcrypt-dev libglm-dev libeigen3-dev
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
