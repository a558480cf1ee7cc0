// The advanced list view's input: list and header notifications, clicks,
// selection and check boxes, links and anchors, row dragging, cell keys,
// clipboard keys, scrolling and its hint; in-place cell editing and the
// header's filter bar.
#include "ui/controls/listview/AdvListView.h"

#include <commctrl.h>
#include <windowsx.h>

#include "base/Forms.h"
#include "base/ImgList.h"
#include "base/Hints.h"
#include "base/SharedResources.h"
#include "base/Shell.h"
#include "ui/draw/HtmlRender.h"

namespace {

constexpr TCursor kLinkCursor = 8019;
constexpr UINT_PTR kListTimer = 1222;

bool Has(const String& Text, const wchar_t* Sub) { return Text.find(Sub) != String::npos; }

// The open in-place editor's previous procedure and its cell; one edit is
// open at a time.
WNDPROC gEditProc = nullptr;
RECT gEditRect{};

LRESULT CALLBACK SubItemEditWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TDispatchBoundary boundary;  // called by the platform: no control's code ends here
  if (Msg == WM_WINDOWPOSCHANGING) {
    auto* wp = reinterpret_cast<WINDOWPOS*>(LParam);
    wp->x = gEditRect.left;
    wp->y = gEditRect.top;
    wp->cx = gEditRect.right - gEditRect.left;
    wp->cy = gEditRect.bottom - gEditRect.top;
  }
  return CallWindowProcW(gEditProc ? gEditProc : DefWindowProcW, Wnd, Msg, WParam, LParam);
}

bool IsCode(UINT Code, UINT A, UINT W) { return Code == A || Code == W; }

}  // namespace

// ---------------------------------------------------------------------------
// Message routing

void TAdvListView::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_DESTROY:
      if (FListTimerID != -1) KillTimer(Handle(), kListTimer);
      FListTimerID = -1;
      if (FRichEdit) FreeAndNil(FRichEdit);
      // The hint is owned by the form, not by the list: it goes with the
      // list's window, or a list made again would leave one behind.
      if (FScrollHintWnd && IsWindow(FScrollHintWnd)) DestroyWindow(FScrollHintWnd);
      FScrollHintWnd = nullptr;
      break;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      if (dis && dis->CtlType == ODT_HEADER) {
        DrawHeaderItem(*dis);
        Message.Result = 1;
        return;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
      if (hdr && HandleAllocated() && hdr->hwndFrom == HeaderHandle()) {
        HeaderNotify(Message);
        return;
      }
      break;
    }
    case WM_PAINT:
      if (FColumnSize->Stretch()) StretchRightColumn();
      break;
    case WM_MOUSELEAVE:
      TCustomListView::WndProc(Message);
      // A drag, and a swallowed press, end where the pointer leaves.
      EndRowDrag();
      FSwallowedRow = TObjectRef<TListItem>();
      FSwallowedColumn = -1;
      return;
    default:
      break;
  }
  TCustomListView::WndProc(Message);
}

void TAdvListView::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
      HandleLButtonDown(Message);
      return;
    case WM_LBUTTONUP:
      HandleLButtonUp(Message);
      return;
    case WM_MOUSEMOVE:
      if (!FAllowSelection) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_KEYDOWN:
      HandleKeyDown(Message);
      return;
    case WM_VSCROLL:
      HandleVScroll(Message);
      return;
    case WM_HSCROLL:
      DefaultHandler(Message);
      return;
    case WM_TIMER:
      if (Message.WParam == kListTimer) {
        ListTimer();
        Message.Result = 0;
        return;
      }
      break;
    case CM_HINTSHOW: {
      // With AutoHint the cell under the pointer gives the hint, or none.
      auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
      Message.Result = 0;
      if (info && info->HintControl == this && FAutoHint) {
        TPoint pos;
        String text = BuildCellHint(info->CursorPos, pos);
        if (text.empty()) {
          Message.Result = 1;
        } else {
          info->HintStr = text;
          info->HintPos = pos;
        }
      }
      return;
    }
    case WM_SIZE: {
      int sortColumn = FSortColumn;
      TCustomListView::Dispatch(Message);
      ShowSortIndicator(sortColumn);
      if (FColumnSize->Stretch()) StretchRightColumn();
      return;
    }
    default:
      break;
  }
  TCustomListView::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// List notifications

void TAdvListView::CNNotify(TMessage& Message) {
  auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
  UINT code = hdr->code;
  if (IsCode(code, LVN_ENDLABELEDITA, LVN_ENDLABELEDITW)) {
    EndLabelEdit(Message);
    return;
  }
  if (IsCode(code, LVN_GETINFOTIPA, LVN_GETINFOTIPW)) {
    Message.Result = 1;
    auto* nm = reinterpret_cast<NMLVGETINFOTIPW*>(hdr);
    if (OnInfoTip && code == LVN_GETINFOTIPW) {
      // A row that is no item's (a stand-in) has an empty tip.
      String tip;
      if (TListItem* item = ItemFromNotify(nm->iItem, nm->lParam)) OnInfoTip(this, item, tip);
      if (nm->pszText && nm->cchTextMax > 0) {
        size_t n = Min(tip.size(), static_cast<size_t>(nm->cchTextMax - 1));
        tip.copy(nm->pszText, n);
        nm->pszText[n] = 0;
      }
    }
    return;
  }
  if (code == LVN_ITEMCHANGED) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    const bool selected = (nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) && nm->iItem >= 0;
    // The row by what it is (a stand-in row is none: no item's): the base's
    // handlers (Change, OnSelectItem) may take rows out. It is told where it
    // stands then, and not once it went.
    TObjectRef<TListItem> row(selected ? ItemFromNotify(nm->iItem, nm->lParam) : nullptr);
    if (!FBlockSelection) TCustomListView::CNNotify(Message);
    if (!row) return;
    const int at = RowIndex(row, nm->iItem);
    if (at >= 0) ItemSelected(at);
    return;
  }
  if (code == NM_CLICK || code == NM_RCLICK) {
    ClickNotify(Message);
    return;
  }
  if (IsCode(code, LVN_BEGINLABELEDITA, LVN_BEGINLABELEDITW)) {
    BeginLabelEdit(Message);
    return;
  }
  TCustomListView::CNNotify(Message);
  switch (code) {
    case LVN_BEGINDRAG: {
      // Only now is the pressed row dragged: a press alone is no drag. The
      // row is the one the platform drags (a press while a cell's editor
      // was open found no row of its own), kept by what it is until the
      // drop.
      auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
      if (FRowPressed && nm->iItem >= 0 && nm->iItem < Items()->Count()) {
        FDraggedRow = TObjectRef<TListItem>(Items()->Item(nm->iItem));
        FRowDragBegun = true;
      }
      Repaint();
      return;
    }
    default:
      return;
  }
}

void TAdvListView::ClickNotify(TMessage& Message) {
  auto* nm = reinterpret_cast<NMITEMACTIVATE*>(Message.LParam);
  UINT code = nm->hdr.code;
  POINT at = nm->ptAction;
  int item = -1, sub = nm->iSubItem;
  // Each handler may free the list: its dispatch frame ends it then
  // (base/Object.h).
  TCustomListView::CNNotify(Message);
  if (!GetIndexAtPoint(at.x, at.y, item, sub)) item = -1;
  if (code == NM_RCLICK) {
    DoRightClickCell(item, sub);
    return;
  }
  // The click is done here, not once more on the release.
  FSwallowedRow = TObjectRef<TListItem>();
  FSwallowedColumn = -1;
  // The clicked row by what it is: OnLeftClickCell may take it out, and the
  // link of the row that then stands under the point is none of this
  // click's.
  TObjectRef<TListItem> row(item >= 0 ? Items()->Item(item) : nullptr);
  DoLeftClickCell(item, sub);
  ClickAt(at.x, at.y, row);
}

// ---------------------------------------------------------------------------
// Header notifications

void TAdvListView::HeaderNotify(TMessage& Message) {
  auto* nm = reinterpret_cast<NMHEADERW*>(Message.LParam);
  UINT code = nm->hdr.code;
  int item = nm->iItem;
  bool beginTrack = IsCode(code, HDN_BEGINTRACKA, HDN_BEGINTRACKW);
  bool endTrack = IsCode(code, HDN_ENDTRACKA, HDN_ENDTRACKW);
  // The sized column by what it is: OnEndColumnTrack may take columns out,
  // and OnColumnSized is then told of the column where it stands, or not
  // at all once it went.
  TObjectRef<TListColumn> column(endTrack && item >= 0 && item < Columns()->Count() ? Columns()->Items(item)
                                                                                    : nullptr);
  if (IsCode(code, HDN_ITEMCHANGINGA, HDN_ITEMCHANGINGW) && item == FRefusedWidthItem) {
    FRefusedWidthItem = -1;
    Message.Result = TRUE;
    return;
  }
  FRefusedWidthItem = -1;
  if (beginTrack && OnStartColumnTrack) {
    bool allow = true;
    OnStartColumnTrack(this, item, allow);
    Message.Result = allow ? FALSE : TRUE;
    return;
  }
  if (endTrack && OnEndColumnTrack) {
    FHeaderTracking = false;
    OnEndColumnTrack(this, item);
  }
  if (code == NM_RCLICK) {
    HDHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ::ScreenToClient(nm->hdr.hwndFrom, &hit.pt);
    hit.pt.x += GetScrollPos(Handle(), SB_HORZ);
    int at = static_cast<int>(SendMessageW(nm->hdr.hwndFrom, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (OnColumnRClick) OnColumnRClick(this, at >= 0 ? at : hit.iItem);
  }
  TCustomListView::Dispatch(Message);
  int n = Columns()->Count();
  if (beginTrack) {
    FHeaderTracking = true;
  } else if (endTrack) {
    FHeaderTracking = false;
    ShowSortIndicator(FSortColumn);
    SetHeaderOwnerDraw(FHeaderOwnerDraw);
    for (int i = 0; i < n; ++i) ApplyColumnAlignment(i);
    const int sized = column ? ColumnIndex(column) : item;
    if (OnColumnSized && (sized >= 0 || !column)) OnColumnSized(this, sized);
    SetHeaderOwnerDraw(FHeaderOwnerDraw);
    ShowSortIndicator(FSortColumn);
    for (int i = 0, count = Columns()->Count(); i < count; ++i) ApplyColumnAlignment(i);
    // OnEndColumnTrack or OnColumnSized took the tracked column out: the
    // header's change of the item's width, which follows the end of the
    // track, would give the width to the column that took its place.
    if (column && ColumnIndex(column) < 0) FRefusedWidthItem = item;
  } else if (IsCode(code, HDN_DIVIDERDBLCLICKA, HDN_DIVIDERDBLCLICKW) ||
             (IsCode(code, HDN_ITEMCHANGEDA, HDN_ITEMCHANGEDW) && !FHeaderTracking)) {
    FHeaderTracking = true;
    // Every column: the platform may have written any item's format anew.
    for (int i = 0; i < n; ++i) SetHeaderItemFormat(i);
    if (FDetailView->Visible()) Invalidate();
    ShowSortIndicator(FSortColumn);
    FHeaderTracking = false;
  } else if (code == HDN_FILTERCHANGE) {
    if (OnFilterChange) OnFilterChange(this, item);
  } else if (code == HDN_FILTERBTNCLICK) {
    auto* f = reinterpret_cast<NMHDFILTERBTNCLICK*>(Message.LParam);
    if (OnFilterBtnClick) OnFilterBtnClick(this, f->iItem);
  }
}

// ---------------------------------------------------------------------------
// Mouse

void TAdvListView::HandleLButtonDown(TMessage& Message) {
  int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  int hitItem = -1, hitCol = -1;
  bool hit = GetIndexAtPoint(x, y, hitItem, hitCol);
  FSwallowedRow = TObjectRef<TListItem>();
  FSwallowedColumn = -1;
  if (Checkboxes() && !FAllowSelection && hit && hitCol == 0) {
    // The press checks the row but selects nothing: the row selected before
    // is selected again, found by what it is (the press's handlers may take
    // rows out), and none is once it went.
    TObjectRef<TListItem> selected(Selected());
    TCustomListView::Dispatch(Message);
    TListItem* now = Selected();
    if (selected ? !selected.Is(now) : now != nullptr) SetItemIndex(selected ? RowIndex(selected) : -1);
    return;
  }
  if (!FAllowSelection) {
    // The platform never hears of this press, so it tells no click: the
    // release does the click's work.
    if (hit) {
      FSwallowedRow = TObjectRef<TListItem>(Items()->Item(hitItem));
      FSwallowedColumn = hitCol;
    }
    Message.Result = 1;
    return;
  }
  if (!FEditBusy && !GetIndexAtPoint(x, y, FItemIndex, FColumnIndex)) {
    TCustomListView::Dispatch(Message);
    return;
  }
  bool valid = FItemIndex >= 0 && FItemIndex < Items()->Count();
  // The pressed row by what it is: the press's handlers (the check's
  // Change, OnMouseDown, OnSelectItem) may take rows out. Its check is
  // compared and told only while the list still holds it, where it stands.
  TObjectRef<TListItem> pressed(valid ? Items()->Item(FItemIndex) : nullptr);
  bool wasChecked = !FEditBusy && valid ? Items()->Item(FItemIndex)->Checked() : false;
  FRowDragBegun = false;
  FDraggedRow = TObjectRef<TListItem>();
  if (FReArrangeItems) FRowPressed = true;
  if (!FSubItemEdit && !FSubItemSelect) FColumnIndex = 0;
  if (Checkboxes() && x <= 14 && OwnerDraw() && valid) {
    TListItem* item = Items()->Item(FItemIndex);
    item->SetChecked(!item->Checked());
    const int at = RowIndex(pressed);
    if (at >= 0) {
      FItemIndex = at;
      if (OnCheckboxClick) OnCheckboxClick(this, at, Items()->Item(at)->Checked());
    }
    Message.Result = 0;
    return;
  }
  TCustomListView::Dispatch(Message);
  const int at = RowIndex(pressed);
  if (at >= 0 && Items()->Item(at)->Checked() != wasChecked && OnCheckboxClick)
    OnCheckboxClick(this, at, Items()->Item(at)->Checked());
  GetIndexAtPoint(x, y, FItemIndex, FColumnIndex);
  if (FSubItemEdit || FSubItemSelect) RefreshFocusedItem();
}

bool TAdvListView::AnchorAt(int X, int Y, int Item, int Column, String& Href, String& Title) {
  String text = CellText(Items()->Item(Item), Column);
  TRect r = GetItemRect(Item, Column);
  r.left += 2;
  if (Column > 0 && SubItemImages(Item, Column - 1) >= 0) r.left += 16;
  // The window by its handle: a handler may free the list meanwhile.
  HWND window = Handle();
  HDC dc = GetDC(window);
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Font()->Assign(Font());
  THtmlRenderParams p = CellHtml(&canvas, text, r);
  p.X = X;
  p.Y = Y;
  p.CheckOnly = true;
  THtmlRenderResult res;
  bool on = false;
  try {
    on = RenderHtml(p, res);
  } catch (...) {
    canvas.SetHandle(nullptr);
    ReleaseDC(window, dc);
    throw;
  }
  canvas.SetHandle(nullptr);
  ReleaseDC(window, dc);
  Href = res.AnchorVal;
  Title = res.FocusAnchor;
  return on && !Href.empty();
}

void TAdvListView::OpenLink(const String& Target, bool AppParent) {
  // Cell texts may come from anywhere: a link of another kind (a file, a
  // program, a share) is never started by a click.
  if (!IsWebLink(Target)) return;
  AppShellExecute(AppParent && Application ? Application->Handle() : nullptr, L"open", Target, L"", L"",
                  SW_SHOWNORMAL);
}

bool TAdvListView::CellsDrawnAsHtml() { return OwnerDraw() && ViewStyle() == TViewStyle::vsReport; }

void TAdvListView::HandleLButtonUp(TMessage& Message) {
  // A click's own work is done by the click notification, which the base
  // handling sends here under some systems. Its handlers, and those of the
  // release, may free the list: its dispatch frame ends it then.
  TCustomListView::Dispatch(Message);
  int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  int item = -1, col = -1;
  bool hit = GetIndexAtPoint(x, y, item, col);
  if (FSwallowedRow) {
    // A swallowed press let go on its own cell is a click: the same row,
    // found by what it is (the handlers of the press and of the release may
    // have taken rows out), and the same column.
    TObjectRef<TListItem> pressed = FSwallowedRow;
    const int pressedColumn = FSwallowedColumn;
    FSwallowedRow = TObjectRef<TListItem>();
    FSwallowedColumn = -1;
    if (hit && col == pressedColumn && pressed.Is(Items()->Item(item))) ClickAt(x, y, pressed);
    return;
  }
  if (!FRowPressed) return;
  // A press let go without a drag moves nothing.
  if (!RowDragged()) {
    EndRowDrag();
    return;
  }
  int target = hit ? item : -1;
  // The dragged row where it stands now: a row that the drag's handlers
  // took out moves nowhere, and none other moves in its place.
  TObjectRef<TListItem> dragged = FDraggedRow;
  const int from = RowIndex(dragged);
  EndRowDrag();
  if (from < 0) return;
  // The move's handlers may take the moved row out again: the rearrange is
  // told only of a row that took its place and is still there.
  if (from != target && RowIndex(MoveRow(from, target)) < 0) return;
  if (OnRearrange) OnRearrange(this, from, target);
}

int TAdvListView::RowIndex(const TObjectRef<TListItem>& Row, int Hint) {
  return Items()->IndexOf(Row, Hint);
}

int TAdvListView::ColumnIndex(const TObjectRef<TListColumn>& Column) {
  return Column.IndexIn(Columns()->Count(), [this](int i) { return Columns()->Items(i); });
}

void TAdvListView::EndRowDrag() {
  FRowPressed = false;
  FRowDragBegun = false;
  FDraggedRow = TObjectRef<TListItem>();
  if (Cursor() == crDrag) SetCursor(FOldCursor);
}

void TAdvListView::ClickAt(int X, int Y, const TObjectRef<TListItem>& Row) {
  // The end of a drag is no click.
  if (FRowDragBegun) return;
  EndRowDrag();
  int item = -1, col = -1;
  if (!GetIndexAtPoint(X, Y, item, col) || !Row.Is(Items()->Item(item))) return;
  String text = CellText(Items()->Item(item), col);
  if (Has(text, L"</")) {
    // Markup: only its anchors are links, and only where cells are drawn
    // as HTML.
    String href, title;
    if (!CellsDrawnAsHtml() || !AnchorAt(X, Y, item, col, href, title)) return;
    bool handled = false;
    if (Has(href, L"://")) {
      if (OnURLClick) OnURLClick(this, item, href, handled);
      if (!handled) OpenLink(href, false);
    } else if (OnAnchorClick) {
      OnAnchorClick(this, href);
    }
    return;
  }
  if (FURLShow && !(Checkboxes() && X <= 14) && (Has(text, L"://") || Has(text, L"mailto:"))) {
    // The row of the link: the clicked one, also when the press selected
    // nothing.
    bool handled = false;
    if (OnURLClick) OnURLClick(this, item, text, handled);
    if (!handled) OpenLink(text, true);
  }
}

void TAdvListView::MouseMove(TShiftState Shift, int X, int Y) {
  String text = GetTextAtPoint(X, Y);
  int item = -1, col = -1;
  bool hit = GetIndexAtPoint(X, Y, item, col);
  bool onLink = false, handled = false;
  if (FURLShow && !RowDragged() && (Has(text, L"://") || Has(text, L"mailto:")) && !Has(text, L"</") &&
      (!Checkboxes() || X > 16)) {
    if (Cursor() != kLinkCursor) SetCursor(kLinkCursor);
    onLink = true;
  }
  if (hit && Has(text, L"</") && CellsDrawnAsHtml()) {
    String href, title;
    if (AnchorAt(X, Y, item, col, href, title)) {
      if (Cursor() != kLinkCursor) SetCursor(kLinkCursor);
      onLink = true;
      if (!FInAnchor && href != FLastAnchor) {
        if (OnAnchorEnter) OnAnchorEnter(this, href);
        FLastAnchor = href;
        FInAnchor = true;
        if (Application) Application->CancelHint();
      }
    }
  }
  if (FInAnchor && !onLink) {
    String last = FLastAnchor;
    FLastAnchor.clear();
    FInAnchor = false;
    if (OnAnchorExit) OnAnchorExit(this, last);
  }
  if (RowDragged()) {
    SetCursor(crDrag);
    handled = true;
  }
  if (!onLink && !handled && Cursor() != FOldCursor) SetCursor(FOldCursor);
  if (FLastHintPos.x >= 0 && FLastHintPos.y >= 0 && (!hit || col != FLastHintPos.x || item != FLastHintPos.y)) {
    if (Application) Application->CancelHint();
    FLastHintPos = TPoint(-1, -1);
  }
  TCustomListView::MouseMove(Shift, X, Y);
}

int TAdvListView::RefreshFocusedItem() {
  int result = 0;
  if (!HandleAllocated()) return result;
  // The selection's handlers may free the list, or take the row out: the
  // rows are selected again as the list's own frame, a row taken out is
  // left alone, and the flag goes back while the list lives. The focused
  // row's index is where it stands after them, -1 once it went.
  InOwnFrame(this, [&] {
    int top = static_cast<int>(SendMessageW(Handle(), LVM_GETTOPINDEX, 0, 0));
    int last = top + VisibleItems();
    for (int i = Max(0, top); i <= last && i < Items()->Count(); ++i) {
      TListItem* item = Items()->Item(i);
      if (!item->Focused()) continue;
      TObjectRef<TListItem> row(item);
      WithFlagSet(this, FBlockSelection, [&] {
        item->SetSelected(false);
        if (RowIndex(row) >= 0) item->SetSelected(true);
      });
      result = RowIndex(row);
    }
  });
  dispatch_frames::Resume();
  return result;
}

// ---------------------------------------------------------------------------
// Keys, scrolling, timer

void TAdvListView::HandleKeyDown(TMessage& Message) {
  WORD key = static_cast<WORD>(Message.WParam);
  if (FSubItemEdit || FSubItemSelect) {
    if (key == VK_LEFT && FColumnIndex > 0) --FColumnIndex;
    if (key == VK_RIGHT && FColumnIndex < Columns()->Count() - 1) ++FColumnIndex;
    if (key == VK_SPACE || key == VK_LEFT || key == VK_RIGHT || key == VK_F2) {
      int row = RefreshFocusedItem();
      if ((key == VK_SPACE || key == VK_F2) && FSubItemEdit && row >= 0) {
        FItemIndex = row;
        SendMessageW(Handle(), LVM_EDITLABELW, static_cast<WPARAM>(row), 0);
        // OnEditing or OnCanEditCell may have freed the list.
        dispatch_frames::Resume();
      }
    }
  }
  if (key == VK_SPACE && Checkboxes() && !FSubItemEdit && OnCheckboxClick) {
    int i = ItemIndex();
    if (i >= 0) OnCheckboxClick(this, i, !Items()->Item(i)->Checked());
  }
  if (FClipboardEnable) {
    bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    if (ctrl && (key == 'X')) return CutToClipboard();
    if (ctrl && (key == 'V')) return PasteFromClipboard();
    if (ctrl && (key == 'C' || key == VK_INSERT)) return CopySelectionToClipboard();
    if (shift && key == VK_INSERT) return PasteFromClipboard();
    if (shift && key == VK_DELETE) return CutToClipboard();
  }
  TCustomListView::Dispatch(Message);
}

void TAdvListView::HandleVScroll(TMessage& Message) {
  DefaultHandler(Message);
  if (!FWallpaper->Empty() && FWallpaper->Height() != FItemHeight) InvalidateRect(Handle(), nullptr, TRUE);
  if (!FScrollHint) return;
  int code = LOWORD(Message.WParam);
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = Handle();
  if (code == SB_ENDSCROLL) {
    if (FScrollHintWnd) SendMessageW(FScrollHintWnd, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    return;
  }
  if (code != SB_THUMBTRACK) return;
  TListItem* top = TopItem();
  if (!top) return;
  // The platform's tooltip window serves as the hint window of the thumb.
  if (!FScrollHintWnd) {
    InitCommonControlClasses();
    FScrollHintWnd = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     0, 0, 0, 0, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(FScrollHintWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(FScrollHintWnd, TTM_SETMAXTIPWIDTH, 0, 100);
  }
  TColor color = Application ? Application->HintColor() : clInfoBk;
  SendMessageW(FScrollHintWnd, TTM_SETTIPBKCOLOR, static_cast<WPARAM>(ColorToRGB(color)), 0);
  FScrollHintText = top->Caption();
  tool.lpszText = FScrollHintText.data();
  SendMessageW(FScrollHintWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  POINT p;
  GetCursorPos(&p);
  SendMessageW(FScrollHintWnd, TTM_TRACKPOSITION, 0, MAKELPARAM(p.x + 10, p.y));
  SendMessageW(FScrollHintWnd, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

bool TAdvListView::ScrollHintShowing() const {
  return FScrollHintWnd && IsWindowVisible(FScrollHintWnd);
}

String TAdvListView::ScrollHintText() const { return FScrollHintText; }

void TAdvListView::ListTimer() {
  if (!RowDragged() || !HandleAllocated()) return;
  POINT p;
  GetCursorPos(&p);
  ::ScreenToClient(Handle(), &p);
  RECT client;
  GetClientRect(Handle(), &client);
  int headerHeight = 0;
  if (HWND header = HeaderHandle(); header && IsWindowVisible(header)) {
    RECT hr;
    GetWindowRect(header, &hr);
    headerHeight = hr.bottom - hr.top;
  }
  if (p.y < FItemHeight + client.top + headerHeight)
    SendMessageW(Handle(), WM_VSCROLL, SB_LINEUP, 0);
  else if (p.y > client.bottom - FItemHeight)
    SendMessageW(Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
}

// ---------------------------------------------------------------------------
// In-place editing

void TAdvListView::StartEdit(int Item, int SubItem) {
  FItemIndex = Item;
  FColumnIndex = SubItem;
  // The focus change (OnExit of the control losing it, OnEnter of the
  // list), OnEditing and OnCanEditCell may each free the list: its code
  // ends there. The focus change's handlers may take rows out too: the
  // editor opens on the row asked for, where it stands then, or on none
  // once it went.
  TObjectRef<TListItem> row(Item >= 0 && Item < Items()->Count() ? Items()->Item(Item) : nullptr);
  InOwnFrame(this, [&] {
    if (GetFocus() != Handle()) {
      ::SetFocus(Handle());
      dispatch_frames::Resume();
    }
    const int at = row ? RowIndex(row) : Item;
    if (at < 0) return;
    FItemIndex = at;
    SendMessageW(Handle(), LVM_EDITLABELW, static_cast<WPARAM>(at), 0);
  });
  dispatch_frames::Resume();
}

void TAdvListView::SetEditText(const String& AValue) {
  if (!HandleAllocated()) return;
  HWND edit = reinterpret_cast<HWND>(SendMessageW(Handle(), LVM_GETEDITCONTROL, 0, 0));
  if (edit) SetWindowTextW(edit, AValue.c_str());
}

void TAdvListView::BeginLabelEdit(TMessage& Message) {
  // The cell's row by what it is: OnEditing and OnCanEditCell may take rows
  // out. The editor opens on that row where it stands after them, and on
  // no other once it went.
  TObjectRef<TListItem> row(FItemIndex >= 0 && FItemIndex < Items()->Count() ? Items()->Item(FItemIndex) : nullptr);
  // The base asks OnEditing; a refusal there opens no editor at all.
  TCustomListView::CNNotify(Message);
  if (!FSubItemEdit || Message.Result || !row) return;
  int at = RowIndex(row);
  bool allow = at >= 0;
  if (allow && OnCanEditCell) OnCanEditCell(this, at, FColumnIndex, allow);
  if (allow) at = RowIndex(row);
  if (!allow || at < 0) {
    Message.Result = 1;
    return;
  }
  FItemIndex = at;
  HWND edit = reinterpret_cast<HWND>(SendMessageW(Handle(), LVM_GETEDITCONTROL, 0, 0));
  if (!edit) return;
  SetWindowLongPtrW(edit, GWL_STYLE, GetWindowLongPtrW(edit, GWL_STYLE) | ES_MULTILINE);
  TRect r = GetItemRect(FItemIndex, FColumnIndex);
  TListItem* item = Items()->Item(FItemIndex);
  if (FColumnIndex == 0) {
    if (!SmallImages() || item->ImageIndex() >= 0)
      r.left -= 2;
    else
      r.left -= SmallImages()->Width();
  }
  gEditRect = r;
  gEditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubItemEditWndProc)));
  SetWindowTextW(edit, GetTextAtColRow(FColumnIndex, FItemIndex).c_str());
  SetWindowPos(edit, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  FItemCaption = item->Caption();
  FEditRow = row;
  FEditBusy = true;
}

void TAdvListView::EndLabelEdit(TMessage& Message) {
  if (!FSubItemEdit) {
    TCustomListView::CNNotify(Message);
    return;
  }
  Message.Result = 0;
  if (!FEditBusy) return;
  auto* nm = reinterpret_cast<NMLVDISPINFOW*>(Message.LParam);
  HWND edit = reinterpret_cast<HWND>(SendMessageW(Handle(), LVM_GETEDITCONTROL, 0, 0));
  // Escape ends the edit without a text: the cell keeps its old one. An
  // accepted text is taken whole, however long.
  bool accepted = nm->item.pszText != nullptr;
  String text;
  if (accepted) text = nm->item.pszText;
  // The edited row by what it is, where it stands now: rows may have gone
  // since the edit began, and OnEdited may take out the row it is handed.
  // The text and the caption go to that row only while the list still
  // holds it, never to the row that then stands at its old place.
  TObjectRef<TListItem> row = FEditRow;
  FEditRow = TObjectRef<TListItem>();
  int at = RowIndex(row);
  if (accepted && at >= 0 && OnEdited) OnEdited(this, Items()->Item(at), text);
  if (edit && gEditProc) SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gEditProc));
  gEditProc = nullptr;
  FEditBusy = false;
  if (accepted && (at = RowIndex(row)) >= 0) SetTextAtColRow(FColumnIndex, at, text);
  if (FColumnIndex > 0 && (at = RowIndex(row)) >= 0) Items()->Item(at)->SetCaption(FItemCaption);
}

// ---------------------------------------------------------------------------
// Filter bar

void TAdvListView::SetFilterBar(bool Value) {
  if (Value == FFilterBar) return;
  FFilterBar = Value;
  // The header's changes may free the list: it runs as the list's frame.
  InOwnFrame(this, [&] {
    if (HandleAllocated()) SetHeaderOwnerDraw(false);
    if (!IsLoading()) ShowFilter(Value);
  });
  dispatch_frames::Resume();
}

void TAdvListView::ShowFilter(bool onoff) {
  HWND header = HeaderHandle();
  if (!header) return;
  LONG_PTR style = GetWindowLongPtrW(header, GWL_STYLE);
  SetWindowLongPtrW(header, GWL_STYLE, onoff ? style | HDS_FILTERBAR : style & ~static_cast<LONG_PTR>(HDS_FILTERBAR));
  RepaintHeader();
  RECT r{0, 0, Width(), 32};
  WINDOWPOS wp{};
  HDLAYOUT layout{&r, &wp};
  SendMessageW(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  // Each row height change may free the list: they run as its own frame.
  InOwnFrame(this, [&] {
    Items()->BeginUpdate();
    SetItemHeight(FItemHeight + 1);
    SetItemHeight(FItemHeight - 1);
    Items()->EndUpdate();
  });
  dispatch_frames::Resume();
}

void TAdvListView::EditFilter(int index) {
  if (HWND header = HeaderHandle()) SendMessageW(header, HDM_EDITFILTER, static_cast<WPARAM>(index), FALSE);
}

String TAdvListView::GetFilter(int index, int filtertype) {
  HWND header = HeaderHandle();
  if (!header) return String();
  wchar_t buf[256] = {0};
  HD_TEXTFILTERW text{buf, 255};
  int number = 0;
  HDITEMW hi{};
  hi.mask = HDI_FILTER;
  hi.type = static_cast<UINT>(filtertype);
  hi.pvFilter = filtertype == 0 ? static_cast<void*>(&text) : static_cast<void*>(&number);
  SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hi));
  return filtertype == 0 ? String(buf) : IntToStr(number);
}

void TAdvListView::SetFilter(int index, int filtertype, int ivalue, const String& sValue) {
  HWND header = HeaderHandle();
  if (!header) return;
  String value = sValue.substr(0, 255);
  HD_TEXTFILTERW text{value.data(), 255};
  int number = ivalue;
  HDITEMW hi{};
  hi.mask = HDI_FILTER;
  hi.type = static_cast<UINT>(filtertype);
  hi.pvFilter = filtertype == 1 ? static_cast<void*>(&number) : static_cast<void*>(&text);
  SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hi));
}
