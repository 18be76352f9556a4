#!/usr/bin/env bash
# The generated bash completion, driven as bash drives it: the words so far,
# the word being completed, and what it offers.
set -u
source "$1"
fail=0
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/stick" "$folder/mnt"
touch "$folder/file.txt"

offers() {  # expected-word word...
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vaultkeep
  if ! printf '%s\n' "${COMPREPLY[@]}" | grep -qx -- "$want"; then
    echo "completing '$*' did not offer '$want' (offered: ${COMPREPLY[*]:-nothing})"
    fail=1
  fi
}
offers_not() {
  local unwanted=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vaultkeep
  if printf '%s\n' "${COMPREPLY[@]}" | grep -qx -- "$unwanted"; then
    echo "completing '$*' offered '$unwanted'"
    fail=1
  fi
}

offers mount vaultkeep mo
offers init vaultkeep --password-stdin in
offers --plain-new vaultkeep mount --pl
offers "$folder/stick" vaultkeep --drive "$folder/st"
offers "$folder/mnt" vaultkeep --drive "$folder/stick" mount "$folder/m"
offers_not "$folder/file.txt" vaultkeep mount "$folder/f"
offers "$folder/file.txt" vaultkeep encrypt "$folder/f"
exit $fail
