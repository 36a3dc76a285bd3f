#!/usr/bin/env bash
# Installs what is missing, builds the console and the installation tool (optimised, in
# build-release/, apart from the tests' build/), creates the embedded database on first use
# (printing the first administrator's login and password once) and starts the console.
# JOBS=N limits the build to N compilers at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")"

echo "run.sh: checking the Debian packages the console needs ..."
scripts/deps.sh

echo "run.sh: building the console, the installation tool and the service-bus stand-in" \
    "(Release, build-release/; the first build takes a few minutes) ..."
BUILD_DIR=build-release BUILD_TYPE=Release \
    scripts/build.sh tarnxt_server tarnxt_install tarnxt_busstub report_templates

home=build-release/bin
db_file=$(sed -n 's/^file=//p' "$home/installation.ini" | head -n 1)
driver=$(sed -n 's/^driver=//p' "$home/installation.ini" | head -n 1)
db_path=${db_file:-kelo_sever.db}
[[ $db_path = /* ]] || db_path="$home/$db_path"
if [ "$driver" = "QSQLITE" ] && [ ! -e "$db_path" ]; then
    echo "run.sh: creating the embedded database $db_path ..."
    "$home/tarnxt_install" --home "$home" --trial
fi
echo "run.sh: starting the console ($home/tarnxt_server) ..."
exec "$home/tarnxt_server" "$@"
