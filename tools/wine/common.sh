# Shared settings of the wine harness; sourced by the scripts beside it.
# VANTREL_WINE_HOME: the folder that holds the prefix and the run state
# (default: <build>/wine, the build folder taken from VANTREL_BUILD_DIR).

: "${VANTREL_BUILD_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}"
: "${VANTREL_WINE_HOME:=$VANTREL_BUILD_DIR/wine}"
export VANTREL_BUILD_DIR VANTREL_WINE_HOME

# A test that ctest runs beside others (./vantrel.sh test hands out wine
# slots: CTEST_RESOURCE_GROUP_0_WINE="id:N,slots:1") runs in the wine of
# its slot. Slot 0 is the home above; slot N is the home "<home>-slotN",
# made on first use from a copy of slot 0's prefix, with an Xvfb and a
# wineserver of its own (tools/wine/slots.sh removes them all). What a
# program leaves in its slot's prefix (registry, files) stays for the
# programs after it, as in a single home.
if [ -z "${VANTREL_WINE_SLOT:-}" ] && [ -n "${CTEST_RESOURCE_GROUP_0_WINE:-}" ]; then
  VANTREL_WINE_SLOT=${CTEST_RESOURCE_GROUP_0_WINE#id:}
  VANTREL_WINE_SLOT=${VANTREL_WINE_SLOT%%,*}
  export VANTREL_WINE_SLOT
  if [ "$VANTREL_WINE_SLOT" != 0 ]; then
    slot_base=$VANTREL_WINE_HOME
    VANTREL_WINE_HOME="$slot_base-slot$VANTREL_WINE_SLOT"
    export VANTREL_WINE_HOME
    # Made once, by whichever program of the slot comes first.
    (
      flock 9
      state="$VANTREL_WINE_HOME/state.env"
      if [ -f "$state" ]; then
        XVFB_PID=''
        # shellcheck disable=SC1090
        . "$state"
        [ -n "$XVFB_PID" ] && [ -d "/proc/$XVFB_PID" ] && exit 0
      fi
      # The servers that setup leaves running must not hold the lock.
      "$(dirname "${BASH_SOURCE[0]}")/env.sh" teardown >/dev/null 2>&1 9>&- || true
      rm -rf "$VANTREL_WINE_HOME"
      mkdir -p "$VANTREL_WINE_HOME"
      cp -a "$slot_base/prefix" "$VANTREL_WINE_HOME/prefix" &&
        "$(dirname "${BASH_SOURCE[0]}")/env.sh" setup >/dev/null 9>&-
    ) 9>"$slot_base-slot$VANTREL_WINE_SLOT.lock" ||
      echo "common.sh: wine slot $VANTREL_WINE_SLOT could not be made in $VANTREL_WINE_HOME" >&2
  fi
fi

if [ -x /usr/lib/wine/wine64 ]; then
  WINE_BIN=/usr/lib/wine/wine64
  WINESERVER_BIN=/usr/lib/wine/wineserver
else
  WINE_BIN=$(command -v wine64 || command -v wine)
  WINESERVER_BIN=$(command -v wineserver)
fi

export WINEPREFIX="${WINEPREFIX_OVERRIDE:-$VANTREL_WINE_HOME/prefix}"
export WINEARCH=win64
export WINEDEBUG="${VANTREL_WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# WinINet would send the programs' requests to a proxy named in the
# environment: tests and runs talk to their own servers only.
unset http_proxy https_proxy ftp_proxy all_proxy HTTP_PROXY HTTPS_PROXY FTP_PROXY ALL_PROXY
STATE_FILE="$VANTREL_WINE_HOME/state.env"
# The version of the prefix layout made by env.sh; raise it when that changes.
PREFIX_VERSION=4
