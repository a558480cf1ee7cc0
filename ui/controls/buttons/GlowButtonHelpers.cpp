/*
 * Implements the glow button's drawing helpers and two program-wide settings. Colour helpers split
 * a resolved TColor into red (low byte), green and blue, adjust or mix them, and pack the result
 * back. The outline routines build GDI+ paths for a lone, left, middle or right button, joining
 * neighbours with one-pixel vertical lines. The picture routines save a picture or image-list
 * glyph to a memory stream, check its header, wrap it in a global COM stream and load a GDI+ image
 * from it, keeping the stream alive until the image is released. PaintParentBackground replays the
 * parent's erase and paint into the control's DC.
 */
#include "ui/controls/buttons/GlowButtonHelpers.h"

#include <commctrl.h>

#include <memory>

#include "base/FileStreams.h"
#include "base/ImgList.h"
#include "ui/draw/GdiPlus.h"
#include "ui/draw/GdipPicture.h"
#include "base/PictureHeader.h"
#include "ui/runtime/ToolBarRuntime.h"

namespace GlowButton {

namespace {
// Start values, repeated in ResetGlowButtonGlobals, which must stay in step with them.
int gGlowInterval = 20;
bool gDrawSplitLineAlways = false;
}  // namespace

int GetGlowInterval() { return gGlowInterval; }
void SetGlowInterval(int Value) { gGlowInterval = Value; }
bool GetDrawSplitLineAlways() { return gDrawSplitLineAlways; }
void SetDrawSplitLineAlways(bool Value) { gDrawSplitLineAlways = Value; }
void ResetGlowButtonGlobals() {
  gGlowInterval = 20;
  gDrawSplitLineAlways = false;
}

// The old list first loses the change link and the free notification for Client, so it stops
// reaching Client; either Field or Value may be nullptr.
void ReplaceImageList(TComponent* Client, TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value) {
  if (Field) {
    Field->UnRegisterChanges(Link);
    Field->RemoveFreeNotification(Client);
  }
  Field = Value;
  if (Value) {
    Value->RegisterChanges(Link);
    Value->FreeNotification(Client);
  }
}

// The loop stops one character before the end, because an ampersand needs a following letter. Only
// the first single "&" is compared: "Save && &Load" skips "&&" as a literal pair, then compares Ch
// with "L", so 'l' matches. CharUpperW uppercases each one-character buffer in place.
bool IsAccel(wchar_t Ch, const String& Text) {
  for (size_t i = 0; i + 1 < Text.size(); ++i) {
    if (Text[i] != L'&') continue;
    if (Text[i + 1] == L'&') {
      ++i;
      continue;
    }
    wchar_t a[2] = {Ch, 0}, b[2] = {Text[i + 1], 0};
    CharUpperW(a);
    CharUpperW(b);
    return a[0] == b[0];
  }
  return false;
}

namespace {
// Red sits in bits 0–7, green in 8–15 and blue in 16–23.
int Channel(TColor c, int shift) { return (static_cast<uint32_t>(c) >> shift) & 0xFF; }
// Each channel is masked to its 8 bits before packing.
TColor Pack(int r, int g, int b) { return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)); }

// A zero channel is lifted to the percentage itself (p = 20 gives 20). Any other channel can only
// darken, because the factor is capped at 100 %: 200 stays 200 at +20 and becomes 180 at -10.
int AdjustChannel(int c, int p) {
  if (c == 0) return Max(p, 0);
  return static_cast<int>(Round(static_cast<long double>(c) * Min(100 + p, 100) / 100.0L));
}
}  // namespace

TColor AdjustColorChannels(TColor Color, int PercentRed, int PercentGreen, int PercentBlue) {
  // ColorToRGB turns system colours into real RGB before the channels are read.
  TColor c = ColorToRGB(Color);
  return Pack(AdjustChannel(Channel(c, 0), PercentRed), AdjustChannel(Channel(c, 8), PercentGreen),
              AdjustChannel(Channel(c, 16), PercentBlue));
}

TColor AdjustColor(TColor Color, int Percent) { return AdjustColorChannels(Color, Percent, Percent, Percent); }

// The percentage checks come before the clNone checks, so BlendColor(clNone, X, 100) returns
// clNone. Worked example: 50 % of a 200 channel over a 100 channel gives Round(0.5 * 200 + 0.5 *
// 100) = 150.
TColor BlendColor(TColor C1, TColor C2, int Percent) {
  if (Percent >= 100) return C1;
  if (Percent <= 0) return C2;
  if (C1 == clNone) return C2;
  if (C2 == clNone) return C1;
  long double f = Percent / 100.0L;
  TColor a = ColorToRGB(C1), b = ColorToRGB(C2);
  auto mix = [&](int shift) {
    return static_cast<int>(Min<int64_t>(255, Round(f * Channel(a, shift) + (1 - f) * Channel(b, shift))));
  };
  return Pack(mix(0), mix(8), mix(16));
}

// The UI state is queried from the top-most parent's window, so the walk climbs past every nested
// container; nullptr gives 0.
UINT GetHidePrefixFlag(TControl* Control) {
  if (!Control) return 0;
  while (Control->Parent()) Control = Control->Parent();
  LRESULT state = Control->Perform(WM_QUERYUISTATE, 0, 0);
  return (state & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;
}

float GetDPIFactor() { return DPIFactor; }

// At factor 1.0 the part is 14 pixels wide; at 1.5 it is 21.
int DropDownPartWidth() { return static_cast<int>(Round(static_cast<long double>(GetDPIFactor()) * 14.0L)); }

// Worked example: 4 steps of one channel from 0 to 100 over a 40-pixel height give dr = 25 and
// bands 10 pixels tall at offsets 0, 10, 20 and 30, with values 0, 25, 50 and 75. Each band is
// drawn one pixel taller, so rounding leaves no gaps.
void DrawStepGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, int Steps, const TRect& R,
                      bool Horizontal) {
  if (Steps == 0) Steps = 1;
  TColor from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
  long double dr = (Channel(to, 0) - Channel(from, 0)) / static_cast<long double>(Steps);
  long double dg = (Channel(to, 8) - Channel(from, 8)) / static_cast<long double>(Steps);
  long double db = (Channel(to, 16) - Channel(from, 16)) / static_cast<long double>(Steps);
  long double band = (Horizontal ? R.Width() : R.Height()) / static_cast<long double>(Steps);
  for (int i = 0; i < Steps; ++i) {
    TColor c = Pack(Channel(from, 0) + static_cast<int>(Round(i * dr)), Channel(from, 8) + static_cast<int>(Round(i * dg)),
                    Channel(from, 16) + static_cast<int>(Round(i * db)));
    Canvas->Pen()->SetColor(c);
    Canvas->Brush()->SetColor(c);
    int offset = static_cast<int>(Round(i * band));
    int size = static_cast<int>(Round(band));
    if (Horizontal)
      Canvas->Rectangle(R.left + offset, R.top, R.left + offset + size + 1, R.bottom);
    else
      Canvas->Rectangle(R.left, R.top + offset, R.right, R.top + offset + size + 1);
  }
}

void StrokeRoundedPath(TGPGraphics* g, TGPPen* pen, float X, float Y, float W, float H, float r) {
  TGPGraphicsPath path;
  path.AddLine(X + r, Y, X + W - 2 * r, Y);
  path.AddArc(X + W - 2 * r, Y, 2 * r, 2 * r, 270, 90);
  path.AddLine(X + W, Y + r, X + W, Y + H - 2 * r);
  path.AddArc(X + W - 2 * r, Y + H - 2 * r, 2 * r, 2 * r, 0, 90);
  path.AddLine(X + W - 2 * r, Y + H, X + r, Y + H);
  path.AddArc(X, Y + H - 2 * r, 2 * r, 2 * r, 90, 90);
  path.AddLine(X, Y + H - 2 * r, X, Y + r);
  path.AddArc(X, Y, 2 * r, 2 * r, 180, 90);
  path.CloseFigure();
  g->DrawPath(pen, &path);
}

namespace {
// A one-pixel vertical line at X, used as the seam between adjacent buttons.
void JointLine(TGPGraphics* g, TColor Color, float X, float Y1, float Y2) {
  TGPPen pen(ColorToARGB(Color), 1.0f);
  TGPGraphicsPath path;
  path.AddLine(X, Y1, X, Y2);
  g->DrawPath(&pen, &path);
}

// The left joint of a middle or right button.
void LeftJoint(TGPGraphics* g, TColor Color, int X, int Y, int H, bool HotOrChecked) {
  // A hot or checked button gets a full-height seam slightly darker than its border. Otherwise a
  // fixed light seam is drawn, inset 2 pixels at the top and bottom.
  if (HotOrChecked)
    JointLine(g, AdjustColor(Color, -5), float(X), float(Y), float(Y + H));
  else
    JointLine(g, AdjustColor(0xFFFFFF, -10), float(X), float(Y + 2), float(Y + H - 2));
}
}  // namespace

void DrawRoundedOutline(TGPGraphics* Graphics, TColor Color, int X, int Y, int W, int H, int Radius) {
  TGPPen pen(ColorToARGB(Color), 1.0f);
  if (Radius > 0)
    StrokeRoundedPath(Graphics, &pen, float(X), float(Y), float(W), float(H), float(Radius));
  else
    Graphics->DrawRectangle(&pen, float(X), float(Y), float(W), float(H));
}

void DrawFocusDots(TGPGraphics* Graphics, TColor Color, int X, int Y, int W, int H, int Radius) {
  TGPPen pen(ColorToARGB(Color), 1.0f);
  pen.SetDashStyle(DashStyleDot);
  StrokeRoundedPath(Graphics, &pen, float(X), float(Y), float(W), float(H), float(Radius));
}

// An open path from the bottom-right, around the rounded left side, to the top-right; the right
// side is left to the seam line, which is inset 2 pixels when the scenic ribbon look is on.
void DrawLeftButtonBorder(TGPGraphics* Graphics, TColor Color, int X, int Y, int W, int H, int Radius) {
  float x = float(X), y = float(Y), w = float(W), h = float(H), r = float(Radius);
  {
    TGPPen pen(ColorToARGB(Color), 1.0f);
    TGPGraphicsPath path;
    path.AddLine(x + w, y + h, x + r, y + h);
    path.AddArc(x, y + h - 2 * r, 2 * r, 2 * r, 90, 90);
    path.AddLine(x, y + h - 2 * r, x, y + r);
    path.AddArc(x, y, 2 * r, 2 * r, 180, 90);
    path.AddLine(x + r, y, x + w, y);
    Graphics->DrawPath(&pen, &path);
  }
  if (GetGlobalWin7ScenicRibbon())
    JointLine(Graphics, AdjustColor(Color, -5), x + w, y + 2, y + h - 2);
  else
    JointLine(Graphics, AdjustColor(Color, -5), x + w, y, y + h);
}

// The top and bottom edges start one pixel left of X to meet the left neighbour; the right seam
// follows the left button's rule, and the left seam follows LeftJoint.
void DrawMiddleButtonBorder(TGPGraphics* Graphics, TColor Color, int X, int Y, int W, int H, int /*Radius*/,
                            bool HotOrChecked) {
  float x = float(X), y = float(Y), w = float(W), h = float(H);
  {
    TGPPen pen(ColorToARGB(Color), 1.0f);
    TGPGraphicsPath bottom, top;
    bottom.AddLine(x - 1, y + h, x + w, y + h);
    Graphics->DrawPath(&pen, &bottom);
    top.AddLine(x - 1, y, x + w, y);
    Graphics->DrawPath(&pen, &top);
  }
  if (GetGlobalWin7ScenicRibbon())
    JointLine(Graphics, AdjustColor(Color, -5), x + w, y + 2, y + h - 2);
  else
    JointLine(Graphics, AdjustColor(Color, -5), x + w, y, y + h);
  LeftJoint(Graphics, Color, X, Y, H, HotOrChecked);
}

// An open path from the top-left, clockwise around the rounded right side, to the bottom-left;
// LeftJoint draws the left side.
void DrawRightButtonBorder(TGPGraphics* Graphics, TColor Color, int X, int Y, int W, int H, int Radius,
                           bool HotOrChecked) {
  float x = float(X), y = float(Y), w = float(W), h = float(H), r = float(Radius);
  {
    TGPPen pen(ColorToARGB(Color), 1.0f);
    TGPGraphicsPath path;
    path.AddLine(x, y, x + w - 2 * r, y);
    path.AddArc(x + w - 2 * r, y, 2 * r, 2 * r, 270, 90);
    path.AddLine(x + w, y + r, x + w, y + h - 2 * r);
    path.AddArc(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, 0, 90);
    path.AddLine(x + w, y + h, x, y + h);
    Graphics->DrawPath(&pen, &path);
  }
  LeftJoint(Graphics, Color, X, Y, H, HotOrChecked);
}

// The arrow has c rows (or columns), and P moves back by (c - 3) / 2 so larger arrows stay roughly
// centred: at factor 2.0, c = 6 and P shifts by 1. LineTo leaves out its end pixel, so at c = 3,
// down row 0 spans 5 pixels and up row 0 spans 1.
void DrawDropDownArrow(TCanvas* Canvas, TPoint P, TColor Color, TDropDownDirection Direction) {
  int c = static_cast<int>(Round(static_cast<long double>(GetDPIFactor()) * 3.0L));
  P.x -= (c - 3) / 2;
  P.y -= (c - 3) / 2;
  Canvas->Pen()->SetColor(Color);
  for (int i = 0; i < c; ++i) {
    switch (Direction) {
      case TDropDownDirection::ddDown:
        Canvas->MoveTo(P.x + i, P.y + i);
        Canvas->LineTo(P.x + 2 * c - i - 1, P.y + i);
        break;
      case TDropDownDirection::ddRight:
        Canvas->MoveTo(P.x + i, P.y + i);
        Canvas->LineTo(P.x + i, P.y + 2 * c - i - 1);
        break;
      case TDropDownDirection::ddUp:
        Canvas->MoveTo(P.x + c - 1 - i, P.y + i);
        Canvas->LineTo(P.x + c + i, P.y + i);
        break;
    }
  }
}

// P moves by 3 - c (by -3 at factor 2.0). The rows are joined into one closed path and stroked
// once.
void DrawGlassDropDownArrow(TCanvas* Canvas, TPoint P, TColor Color) {
  int c = static_cast<int>(Round(static_cast<long double>(GetDPIFactor()) * 3.0L));
  P.x += 3 - c;
  P.y += 3 - c;
  TGPGraphics g(Canvas->Handle());
  TGPGraphicsPath path;
  for (int i = 0; i < c; ++i)
    path.AddLine(float(P.x + i), float(P.y + i), float(P.x + 2 * c - i - 1), float(P.y + i));
  path.CloseFigure();
  TGPPen pen(ComposeArgb(200, static_cast<BYTE>(Color), static_cast<BYTE>(Color >> 8), static_cast<BYTE>(Color >> 16)),
             1.0f);
  g.DrawPath(&pen, &path);
}

// ---------------------------------------------------------------------------
// Pictures

namespace {
// The bytes of Stream as a GDI+ image; nullptr when the COM stream cannot be
// made or filled. No memory for it raises.
struct TTransferredImage {
  IStream* Stream = nullptr;
  std::unique_ptr<TGPImage> Image;
  // The image is released before the COM stream it reads from.
  ~TTransferredImage() {
    Image.reset();
    if (Stream) Stream->Release();
  }
};

// A failed header check or a failed stream creation returns false before any decoder runs; only an
// out-of-memory result throws. AsBitmap makes a TGPBitmap, which DrawCut needs for GetPixel. On
// failure Out may still hold the stream, which its destructor releases.
bool TransferPicture(TMemoryStream* Data, TTransferredImage& Out, bool AsBitmap = false) {
  // No decoder sees data whose header does not fit it.
  TPictureHeader header;
  String error;
  if (!ReadPictureHeader(static_cast<const uint8_t*>(Data->Memory()), static_cast<size_t>(Data->Size()), header, error))
    return false;
  switch (CreateGlobalStream(Data->Memory(), static_cast<size_t>(Data->Size()), &Out.Stream)) {
    case TGlobalStreamResult::gsOk: break;
    case TGlobalStreamResult::gsNoMemory: throw Exception(L"Could not allocate memory for image");
    default: return false;
  }
  if (AsBitmap)
    Out.Image.reset(new TGPBitmap(Out.Stream));
  else
    Out.Image.reset(new TGPImage(Out.Stream));
  return Out.Image->GetLastStatus() == Ok;
}

// Draws the part (0, 0, W, H) of Image at (X, Y) in pixels, keying the
// bitmap's bottom-left pixel to transparent when Key.
void DrawCut(TGPGraphics* Graphics, TGPImage* Image, int X, int Y, int W, int H, bool Key) {
  // With Key set, Image must have been made as a bitmap, as both callers do with AsBitmap = true.
  // The sampled pixel's alpha is forced opaque so that it matches the opaque pixels it should key
  // out. The source and destination sizes are equal, so the image is cut and never scaled.
  std::unique_ptr<TGPImageAttributes> attr;
  if (Key) {
    ARGB px = 0;
    static_cast<TGPBitmap*>(Image)->GetPixel(0, static_cast<int>(Image->GetHeight()) - 1, px);
    px |= 0xFF000000u;
    attr.reset(new TGPImageAttributes);
    attr->SetColorKey(px, px);
  }
  Graphics->DrawImage(Image, TGPRectF{float(X), float(Y), float(W), float(H)}, 0, 0, float(W), float(H), UnitPixel,
                      attr.get());
}
}  // namespace

// SaveToStream leaves the position at the end, so the BMP branch rewinds before TBitmap re-reads
// the same bytes. Automatic transparency then takes the bottom-left pixel as the transparent
// colour.
void DrawPictureInRect(TGPGraphics* Graphics, TCanvas* Canvas, const TRect& R, TGDIPPicture* Picture) {
  if (!Picture || Picture->Empty()) return;
  TMemoryStream data;
  Picture->SaveToStream(&data);
  TTransferredImage t;
  if (!TransferPicture(&data, t)) return;
  if (t.Image->GetFormat() == ifBMP) {
    TBitmap bmp;
    data.SetPosition(0);
    bmp.LoadFromStream(&data);
    bmp.SetTransparentMode(TTransparentMode::tmAuto);
    bmp.SetTransparent(true);
    Canvas->StretchDraw(R, &bmp);
  } else {
    Graphics->DrawImage(t.Image.get(), float(R.left), float(R.top), float(R.Width()), float(R.Height()));
  }
}

// Worked example with B = 50: A = 0 gives 50, A = 30 gives 30 and A = 80 gives 50.
int ClampSize(int A, int B) { return (A > 0 && A < B) ? A : B; }

void DrawPictureAt(TGPGraphics* Graphics, TPoint P, TGDIPPicture* Picture, int MaxWidth, int MaxHeight) {
  if (!Picture || Picture->Empty()) return;
  TMemoryStream data;
  Picture->SaveToStream(&data);
  TTransferredImage t;
  if (!TransferPicture(&data, t, true)) return;
  int w = static_cast<int>(t.Image->GetWidth()), h = static_cast<int>(t.Image->GetHeight());
  // Cut to the maxima, never scaled.
  DrawCut(Graphics, t.Image.get(), P.x, P.y, ClampSize(MaxWidth, w), ClampSize(MaxHeight, h),
          t.Image->GetFormat() == ifBMP);
}

// A 32-bit list is read as an icon to keep its alpha; this leaves the list's drawing style at
// dsTransparent. GetIcon may run code that frees the list, hence the free watch. Otherwise the
// glyph is drawn into a list-sized bitmap, greyed by saturation when disabled. Only that bitmap
// path is colour-keyed, because an icon carries its own transparency.
void DrawImageListGlyph(TGPGraphics* Graphics, TPoint P, TCustomImageList* Images, bool Enabled, int Index) {
  if (!Images || Index < 0 || !Graphics) return;
  TMemoryStream data;
  bool isIcon = false;
  if (Images->ColorDepth() == TColorDepth::cd32Bit) {
    Images->SetDrawingStyle(TDrawingStyle::dsTransparent);
    TIcon icon;
    TFreeWatch watch(Images);
    const bool got = Images->GetIcon(Index, &icon);
    if (watch.Freed()) return;
    if (got && icon.Handle()) {
      icon.SaveToStream(&data);
      isIcon = true;
    }
  }
  if (!isIcon) {
    TBitmap bmp(Images->Width(), Images->Height(),
                Images->ColorDepth() == TColorDepth::cd32Bit ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    if (Enabled)
      Images->Draw(bmp.Canvas(), 0, 0, Index, true);
    else
      DrawImageListSaturated(bmp.Canvas()->Handle(), Images, Index, 0, 0);
    bmp.SaveToStream(&data);
  }
  TTransferredImage t;
  if (!TransferPicture(&data, t, true)) return;
  int w = static_cast<int>(t.Image->GetWidth()), h = static_cast<int>(t.Image->GetHeight());
  DrawCut(Graphics, t.Image.get(), P.x, P.y, w, h, !isIcon);
}

void DrawImageListSaturated(HDC DC, TCustomImageList* Images, int Index, int X, int Y) {
  // The platform's record with its own size: a record of another size is
  // refused (or its state ignored) on 64-bit systems.
  IMAGELISTDRAWPARAMS p{};
  p.cbSize = sizeof(p);
  p.himl = Images->Handle();
  p.i = Index;
  p.hdcDst = DC;
  p.x = X;
  p.y = Y;
  // No background colour: the image's mask keeps what lies under it (a
  // zeroed record would fill the masked part black).
  p.rgbBk = CLR_NONE;
  p.rgbFg = CLR_DEFAULT;
  p.fStyle = ILD_TRANSPARENT;
  // ILS_SATURATE draws the image desaturated, which gives the grey look of a disabled glyph.
  p.fState = ILS_SATURATE;
  ImageList_DrawIndirect(&p);
}

}  // namespace GlowButton

// SaveDC comes before the origin shift so that RestoreDC undoes it on every exit. Worked example:
// with the control at (10, 5), the parent's point (10, 5) lands at the DC's (0, 0).
void GlowButton::PaintParentBackground(TControl* Control, HDC DC) {
  TWinControl* parent = Control->Parent();
  if (!parent) return;
  int saved = SaveDC(DC);
  OffsetWindowOrgEx(DC, Control->Left(), Control->Top(), nullptr);
  // The parent's handlers may free it (and the control with it).
  TFreeWatch watch(parent);
  parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
  // If the erase freed the parent, the DC is restored and painting stops, because nothing further
  // may touch the parent.
  if (watch.Freed()) {
    RestoreDC(DC, saved);
    return;
  }
  // A parent that paints itself paints its graphic children too; another
  // (a form, a plain container) only gives them.
  if (dynamic_cast<TCustomControl*>(parent))
    parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  else
    TWinCtrl::PaintCtrls(parent, DC, nullptr);
  RestoreDC(DC, saved);
}

// A nullptr Control does nothing.
void TWinCtrl::PaintCtrls(TWinControl* Control, HDC DC, TControl* First) {
  if (Control) Control->PaintControls(DC, First);
}
