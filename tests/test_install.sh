#!/usr/bin/env bash
# The install: `cmake --install` into a temporary prefix, the installed
# program started headless from folders without its data files, its manual
# page, and the .deb that CPack makes of the same install.
#
#   test_install.sh BUILD_DIR [install | manual | deb]
set -uo pipefail
build=$1
part=${2:-install}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# contains WHAT FILE: FILE holds the text WHAT.
contains() { grep -qF -- "$1" "$2" || fail "$2 lacks \"$1\": $(cat "$2")"; }

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset XDG_DATA_HOME

# run FOLDER ARGS...: the installed program, started in FOLDER; its exit
# status in $status, its standard error in $tmp/err.
run() {
  local folder=$1
  shift
  mkdir -p "$folder"
  (cd "$folder" && "$prefix/bin/lorvane" -vclock "$@" > "$tmp/out" 2> "$tmp/err")
  status=$?
}

prefix=$tmp/p
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" || fail "cmake --install: $(cat "$tmp/install.log")"
data=$prefix/share/lorvane

case $part in
install)
  for f in bin/lorvane share/lorvane/lcd.pcx share/lorvane/ti86.rom share/man/man1/lorvane.1; do
    [ -f "$prefix/$f" ] || fail "the install has no $f"
  done
  cmp -s "$data/ti86.rom" "$build/run/ti86.rom" || fail "the installed ROM is not the built one"

  # From an empty folder: the data from the install, the state in
  # $XDG_DATA_HOME/lorvane, which is made; the folder gets only the shot.
  xdg=$tmp/xdg
  XDG_DATA_HOME=$xdg run "$tmp/empty" -ticks 200 -shot shot.png
  [ $status -eq 0 ] || fail "the run from an empty folder exits $status: $(cat "$tmp/out" "$tmp/err")"
  contains "lorvane: lcd.pcx is not in the current folder; using the installed files in $data/ and keeping the state in $xdg/lorvane/" "$tmp/err"
  # The pages, the fields and the resume record.
  [ "$(stat -c %s "$xdg/lorvane/ti86.sta" 2> /dev/null || echo 0)" -gt 393235 ] || fail "no whole state in $xdg/lorvane"
  [ "$(stat -c %a "$xdg/lorvane")" = 700 ] || fail "$xdg/lorvane is not private to the user"
  [ "$(ls "$tmp/empty")" = shot.png ] || fail "the empty folder holds $(ls "$tmp/empty")"

  # The next start resumes that state: the ROM named is never opened.
  XDG_DATA_HOME=$xdg run "$tmp/empty" -ticks 10 -rom no-such.rom
  [ $status -eq 0 ] || fail "the saved state is not resumed: $(cat "$tmp/out" "$tmp/err")"

  # A ROM image of the user's own in that folder stands in for the built-in one.
  head -c 1000 /dev/zero > "$xdg/lorvane/ti86.rom"
  XDG_DATA_HOME=$xdg run "$tmp/empty" -ticks 10 -fresh -nosave
  contains "$xdg/lorvane/ti86.rom: 1000 bytes; a TI-86 ROM image has 262144 bytes (loaded as it is)" "$tmp/err"

  # Without XDG_DATA_HOME, or with a relative one, the state goes to
  # ~/.local/share/lorvane.
  for setting in "" relative/folder; do
    rm -rf "$tmp/home"
    HOME=$tmp/home XDG_DATA_HOME=$setting run "$tmp/empty" -ticks 10
    [ -f "$tmp/home/.local/share/lorvane/ti86.sta" ] || fail "XDG_DATA_HOME=\"$setting\": no state in ~/.local/share/lorvane: $(cat "$tmp/err")"
  done

  # A user data folder that cannot be made: the state stays in the
  # current folder, and the line says why.
  touch "$tmp/a-file"
  XDG_DATA_HOME=$tmp/a-file run "$tmp/here-state" -ticks 10
  [ $status -eq 0 ] || fail "an unusable XDG_DATA_HOME stops the run: $(cat "$tmp/err")"
  contains "keeping the state in the current folder" "$tmp/err"
  [ -f "$tmp/here-state/ti86.sta" ] || fail "the state is not in the current folder"

  # A folder that holds the data files is used for all of them, silently.
  mkdir -p "$tmp/own"
  cp "$data/lcd.pcx" "$data/ti86.rom" "$tmp/own/"
  XDG_DATA_HOME=$tmp/xdg-unused run "$tmp/own" -ticks 10
  [ $status -eq 0 ] || fail "the run in a data folder exits $status"
  [ ! -s "$tmp/err" ] || fail "the run in a data folder says: $(cat "$tmp/err")"
  [ -f "$tmp/own/ti86.sta" ] || fail "the state is not kept beside the data files"
  [ ! -e "$tmp/xdg-unused" ] || fail "the user data folder is made though unused"
  ;;

manual)
  page=$prefix/share/man/man1/lorvane.1
  MANWIDTH=80 man --warnings -l "$page" > "$tmp/page" 2> "$tmp/warnings" || fail "man -l fails"
  [ ! -s "$tmp/warnings" ] || fail "man -l warns: $(cat "$tmp/warnings")"
  # Every option of the usage text, with its help, is on the page.
  "$prefix/bin/lorvane" -h > "$tmp/usage"
  grep -E '^  [-/]' "$tmp/usage" | while read -r names; do
    first=${names%% *}
    first=${first%,}
    grep -qF -- "$first" "$tmp/page" || echo "$first"
  done > "$tmp/absent"
  [ ! -s "$tmp/absent" ] || fail "the manual page lacks $(tr '\n' ' ' < "$tmp/absent")"
  contains "the console debugger on the terminal" "$tmp/page"
  contains "XDG_DATA_HOME" "$tmp/page"
  ;;

deb)
  (cd "$build" && cpack -G DEB -B "$tmp/deb" > "$tmp/cpack.log" 2>&1) || fail "cpack: $(cat "$tmp/cpack.log")"
  deb=$(ls "$tmp"/deb/lorvane_*.deb 2> /dev/null | head -n 1)
  [ -n "$deb" ] || fail "cpack made no .deb"
  dpkg-deb -c "$deb" > "$tmp/contents"
  for f in ./usr/bin/lorvane ./usr/share/lorvane/lcd.pcx ./usr/share/lorvane/ti86.rom ./usr/share/man/man1/lorvane.1.gz; do
    contains "$f" "$tmp/contents"
  done
  dpkg-deb -f "$deb" Depends > "$tmp/depends"
  contains "libsdl2" "$tmp/depends"
  # The unpacked package runs where it lies.
  dpkg-deb -x "$deb" "$tmp/root"
  prefix=$tmp/root/usr
  XDG_DATA_HOME=$tmp/xdg run "$tmp/empty" -ticks 10
  [ $status -eq 0 ] || fail "the unpacked program exits $status: $(cat "$tmp/out" "$tmp/err")"
  contains "using the installed files in $tmp/root/usr/share/lorvane/" "$tmp/err"
  ;;
esac

if [ $failures -ne 0 ]; then
  echo "$part: $failures failed"
  exit 1
fi
echo "$part: passed"
