#include "tests/controls/buttons/ButtonTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include "base/Streams.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "ui/draw/GdipPicture.h"

TGDIPPicture* PictureFromBytes(const std::string& Bytes) {
  auto* p = new TGDIPPicture;
  TMemoryStream s;
  s.Write(Bytes.data(), static_cast<int>(Bytes.size()));
  s.SetPosition(0);
  p->LoadFromStream(&s);
  return p;
}

std::string MakeKeyedBmp(int W, int H, TColor Color, TColor KeyColor) {
  TBitmap b(W, H, TPixelFormat::pf24bit);
  b.Canvas()->Brush()->SetColor(Color);
  b.Canvas()->FillRect(TRect(0, 0, W, H));
  b.Canvas()->SetPixels(0, H - 1, KeyColor);
  TMemoryStream s;
  b.SaveToStream(&s);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

TImageList* MakeImageList(TComponent* Owner, int W, int H, std::initializer_list<TColor> Colors, TColorDepth Depth) {
  auto* list = new TImageList(Owner, W, H);
  list->SetColorDepth(Depth);
  for (TColor c : Colors) {
    TBitmap b(W, H, TPixelFormat::pf24bit);
    b.Canvas()->Brush()->SetColor(c);
    b.Canvas()->FillRect(TRect(0, 0, W, H));
    list->Add(&b, nullptr);
  }
  return list;
}

int Distance(TColor A, TColor B) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(((A >> s) & 0xFF) - ((B >> s) & 0xFF)));
  return d;
}

bool Near(TColor A, TColor B, int Tolerance) { return Distance(A, B) <= Tolerance; }

TForm* MakeTestForm(int ClientWidth, int ClientHeight) {
  auto* f = new TForm(nullptr);
  f->SetBounds(100, 100, 200, 200);
  f->SetClientWidth(ClientWidth);
  f->SetClientHeight(ClientHeight);
  f->SetColor(clWhite);
  f->Show();
  PumpFor(10);
  return f;
}

void ExpectFreedByItsOwnHandlersUntouched(TCustomForm* Form, bool DoubleClicks,
                                          const std::function<TWinControl*(int Left)>& Make) {
  enum class THandler { MouseDown, DblClick, KeyDown, KeyPress, KeyUp };
  const struct {
    const char* Name;
    THandler Handler;
  } cases[] = {{"OnMouseDown", THandler::MouseDown},
               {"OnDblClick", THandler::DblClick},
               {"OnKeyDown", THandler::KeyDown},
               {"OnKeyPress", THandler::KeyPress},
               {"OnKeyUp", THandler::KeyUp}};
  int left = 20;
  for (const auto& c : cases) {
    if (c.Handler == THandler::DblClick && !DoubleClicks) continue;
    SCOPED_TRACE(c.Name);
    TWinControl* b = Make(left);
    left += 50;  // no press makes a double click with the one before
    auto freeIt = [b] { b->Free(); };
    switch (c.Handler) {
      case THandler::MouseDown:
        b->OnMouseDown = [freeIt](TObject*, TMouseButton, TShiftState, int, int) { freeIt(); };
        break;
      case THandler::DblClick:
        b->OnDblClick = [freeIt](TObject*) { freeIt(); };
        break;
      case THandler::KeyDown:
        b->OnKeyDown = [freeIt](TObject*, WORD&, TShiftState) { freeIt(); };
        break;
      case THandler::KeyPress:
        b->OnKeyPress = [freeIt](TObject*, wchar_t&) { freeIt(); };
        break;
      case THandler::KeyUp:
        b->OnKeyUp = [freeIt](TObject*, WORD&, TShiftState) { freeIt(); };
        break;
    }
    PumpFor(5);
    bool mouse = c.Handler == THandler::MouseDown || c.Handler == THandler::DblClick;
    const TPoint at = b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2));
    auto play = [&] {
      if (mouse) {
        EXPECT_TRUE(PlayInput(ClickInput(at, c.Handler == THandler::DblClick ? 2 : 1)));
      } else {
        EXPECT_TRUE(FocusForInput(Form, b));
        PressKey(VK_SPACE);
      }
      EXPECT_TRUE(PumpUntil([] { return FreedKeptCount() == 1; }, 3000));
      PumpFor(30);
    };
    EXPECT_EQ(WatchFreed(play), (TFreedAfter{1, 0, 0}));
  }
}
