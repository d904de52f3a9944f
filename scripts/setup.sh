#!/usr/bin/env bash
# Installs everything Tessolin needs to build, run and test, from Debian's packages.
# Safe to run again: it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format-14 libclang-rt-14-dev llvm-14
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libplist-dev libsqlite3-dev sqlite3 android-liblog-dev libfontconfig-dev
  fonts-liberation fonts-noto-cjk
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  openjdk-17-jdk-headless
  xvfb xauth xdotool x11-utils
  librsvg2-bin lame optipng webp imagemagick sox python3 python3-tk desktop-file-utils bsdutils openbox
  dpkg-dev file appstream man-db groff-base lintian
  nginx libnginx-mod-http-brotli-static
  sgt-puzzles
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
  # nginx is here for the browser test, which runs its own; the system service it starts on
  # port 80 where systemd runs is not wanted.
  if [[ " ${missing[*]} " == *" nginx "* ]] && [ -d /run/systemd/system ]; then
    $sudo_cmd systemctl disable --now nginx
  fi
else
  echo "setup: all packages present"
fi
