#!/usr/bin/env bash
# Installs what is missing, builds, starts a local PostgreSQL, checks the formatting and runs
# every test on SQLite and on PostgreSQL. JOBS limits the compilers and the tests run at once.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

scripts/deps.sh
BUILD_TYPE=${BUILD_TYPE:-Debug} scripts/build.sh

files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [ -n "$files" ]; then
    clang-format --dry-run --Werror $files
fi

pgdir=$(mktemp -d /tmp/tarnxt-pg.XXXXXX)
# The first free port from 55432 on, so a server left over elsewhere does not get in the way.
pgport=${TARNXT_TEST_PG_PORT:-}
if [ -z "$pgport" ]; then
    for p in $(seq 55432 55631); do
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then pgport=$p; break; fi
    done
fi
trap '"$root/scripts/postgres.sh" stop "$pgdir"' EXIT
scripts/postgres.sh start "$pgdir" "$pgport"
export TARNXT_TEST_PG="host=127.0.0.1 port=$pgport user=tarnxt"

cd build
ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 600
