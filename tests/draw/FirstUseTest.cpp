// GDI+ and the common controls load at their first use, not at the start:
// this executable starts the same units as the drawing tests and checks,
// before anything else in the process has drawn or made a common control,
// that the library is not there yet, and that the first use finds it
// started and working. Each test must be the first user of its library in
// the process, so nothing else belongs in this executable.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "base/Forms.h"
#include "base/Graphics.h"
#include "base/ListView.h"
#include "tests/support/Gui.h"
#include "ui/draw/GdiPlus.h"

namespace {

TEST(FirstUse, GdiplusStartsWhenItsLibraryLoadsAtTheFirstDrawing) {
  ASSERT_EQ(GetModuleHandleW(L"gdiplus.dll"), nullptr) << "GDI+ was loaded before anything was drawn";
  EXPECT_EQ(GdiplusStartupToken(), 0u) << "GDI+ was started before its library loaded";
  TBitmap bmp(8, 8, TPixelFormat::pf32bit);
  {
    TGPGraphics g(bmp.Canvas()->Handle());  // the process's first GDI+ call
    EXPECT_NE(GetModuleHandleW(L"gdiplus.dll"), nullptr);
    EXPECT_NE(GdiplusStartupToken(), 0u) << "the library loaded but GDI+ was not started";
    std::unique_ptr<TGPSolidBrush> brush(new TGPSolidBrush(OpaqueArgbFromColor(clRed)));
    EXPECT_EQ(g.FillRectangle(brush.get(), 2.f, 2.f, 4.f, 4.f), Ok);
    g.Flush(FlushIntentionSync);
  }
  EXPECT_EQ(PixelAt(&bmp, 3, 3), clRed);
  EXPECT_EQ(PixelAt(&bmp, 0, 0), PixelAt(&bmp, 7, 7));
  EXPECT_NE(PixelAt(&bmp, 0, 0), clRed);
  // A restart of the unit with the library in place starts GDI+ at once.
  FiniGdiplusUnit();
  InitGdiplusUnit();
  TBitmap again(4, 4, TPixelFormat::pf32bit);
  TGPGraphics g(again.Canvas()->Handle());
  TGPSolidBrush blue(OpaqueArgbFromColor(clBlue));
  EXPECT_EQ(g.FillRectangle(&blue, 0.f, 0.f, 4.f, 4.f), Ok);
  g.Flush(FlushIntentionSync);
  EXPECT_EQ(PixelAt(&again, 1, 1), clBlue);
}

TEST(FirstUse, TheCommonControlsRegisterTheirClassesAtTheFirstSuchWindow) {
  ASSERT_EQ(GetModuleHandleW(L"comctl32.dll"), nullptr) << "the common controls were loaded at the start";
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetBounds(40, 40, 300, 200);
  auto* list = new TListView(form.get());
  list->SetParent(form.get());
  list->SetViewStyle(TViewStyle::vsReport);
  list->Columns()->Add()->SetCaption(L"Name");
  list->Items()->Add()->SetCaption(L"first");
  list->Items()->Add()->SetCaption(L"second");
  ASSERT_NE(list->Handle(), nullptr);
  EXPECT_NE(GetModuleHandleW(L"comctl32.dll"), nullptr);
  EXPECT_EQ(SendMessageW(list->Handle(), LVM_GETITEMCOUNT, 0, 0), 2);
  wchar_t text[32] = L"";
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = 32;
  SendMessageW(list->Handle(), LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, L"second");
}

}  // namespace
