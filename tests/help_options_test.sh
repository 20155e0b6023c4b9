#!/bin/sh
# Every option that `varnok52 help COMMAND` names is in the man page, under COMMAND OPTIONS, and
# in the shell completions, loaded into bash, zsh and fish as those shells load them; the
# completions also offer the tool's commands and the values of the options that take a fixed set.
# Usage: help_options_test.sh TOOL MAN_PAGE BASH_COMPLETION ZSH_COMPLETION FISH_COMPLETION
. "$(dirname "$0")/support/prologue.sh"
tool=$1
man_page=$2
bash_file=$3
zsh_file=$4
fish_file=$5
require_tools bash zsh fish man

# What the help names: the commands, and each command's options.
commands=$("$tool" help | sed -n '/^Commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p')
[ -n "$commands" ] || fail "no commands in the help"
options() {
  "$tool" help "$1" | sed -n '/^Options:/,/^$/p' | grep '^  -' | sed 's/  [A-Z].*//' |
    grep -o -- '--*[a-z][a-z-]*' | grep -v -- '^--help$\|^-h$'
}

# The man page as man shows it into a file (plain text), lines unbroken; a command's options are
# the tags of its section.
LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$man_page" >"$work/man.txt"
man_tags() { # COMMAND: the tag lines of COMMAND OPTIONS
  section=$(printf '%s OPTIONS' "$1" | tr '[:lower:]' '[:upper:]')
  sed -n "/^$section\$/,/^[A-Z]/p" "$work/man.txt" | grep '^       -' || true
}
for command in $commands; do
  [ "$command" = help ] && continue
  tags=$(man_tags "$command")
  for option in $(options "$command"); do
    printf '%s\n' "$tags" | grep -qE -- "^ *(.*[ ,])?$option( |,|\$)" ||
      fail "man page: $command lacks $option under $(printf '%s' "$command" | tr a-z A-Z) OPTIONS"
  done
done

# bash: the completion function as bash-completion would call it.
bash_complete() {
  bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _varnok52
    printf "%s\n" "${COMPREPLY[@]}"' sh "$bash_file" "$@"
}
bash -c '. "$1"; complete -p varnok52' sh "$bash_file" | grep -q -- '-F _varnok52 varnok52$' ||
  fail "bash: no completion for varnok52 after loading $bash_file"

# fish: its own completion query.
fish_complete() {
  fish --no-config -c "source '$fish_file'; complete -C '$1'" | cut -f1
}

# zsh: an interactive zsh on a pseudo-terminal with the completion in its fpath, the line typed
# and completed once; what the line became.
cat >"$work/complete.zsh" <<'ZSH'
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "PS1=''; fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z "show() { zle complete-word; print -r -- \"@@\${:-@}\$BUFFER@@\${:-@}\" >/dev/tty; zle kill-whole-line; zle accept-line }"
zpty -w z "zle -N show; bindkey '^X' show"
zpty -w -n z "$2"$'\x18'
zpty -r z out '*@@@*@@@*' && print -r -- "${${out#*@@@}%%@@@*}"
zpty -d z
ZSH
zsh_complete() {
  timeout 20 zsh -f "$work/complete.zsh" "$(dirname "$zsh_file")" "$1"
}
zsh -fc "fpath=($(dirname "$zsh_file") \$fpath); autoload -Uz compinit; compinit -u -D
  print -r -- \$_comps[varnok52]" | grep -qx _varnok52 ||
  fail "zsh: compinit does not find _varnok52 in $(dirname "$zsh_file")"

# Every command, at the command's place.
for command in $commands; do
  bash_complete varnok52 "" | grep -qx "$command" || fail "bash does not offer the command $command"
  fish_complete "varnok52 " | grep -qx "$command" || fail "fish does not offer the command $command"
  prefix=$(printf '%s' "$command" | cut -c1-3)
  [ "$(zsh_complete "varnok52 $prefix")" = "varnok52 $command " ] ||
    fail "zsh does not complete varnok52 $prefix to $command"
done

# Every option of every command.
for command in $commands; do
  [ "$command" = help ] && continue
  bash_offers=$(bash_complete varnok52 "$command" -)
  fish_offers=$(fish_complete "varnok52 $command -")
  for option in $(options "$command"); do
    printf '%s\n' "$bash_offers" | grep -qx -- "$option" || fail "bash: $command lacks $option"
    printf '%s\n' "$fish_offers" | grep -qx -- "$option" || fail "fish: $command lacks $option"
    grep -qE -- "[{',)]$option=?[[,}]" "$zsh_file" || fail "zsh: $command lacks $option"
  done
done

# Values: what the option's own error message lists, after "--opt " and after "--opt=" (one word
# to the tool). Bash splits "--opt=va" at '=' into three words, or leaves it whole where '=' is
# not in COMP_WORDBREAKS; both are asked.
check_values() { # COMMAND OPTION VALUE...
  command=$1
  option=$2
  shift 2
  first=$1
  prefix=$(printf '%s' "$first" | cut -c1-2)
  for value in "$@"; do
    bash_complete varnok52 "$command" "$option" "" | grep -qx "$value" ||
      fail "bash: $command $option lacks $value"
    bash_complete varnok52 "$command" "$option" = | grep -qx "$value" ||
      fail "bash: $command $option= lacks $value"
    fish_complete "varnok52 $command $option " | grep -qx "$value" ||
      fail "fish: $command $option lacks $value"
    fish_complete "varnok52 $command $option=" | grep -qx -- "$option=$value" ||
      fail "fish: $command $option= lacks $value"
  done
  bash_complete varnok52 "$command" "$option" = "$prefix" | grep -qx "$first" ||
    fail "bash: $command $option=$prefix does not offer $first"
  bash_complete varnok52 "$command" "$option=$prefix" | grep -qx -- "$option=$first" ||
    fail "bash: $command $option=$prefix (one word) does not offer $option=$first"
  [ "$(zsh_complete "varnok52 $command $option $prefix")" = "varnok52 $command $option $first " ] ||
    fail "zsh: $command $option $prefix does not complete to $first"
  [ "$(zsh_complete "varnok52 $command $option=$prefix")" = "varnok52 $command $option=$first " ] ||
    fail "zsh: $command $option=$prefix does not complete to $option=$first"
}
values_of() { # COMMAND OPTION [ARGUMENT...]: what the tool's error for a wrong value lists
  command=$1
  option=$2
  shift 2
  "$tool" "$command" "$option" '?' "$@" 2>&1 </dev/null >/dev/null |
    sed 's/.*expected //; s/, got.*//; s/,/ /g; s/ or / /'
}
check_values render --palette $(values_of render --palette HI)
check_values render --format $(values_of render --format HI)
# A colour is one of CSS's names, offered whole, or hex digits; the first listed is the one
# its first two letters name.
check_values render --background transparent opaque white rebeccapurple
check_values render --ink tomato black lightgoldenrodyellow
check_values export --format $(values_of export --format)
zsh_complete "varnok52 help ren" | grep -qx "varnok52 help render " || fail "zsh: help ren"

finish
echo "the man page and the completions in bash, zsh and fish have every command and option"
