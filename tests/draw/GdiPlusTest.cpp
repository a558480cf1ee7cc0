/*
 * Checks the GDI+ wrapper classes, partly against the real GDI+ and partly against a faked
 * platform seam. Drawing tests paint on a white 32-bit bitmap through Canvas, flush, and read
 * pixels back. Unit tests swap the start-up, shutdown and allocator entries with
 * SetGdiplusPlatform, and UnitFixture puts the default platform back and restarts the unit
 * afterwards. Many checks rely on each wrapper keeping its first failure until GetLastStatus reads
 * it; after that read, GetLastStatus reports Ok. Image tests feed encoded bytes to the wrappers
 * through StreamOf's global-memory stream.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/FileStreams.h"
#include "tests/draw/DrawTestSupport.h"
#include "tests/support/Gui.h"
#include "ui/draw/GdiPlus.h"

namespace {
// A white 32-bit bitmap and a graphics object on it.
struct Canvas {
  // Declared before G, so the bitmap exists before the constructor body builds the graphics on its
  // canvas handle.
  TBitmap Bmp;
  std::unique_ptr<TGPGraphics> G;
  Canvas(int W, int H) : Bmp(W, H, TPixelFormat::pf32bit) { G.reset(new TGPGraphics(Bmp.Canvas()->Handle())); }
  TColor At(int X, int Y) {
    // GDI+ may hold back queued drawing, so the sync flush makes every earlier call reach the
    // bitmap before a pixel is read.
    G->Flush(FlushIntentionSync);
    return PixelAt(&Bmp, X, Y);
  }
};

// The caller owns the returned stream and releases it once the image wrapper has it. On failure
// the EXPECT records the error and nullptr comes back.
IStream* StreamOf(const std::string& Bytes) {
  IStream* s = nullptr;
  EXPECT_EQ(CreateGlobalStream(Bytes.data(), Bytes.size(), &s), TGlobalStreamResult::gsOk);
  return s;
}

// The unit's platform seam, recording what the unit asks of it.
namespace fake {
// Counters that the fake entries bump, reset per case by Reset.
int Startups = 0, Hooks = 0, Unhooks = 0;
// The tokens that Shutdown and Unhook were handed, so a test can tell which token reached which
// call.
ULONG_PTR ShutdownToken = 0, UnhookToken = 0;
// What MajorVersion reports, which lets one test act as several platform versions.
DWORD Major = 6;
// Gates the fake allocator: false models GDI+ that has not started yet.
bool GdiplusRunning = true;
// Mirrors the output record that Startup fills through its void pointer: the hook and unhook
// entries the unit calls back.
struct Output {
  int(WINAPI* Hook)(ULONG_PTR*);
  void(WINAPI* Unhook)(ULONG_PTR);
};
// Hands out 777, distinct from Startup's 4242, so the checks can tell the hook token from the
// start-up token.
int WINAPI Hook(ULONG_PTR* token) { ++Hooks; *token = 777; return 0; }
void WINAPI Unhook(ULONG_PTR token) { ++Unhooks; UnhookToken = token; }
// Always succeeds (returns 0), gives token 4242, marks GDI+ running and gives the fake hook pair
// back through the output record.
int WINAPI Startup(ULONG_PTR* token, const void*, void* output) {
  ++Startups;
  *token = 4242;
  GdiplusRunning = true;
  auto* out = static_cast<Output*>(output);
  out->Hook = Hook;
  out->Unhook = Unhook;
  return 0;
}
void WINAPI Shutdown(ULONG_PTR token) { ShutdownToken = token; }
DWORD MajorVersion() { return Major; }
// Returns nullptr until a fake Startup has set GdiplusRunning.
void* WINAPI Alloc(size_t n) { return GdiplusRunning ? HeapAlloc(GetProcessHeap(), 0, n) : nullptr; }
// Leaves Major and GdiplusRunning alone; each test sets those itself.
void Reset() { Startups = Hooks = Unhooks = 0; ShutdownToken = UnhookToken = 0; }
}  // namespace fake

// Puts the real unit back after a test that faked its platform.
struct UnitFixture : ::testing::Test {
  // An empty platform record selects the default entries, and the fresh start makes later tests in
  // this process draw with the real GDI+ again.
  ~UnitFixture() override {
    SetGdiplusPlatform(TGdiplusPlatform{});
    InitGdiplusUnit();
  }
};
}  // namespace

TEST_F(UnitFixture, NotificationHookRunsOnlyBeforeVista) {
  TGdiplusPlatform p;
  p.Startup = fake::Startup;
  p.Shutdown = fake::Shutdown;
  p.MajorVersion = fake::MajorVersion;
  // Version 5 stands for the pre-Vista case, while 6 and 10 stand for later ones.
  for (DWORD major : {5u, 6u, 10u}) {
    fake::Reset();
    fake::Major = major;
    SetGdiplusPlatform(p);
    InitGdiplusUnit();
    FiniGdiplusUnit();
    // For example, major 5 gives 5 <= 5, so one hook and one unhook are expected, and the unhook
    // gets 777. Majors 6 and 10 expect no hook calls at all.
    int expected = major <= 5 ? 1 : 0;
    EXPECT_EQ(fake::Startups, 1);
    EXPECT_EQ(fake::Hooks, expected) << major;
    EXPECT_EQ(fake::Unhooks, expected) << major;
    if (expected) { EXPECT_EQ(fake::UnhookToken, 777u); }
    EXPECT_EQ(fake::ShutdownToken, 4242u);  // the start-up token, not the hook's
  }
}

// The brush constructor finds GDI+ down, because the fake allocator fails. It then runs the fake
// Startup once, which leaves the unit holding token 4242.
TEST_F(UnitFixture, AWrapperMadeWhileGdiplusIsDownStartsItOnDemand) {
  // GdipAlloc answers even before start-up under wine, so the allocator is
  // faked: it fails until the unit starts GDI+ again.
  TGdiplusPlatform p;
  p.Startup = fake::Startup;
  p.Alloc = fake::Alloc;
  SetGdiplusPlatform(p);
  fake::Reset();
  fake::GdiplusRunning = false;
  auto* brush = new TGPSolidBrush(0xFF102030);
  EXPECT_EQ(fake::Startups, 1);
  EXPECT_EQ(GdiplusStartupToken(), 4242u);
  EXPECT_EQ(brush->GetLastStatus(), Ok);  // the real GDI+ still runs beneath
  delete brush;
  // Running: no further start.
  delete new TGPSolidBrush(0xFF000000);
  // With GdiplusRunning now true the allocator succeeds at once, so making a second brush calls no
  // further Startup.
  EXPECT_EQ(fake::Startups, 1);
  // HeapAlloc'd blocks must not reach GdipFree: leave the fake before the
  // fixture restores the platform (the blocks above were freed by GdipFree,
  // which wine backs with the same heap).
}

// The sequence is Ok, then InvalidParameter from the null pen, then Ok from Clear. The first read
// still gives InvalidParameter because a later success does not overwrite it, and the second read
// gives Ok because reading clears it.
TEST(GdiplusStatus, AFailureIsKeptUntilReadAndSuccessDoesNotClearIt) {
  Canvas c(10, 10);
  TGPSolidBrush brush(0xFFFF0000);
  EXPECT_EQ(c.G->FillRectangle(&brush, 0.f, 0.f, 4.f, 4.f), Ok);
  EXPECT_EQ(c.G->DrawLine(nullptr, 0.f, 0.f, 5.f, 5.f), InvalidParameter);
  EXPECT_EQ(c.G->Clear(0xFFFFFFFF), Ok);
  EXPECT_EQ(c.G->GetLastStatus(), InvalidParameter);
  EXPECT_EQ(c.G->GetLastStatus(), Ok);
}

// Building on a null image reports no failure at first. Only the first drawing call fails, and it
// stores its failure like any other.
TEST(GdiplusStatus, GraphicsOnNoImageHasNoHandleAndFailsLater) {
  TGPGraphics g(static_cast<TGPImage*>(nullptr));
  EXPECT_EQ(g.GetLastStatus(), Ok);
  TGPSolidBrush brush(0xFF000000);
  EXPECT_NE(g.FillRectangle(&brush, 0.f, 0.f, 1.f, 1.f), Ok);
  EXPECT_NE(g.GetLastStatus(), Ok);
}

// The rectangle {2, 3, 5, 4} covers columns 2 to 6 and rows 3 to 6, so (6, 6) is its last red
// pixel. Column 7, row 7 and column 1 stay white.
TEST(GdiplusDrawing, SolidFillsAreExact) {
  Canvas c(20, 20);
  TGPSolidBrush red(OpaqueArgbFromColor(clRed));
  c.G->FillRectangle(&red, TGPRectF{2, 3, 5, 4});
  EXPECT_EQ(c.At(2, 3), clRed);
  EXPECT_EQ(c.At(6, 6), clRed);
  EXPECT_EQ(c.At(7, 6), clWhite);
  EXPECT_EQ(c.At(6, 7), clWhite);
  EXPECT_EQ(c.At(1, 3), clWhite);
}

// A vertical gradient over 100 rows reaches about half-way at row 50. Both bytes that differ
// between the two end colours should then sit near 128, within 16 of it.
TEST(GdiplusDrawing, LinearGradientRunsFromTheFirstColourToTheSecond) {
  Canvas c(10, 100);
  TGPLinearGradientBrush brush(TGPRectF{0, 0, 10, 100}, OpaqueArgb(255, 0, 0), OpaqueArgb(0, 0, 255),
                               LinearGradientModeVertical);
  ASSERT_EQ(brush.GetLastStatus(), Ok);
  c.G->FillRectangle(&brush, 0.f, 0.f, 10.f, 100.f);
  EXPECT_LE(ColorDistance(c.At(5, 1), clRed), 12);
  EXPECT_LE(ColorDistance(c.At(5, 98), clBlue), 12);
  TColor mid = c.At(5, 50);
  EXPECT_NEAR(mid & 0xFF, 128, 16);
  EXPECT_NEAR((mid >> 16) & 0xFF, 128, 16);
}

// (6, 6) lies inside the ellipse's bounding box but outside the curve itself. The pen is 3 wide
// with smoothing off, so the line at y = 38 covers (20, 38) fully.
TEST(GdiplusDrawing, PathsFillInsideAndPensStroke) {
  Canvas c(40, 40);
  TGPGraphicsPath path;
  path.AddEllipse(TGPRectF{5, 5, 30, 30});
  EXPECT_EQ(path.GetPointCount() > 4, true);
  TGPSolidBrush blue(OpaqueArgbFromColor(clBlue));
  c.G->SetSmoothingMode(SmoothingModeAntiAlias);
  c.G->FillPath(&blue, &path);
  EXPECT_EQ(c.At(20, 20), clBlue);
  EXPECT_EQ(c.At(6, 6), clWhite);  // outside the curve, inside its box
  TGPRectF bounds;
  ASSERT_EQ(path.GetBounds(bounds), Ok);
  EXPECT_NEAR(bounds.X, 5, 0.5);
  EXPECT_NEAR(bounds.Width, 30, 0.5);
  TGPPen pen(OpaqueArgbFromColor(clBlack), 3);
  c.G->SetSmoothingMode(SmoothingModeNone);
  c.G->DrawLine(&pen, 0.f, 38.f, 39.f, 38.f);
  EXPECT_EQ(c.At(20, 38), clBlack);
  // A region clip keeps drawing out of an excluded part.
  TGPRegion region(TGPRectF{0, 0, 40, 40});
  TGPGraphicsPath hole;
  hole.AddRectangle(TGPRectF{0, 0, 10, 10});
  // The clip is the whole canvas minus the top-left 10 by 10 square. The green fill reaches (20,
  // 20) but not (5, 5), which the earlier blue ellipse never touched.
  region.Exclude(&hole);
  c.G->SetClip(&region);
  TGPSolidBrush green(OpaqueArgbFromColor(clLime));
  c.G->FillRectangle(&green, 0.f, 0.f, 40.f, 40.f);
  EXPECT_EQ(c.At(5, 5), clWhite);
  EXPECT_EQ(c.At(20, 20), clLime);
}

TEST(GdiplusDrawing, DrawImageRectRoundsTheRectangleHalvesToEven) {
  Canvas c(20, 20);
  IStream* s = StreamOf(MakePng(4, 4, clRed));
  TGPImage img(s);
  s->Release();
  ASSERT_EQ(img.GetLastStatus(), Ok);
  // (0.5, 1.5, 10.4, 10.6) draws into (0, 2, 10, 11).
  c.G->DrawImageRect(&img, TGPRectF{0.5f, 1.5f, 10.4f, 10.6f});
  // The destination covers columns 0 to 9 and rows 2 to 12. (0, 6) and (5, 2) are inside it, while
  // (5, 1), (11, 6) and (5, 14) are outside. The colour tolerance of 40 allows for scaling a
  // 4-pixel image to 10 by 11.
  EXPECT_LE(ColorDistance(c.At(0, 6), clRed), 40);
  EXPECT_LE(ColorDistance(c.At(5, 2), clRed), 40);
  EXPECT_EQ(c.At(5, 1), clWhite);
  EXPECT_EQ(c.At(11, 6), clWhite);
  EXPECT_EQ(c.At(5, 14), clWhite);
}

TEST(GdiplusText, DrawStringLengthCountsCharacters) {
  TGPFont font(L"Arial", 14);
  ASSERT_EQ(font.GetLastStatus(), Ok);
  TGPSolidBrush black(0xFF000000);
  // Counts the non-white pixels of 6 W characters drawn with the given length. A length of -1
  // draws the whole string.
  auto inked = [&](int length) {
    Canvas c(200, 40);
    c.G->DrawString(String(L"WWWWWW"), length, &font, TGPPointF{2, 2}, &black);
    c.G->Flush(FlushIntentionSync);
    return 200 * 40 - CountPixels(&c.Bmp, TRect(0, 0, 200, 40), clWhite, 0);
  };
  int all = inked(-1);
  EXPECT_GT(all, 0);
  EXPECT_EQ(inked(6), all);
  int part = inked(3);
  EXPECT_GT(part, 0);
  EXPECT_LT(part, all);
  EXPECT_EQ(inked(60), all);  // a length past the text stops at its end
}

TEST(GdiplusText, PathStringLengthStopsAtTheTextsEnd) {
  TGPFontFamily family(L"Arial");
  ASSERT_EQ(family.GetLastStatus(), Ok);
  TGPStringFormat format;
  // Counts the path points that AddString produces for the first length characters of "WW". -1
  // takes the whole text.
  auto points = [&](int length) {
    TGPGraphicsPath path;
    EXPECT_EQ(path.AddString(String(L"WW"), length, &family, 0, 20, TGPRectF{0, 0, 200, 60}, &format), Ok);
    return path.GetPointCount();
  };
  int all = points(-1);
  EXPECT_GT(all, 0);
  EXPECT_EQ(points(2), all);
  EXPECT_EQ(points(400), all);  // never read past the text
  EXPECT_GT(points(1), 0);
  EXPECT_LT(points(1), all);
}

// Doubling "Wide" to "WideWide" should more than half again the width and keep a single line's
// height.
TEST(GdiplusText, MeasureGrowsWithTheText) {
  Canvas c(10, 10);
  TGPFont font(L"Arial", 12);
  TGPRectF one, two;
  c.G->MeasureString(L"Wide", -1, &font, TGPRectF{0, 0, 1000, 1000}, one);
  c.G->MeasureString(L"WideWide", -1, &font, TGPRectF{0, 0, 1000, 1000}, two);
  EXPECT_GT(one.Width, 10);
  EXPECT_GT(two.Width, one.Width * 1.5);
  EXPECT_NEAR(two.Height, one.Height, 0.5);
}

TEST(GdiplusFonts, UnknownFamilyFallsBackAndGenericFamiliesAreCached) {
  TGPFontFamily missing(L"No Such Family Here");
  EXPECT_EQ(missing.GetLastStatus(), FontFamilyNotFound);
  // Unlike TGPFontFamily, which reports FontFamilyNotFound, the font falls back and reports Ok.
  // The next two lines show that the generic families come back as the same object on each call.
  TGPFont font(L"No Such Family Here", 10);
  EXPECT_EQ(font.GetLastStatus(), Ok);  // the generic sans-serif stands in
  EXPECT_EQ(TGPFontFamily::GenericSansSerif(), TGPFontFamily::GenericSansSerif());
  EXPECT_NE(TGPFontFamily::GenericSerif(), TGPFontFamily::GenericSansSerif());
  for (const wchar_t* name : {L"Arial", L"Tahoma", L"Segoe UI"}) {
    TGPFontFamily f(name);
    EXPECT_EQ(f.GetLastStatus(), Ok) << "font family missing in the prefix";
  }
}

TEST(GdiplusBrushes, ParameterChecksAnswerWithoutGdiplus) {
  TGPLinearGradientBrush line(TGPPointF{0, 0}, TGPPointF{10, 0}, 0xFF000000, 0xFFFFFFFF);
  // Null arrays with a count of 0 fail as InvalidParameter, and the failure is also stored on the
  // brush.
  EXPECT_EQ(line.SetInterpolationColors(nullptr, nullptr, 0), InvalidParameter);
  EXPECT_EQ(line.GetLastStatus(), InvalidParameter);

  TGPGraphicsPath path;
  path.AddRectangle(TGPRectF{0, 0, 10, 10});
  TGPPathGradientBrush grad(&path);
  // A rectangle path has 4 points, so at most four surround colours fit.
  ASSERT_EQ(grad.GetPointCount(), 4);
  ARGB four[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
  int n = 4;
  ASSERT_EQ(grad.SetSurroundColors(four, n), Ok);
  EXPECT_EQ(n, 4);
  ARGB got[4] = {};
  int count = 4;
  ASSERT_EQ(grad.GetSurroundColors(got, count), Ok);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(got[2], 0xFF0000FFu);
  ARGB two[2];
  count = 2;
  // A buffer of 2 is too small for 4 colours: the call fails and leaves count at 2.
  EXPECT_EQ(grad.GetSurroundColors(two, count), InsufficientBuffer);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(grad.SetCenterColor(0xFF123456), InsufficientBuffer);  // the stored status comes back

  TGPPathGradientBrush other(&path);
  int five = 5;
  // Five colours exceed the 4 points of the path, so the call is refused and the count keeps its
  // value.
  EXPECT_EQ(other.SetSurroundColors(four, five), InvalidParameter);
  EXPECT_EQ(five, 5);
}

TEST(GdiplusBrushes, PenGivesItsBrushByKind) {
  TGPPen solid(0xFF112233, 2);
  // GetBrush returns a new object of the wrapper class that matches the pen's brush kind, and the
  // caller owns it.
  std::unique_ptr<TGPBrush> b(solid.GetBrush());
  ASSERT_NE(b, nullptr);
  EXPECT_NE(dynamic_cast<TGPSolidBrush*>(b.get()), nullptr);
  TGPLinearGradientBrush line(TGPPointF{0, 0}, TGPPointF{10, 0}, 0xFF000000, 0xFFFFFFFF);
  TGPPen lined(&line, 2);
  std::unique_ptr<TGPBrush> lb(lined.GetBrush());
  auto* lg = dynamic_cast<TGPLinearGradientBrush*>(lb.get());
  ASSERT_NE(lg, nullptr);
  EXPECT_EQ(lg->GetLastStatus(), NotImplemented);
}

TEST(GdiplusMatrix, ElementsOffsetsRotationAndUnreadableMatrices) {
  TGPMatrix m(1, 0, 0, 1, 5, 7);
  EXPECT_FLOAT_EQ(m.OffsetX(), 5);
  EXPECT_FLOAT_EQ(m.OffsetY(), 7);
  m.Reset();
  EXPECT_TRUE(m.IsIdentity());
  // Rotating 90 degrees about (10, 10) moves (20, 10), which lies 10 to the right of the centre,
  // to (10, 20), 10 below it. The clone has to carry the same transform.
  m.RotateAt(90, TGPPointF{10, 10});
  TGPPointF p{20, 10};
  m.TransformPoints(&p);
  EXPECT_NEAR(p.X, 10, 1e-3);
  EXPECT_NEAR(p.Y, 20, 1e-3);
  std::unique_ptr<TGPMatrix> copy(m.Clone());
  ASSERT_NE(copy, nullptr);
  TGPPointF q{20, 10};
  copy->TransformPoints(&q);
  EXPECT_NEAR(q.Y, 20, 1e-3);
  // A null point array gives no matrix. The failure reads once and is then cleared.
  TGPMatrix bad(TGPRectF{0, 0, 1, 1}, static_cast<const TGPPointF*>(nullptr));  // makes none
  EXPECT_EQ(bad.OffsetX(), 0);
  EXPECT_NE(bad.GetLastStatus(), Ok);
  EXPECT_EQ(bad.GetLastStatus(), Ok);
}

namespace {
// The bytes in use on all the process's heaps (GDI+ keeps its objects on
// one of them).
size_t HeapBytesInUse() {
  // The first call only counts the heaps. The 16 extra slots cover heaps made between the two
  // calls, and the loop bound also guards against n exceeding the vector's size.
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
  const DWORD n = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  size_t bytes = 0;
  for (DWORD i = 0; i < n && i < heaps.size(); ++i) {
    // Locking keeps other threads from changing a heap while it is walked. A heap that cannot be
    // locked is skipped.
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY e{};
    while (HeapWalk(heaps[i], &e))
      if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += e.cbData;
    HeapUnlock(heaps[i]);
  }
  return bytes;
}
}  // namespace

// A matrix that holds a failure gives no clone, and the copy that GDI+ made
// for it does not stay behind.
TEST(GdiplusMatrix, NoCloneOfAFailedMatrixAndNoCopyLeftBehind) {
  // The zero linear part has determinant 0, so Invert fails and the matrix keeps that failure.
  TGPMatrix m(0, 0, 0, 0, 1, 2);
  ASSERT_NE(m.Invert(), Ok);  // not invertible: the failure is kept
  // These first clones run before the measurement, so one-time allocations made by the first calls
  // do not count.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(m.Clone(), nullptr);
  constexpr int kClones = 20000;
  const size_t before = HeapBytesInUse();
  for (int i = 0; i < kClones; ++i) ASSERT_EQ(m.Clone(), nullptr);
  const size_t after = HeapBytesInUse();
  // A GDI+ matrix is six floats.
  EXPECT_LT(after, before + kClones * 6 * sizeof(float) / 4)
      << (static_cast<long long>(after) - static_cast<long long>(before)) / kClones << " bytes a clone";
  // Once the failure is read, the matrix clones again.
  EXPECT_NE(m.GetLastStatus(), Ok);
  std::unique_ptr<TGPMatrix> copy(m.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->OffsetY(), 2);
}

TEST(GdiplusImages, FormatsSizesAndPixels) {
  struct Case {
    std::string Bytes;
    TGPImageFormat Format;
  } cases[] = {{MakePng(3, 2, clRed), ifPNG},
               {MakeBmp(3, 2, clRed), ifBMP},
               {MakeGif(3, 2, clRed), ifGIF},
               {EncodeWithGdiplus(L"image/jpeg", 3, 2, clRed), ifJPEG}};
  // Each case is a 3 by 2 red image in a different encoding. The pixel bounds of at least 200 red
  // and at most 60 blue leave room for JPEG loss.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Format);
    ASSERT_FALSE(c.Bytes.empty());
    IStream* s = StreamOf(c.Bytes);
    TGPBitmap bmp(s);
    s->Release();
    ASSERT_EQ(bmp.GetLastStatus(), Ok);
    EXPECT_EQ(bmp.GetFormat(), c.Format);
    EXPECT_EQ(bmp.GetWidth(), 3u);
    EXPECT_EQ(bmp.GetHeight(), 2u);
    ARGB px = 0;
    ASSERT_EQ(bmp.GetPixel(1, 1, px), Ok);
    EXPECT_GE(ArgbRed(px), 200);
    EXPECT_LE(ArgbBlue(px), 60);
  }
  // A bitmap made in memory is 32-bit with alpha. It has no encoder to add frames to, so SaveAdd
  // with nulls is refused.
  TGPBitmap made(4, 4);
  EXPECT_EQ(made.GetFormat(), ifMemoryBMP);
  EXPECT_TRUE(made.HasAlphaChannel());
  EXPECT_EQ(made.GetPixelDepth(), 32);
  EXPECT_EQ(made.SaveAdd(nullptr, nullptr), InvalidParameter);
  // A file that cannot be opened leaves an image with a failure status, width 0 and an undefined
  // format.
  TGPImage none(L"C:\\no\\such\\picture.png");
  EXPECT_NE(none.GetLastStatus(), Ok);
  EXPECT_EQ(none.GetWidth(), 0u);
  EXPECT_EQ(none.GetFormat(), ifUndefined);
}

TEST(GdiplusImages, MetafilesReportTheirFormat) {
  struct Case {
    std::string Bytes;
    TGPImageFormat Format;
  } cases[] = {{MakeEmf(4, 4, clRed), ifEMF}, {MakePlaceableWmf(4, 4, clRed), ifWMF}};
  for (const Case& c : cases) {
    IStream* s = StreamOf(c.Bytes);
    TGPImage img(s);
    s->Release();
    ASSERT_EQ(img.GetLastStatus(), Ok);
    EXPECT_EQ(img.GetFormat(), c.Format);
  }
}

TEST(GdiplusImages, ColourKeyAttributesLeaveTheKeyUndrawn) {
  Canvas c(10, 10);
  IStream* s = StreamOf(MakePng(4, 4, clLime));
  TGPImage img(s);
  s->Release();
  TGPImageAttributes attr;
  // Keying lime to lime makes the whole lime image transparent, so the white canvas shows through.
  // After ClearColorKey the same draw paints lime.
  attr.SetColorKey(0xFF00FF00, 0xFF00FF00);
  c.G->DrawImage(&img, TGPRectF{0, 0, 4, 4}, 0, 0, 4, 4, UnitPixel, &attr);
  EXPECT_EQ(c.At(2, 2), clWhite);
  attr.ClearColorKey();
  c.G->DrawImage(&img, TGPRectF{0, 0, 4, 4}, 0, 0, 4, 4, UnitPixel, &attr);
  EXPECT_EQ(c.At(2, 2), clLime);
}
