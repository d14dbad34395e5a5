# Shared by start, stop and run-tests: where things live and how to run as the database user.
backend=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
data=${VELL_DATA_DIR:-$backend/.data}
mkdir -p "$data"
pgdata=${VELL_PG_DATA:-$data/pg}
pglog=$(dirname "$pgdata")/pg-log
# When the work tree is not reachable by the postgres user (a home folder of mode 700), the
# cluster lives in a folder of its own for this tree.
if [ -z "${VELL_PG_DATA:-}" ] && [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$data" 2>/dev/null; then
  pgdata=/var/tmp/vell-pg-$(printf %s "$backend" | sha256sum | cut -c1-12)/pg
  pglog=$(dirname "$pgdata")/pg-log
fi
pgbin=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}
settings=$backend/config/settings.json
setting() { node -e "const s=require('$settings'); const v=process.env['VELL_'+'$1'.toUpperCase()] ?? s['$1']; process.stdout.write(String(v))"; }
db_port=$(setting db_port)
gateway_port=$(setting gateway_port)
gateway_host=$(setting gateway_host)
tsx=$backend/node_modules/.bin/tsx

# initdb refuses root; the cluster then belongs to the postgres user.
as_db_user() {
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}
db_owned() {
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$@"; fi
}

cluster_running() { as_db_user "$pgbin/pg_ctl" -D "$pgdata" status >/dev/null 2>&1; }

cluster_create() {
  [ -f "$pgdata/PG_VERSION" ] && return 0
  mkdir -p "$pgdata" "$pglog"
  chmod 700 "$pgdata"
  db_owned "$pgdata" "$pglog"
  local pwfile
  pwfile=$(mktemp "$pglog/pw.XXXXXX")
  "$tsx" "$backend/src/cli.ts" superuser-password > "$pwfile"
  db_owned "$pwfile"
  as_db_user "$pgbin/initdb" -D "$pgdata" -U postgres --auth=scram-sha-256 --pwfile="$pwfile" \
    -E UTF8 --locale=C.UTF-8 >/dev/null
  rm -f "$pwfile"
  cat >> "$pgdata/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $db_port
unix_socket_directories = ''
timezone = 'UTC'
log_timezone = 'UTC'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
CONF
}

cluster_start() {
  cluster_running && return 0
  as_db_user "$pgbin/pg_ctl" -D "$pgdata" -l "$pglog/postgres.log" -w -t 60 start >/dev/null
}

cluster_stop() {
  cluster_running || return 0
  as_db_user "$pgbin/pg_ctl" -D "$pgdata" -m fast -w stop >/dev/null
}

gateway_pid() {
  local pid
  pid=$(cat "$data/gateway.pid" 2>/dev/null) || return 1
  kill -0 "$pid" 2>/dev/null && echo "$pid"
}

gateway_ready() { curl -sf "http://$gateway_host:$gateway_port/health" >/dev/null 2>&1; }
