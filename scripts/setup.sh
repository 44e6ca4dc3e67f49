#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev sqlite3 libsodium-dev
  libmdb3 mdbtools mdbtools-dev
  unixodbc unixodbc-dev odbc-mariadb libsqliteodbc tdsodbc
  mariadb-server mariadb-client
  postgresql odbc-postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-translations-l10n
  fonts-noto-cjk xvfb xauth locales python3
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  # sudo drops the environment, so the setting travels on the command line.
  APT=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get)
  # The server package tries to start a service; there may be no init system to do it.
  "${APT[@]}" update -qq
  "${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}" || \
    "${APT[@]}" install -y -qq "${missing[@]}"
fi
# The text tools are tested in a GBK locale too; a test builds it privately when this cannot.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.gbk'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO localedef -i zh_CN -f GBK zh_CN.GBK || echo "setup: zh_CN.GBK locale not generated"
fi
echo "setup: all packages present"
