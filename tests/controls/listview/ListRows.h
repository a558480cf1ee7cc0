// The rows of a list view as its items hold them and as its window shows
// them, and a paint of it that its drawing handlers may upset; shared by
// the tests of the platform's list view and of the advanced one.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include <gtest/gtest.h>

#include "base/ListView.h"
#include "base/Object.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"

// The text that the list's window shows in a cell.
inline String WindowText(TCustomListView* List, int Item, int Column) {
  wchar_t buf[256] = {0};
  LVITEMW it{};
  it.iSubItem = Column;
  it.pszText = buf;
  it.cchTextMax = 256;
  SendMessageW(List->Handle(), LVM_GETITEMTEXTW, static_cast<WPARAM>(Item), reinterpret_cast<LPARAM>(&it));
  return buf;
}

// The captions of the list's items, in order.
inline std::vector<String> Captions(TCustomListView* List) {
  std::vector<String> v;
  for (int i = 0; i < List->Items()->Count(); ++i) v.push_back(List->Items()->Item(i)->Caption());
  return v;
}

// The captions of the window's rows, in order.
inline std::vector<String> WindowCaptions(TCustomListView* List) {
  std::vector<String> v;
  const int n = static_cast<int>(SendMessageW(List->Handle(), LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) v.push_back(WindowText(List, i, 0));
  return v;
}

// Paints the list, its window or into a bitmap: no access violation (also
// none that the platform's list swallows), no frame left on the stack
// once the paint has ended, and no exception told to the application's
// handler (Reported, from TReportedExceptions).
inline void PaintWithoutFault(TCustomListView* List, bool IntoBitmap, const std::vector<String>& Reported) {
  TFaultWatch faults;
  if (IntoBitmap)
    PaintToBitmap(List)->Free();
  else
    RedrawWindow(List->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(faults.Faults(), 0);
  EXPECT_EQ(dispatch_frames::Depth(), 0);
  EXPECT_EQ(Reported, std::vector<String>{});
}
