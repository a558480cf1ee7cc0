// GDI+ start-up, the wrappers' memory, their constructors and destructors,
// and the operations that do more than forward one call.
#include <windows.h>
#include <delayimp.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "ui/draw/GdiPlusNative.h"

using namespace Gdiplus::DllExports;

// ---------------------------------------------------------------------------
// Start-up

namespace {
// Starts and stops GDI+ for the unit and implements the wrapper classes' memory, their
// construction and destruction, and the few operations that do more than forward one flat-API
// call. InitGdiplusUnit starts GDI+ at once when a platform override is set or the library is
// already in the process; otherwise it installs a delay-load hook that starts GDI+ as the library
// loads. FiniGdiplusUnit removes that hook and shuts down only a start that happened. The start
// flags and saved hook are guarded by gStartLock, and the token and start-up records are shared
// with operator new, which restarts GDI+ when an allocation fails. Each wrapper owns one native
// GDI+ handle that its constructor creates and its destructor releases, and most keep the last
// call's status in a field.
GP::GdiplusStartupInput gInput;
GP::GdiplusStartupOutput gOutput;
// Token that GdiplusStartup fills and GdiplusShutdown (or the platform's Shutdown) is given at the
// unit's end.
ULONG_PTR gStartupToken = 0;
// Token filled by the notification hook; the unhook call at the unit's end needs this same value.
ULONG_PTR gHookToken = 0;
// Optional replacements for start-up, shutdown, allocation and the version query; an empty member
// makes the code fall back to the real call. SetGdiplusPlatform must run before InitGdiplusUnit
// for the start-up choice to see it.
TGdiplusPlatform gPlatform;

using TStartupCall = int(WINAPI*)(ULONG_PTR*, const void*, void*);

// The start that the unit owes: made at the unit's start when GDI+'s library
// is already in the process, otherwise when the library loads (the program
// loads it at its first GDI+ call, which may be long after its start or
// never).
std::mutex gStartLock;
// Set as soon as a start is attempted, even if it fails, so StartOnce never calls start-up twice
// per unit start.
bool gStarted = false;
// True while LoadHook is installed and no start has been made from it; it also stops a second
// install, which would save LoadHook as its own predecessor and make it chain to itself.
bool gAwaitingLibrary = false;
// Hook that was installed before LoadHook; notifications LoadHook does not handle go on to it.
PfnDliHook gPreviousLoadHook = nullptr;

// Uses the platform's version query when given; otherwise GetVersionExW. If that call fails the
// zeroed record yields 0, which the callers' "<= 5" test treats like an old system.
DWORD MajorVersion() {
  if (gPlatform.MajorVersion) return gPlatform.MajorVersion();
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&vi);
#pragma GCC diagnostic pop
  return vi.dwMajorVersion;
}

// The unit's start proper, through Call (GdiplusStartup); once per unit start.
void StartOnce(TStartupCall Call) {
  // Held for the whole start, so a second thread arriving from LoadHook or InitGdiplusUnit waits
  // and then sees gStarted.
  std::lock_guard<std::mutex> hold(gStartLock);
  if (gStarted) return;
  gStarted = true;
  Call(&gStartupToken, &gInput, &gOutput);  // a failure shows at the first allocation
  // Systems before Vista run GDI+'s background work through the hook.
  if (MajorVersion() <= 5 && gOutput.NotificationHook) gOutput.NotificationHook(&gHookToken);
}

// Start-up entry with the TStartupCall signature: the platform's Startup if given, otherwise the
// GDI+ import, which loads the library if it is not yet loaded.
int WINAPI PlatformStartup(ULONG_PTR* Token, const void* Input, void* Output) {
  if (gPlatform.Startup) return gPlatform.Startup(Token, Input, Output);
  return GP::GdiplusStartup(Token, static_cast<const GP::GdiplusStartupInput*>(Input),
                            static_cast<GP::GdiplusStartupOutput*>(Output));
}

// Compares the name as written in the import, ignoring case: "GDIPLUS.DLL" matches, a name with a
// directory part or null does not.
bool IsGdiplusLibrary(LPCSTR Name) { return Name && lstrcmpiA(Name, "gdiplus.dll") == 0; }

// The loader's hook for libraries loaded at their first call: GDI+'s library
// is loaded here and started before that first call runs. Its start-up
// function is taken from the library itself, as the call through the
// program's import would come back here.
FARPROC WINAPI LoadHook(unsigned Notification, PDelayLoadInfo Info) {
  // Only the notification before the library load for gdiplus.dll is handled; the returned module
  // is used by the loader instead of loading the library itself.
  if (Notification == dliNotePreLoadLibrary && IsGdiplusLibrary(Info->szDll)) {
    // If this load fails, nullptr is returned and the loader falls back to its own attempt.
    HMODULE library = LoadLibraryA(Info->szDll);
    if (library) {
      auto call = reinterpret_cast<TStartupCall>(reinterpret_cast<void*>(GetProcAddress(library, "GdiplusStartup")));
      bool due;
      {
        // The flag is read under the lock and the lock is released before StartOnce, which takes
        // the same non-recursive mutex itself.
        std::lock_guard<std::mutex> hold(gStartLock);
        due = gAwaitingLibrary;
      }
      // A start runs only while the unit still awaits the library; after FiniGdiplusUnit cleared
      // the flag a late load starts nothing.
      if (call && due) StartOnce(call);
    }
    return reinterpret_cast<FARPROC>(library);
  }
  // Every other library or notification goes to the earlier hook; with none, nullptr lets the
  // loader do its default work.
  return gPreviousLoadHook ? gPreviousLoadHook(Notification, Info) : nullptr;
}
}  // namespace

void SetGdiplusPlatform(const TGdiplusPlatform& Platform) { gPlatform = Platform; }
ULONG_PTR GdiplusStartupToken() { return gStartupToken; }
ULONG_PTR GdiplusHookToken() { return gHookToken; }

void InitGdiplusUnit() {
  // Version 1 input; SuppressBackgroundThread is nonzero, so GDI+ runs no thread of its own and
  // instead returns the hook and unhook pair in gOutput.
  gInput.GdiplusVersion = 1;
  gInput.DebugEventCallback = nullptr;
  gInput.SuppressBackgroundThread = static_cast<BOOL>(-1);
  gInput.SuppressExternalCodecs = FALSE;
  // Cleared before a start so a failed start leaves no hook from an earlier run to be called.
  gOutput.NotificationHook = nullptr;
  gOutput.NotificationUnhook = nullptr;
  {
    std::lock_guard<std::mutex> hold(gStartLock);
    // Allows a start again after FiniGdiplusUnit, for a unit that is started, ended and started
    // once more.
    gStarted = false;
  }
  // Loading GDI+ costs a start-up under wine several milliseconds; a program
  // whose windows start hidden draws nothing for a while.
  if (gPlatform.Startup || GetModuleHandleW(L"gdiplus.dll")) {
    StartOnce(PlatformStartup);
    return;
  }
  std::lock_guard<std::mutex> hold(gStartLock);
  if (!gAwaitingLibrary) {
    // The hook is saved before replacing it so LoadHook can chain to it and FiniGdiplusUnit can
    // put it back.
    gPreviousLoadHook = __pfnDliNotifyHook2;
    __pfnDliNotifyHook2 = LoadHook;
    gAwaitingLibrary = true;
  }
}

void FiniGdiplusUnit() {
  {
    std::lock_guard<std::mutex> hold(gStartLock);
    if (gAwaitingLibrary) {
      // The earlier hook is restored only if LoadHook is still the installed one; a hook put in
      // place later is left as it is.
      if (__pfnDliNotifyHook2 == LoadHook) __pfnDliNotifyHook2 = gPreviousLoadHook;
      gAwaitingLibrary = false;
    }
    // Nothing was started (the library never loaded), so no unhook or shutdown follows.
    if (!gStarted) return;
    gStarted = false;
  }
  // Unhook before shutdown, the reverse of the order StartOnce used, and only under the same
  // version test so the pair always matches.
  if (MajorVersion() <= 5 && gOutput.NotificationUnhook) gOutput.NotificationUnhook(gHookToken);
  if (gPlatform.Shutdown)
    gPlatform.Shutdown(gStartupToken);
  else
    GP::GdiplusShutdown(gStartupToken);
}

// Every wrapper is allocated from GDI+'s allocator (or the platform's), which yields null while
// GDI+ is not running.
void* TGdiplusBase::operator new(size_t Size) {
  auto alloc = [](size_t n) { return gPlatform.Alloc ? gPlatform.Alloc(n) : GdipAlloc(n); };
  void* block = alloc(Size);
  if (!block) {
    // GDI+ is not running (an object made before the unit start or after
    // its end): start it once more and ask again.
    PlatformStartup(&gStartupToken, &gInput, &gOutput);
    // The retry reuses gStartupToken and the same records; if it still yields null the allocation
    // throws rather than returning null.
    block = alloc(Size);
  }
  if (!block) throw std::bad_alloc();
  // Zeroing makes each handle field null and each status field 0 (Ok) before the constructor runs,
  // so a constructor that returns early, such as TGPGraphics with a null image, leaves an object
  // whose destructor frees nothing.
  std::memset(block, 0, Size);
  return block;
}

void TGdiplusBase::operator delete(void* Block) {
  // Null is ignored, matching the usual rule for operator delete.
  if (Block) GdipFree(Block);
}

// ---------------------------------------------------------------------------
// TGPGraphics

TGPGraphics::TGPGraphics(HDC hdc) {
  GP::GpGraphics* g = nullptr;
  // A failed creation leaves g null, and the status stays in lastResult for GetLastStatus.
  lastResult = static_cast<Status>(GdipCreateFromHDC(hdc, &g));
  nativeGraphics = g;
}

TGPGraphics::TGPGraphics(TGPImage* image) {
  // A null image makes no graphics; the handle stays null from operator new's zeroing.
  if (!image) return;
  GP::GpGraphics* g = nullptr;
  lastResult = static_cast<Status>(GdipGetImageGraphicsContext(GdipNative::Of(image), &g));
  nativeGraphics = g;
}

TGPGraphics::~TGPGraphics() {
  if (nativeGraphics) GdipDeleteGraphics(static_cast<GP::GpGraphics*>(nativeGraphics));
}

// Returns the stored status and resets it to Ok, so a failure is reported once.
Status TGPGraphics::GetLastStatus() {
  Status s = lastResult;
  lastResult = Ok;
  return s;
}

Status TGPGraphics::DrawImageRect(TGPImage* image, const TGPRectF& ARect) {
  // Each coordinate goes through Round and back to float before the four-number DrawImage overload
  // is called.
  return DrawImage(image, static_cast<float>(Round(double(ARect.X))), static_cast<float>(Round(double(ARect.Y))),
                   static_cast<float>(Round(double(ARect.Width))), static_cast<float>(Round(double(ARect.Height))));
}

Status TGPGraphics::MeasureString(const String& string_, int length, TGPFont* font, const TGPRectF& layoutRect,
                                  TGPStringFormat* stringFormat, TGPRectF& boundingBox, int* codepointsFitted,
                                  int* linesFilled) {
  GP::RectF box;
  // GdipTextLength turns the caller's length (negative meaning whole string, as in the AnsiString
  // overload) into the count GDI+ gets.
  Status s = Keep(lastResult, GdipMeasureString(GdipNative::Of(this), string_.c_str(), GdipTextLength(string_, length),
                                                GdipNative::Of(font), reinterpret_cast<const GP::RectF*>(&layoutRect),
                                                GdipNative::Of(stringFormat), &box, codepointsFitted, linesFilled));
  // The box is copied out whatever the status, so callers should check the returned value before
  // using it.
  boundingBox = TGPRectF{box.X, box.Y, box.Width, box.Height};
  return s;
}

Status TGPGraphics::MeasureString(const String& string_, int length, TGPFont* font, const TGPPointF& origin,
                                  TGPStringFormat* stringFormat, TGPRectF& boundingBox) {
  // A layout rectangle with zero width and height makes GDI+ measure from the origin with no
  // bounds.
  return MeasureString(string_, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, stringFormat, boundingBox);
}

Status TGPGraphics::MeasureString(const String& string_, int length, TGPFont* font, const TGPRectF& layoutRect,
                                  TGPRectF& boundingBox) {
  return MeasureString(string_, length, font, layoutRect, nullptr, boundingBox);
}

Status TGPGraphics::DrawString(const String& string_, int length, TGPFont* font, const TGPRectF& layoutRect,
                               TGPStringFormat* stringFormat, TGPBrush* brush) {
  // The copy gives GDI+ a buffer whose size() characters are always followed by L'\0', whatever
  // String's storage holds.
  std::vector<wchar_t> text(string_.size() + 1, L'\0');
  std::memcpy(text.data(), string_.data(), string_.size() * sizeof(wchar_t));
  return Keep(lastResult, GdipDrawString(GdipNative::Of(this), text.data(), GdipTextLength(string_, length),
                                         GdipNative::Of(font), reinterpret_cast<const GP::RectF*>(&layoutRect),
                                         GdipNative::Of(stringFormat), GdipNative::Of(brush)));
}

Status TGPGraphics::DrawString(const AnsiString& string_, int length, TGPFont* font, const TGPRectF& layoutRect,
                               TGPStringFormat* stringFormat, TGPBrush* brush) {
  // A non-negative length cuts the bytes before conversion and then passes the wide length, since
  // one multi-byte character may become fewer wide ones; e.g. "abcdef" with length 3 converts
  // "abc" and passes 3. A length past the end keeps the whole string.
  String wide = AnsiToWide(length < 0 ? string_ : string_.substr(0, static_cast<size_t>(length)));
  return DrawString(wide, length < 0 ? -1 : static_cast<int>(wide.size()), font, layoutRect, stringFormat, brush);
}

Status TGPGraphics::DrawString(const String& string_, int length, TGPFont* font, const TGPPointF& origin,
                               TGPStringFormat* stringFormat, TGPBrush* brush) {
  // The origin becomes a zero-size layout rectangle, which GDI+ treats as unbounded.
  return DrawString(string_, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, stringFormat, brush);
}

Status TGPGraphics::DrawString(const String& string_, int length, TGPFont* font, const TGPPointF& origin,
                               TGPBrush* brush) {
  return DrawString(string_, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, nullptr, brush);
}

// ---------------------------------------------------------------------------
// Pens and brushes

TGPPen::TGPPen(ARGB color, float width) {
  GP::GpPen* p = nullptr;
  // Widths are in world units, so the graphics' transform scales them.
  lastResult = static_cast<Status>(GdipCreatePen1(color, width, GP::UnitWorld, &p));
  nativePen = p;
}

TGPPen::TGPPen(TGPBrush* brush, float width) {
  GP::GpPen* p = nullptr;
  lastResult = static_cast<Status>(GdipCreatePen2(GdipNative::Of(brush), width, GP::UnitWorld, &p));
  nativePen = p;
}

TGPPen::~TGPPen() {
  if (nativePen) GdipDeletePen(static_cast<GP::GpPen*>(nativePen));
}

TGPBrush* TGPPen::GetBrush() {
  TGPBrush* brush = nullptr;
  // The pen type number picks the wrapper class; any value outside 0 to 4 returns nullptr and
  // makes no brush.
  switch (GetPenType()) {
    case 0: brush = new TGPSolidBrush(); break;
    case 1: brush = new TGPHatchBrush(); break;
    case 2: brush = new TGPTextureBrush(); break;
    case 3: brush = new TGPBrush(); break;
    case 4: brush = new TGPLinearGradientBrush(); break;
    default: return nullptr;
  }
  GP::GpBrush* native = nullptr;
  // GDI+ hands out a new brush object that the returned wrapper now owns; the caller must delete
  // the wrapper.
  Keep(lastResult, GdipGetPenBrushFill(static_cast<GP::GpPen*>(nativePen), &native));
  brush->SetNativeBrush(native);
  return brush;
}

TGPBrush::~TGPBrush() {
  if (nativeBrush) GdipDeleteBrush(static_cast<GP::GpBrush*>(nativeBrush));
}

TGPSolidBrush::TGPSolidBrush(ARGB color) {
  GP::GpSolidFill* b = nullptr;
  lastResult = static_cast<Status>(GdipCreateSolidFill(color, &b));
  nativeBrush = b;
}

TGPHatchBrush::TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor) {
  GP::GpHatch* b = nullptr;
  lastResult = static_cast<Status>(GdipCreateHatchBrush(static_cast<GP::HatchStyle>(hatchStyle), foreColor, backColor, &b));
  nativeBrush = b;
}

// The macro declares b itself, so each call given to it must write its result through &b.
#define TEXTURE_CTOR(call)                                  \
  GP::GpTexture* b = nullptr;                               \
  lastResult = static_cast<Status>(call);                   \
  nativeBrush = b;

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode) {
  TEXTURE_CTOR(GdipCreateTexture(GdipNative::Of(image), static_cast<GP::WrapMode>(wrapMode), &b))
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& r) {
  TEXTURE_CTOR(GdipCreateTexture2(GdipNative::Of(image), static_cast<GP::WrapMode>(wrapMode), r.X, r.Y, r.Width, r.Height, &b))
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& r) {
  TEXTURE_CTOR(GdipCreateTexture2I(GdipNative::Of(image), static_cast<GP::WrapMode>(wrapMode), r.X, r.Y, r.Width, r.Height, &b))
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, float x, float y, float w, float h) {
  TEXTURE_CTOR(GdipCreateTexture2(GdipNative::Of(image), static_cast<GP::WrapMode>(wrapMode), x, y, w, h, &b))
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, int x, int y, int w, int h) {
  TEXTURE_CTOR(GdipCreateTexture2I(GdipNative::Of(image), static_cast<GP::WrapMode>(wrapMode), x, y, w, h, &b))
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRectF& r, TGPImageAttributes* ia) {
  TEXTURE_CTOR(GdipCreateTextureIA(GdipNative::Of(image), GdipNative::Of(ia), r.X, r.Y, r.Width, r.Height, &b))
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRect& r, TGPImageAttributes* ia) {
  TEXTURE_CTOR(GdipCreateTextureIAI(GdipNative::Of(image), GdipNative::Of(ia), r.X, r.Y, r.Width, r.Height, &b))
}
#undef TEXTURE_CTOR

TGPImage* TGPTextureBrush::GetImage() {
  GP::GpImage* image = nullptr;
  Keep(lastResult, GdipGetTextureImage(static_cast<GP::GpTexture*>(nativeBrush), &image));
  // A wrapper is returned even on failure, carrying the status; the caller owns it and should
  // check it.
  return new TGPImage(image, lastResult);
}

// Like TEXTURE_CTOR: the macro declares b, which the call fills.
#define LINE_CTOR(call)                                     \
  GP::GpLineGradient* b = nullptr;                          \
  lastResult = static_cast<Status>(call);                   \
  nativeBrush = b;

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& p1, const TGPPointF& p2, ARGB c1, ARGB c2) {
  // Every linear gradient made here tiles outside its span (WrapModeTile); the casts rely on the
  // wrapper point and rect types matching GDI+'s layouts.
  LINE_CTOR(GdipCreateLineBrush(reinterpret_cast<const GP::GpPointF*>(&p1), reinterpret_cast<const GP::GpPointF*>(&p2),
                                c1, c2, GP::WrapModeTile, &b))
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPoint& p1, const TGPPoint& p2, ARGB c1, ARGB c2) {
  LINE_CTOR(GdipCreateLineBrushI(reinterpret_cast<const GP::GpPoint*>(&p1), reinterpret_cast<const GP::GpPoint*>(&p2),
                                 c1, c2, GP::WrapModeTile, &b))
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& r, ARGB c1, ARGB c2, LinearGradientMode mode) {
  LINE_CTOR(GdipCreateLineBrushFromRect(reinterpret_cast<const GP::GpRectF*>(&r), c1, c2,
                                        static_cast<GP::LinearGradientMode>(mode), GP::WrapModeTile, &b))
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& r, ARGB c1, ARGB c2, LinearGradientMode mode) {
  LINE_CTOR(GdipCreateLineBrushFromRectI(reinterpret_cast<const GP::GpRect*>(&r), c1, c2,
                                         static_cast<GP::LinearGradientMode>(mode), GP::WrapModeTile, &b))
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& r, ARGB c1, ARGB c2, float angle, bool scalable) {
  LINE_CTOR(GdipCreateLineBrushFromRectWithAngle(reinterpret_cast<const GP::GpRectF*>(&r), c1, c2, angle, scalable,
                                                 GP::WrapModeTile, &b))
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& r, ARGB c1, ARGB c2, float angle, bool scalable) {
  LINE_CTOR(GdipCreateLineBrushFromRectWithAngleI(reinterpret_cast<const GP::GpRect*>(&r), c1, c2, angle, scalable,
                                                  GP::WrapModeTile, &b))
}
#undef LINE_CTOR

Status TGPLinearGradientBrush::SetInterpolationColors(const ARGB* presetColors, const float* blendPositions,
                                                      int count) {
  // A count of zero or less is refused before GDI+ is called and stored as the status.
  if (count <= 0) return lastResult = InvalidParameter;
  return Keep(lastResult, GdipSetLinePresetBlend(static_cast<GP::GpLineGradient*>(nativeBrush), presetColors,
                                                 blendPositions, count));
}

TGPPathGradientBrush::TGPPathGradientBrush(TGPGraphicsPath* path) {
  GP::GpPathGradient* b = nullptr;
  lastResult = static_cast<Status>(GdipCreatePathGradientFromPath(GdipNative::Of(path), &b));
  nativeBrush = b;
}

Status TGPPathGradientBrush::SetCenterColor(ARGB color) {
  Keep(lastResult, GdipSetPathGradientCenterColor(static_cast<GP::GpPathGradient*>(nativeBrush), color));
  return lastResult;
}

Status TGPPathGradientBrush::GetCenterColor(ARGB& Color) {
  Keep(lastResult, GdipGetPathGradientCenterColor(static_cast<GP::GpPathGradient*>(nativeBrush), &Color));
  return lastResult;
}

Status TGPPathGradientBrush::GetSurroundColors(ARGB* colors, int& count) {
  // count is the capacity of colors on entry and the number written on success.
  if (!colors) return lastResult = InvalidParameter;
  auto* b = static_cast<GP::GpPathGradient*>(nativeBrush);
  INT n = 0;
  Keep(lastResult, GdipGetPathGradientSurroundColorCount(b, &n));
  if (lastResult != Ok) return lastResult;
  // Too small a buffer, or a brush with no surround colors, fails here with colors untouched; e.g.
  // count 2 with 4 colors gives InsufficientBuffer.
  if (count < n || n <= 0) return lastResult = InsufficientBuffer;
  Keep(lastResult, GdipGetPathGradientSurroundColorsWithCount(b, colors, &n));
  // count changes only on success; GDI+ may report fewer colors than the buffer holds.
  if (lastResult == Ok) count = n;
  return lastResult;
}

Status TGPPathGradientBrush::SetSurroundColors(const ARGB* colors, int& count) {
  int points = GetPointCount();
  // No more colors than the path has points: a 4-point path with count 5 gives InvalidParameter
  // without calling GDI+.
  if (!colors || points <= 0 || count > points) return lastResult = InvalidParameter;
  INT n = count;
  Keep(lastResult, GdipSetPathGradientSurroundColorsWithCount(static_cast<GP::GpPathGradient*>(nativeBrush), colors, &n));
  // On success count holds what GDI+ reports it used.
  if (lastResult == Ok) count = n;
  return lastResult;
}

Status TGPPathGradientBrush::SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count) {
  // Both a null color array and a non-positive count are refused before GDI+ is called.
  if (!presetColors || count <= 0) return lastResult = InvalidParameter;
  return Keep(lastResult, GdipSetPathGradientPresetBlend(static_cast<GP::GpPathGradient*>(nativeBrush), presetColors,
                                                         blendPositions, count));
}

// ---------------------------------------------------------------------------
// Fonts and string formats

TGPFontFamily::TGPFontFamily(const String& name, TGPFontCollection* fontCollection) {
  GP::GpFontFamily* f = nullptr;
  lastResult = static_cast<Status>(GdipCreateFontFamilyFromName(name.c_str(), GdipNative::Of(fontCollection), &f));
  nativeFamily = f;
}

// Wraps a handle made elsewhere; the destructor below deletes it.
TGPFontFamily::TGPFontFamily(void* nativeOrig, Status status) : nativeFamily(nativeOrig), lastResult(status) {}

TGPFontFamily::~TGPFontFamily() {
  if (nativeFamily) GdipDeleteFontFamily(static_cast<GP::GpFontFamily*>(nativeFamily));
}

namespace {
// Made at the first call and cached after; GDI+'s status is not checked and the wrapper always
// records Ok. Callers share the cached object, so deleting it would leave the cache pointing at
// freed memory.
TGPFontFamily* Generic(TGPFontFamily*& cache, GP::GpStatus(WINGDIPAPI* get)(GP::GpFontFamily**)) {
  if (!cache) {
    GP::GpFontFamily* f = nullptr;
    get(&f);
    cache = new TGPFontFamily(f, Ok);
  }
  return cache;
}
TGPFontFamily* gSansSerif = nullptr;
TGPFontFamily* gSerif = nullptr;
TGPFontFamily* gMonospace = nullptr;
}  // namespace

TGPFontFamily* TGPFontFamily::GenericSansSerif() { return Generic(gSansSerif, GdipGetGenericFontFamilySansSerif); }
TGPFontFamily* TGPFontFamily::GenericSerif() { return Generic(gSerif, GdipGetGenericFontFamilySerif); }
TGPFontFamily* TGPFontFamily::GenericMonospace() { return Generic(gMonospace, GdipGetGenericFontFamilyMonospace); }

TGPFont::TGPFont(TGPFontFamily* family, float emSize, int style, Unit_ unit_) {
  GP::GpFont* f = nullptr;
  lastResult = static_cast<Status>(GdipCreateFont(GdipNative::Of(family), emSize, style, static_cast<GP::Unit>(unit_), &f));
  nativeFont = f;
}

TGPFont::TGPFont(void* font, Status status) : nativeFont(font), lastResult(status) {}

TGPFont::TGPFont(const String& familyName, float emSize, TFontStyles style, Unit_ unit_,
                 TGPFontCollection* fontCollection) {
  // TFontStyles become GDI+ style bits: bold 1, italic 2, underline 4, strikeout 8; e.g. bold with
  // underline gives 5.
  int bits = (style.Contains(TFontStyle::fsBold) ? 1 : 0) | (style.Contains(TFontStyle::fsItalic) ? 2 : 0) |
             (style.Contains(TFontStyle::fsUnderline) ? 4 : 0) | (style.Contains(TFontStyle::fsStrikeOut) ? 8 : 0);
  auto* family = new TGPFontFamily(familyName, fontCollection);
  GP::GpFont* f = nullptr;
  lastResult = static_cast<Status>(GdipCreateFont(GdipNative::Of(family), emSize, bits, static_cast<GP::Unit>(unit_), &f));
  // If the named family cannot give a font (for instance an unknown name), the same size and style
  // are tried with the generic sans-serif family, and lastResult then holds that second result.
  if (lastResult != Ok) {
    f = nullptr;
    lastResult = static_cast<Status>(GdipCreateFont(GdipNative::Of(TGPFontFamily::GenericSansSerif()), emSize, bits,
                                                    static_cast<GP::Unit>(unit_), &f));
  }
  nativeFont = f;
  // The family wrapper lives only for this constructor and is deleted whether or not the font was
  // made.
  delete family;
}

TGPFont::~TGPFont() {
  if (nativeFont) GdipDeleteFont(static_cast<GP::GpFont*>(nativeFont));
}

TGPStringFormat::TGPStringFormat(int formatFlags, LANGID language) {
  GP::GpStringFormat* f = nullptr;
  // This class keeps its status in lastError rather than lastResult.
  lastError = static_cast<Status>(GdipCreateStringFormat(formatFlags, language, &f));
  nativeFormat = f;
}

TGPStringFormat::TGPStringFormat(TGPStringFormat* format) {
  GP::GpStringFormat* f = nullptr;
  // Copies the format given; a null format passes a null native handle to GDI+, which reports the
  // failure.
  lastError = static_cast<Status>(GdipCloneStringFormat(GdipNative::Of(format), &f));
  nativeFormat = f;
}

TGPStringFormat::TGPStringFormat(void* clonedStringFormat, Status status)
    : nativeFormat(clonedStringFormat), lastError(status) {}

TGPStringFormat::~TGPStringFormat() {
  if (nativeFormat) GdipDeleteStringFormat(static_cast<GP::GpStringFormat*>(nativeFormat));
}

// ---------------------------------------------------------------------------
// Paths and regions

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode) {
  GP::GpPath* p = nullptr;
  lastResult = static_cast<Status>(GdipCreatePath(static_cast<GP::FillMode>(fillMode), &p));
  nativePath = p;
}

TGPGraphicsPath::TGPGraphicsPath(const TGPPointF* points, const BYTE* types, int count, FillMode fillMode) {
  GP::GpPath* p = nullptr;
  // types holds one byte per point; count sets how many entries are read from both arrays.
  lastResult = static_cast<Status>(GdipCreatePath2(reinterpret_cast<const GP::GpPointF*>(points), types, count,
                                                   static_cast<GP::FillMode>(fillMode), &p));
  nativePath = p;
}

TGPGraphicsPath::~TGPGraphicsPath() {
  if (nativePath) GdipDeletePath(static_cast<GP::GpPath*>(nativePath));
}

Status TGPGraphicsPath::AddBezier(const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4) {
  // Integer points are converted to float and passed on to the float overload.
  return AddBezier(float(pt1.X), float(pt1.Y), float(pt2.X), float(pt2.Y), float(pt3.X), float(pt3.Y), float(pt4.X),
                   float(pt4.Y));
}

Status TGPGraphicsPath::AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                                  const TGPPointF& pt4) {
  return AddBezier(pt1.X, pt1.Y, pt2.X, pt2.Y, pt3.X, pt3.Y, pt4.X, pt4.Y);
}

Status TGPGraphicsPath::AddString(const String& string_, int length, TGPFontFamily* family, int style, float emSize,
                                  const TGPPointF& origin, TGPStringFormat* format) {
  // The origin becomes a zero-size rectangle, which GDI+ treats as an unbounded layout.
  return AddString(string_, length, family, style, emSize, TGPRectF{origin.X, origin.Y, 0, 0}, format);
}

TGPRegion::TGPRegion(const TGPRectF& rect) {
  GP::GpRegion* r = nullptr;
  lastResult = static_cast<Status>(GdipCreateRegionRect(reinterpret_cast<const GP::GpRectF*>(&rect), &r));
  nativeRegion = r;
}

TGPRegion::TGPRegion(TGPGraphicsPath* path) {
  GP::GpRegion* r = nullptr;
  lastResult = static_cast<Status>(GdipCreateRegionPath(GdipNative::Of(path), &r));
  nativeRegion = r;
}

TGPRegion::~TGPRegion() {
  if (nativeRegion) GdipDeleteRegion(static_cast<GP::GpRegion*>(nativeRegion));
}

// ---------------------------------------------------------------------------
// TGPMatrix

TGPMatrix::TGPMatrix() {
  GP::GpMatrix* m = nullptr;
  lastResult = static_cast<Status>(GdipCreateMatrix(&m));
  nativeMatrix = m;
}

TGPMatrix::TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy) {
  GP::GpMatrix* m = nullptr;
  lastResult = static_cast<Status>(GdipCreateMatrix2(m11, m12, m21, m22, dx, dy, &m));
  nativeMatrix = m;
}

TGPMatrix::TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg) {
  GP::GpMatrix* m = nullptr;
  // dstplg is read as the destination parallelogram's points; the casts rely on matching layouts
  // with GDI+'s point and rect types.
  lastResult = static_cast<Status>(GdipCreateMatrix3(reinterpret_cast<const GP::GpRectF*>(&rect),
                                                     reinterpret_cast<const GP::GpPointF*>(dstplg), &m));
  nativeMatrix = m;
}

TGPMatrix::TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg) {
  GP::GpMatrix* m = nullptr;
  lastResult = static_cast<Status>(GdipCreateMatrix3I(reinterpret_cast<const GP::GpRect*>(&rect),
                                                      reinterpret_cast<const GP::GpPoint*>(dstplg), &m));
  nativeMatrix = m;
}

TGPMatrix::~TGPMatrix() {
  if (nativeMatrix) GdipDeleteMatrix(static_cast<GP::GpMatrix*>(nativeMatrix));
}

TGPMatrix* TGPMatrix::Clone() {
  GP::GpMatrix* m = nullptr;
  Keep(lastResult, GdipCloneMatrix(static_cast<GP::GpMatrix*>(nativeMatrix), &m));
  // No clone is given out while the matrix holds a failure; a copy that
  // GDI+ made all the same goes at once, as it does when no wrapper can be
  // made for it.
  if (lastResult != Ok) {
    if (m) GdipDeleteMatrix(m);
    return nullptr;
  }
  try {
    // If allocating the wrapper throws, the native copy is deleted and the exception goes on, so
    // nothing is left unowned.
    return new TGPMatrix(static_cast<void*>(m));
  } catch (...) {
    GdipDeleteMatrix(m);
    throw;
  }
}

float TGPMatrix::OffsetX() {
  TMatrixArray m;
  // Elements are stored in the order m11, m12, m21, m22, dx, dy, so index 4 is the x offset; a
  // failed read gives 0.
  return GetElements(m) == Ok ? m[4] : 0.0f;
}

float TGPMatrix::OffsetY() {
  TMatrixArray m;
  return GetElements(m) == Ok ? m[5] : 0.0f;
}

// Sets the identity matrix.
Status TGPMatrix::Reset() { return SetElements(1, 0, 0, 1, 0, 0); }

Status TGPMatrix::RotateAt(float angle, const TGPPointF& center, MatrixOrder order) {
  // With append each step applies after the earlier ones, so the point moves to the origin, turns
  // and moves back; with prepend each step goes before the rest, so the steps are listed in
  // reverse for the same result. Either way the center maps to itself. Only the last step's status
  // is returned.
  if (order == MatrixOrderAppend) {
    Translate(-center.X, -center.Y, order);
    Rotate(angle, order);
    return Translate(center.X, center.Y, order);
  }
  Translate(center.X, center.Y, order);
  Rotate(angle, order);
  return Translate(-center.X, -center.Y, order);
}

Status TGPMatrix::GetLastStatus() {
  Status s = lastResult;
  lastResult = Ok;
  return s;
}

// ---------------------------------------------------------------------------
// Images

TGPImage::TGPImage(const String& filename, bool useEmbeddedColorManagement) {
  GP::GpImage* i = nullptr;
  // The ICM variants apply the color profile embedded in the file or stream.
  lastResult = static_cast<Status>(useEmbeddedColorManagement ? GdipLoadImageFromFileICM(filename.c_str(), &i)
                                                              : GdipLoadImageFromFile(filename.c_str(), &i));
  nativeImage = i;
}

TGPImage::TGPImage(IStream* stream, bool useEmbeddedColorManagement) {
  GP::GpImage* i = nullptr;
  lastResult = static_cast<Status>(useEmbeddedColorManagement ? GdipLoadImageFromStreamICM(stream, &i)
                                                              : GdipLoadImageFromStream(stream, &i));
  nativeImage = i;
}

TGPImage::~TGPImage() {
  if (nativeImage) GdipDisposeImage(static_cast<GP::GpImage*>(nativeImage));
}

UINT TGPImage::GetWidth() {
  UINT w = 0;
  // A failed query returns 0 rather than the unset value.
  if (Keep(lastResult, GdipGetImageWidth(static_cast<GP::GpImage*>(nativeImage), &w)) != Ok) return 0;
  return w;
}

UINT TGPImage::GetHeight() {
  UINT h = 0;
  if (Keep(lastResult, GdipGetImageHeight(static_cast<GP::GpImage*>(nativeImage), &h)) != Ok) return 0;
  return h;
}

// Bits 8 to 15 of the pixel format hold the bits per pixel; e.g. a format with 0x2000 in that
// range gives 0x20, i.e. 32.
int TGPImage::GetPixelDepth() { return (GetPixelFormat() >> 8) & 0xFF; }
// Tests one flag bit of the pixel format; e.g. any format with 0x40000 set reports true.
bool TGPImage::HasAlphaChannel() { return (GetPixelFormat() & 0x40000) != 0; }
bool TGPImage::HasPalette() { return (GetPixelFormat() & 0x10000) != 0; }

TGPImageFormat TGPImage::GetFormat() {
  // GDI+'s published image-format identifiers differ in their first part
  // only: b96b3caa (MemoryBMP) up to b96b3cb5 (Icon).
  GUID g{};
  // A failed query gives ifUndefined.
  if (Keep(lastResult, GdipGetImageRawFormat(static_cast<GP::GpImage*>(nativeImage), &g)) != Ok) return ifUndefined;
  static const BYTE tail[8] = {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
  // An identifier whose later parts differ from the fixed ones is not one of these formats.
  if (g.Data2 != 0x0728 || g.Data3 != 0x11d3 || std::memcmp(g.Data4, tail, 8) != 0) return ifUndefined;
  // Only first parts listed below map to a format; codes in the range that are not listed, such as
  // b96b3cb3, fall to ifUndefined.
  switch (g.Data1) {
    case 0xb96b3caa: return ifMemoryBMP;
    case 0xb96b3cab: return ifBMP;
    case 0xb96b3cac: return ifEMF;
    case 0xb96b3cad: return ifWMF;
    case 0xb96b3cae: return ifJPEG;
    case 0xb96b3caf: return ifPNG;
    case 0xb96b3cb0: return ifGIF;
    case 0xb96b3cb1: return ifTIFF;
    case 0xb96b3cb2: return ifEXIF;
    case 0xb96b3cb5: return ifIcon;
    default: return ifUndefined;
  }
}

TGPImage* TGPImage::GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, void* callback, void* callbackData) {
  GP::GpImage* thumb = nullptr;
  Keep(lastResult, GdipGetImageThumbnail(static_cast<GP::GpImage*>(nativeImage), thumbWidth, thumbHeight, &thumb,
                                         reinterpret_cast<GP::GetThumbnailImageAbort>(callback), callbackData));
  // Always returns a new wrapper carrying the status, even when no thumbnail was made; the caller
  // owns it.
  return new TGPImage(thumb, lastResult);
}

Status TGPImage::SaveAdd(TGPImage* newImage, const EncoderParameters* encoderParams) {
  // A null image is refused and stored as the status.
  if (!newImage) return lastResult = InvalidParameter;
  return Keep(lastResult, GdipSaveAddImage(static_cast<GP::GpImage*>(nativeImage), GdipNative::Of(newImage),
                                           reinterpret_cast<const GP::EncoderParameters*>(encoderParams)));
}

TGPBitmap::TGPBitmap(IStream* stream, bool useEmbeddedColorManagement) {
  GP::GpBitmap* b = nullptr;
  lastResult = static_cast<Status>(useEmbeddedColorManagement ? GdipCreateBitmapFromStreamICM(stream, &b)
                                                              : GdipCreateBitmapFromStream(stream, &b));
  nativeImage = b;
}

TGPBitmap::TGPBitmap(int width, int height, int format) {
  GP::GpBitmap* b = nullptr;
  // Stride 0 and null scan0 let GDI+ allocate and own the pixel memory.
  lastResult = static_cast<Status>(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &b));
  nativeImage = b;
}

// Takes the native bitmap as it is; it is stored in nativeImage, which ~TGPImage disposes.
TGPBitmap::TGPBitmap(void* nativeBitmap) { nativeImage = nativeBitmap; }

TGPBitmap* TGPBitmap::FromStream(IStream* stream, bool useEmbeddedColorManagement) {
  // Caller owns the result and should check its status, since a failed load still returns a
  // wrapper.
  return new TGPBitmap(stream, useEmbeddedColorManagement);
}

TGPImageAttributes::TGPImageAttributes() {
  GP::GpImageAttributes* a = nullptr;
  lastResult = static_cast<Status>(GdipCreateImageAttributes(&a));
  nativeImageAttr = a;
}

TGPImageAttributes::~TGPImageAttributes() {
  if (nativeImageAttr) GdipDisposeImageAttributes(static_cast<GP::GpImageAttributes*>(nativeImageAttr));
}

TGPImageAttributes* TGPImageAttributes::Clone() {
  GP::GpImageAttributes* a = nullptr;
  Keep(lastResult, GdipCloneImageAttributes(static_cast<GP::GpImageAttributes*>(nativeImageAttr), &a));
  // A wrapper is returned even on failure, with the status passed in; the caller owns it.
  return new TGPImageAttributes(a, lastResult);
}

Status TGPImageAttributes::GetLastStatus() {
  Status s = lastResult;
  lastResult = Ok;
  return s;
}
