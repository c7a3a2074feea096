#!/usr/bin/env bash
# The portal under 200 signed-in clients at once on demo data of 10,000
# employees (SQLite): each client reads its own month and the dashboard in
# turn on a keep-alive connection, first pausing about a second after each
# page as a person reading it does, then asking again at once (the saturated
# server); the style sheet, a static file served by the same server, is the
# floor of both.
#   bench/portal_run.sh [BUILD_DIR] [CLIENTS] [SECONDS]   (default: build/release 200 20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
clients=${2:-200}
seconds=${3:-20}
if [ "$build" = build/release ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target qelvan-cli qelvan-portal bench_portal_client >/dev/null
fi
cli=$build/app/qelvan-cli/qelvan-cli
work=$(mktemp -d)
portal_pid=
cleanup() {
  [ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null && wait "$portal_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
db="Provider=SQLite;Data Source=$work/IODB.sqlite"
from=1403/07/01
to=1403/07/30

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$cli" --quiet --db "$db" demo --employees 10000 --from "$from" --to "$to" --seed 1
"$cli" --quiet --db "$db" calc --from "$from" --to "$to" >/dev/null
echo "bench-default-1" > "$work/default"
"$cli" --quiet --db "$db" portal-password set --password-file "$work/default"
"$cli" --quiet --db "$db" role add "کارمند" --permissions 2,10,11
role=$("$cli" --json --db "$db" role list | grep -o '"id":[0-9]*' | head -1 | cut -d: -f2)
echo "client-pass-1" > "$work/password"
sqlite3 "$work/IODB.sqlite" "SELECT PERSONELSCODE FROM IOPERSONELS WHERE IsActive = 1 AND
  (PERSONELSTARIKHTARK IS NULL OR TRIM(PERSONELSTARIKHTARK) = '') ORDER BY PERSONELSID LIMIT $clients" > "$work/codes"
: > "$work/users"
while read -r code; do
  "$cli" --quiet --db "$db" portal-account "$code" --username "u$code" --role "$role" --password-file "$work/password"
  echo "u$code" >> "$work/users"
done < "$work/codes"

port=$((20000 + RANDOM % 20000))
"$build/app/qelvan-portal/qelvan-portal" --db "$db" --listen "127.0.0.1:$port" 2>"$work/portal.log" &
portal_pid=$!
for _ in $(seq 50); do
  grep -q "portal on" "$work/portal.log" && break
  sleep 0.2
done
client=$build/bench/bench_portal_client
pages=(${PAGES:-"/dbo/Report1/_Report?month=1403/07" "/dbo/Report1/_Index?date=1403/07/15"})
for think in ${THINKS:-1000 0}; do
  echo "== $clients clients, $seconds s, pause after each page ${think} ms on average"
  "$client" --port "$port" --clients "$clients" --seconds "$seconds" --think-ms "$think" --users "$work/users" \
    --password-file "$work/password" "${pages[@]}"
  "$client" --port "$port" --clients "$clients" --seconds "$seconds" --think-ms "$think" --static /static/portal.css
done
