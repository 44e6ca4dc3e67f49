#!/usr/bin/env bash
# Sets up the machine, builds, and starts the workbench in a folder holding a sample database
# db.mdb, so that F3 and then the connect button connect at once. Called as run-assistant.sh (a
# link to this script) it starts the assistant there instead; its Access dialog can open db.mdb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# A build folder from before a pull may hold moc output that misses new windows.
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build -j "$(nproc)"
demo=${QM_DEMO_DIR:-$root/demo}
mkdir -p "$demo"
if [ ! -f "$demo/db.mdb" ]; then
  # A run stopped half-way may have left the temporary file: start it afresh, stop at the first error.
  rm -f "$demo/db.mdb.tmp"
  sqlite3 -bail "$demo/db.mdb.tmp" < samples/sample.sql
  mv "$demo/db.mdb.tmp" "$demo/db.mdb"
fi
case "$(basename "$0")" in
  run-assistant.sh) program=$root/build/assistant/sql ;;
  *) program=$root/build/workbench/quillmere ;;
esac
cd "$demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting under Xvfb." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
