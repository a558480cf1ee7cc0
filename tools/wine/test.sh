#!/usr/bin/env bash
# Runs one test program under the project's wine (run.sh) for ctest, and
# says how it ended when it ends badly.
#   test.sh PROGRAM [ARGS...]
# The test main writes "test main: started" before anything else. A program
# that ends without that line never ran its own code: wine failed to start
# it (the wineserver busy or going, the loader failing). That is told apart,
# with wine's exit code and what wine printed, and the program is started
# once more; a second such end fails the test. A program that started and
# then ended with a non-zero code but without GoogleTest's summary (a crash,
# an exit from inside a test) is named with its exit code and its last
# output line. The exit status is the program's.
set -u
here=$(dirname "${BASH_SOURCE[0]}")
name=$(basename "$1")
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# What an exit code means when no test said why.
explain() {
  case "$1" in
    2) echo "run.sh found no display: the wine setup of this run is gone" ;;
    3) echo "a unit of the test's start-up table failed to start" ;;
    5) echo "probably an access violation (0xC0000005)" ;;
    53) echo "wine could not open the program or a DLL it needs (0xC0000135)" ;;
    126|127) echo "wine could not be run" ;;
    134) echo "the program aborted (std::terminate or abort)" ;;
    137) echo "killed (time-out or out of memory)" ;;
    *) echo "no meaning known to this script" ;;
  esac
}

rc=0
for attempt in 1 2; do
  "$here/run.sh" "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  if grep -q '^test main: started' "$log"; then
    if [ "$rc" -ne 0 ] && ! grep -q -E '^\[  (PASSED|FAILED)  \]' "$log"; then
      echo "test.sh: $name started, then ended with exit code $rc ($(explain "$rc")) without the tests' summary; its last output line: $(grep -v '^[[:space:]]*$' "$log" | tail -n 1)" >&2
    fi
    exit "$rc"
  fi
  echo "test.sh: $name ended with exit code $rc ($(explain "$rc")) before its main started (attempt $attempt of 2); wine printed $(wc -l <"$log") lines:" >&2
  tail -n 20 "$log" >&2
  [ "$attempt" -lt 2 ] && sleep 2
done
[ "$rc" -ne 0 ] || rc=1
exit "$rc"
