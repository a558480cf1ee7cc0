// GDI drawing objects: font, pen, brush, the canvas that draws with them,
// and the graphics (bitmap, icon) that a canvas can draw.
#pragma once

#include <vector>

#include "base/ChangeOnce.h"
#include "base/Object.h"

// Resolves a system colour (0xFF0000nn) to its RGB value; others pass
// unchanged.
TColor ColorToRGB(TColor Color);

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };
enum class TFontQuality {
  fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural
};
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
  pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

// The screen's logical pixels per inch (LOGPIXELSY), read once.
int ScreenPixelsPerInch();
// The system's font smoothing as an explicit font quality (non-antialiased,
// antialiased or ClearType), read again at most once a second.
BYTE SystemFontQuality();
// Makes the next SystemFontQuality read the setting anew (the system told
// of a change of it).
void SystemFontQualityChanged();

// Each setter that changes a value fires OnChange; a run of setters
// (ChangeOnce) fires it once, at its end.
class TGraphicsObject : public TPersistent, public TChangeCount {
  VANTREL_CLASS(TGraphicsObject)
 public:
  TNotifyEvent OnChange;
  // Fires OnChange (the end of a run).
  VANTREL_LAST_ACT void TellChange() { Changed(); }

 protected:
  VANTREL_LAST_ACT virtual void Changed();
};

class TFont : public TGraphicsObject {
  VANTREL_CLASS(TFont)
 public:
  TFont();
  ~TFont() override;
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;

  const String& Name() const { return FName; }
  VANTREL_LAST_ACT void SetName(const String& Value);
  // Size in points; Height in pixels (negative: character height).
  int Size() const;
  VANTREL_LAST_ACT void SetSize(int Value);
  int Height() const { return FHeight; }
  VANTREL_LAST_ACT void SetHeight(int Value);
  TFontStyles Style() const { return FStyle; }
  VANTREL_LAST_ACT void SetStyle(TFontStyles Value);
  TColor Color() const { return FColor; }
  VANTREL_LAST_ACT void SetColor(TColor Value);
  BYTE Charset() const { return FCharset; }
  VANTREL_LAST_ACT void SetCharset(BYTE Value);
  TFontPitch Pitch() const { return FPitch; }
  VANTREL_LAST_ACT void SetPitch(TFontPitch Value);
  // Tenths of a degree; escapement and orientation alike.
  int Orientation() const { return FOrientation; }
  VANTREL_LAST_ACT void SetOrientation(int Value);
  TFontQuality Quality() const { return FQuality; }
  VANTREL_LAST_ACT void SetQuality(TFontQuality Value);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }

  // The font's handle, made on demand; none once the font is destroyed.
  HFONT Handle();
  // Takes the attributes of an existing font; the handle stays the caller's.
  VANTREL_LAST_ACT void SetHandle(HFONT Value);
  LOGFONTW MakeLogFont() const;
  // A device context or window that takes the handle into use (a canvas
  // selects it, a window is given it) holds it until it lets go of it: a
  // handle that a new system smoothing retired (Handle) is deleted once
  // nothing holds it.
  HFONT HoldHandle();
  void LetGoOfHandle(HFONT Value);

 protected:
  void Destroy() override;

 private:
  VANTREL_LAST_ACT void Modified();
  String FName;
  int FHeight;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  BYTE FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = TFontPitch::fpDefault;
  int FOrientation = 0;
  TFontQuality FQuality = TFontQuality::fqDefault;
  int FPixelsPerInch;
  HFONT FHandle = nullptr;
  BYTE FHandleQuality = DEFAULT_QUALITY;  // the quality FHandle was made with
  int FHandleHolders = 0;                 // of FHandle (HoldHandle)
  // Handles made with an older system smoothing that windows or device
  // contexts still hold: each is deleted once its last holder lets go, or
  // at the next change or the end.
  struct TRetired {
    HFONT Handle;
    int Holders;
  };
  std::vector<TRetired> FRetired;
  void DeleteHandles();
};

class TPen : public TGraphicsObject {
  VANTREL_CLASS(TPen)
 public:
  ~TPen() override;
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  TColor Color() const { return FColor; }
  VANTREL_LAST_ACT void SetColor(TColor Value);
  int Width() const { return FWidth; }
  VANTREL_LAST_ACT void SetWidth(int Value);
  TPenStyle Style() const { return FStyle; }
  VANTREL_LAST_ACT void SetStyle(TPenStyle Value);
  TPenMode Mode() const { return FMode; }
  VANTREL_LAST_ACT void SetMode(TPenMode Value);
  // Made on demand; none once the pen is destroyed.
  HPEN Handle();

 protected:
  void Destroy() override;

 private:
  VANTREL_LAST_ACT void Modified();
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = TPenStyle::psSolid;
  TPenMode FMode = TPenMode::pmCopy;
  HPEN FHandle = nullptr;
};

class TBitmap;

class TBrush : public TGraphicsObject {
  VANTREL_CLASS(TBrush)
 public:
  ~TBrush() override;
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  TColor Color() const { return FColor; }
  // Setting a colour on a clear brush makes it solid.
  VANTREL_LAST_ACT void SetColor(TColor Value);
  // bsClear keeps the colour.
  TBrushStyle Style() const { return FStyle; }
  VANTREL_LAST_ACT void SetStyle(TBrushStyle Value);
  // A picture that the brush tiles instead of its colour; the brush refers
  // to it (nullptr: back to the colour).
  TBitmap* Bitmap() const { return FBitmap; }
  VANTREL_LAST_ACT void SetBitmap(TBitmap* Value);
  // Made on demand; none once the brush is destroyed.
  HBRUSH Handle();

 protected:
  void Destroy() override;

 private:
  VANTREL_LAST_ACT void Modified();
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
  TBitmap* FBitmap = nullptr;
  HBRUSH FHandle = nullptr;
};

class TGraphic;
class TStream;

class TCanvas : public TPersistent {
  VANTREL_CLASS(TCanvas)
 public:
  TCanvas();
  ~TCanvas() override;

  // The device context; canvases that own one make it on demand. A
  // destroyed canvas has none and makes none.
  HDC Handle();
  // Attaches a device context of someone else's (nullptr detaches); the font,
  // pen and brush are taken out of the old one first. A destroyed canvas
  // takes none.
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return FHandle != nullptr; }

  TFont* Font() { return FFont; }
  TPen* Pen() { return FPen; }
  TBrush* Brush() { return FBrush; }
  VANTREL_LAST_ACT void SetFont(TFont* Value) { FFont->Assign(Value); }
  VANTREL_LAST_ACT void SetPen(TPen* Value) { FPen->Assign(Value); }
  VANTREL_LAST_ACT void SetBrush(TBrush* Value) { FBrush->Assign(Value); }

  void FillRect(const TRect& Rect);
  void FrameRect(const TRect& Rect);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& Rect) { Rectangle(Rect.left, Rect.top, Rect.right, Rect.bottom); }
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void MoveTo(int X, int Y);
  // Draws to (X, Y), end point excluded.
  void LineTo(int X, int Y);
  TPoint PenPos() const { return FPenPos; }
  void TextOut(int X, int Y, const String& Text);
  // Text clipped to Rect, starting at (X, Y).
  void TextRect(const TRect& Rect, int X, int Y, const String& Text);
  // Text laid out by DrawText with DT_ flags; with DT_CALCRECT Rect receives the size.
  int TextRect(TRect& Rect, const String& Text, UINT Flags);
  TSize TextExtent(const String& Text);
  int TextWidth(const String& Text) { return TextExtent(Text).cx; }
  int TextHeight(const String& Text) { return TextExtent(Text).cy; }
  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  void DrawFocusRect(const TRect& Rect);
  TColor Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Value);
  TRect ClipRect();

  // Serialises drawing from several threads.
  void Lock() { EnterCriticalSection(&FLock); }
  void Unlock() { LeaveCriticalSection(&FLock); }

 protected:
  // Lets go of the device context and ends the font, pen and brush, which
  // give back their handles; their objects stay for whoever still asks.
  void Destroy() override;
  // Called when Handle() finds none; canvases that own a DC create it here.
  virtual void CreateHandle() {}
  // Takes the font, pen and brush out of the DC (before it goes).
  void DeselectHandles();
  enum RequiredItem { rsHandle = 1, rsFont = 2, rsPen = 4, rsBrush = 8 };
  // Readies the DC with the items; false for a destroyed canvas, which
  // draws nothing (with no DC otherwise: EInvalidOperation).
  bool RequiredState(int Items);

 private:
  HDC FHandle = nullptr;
  TOwned<TFont> FFont;
  TOwned<TPen> FPen;
  TOwned<TBrush> FBrush;
  HFONT FSelectedFont = nullptr;  // the font's handle in FHandle, held
  TPoint FPenPos;
  int FSelected = 0;
  CRITICAL_SECTION FLock;
};

// A control's canvas drawn on a device context for the time of a scope:
// locked and put on DC, then taken off and unlocked on every way out. When
// a handler frees Owner (and the canvas with it) meanwhile, the end
// touches neither; a DC taken from a window (Window) goes back to that
// window by its handle, never by asking the control. A canvas put on a DC
// while Owner is being freed already (a paint of its teardown) lives as
// long as that teardown: it is taken off on every way out.
class TCanvasOnDC {
 public:
  TCanvasOnDC(TComponent* Owner, TCanvas* Canvas, HDC DC, HWND Window = nullptr);
  ~TCanvasOnDC();
  TCanvasOnDC(const TCanvasOnDC&) = delete;
  TCanvasOnDC& operator=(const TCanvasOnDC&) = delete;

 private:
  TFreeWatch FWatch;
  bool FBornDying;
  TCanvas* FCanvas;
  HDC FDC;
  HWND FWindow;
};

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum class TTransparentMode { tmAuto, tmFixed };

// A picture that can draw itself on a canvas.
class TGraphic : public TPersistent {
  VANTREL_CLASS(TGraphic)
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  VANTREL_LAST_ACT virtual void SetWidth(int Value) = 0;
  VANTREL_LAST_ACT virtual void SetHeight(int Value) = 0;
  virtual bool Empty() const = 0;
  bool Transparent() const { return FTransparent; }
  VANTREL_LAST_ACT virtual void SetTransparent(bool Value);
  TNotifyEvent OnChange;

  // The picture in its file format. The defaults raise EInvalidGraphic.
  VANTREL_LAST_ACT virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToStream(TStream* Stream);
  // Through a file stream (EFOpenError / EFCreateError naming the file).
  VANTREL_LAST_ACT virtual void LoadFromFile(const String& FileName);
  virtual void SaveToFile(const String& FileName);
  // A new graphic of the same class holding a copy; nullptr for a class that
  // cannot copy itself.
  virtual TGraphic* Clone() const { return nullptr; }
  // Tells a TLifeWatch that the graphic ended: the handlers of its notices
  // may free it, or the control that holds it.
  TLifeMarks& LifeMarks() { return FLife; }

 protected:
  friend class TCanvas;
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
  // The change notice, the last act of every method that calls it.
  VANTREL_LAST_ACT virtual void Changed();
  bool FTransparent = false;

 private:
  TLifeMarks FLife{this};
};

class TBitmap;

class TBitmapCanvas : public TCanvas {
  VANTREL_CLASS(TBitmapCanvas)
 public:
  explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
  ~TBitmapCanvas() override;
  // Frees the memory DC; the next drawing makes it again.
  void FreeContext();

 protected:
  void Destroy() override;
  void CreateHandle() override;

 private:
  TBitmap* FBitmap;
  HDC FDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
};

// A device-independent bitmap (a DIB section, top-down rows).
class TBitmap : public TGraphic {
  VANTREL_CLASS(TBitmap)
 public:
  TBitmap();
  TBitmap(int AWidth, int AHeight, TPixelFormat Format = TPixelFormat::pf32bit);
  ~TBitmap() override;
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;

  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  VANTREL_LAST_ACT void SetWidth(int Value) override { SetSize(Value, FHeight); }
  VANTREL_LAST_ACT void SetHeight(int Value) override { SetSize(FWidth, Value); }
  // Keeps the part of the old picture that still fits.
  VANTREL_LAST_ACT void SetSize(int AWidth, int AHeight);
  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  VANTREL_LAST_ACT void SetPixelFormat(TPixelFormat Value);
  bool Monochrome() const { return FPixelFormat == TPixelFormat::pf1bit; }

  // The canvas on the picture; a destroyed bitmap's draws nothing.
  TCanvas* Canvas();
  // The picture's handle; none once the bitmap is destroyed.
  HBITMAP Handle();
  // Takes over a bitmap handle (any kind); the picture becomes a copy of it
  // and the handle is deleted.
  VANTREL_LAST_ACT void SetHandle(HBITMAP Value);
  // Row Y of the pixels (top row 0); nullptr when empty.
  void* ScanLine(int Y);
  int RowBytes() const;

  TColor TransparentColor();
  VANTREL_LAST_ACT void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  VANTREL_LAST_ACT void SetTransparentMode(TTransparentMode Value);

  VANTREL_LAST_ACT void LoadFromResourceName(HINSTANCE Instance, const String& ResName);
  VANTREL_LAST_ACT void LoadFromResourceID(HINSTANCE Instance, int ResID);
  // A BMP file: uncompressed 1, 4, 8, 16, 24 or 32 bits (or bit fields).
  // Saving writes the picture's own format, rows top-down.
  VANTREL_LAST_ACT void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  TGraphic* Clone() const override;

 protected:
  void Destroy() override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

 private:
  friend class TBitmapCanvas;
  void Allocate(int AWidth, int AHeight, TPixelFormat Format, HDC CopyFrom, int CopyW, int CopyH);
  void FreeImage();
  int BitCount() const;

  HBITMAP FHandle = nullptr;
  void* FBits = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FPixelFormat = TPixelFormat::pf32bit;
  TOwned<TBitmapCanvas> FCanvas;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = TTransparentMode::tmAuto;
};

class TIcon : public TGraphic {
  VANTREL_CLASS(TIcon)
 public:
  ~TIcon() override;
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  int Width() const override;
  int Height() const override;
  void SetWidth(int Value) override { FWidth = Value; }
  void SetHeight(int Value) override { FHeight = Value; }
  bool Empty() const override { return FHandle == nullptr; }
  HICON Handle() const { return FHandle; }
  // Takes ownership of the icon (a destroyed icon destroys it at once).
  VANTREL_LAST_ACT void SetHandle(HICON Value);
  // Gives the handle away; the icon becomes empty.
  HICON ReleaseHandle();
  VANTREL_LAST_ACT void LoadFromResourceName(HINSTANCE Instance, const String& ResName);
  VANTREL_LAST_ACT void LoadFromResourceID(HINSTANCE Instance, int ResID);
  // An ICO file: loading takes the image nearest the system icon size;
  // saving writes one 32-bit image with its mask.
  VANTREL_LAST_ACT void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  TGraphic* Clone() const override;

 protected:
  void Destroy() override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

 private:
  HICON FHandle = nullptr;
  int FWidth = 0;
  int FHeight = 0;
};
