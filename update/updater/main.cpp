#include <windows.h>

#include "base/SysUtils.h"
#include "update/common/Leftovers.h"
#include "update/updater/Updater.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    // With its administrator rights the updater writes nothing into the
    // user's folders: it reads the list of leftovers and leaves its own to
    // the system's delete at the next start.
    WriteLeftoverList(false);
    return RunUpdater(SplitUpdaterArguments(GetCommandLineW()));
  } catch (...) {
    return 2;
  }
}
