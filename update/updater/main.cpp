#include <windows.h>

#include "base/SysUtils.h"
#include "update/common/Leftovers.h"
#include "update/updater/Updater.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    // With its administrator rights the updater never writes the list of
    // leftovers, which lies in the user's own folder: it only reads it,
    // and leaves its own leftovers to the system's delete at the next
    // start.
    WriteLeftoverList(false);
    return RunUpdater(SplitUpdaterArguments(GetCommandLineW()));
  } catch (...) {
    return 2;
  }
}
