#!/usr/bin/env bash
# Installs the missing Debian packages of the groups named on the command
# line (setup/packages.txt lists them). As root it runs apt-get; otherwise
# it prints the one line to run as root and fails, so that nothing goes on
# half equipped. Says nothing when every package is in place.
#
#   setup/packages.sh build test
set -euo pipefail
list="${LORVANE_PACKAGE_LIST:-$(dirname "$0")/packages.txt}"

if ! command -v dpkg-query > /dev/null; then
  echo "setup: the packages are Debian's: dpkg-query and apt-get are needed" >&2
  exit 1
fi

wanted=()
for group in "$@"; do
  line=$(grep -E "^$group[[:space:]]" "$list") || {
    echo "setup: $list has no group \"$group\"" >&2
    exit 2
  }
  read -r -a words <<< "$line"
  wanted+=("${words[@]:1}")
done

missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2> /dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these Debian packages are missing: ${missing[*]}" >&2
  echo "setup: install them as root with this line, then run the command again:" >&2
  echo "apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
