/*
 * Keeps a check list box's rows (text, attached object, check and enabled flags) in
 * TCheckListBoxStrings and mirrors each change into the owner-drawn list box window when one
 * exists; without a window it only adjusts the saved selection. Inserts, deletes and clears run
 * OnChanging and OnChange inside a frame of the owning box, so a handler that frees the box ends
 * the work there. The box paints each row itself, a check box and then the text. A click near the
 * box, or Space on the selected row, toggles an enabled row and fires OnClickCheck.
 */
#include "base/CheckListBox.h"

#include <windowsx.h>

#include "base/ListBox.h"

namespace {

// The box is 13 pixels square with a 2-pixel margin, so a row is never shorter than 13 + 2 * 2 =
// 17 pixels.
constexpr int kCheckSize = 13;
constexpr int kCheckMargin = 2;

}  // namespace

// ---------------------------------------------------------------------------
// TCheckListBoxStrings

TCheckListBoxStrings::TItem& TCheckListBoxStrings::At(int Index) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

const TCheckListBoxStrings::TItem& TCheckListBoxStrings::At(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

int TCheckListBoxStrings::AddObject(const String& S, TObject* AObject) {
  // Where the row went: a handler of the change may free the strings with
  // their box, or add or take rows.
  int at = -1;
  // at keeps -1 when the frame ends before InsertAt returns, which is what a caller sees when a
  // handler freed the box.
  InOwnFrame(FOwner, [&] { at = InsertAt(kAtEnd, S, AObject); });
  dispatch_frames::Resume();
  return at;
}

// A change runs OnChanging and OnChange, whose handlers may free the
// owner and these strings with it: it runs as a frame of the owner.
void TCheckListBoxStrings::InsertObject(int Index, const String& S, TObject* AObject) {
  // Index == Count() appends; the bound is checked again inside InsertAt, because OnChanging may
  // add or take rows.
  if (Index < 0 || Index > Count()) IndexError(Index);
  InOwnFrame(FOwner, [&] { InsertAt(Index, S, AObject); });
  dispatch_frames::Resume();
}

// kAtEnd is resolved only after OnChanging: with 3 rows and a handler that adds one, the new row
// goes to index 4.
int TCheckListBoxStrings::InsertAt(int Index, const String& S, TObject* AObject) {
  if (OnChanging) OnChanging(this);
  // The handler may have added or taken rows: a row added goes at the end
  // as the rows stand now, and a place past it is an index error.
  if (Index == kAtEnd)
    Index = Count();
  else if (Index > Count())
    IndexError(Index);
  TItem item;
  item.S = S;
  item.Object = AObject;
  FItems.insert(FItems.begin() + Index, item);
  // The window shifts its own selection; with no window, a row landing at or above the saved
  // selection moves it down, so selected 2 with an insert at 1 gives 3.
  if (FOwner->HandleAllocated())
    SendMessageW(FOwner->Handle(), LB_INSERTSTRING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str()));
  else if (FOwner->FItemIndex >= Index)
    ++FOwner->FItemIndex;
  if (OnChange) OnChange(this);
  return Index;
}

void TCheckListBoxStrings::Delete(int Index) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  InOwnFrame(FOwner, [&] {
    if (OnChanging) OnChanging(this);
    if (Index >= Count()) IndexError(Index);  // the handler took rows away
    FItems.erase(FItems.begin() + Index);
    // With no window, deleting the selected row clears the saved selection, and a deletion above
    // it moves it up one.
    if (FOwner->HandleAllocated())
      SendMessageW(FOwner->Handle(), LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    else if (FOwner->FItemIndex == Index)
      FOwner->FItemIndex = -1;
    else if (FOwner->FItemIndex > Index)
      --FOwner->FItemIndex;
    if (OnChange) OnChange(this);
  });
  dispatch_frames::Resume();
}

void TCheckListBoxStrings::Clear() {
  InOwnFrame(FOwner, [&] {
    if (OnChanging) OnChanging(this);
    FItems.clear();
    // The saved selection is reset even when a window exists, so a later SaveWindowState or
    // CreateWnd cannot bring back a row that is gone.
    FOwner->FItemIndex = -1;
    if (FOwner->HandleAllocated()) SendMessageW(FOwner->Handle(), LB_RESETCONTENT, 0, 0);
    if (OnChange) OnChange(this);
  });
  dispatch_frames::Resume();
}

String TCheckListBoxStrings::Get(int Index) const { return At(Index).S; }

void TCheckListBoxStrings::Put(int Index, const String& S) {
  // At checks the index first; a rename runs no OnChanging or OnChange, and the row's check and
  // enabled flags stay.
  At(Index).S = S;
  if (FOwner->HandleAllocated()) {
    // The list box has no replace message, so the row is deleted and inserted again; the selection
    // is read first and put back if it was this row.
    int selected = FOwner->ItemIndex();
    SendMessageW(FOwner->Handle(), LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    SendMessageW(FOwner->Handle(), LB_INSERTSTRING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str()));
    if (selected == Index) FOwner->SetItemIndex(Index);
  }
}

TPersistent* TCheckListBoxStrings::GetOwner() { return FOwner; }

TObject* TCheckListBoxStrings::GetObject(int Index) const { return At(Index).Object; }

void TCheckListBoxStrings::PutObject(int Index, TObject* AObject) { At(Index).Object = AObject; }

// ---------------------------------------------------------------------------
// TCheckListBox

TCheckListBox::TCheckListBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {TControlStyleItem::csSetCaption, TControlStyleItem::csDoubleClicks};
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  SetColor(clWindow);
  FItems = new TCheckListBoxStrings(this);
}

void TCheckListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, L"LISTBOX");
  Params.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCheckListBox::CreateWnd() {
  TWinControl::CreateWnd();
  // The row height goes to the new window first, then the rows in order and the saved selection,
  // restoring what SaveWindowState read before the old window went.
  SendMessageW(FHandle, LB_SETITEMHEIGHT, 0, ItemHeight());
  for (const auto& item : FItems->FItems)
    SendMessageW(FHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.S.c_str()));
  if (FItemIndex >= 0) SendMessageW(FHandle, LB_SETCURSEL, static_cast<WPARAM>(FItemIndex), 0);
}

void TCheckListBox::SaveWindowState() {
  FItemIndex = ItemIndex();
  TWinControl::SaveWindowState();
}

// The font's line height plus 2, but never under the 17 pixels the check box needs.
int TCheckListBox::ItemHeight() { return Max<int>(FontLineHeight(FFont) + 2, kCheckSize + 2 * kCheckMargin); }

int TCheckListBox::ItemIndex() {
  if (!FHandle) return FItemIndex;
  return static_cast<int>(SendMessageW(FHandle, LB_GETCURSEL, 0, 0));
}

void TCheckListBox::SetItemIndex(int Value) {
  // Any value outside -1..Count()-1 becomes -1, so no row is selected.
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  if (FHandle) SendMessageW(FHandle, LB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

void TCheckListBox::InvalidateItem(int Index) {
  if (!FHandle) return;
  RECT r{};
  // Only the row's rectangle is repainted; an index the window does not have returns LB_ERR and
  // nothing is invalidated.
  if (SendMessageW(FHandle, LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
    InvalidateRect(FHandle, &r, FALSE);
}

void TCheckListBox::SetChecked(int Index, bool Value) {
  auto& item = FItems->At(Index);
  if (item.Checked == Value) return;
  item.Checked = Value;
  InvalidateItem(Index);
}

void TCheckListBox::SetItemEnabled(int Index, bool Value) {
  auto& item = FItems->At(Index);
  if (item.Enabled == Value) return;
  item.Enabled = Value;
  InvalidateItem(Index);
}

int TCheckListBox::ItemAtPos(const TPoint& Pos) { return ListBoxItemAtPos(FHandle, Pos, FItems->Count()); }

TRect TCheckListBox::CheckRect(int Index) {
  RECT r{};
  if (FHandle) SendMessageW(FHandle, LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
  // The box is centred vertically: a row from 0 to 20 gives a top of (20 - 13) / 2 = 3. With no
  // window the rectangle stays all zero.
  int top = r.top + (r.bottom - r.top - kCheckSize) / 2;
  return Bounds(r.left + kCheckMargin, top, kCheckSize, kCheckSize);
}

void TCheckListBox::ClickCheck() {
  const bool lives = InOwnFrame(this, [this] {
    if (OnClickCheck) OnClickCheck(this);
  });
  // When a handler freed the box, nothing of it is touched after OnClickCheck.
  if (!lives) return;
  ProgramDoor({this});
}

void TCheckListBox::ToggleByUser(int Index) {
  // Out-of-range indexes return early, including -1 from Space with no selection, and so do
  // disabled rows. SetChecked fires nothing, so the event comes only from ClickCheck.
  if (Index < 0 || Index >= FItems->Count() || !FItems->At(Index).Enabled) return;
  SetChecked(Index, !Checked(Index));
  ClickCheck();
}

void TCheckListBox::DrawItem(const DRAWITEMSTRUCT& Item) {
  // The system passes -1 as the item id when the list is empty; any id outside the rows draws
  // nothing.
  if (static_cast<int>(Item.itemID) < 0 || static_cast<int>(Item.itemID) >= FItems->Count()) return;
  const auto& item = FItems->At(static_cast<int>(Item.itemID));
  HDC dc = Item.hDC;
  RECT r = Item.rcItem;
  bool selected = (Item.itemState & ODS_SELECTED) != 0;
  HBRUSH back = CreateSolidBrush(ColorToRGB(selected ? clHighlight : FColor));
  FillRect(dc, &r, back);
  DeleteObject(back);
  RECT box{r.left + kCheckMargin, r.top + (r.bottom - r.top - kCheckSize) / 2, 0, 0};
  box.right = box.left + kCheckSize;
  box.bottom = box.top + kCheckSize;
  UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
  if (item.Checked) state |= DFCS_CHECKED;
  // The box greys when either the row or the whole control is disabled, and so does the text.
  if (!item.Enabled || !FEnabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  RECT text = r;
  text.left = box.right + 2 * kCheckMargin;
  HGDIOBJ oldFont = SelectObject(dc, FFont->Handle());
  int oldMode = SetBkMode(dc, TRANSPARENT);
  TColor fore = selected ? clHighlightText : (item.Enabled && FEnabled ? FFont->Color() : clGrayText);
  COLORREF oldColor = SetTextColor(dc, ColorToRGB(fore));
  DrawTextW(dc, item.S.c_str(), static_cast<int>(item.S.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  // The device context gets its old colour, mode and font back, in reverse order of setting.
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  if (Item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

void TCheckListBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam)->itemHeight = static_cast<UINT>(ItemHeight());
      Message.Result = 1;
      return;
    case CN_DRAWITEM:
      DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam));
      Message.Result = 1;
      return;
    case CN_COMMAND:
      // A selection change, by mouse or keyboard, runs Click.
      if (HIWORD(Message.WParam) == LBN_SELCHANGE) Click();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      // The row is found before the default handling of the press. The toggle needs a press left
      // of the box's right edge plus the margin: with the box at x 2 to 15, any x below 17
      // toggles.
      int index = ItemAtPos(p);
      TWinControl::Dispatch(Message);
      if (index >= 0 && p.x < CheckRect(index).right + kCheckMargin) ToggleByUser(index);
      return;
    }
    case WM_CHAR:
      if (Message.WParam == L' ') {
        // Space toggles the selected row and is not passed on; every other character goes to the
        // default handling.
        ToggleByUser(ItemIndex());
        return;
      }
      break;
    default:
      break;
  }
  TWinControl::Dispatch(Message);
}
