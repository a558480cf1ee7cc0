/*
 * Runs each listed unit's Init in order, stopping at the first one that raises and showing an
 * error box that names that unit. FinalizeUnits later runs Fini for the recorded units in reverse
 * order, swallowing any exception each one raises.
 */
#include "base/Units.h"

#include <exception>

#include "base/Dialogs.h"
#include "base/Forms.h"
#include "base/SysUtils.h"

namespace {
// Copies of the entries: the caller's list may end before FinalizeUnits.
std::vector<TUnitEntry> gInitialized;

void ShowStartupError(const wchar_t* unit, const String& message) {
  String text = String(L"Start-up failed in ") + unit + L": " + message;
  AppMessageBox(text, L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
}  // namespace

bool InitializeUnits(const std::vector<TUnitEntry>& units) {
  for (const TUnitEntry& u : units) {
    try {
      if (u.Init) u.Init();
    } catch (const Exception& e) {
      ShowStartupError(u.Name, e.Message());
      return false;
    } catch (const std::exception& e) {
      ShowStartupError(u.Name, AnsiToWide(e.what()));
      return false;
    } catch (...) {
      ShowStartupError(u.Name, L"unknown error");
      return false;
    }
    // A unit is recorded only after its Init returns, so a unit whose Init raised gets no Fini.
    gInitialized.push_back(u);
  }
  return true;
}

size_t InitializedUnitCount() { return gInitialized.size(); }

// Keeps the first KeepFirst units: with five recorded and KeepFirst 2, units 5, 4 and 3 finish in
// that order.
void FinalizeUnits(size_t KeepFirst) {
  while (gInitialized.size() > KeepFirst) {
    // A copy, because pop_back on the next line would leave a reference to the entry dangling.
    const TUnitEntry u = gInitialized.back();
    gInitialized.pop_back();
    try {
      if (u.Fini) u.Fini();
    } catch (...) {
      // Finalisation goes on with the remaining units.
    }
  }
}

const std::vector<TUnitEntry>& BaseUnits() {
  static const std::vector<TUnitEntry> units = {
      {L"Forms", InitGuiUnit, FiniGuiUnit},
  };
  return units;
}
