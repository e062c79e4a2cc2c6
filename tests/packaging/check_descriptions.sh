#!/usr/bin/env bash
# The texts that describe Orvane keep up with the companion: every command
# that `orvane-cli --help` lists is named in both package descriptions, the
# AppStream metadata, orvane(1), and orvane-cli(1) outside what help2man
# copies from --help (its NAME line and its own DESCRIPTION text); and
# orvane-cli(1), as man shows it on a terminal of 80 columns, has each usage
# line of --help whole in its SYNOPSIS.
#
# check_descriptions.sh ORVANE_CLI PACKAGING_SOURCE MAN_DIR APP_ID
set -euo pipefail

cli=$1 source=$2 man_dir=$3 app_id=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The commands: the first word of each line of the "Commands:" paragraph.
commands=$("$cli" --help | sed -n '/^Commands:$/,/^$/s/^  \([a-z][a-z-]*\)  .*/\1/p')
[ "$(wc -w <<<"$commands")" -ge 4 ] || fail "no commands found in orvane-cli --help: $commands"

# Plain text, without markup, one line.
text_of_page() {
  LC_ALL=C MANWIDTH=1000 man -l "$1" 2>/dev/null | col -bx | tr -s ' \n' '  '
}
metainfo=$(sed -n '/<description>/,/<\/description>/p' "$source/$app_id.metainfo.xml" |
  sed 's/<[^>]*>//g' | tr -s ' \n' '  ')
cli_name=$(zcat "$man_dir/orvane-cli.1.gz" | sed -n '/^\.SH NAME$/{n;p;q}')
cli_description=$(sed -n '/^\[<DESCRIPTION\]$/,/^\[/p' "$source/orvane-cli.h2m" |
  grep -v '^\[' | sed 's/^\.[A-Z]* *//' | tr -s ' \n' '  ')
[ -n "$cli_name" ] && [ -n "$cli_description" ] || fail "no NAME or DESCRIPTION in orvane-cli(1)"

declare -A texts=(
  ["the package orvane's description"]=$(cat "$source/orvane.description")
  ["the package orvane-cli's description"]=$(cat "$source/orvane-cli.description")
  ["the AppStream description"]=$metainfo
  ["orvane(1)"]=$(text_of_page "$man_dir/orvane.1")
  ["the NAME line of orvane-cli(1)"]=$cli_name
  ["the DESCRIPTION of orvane-cli(1)"]=$cli_description
)
missing=0
for command in $commands; do
  for where in "${!texts[@]}"; do
    grep -qw -- "$command" <<<"${texts[$where]}" || {
      echo "'$command' is not named in $where" >&2
      missing=1
    }
  done
done
[ $missing -eq 0 ] || fail "descriptions behind orvane-cli --help ($(echo $commands))"

# The usage lines of --help, "Usage:" and "or:" taken off, one space apart.
usages=$("$cli" --help | sed -n '1,/^$/{s/^ *\(Usage\|or\): *//p}' | tr -s ' ')
[ "$(wc -l <<<"$usages")" -ge 4 ] || fail "no usage lines in orvane-cli --help: $usages"
synopsis=$(LC_ALL=C MANWIDTH=80 man -l "$man_dir/orvane-cli.1.gz" 2>/dev/null | col -bx |
  sed -n '/^SYNOPSIS$/,/^[A-Z]/{/^[A-Z]/!p}' | tr -s ' \n' '  ')
while read -r usage; do
  [[ $synopsis == *"$usage"* ]] || {
    echo "not whole in the SYNOPSIS of orvane-cli(1): $usage" >&2
    missing=1
  }
done <<<"$usages"
[ $missing -eq 0 ] || fail "orvane-cli(1)'s SYNOPSIS: $synopsis"
echo "every command named everywhere and in the SYNOPSIS: $(echo $commands)"
