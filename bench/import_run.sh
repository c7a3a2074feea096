#!/usr/bin/env bash
# Runs bench_import (a log file of PUNCHES punches stored into an empty
# database, then again: all duplicates) on SQLite and on a throw-away
# PostgreSQL server, with peak memory, each followed at once by its floors
# through the engine's own C interface: inserting the same number of punches;
# parsing the same log file and inserting its punches; and reading the stored
# keys of their days to check every punch in a hash.
#   bench/import_run.sh [PUNCHES]     (default: 1000000)
# QELVAN_BENCH_BUILD: a build folder to use as it is instead of the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${QELVAN_BENCH_BUILD:-}" ]; then
  build=$QELVAN_BENCH_BUILD
  cmake --build "$build" --target bench_import bench_c_floor >/dev/null
else
  scripts/setup
  cmake --preset release >/dev/null
  cmake --build --preset release --target bench_import bench_c_floor >/dev/null
  build=build/release
fi
punches=${1:-1000000}
work=$(mktemp -d)
server=$(scripts/pg-test-server)
pgdir=$(sed -n 1p <<<"$server")
pgbase=$(sed -n '$p' <<<"$server")
trap 'scripts/pg-test-server stop "$pgdir"; rm -rf "$work"' EXIT
echo "load before: $(uptime)"
for engine in SQLite PostgreSQL; do
  echo "== $engine"
  if [ "$engine" = SQLite ]; then
    db() { echo "Provider=SQLite;Data Source=$work/$1.sqlite"; }
  else
    db() { echo "${pgbase/Initial Catalog=qelvan_test/Initial Catalog=$1}"; }
  fi
  /usr/bin/time -f 'peak memory: %M KB' "$build/bench/bench_import" --punches "$punches" --db "$(db import)" \
    --floor-db "$(db floor)"
  echo "C floor, insert: $("$build/bench/bench_c_floor" --table punches --rows "$punches" --db "$(db cfloor)")"
  echo "C floor, parse + insert: $("$build/bench/bench_c_floor" --table punches --rows "$punches" --parse \
    --db "$(db cfloor)")"
  echo "C floor, duplicates: $("$build/bench/bench_c_floor" --table punches --rows "$punches" --duplicates \
    --db "$(db cfloor)")"
done
echo "load after: $(uptime)"
