/*
 * Tests the file, resource and global-memory streams and the bitmap, icon and picture classes that
 * read and write through them. It covers size and position handling, the errors raised for missing
 * files or resources, and the read-only, bounded global stream that image decoders use. The last
 * tests cover TPicture: it copies what it is assigned and reports each change through OnChange
 * with the new graphic already in place.
 */
#include <gtest/gtest.h>

#include <string>

#include <cstring>
#include <vector>

#include "base/FileStreams.h"
#include "base/Picture.h"
#include "tests/support/Gui.h"

namespace {
// GetTempPathW returns the directory with a trailing backslash, so the name is appended directly.
String TempName(const wchar_t* Name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return String(dir) + Name;
}
}  // namespace

TEST(FileStream, WritesReadsSeeksAndSizes) {
  String name = TempName(L"vantrel_fs.bin");
  {
    TFileStream f(name, fmCreate);
    f.WriteBuffer("abcdef", 6);
    EXPECT_EQ(f.Size(), 6);
    // Truncating from 6 bytes to 4 also moves the position from 6 to 4, the new end.
    f.SetSize(4);
    EXPECT_EQ(f.Size(), 4);
    EXPECT_EQ(f.Position(), 4);
  }
  TFileStream f(name, fmOpenRead | fmShareDenyWrite);
  char buf[8] = {};
  f.Seek(1, TSeekOrigin::soBeginning);
  // The file now holds "abcd". From offset 1 only 3 of the 8 bytes asked for exist, "bcd", and a
  // further read at the end returns 0.
  EXPECT_EQ(f.Read(buf, 8), 3);
  EXPECT_STREQ(buf, "bcd");
  EXPECT_EQ(f.Read(buf, 8), 0);
}

TEST(FileStream, FailuresNameTheFile) {
  try {
    // The directory does not exist, so opening raises EFOpenError and creating raises
    // EFCreateError. The open error's message names the path.
    TFileStream f(TempName(L"no_such_dir\\x.bin"), fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(L"no_such_dir"), String::npos);
  }
  EXPECT_THROW(TFileStream(TempName(L"no_such_dir\\x.bin"), fmCreate), EFCreateError);
}

TEST(ResourceStream, MissingResourceRaisesNamingIt) {
  try {
    TResourceStream r(GetModuleHandleW(nullptr), L"NO_SUCH_RESOURCE");
    FAIL() << "found a missing resource";
  } catch (const EResNotFound& e) {
    EXPECT_NE(e.Message().find(L"NO_SUCH_RESOURCE"), String::npos);
  }
  // Exists answers false rather than raising.
  EXPECT_FALSE(TResourceStream::Exists(GetModuleHandleW(nullptr), L"NO_SUCH_RESOURCE"));
}

TEST(GlobalStream, HoldsACopyAndReportsAllocationFailure) {
  IStream* s = nullptr;
  ASSERT_EQ(CreateGlobalStream("hello", 5, &s), TGlobalStreamResult::gsOk);
  char buf[8] = {};
  ULONG got = 0;
  s->Read(buf, 8, &got);
  EXPECT_EQ(got, 5u);
  EXPECT_STREQ(buf, "hello");
  s->Release();
  // The replacement allocator fails every request. Creation reports gsNoMemory and clears the out
  // pointer, and passing nullptr afterwards restores the default allocator for later tests.
  SetGlobalAllocator([](UINT, SIZE_T) -> HGLOBAL { return nullptr; });
  EXPECT_EQ(CreateGlobalStream("hello", 5, &s), TGlobalStreamResult::gsNoMemory);
  EXPECT_EQ(s, nullptr);
  SetGlobalAllocator(nullptr);
}

// Decoders that seek past the end (a bitmap's pixel offset beyond the file,
// say) read nothing there: the stream never hands out a byte it was not
// given, and a move before the start is refused.
TEST(GlobalStream, NeverReadsPastTheDataAfterAnySeek) {
  IStream* s = nullptr;
  ASSERT_EQ(CreateGlobalStream("0123456789", 10, &s), TGlobalStreamResult::gsOk);
  char buf[16] = {};
  ULONG got = 99;
  LARGE_INTEGER to{};
  ULARGE_INTEGER at{};
  to.QuadPart = 1000000;
  // A seek far past the 10 bytes succeeds and reports that position, but a read there gives
  // S_FALSE and 0 bytes.
  EXPECT_EQ(s->Seek(to, STREAM_SEEK_SET, &at), S_OK);
  EXPECT_EQ(at.QuadPart, 1000000u);
  EXPECT_EQ(s->Read(buf, 16, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
  to.QuadPart = -4;
  // Seeking -4 from the end lands at 6. Asking for 16 bytes gets the 4 that remain, "6789", and
  // S_FALSE for the short read.
  EXPECT_EQ(s->Seek(to, STREAM_SEEK_END, &at), S_OK);
  EXPECT_EQ(s->Read(buf, 16, &got), S_FALSE);
  EXPECT_EQ(std::string(buf, got), "6789");
  to.QuadPart = -11;
  // -11 from the end would land before the start, so the seek is refused. Adding INT64_MAX to the
  // current position 10 exceeds the signed 64-bit range and is refused too.
  EXPECT_NE(s->Seek(to, STREAM_SEEK_END, &at), S_OK);
  to.QuadPart = INT64_MAX;
  EXPECT_NE(s->Seek(to, STREAM_SEEK_CUR, &at), S_OK);
  STATSTG st{};
  EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 10u);
  // The stream is read-only, so a write fails.
  EXPECT_NE(s->Write("x", 1, &got), S_OK);
  // A clone shares the bytes and outlives the first stream.
  IStream* c = nullptr;
  to.QuadPart = 2;
  s->Seek(to, STREAM_SEEK_SET, nullptr);
  // The clone starts at the source's position 2 and reads "234" after the source has been
  // released.
  ASSERT_EQ(s->Clone(&c), S_OK);
  s->Release();
  EXPECT_EQ(c->Read(buf, 3, &got), S_OK);
  EXPECT_EQ(std::string(buf, got), "234");
  c->Release();
}

TEST(BitmapStream, RoundTripKeepsSizeFormatAndPixels) {
  struct Case {
    TPixelFormat Format;
    TColor Color;
  } cases[] = {{TPixelFormat::pf24bit, 0x123456}, {TPixelFormat::pf32bit, 0x00FF80}, {TPixelFormat::pf1bit, clWhite}};
  for (const Case& c : cases) {
    TBitmap src(5, 3, c.Format);
    src.Canvas()->Brush()->SetColor(c.Color);
    src.Canvas()->FillRect(TRect(0, 0, 5, 3));
    src.Canvas()->SetPixels(4, 2, clBlack);
    TMemoryStream ms;
    src.SaveToStream(&ms);
    // A saved bitmap starts with the 'B' of its file header.
    EXPECT_EQ(static_cast<const char*>(ms.Memory())[0], 'B');
    ms.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(&ms);
    EXPECT_EQ(back.Width(), 5);
    EXPECT_EQ(back.Height(), 3);
    EXPECT_EQ(back.PixelFormat(), c.Format);
    EXPECT_EQ(back.Canvas()->Pixels(0, 0), c.Color);
    EXPECT_EQ(back.Canvas()->Pixels(4, 2), clBlack);
  }
}

TEST(BitmapStream, RejectsDataThatIsNoBitmap) {
  TMemoryStream ms;
  // The data starts with the two header letters but is otherwise no bitmap, so loading must raise
  // EInvalidGraphic.
  ms.WriteBuffer("BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 60);
  ms.SetPosition(0);
  TBitmap b;
  EXPECT_THROW(b.LoadFromStream(&ms), EInvalidGraphic);
}

TEST(IconStream, SavedIconLoadsBackWithItsSizeAndColours) {
  TBitmap color(16, 16, TPixelFormat::pf24bit);
  color.Canvas()->Brush()->SetColor(clRed);
  color.Canvas()->FillRect(TRect(0, 0, 16, 16));
  TBitmap mask(16, 16, TPixelFormat::pf1bit);
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(TRect(0, 0, 16, 16));
  // Every bit of the mask is black (0), so each icon pixel shows the red colour bitmap. A red
  // centre after the round trip shows that the colours survived.
  ICONINFO ii{TRUE, 0, 0, mask.Handle(), color.Handle()};
  TIcon icon;
  icon.SetHandle(CreateIconIndirect(&ii));
  TMemoryStream ms;
  icon.SaveToStream(&ms);
  ms.SetPosition(0);
  TIcon back;
  back.LoadFromStream(&ms);
  EXPECT_EQ(back.Width(), 16);
  TBitmap target(16, 16, TPixelFormat::pf32bit);
  target.Canvas()->Draw(0, 0, &back);
  EXPECT_EQ(PixelAt(&target, 8, 8), clRed);
}

TEST(Picture, HoldsCopiesAndTellsOfChanges) {
  TPicture pic;
  int changes = 0;
  pic.OnChange = [&](TObject*) { ++changes; };
  TBitmap b(4, 2);
  // Assign stores a copy, not &b itself, and counts as one change.
  pic.Assign(&b);
  EXPECT_EQ(changes, 1);
  ASSERT_NE(pic.Graphic(), nullptr);
  EXPECT_NE(pic.Graphic(), &b);
  EXPECT_EQ(pic.Width(), 4);
  // Resizing the held bitmap reaches the picture and counts as the second change.
  pic.Bitmap()->SetSize(6, 6);  // the held graphic's changes reach the owner
  EXPECT_EQ(changes, 2);
  pic.Assign(nullptr);
  EXPECT_EQ(pic.Graphic(), nullptr);
  EXPECT_EQ(changes, 3);
}

// A picture a program made on the heap tells OnChange with itself as the
// sender, its new graphic in place.
TEST(Picture, AProgramsOwnPictureTellsOnChangeWithTheGraphicInPlace) {
  auto* pic = new TPicture;
  std::vector<std::pair<TObject*, int>> told;
  pic->OnChange = [&](TObject* Sender) { told.emplace_back(Sender, pic->Width()); };
  TBitmap b(4, 2);
  pic->Assign(&b);
  pic->Bitmap()->SetSize(6, 6);
  // Each entry is the sender and the width read inside the handler. Widths 4 and then 6 show that
  // the new graphic was in place before OnChange ran.
  EXPECT_EQ(told, (std::vector<std::pair<TObject*, int>>{{pic, 4}, {pic, 6}}));
  pic->Free();
}

// A picture holding no bitmap (or no icon) makes one when asked for it and
// tells OnChange: a handler that frees the picture, or puts another graphic
// in, frees the new one, which is not answered then.
TEST(Picture, AGraphicThatTheChangeOfItsMakingFreedIsNotAnswered) {
  // The test runs every combination of bitmap or icon with each of the three handlers, six cases
  // in all.
  enum class THandler { FreesThePicture, PutsAnotherIn, KeepsIt };
  for (bool icon : {false, true})
    for (THandler handler : {THandler::FreesThePicture, THandler::PutsAnotherIn, THandler::KeepsIt}) {
      SCOPED_TRACE(std::string(icon ? "Icon, " : "Bitmap, ") + std::to_string(static_cast<int>(handler)));
      auto* pic = new TPicture;
      TBitmap other(3, 3);
      int changes = 0;
      pic->OnChange = [&](TObject*) {
        // The handler acts only on the first change. This keeps the change raised by its own
        // Assign from running the handler again.
        if (++changes > 1) return;
        if (handler == THandler::FreesThePicture)
          pic->Free();
        else if (handler == THandler::PutsAnotherIn)
          pic->Assign(&other);
      };
      // Asking for the graphic makes it and raises the first change. The answer is nullptr
      // whenever the handler freed the picture or replaced the graphic.
      TGraphic* answered = icon ? static_cast<TGraphic*>(pic->Icon()) : pic->Bitmap();
      if (handler == THandler::KeepsIt) {
        ASSERT_NE(answered, nullptr);
        EXPECT_EQ(answered, pic->Graphic());
      } else {
        EXPECT_EQ(answered, nullptr);
      }
      if (handler == THandler::PutsAnotherIn) EXPECT_EQ(pic->Width(), 3);
      // When the handler freed the picture, it must not be freed again here.
      if (handler != THandler::FreesThePicture) pic->Free();
    }
}
