/*
 * Implements the reflection label. Markup is laid out through TLabelMarkup and RenderHtml. Paint
 * then copies the rendered text area back off the canvas, flips it and fades its rows into
 * FReflectionPic, which PaintOnce draws below the text. FUpdateReflection is the shared flag:
 * setters and UpdateChange raise it, BuildReflection clears it, and PaintOnce draws the cached
 * picture only while it is clear. FXSize and FYSize are stored by every RenderMarkup call and give
 * the picture's size. Hit tests render check-only onto a 1x1 bitmap.
 */
#include "ui/controls/labels/AdvReflectionLabel.h"

#include <objbase.h>
#include <propidl.h>
#include <windowsx.h>

#include <gdiplus.h>

#include <cstring>

#include "base/FileStreams.h"
#include "base/Forms.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/labels/LabelMarkup.h"
#include "ui/draw/GdiPlus.h"
#include "ui/draw/HtmlRender.h"
#include "ui/draw/HtmlText.h"
#include "ui/draw/PictureContainer.h"

namespace {
// Indexed by the order of TImageType: itPNG, itBMP, itJPEG, itTIFF, itGIF.
const wchar_t* kMimeTypes[] = {L"image/png", L"image/bmp", L"image/jpeg", L"image/tiff", L"image/gif"};

// The GDI+ encoder of a MIME type, walking the encoder list from its start.
bool FindEncoder(const wchar_t* Mime, CLSID& Clsid) {
  UINT count = 0, size = 0;
  // The first call returns the encoder count and the byte size. A non-zero status or an empty size
  // means there is no encoder.
  if (Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &size) != 0 || size == 0) return false;
  // The codec records and the strings they point to share one block of the reported size, so it is
  // allocated as bytes rather than as count records.
  std::vector<BYTE> buf(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  if (Gdiplus::DllExports::GdipGetImageEncoders(count, size, codecs) != 0) return false;
  for (UINT i = 0; i < count; ++i)
    if (codecs[i].MimeType && lstrcmpiW(codecs[i].MimeType, Mime) == 0) {
      Clsid = codecs[i].Clsid;
      return true;
    }
  return false;
}

// A GDI+ bitmap of an area of a device context, handed over as an
// in-memory BMP. No memory for it raises; nullptr when the stream fails.
TGPBitmap* CopyAreaToGdiplus(HDC DC, int X, int Y, int W, int H) {
  // Takes a 24-bit copy of the DC area. GdiFlush makes the blit finish before the bitmap is saved
  // to the stream.
  TBitmap bmp(W, H, TPixelFormat::pf24bit);
  BitBlt(bmp.Canvas()->Handle(), 0, 0, W, H, DC, X, Y, SRCCOPY);
  GdiFlush();
  TMemoryStream data;
  bmp.SaveToStream(&data);
  IStream* stream = nullptr;
  // gsOk continues, gsNoMemory raises, and any other result gives nullptr.
  switch (CreateGlobalStream(data.Memory(), static_cast<size_t>(data.Size()), &stream)) {
    case TGlobalStreamResult::gsOk: break;
    case TGlobalStreamResult::gsNoMemory: throw Exception(L"Could not allocate memory for reflection Label");
    default: return nullptr;
  }
  auto* image = new TGPBitmap(stream);
  stream->Release();
  if (image->GetLastStatus() != Ok) {
    delete image;
    return nullptr;
  }
  // A copy that no longer needs the stream.
  int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
  // An ARGB copy, so every pixel read from it carries the alpha byte that BuildReflection scales.
  auto* copy = new TGPBitmap(w, h, PixelFormat32bppARGB);
  {
    // Scoped so the graphics object is gone before the source is deleted and the copy is returned.
    TGPGraphics g(copy);
    g.DrawImage(image, 0, 0);
  }
  delete image;
  return copy;
}
}  // namespace

TAdvReflectionLabel::TAdvReflectionLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
  // Any markup change marks the reflection for rebuilding.
  FMarkup = new TLabelMarkup(this, [this] { UpdateChange(); });
  Font()->SetSize(12);
  Font()->SetStyle({TFontStyle::fsBold});
  // Default size 185 x 40; the position is kept.
  SetBounds(FLeft, FTop, 185, 40);
  FText.clear();
  SetAutoSize(false);
  SetTransparent(true);
}

void TAdvReflectionLabel::Destroy() {
  // The reflection bitmap is freed and the markup part ended before the base destroy.
  FReflectionPic.reset();
  FMarkup->EndAsPart();
  TCustomLabel::Destroy();
}

String TAdvReflectionLabel::Version() { return TAdvCustomGlowButton::VersionText(GetVersionNr()); }

void TAdvReflectionLabel::Loaded() {
  TCustomLabel::Loaded();
  FText.clear();
  // Resize skips UpdateChange while loading, so the reflection is marked once streaming is done.
  UpdateChange();
}

void TAdvReflectionLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomLabel::Notification(AComponent, Operation);
  // FMarkup is checked because it can be null when a notification arrives.
  if (FMarkup) FMarkup->Notification(AComponent, Operation);
}

void TAdvReflectionLabel::SetName(const String& NewName) {
  String old = Name();
  TCustomLabel::SetName(NewName);
  // A rename replaces the text only when neither the label nor its owning control is loading.
  if (IsLoading()) return;
  auto* owner = dynamic_cast<TControl*>(Owner());
  if (owner && owner->IsLoading()) return;
  String text = HTMLText()->Text();
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  // Only text that still equals the old name follows the rename; text someone changed stays.
  if (text == old) {
    // The lines tell one change at the update's end.
    InListUpdate(HTMLText(), [&] {
      HTMLText()->Clear();
      HTMLText()->Add(NewName);
    });
  }
}

void TAdvReflectionLabel::UpdateChange() {
  FUpdateReflection = true;
  Invalidate();
}

void TAdvReflectionLabel::SetHTMLText(TStrings* Value) {
  // The lines joined by the markup rule, so that words of two lines do not
  // run together. The lines tell their change: a handler that frees the
  // label ends the setter there.
  InOwnFrame(this, [&] {
    SetJoinedMarkup(HTMLText(), Value);
    UpdateChange();
  });
  dispatch_frames::Resume();
}

void TAdvReflectionLabel::SetReflectionOpacityStart(int Value) {
  // Values outside 0..255 and repeated values are ignored. Repaint redraws at once rather than
  // waiting for an invalidate.
  if (Value < 0 || Value > 255 || Value == FReflectionOpacityStart) return;
  FReflectionOpacityStart = Value;
  FUpdateReflection = true;
  Repaint();
}

void TAdvReflectionLabel::SetReflectionOpacityEnd(int Value) {
  if (Value < 0 || Value > 255 || Value == FReflectionOpacityEnd) return;
  FReflectionOpacityEnd = Value;
  FUpdateReflection = true;
  Repaint();
}

void TAdvReflectionLabel::SetReflectionSize(int Value) {
  // No range check. The value is the number of faded rows in BuildReflection; 0 or below leaves
  // the picture transparent.
  if (FReflectionSize == Value) return;
  FReflectionSize = Value;
  UpdateChange();
}

void TAdvReflectionLabel::SetReflectionAxis(int Value) {
  if (FReflectionAxis == Value) return;
  FReflectionAxis = Value;
  // The axis only moves where the cached picture is drawn, so no rebuild is needed.
  Invalidate();
}

void TAdvReflectionLabel::SetURLColor(TColor Value) {
  if (FURLColor == Value) return;
  FURLColor = Value;
  Invalidate();
}

String TAdvReflectionLabel::GetMarkup() { return FMarkup->Markup(); }

String TAdvReflectionLabel::Text() { return HtmlToPlainText(GetMarkup()); }

void TAdvReflectionLabel::Resize() {
  const bool lives = InOwnFrame(this, [this] {
    TCustomLabel::Resize();
    if (!IsLoading()) UpdateChange();
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvReflectionLabel::FontChanged() {
  // The control's part tells the font's change, whose handlers may free
  // the label: the reflection follows as its own frame.
  InOwnFrame(this, [&] {
    TCustomLabel::FontChanged();
    UpdateChange();
  });
  dispatch_frames::Resume();
}

bool TAdvReflectionLabel::RenderMarkup(TCanvas* ACanvas, const TRect& R, int X, int Y, bool CheckOnly, bool Hit,
                                       String& Anchor, TRect& AnchorRect) {
  // In hit mode it renders with no hover link, white links and no shadow. Otherwise it uses the
  // stored hover index, FURLColor and a grey shadow.
  THtmlRenderParams p = FMarkup->RenderParams(ACanvas, GetMarkup(), R, X, Y);
  p.HoverLink = Hit ? -1 : FHoverHyperLink;
  p.ShadowOffset = 2;
  p.CheckOnly = CheckOnly;
  p.URLColor = Hit ? clWhite : FURLColor;
  p.ShadowColor = Hit ? clNone : clGray;
  THtmlRenderResult r;
  bool over = RenderHtml(p, r);
  // Every call, hit test included, overwrites the measured size that BuildReflection and PaintOnce
  // use.
  FXSize = r.XSize;
  FYSize = r.YSize;
  if (Hit) FHoverHyperLink = r.MouseLink;
  if (over) {
    Anchor = r.AnchorVal;
    AnchorRect = r.HoverRect;
  }
  return over;
}

TSize TAdvReflectionLabel::HTMLSize() {
  TBitmap b(1, 1);
  b.Canvas()->Font()->Assign(Font());
  String a;
  TRect ar;
  // CheckOnly measures without drawing; the -1, -1 point lies outside the layout.
  RenderMarkup(b.Canvas(), TRect(0, 0, 4096, 4096), -1, -1, true, false, a, ar);
  return TSize(FXSize, FYSize);
}

void TAdvReflectionLabel::BuildReflection(TCanvas* ACanvas) {
  // Cleared before any early return, so Paint does not try again until the next change.
  FUpdateReflection = false;
  int w = FXSize, h = FYSize;
  String m = GetMarkup();
  String compact;
  // Spaces are removed and the markup lowercased, so align = "Center" also matches. Example: width
  // 185, text 105 wide and centred gives FXStart = 40.
  for (wchar_t c : m)
    if (c != L' ') compact += c;
  compact = AnsiLowerCase(compact);
  if (compact.find(L"align=\"center\"") != String::npos)
    FXStart = (FWidth - w) / 2;
  else if (compact.find(L"align=\"right\"") != String::npos)
    FXStart = FWidth - w;
  else
    FXStart = 0;
  if (w <= 0 || h <= 0) return;
  // Copies the text already painted on the label's canvas, which is why Paint calls PaintOnce
  // before this.
  std::unique_ptr<TGPBitmap> src(CopyAreaToGdiplus(ACanvas->Handle(), FXStart, 0, w, h));
  if (!src) return;
  // Rotate180FlipX amounts to a vertical flip, so row 0 now holds the text's bottom row.
  src->RotateFlip(Rotate180FlipX);  // upside down
  auto pic = std::make_unique<TGPBitmap>(w, h, PixelFormat32bppARGB);
  int n = FReflectionSize;
  // Rows at or past n keep alpha 0, and row i < n interpolates from start to end. With n=20, start
  // 128, end 0: row 0 gets 128, row 10 gets 64, row 19 gets 6.4, rounded to 6. An n of 0 or less
  // never reaches the division.
  for (int i = 0; i < h; ++i) {
    int rowAlpha = 0;
    if (i < n) {
      long double v = static_cast<long double>(n - i) / n * FReflectionOpacityStart +
                      static_cast<long double>(i) / n * FReflectionOpacityEnd;
      rowAlpha = static_cast<int>(Max<int64_t>(0, Min<int64_t>(255, Round(v))));
    }
    for (int x = 0; x < w; ++x) {
      ARGB px = 0;
      src->GetPixel(x, i, px);
      // Pixels with no alpha in the copy are skipped.
      if (ArgbAlpha(px) == 0) continue;
      // The row alpha scales each pixel's own alpha; an opaque pixel in row 10 above ends at 64.
      int a = static_cast<int>(Round(static_cast<long double>(rowAlpha) / 255 * ArgbAlpha(px)));
      pic->SetPixel(x, i, ComposeArgb(static_cast<BYTE>(a), ArgbRed(px), ArgbGreen(px), ArgbBlue(px)));
    }
  }
  // The cached picture is replaced only once it is fully built.
  FReflectionPic = std::move(pic);
}

void TAdvReflectionLabel::PaintOnce() {
  TCanvas* c = Canvas();
  TRect client = ClientRect();
  FText.clear();
  if (!Transparent()) {
    c->Brush()->SetColor(Color());
    c->Pen()->SetColor(Color());
    c->FillRect(client);
  }
  c->Font()->Assign(Font());
  // While the markup is updating, only the background is painted.
  if (FMarkup->Updating()) return;
  if (FReflectionPic && !FUpdateReflection) {
    TGPGraphics g(c->Handle());
    // Drawn at the text's height plus the axis. The default axis of -7 overlaps the text's bottom
    // by 7 pixels.
    g.DrawImage(FReflectionPic.get(), FXStart, FYSize + FReflectionAxis);
  }
  // Cursor position in client coordinates for hover rendering; (0, 0) when there is no Screen.
  TPoint cur = Screen ? ScreenToClient(Screen->CursorPos()) : TPoint();
  String a;
  TRect ar;
  RenderMarkup(c, client, cur.x, cur.y, false, false, a, ar);
}

void TAdvReflectionLabel::Paint() {
  PaintOnce();
  // Rebuilds only once the first pass has measured a height. The second PaintOnce then draws the
  // new picture under the text.
  if (FUpdateReflection && !IsLoading() && !FMarkup->Updating() && FYSize > 0) {
    BuildReflection(Canvas());
    PaintOnce();
  }
  ProgramDoor({this});
}

bool TAdvReflectionLabel::SaveToFile(const String& FileName, TImageType ImageType) {
  // Needs a built reflection and a parent to paint the background.
  if (!FReflectionPic || !FParent) return false;
  // What the label shows now: paint it into a bitmap of its size. The
  // parent's background and the label's paint run handlers that may free
  // the parent or the label: the painting runs as the label's own frame.
  TBitmap shot(Max(1, FWidth), Max(1, FHeight), TPixelFormat::pf24bit);
  HDC dc = shot.Canvas()->Handle();
  int width = 0, height = 0;
  if (!InOwnFrame(this, [&] {
        int saved = SaveDC(dc);
        // The origin is shifted by the label's position, so the parent paints the background under
        // the label into the bitmap. The label then paints over it through WM_PAINT on the same
        // DC.
        OffsetWindowOrgEx(dc, FLeft, FTop, nullptr);
        FParent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
        RestoreDC(dc, saved);
        Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        // Read inside the frame, while the label is known to exist.
        width = FWidth;
        height = FHeight;
      }))
    return false;
  // The paint's handlers are done: the caller's frame resumes before the
  // save, which runs none.
  dispatch_frames::Resume();
  // Copies exactly the label's area from the bitmap's DC.
  std::unique_ptr<TGPBitmap> image(CopyAreaToGdiplus(dc, 0, 0, width, height));
  if (!image) return false;
  CLSID clsid;
  // The encoder is chosen by indexing kMimeTypes with the image type.
  if (!FindEncoder(kMimeTypes[static_cast<int>(ImageType)], clsid)) return false;
  EncoderParameters params{};
  ULONG quality = 100;
  // Quality 100 is passed to the encoder as a parameter.
  BuildQualityParameters(100, params, quality);
  if (image->Save(FileName, &clsid, &params) != Ok) return false;
  // Success means the file exists after the save.
  return FileExists(FileName);
}

// ---------------------------------------------------------------------------
// Mouse

String TAdvReflectionLabel::HitTest(int X, int Y) {
  TBitmap b(1, 1);
  b.Canvas()->Font()->Assign(Font());
  String anchor;
  TRect ar(-1, -1, -1, -1);
  // On a miss the hover index is reset. On a hit, RenderMarkup has already stored the link index.
  if (!RenderMarkup(b.Canvas(), ClientRect(), X, Y, true, true, anchor, ar)) {
    FHoverHyperLink = -1;
    return String();
  }
  FCurrHoverRect = ar;
  return anchor;
}

void TAdvReflectionLabel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomLabel::MouseMove(Shift, X, Y);
  String anchor = HitTest(X, Y);
  if (!anchor.empty()) {
    // The hand cursor is set on entering a link, or when the anchor or link index changes.
    if (Cursor() == crDefault || anchor != FAnchor || FHoverHyperLink != FOldHoverHyperLink) SetCursor(crHandPoint);
    FAnchor = anchor;
    FOldHoverHyperLink = FHoverHyperLink;
  } else if (Cursor() == crHandPoint) {
    SetCursor(crDefault);
    FAnchor.clear();
    FCurrHoverRect = TRect();
  }
  ProgramDoor({this});
}

void TAdvReflectionLabel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomLabel::MouseDown(Button, Shift, X, Y);
  String anchor = HitTest(X, Y);
  if (!anchor.empty()) OpenLinkAnchor(anchor);
  ProgramDoor({this});
}

void TAdvReflectionLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSELEAVE:
      // The hover link is cleared before the base handles the leave.
      FHoverHyperLink = -1;
      TCustomLabel::Dispatch(Message);
      return;
    case CM_HINTSHOW:
      // Answered here with 0 and not passed to the base handler.
      Message.Result = 0;
      return;
    default:
      TCustomLabel::Dispatch(Message);
  }
}
