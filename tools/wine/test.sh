#!/usr/bin/env bash
# Runs one test program under the project's wine (run.sh) for ctest, and
# says how it ended when it ends badly.
#   test.sh PROGRAM [ARGS...]
# Every test program (the GoogleTest main and the fuzz runner) writes "test
# main: started" before anything else, and a closing line at its end
# (GoogleTest's summary, the fuzz runner's count of inputs). A program that
# ends without the first line never ran its own code: wine failed to start
# it (the wineserver busy or going, the loader failing). That is told apart,
# with wine's exit code and what wine printed, and the program is started
# once more; a second such end fails the test. A program that started and
# then ended without its closing line (a crash, an exit from inside a test)
# is named with its exit code and its last output line, and fails even with
# exit code 0: its tests did not all run. So is one that ended with a
# non-zero code after a closing line that reports no failure (a crash at the
# end). Otherwise the exit status is the program's.
set -u
here=$(dirname "${BASH_SOURCE[0]}")
name=$(basename "$1")
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# GoogleTest's closing line and its count of failed tests (a failed test's
# own "[  FAILED  ]" line comes before the end), or the fuzz runner's last
# line and its verdict.
closing='^\[==========\] [0-9]+ tests? from [0-9]+ test (suites?|cases?) ran\.|^[^ ]+: [0-9]+ inputs \([0-9]+ kept failures first\) in '
failed='^\[  FAILED  \] [0-9]+ tests?, listed below:|^[^ ]+: [0-9]+ inputs \(.*: FAILED$'

# What an exit code means when no test said why. Wine hands on the low byte
# of a Windows exit code (0xC0000005 ends as 5).
explain() {
  case "$1" in
    0) echo "a normal exit, or a crash that wine's debugger ended" ;;
    2) echo "run.sh found no display: the wine setup of this run is gone" ;;
    3) echo "abort or std::terminate (an exception nobody caught), or a unit of the test's start-up table failed to start" ;;
    5) echo "probably an access violation (0xC0000005)" ;;
    9) echo "probably a fail-fast exit (0xC0000409)" ;;
    53) echo "wine could not open the program or a DLL it needs (0xC0000135)" ;;
    126|127) echo "wine could not be run" ;;
    134) echo "wine aborted" ;;
    137) echo "killed (time-out or out of memory)" ;;
    139) echo "wine crashed (segmentation fault)" ;;
    253) echo "probably a stack overflow (0xC00000FD)" ;;
    *) echo "no meaning known to this script" ;;
  esac
}

# The program's last output line, and wine's report of a crash if it made
# one (its debugger's dump follows it).
last_line() {
  grep -v '^[[:space:]]*$' "$log" | tail -n 1
  grep -m 1 '^wine: Unhandled' "$log" | sed 's/^/; /'
}

# Whether the program wrote a line that matches the pattern (its lines end
# with a carriage return, as a Windows program's text output does).
said() { tr -d '\r' <"$log" | grep -q -E "$1"; }

# The places of event calls the program reached (VANTREL_EVENT_SITES, for
# the sweep) are written to a file of its own and added to the run's record
# whole, under a lock: programs that end at the same time in other wine
# slots do not mix their lines.
sites=${VANTREL_EVENT_SITES:-}
if [ -n "$sites" ]; then
  export VANTREL_EVENT_SITES="$log.sites"
  trap 'rm -f "$log" "$log.sites"' EXIT
fi
keep_sites() {
  [ -n "$sites" ] && [ -s "$log.sites" ] || return 0
  (flock 9 && cat "$log.sites" >>"$sites") 9>>"$sites.lock"
}

rc=0
for attempt in 1 2; do
  "$here/run.sh" "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  if grep -q '^test main: started' "$log"; then
    if ! said "$closing"; then
      echo "test.sh: $name started, then ended with exit code $rc ($(explain "$rc")) before its closing line; its last output line: $(last_line | tr -d '\n')" >&2
      [ "$rc" -ne 0 ] || rc=1
    elif [ "$rc" -ne 0 ] && ! said "$failed"; then
      echo "test.sh: $name ended with exit code $rc ($(explain "$rc")) after a closing line without failures; its last output line: $(last_line | tr -d '\n')" >&2
    fi
    keep_sites
    exit "$rc"
  fi
  echo "test.sh: $name ended with exit code $rc ($(explain "$rc")) before its main started (attempt $attempt of 2); wine printed $(wc -l <"$log") lines:" >&2
  tail -n 20 "$log" >&2
  [ "$attempt" -lt 2 ] && sleep 2
done
[ "$rc" -ne 0 ] || rc=1
exit "$rc"
