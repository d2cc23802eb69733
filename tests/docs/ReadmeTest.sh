#!/usr/bin/env bash
# ReadmeTest.sh SOURCE_DIR: the README opens with what the program is, then
# the two commands, trying it without hardware and reaching a real port, in
# that order; every tool it names exists and runs, every page it links is
# there, and it tells how to uninstall.
set -euo pipefail
src=$1
readme=$src/README.md
fail() { echo "FAIL: $*" >&2; exit 1; }

# The first sections, in order.
headings=$(grep -E '^## ' "$readme" | head -3)
expected=$'## Set-up on a fresh Debian machine\n## Try it without hardware\n## Reaching a real port'
[ "$headings" = "$expected" ] || fail "the first sections are: $headings"
# What the program is comes before the first section.
intro=$(sed -n '2,/^## /p' "$readme" | grep -c 'terminal for two serial')
[ "$intro" -ge 1 ] || fail "no sentence on what the program is before the first section"

# Each tool the README names is there and executable.
for tool in $(grep -oE '\./tools/[A-Za-z0-9_.-]+' "$readme" | sort -u); do
  [ -x "$src/$tool" ] || fail "$tool is not an executable file"
done
# Each page it links to exists.
for link in $(grep -oE '\]\([^)#:]+\)' "$readme" | sed -E 's/^\]\(//; s/\)$//' | sort -u); do
  [ -e "$src/$link" ] || fail "the link $link leads nowhere"
done
grep -q 'docs/developing.md' "$readme" || fail "no link to the developers' page"
grep -qE 'apt-get remove zandrel' "$readme" || fail "no uninstall line"
# The window's keys and the session file, for a newcomer.
for phrase in 'CR LF' 'noname' 'zandrel --help'; do
  grep -qF -- "$phrase" "$readme" || fail "the README does not mention $phrase"
done
echo "README test passed"
