#!/usr/bin/env bash
# A throwaway MariaDB server on loopback for the tests.
#   mariadb-test.sh start DIR   -> starts it, writes DIR/env (sourceable QM_TEST_MYSQL_* variables)
#   mariadb-test.sh stop DIR
set -euo pipefail
cmd=${1:?start|stop}; dir=$(realpath -m "${2:?folder}")
case "$cmd" in
start)
  mkdir -p "$dir"
  if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then exit 0; fi
  rm -rf "$dir/data"; mkdir -p "$dir/data"
  port=${QM_MYSQL_PORT:-$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')}
  user_opt=(); [ "$(id -u)" -eq 0 ] && user_opt=(--user=root)
  if ! mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$dir/data" --auth-root-authentication-method=normal \
    --skip-test-db >"$dir/install.log" 2>&1; then
    echo "mariadb-test: creating the data folder failed:" >&2
    cat "$dir/install.log" >&2
    exit 1
  fi
  mariadbd --no-defaults "${user_opt[@]}" --datadir="$dir/data" --socket="$dir/sock" --port="$port" \
    --bind-address=127.0.0.1 --pid-file="$dir/pid" --log-error="$dir/error.log" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --innodb-buffer-pool-size=256M --skip-log-bin >/dev/null 2>&1 &
  server=$!
  up=""
  for _ in $(seq 1 120); do
    if mariadb --no-defaults -uroot --socket="$dir/sock" -e 'select 1' >/dev/null 2>&1; then up=1; break; fi
    kill -0 "$server" 2>/dev/null || break # the server gave up: no use waiting
    sleep 0.5
  done
  if [ -z "$up" ]; then
    echo "mariadb-test: the server in $dir did not come up; its error log:" >&2
    cat "$dir/error.log" >&2 2>/dev/null || echo "(no error log)" >&2
    kill "$server" 2>/dev/null || true
    exit 1
  fi
  mariadb --no-defaults -uroot --socket="$dir/sock" <<SQL
CREATE DATABASE IF NOT EXISTS qmtest CHARACTER SET utf8mb4;
CREATE USER IF NOT EXISTS 'qmtest'@'127.0.0.1' IDENTIFIED BY 'qm;pass';
CREATE USER IF NOT EXISTS 'qmtest'@'localhost' IDENTIFIED BY 'qm;pass';
GRANT ALL ON *.* TO 'qmtest'@'127.0.0.1';
GRANT ALL ON *.* TO 'qmtest'@'localhost';
FLUSH PRIVILEGES;
SQL
  cat >"$dir/env" <<ENV
export QM_TEST_MYSQL_HOST=127.0.0.1
export QM_TEST_MYSQL_PORT=$port
export QM_TEST_MYSQL_USER=qmtest
export QM_TEST_MYSQL_PASSWORD='qm;pass'
export QM_TEST_MYSQL_DB=qmtest
export QM_TEST_MYSQL_SOCKET=$dir/sock
ENV
  echo "mariadb on 127.0.0.1:$port ($dir)"
  ;;
stop)
  if [ -f "$dir/pid" ]; then
    pid=$(cat "$dir/pid"); kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
  fi
  ;;
esac
