/*
 * Wraps GDI fonts, pens, brushes, device contexts, DIB-section bitmaps and icons in objects that
 * keep their drawing attributes and make the system handle only when asked, counting the handles
 * they keep through gdi_count. A setter that changes what a handle encodes deletes that handle and
 * then notifies OnChange. A canvas listens to its own font, pen and brush, and puts stock objects
 * back into its device context so that the next RequiredState selects fresh handles. Drawing calls
 * first go through RequiredState, which makes the context lazily and selects only what that call
 * needs. Bitmaps own a top-down DIB section whose pixels are copied whenever the size, format or
 * source changes.
 */
#include "base/Graphics.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/GdiCount.h"

using gdi_count::Counted;
using gdi_count::TKind;

// Negative colours name system colours, and the low byte is the GetSysColor index, so 0x8000000F
// reads index 15; other values pass through unchanged.
TColor ColorToRGB(TColor Color) {
  if (Color < 0) return static_cast<TColor>(GetSysColor(Color & 0xFF));
  return Color;
}

int ScreenPixelsPerInch() {
  // Read once, on the first call, from the screen's device context; a failed context or a
  // non-positive answer falls back to 96.
  static int ppi = [] {
    HDC dc = GetDC(nullptr);
    int v = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return v > 0 ? v : 96;
  }();
  return ppi;
}

namespace {
// Quality and tick of the last read of the system's smoothing, packed so
// that threads read both at once; 0: none yet.
std::atomic<uint64_t> gLastFontQuality{0};
}  // namespace

void SystemFontQualityChanged() { gLastFontQuality.store(0, std::memory_order_relaxed); }

// Answers the font quality that matches the system's font smoothing, and rereads the settings at
// most once a second.
BYTE SystemFontQuality() {
  std::atomic<uint64_t>& last = gLastFontQuality;
  const DWORD now = GetTickCount();
  uint64_t v = last.load(std::memory_order_relaxed);
  // The cached pair is used if it was stored and is at most 1000 ms old; DWORD subtraction handles
  // the tick wrap, so a stored tick of 4294966796 and a now of 500 give 1000, still fresh. A
  // stored value is never 0 because each quality chosen here is nonzero.
  if (v != 0 && now - static_cast<DWORD>(v) <= 1000) return static_cast<BYTE>(v >> 32);
  BOOL on = FALSE;
  UINT type = 0;
  SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &on, 0);
  SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0);
  // With smoothing off the text is non-antialiased; with it on, the text is ClearType when that
  // type is chosen and plain antialiased otherwise.
  const BYTE q = !on ? NONANTIALIASED_QUALITY
                     : (type == FE_FONTSMOOTHINGCLEARTYPE ? CLEARTYPE_QUALITY : ANTIALIASED_QUALITY);
  // The quality goes in the high 32 bits and the tick in the low 32, so one atomic store keeps the
  // pair consistent across threads.
  last.store((uint64_t(q) << 32) | now, std::memory_order_relaxed);
  return q;
}

// Inside a ChangeOnce run the notice is held back (HoldChange).
void TGraphicsObject::Changed() {
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

// ---------------------------------------------------------------------------
// TFont

TFont::TFont() : FName(L"Tahoma"), FPixelsPerInch(ScreenPixelsPerInch()) {
  // The default is 8 points stored as a negative (character) height: at 96 ppi, MulDiv(8, 96, 72)
  // rounds 10.67 to 11, which gives -11.
  FHeight = -MulDiv(8, FPixelsPerInch, 72);
}

TFont::~TFont() {
  DestroyFromDestructor([this] { TFont::Destroy(); });
}

void TFont::Destroy() {
  DeleteHandles();
  TGraphicsObject::Destroy();
}

// Drops the current handle and each retired one, and zeroes the holder count; a holder that lets
// go later finds its handle in neither place, so LetGoOfHandle does nothing.
void TFont::DeleteHandles() {
  gdi_count::Delete(FHandle, TKind::Font);
  FHandle = nullptr;
  FHandleHolders = 0;
  for (const TRetired& r : FRetired) gdi_count::Delete(r.Handle, TKind::Font);
  FRetired.clear();
}

// Each hold must be matched by one LetGoOfHandle with the same handle; a null handle, where no
// font could be made, is not counted.
HFONT TFont::HoldHandle() {
  HFONT h = Handle();
  if (h) ++FHandleHolders;
  return h;
}

// The current handle only loses a holder and stays with the font, while a retired handle is
// deleted when its last holder lets go. An unknown handle is ignored.
void TFont::LetGoOfHandle(HFONT Value) {
  if (!Value) return;
  if (Value == FHandle) {
    if (FHandleHolders > 0) --FHandleHolders;
    return;
  }
  auto it = std::find_if(FRetired.begin(), FRetired.end(), [Value](const TRetired& r) { return r.Handle == Value; });
  // For example, a handle retired with 2 holders: the first call leaves 1 and returns, and the
  // second reaches 0 and deletes it.
  if (it == FRetired.end() || --it->Holders > 0) return;
  gdi_count::Delete(it->Handle, TKind::Font);
  FRetired.erase(it);
}

// Each setter whose value goes into the LOGFONT ends here, so the next Handle() builds a new font.
void TFont::Modified() {
  DeleteHandles();
  Changed();
}

void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    if (f == this) return;
    FName = f->FName;
    // The size in points is what carries over between resolutions.
    FHeight = f->FPixelsPerInch == FPixelsPerInch ? f->FHeight : -MulDiv(f->Size(), FPixelsPerInch, 72);
    FStyle = f->FStyle;
    FColor = f->FColor;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    FOrientation = f->FOrientation;
    FQuality = f->FQuality;
    Modified();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TFont::SetName(const String& Value) {
  // An empty name is ignored, so the face name is never set empty.
  if (Value.empty() || Value == FName) return;
  FName = Value;
  Modified();
}

// This is the inverse of SetSize, with MulDiv's rounding: -11 at 96 ppi gives -MulDiv(-11, 72, 96)
// = 8.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Modified();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Modified();
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();  // the colour is not part of the handle
}

void TFont::SetCharset(BYTE Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Modified();
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == FPitch) return;
  FPitch = Value;
  Modified();
}

void TFont::SetOrientation(int Value) {
  if (Value == FOrientation) return;
  FOrientation = Value;
  Modified();
}

void TFont::SetQuality(TFontQuality Value) {
  if (Value == FQuality) return;
  FQuality = Value;
  Modified();
}

// Builds the LOGFONT from the stored values; the weight is either bold or normal, and both
// escapement and orientation take FOrientation.
LOGFONTW TFont::MakeLogFont() const {
  LOGFONTW lf{};
  lf.lfHeight = FHeight;
  lf.lfEscapement = FOrientation;
  lf.lfOrientation = FOrientation;
  lf.lfWeight = FStyle.Contains(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(TFontStyle::fsItalic);
  lf.lfUnderline = FStyle.Contains(TFontStyle::fsUnderline);
  lf.lfStrikeOut = FStyle.Contains(TFontStyle::fsStrikeOut);
  lf.lfCharSet = FCharset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  // Indexed by TFontQuality's ordinal, so the table's order must follow the enumeration's.
  static const BYTE qualities[] = {DEFAULT_QUALITY,         DRAFT_QUALITY,          PROOF_QUALITY,
                                   NONANTIALIASED_QUALITY,  ANTIALIASED_QUALITY,    CLEARTYPE_QUALITY,
                                   CLEARTYPE_NATURAL_QUALITY};
  lf.lfQuality = qualities[static_cast<int>(FQuality)];
  lf.lfPitchAndFamily = FPitch == TFontPitch::fpFixed      ? FIXED_PITCH
                        : FPitch == TFontPitch::fpVariable ? VARIABLE_PITCH
                                                           : DEFAULT_PITCH;
  // lf was zeroed, so copying at most LF_FACESIZE - 1 characters leaves the last slot as the
  // terminator, even for a long name.
  wcsncpy(lf.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
  return lf;
}

HFONT TFont::Handle() {
  // The default quality is made the system's smoothing: the same look, and
  // selecting the font does not look the setting up again each time. A
  // changed setting makes the font anew. Nothing is told then: a getter
  // runs no handler, and the old handle stays valid for the windows and
  // device contexts that hold it (HoldHandle) until the last lets go of
  // it; one that nothing holds goes at once. The windows that were given
  // the old one take the new one when their form hears of the change
  // (TWinControl's CM_WININICHANGE).
  if (Destroyed()) return nullptr;
  const bool byDefault = FQuality == TFontQuality::fqDefault;
  // A default-quality handle that was made under a different smoothing setting is replaced.
  if (FHandle && byDefault && FHandleQuality != SystemFontQuality()) {
    // Held handles are kept with their holder count until LetGoOfHandle brings that count to zero.
    if (FHandleHolders > 0)
      FRetired.push_back(TRetired{FHandle, FHandleHolders});
    else
      gdi_count::Delete(FHandle, TKind::Font);
    FHandle = nullptr;
    FHandleHolders = 0;
  }
  if (!FHandle) {
    LOGFONTW lf = MakeLogFont();
    if (byDefault) lf.lfQuality = SystemFontQuality();
    FHandleQuality = lf.lfQuality;
    // A failed CreateFontIndirectW leaves FHandle null and uncounted, so the next call tries
    // again.
    FHandle = Counted(CreateFontIndirectW(&lf), TKind::Font);
  }
  return FHandle;
}

// Copies the face, height, style, charset and orientation out of Value, while pitch and quality
// keep their values. Value itself is not kept; Modified makes the next Handle() build the font's
// own. A null or unreadable handle changes nothing.
void TFont::SetHandle(HFONT Value) {
  LOGFONTW lf{};
  if (!Value || !GetObjectW(Value, sizeof(lf), &lf)) return;
  FName = lf.lfFaceName;
  FHeight = lf.lfHeight;
  TFontStyles st;
  // Weights from FW_BOLD up count as bold; lighter ones, semibold for example, drop to normal.
  if (lf.lfWeight >= FW_BOLD) st.Include(TFontStyle::fsBold);
  if (lf.lfItalic) st.Include(TFontStyle::fsItalic);
  if (lf.lfUnderline) st.Include(TFontStyle::fsUnderline);
  if (lf.lfStrikeOut) st.Include(TFontStyle::fsStrikeOut);
  FStyle = st;
  FCharset = lf.lfCharSet;
  FOrientation = lf.lfOrientation;
  Modified();
}

// ---------------------------------------------------------------------------
// TPen and TBrush

TPen::~TPen() {
  DestroyFromDestructor([this] { TPen::Destroy(); });
}

void TPen::Destroy() {
  gdi_count::Delete(FHandle, TKind::Pen);
  FHandle = nullptr;
  TGraphicsObject::Destroy();
}

// Colour, width and style are baked into the pen handle, so changing them deletes the handle
// before notifying.
void TPen::Modified() {
  gdi_count::Delete(FHandle, TKind::Pen);
  FHandle = nullptr;
  Changed();
}

void TPen::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    if (p == this) return;
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    Modified();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Modified();
}

void TPen::SetWidth(int Value) {
  // Negative widths are ignored.
  if (Value < 0 || Value == FWidth) return;
  FWidth = Value;
  Modified();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Modified();
}

void TPen::SetMode(TPenMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  // The mode is a raster operation that is set on the context when the pen is selected, not part
  // of the handle, so only the notice is needed.
  Changed();
}

HPEN TPen::Handle() {
  if (!FHandle && !Destroyed()) {
    // Indexed by TPenStyle's ordinal, so the order must match the enumeration's.
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    FHandle = Counted(CreatePen(styles[static_cast<int>(FStyle)], FWidth, static_cast<COLORREF>(ColorToRGB(FColor))),
                      TKind::Pen);
  }
  return FHandle;
}

TBrush::~TBrush() {
  DestroyFromDestructor([this] { TBrush::Destroy(); });
}

void TBrush::Destroy() {
  gdi_count::Delete(FHandle, TKind::Brush);
  FHandle = nullptr;
  TGraphicsObject::Destroy();
}

void TBrush::Modified() {
  gdi_count::Delete(FHandle, TKind::Brush);
  FHandle = nullptr;
  Changed();
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    if (b == this) return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    FBitmap = b->FBitmap;
    Modified();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TBrush::SetColor(TColor Value) {
  // On a clear brush even the same colour goes through, because setting a colour makes the brush
  // solid.
  if (Value == FColor && FStyle != TBrushStyle::bsClear) return;
  FColor = Value;
  if (FStyle == TBrushStyle::bsClear) FStyle = TBrushStyle::bsSolid;
  Modified();
}

void TBrush::SetBitmap(TBitmap* Value) {
  if (Value == FBitmap) return;
  FBitmap = Value;
  Modified();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Modified();
}

HBRUSH TBrush::Handle() {
  if (Destroyed()) return nullptr;
  // A non-empty pattern bitmap takes precedence over style and colour; if the pattern brush cannot
  // be made, the colour path below is tried.
  if (!FHandle && FBitmap && !FBitmap->Empty()) FHandle = Counted(CreatePatternBrush(FBitmap->Handle()), TKind::Brush);
  if (!FHandle) {
    COLORREF c = static_cast<COLORREF>(ColorToRGB(FColor));
    switch (FStyle) {
      case TBrushStyle::bsSolid:
        FHandle = Counted(CreateSolidBrush(c), TKind::Brush);
        break;
      case TBrushStyle::bsClear:
        // The stock null brush is returned without being stored or counted, since stock objects
        // are not deleted.
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
      default: {
        // Indexed by TBrushStyle's ordinal, so the table must follow the enumeration's order.
        static const int hatches[] = {0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
        FHandle = Counted(CreateHatchBrush(hatches[static_cast<int>(FStyle)], c), TKind::Brush);
      }
    }
  }
  return FHandle;
}

// ---------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {
  InitializeCriticalSection(&FLock);
  // When a selected font changes, a stock font replaces it in the context and the canvas lets go
  // of its hold, so the next RequiredState selects and holds the new handle. The pen and brush
  // handlers below do the same with their own stock objects.
  FFont->OnChange = [this](TObject*) {
    if (FSelected & rsFont) {
      SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
      FSelected &= ~rsFont;
      FFont->LetGoOfHandle(FSelectedFont);
      FSelectedFont = nullptr;
    }
  };
  FPen->OnChange = [this](TObject*) {
    if (FSelected & rsPen) {
      SelectObject(FHandle, GetStockObject(BLACK_PEN));
      FSelected &= ~rsPen;
    }
  };
  FBrush->OnChange = [this](TObject*) {
    if (FSelected & rsBrush) {
      SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
      FSelected &= ~rsBrush;
    }
  };
}

TCanvas::~TCanvas() {
  DestroyFromDestructor([this] { TCanvas::Destroy(); });
  // The lock is memory of the process, kept with the canvas: a drawing
  // scope that outlived the canvas's Destroy may still leave it.
  DeleteCriticalSection(&FLock);
}

// Detaching first puts stock objects back into any context the canvas still has, before its parts
// end.
void TCanvas::Destroy() {
  SetHandle(nullptr);
  FFont->EndAsPart();
  FPen->EndAsPart();
  FBrush->EndAsPart();
  TPersistent::Destroy();
}

// Puts stock objects back for whatever is selected, so none of the canvas's own handles stay in
// the context. The flags and the font hold are cleared even when there is no context.
void TCanvas::DeselectHandles() {
  if (FHandle && FSelected) {
    if (FSelected & rsFont) SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    if (FSelected & rsPen) SelectObject(FHandle, GetStockObject(BLACK_PEN));
    if (FSelected & rsBrush) SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  }
  FSelected = 0;
  FFont->LetGoOfHandle(FSelectedFont);
  FSelectedFont = nullptr;
}

HDC TCanvas::Handle() {
  if (!FHandle && !Destroyed()) CreateHandle();
  return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
  // A destroyed canvas can still be detached with nullptr, but it takes no new context.
  if (Value == FHandle || (Value && Destroyed())) return;
  // Deselects from the old context before it is replaced, because the canvas stops tracking what
  // that context holds.
  DeselectHandles();
  FHandle = Value;
}

// Prepares the context for a drawing call: it makes the context if it is missing, and selects only
// those items in Items that are not yet selected. Returns false once the canvas is destroyed, and
// throws when no context can be had.
bool TCanvas::RequiredState(int Items) {
  if (Destroyed()) return false;
  if (!FHandle) CreateHandle();
  if (!FHandle) throw EInvalidOperation(L"Canvas does not allow drawing");
  if ((Items & rsFont) && !(FSelected & rsFont)) {
    // The font handle is held while it is selected, so a quality change in TFont::Handle retires
    // it instead of deleting it under this context.
    FSelectedFont = FFont->HoldHandle();
    SelectObject(FHandle, FSelectedFont);
    SetTextColor(FHandle, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
    FSelected |= rsFont;
  }
  if ((Items & rsPen) && !(FSelected & rsPen)) {
    SelectObject(FHandle, FPen->Handle());
    // Indexed by TPenMode's ordinal, so the table must follow the enumeration's order.
    static const int rops[] = {R2_BLACK,       R2_WHITE,       R2_NOP,        R2_NOT,     R2_COPYPEN, R2_NOTCOPYPEN,
                               R2_MERGEPENNOT, R2_MASKPENNOT,  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                               R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,     R2_NOTXORPEN};
    SetROP2(FHandle, rops[static_cast<int>(FPen->Mode())]);
    FSelected |= rsPen;
  }
  if ((Items & rsBrush) && !(FSelected & rsBrush)) {
    SelectObject(FHandle, FBrush->Handle());
    FSelected |= rsBrush;
  }
  // Set on every call that needs the font or brush, not only on first selection, so it reflects
  // the brush as it is now.
  if (Items & (rsFont | rsBrush)) {
    // Text background follows the brush.
    if (FBrush->Style() == TBrushStyle::bsClear) {
      SetBkMode(FHandle, TRANSPARENT);
    } else {
      SetBkMode(FHandle, OPAQUE);
      SetBkColor(FHandle, static_cast<COLORREF>(ColorToRGB(FBrush->Color())));
    }
  }
  // Applied again on each call, even when the font stays selected.
  if (Items & rsFont) SetTextColor(FHandle, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
  return true;
}

void TCanvas::FillRect(const TRect& Rect) {
  if (!RequiredState(rsHandle | rsBrush)) return;
  // A clear brush fills nothing.
  if (FBrush->Style() != TBrushStyle::bsClear) ::FillRect(FHandle, &Rect, FBrush->Handle());
}

void TCanvas::FrameRect(const TRect& Rect) {
  if (!RequiredState(rsHandle | rsBrush)) return;
  ::FrameRect(FHandle, &Rect, FBrush->Handle());
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (!RequiredState(rsHandle | rsPen | rsBrush)) return;
  ::Rectangle(FHandle, X1, Y1, X2, Y2);
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  if (!RequiredState(rsHandle | rsPen | rsBrush)) return;
  ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  if (!RequiredState(rsHandle | rsPen | rsBrush)) return;
  ::Ellipse(FHandle, X1, Y1, X2, Y2);
}

void TCanvas::MoveTo(int X, int Y) {
  if (!RequiredState(rsHandle)) return;
  ::MoveToEx(FHandle, X, Y, nullptr);
  FPenPos = TPoint(X, Y);
}

void TCanvas::LineTo(int X, int Y) {
  if (!RequiredState(rsHandle | rsPen | rsBrush)) return;
  ::LineTo(FHandle, X, Y);
  FPenPos = TPoint(X, Y);
}

void TCanvas::TextOut(int X, int Y, const String& Text) {
  if (!RequiredState(rsHandle | rsFont | rsBrush)) return;
  ::TextOutW(FHandle, X, Y, Text.c_str(), static_cast<int>(Text.size()));
  SIZE sz{};
  GetTextExtentPoint32W(FHandle, Text.c_str(), static_cast<int>(Text.size()), &sz);
  // The pen position moves by the text's measured width: text 40 pixels wide drawn at (10, 5)
  // leaves it at (50, 5).
  FPenPos = TPoint(X + sz.cx, Y);
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const String& Text) {
  if (!RequiredState(rsHandle | rsFont | rsBrush)) return;
  UINT options = ETO_CLIPPED;
  // With a non-clear brush, the rectangle is first filled with the background colour that
  // RequiredState set.
  if (FBrush->Style() != TBrushStyle::bsClear) options |= ETO_OPAQUE;
  ::ExtTextOutW(FHandle, X, Y, options, &Rect, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
}

int TCanvas::TextRect(TRect& Rect, const String& Text, UINT Flags) {
  if (!RequiredState(rsHandle | rsFont | rsBrush)) return 0;
  // DrawTextW may change Rect, for example with DT_CALCRECT; the answer is the text's height, or 0
  // when the canvas is destroyed.
  return ::DrawTextW(FHandle, Text.c_str(), static_cast<int>(Text.size()), &Rect, Flags);
}

TSize TCanvas::TextExtent(const String& Text) {
  if (!RequiredState(rsHandle | rsFont)) return TSize();
  SIZE sz{};
  ::GetTextExtentPoint32W(FHandle, Text.c_str(), static_cast<int>(Text.size()), &sz);
  return TSize(sz);
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  // A missing or empty graphic returns before any context is made.
  if (!Graphic || Graphic->Empty()) return;
  if (!RequiredState(rsHandle)) return;
  // Draws at the graphic's natural size, with (X, Y) as its top-left corner.
  Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  if (!RequiredState(rsHandle)) return;
  Graphic->Draw(this, Rect);
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
  if (!RequiredState(rsHandle | rsBrush)) return;
  ::DrawFocusRect(FHandle, &Rect);
}

TColor TCanvas::Pixels(int X, int Y) {
  if (!RequiredState(rsHandle)) return clNone;
  COLORREF c = ::GetPixel(FHandle, X, Y);
  // A point outside the clipping region, or a failed read, answers clNone.
  return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  if (!RequiredState(rsHandle | rsPen | rsBrush)) return;
  ::SetPixel(FHandle, X, Y, static_cast<COLORREF>(ColorToRGB(Value)));
}

TRect TCanvas::ClipRect() {
  if (!RequiredState(rsHandle)) return TRect();
  RECT r{};
  ::GetClipBox(FHandle, &r);
  return TRect(r);
}

// ---------------------------------------------------------------------------
// TGraphic

void TGraphic::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

void TGraphic::Changed() {
  // The notice is the last act on the graphic's holder; a program's
  // graphic goes on at the door while the graphic lives.
  TLifeWatch life(LifeMarks());
  if (OnChange) OnChange.AsLastAct(this);
  // The handler may free the graphic; the watch notices this, and nothing further touches the
  // graphic.
  if (life.Gone()) return;
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// TBitmap

TBitmapCanvas::~TBitmapCanvas() {
  DestroyFromDestructor([this] { TBitmapCanvas::Destroy(); });
}

void TBitmapCanvas::Destroy() {
  FreeContext();
  TCanvas::Destroy();
}

// Makes a memory context compatible with the screen. The bitmap's picture, if there is one, is
// selected into it, and the context's original bitmap is kept for FreeContext.
void TBitmapCanvas::CreateHandle() {
  if (FDC || Destroyed()) return;
  FDC = Counted(CreateCompatibleDC(nullptr), TKind::DC);
  if (FDC && FBitmap->FHandle) FOldBitmap = SelectObject(FDC, FBitmap->FHandle);
  SetHandle(FDC);
}

// Detaches first so the canvas's own objects are deselected, then restores the original bitmap so
// the picture is free to be deleted or selected elsewhere. The DC count drops only when DeleteDC
// succeeds.
void TBitmapCanvas::FreeContext() {
  if (!FDC) return;
  SetHandle(nullptr);
  if (FOldBitmap) SelectObject(FDC, FOldBitmap);
  FOldBitmap = nullptr;
  if (DeleteDC(FDC)) gdi_count::Deleted(TKind::DC);
  FDC = nullptr;
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight, TPixelFormat Format) : FPixelFormat(Format) { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() {
  DestroyFromDestructor([this] { TBitmap::Destroy(); });
}

void TBitmap::Destroy() {
  // The canvas object stays (Canvas() still answers), holding nothing.
  if (FCanvas) FCanvas->EndAsPart();
  FreeImage();
  TGraphic::Destroy();
}

// The canvas's context is released first, so the picture is not selected anywhere when it is
// deleted. FBits points into the DIB section, so it goes with the handle.
void TBitmap::FreeImage() {
  if (FCanvas) FCanvas->FreeContext();
  gdi_count::Delete(FHandle, TKind::Bitmap);
  FHandle = nullptr;
  FBits = nullptr;
}

int TBitmap::BitCount() const {
  switch (FPixelFormat) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf15bit:
    // 15-bit pictures are stored at 16 bits per pixel, and the default of 32 also covers any
    // format not listed.
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    default: return 32;
  }
}

// Rows are padded to 4 bytes: a width of 10 at 24 bits gives (240 + 31) / 32 = 8 words, or 32
// bytes; at 1 bit it gives 4 bytes.
int TBitmap::RowBytes() const { return ((FWidth * BitCount() + 31) / 32) * 4; }

// Makes a DIB section of the given size and format, and copies CopyW by CopyH pixels from the
// top-left of CopyFrom into it. A zero size or a destroyed bitmap leaves no picture and a zero
// size, and it throws when the system cannot make one. FHandle is overwritten, so the caller must
// already have freed or kept the old handle.
void TBitmap::Allocate(int AWidth, int AHeight, TPixelFormat Format, HDC CopyFrom, int CopyW, int CopyH) {
  HBITMAP handle = nullptr;
  void* bits = nullptr;
  FPixelFormat = Format;
  // A destroyed bitmap makes no picture again.
  if (AWidth > 0 && AHeight > 0 && !Destroyed()) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[256];
    } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = AWidth;
    // A negative height makes a top-down DIB, so row 0 is the top and ScanLine(y) is y rows from
    // the start.
    bi.h.biHeight = -AHeight;
    bi.h.biPlanes = 1;
    int bc = 32;
    FWidth = AWidth;  // BitCount depends only on the format
    bc = BitCount();
    bi.h.biBitCount = static_cast<WORD>(bc);
    bi.h.biCompression = BI_RGB;
    if (bc == 1) {
      // Colour 0 stays black from the zeroed table, and colour 1 is white.
      bi.colors[1] = RGBQUAD{255, 255, 255, 0};
      bi.h.biClrUsed = 2;
    } else if (bc <= 8) {
      int n = 1 << bc;
      for (int i = 0; i < n; ++i) {
        // A grey ramp: with 4 bits, n is 16 and entry i is i * 255 / 15, giving 0, 17, and so on
        // up to 255.
        BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
        bi.colors[i] = RGBQUAD{v, v, v, 0};
      }
      bi.h.biClrUsed = static_cast<DWORD>(n);
    }
    handle = Counted(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0),
                     TKind::Bitmap);
    if (!handle) throw EOutOfResources(L"Out of system resources");
    if (bc != 1) {
      // New pixels are white, as a fresh canvas is.
      std::memset(bits, 0xFF, static_cast<size_t>(((AWidth * bc + 31) / 32) * 4) * static_cast<size_t>(AHeight));
    }
    if (CopyFrom && CopyW > 0 && CopyH > 0) {
      // A temporary context, not counted, that only holds the new picture as the target of the
      // copy.
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, handle);
      BitBlt(dc, 0, 0, CopyW, CopyH, CopyFrom, 0, 0, SRCCOPY);
      SelectObject(dc, old);
      DeleteDC(dc);
    }
  }
  FHandle = handle;
  FBits = bits;
  FWidth = handle ? AWidth : 0;
  FHeight = handle ? AHeight : 0;
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  // The same size with a picture, or an empty size with none, is a no-op; a nonzero size without a
  // picture goes on to allocate.
  if (AWidth == FWidth && AHeight == FHeight && FHandle) return;
  if (AWidth == FWidth && AHeight == FHeight && !FHandle && (AWidth == 0 || AHeight == 0)) return;
  HBITMAP oldHandle = FHandle;
  int oldW = FWidth, oldH = FHeight;
  HDC oldDC = nullptr;
  HGDIOBJ prev = nullptr;
  // The canvas's context lets go of the picture so that it can be selected into the copy context.
  if (FCanvas) FCanvas->FreeContext();
  if (oldHandle) {
    oldDC = CreateCompatibleDC(nullptr);
    prev = SelectObject(oldDC, oldHandle);
  }
  FHandle = nullptr;
  // Only the overlap is kept: shrinking 100x50 to 60x80 copies 60x50 from the top-left, and the
  // rest starts out as new pixels do.
  Allocate(AWidth, AHeight, FPixelFormat, oldDC, Min(oldW, AWidth), Min(oldH, AHeight));
  if (oldDC) {
    SelectObject(oldDC, prev);
    DeleteDC(oldDC);
    // The old picture is deleted only after its pixels have been copied.
    gdi_count::Delete(oldHandle, TKind::Bitmap);
  }
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FPixelFormat) return;
  // Device and custom formats become 32-bit.
  if (Value == TPixelFormat::pfDevice || Value == TPixelFormat::pfCustom) Value = TPixelFormat::pf32bit;
  HBITMAP oldHandle = FHandle;
  int w = FWidth, h = FHeight;
  if (FCanvas) FCanvas->FreeContext();
  HDC oldDC = nullptr;
  HGDIOBJ prev = nullptr;
  if (oldHandle) {
    oldDC = CreateCompatibleDC(nullptr);
    prev = SelectObject(oldDC, oldHandle);
  }
  FHandle = nullptr;
  // BitBlt between the two sections converts the pixels to the new format.
  Allocate(w, h, Value, oldDC, w, h);
  FPixelFormat = Value;
  if (oldDC) {
    SelectObject(oldDC, prev);
    DeleteDC(oldDC);
    gdi_count::Delete(oldHandle, TKind::Bitmap);
  }
  Changed();
}

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = new TBitmapCanvas(this);
    // A canvas made after Destroy is ended at once and holds nothing.
    if (Destroyed()) FCanvas->EndAsPart();
  }
  return FCanvas;
}

HBITMAP TBitmap::Handle() {
  // Flushes pending GDI calls so that the pixels seen through the handle are current.
  GdiFlush();
  return FHandle;
}

// Takes ownership of Value: its pixels are copied into a new DIB section of a matching format and
// Value is deleted, so the caller must not use it afterwards. A null Value empties the bitmap.
void TBitmap::SetHandle(HBITMAP Value) {
  if (!Value) {
    FreeImage();
    FWidth = FHeight = 0;
    Changed();
    return;
  }
  BITMAP bm{};
  GetObjectW(Value, sizeof(bm), &bm);
  // 1 and 24 bits keep their depth; any other depth, 8 or 16 for example, becomes 32-bit.
  TPixelFormat fmt = bm.bmBitsPixel == 1 ? TPixelFormat::pf1bit
                     : bm.bmBitsPixel == 24 ? TPixelFormat::pf24bit
                                            : TPixelFormat::pf32bit;
  FreeImage();
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ prev = SelectObject(src, Value);
  Allocate(bm.bmWidth, bm.bmHeight, fmt, src, bm.bmWidth, bm.bmHeight);
  SelectObject(src, prev);
  DeleteDC(src);
  // Value was never counted, so it is deleted directly rather than through gdi_count.
  DeleteObject(Value);
  Changed();
}

void* TBitmap::ScanLine(int Y) {
  if (!FBits || Y < 0 || Y >= FHeight) return nullptr;
  GdiFlush();
  // The offset is y * RowBytes, so row 3 of a 10-pixel 24-bit picture starts 96 bytes in.
  return static_cast<BYTE*>(FBits) + static_cast<size_t>(Y) * static_cast<size_t>(RowBytes());
}

void TBitmap::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (b == this) return;
    FreeImage();
    HDC src = nullptr;
    HGDIOBJ prev = nullptr;
    if (b->FHandle) {
      // A bitmap can be selected into only one context at a time, so the source's canvas lets go
      // before its picture is selected for copying.
      if (b->FCanvas) b->FCanvas->FreeContext();
      src = CreateCompatibleDC(nullptr);
      prev = SelectObject(src, b->FHandle);
    }
    // The format and size carry over, and the transparency settings follow below; the canvas and
    // its state do not carry over.
    Allocate(b->FWidth, b->FHeight, b->FPixelFormat, src, b->FWidth, b->FHeight);
    if (src) {
      SelectObject(src, prev);
      DeleteDC(src);
    }
    FTransparent = b->FTransparent;
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

TColor TBitmap::TransparentColor() {
  // A fixed mode with no colour set falls through to the automatic choice.
  if (FTransparentMode == TTransparentMode::tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (Empty()) return clDefault;
  // Automatic: white for a monochrome picture, whose black pixels are its
  // ink (drawn in the font colour); else the bottom-left pixel.
  if (Monochrome()) return clWhite;
  // The colour's high byte is masked off so that only RGB remains.
  return Canvas()->Pixels(0, FHeight - 1) & 0xFFFFFF;
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  if (Value == clDefault)
    FTransparentMode = TTransparentMode::tmAuto;
  else
    FTransparentMode = TTransparentMode::tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  // Switching to fixed keeps the current colour, which may be clDefault, and TransparentColor then
  // still picks automatically.
  if (Value == TTransparentMode::tmAuto) FTransparentColor = clDefault;
  FTransparentMode = Value;
  Changed();
}

// Takes one of four paths (transparent monochrome, transparent colour, plain monochrome or plain
// colour), and each one stretches the whole picture to Rect.
void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  HDC dst = ACanvas->Handle();
  HDC src = Canvas()->Handle();
  if (FTransparent && Monochrome() && FBits) {
    // The pixels that are not the transparent colour take the canvas's font
    // colour; the picture's own palette would otherwise decide.
    GdiFlush();
    RGBQUAD pal[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    // Reads the picture's two palette colours; if that read fails, the black-and-white defaults
    // stay.
    GetDIBColorTable(src, 0, 2, pal);
    COLORREF clear = static_cast<COLORREF>(TransparentColor() & 0xFFFFFF);
    COLORREF ink = static_cast<COLORREF>(ColorToRGB(ACanvas->Font()->Color()) & 0xFFFFFF);
    // The key colour can never equal the ink: it is magenta, or green when the ink is magenta.
    COLORREF key = ink == RGB(255, 0, 255) ? RGB(0, 255, 0) : RGB(255, 0, 255);
    // 32-bit DIB pixels read as 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue swap
    // places.
    auto dibValue = [](COLORREF c) { return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)); };
    TBitmap tmp(FWidth, FHeight, TPixelFormat::pf32bit);
    for (int y = 0; y < FHeight; ++y) {
      auto* in = static_cast<const BYTE*>(ScanLine(y));
      auto* out = static_cast<uint32_t*>(tmp.ScanLine(y));
      for (int x = 0; x < FWidth; ++x) {
        // One bit per pixel, high bit first: x = 10 reads byte 1, bit 5.
        const RGBQUAD& q = pal[(in[x >> 3] >> (7 - (x & 7))) & 1];
        COLORREF c = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        out[x] = dibValue(c == clear ? key : ink);
      }
    }
    TransparentBlt(dst, Rect.left, Rect.top, Rect.Width(), Rect.Height(), tmp.Canvas()->Handle(), 0, 0, FWidth, FHeight,
                   key);
  } else if (FTransparent) {
    // ColorToRGB resolves a system colour to the RGB value that TransparentBlt compares against.
    UINT key = static_cast<UINT>(ColorToRGB(TransparentColor()));
    TransparentBlt(dst, Rect.left, Rect.top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight, key);
  } else if (Monochrome()) {
    // Monochrome pictures take the target's text and background colours.
    StretchBlt(dst, Rect.left, Rect.top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight, SRCCOPY);
  } else {
    // COLORONCOLOR drops eliminated rows and columns rather than blending them, and the context's
    // old mode is restored afterwards.
    int oldMode = SetStretchBltMode(dst, COLORONCOLOR);
    StretchBlt(dst, Rect.left, Rect.top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight, SRCCOPY);
    SetStretchBltMode(dst, oldMode);
  }
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
  // LR_CREATEDIBSECTION loads the bitmap as a DIB section, which SetHandle copies and deletes; a
  // missing resource throws EResNotFound.
  HANDLE h = LoadImageW(Instance, ResName.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (!h) throw EResNotFound(L"Resource %s not found", {ResName});
  SetHandle(static_cast<HBITMAP>(h));
}

void TBitmap::LoadFromResourceID(HINSTANCE Instance, int ResID) {
  HANDLE h = LoadImageW(Instance, MAKEINTRESOURCEW(ResID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (!h) throw EResNotFound(L"Resource %d not found", {ResID});
  SetHandle(static_cast<HBITMAP>(h));
}

// ---------------------------------------------------------------------------
// TIcon

TIcon::~TIcon() {
  DestroyFromDestructor([this] { TIcon::Destroy(); });
}

namespace {
void DestroyCountedIcon(HICON Icon) {
  // The count drops only when DestroyIcon succeeds.
  if (Icon && DestroyIcon(Icon)) gdi_count::Deleted(TKind::Icon);
}
}  // namespace

void TIcon::Destroy() {
  DestroyCountedIcon(FHandle);
  FHandle = nullptr;
  TGraphic::Destroy();
}

void TIcon::Assign(TPersistent* Source) {
  if (auto* i = dynamic_cast<TIcon*>(Source)) {
    if (i == this) return;
    // CopyIcon gives this icon its own handle to own and destroy; a failed copy leaves the icon
    // empty.
    SetHandle(i->FHandle ? CopyIcon(i->FHandle) : nullptr);
    return;
  }
  TGraphic::Assign(Source);
}

int TIcon::Width() const {
  // A nonzero FWidth is answered first. Otherwise the width is read from the icon's bitmaps, with
  // the system's icon width as the fallback.
  if (FWidth) return FWidth;
  if (!FHandle) return 0;
  ICONINFO ii{};
  int w = GetSystemMetrics(SM_CXICON);
  if (GetIconInfo(FHandle, &ii)) {
    BITMAP bm{};
    if (ii.hbmColor && GetObjectW(ii.hbmColor, sizeof(bm), &bm)) w = bm.bmWidth;
    else if (ii.hbmMask && GetObjectW(ii.hbmMask, sizeof(bm), &bm)) w = bm.bmWidth;
    // GetIconInfo hands new bitmaps to the caller, so both are deleted here.
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
  }
  return w;
}

int TIcon::Height() const {
  if (FHeight) return FHeight;
  if (!FHandle) return 0;
  ICONINFO ii{};
  int h = GetSystemMetrics(SM_CYICON);
  if (GetIconInfo(FHandle, &ii)) {
    BITMAP bm{};
    if (ii.hbmColor && GetObjectW(ii.hbmColor, sizeof(bm), &bm)) h = bm.bmHeight;
    else if (ii.hbmMask && GetObjectW(ii.hbmMask, sizeof(bm), &bm)) h = bm.bmHeight / 2;
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
  }
  return h;
}

void TIcon::SetHandle(HICON Value) {
  if (Value == FHandle) return;
  if (Destroyed()) {
    // A destroyed icon still takes ownership of Value and destroys it, uncounted, since it was
    // never counted.
    if (Value) DestroyIcon(Value);
    return;
  }
  DestroyCountedIcon(FHandle);
  FHandle = Counted(Value, TKind::Icon);
  // Clears any stored size so that Width and Height read the new icon.
  FWidth = FHeight = 0;
  Changed();
}

// Hands the handle to the caller without destroying it and without any notice; the count drops as
// the handle leaves the wrappers.
HICON TIcon::ReleaseHandle() {
  HICON h = FHandle;
  FHandle = nullptr;
  if (h) gdi_count::Deleted(TKind::Icon);  // the caller's from now on
  return h;
}

void TIcon::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
  // LR_DEFAULTSIZE loads the icon at the system's default icon size.
  HANDLE h = LoadImageW(Instance, ResName.c_str(), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
  if (!h) throw EResNotFound(L"Resource %s not found", {ResName});
  SetHandle(static_cast<HICON>(h));
}

void TIcon::LoadFromResourceID(HINSTANCE Instance, int ResID) {
  HANDLE h = LoadImageW(Instance, MAKEINTRESOURCEW(ResID), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
  if (!h) throw EResNotFound(L"Resource %d not found", {ResID});
  SetHandle(static_cast<HICON>(h));
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!FHandle) return;
  // The icon is stretched to fill Rect.
  DrawIconEx(ACanvas->Handle(), Rect.left, Rect.top, FHandle, Rect.Width(), Rect.Height(), 0, nullptr, DI_NORMAL);
}

// A scope that points Canvas at DC while it lives: the lock is taken and the context set here, and
// both are undone in the destructor. Window, if given, is where DC came from, and DC is given back
// to it at the end.
TCanvasOnDC::TCanvasOnDC(TComponent* Owner, TCanvas* Canvas, HDC DC, HWND Window)
    : FWatch(Owner), FBornDying(Owner && Owner->IsDestroying()), FCanvas(Canvas), FDC(DC), FWindow(Window) {
  FCanvas->Lock();
  FCanvas->SetHandle(DC);
}

TCanvasOnDC::~TCanvasOnDC() {
  // The canvas is touched only if its owner has not been freed during the scope, or was already
  // being destroyed when the scope began; the DC is given back to a given window in every case.
  if (FBornDying || !FWatch.Freed()) {
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
  }
  if (FWindow) ReleaseDC(FWindow, FDC);
}
