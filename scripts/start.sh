#!/usr/bin/env bash
# Installs what is missing, builds, and starts the browser with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec "${ZELO_BUILD_DIR:-build}/src/zelo" "$@"
