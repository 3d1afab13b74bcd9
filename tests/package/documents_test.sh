#!/usr/bin/env bash
# The documents the package installs agree with the programs: every option
# that titlora-render --help lists is in its manual page and its bash
# completion, and the completion offers the settings' keys; both manual
# pages format without a warning and name the version that --version
# gives, as the metainfo does; the metainfo and the desktop entry pass their
# validators where those are installed.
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

if [ -f /usr/share/bash-completion/bash_completion ]; then
  # Completing "--set Font" as bash would, with the program's own keys.
  offered=$(bash -c 'source /usr/share/bash-completion/bash_completion
    source "$2"
    COMP_WORDS=("$1" --set Font); COMP_CWORD=2; COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
    _titlora_render titlora-render Font --set 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}"' bash "$render" "$src/completion/titlora-render.bash")
  grep -qxF 'Font\ Params/Text=' <<<"$offered" || fail "completing '--set Font' offers: $offered"
  # Completing "--preset ch": the program's own names, in any case.
  offered=$(bash -c 'source /usr/share/bash-completion/bash_completion
    source "$2"
    COMP_WORDS=("$1" --preset ch); COMP_CWORD=2; COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
    _titlora_render titlora-render ch --preset 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}"' bash "$render" "$src/completion/titlora-render.bash")
  grep -qxF Chrome <<<"$offered" && ! grep -qxF Candy <<<"$offered" || fail "completing '--preset ch' offers: $offered"
fi

version=$("$render" --version | sed -n 's/^titlora-render //p')
[ -n "$version" ] || fail "titlora-render --version gives no version"
grep -qF "<release version=\"$version\"" "$built"/*.metainfo.xml || fail "the metainfo's release is not $version"

for page in titlora titlora-render; do
  grep -q '@' "$built/man/$page.1" && fail "$page.1 has a value left to fill in"
  grep -q "^\.TH .* \"Titlora $version\"" "$built/man/$page.1" || fail "$page.1 does not name version $version"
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
