#!/usr/bin/env bash
# Builds the Debian package from a build folder, checks it with lintian (any
# error fails; warnings and notes are shown), installs it with apt-get,
# runs the installed program as an unprivileged user with a private HOME,
# checks that it saved its session under that HOME, and removes the package.
# Needs root. BUILD_DIR: the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${BUILD_DIR:-build}" && pwd)
fail() { echo "package test: $*" >&2; exit 1; }

(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/zandrel_*_*.deb | head -n 1)
[ -f "$deb" ] || fail "no package built"
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks the Qt libraries"
report=$(lintian --fail-on error --display-info "$deb") || { echo "$report"; fail "lintian finds errors"; }
echo "$report"
# Lintian only notes a build without hardening or with a .comment section.
if grep -E 'hardening-no-|binary-has-unneeded-section' <<<"$report"; then
  fail "the executable is not hardened and stripped as a Debian package is"
fi

export DEBIAN_FRONTEND=noninteractive
apt-get install -y "$deb" >/dev/null
trap 'apt-get remove -y zandrel >/dev/null || true' EXIT
[ "$(command -v zandrel)" = /usr/bin/zandrel ] || fail "zandrel is not /usr/bin/zandrel"
/usr/bin/zandrel --version
# Run by root (sudo zandrel), the installed program keeps no file in /usr/bin.
root_home=$(mktemp -d)
env -i HOME="$root_home" PATH=/usr/bin:/bin /usr/bin/zandrel --help \
  | grep -qx "Session file: $root_home/.config/zandrel/Zandrel.ini" \
  || fail "run by root, the installed program does not use root's configuration folder"
rm -rf "$root_home"

home=$(mktemp -d)
chmod 755 "$home"
chown 65534:65534 "$home"
as_user() {
  exec setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$@"
}
(as_user /usr/bin/zandrel --help) | grep -qx "Session file: $home/.config/zandrel/Zandrel.ini" \
  || fail "the installed program does not use the user's configuration folder"

# Start the installed program, let it apply its session, then end it as a
# logout would: it closes the window and saves.
# exec: the background job is the program itself, so the signal reaches it.
(as_user /usr/bin/zandrel) &
pid=$!
ini=$home/.config/zandrel/Zandrel.ini
for _ in $(seq 50); do
  sleep 0.1
  kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
done
kill -TERM "$pid"
wait "$pid" || fail "the program did not end cleanly on SIGTERM (status $?)"
[ -f "$ini" ] || fail "nothing saved under the private HOME"
grep -q '^\[noname\]' "$ini" || fail "the session was not saved: $(cat "$ini")"
grep -q '^Port1=' "$ini" || fail "the session keys were not saved"
rm -rf "$home"

apt-get remove -y zandrel >/dev/null
trap - EXIT
[ ! -e /usr/bin/zandrel ] || fail "removing the package left /usr/bin/zandrel"
echo "package test passed"
