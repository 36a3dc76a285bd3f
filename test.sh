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

# The printouts and the grid again in a build of their own under the address and undefined-
# behaviour sanitizers, on both databases: closing, cancelling and another console saving in the
# middle of a printout are memory faults there before they are crashes.
cd "$root"
sanitized=${SANITIZED_BUILD_DIR:-build-asan}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$sanitized" --parallel "${JOBS:-$(nproc)}" --target platform_printout_tests platform_grid_tests
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$sanitized" -R '^platform_(printout|grid)_tests' --output-on-failure --timeout 600
