#!/usr/bin/env bash
# A throwaway PostgreSQL server on loopback for the tests.
#   postgresql-test.sh start DIR   -> starts it, writes DIR/env (sourceable QM_TEST_PG_* variables)
#   postgresql-test.sh stop DIR
# The server does not run as root: under root it runs as the postgres account the package made.
set -euo pipefail
cmd=${1:?start|stop}; dir=$(realpath -m "${2:?folder}")
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] || { echo "postgresql is not installed (scripts/setup.sh)" >&2; exit 1; }
as_owner=()
if [ "$(id -u)" -eq 0 ]; then as_owner=(runuser -u postgres --); fi
case "$cmd" in
start)
  mkdir -p "$dir"
  if [ -f "$dir/data/postmaster.pid" ] && "${as_owner[@]}" "$bin/pg_ctl" status -D "$dir/data" >/dev/null 2>&1; then
    exit 0
  fi
  rm -rf "$dir/data"; mkdir -p "$dir/data"
  if [ ${#as_owner[@]} -gt 0 ]; then
    chmod 755 "$dir"; chown postgres: "$dir/data"
  fi
  port=${QM_PG_PORT:-$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')}
  printf '%s\n' 'qm;pass' >"$dir/pw"; chmod 644 "$dir/pw"
  "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U qmadmin --pwfile="$dir/pw" -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1
  rm -f "$dir/pw"
  # Speed over durability: the data is thrown away with the folder.
  "${as_owner[@]}" "$bin/pg_ctl" start -D "$dir/data" -l "$dir/data/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir/data \
        -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" >/dev/null
  "${as_owner[@]}" "$bin/psql" -X -q -h "$dir/data" -p "$port" -U qmadmin -d postgres -v ON_ERROR_STOP=1 <<SQL
CREATE ROLE qmtest LOGIN SUPERUSER PASSWORD 'qm;pass';
CREATE DATABASE qmtest OWNER qmtest;
SQL
  cat >"$dir/env" <<ENV
export QM_TEST_PG_HOST=127.0.0.1
export QM_TEST_PG_PORT=$port
export QM_TEST_PG_USER=qmtest
export QM_TEST_PG_PASSWORD='qm;pass'
export QM_TEST_PG_DB=qmtest
ENV
  echo "postgresql on 127.0.0.1:$port ($dir)"
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${as_owner[@]}" "$bin/pg_ctl" stop -D "$dir/data" -m fast -w -t 60 >/dev/null 2>&1 || true
  fi
  ;;
esac
