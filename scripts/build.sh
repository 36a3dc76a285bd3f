#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build} (executables and installation in its bin/), as
# ${BUILD_TYPE:-RelWithDebInfo}. Targets given as arguments are built alone; none builds everything.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
