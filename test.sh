#!/usr/bin/env bash
# Installs what is missing, builds, starts a local PostgreSQL, checks the formatting and runs
# every test on SQLite and on PostgreSQL.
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
pgport=${TARNXT_TEST_PG_PORT:-55432}
trap '"$root/scripts/postgres.sh" stop "$pgdir"' EXIT
scripts/postgres.sh start "$pgdir" "$pgport"
export TARNXT_TEST_PG="host=127.0.0.1 port=$pgport user=tarnxt"

cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
