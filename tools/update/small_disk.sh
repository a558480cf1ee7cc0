#!/usr/bin/env bash
# Runs a test program with a small file system of its own, for the faults
# of a full disk.
#   small_disk.sh SIZE_KIB PROGRAM [ARGS...]
# Mounts a tmpfs of SIZE_KIB KiB in a new folder beside PROGRAM (so that it
# lies in the program's own folder), passes its Windows path (through
# wine's drive Z:) in VANTREL_SMALL_DISK, runs PROGRAM through
# tools/wine/test.sh, and unmounts and removes the folder however the
# program ends. Mounting needs root; without it the run fails and says so.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
size=$1
shift
dir=$(mktemp -d "$(cd "$(dirname "$1")" && pwd)/small_disk.XXXXXX") || exit 1
mounted=0
cleanup() {
  if [ "$mounted" = 1 ]; then
    umount "$dir" 2>/dev/null || umount -l "$dir" 2>/dev/null
  fi
  rmdir "$dir" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if ! mount -t tmpfs -o "size=${size}k,mode=0777" vantrel_small_disk "$dir"; then
  echo "small_disk.sh: no small file system could be mounted at $dir (mounting needs root)" >&2
  exit 1
fi
mounted=1
VANTREL_SMALL_DISK="Z:$(printf '%s' "$dir" | tr / '\\')"
export VANTREL_SMALL_DISK
"$here/../wine/test.sh" "$@"
rc=$?
exit "$rc"
