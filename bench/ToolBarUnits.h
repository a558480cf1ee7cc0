// The units that a benchmark of toolbars, buttons and menus starts: the
// base's, GDI+, the menus' and the toolbars' runtime.
#pragma once

#include <vector>

#include "base/Units.h"
#include "ui/controls/menus/AdvMenuUtil.h"
#include "ui/draw/GdiPlus.h"
#include "ui/runtime/ToolBarRuntime.h"

// Starts them; false when one failed.
inline bool InitializeToolBarUnits() {
  std::vector<TUnitEntry> units = BaseUnits();
  units.push_back({L"GDIPlus", InitGdiplusUnit, FiniGdiplusUnit});
  units.push_back({L"AdvMenuUtil", InitMenuUtilsUnit, nullptr});
  units.push_back({L"AdvMenus", InitAdvMenusUnit, FiniAdvMenusUnit});
  for (const TUnitEntry& e : ToolBarRuntimeUnits()) units.push_back(e);
  return InitializeUnits(units);
}
