#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded database on first use (printing the
# first administrator's login and password once) and starts the console.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh
scripts/build.sh

home=build/bin
db_file=$(sed -n 's/^file=//p' "$home/installation.ini" | head -n 1)
driver=$(sed -n 's/^driver=//p' "$home/installation.ini" | head -n 1)
if [ "$driver" = "QSQLITE" ] && [ ! -e "$home/${db_file:-kelo_sever.db}" ]; then
    "$home/tarnxt_install" --home "$home"
fi
exec "$home/tarnxt_server" "$@"
