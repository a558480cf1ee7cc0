// The list window's request for a row's tip, shared by the tests of the
// platform's list view and of the styled one.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Forms.h"
#include "base/ListView.h"

// Sends the request of List's window for the tip of window row Index, as
// the platform does, to the form that hands it to List; the tip comes back
// in Buffer (Size characters).
inline void RequestRowTip(TCustomForm* Form, HWND List, int Index, wchar_t* Buffer, int Size) {
  NMLVGETINFOTIPW nm{};
  nm.hdr.hwndFrom = List;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(List));
  nm.hdr.code = LVN_GETINFOTIPW;
  nm.iItem = Index;
  nm.pszText = Buffer;
  nm.cchTextMax = Size;
  SendMessageW(Form->Handle(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Asks List's window for the tip of its second row (List must have two
// rows and be shown on Form), with a buffer of 64 and of 5 characters: the
// request reaches OnInfoTip with that row, and the tip it answers goes back
// into the buffer, cut to its size.
template <class TList>
void ExpectTipRequestsAskOnInfoTip(TCustomForm* Form, TList* List) {
  std::vector<std::pair<TObject*, TListItem*>> asked;
  List->OnInfoTip = [&](TObject* Sender, TListItem* Item, String& Tip) {
    asked.emplace_back(Sender, Item);
    Tip = L"tip of " + Item->Caption();
  };
  struct Case {
    int Size;
    const wchar_t* Tip;
  } cases[] = {{64, L"tip of Bob"}, {5, L"tip "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    asked.clear();
    wchar_t buffer[64] = L"unchanged";
    RequestRowTip(Form, List->Handle(), 1, buffer, c.Size);
    EXPECT_EQ(asked, (std::vector<std::pair<TObject*, TListItem*>>{{List, List->Items()->Item(1)}}));
    EXPECT_EQ(String(buffer), c.Tip);
  }
  List->OnInfoTip = nullptr;
}
