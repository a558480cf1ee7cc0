#!/usr/bin/env bash
# The wine of a test run and its slots (see common.sh).
#   slots.sh setup     takes down and removes every slot of the home, then
#                      sets the home up (env.sh setup): each run's slots start
#                      from a copy of this run's prefix
#   slots.sh teardown  takes the home and every slot of it down; the slots'
#                      folders go
set -eu
here=$(dirname "${BASH_SOURCE[0]}")
unset VANTREL_WINE_SLOT CTEST_RESOURCE_GROUP_COUNT CTEST_RESOURCE_GROUP_0 CTEST_RESOURCE_GROUP_0_WINE
. "$here/common.sh"

drop_slots() {
  local slot
  for slot in "$VANTREL_WINE_HOME"-slot[0-9]*; do
    [ -e "$slot" ] || continue
    if [ -d "$slot" ]; then
      VANTREL_WINE_HOME=$slot "$here/env.sh" teardown || true
      rm -rf "$slot"
    else
      rm -f "$slot"  # a slot's lock file
    fi
  done
}

case "${1:-}" in
  setup)
    drop_slots
    exec "$here/env.sh" setup
    ;;
  teardown)
    drop_slots
    exec "$here/env.sh" teardown
    ;;
  *)
    echo "usage: slots.sh setup|teardown" >&2
    exit 2
    ;;
esac
