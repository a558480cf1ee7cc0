// The advanced list view's header and column layout: the owner-drawn header,
// its styles, column widths (auto size, stretching, stored widths), the
// display order, and the window's creation, destruction and end of loading.
#include "ui/controls/listview/AdvListView.h"

#include <commctrl.h>

#include "base/ImgList.h"
#include "base/IniFiles.h"
#include "base/Registry.h"
#include "ui/draw/HtmlRender.h"

namespace {

// Id of the list's repeating timer: CreateWnd starts it at 300 ms and DestroyWnd kills it.
// FListTimerID holds this id while the timer runs and -1 otherwise.
constexpr UINT_PTR kListTimer = 1222;

// SetWindowTheme of the visual-styles library, bound on first use; nullptr
// without the library.
using TSetWindowTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
// The static local is filled on the first call only, and the library stays loaded. The result is
// nullptr when the DLL or its export is missing, so callers must test it. The cast goes through
// void* to turn the FARPROC into the typed pointer.
TSetWindowTheme SetWindowThemeEntry() {
  static TSetWindowTheme entry = [] {
    HMODULE lib = LoadLibraryW(L"UXTHEME.DLL");
    return lib ? reinterpret_cast<TSetWindowTheme>(reinterpret_cast<void*>(GetProcAddress(lib, "SetWindowTheme")))
               : nullptr;
  }();
  return entry;
}

// A null header counts as 0 items, so loops over the header's items run zero times before the
// window exists.
int HeaderCount(HWND Header) { return Header ? static_cast<int>(SendMessageW(Header, HDM_GETITEMCOUNT, 0, 0)) : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Window creation, destruction, end of loading

void TAdvListView::CreateWnd() {
  // The row height, header and wallpaper changes send to the new window,
  // whose handlers may free the list: the making runs as the list's own
  // frame.
  InOwnFrame(this, [&] {
    // The base class must create the window first: Handle() and HeaderHandle() below rely on it.
    TCustomListView::CreateWnd();
    HWND h = Handle();
    HWND header = HeaderHandle();
    // The header image list is attached only once it has a handle of its own.
    if (header && FHeaderImages && FHeaderImages->HandleAllocated())
      SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FHeaderImages->Handle()));
    // Reads the platform's actual hover time, so a later SetHoverTime compares against the
    // window's real value.
    FHoverTime = static_cast<int>(SendMessageW(h, LVM_GETHOVERTIME, 0, 0));
    if (header) SendMessageW(header, HDM_SETFILTERCHANGETIMEOUT, 0, 500);
    // A timer starts only when none is recorded. If SetTimer fails, FListTimerID stays -1 and
    // DestroyWnd kills nothing.
    if (FListTimerID == -1 && SetTimer(h, kListTimer, 300, nullptr)) FListTimerID = static_cast<int>(kListTimer);
    // SetItemHeight ignores a value equal to FItemHeight, so stepping up and back gives two real
    // changes and NudgeHeight runs on the new window. For example, 17 becomes 18, then 17 again.
    // With FItemHeight 0 the second call is refused (Value <= 0) and the height stays 1.
    SetItemHeight(FItemHeight + 1);
    SetItemHeight(FItemHeight - 1);
    // The info-tip style is on only while an OnInfoTip handler is assigned.
    SetExtendedStyle(LVS_EX_INFOTIP, OnInfoTip ? LVS_EX_INFOTIP : 0);
    if (FHeaderDragDrop) SetExtendedStyle(LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
    if (FSubImages) SetExtendedStyle(LVS_EX_SUBITEMIMAGES, LVS_EX_SUBITEMIMAGES);
    if (header) {
      // The hot-track and flat settings may have been stored before a header existed; they reach
      // the header's style here. Flat means the HDS_BUTTONS bit is removed.
      LONG_PTR style = GetWindowLongPtrW(header, GWL_STYLE);
      if (FHeaderHotTrack) style |= HDS_HOTTRACK;
      if (FHeaderFlatStyle) style &= ~static_cast<LONG_PTR>(HDS_BUTTONS);
      SetWindowLongPtrW(header, GWL_STYLE, style);
    }
    // Takes effect only in owner-draw mode; otherwise it just records FHeaderHeight.
    SetHeaderHeight(FHeaderHeight);
    if (FFilterBar) ShowFilter(true);
    if (!FWallpaper->Empty()) ApplyWallpaper();
    // The scale is the DPI relative to 96, so 144 dpi gives 1.5. Loaded multiplies the header
    // font's size by it.
    HDC dc = GetDC(h);
    FDPIScale = GetDeviceCaps(dc, LOGPIXELSY) / 96.0;
    ReleaseDC(h, dc);
  });
  dispatch_frames::Resume();
}

void TAdvListView::DestroyWnd() {
  // The timer is killed only when one was started and the window still exists. The id is reset
  // either way, so the next CreateWnd starts a fresh timer.
  if (FListTimerID != -1 && HandleAllocated()) KillTimer(Handle(), kListTimer);
  FListTimerID = -1;
  TCustomListView::DestroyWnd();
}

void TAdvListView::Loaded() {
  TCustomListView::Loaded();
  // Keeps the cursor set at load time as FOldCursor.
  FOldCursor = Cursor();
  // When NudgeHeight reports false, the rest of the load-time layout is skipped.
  if (!NudgeHeight()) return;
  ApplyWallpaper();
  SetHeaderHeight(FHeaderHeight);
  // Every header item's format written once.
  bool stored = FHeaderOwnerDraw;
  // Forcing owner draw on and then restoring the stored value goes through both branches of
  // SetHeaderOwnerDraw. When stored is false, the restore rewrites each item's text format and
  // each column's alignment.
  SetHeaderOwnerDraw(true);
  ApplyColumnAlignment(0);
  SetHeaderOwnerDraw(stored);
  // Stretching runs before the width loop, so the loop below re-applies the stretched width.
  if (FColumnSize->Stretch()) StretchRightColumn();
  int sum = 0;
  for (int i = 0; i < Columns()->Count(); ++i) {
    TListColumn* c = Columns()->Items(i);
    SetHeaderItemFormat(i);
    if (c->AutoSize()) {
      // An auto-size column gets a placeholder of 10 here and its real width in the second loop,
      // once every fixed width is summed.
      c->SetWidth(10);
    } else {
      int w = c->Width();
      // Stepping to w+1 and back makes two width changes instead of none.
      c->SetWidth(w + 1);
      c->SetWidth(w);
      sum += w;
    }
  }
  for (int i = 0; i < Columns()->Count(); ++i) {
    TListColumn* c = Columns()->Items(i);
    // Each auto-size column gets the same remainder: the list width minus the fixed widths minus
    // two scrollbar widths. For example, 500 - 300 - 2*17 = 166.
    if (c->AutoSize()) c->SetWidth(Width() - sum - 2 * GetSystemMetrics(SM_CXVSCROLL));
  }
  // Skipped at design time. For example, size 8 at scale 1.5 rounds to 12.
  if (!IsDesigning()) FHeaderFont->SetSize(static_cast<int>(Round(FHeaderFont->Size() * FDPIScale)));
}

// ---------------------------------------------------------------------------
// Header settings

void TAdvListView::RepaintHeader() {
  // TRUE also erases the background, so the area beyond the last item is repainted.
  if (HWND header = HeaderHandle()) InvalidateRect(header, nullptr, TRUE);
}

void TAdvListView::ReOrganize() { NudgeHeight(); }

void TAdvListView::SetHeaderOwnerDraw(bool Value) {
  // Calls made while WriteHeaderOwnerDraw is running, including those from handlers it triggers,
  // are dropped.
  if (FHeaderUpdating) return;
  // Inside an update bracket the header is written when the bracket ends.
  if (FUpdateCount > 0) {
    FHeaderOwnerDraw = Value;
    return;
  }
  // Only a real change from on to off takes this path. It rewrites every item's format
  // unconditionally, because WriteHeaderOwnerDraw(false) would skip items whose format already
  // matches.
  if (!Value && FHeaderOwnerDraw) {
    FHeaderOwnerDraw = false;
    // The items draw their text again, in their columns' alignment.
    if (HWND header = HeaderHandle()) {
      for (int i = 0, n = HeaderCount(header); i < n; ++i) {
        HDITEMW hi{};
        hi.mask = HDI_FORMAT;
        hi.fmt = HeaderTextFormat(i);
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hi));
      }
      for (int i = 0; i < Columns()->Count(); ++i) ApplyColumnAlignment(i);
    }
    // FHeaderOwnerDraw is already false here, so HeaderFontChanged does not bail out and gives the
    // header the normal header font.
    HeaderFontChanged();
    return;
  }
  // The header's items are written with the flag set; it goes back while
  // the list lives.
  WithFlagSet(this, FHeaderUpdating, [&] { WriteHeaderOwnerDraw(Value); });
}

// The flag is set before the early return, so the mode is recorded even when no header exists yet.
void TAdvListView::WriteHeaderOwnerDraw(bool Value) {
  FHeaderOwnerDraw = Value;
  HWND header = HeaderHandle();
  if (!header) return;
  bool changed = false;
  for (int i = 0, n = HeaderCount(header); i < n; ++i) {
    HDITEMW hi{};
    hi.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hi));
    int wanted = Value ? HDF_OWNERDRAW : HeaderTextFormat(i);
    // An item is written only when its whole format differs from the wanted one. Any extra bit
    // next to HDF_OWNERDRAW counts as a difference.
    if (hi.fmt == wanted) continue;
    changed = true;
    hi.fmt = wanted;
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hi));
  }
  if (Value) {
    // The header gets a SetWindowPos call only when at least one item changed. The owner-draw
    // height is then applied through the header font.
    if (changed) SetWindowPos(header, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
    SetHeaderHeight(FHeaderHeight);
  } else {
    // Back in text mode, the header takes FHeaderFont in place of the sizing font.
    SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(FHeaderFont->Handle()), TRUE);
  }
}

void TAdvListView::SetHeaderHeight(int Value) {
  // The height is kept even when owner draw is off. WriteHeaderOwnerDraw(true) applies it later by
  // calling this again.
  FHeaderHeight = Value;
  if (FHeaderOwnerDraw) {
    // The header font's change may free the list (see SetHeaderSize).
    InOwnFrame(this, [&] {
      SetHeaderSize(Value);
      RepaintHeader();
    });
  }
  dispatch_frames::Resume();
}

void TAdvListView::SetHeaderSize(int AValue) {
  // The font tells its change: a handler that frees the list ends the
  // rest.
  InOwnFrame(this, [&] {
    if (!FHeaderOwnerDraw) return;
    FHeaderHeight = AValue;
    // The header's height follows the font sent to it. The sizing font's height is set to the
    // wanted header height, and that font is sent below.
    FHeaderSizeFont->SetHeight(AValue);
    HWND header = HeaderHandle();
    if (!header) return;
    // Heights above 13 remove the header's visual style: empty class and app names switch theming
    // off for that window. Heights of 13 or less keep the theme.
    if (AValue > 13) {
      if (TSetWindowTheme setTheme = SetWindowThemeEntry()) setTheme(header, L"", L"");
    }
    SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(FHeaderSizeFont->Handle()), TRUE);
    ReOrganize();
    RepaintHeader();
  });
  dispatch_frames::Resume();
}

void TAdvListView::SetHeaderColor(TColor Value) {
  // Equal values skip the repaint. clNone is drawn as clBtnFace by DrawHeaderItem.
  if (Value == FHeaderColor) return;
  FHeaderColor = Value;
  RepaintHeader();
}

void TAdvListView::SetHeaderImages(TCustomImageList* Value) {
  if (Value == FHeaderImages) return;
  // The free notification is kept when the old list is also the small or state image list, since
  // the list view still needs it for those roles.
  if (FHeaderImages && FHeaderImages != SmallImages() && FHeaderImages != StateImages())
    FHeaderImages->RemoveFreeNotification(this);
  FHeaderImages = Value;
  if (Value) Value->FreeNotification(this);
  if (HWND header = HeaderHandle())
    SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(Value ? Value->Handle() : nullptr));
}

void TAdvListView::SetHeaderHotTrack(bool Value) {
  // The value is stored even without a header; CreateWnd applies it to a new header.
  if (HWND header = HeaderHandle()) {
    LONG_PTR style = GetWindowLongPtrW(header, GWL_STYLE);
    SetWindowLongPtrW(header, GWL_STYLE, Value ? style | HDS_HOTTRACK : style & ~static_cast<LONG_PTR>(HDS_HOTTRACK));
  }
  FHeaderHotTrack = Value;
}

void TAdvListView::SetHeaderFlatStyle(bool Value) {
  if (HWND header = HeaderHandle()) {
    LONG_PTR style = GetWindowLongPtrW(header, GWL_STYLE);
    // Flat means no HDS_BUTTONS, so turning flat off adds the bit back.
    SetWindowLongPtrW(header, GWL_STYLE, Value ? style & ~static_cast<LONG_PTR>(HDS_BUTTONS) : style | HDS_BUTTONS);
  }
  FHeaderFlatStyle = Value;
}

void TAdvListView::SetHeaderDragDrop(bool Value) {
  if (Value == FHeaderDragDrop) return;
  SetExtendedStyle(LVS_EX_HEADERDRAGDROP, Value ? LVS_EX_HEADERDRAGDROP : 0);
  FHeaderDragDrop = Value;
}

void TAdvListView::SetItemHeight(int Value) {
  // Zero, negative and unchanged heights are ignored.
  if (Value == FItemHeight || Value <= 0) return;
  FItemHeight = Value;
  NudgeHeight();
}

void TAdvListView::SetFilterTimeOut(int Value) {
  FFilterTimeOut = Value;
  // Stored without a header too, but CreateWnd sends its own fixed timeout to a new header.
  if (HWND header = HeaderHandle()) SendMessageW(header, HDM_SETFILTERCHANGETIMEOUT, 0, Value);
}

void TAdvListView::SetHoverTime(int Value) {
  if (Value == FHoverTime) return;
  FHoverTime = Value;
  // Without a window, only the field changes.
  if (HandleAllocated()) SendMessageW(Handle(), LVM_SETHOVERTIME, 0, Value);
}

// ---------------------------------------------------------------------------
// Header drawing

void TAdvListView::DrawHeaderItem(const DRAWITEMSTRUCT& DrawItemStruct) {
  // OrderArray maps each display position to a column index. It is used only to tell whether this
  // column is shown last.
  std::vector<int> order = OrderArray();
  int index = static_cast<int>(DrawItemStruct.itemID);
  int count = Columns()->Count();
  // itemID is the column index. Ids outside the columns draw nothing.
  if (index < 0 || index >= count) return;
  // The item is the column of its own index, wherever it is shown.
  TListColumn* column = Columns()->Items(index);
  String text = column->Caption();
  TCanvas canvas;
  canvas.SetHandle(DrawItemStruct.hDC);
  // The canvas borrows the DC from the header. The guard detaches it on every return, including
  // the early one after the text.
  struct TDetach {
    TCanvas& c;
    ~TDetach() { c.SetHandle(nullptr); }
  } detach{canvas};
  TRect r(DrawItemStruct.rcItem);
  int realRight = r.right;
  bool last = true;
  for (int i = 0; i < count; ++i)
    if (order[i] == index) last = i == count - 1;
  // The last shown column fills out to the scroll position plus the list width, so the header area
  // to the right of the items gets the header colour. For example, scroll 0 and width 400 give
  // right = 400.
  if (last) r.right = GetScrollPos(Handle(), SB_HORZ) + Width();
  canvas.Brush()->SetColor(FHeaderColor == clNone ? clBtnFace : FHeaderColor);
  canvas.FillRect(r);
  canvas.Pen()->SetColor(clGray);
  canvas.MoveTo(r.right - 1, r.top);
  canvas.LineTo(r.right - 1, r.bottom);
  // The separator is drawn at the extended edge, while the text keeps the item's real width.
  r.right = realRight;
  r.Inflate(-2, -1);
  TAlignment align = column->Alignment();
  UINT dt = align == TAlignment::taRightJustify ? DT_RIGHT : align == TAlignment::taCenter ? DT_CENTER : DT_LEFT;
  // The column image is drawn only while sort glyphs are hidden, and it takes 16 px from the left.
  if (FHeaderImages && column->ImageIndex() >= 0 && !FSortShow) {
    FHeaderImages->Draw(&canvas, r.left, r.top, column->ImageIndex());
    r.left += 16;
  }
  // FSortColumn -2 never matches a column, so no item shows a sort glyph.
  bool sorted = FSortShow && FSortColumn != -2 && FSortColumn == index;
  if (sorted) {
    // 16 px are reserved on the sort indicator's side.
    if (FSortIndicator == TSortIndicator::siRight)
      r.right -= 16;
    else
      r.left += 16;
  }
  canvas.Font()->Assign(FHeaderFont);
  canvas.Brush()->SetStyle(TBrushStyle::bsClear);
  int textWidth = 0;
  // Text without "</" is plain. A "\r" makes it word-wrapped; otherwise it is one line cut with an
  // ellipsis.
  if (text.find(L"</") == String::npos) {
    UINT flags = dt | DT_NOPREFIX | DT_VCENTER;
    flags |= text.find(L'\r') == String::npos ? DT_SINGLELINE | DT_END_ELLIPSIS : DT_WORDBREAK;
    TRect tr = r;
    canvas.TextRect(tr, text, flags);
    textWidth = canvas.TextWidth(text);
  } else {
    String anchor, stripped;
    int xs = 0, ys = 0;
    RenderHtmlBasic(&canvas, text, r, SmallImages(), 0, 0, false, false, false, false, true, 1.0, FURLColor, anchor,
                    stripped, xs, ys);
    textWidth = xs;
  }
  // With siRight, the right edge moves to the end of the text, so the glyph follows the text. For
  // example, left 20, text 50 and right 200 give right = 70.
  if (FSortIndicator == TSortIndicator::siRight) r.right = Min<LONG>(r.right, r.left + textWidth);
  if (!sorted) return;
  // On the left, the glyph goes into the 16 px reserved before the text.
  int x = FSortIndicator == TSortIndicator::siRight ? r.right : r.left - 16;
  // Glyph bitmaps are used only when both are set. Ascending shows the down glyph.
  if (!FSortUpGlyph->Empty() && !FSortDownGlyph->Empty()) {
    TBitmap* glyph = FSortDirection == TSortDirection::sdAscending ? FSortDownGlyph : FSortUpGlyph;
    FSortUpGlyph->SetTransparent(true);
    FSortDownGlyph->SetTransparent(true);
    // Centred vertically: header 24 and glyph 16 give y = 4; a taller glyph starts at 0.
    int y = glyph->Height() < FHeaderHeight ? (FHeaderHeight - glyph->Height()) / 2 : 0;
    canvas.Draw(x, y, glyph);
  } else if (FHeaderImages) {
    int h = FHeaderImages->Height();
    int y = h < FHeaderHeight ? (FHeaderHeight - h) / 2 : 0;
    FHeaderImages->Draw(&canvas, x, y, FSortDirection == TSortDirection::sdAscending ? 0 : 1);
  }
}

void TAdvListView::SetHeaderItemFormat(int Column) {
  HWND header = HeaderHandle();
  if (!header || Column < 0 || Column >= HeaderCount(header)) return;
  HDITEMW hi{};
  hi.mask = HDI_FORMAT;
  SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&hi));
  int shown = hi.fmt;
  // Owner draw replaces the whole format. Text mode keeps the existing bits, adds HDF_STRING, and
  // keeps the image bit only on the shown sort column.
  if (FHeaderOwnerDraw) {
    hi.fmt = HDF_OWNERDRAW;
  } else {
    hi.fmt |= HDF_STRING;
    if (FHeaderImages && FSortShow && Column == FSortColumn)
      hi.fmt |= HDF_IMAGE;
    else
      hi.fmt &= ~HDF_IMAGE;
  }
  // Writing an item lays out the header and notifies again: only a change.
  if (hi.fmt != shown) SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&hi));
}

int TAdvListView::HeaderTextFormat(int Column) {
  // The list view keeps its first column left-aligned.
  if (Column <= 0 || Column >= Columns()->Count()) return HDF_STRING | HDF_LEFT;
  TAlignment a = Columns()->Items(Column)->Alignment();
  return HDF_STRING | (a == TAlignment::taRightJustify ? HDF_RIGHT : a == TAlignment::taCenter ? HDF_CENTER : HDF_LEFT);
}

void TAdvListView::ApplyColumnAlignment(int Column) {
  // Writes the list-view column's format only; nothing happens without a window.
  if (!HandleAllocated() || Column < 0 || Column >= Columns()->Count()) return;
  LVCOLUMNW col{};
  col.mask = LVCF_FMT;
  TAlignment a = Columns()->Items(Column)->Alignment();
  col.fmt = a == TAlignment::taRightJustify ? LVCFMT_RIGHT : a == TAlignment::taCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
  SendMessageW(Handle(), LVM_SETCOLUMNW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&col));
}

void TAdvListView::HeaderFontChanged() {
  // In owner-draw mode the header font is set by SetHeaderSize instead.
  if (FHeaderOwnerDraw) return;
  HWND header = HeaderHandle();
  if (!header) return;
  SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(FHeaderFont->Handle()), TRUE);
  SetWindowPos(header, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  // Each size change runs the resize handlers, which may free the list.
  InOwnFrame(this, [&] {
    // Widening by one and back makes two resizes, so the list lays out its header again with the
    // new font.
    SetWidth(Width() + 1);
    SetWidth(Width() - 1);
  });
  dispatch_frames::Resume();
}

int TAdvListView::ColumnImages(int Column) {
  // Without a window, the column's stored image index is used; an index outside the columns gives
  // -1.
  if (!HandleAllocated()) return Column >= 0 && Column < Columns()->Count() ? Columns()->Items(Column)->ImageIndex() : -1;
  // The platform reports image 0 for a column that shows none: only a column
  // whose format carries an image has one.
  LVCOLUMNW col{};
  col.mask = LVCF_FMT | LVCF_IMAGE;
  // A failed query, such as an index outside the columns, gives -1.
  if (SendMessageW(Handle(), LVM_GETCOLUMNW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&col)) <= 0)
    return -1;
  if (!(col.fmt & LVCFMT_IMAGE) || col.iImage < 0) return -1;
  return col.iImage;
}

void TAdvListView::SetColumnImages(int Column, int AValue) {
  // The column tells its change: a handler that frees the list ends the
  // rest.
  InOwnFrame(this, [&] {
    if (Column < 0 || Column >= Columns()->Count()) return;
    TListColumn* c = Columns()->Items(Column);
    c->SetImageIndex(AValue);
    if (HandleAllocated()) {
      LVCOLUMNW col{};
      col.mask = LVCF_FMT | LVCF_IMAGE;
      TAlignment a = c->Alignment();
      // The format is written whole, so the alignment must be recomputed with it. A negative
      // AValue drops the image flag and clears the image.
      col.fmt = a == TAlignment::taRightJustify ? LVCFMT_RIGHT : a == TAlignment::taCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
      if (AValue >= 0) {
        col.fmt |= LVCFMT_IMAGE;
        if (FSortIndicator == TSortIndicator::siRight) col.fmt |= LVCFMT_BITMAP_ON_RIGHT;
      }
      col.iImage = AValue;
      SendMessageW(Handle(), LVM_SETCOLUMNW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&col));
      // The header item gets the image only when the index lies inside the header image list.
      if (FHeaderImages && AValue >= 0 && AValue < FHeaderImages->Count()) {
        if (HWND header = HeaderHandle()) {
          SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FHeaderImages->Handle()));
          HDITEMW hi{};
          hi.mask = HDI_IMAGE;
          hi.iImage = AValue;
          SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&hi));
        }
      }
    }
    // Runs even without a window, where SetHeaderItemFormat returns at once.
    SetHeaderItemFormat(Column);
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Column widths

void TAdvListView::StretchRightColumn() {
  int n = Columns()->Count();
  // Nothing happens without columns, with stretching off, or while loading.
  if (n == 0 || !FColumnSize->Stretch() || IsLoading()) return;
  int client = ClientWidth();
  if (n == 1) {
    Columns()->Items(0)->SetWidth(client);
    return;
  }
  int rest = client;
  for (int i = 0; i < n - 1; ++i) rest -= Columns()->Items(i)->Width();
  // The last column takes what the others leave, less one. For example, client 400 with 150 + 100
  // gives 149. It keeps its width when the others fill or exceed the client area.
  if (rest > 0) Columns()->Items(n - 1)->SetWidth(rest - 1);
}

void TAdvListView::AutoSizeColumn(int i) {
  // Nothing is measured for an empty list, a bad index, a missing window or a list being
  // destroyed.
  if (Items()->Count() == 0 || i < 0 || i >= Columns()->Count() || !HandleAllocated() || IsDestroying()) return;
  // The cells' handlers run inside: one that frees the list ends it here.
  // One that takes rows or columns out leaves a row that went unmeasured
  // and gives the width to the column measured, where it stands then, or
  // to none once it went: the rows (a copy) and the column are kept by
  // what they are, and looked for again once the rows changed.
  TObjectRef<TListColumn> column(Columns()->Items(i));
  InOwnFrame(this, [&] {
    int widest = 0;
    {
      HWND window = Handle();
      TCanvasOnDC onList(this, FDrawCanvas, GetDC(window), window);
      std::vector<TObjectRef<TListItem>> rows;
      for (int r = 0; r < Items()->Count(); ++r) rows.emplace_back(Items()->Item(r));
      const uint64_t changes = Items()->Changes();
      // While the items' change counter is unchanged, copy k is still row k. After a change,
      // RowIndex looks the row up again and gives -1 once it is gone.
      auto where = [&](size_t k) { return Items()->Changes() == changes ? static_cast<int>(k) : RowIndex(rows[k]); };
      for (size_t k = 0; k < rows.size(); ++k) {
        const int c = ColumnIndex(column);
        int r = where(k);
        // A column that has gone ends the measuring without setting any width.
        if (c < 0) return;
        if (r < 0) continue;
        TListItem* item = Items()->Item(r);
        String text = CellText(item, c);
        // Rich-text cells are measured by their plain text. Sub-item indices are one below column
        // indices.
        if (text.find(L"{\\") != String::npos) text = RichPlainText(r, c - 1);
        FDrawCanvas->Font()->Assign(Font());
        // The item-property handler may change the font or the text; the width is taken
        // afterwards.
        DoDrawItemProp(r, c - 1, TOwnerDrawState(), FDrawCanvas->Brush(), FDrawCanvas->Font(), text);
        if (where(k) < 0) continue;
        int w;
        if (text.find(L"</") != String::npos) {
          String anchor, stripped;
          int xs = 0, ys = 0;
          // A 65535-pixel box lets HTML text lay out without wrapping, so xs is its full width.
          RenderHtmlBasic(FDrawCanvas, text, TRect(0, 0, 65535, 65535), SmallImages(), 0, 0, false, true, false,
                          false, true, 1.0, FURLColor, anchor, stripped, xs, ys);
          w = xs;
        } else {
          w = FDrawCanvas->TextWidth(text);
        }
        // Column 0 shows the item's image, other columns the sub-item's; -1 means none.
        int img = c == 0 ? item->ImageIndex() : item->SubItemImages(c - 1);
        if (SmallImages() && img != -1) w += SmallImages()->Width();
        if (c == 0 && Checkboxes()) w += 16;
        widest = Max(widest, w);
      }
    }
    const int at = ColumnIndex(column);
    // 10 px of padding are added: widest 84 gives 94. When every row was skipped, the width is 10.
    if (at >= 0) Columns()->Items(at)->SetWidth(widest + 10);
  });
  dispatch_frames::Resume();
}

void TAdvListView::AutoSizeColumns() {
  // The window's updates stay locked until the end on every way out; a
  // handler that frees the list ends the loop without touching it.
  struct TUnlock {
    bool Locked;
    ~TUnlock() {
      if (Locked) LockWindowUpdate(nullptr);
    }
  } unlock{HandleAllocated() && LockWindowUpdate(Handle())};
  InOwnFrame(this, [&] {
    // Count() is read on each pass, so columns removed by handlers end the loop early.
    for (int i = 0; i < Columns()->Count(); ++i) AutoSizeColumn(i);
  });
  dispatch_frames::Resume();
}

void TAdvListView::LoadColumnSizes() {
  // Sizes are read only with saving on, a non-empty key and section, and outside design time.
  if (!FColumnSize->Save() || FColumnSize->Key().empty() || FColumnSize->Section().empty() || IsDesigning()) return;
  if (FColumnSize->Storage() == TSizeStorage::stInifile) {
    TIniFile ini(FColumnSize->Key());
    for (int i = 0; i < Columns()->Count(); ++i) {
      // Key names the INI file and values are named col0, col1, … by column index. The -1 default
      // leaves missing entries alone.
      int w = ini.ReadInteger(FColumnSize->Section(), L"col" + IntToStr(i), -1);
      if (w != -1) Columns()->Items(i)->SetWidth(w);
    }
    return;
  }
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_CURRENT_USER);
  // The registry path is HKEY_CURRENT_USER\Key\Section, opened read-only. A missing key changes
  // nothing.
  if (!reg.OpenKeyReadOnly(FColumnSize->Key() + L"\\" + FColumnSize->Section())) return;
  for (int i = 0; i < Columns()->Count(); ++i) {
    String name = L"col" + IntToStr(i);
    // Values that are not integers are skipped, as are stored -1s.
    if (reg.GetDataType(name) != TRegDataType::rdInteger) continue;
    int w = reg.ReadInteger(name);
    if (w != -1) Columns()->Items(i)->SetWidth(w);
  }
}

void TAdvListView::SaveColumnSizes() {
  if (!FColumnSize->Save() || FColumnSize->Key().empty() || FColumnSize->Section().empty() || IsDesigning()) return;
  if (FColumnSize->Storage() == TSizeStorage::stInifile) {
    TIniFile ini(FColumnSize->Key());
    for (int i = 0; i < Columns()->Count(); ++i)
      ini.WriteInteger(FColumnSize->Section(), L"col" + IntToStr(i), Columns()->Items(i)->Width());
    return;
  }
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // The key is created when missing. If opening fails, nothing is saved.
  if (!reg.OpenKey(FColumnSize->Key() + L"\\" + FColumnSize->Section(), true)) return;
  for (int i = 0; i < Columns()->Count(); ++i) reg.WriteInteger(L"col" + IntToStr(i), Columns()->Items(i)->Width());
}

// ---------------------------------------------------------------------------
// Display order

int TAdvListView::IndexOfColumn(int DisplIndex) {
  int n = Columns()->Count();
  if (DisplIndex < 0 || DisplIndex >= n) return -1;
  std::vector<int> order = ColumnOrder();
  // Display positions map to column indices through ColumnOrder. A short order gives -1.
  return DisplIndex < static_cast<int>(order.size()) ? order[DisplIndex] : -1;
}

void TAdvListView::SwapColumns(int aIdx1, int aIdx2) {
  int n = Columns()->Count();
  if (aIdx1 < 0 || aIdx1 >= n || aIdx2 < 0 || aIdx2 >= n || aIdx1 == aIdx2) return;
  std::vector<int> order = ColumnOrder();
  // The order is written only when it has exactly one entry per column.
  if (static_cast<int>(order.size()) != n) return;
  // The arguments are display positions. For example, [0,1,2] with positions 0 and 2 becomes
  // [2,1,0].
  std::swap(order[aIdx1], order[aIdx2]);
  SetColumnOrder(order);
  Invalidate();
}

void TAdvListView::MoveColumn(int aIdx1, int aIdx2) {
  int n = Columns()->Count();
  if (aIdx1 < 0 || aIdx1 >= n || aIdx2 < 0 || aIdx2 >= n || aIdx1 == aIdx2) return;
  std::vector<int> order = ColumnOrder();
  if (static_cast<int>(order.size()) != n) return;
  int moved = order[aIdx1];
  order.erase(order.begin() + aIdx1);
  // The insert works on the shortened order. For example, [0,1,2,3] moving 0 to 2 gives [1,2,3]
  // and then [1,2,0,3].
  order.insert(order.begin() + aIdx2, moved);
  SetColumnOrder(order);
  Invalidate();
}
