#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Only missing
# packages are installed; running it again does nothing.
set -euo pipefail

PACKAGES=(
  cmake g++ ninja-build pkg-config make
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev liblua5.4-dev lua-lpeg-dev lua-socket-dev libasio-dev libfmt-dev
  libssl-dev uuid-dev libpcre2-dev libpugixml-dev libpng-dev
  librecast-dev libzip-dev zlib1g-dev openjdk-17-jdk-headless
  python3
  clang libclang-rt-14-dev
  libchipmunk-dev g++-aarch64-linux-gnu qemu-user
  python3-shapely
)

# The ping test sends ICMP echo: root opens a raw socket, anyone else needs
# net.ipv4.ping_group_range to hold their group.
open_ping() {
  [ "$(id -u)" -eq 0 ] && return 0
  local range lo hi gid
  range="$(cat /proc/sys/net/ipv4/ping_group_range 2>/dev/null)" || return 0
  read -r lo hi <<<"$range"
  gid="$(id -g)"
  if [ "$gid" -ge "$lo" ] && [ "$gid" -le "$hi" ]; then return 0; fi
  if command -v sudo >/dev/null 2>&1 && sudo -n sysctl -q -w net.ipv4.ping_group_range="$gid $gid" 2>/dev/null; then
    return 0
  fi
  echo "setup: ICMP echo sockets are closed to group $gid, so the ping test fails; an administrator can open" >&2
  echo "setup: them with: sysctl -w net.ipv4.ping_group_range=\"$gid $gid\"" >&2
}
open_ping

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: installing them needs root; sudo is not installed. Run this script as root, or have" >&2
    echo "setup: an administrator run: apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
