#!/usr/bin/env bash
# InstallTest.sh BUILD_DIR VERSION: installs the build into a private prefix
# and checks the installed files and the installed program's session file.
set -euo pipefail
build=$1
version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
chmod 755 "$root"
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/zandrel share/applications/zandrel.desktop \
         share/icons/hicolor/scalable/apps/zandrel.svg share/icons/hicolor/48x48/apps/zandrel.png \
         share/metainfo/org.zandrel.Zandrel.metainfo.xml share/man/man1/zandrel.1.gz \
         share/doc/zandrel/copyright share/doc/zandrel/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$prefix/share/applications/zandrel.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/org.zandrel.Zandrel.metainfo.xml" >/dev/null \
  || fail "metainfo: $(appstreamcli validate --no-net "$prefix/share/metainfo/org.zandrel.Zandrel.metainfo.xml")"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/org.zandrel.Zandrel.metainfo.xml" \
  || fail "metainfo release is not $version"
zcat "$prefix/share/doc/zandrel/changelog.gz" | head -n 1 | grep -q "^zandrel ($version) " \
  || fail "the changelog's entry is not $version"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/zandrel.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page: $warnings"
# The manual page as a newcomer reads it: its sections, the port kinds, the
# files and the variables the program reads.
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$prefix/share/man/man1/zandrel.1.gz" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS PORTS "CAPTURE AND LOGS" FILES ENVIRONMENT "EXIT STATUS"; do
  grep -qx "$section" <<<"$page" || fail "man page: no section $section"
done
part() { sed -n "/^$1\$/,/^$2\$/p" <<<"$page"; }
for kind in null-modem:COM pty rfc2217:// tcp://; do
  part PORTS "CAPTURE AND LOGS" | grep -qF -- "$kind" || fail "man page: PORTS does not name $kind"
done
part FILES ENVIRONMENT | grep -q 'Zandrel.ini' || fail "man page: FILES does not name Zandrel.ini"
for variable in HOME XDG_CONFIG_HOME ZANDREL_LOCK_DIR; do
  part ENVIRONMENT "EXIT STATUS" | grep -qE "^ +$variable( |\$)" || fail "man page: ENVIRONMENT does not list $variable"
done
# PNG header: width and height as 32-bit big-endian numbers at offset 16.
size=$(od -An -tx1 -j16 -N8 "$prefix/share/icons/hicolor/48x48/apps/zandrel.png" | tr -d ' \n')
[ "$size" = "0000003000000030" ] || fail "icon is not 48 x 48 px ($size)"

[ "$("$prefix/bin/zandrel" --version)" = "zandrel $version" ] || fail "--version"
set +e
"$prefix/bin/zandrel" --no-such-option 2>"$root/err" >/dev/null
status=$?
set -e
[ $status -eq 2 ] || fail "unknown option exits $status, not 2"
[ "$(wc -l <"$root/err")" -eq 1 ] || fail "unknown option: not one line: $(cat "$root/err")"

if [ "$(id -u)" -ne 0 ]; then
  echo "the session-file checks need root (to run as another user): skipped"
  exit 77
fi

# A user who may not write the program's folder keeps the file in their own
# configuration folder; a writable folder keeps it beside the program.
home=$root/home
mkdir -p "$home"
chown 65534:65534 "$home"
as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups env -i HOME="$home" PATH=/usr/bin:/bin "$@"; }
as_user "$prefix/bin/zandrel" --help | grep -qx "Session file: $home/.config/zandrel/Zandrel.ini" \
  || fail "read-only program folder: $(as_user "$prefix/bin/zandrel" --help | tail -1)"
as_user env XDG_CONFIG_HOME="$home/conf" "$prefix/bin/zandrel" --help \
  | grep -qx "Session file: $home/conf/zandrel/Zandrel.ini" || fail "XDG_CONFIG_HOME"
"$prefix/bin/zandrel" --help | grep -qx "Session file: $prefix/bin/Zandrel.ini" || fail "writable program folder"

# Run by root from a folder of PATH that belongs to root, the program is an
# installed one: it keeps no file beside itself, unless one is there already.
as_root() { env -i HOME="$home" PATH="$prefix/bin:/usr/bin:/bin" "$@"; }
as_root zandrel --help | grep -qx "Session file: $home/.config/zandrel/Zandrel.ini" \
  || fail "root on PATH: $(as_root zandrel --help | tail -1)"
: > "$prefix/bin/Zandrel.ini"
as_root zandrel --help | grep -qx "Session file: $prefix/bin/Zandrel.ini" || fail "a file kept beside the program"
rm "$prefix/bin/Zandrel.ini"

# HOME unset: the password database's home (root's here).
env -i PATH="$prefix/bin:/usr/bin:/bin" zandrel --help \
  | grep -qx "Session file: $(getent passwd 0 | cut -d: -f6)/.config/zandrel/Zandrel.ini" || fail "HOME unset"
echo "install test passed"
