#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build} (executables and installation in its bin/), as
# ${BUILD_TYPE:-RelWithDebInfo}. Targets given as arguments are built alone; none builds everything.
# JOBS limits the compilers run at once (default: one per core), for a machine others share.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "build.sh: JOBS must be a positive whole number, not '$jobs'" >&2
    exit 2
fi
cmake --build "$build_dir" --parallel "$jobs" "${targets[@]}"
