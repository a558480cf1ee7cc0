// What an object gives back when it is destroyed: its Destroy returns every
// resource of the system it holds, so that one whose memory is kept a while
// (TObject::Free, the program's way: TReleaseDeferred) holds nothing but
// memory, and one that library code still holds makes none anew. The
// library's GDI objects are counted by its own wrappers (gdi_count).
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "base/ExtCtrls.h"
#include "base/GdiCount.h"
#include "base/Graphics.h"
#include "base/ImgList.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"

namespace {

struct KeptResources : ::testing::Test {
  TReleaseDeferred Deferred;
  TForm* Form = nullptr;
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(60, 60, 320, 200);
    Form->Show();
    PumpFor(10);
  }
  void TearDown() override {
    Form->Free();
    Application->ProcessMessages();
  }
};

HICON NewIcon() { return CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)); }

// A graphic freed while library code runs and a watch is on it, or a
// component (kept as such), keeps its memory and gives back every GDI object
// it held; asked again for its handles (its canvas, its font, a new
// picture), it makes none.
TEST_F(KeptResources, AKeptObjectHoldsNoGdiObjectAndMakesNoneAnew) {
  struct TCase {
    const char* Name;
    // Makes the object and its GDI objects; answers it and, for one that is
    // no component, the life marks that keep it.
    std::function<TObject*(TForm*, TLifeMarks*&)> Make;
    // Asks the destroyed object for what it held.
    std::function<void(TObject*)> AskAgain;
  };
  const TCase cases[] = {
      {"a bitmap and its canvas",
       [](TForm*, TLifeMarks*& Marks) -> TObject* {
         auto* b = new TBitmap(16, 16);
         b->Canvas()->Brush()->SetColor(clRed);
         b->Canvas()->FillRect(TRect(0, 0, 8, 8));
         b->Canvas()->Pen()->SetColor(clBlue);
         b->Canvas()->LineTo(8, 8);
         b->Canvas()->TextOut(0, 0, L"x");
         Marks = &b->LifeMarks();
         return b;
       },
       [](TObject* O) {
         auto* b = static_cast<TBitmap*>(O);
         EXPECT_EQ(b->Handle(), nullptr);
         EXPECT_EQ(b->Canvas()->Handle(), nullptr);
         EXPECT_EQ(b->Canvas()->Font()->Handle(), nullptr);
         EXPECT_EQ(b->Canvas()->Pen()->Handle(), nullptr);
         b->Canvas()->FillRect(TRect(0, 0, 4, 4));
         EXPECT_EQ(b->Canvas()->TextWidth(L"x"), 0);
         b->SetSize(20, 20);
         EXPECT_EQ(b->Handle(), nullptr);
       }},
      {"an icon",
       [](TForm*, TLifeMarks*& Marks) -> TObject* {
         auto* i = new TIcon;
         i->SetHandle(NewIcon());
         Marks = &i->LifeMarks();
         return i;
       },
       [](TObject* O) {
         auto* i = static_cast<TIcon*>(O);
         EXPECT_EQ(i->Handle(), nullptr);
         i->SetHandle(NewIcon());
         EXPECT_EQ(i->Handle(), nullptr);
       }},
      {"a control's font, brush and canvas",
       [](TForm* F, TLifeMarks*&) -> TObject* {
         auto* p = new TPanel(F);
         p->SetParent(F);
         p->SetBounds(10, 10, 80, 40);
         p->SetCaption(L"Panel");
         p->Repaint();
         p->Font()->Handle();
         p->Brush()->Handle();
         return p;
       },
       [](TObject* O) {
         auto* p = static_cast<TPanel*>(O);
         EXPECT_EQ(p->Font()->Handle(), nullptr);
         EXPECT_EQ(p->Brush()->Handle(), nullptr);
       }},
      {"an image list",
       [](TForm* F, TLifeMarks*&) -> TObject* {
         auto* l = new TImageList(F, 16, 16);
         TBitmap image(16, 16);
         l->Add(&image, nullptr);
         return l;
       },
       [](TObject* O) {
         auto* l = static_cast<TImageList*>(O);
         EXPECT_EQ(l->Handle(), nullptr);
         TBitmap image(16, 16);
         EXPECT_EQ(l->Add(&image, nullptr), -1);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const long before = gdi_count::Live();
    TLifeMarks* marks = nullptr;
    TObject* object = c.Make(Form, marks);
    EXPECT_GT(gdi_count::Live(), before);
    {
      TDispatchBoundary library;
      std::optional<TLifeWatch> watch;
      if (marks) watch.emplace(*marks);
      object->Free();
      ASSERT_EQ(dispatch_frames::KeptCount(), 1u);
      EXPECT_EQ(gdi_count::Live(), before);
      c.AskAgain(object);
      EXPECT_EQ(gdi_count::Live(), before);
    }
    Application->ProcessMessages();
    EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
    EXPECT_EQ(gdi_count::Live(), before);
  }
}

// An object that ends without Free (on the stack, or held by value) gives
// back what it held as its scope ends.
TEST_F(KeptResources, AGraphicOnTheStackGivesItsObjectsBackAtItsScopesEnd) {
  const long before = gdi_count::Live();
  {
    TBitmap b(16, 16);
    b.Canvas()->TextOut(0, 0, L"x");
    TIcon i;
    i.SetHandle(NewIcon());
    EXPECT_GT(gdi_count::Live(), before);
  }
  EXPECT_EQ(gdi_count::Live(), before);
}

// A change link with a watch on it (kept while library code runs) leaves
// its image list as it is destroyed: the list's changes no longer reach it,
// and the list does not reach it once its memory has gone either.
TEST_F(KeptResources, AKeptChangeLinkHearsNoMoreOfItsList) {
  class TWatchedLink : public TChangeLink {
   public:
    TLifeMarks Life{this};
  };
  auto* images = new TImageList(Form, 16, 16);
  auto* link = new TWatchedLink;
  int heard = 0;
  link->OnChange = [&](TObject*) { ++heard; };
  images->RegisterChanges(link);
  TBitmap image(16, 16);
  images->Add(&image, nullptr);
  ASSERT_EQ(heard, 1);
  {
    TDispatchBoundary library;
    TLifeWatch watch(link->Life);
    link->Free();
    ASSERT_EQ(dispatch_frames::KeptCount(), 1u);
    images->Add(&image, nullptr);
  }
  EXPECT_EQ(heard, 1);
  Application->ProcessMessages();
  images->Add(&image, nullptr);
  EXPECT_EQ(heard, 1);
  images->Free();
}

// Puts the system's font smoothing back at the scope's end.
class TSmoothingBack {
 public:
  TSmoothingBack() { SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &FOn, 0); }
  ~TSmoothingBack() {
    SystemParametersInfoW(SPI_SETFONTSMOOTHING, FOn, nullptr, 0);
    SystemFontQualityChanged();
  }
  TSmoothingBack(const TSmoothingBack&) = delete;
  TSmoothingBack& operator=(const TSmoothingBack&) = delete;
  // Turns the smoothing over, as the system tells of it.
  void Toggle() {
    BOOL on = FALSE;
    SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &on, 0);
    SystemParametersInfoW(SPI_SETFONTSMOOTHING, !on, nullptr, 0);
    SystemFontQualityChanged();
  }

 private:
  BOOL FOn = FALSE;
};

bool IsFont(HFONT Handle) {
  LOGFONTW lf{};
  return GetObjectW(Handle, sizeof lf, &lf) != 0;
}

// Each change of the system's font smoothing makes a font's handle anew; the
// old one is deleted as soon as nothing holds it (at once, or when the last
// canvas or window lets go of it), so that a font that lives on through
// many changes holds one handle.
TEST_F(KeptResources, AFontHoldsOneHandleThroughChangesOfTheSmoothing) {
  TSmoothingBack back;
  const long before = gdi_count::Live(gdi_count::TKind::Font);
  {
    TFont font;
    TBitmap bitmap(8, 8);
    bitmap.Canvas()->Font()->Assign(&font);
    font.Handle();
    bitmap.Canvas()->TextWidth(L"x");
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      back.Toggle();
      font.Handle();
      // The canvas lets go of its font with its DC, and takes it anew.
      bitmap.SetSize(9 + i, 8);
      bitmap.Canvas()->TextWidth(L"x");
      EXPECT_EQ(gdi_count::Live(gdi_count::TKind::Font), before + 2);
    }
    // A held handle stays valid through the change, until its holder lets go.
    const HFONT held = font.HoldHandle();
    back.Toggle();
    const HFONT now = font.Handle();
    EXPECT_NE(now, held);
    EXPECT_TRUE(IsFont(held));
    EXPECT_EQ(gdi_count::Live(gdi_count::TKind::Font), before + 3);
    font.LetGoOfHandle(held);
    EXPECT_FALSE(IsFont(held));
    EXPECT_EQ(gdi_count::Live(gdi_count::TKind::Font), before + 2);
  }
  EXPECT_EQ(gdi_count::Live(gdi_count::TKind::Font), before);
}

}  // namespace
