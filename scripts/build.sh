#!/usr/bin/env bash
# Configures and builds everything into build/ (or $ZELO_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ZELO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${ZELO_BUILD_TYPE:-RelWithDebInfo}" \
  -DZELO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
