#!/usr/bin/env bash
# Installs every Debian package and npm module the build and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  build-essential cmake pkg-config git
  # back end libraries
  libgtk-4-dev libwebkitgtk-6.0-dev libsqlite3-dev libicu-dev libbrotli-dev libcurl4-openssl-dev
  brotli
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3 clang unzip
  # the web front end and its oracles
  nodejs npm chromium webext-ublock-origin-firefox
  # the real program under a virtual display and a session bus
  xvfb xauth dbus
  # the end-to-end tests: window dumps of the virtual display and where the
  # window is on it, their driver, real pointer and key events, and the
  # tracer that watches the main thread's calls
  x11-apps x11-utils python3 xdotool strace
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  # nodejs from another source provides npm itself
  if [ "$package" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

if [ -f ui/package-lock.json ]; then
  stamp=ui/node_modules/.package-lock.json
  if [ ! -f "$stamp" ] || [ ui/package-lock.json -nt "$stamp" ]; then
    (cd ui && npm ci --no-audit --no-fund)
  fi
fi
