#!/usr/bin/env bash
# The player's exit status: 0 for a clean boot, 1 when the boot logged errors,
# 3 with a message when the data folder cannot be created.
#   exit_status_test.sh <player>
set -uo pipefail
player="$1"
tmp="$(mktemp -d)"
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
touch "$tmp/file"
mkdir "$tmp/locked" && chmod 0500 "$tmp/locked"
failed=0
# expected status, what stderr must say ("" for nothing), arguments
check() {
  local want="$1" says="$2"
  shift 2
  "$player" --frames 60 --fps 240 --quiet "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  if [ "$got" -ne "$want" ] || { [ -n "$says" ] && ! grep -q "$says" "$tmp/err"; }; then
    echo "FAIL: $* -> status $got (want $want)"; cat "$tmp/out" "$tmp/err"; failed=1
  fi
}
check 0 "" --data "$tmp/data"
check 1 "" --data "$tmp/data2" --content "$tmp/no-content"
check 3 "cannot create the data folder .*file/sub: Not a directory" --data "$tmp/file/sub"
if [ "$(id -u)" -ne 0 ]; then
  check 3 "cannot create the data folder .*locked/sub: Permission denied" --data "$tmp/locked/sub"
fi
exit "$failed"
