#!/usr/bin/env bash
# The documents the package installs agree with the programs: every option
# that titlora-render --help lists is in its manual page and its bash
# completion; both manual pages format without a warning; the metainfo and
# the desktop entry pass their validators where those are installed.
# Usage: documents_test.sh TITLORA_RENDER RESOURCES_SOURCE RESOURCES_BUILD
set -euo pipefail
render=$1
src=$2
built=$3
fail() { echo "FAILED: $*"; exit 1; }

options=$("$render" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | sed 's/^[ ,]*//' | sort -u)
[ -n "$options" ] || fail "titlora-render --help lists no options"
for option in $options; do
  grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" "$built/man/titlora-render.1" ||
    fail "the manual page has no $option"
  grep -qE -- "(^|[ '|])$option( |'|\$)" "$src/completion/titlora-render.bash" ||
    fail "the bash completion has no $option"
done

for page in titlora titlora-render; do
  grep -q '@' "$built/man/$page.1" && fail "$page.1 has a value left to fill in"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$built/man/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $page.1: $warnings"
done

if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net --pedantic "$built"/*.metainfo.xml || fail "the metainfo does not validate"
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$src/titlora.desktop" || fail "the desktop entry does not validate"
fi
echo "manual pages and completion list all $(echo "$options" | wc -l) options; metainfo and desktop entry valid"
