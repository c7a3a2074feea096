#!/usr/bin/env bash
# Downloads punches from the terminal emulator over TCP and UDP and stores
# them, on SQLite and on a throw-away PostgreSQL server.
#   bench/terminal_run.sh [PUNCHES]     (default: 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
punches=${1:-100000}
work=$(mktemp -d)
server=$(scripts/pg-test-server)
pgdir=$(sed -n 1p <<<"$server")
pgbase=$(sed -n '$p' <<<"$server")
trap 'scripts/pg-test-server stop "$pgdir"; rm -rf "$work"' EXIT
sim=build/release/app/qelvan-terminal-sim/qelvan-terminal-sim
echo "== SQLite"
build/release/bench/bench_terminal_download --sim "$sim" --punches "$punches" \
  --db "Provider=SQLite;Data Source=$work/terminal.sqlite"
echo "== PostgreSQL"
build/release/bench/bench_terminal_download --sim "$sim" --punches "$punches" \
  --db "${pgbase/Initial Catalog=qelvan_test/Initial Catalog=terminal}"
