#!/usr/bin/env bash
# A drive set up by Vaultkeep.exe under Wine, filled by vaultkeep.exe (the
# Windows console build, standing in for the window's Encrypt), is listed,
# decrypted and added to by the native vaultkeep on the same folder, with the
# volume figures Wine reports given by option; vaultkeep.exe then reads what
# the native program wrote, and the window's file list shows it.
# Usage: interop.sh WINDOW_STEPS_EXE VAULTKEEP_EXE NATIVE_VAULTKEEP DRIVE_FOLDER
set -euo pipefail
steps=$1 winvk=$2 vk=$3 drive=$4
password=secret12

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$vk" ] || fail "the native vaultkeep is not built at $vk (build the native tree first)"
[ -n "${WINEPREFIX:-}" ] || fail "WINEPREFIX is not set: run through ./test.sh or tools/wine-test.sh"

win() { wine "$winvk" --drive 'R:\' --password-stdin "$@" </dev/null; }
winpw() { printf '%s\n' "$password" | wine "$winvk" --drive 'R:\' --password-stdin "$@"; }

echo "== the window sets up R:"
wine "$steps" --gtest_filter=CommandLineInterop.SetUpTheDriveThroughTheWindow </dev/null ||
  fail "setting up the drive through the window"

echo "== vaultkeep.exe encrypts on R:"
mkdir -p "$drive/Docs"
printf 'quarterly figures\n' >"$drive/Docs/report.txt"
head -c 100000 /dev/urandom >"$drive/photo.jpg"
cp "$drive/photo.jpg" "$drive/../photo.expected"
printf 'notes written on Windows\n' >"$drive/notes.txt"
winpw encrypt 'R:\Docs' 'R:\photo.jpg' 'R:\notes.txt' || fail "vaultkeep.exe encrypt"
[ ! -e "$drive/photo.jpg" ] || fail "the plain photo.jpg is still there"
ls "$drive"/*.vxx >/dev/null || fail "no scrambled containers were written"

echo "== the figures Wine reports"
status=$(wine "$winvk" --drive 'R:\' status </dev/null) || fail "vaultkeep.exe status: $status"
echo "$status"
read -r serial spc clusters < <(echo "$status" |
  sed -n 's/.*volume serial \([0-9A-F-]*\), \([0-9]*\) sectors per cluster, \([0-9]*\) clusters.*/\1 \2 \3/p' | head -1)
[ -n "$clusters" ] || fail "no figures in the status output"
figures=(--volume-serial "$serial" --sectors-per-cluster "$spc" --clusters "$clusters")

native() { printf '%s\n' "$password" | "$vk" --drive "$drive" "${figures[@]}" --password-stdin "$@"; }

echo "== the native vaultkeep lists, decrypts and adds"
"$vk" --drive "$drive" --volume-serial "$serial" --sectors-per-cluster "$spc" --clusters $((clusters + 1)) status \
  >/dev/null 2>&1 && fail "a wrong cluster count opened the configuration"
listing=$(native ls) || fail "native ls"
echo "$listing"
echo "$listing" | grep -Eq '^Docs +Folder$' || fail "Docs is not listed as a folder"
echo "$listing" | grep -Eq '^photo\.jpg +Yes +[0-9]+  KB$' || fail "photo.jpg is not listed as encrypted"
echo "$listing" | grep -Eq '^notes\.txt +Yes' || fail "notes.txt is not listed as encrypted"
native ls "$drive/Docs" | grep -Eq '^report\.txt +Yes' || fail "Docs/report.txt is not listed as encrypted"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
native decrypt "$drive" --to "$out" || fail "native decrypt --to"
cmp "$out/photo.jpg" "$drive/../photo.expected" || fail "photo.jpg decrypts to other bytes"
[ "$(cat "$out/Docs/report.txt")" = "quarterly figures" ] || fail "Docs/report.txt decrypts to other text"

# Scrambled names hide which container is notes.txt: find it by decrypting each
# into a scratch folder, then decrypt that one in place.
for container in "$drive"/*.vxx; do
  rm -rf "$out/one" && mkdir "$out/one"
  native decrypt "$container" --to "$out/one"
  if [ -e "$out/one/notes.txt" ]; then native decrypt "$container" || fail "native decrypt in place"; fi
done
[ "$(cat "$drive/notes.txt")" = "notes written on Windows" ] || fail "notes.txt was not decrypted in place"

printf 'written by the native command line\n' >"$drive/from-linux.txt"
native encrypt "$drive/from-linux.txt" || fail "native encrypt"
[ ! -e "$drive/from-linux.txt" ] || fail "the plain from-linux.txt is still there"
native verify || fail "native verify"

echo "== a name beyond ASCII gets one scrambled name in both builds"
mkdir "$drive/Intl"
printf 'first\n' >"$drive/Intl/Été ω.txt"
native encrypt "$drive/Intl" || fail "native encrypt of Été ω.txt"
printf 'second\n' >"$drive/Intl/Été ω.txt"
# Encrypting the same name again from Windows must meet the container the
# native program wrote and ask; unanswered, the file stays as it is.
again=$(winpw encrypt 'R:\Intl' 2>&1) || true
echo "$again" | grep -q 'already exists' || fail "Windows did not meet the native container of Été ω.txt: $again"
[ "$(cat "$drive/Intl/Été ω.txt")" = "second" ] || fail "the declined Été ω.txt was changed"
[ "$(ls "$drive/Intl" | grep -c '\.vxx$')" = 1 ] || fail "Été ω.txt has two containers: $(ls "$drive/Intl")"
rm -rf "$drive/Intl"

echo "== the window meets the native container of that name and asks \"Conflict\""
before=$(ls "$drive" | grep '\.vxx$' || true)
printf 'first\n' >"$drive/Été ω.txt"
native encrypt "$drive/Été ω.txt" || fail "native encrypt of Été ω.txt at the root"
container=$(comm -13 <(echo "$before") <(ls "$drive" | grep '\.vxx$'))
[ -n "$container" ] || fail "the native encrypt of Été ω.txt wrote no container"
printf 'second\n' >"$drive/Été ω.txt"
wine "$steps" --gtest_filter=CommandLineInterop.WindowAsksBeforeReplacingTheNativeContainer </dev/null ||
  fail "the window's Encrypt over the native container"
[ "$(cat "$drive/Été ω.txt")" = "second" ] || fail "the declined Été ω.txt was changed"
[ "$(comm -13 <(echo "$before") <(ls "$drive" | grep '\.vxx$'))" = "$container" ] ||
  fail "Été ω.txt has other containers than the native one: $(ls "$drive")"
rm -f "$drive/Été ω.txt" "$drive/$container"

echo "== vaultkeep.exe reads what the native vaultkeep wrote"
winpw verify || fail "vaultkeep.exe verify"
winpw decrypt 'R:\' --to 'R:\Out' || fail "vaultkeep.exe decrypt --to"
[ "$(cat "$drive/Out/from-linux.txt")" = "written by the native command line" ] ||
  fail "vaultkeep.exe decrypted from-linux.txt to other text"
rm -rf "$drive/Out" "$drive/../photo.expected"

echo "== the window lists what the command lines wrote"
wine "$steps" --gtest_filter=CommandLineInterop.WindowListsWhatTheCommandLinesWrote </dev/null ||
  fail "the window's list"

echo "== a vault made on Linux by vaultkeep init, opened by the window on Q:"
qdrive="$(dirname "$drive")/q"
find "$qdrive" -mindepth 1 -maxdepth 1 ! -name .windows-serial -exec rm -rf {} +
qstatus=$(wine "$winvk" --drive 'Q:\' status </dev/null) || true
read -r qserial qspc qclusters < <(echo "$qstatus" |
  sed -n 's/.*volume serial \([0-9A-F-]*\), \([0-9]*\) sectors per cluster, \([0-9]*\) clusters.*/\1 \2 \3/p' | head -1)
[ -n "$qclusters" ] || fail "no figures for Q: in $qstatus"
qfigures=(--volume-serial "$qserial" --sectors-per-cluster "$qspc" --clusters "$qclusters")
printf '%s\n%s\n%s\n%s\n' made-on-linux made-on-linux 'Where was this stick set up?' 'on a linux box' |
  "$vk" --drive "$qdrive" "${qfigures[@]}" --password-stdin init || fail "native vaultkeep init"
printf 'encrypted on Linux\n' >"$qdrive/linux-note.txt"
printf 'made-on-linux\n' | "$vk" --drive "$qdrive" "${qfigures[@]}" --password-stdin encrypt "$qdrive/linux-note.txt" ||
  fail "native encrypt on the new vault"
[ ! -e "$qdrive/linux-note.txt" ] || fail "the plain linux-note.txt is still there"
wine "$steps" --gtest_filter=CommandLineInterop.WindowOpensAVaultMadeByInit </dev/null ||
  fail "the window on the vault made by init"
[ "$(cat "$qdrive/linux-note.txt")" = "encrypted on Linux" ] || fail "the window decrypted linux-note.txt to other text"
# And the command line reads what the window left: the file plain, the vault as it was.
qlisting=$(printf 'made-on-linux\n' | "$vk" --drive "$qdrive" "${qfigures[@]}" --password-stdin ls) ||
  fail "native ls after the window: $qlisting"
echo "$qlisting" | grep -Eq '^linux-note\.txt +1  KB$' || fail "the window's decryption is not listed plain: $qlisting"
echo "PASS"
