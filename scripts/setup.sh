#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the development server need.
# Idempotent and quiet when everything is present. Run as root (or with sudo available).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev libqt6opengl6-dev libqt6sql6-sqlite qt6-svg-dev qt6-charts-dev qt6-httpserver-dev
  qt6-qpa-plugins qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0 libsqlite3-dev sqlite3
  curl fonts-inter xvfb xauth imagemagick gnome-keyring dbus dbus-x11 hyperfine poppler-utils
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
