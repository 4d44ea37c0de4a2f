#!/usr/bin/env bash
# The set-up commands' package step (setup/packages.sh): with everything in
# place it says nothing and installs nothing; a user who is not root gets
# the one apt-get line for what is missing, and nothing runs.
#
#   test_setup.sh SOURCE_DIR
set -uo pipefail
packages=$1/setup/packages.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Everything the build and the tests need is in place here.
"$packages" build test > "$tmp/out" 2>&1
status=$?
[ $status -eq 0 ] && [ ! -s "$tmp/out" ] || fail "with nothing to install: status $status, said: $(cat "$tmp/out")"

# As another user than root, with one package in place and one missing.
printf '# a list of the test'"'"'s own\ndemo  bash lorvane-no-such-package\n' > "$tmp/list"
chmod 644 "$tmp/list"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
LORVANE_PACKAGE_LIST=$tmp/list "${as_user[@]}" bash "$packages" demo > "$tmp/out" 2>&1
status=$?
[ $status -eq 1 ] || fail "not root, a missing package: status $status"
grep -qxF "apt-get update && apt-get install -y --no-install-recommends lorvane-no-such-package" "$tmp/out" ||
  fail "not root: no apt-get line for the missing package alone: $(cat "$tmp/out")"
grep -q "installing" "$tmp/out" && fail "not root, yet it installs"

# A group the list lacks is a mistake of the caller.
LORVANE_PACKAGE_LIST=$tmp/list "$packages" no-such-group > "$tmp/out" 2>&1
status=$?
[ $status -eq 2 ] || fail "an unknown group: status $status"

if [ $failures -ne 0 ]; then
  echo "setup: $failures failed"
  exit 1
fi
echo "setup: passed"
