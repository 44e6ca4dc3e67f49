#!/usr/bin/env bash
# Sets up the machine, builds (plain and with AddressSanitizer+UBSan), starts a private MariaDB
# and a private PostgreSQL on loopback and runs the whole test suite in both builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  # A build folder from before a pull may hold moc output that misses new windows.
  find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake --build "$dir" -j "$jobs"
}
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
build build-asan -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON

dbdir=$(mktemp -d /tmp/qm-mariadb.XXXXXX)
pgdir=$(mktemp -d /tmp/qm-postgresql.XXXXXX)
trap 'scripts/mariadb-test.sh stop "$dbdir"; scripts/postgresql-test.sh stop "$pgdir"; rm -rf "$dbdir" "$pgdir"' EXIT
scripts/mariadb-test.sh start "$dbdir" &
scripts/postgresql-test.sh start "$pgdir"
wait $!
# shellcheck disable=SC1091
. "$dbdir/env"
# shellcheck disable=SC1091
. "$pgdir/env"
export QM_TEST_REQUIRE_SERVERS=1

status=0
echo "== tests (sanitized build)"
# The ODBC drivers and Qt keep allocations to the end of the process; leaks are not ours to judge.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" || status=1
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" || status=1
exit $status
