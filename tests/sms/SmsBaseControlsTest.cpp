// The standard controls that the SMS windows add to base/: the drop-down
// list, the picture and the splitter.
#include <gtest/gtest.h>

#include "base/ComboBox.h"
#include "base/ExtCtrls.h"
#include "base/Image.h"
#include "base/Splitter.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"

namespace {

// Each test gets a new white 320×260 single-border form, freed in TearDown; the tests create their
// controls with this form as owner.
struct Fixture : ::testing::Test {
  TForm* Form = nullptr;
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBorderStyle(TFormBorderStyle::bsSingle);
    Form->SetBounds(50, 50, 320, 260);
    // The Image tests rely on this white, because every point that no picture covers must read as
    // clWhite.
    Form->SetColor(clWhite);
  }
  void TearDown() override { Form->Free(); }
};

using ComboBox = Fixture;
using Image = Fixture;
using Splitter = Fixture;

// The box has a parent but no window handle until the form is shown, so items and selection set
// before Show must carry over into the native control.
TComboBox* MakeCombo(TForm* Form) {
  auto* c = new TComboBox(Form);
  c->SetParent(Form);
  c->SetBounds(10, 10, 150, 21);
  return c;
}

TEST_F(ComboBox, ItemsAndSelectionSurviveTheWindow) {
  TComboBox* c = MakeCombo(Form);
  c->Items()->Add(L"Ann");
  c->Items()->Add(L"Bob");
  c->Items()->Add(L"Cyd");
  c->SetItemIndex(1);
  EXPECT_EQ(c->Text(), L"Bob");
  Form->Show();
  // The SendMessageW checks below need a real window, so the test stops here if the handle is
  // missing.
  ASSERT_TRUE(c->HandleAllocated());
  // CB_GETCOUNT asks the native window itself, so this shows that the three items added before
  // Show reached it.
  EXPECT_EQ(SendMessageW(c->Handle(), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(c->ItemIndex(), 1);
  // Deleting before the selection keeps the selected item.
  c->Items()->Delete(0);
  EXPECT_EQ(c->Text(), L"Bob");
  // After the delete the list is Bob, Cyd with Bob at 0; inserting Abe at 0 moves Bob to 1, and
  // the text must follow it there.
  c->Items()->Insert(0, L"Abe");
  EXPECT_EQ(c->Text(), L"Bob");
  c->SetItemIndex(2);
  // RecreateWnd destroys the native window and HandleNeeded builds it again, so the count and the
  // text "Cyd" are read from a window rebuilt from the stored items.
  c->RecreateWnd();
  c->HandleNeeded();
  EXPECT_EQ(SendMessageW(c->Handle(), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(c->Text(), L"Cyd");
  // Out of range selects nothing.
  c->SetItemIndex(7);
  EXPECT_EQ(c->ItemIndex(), -1);
  EXPECT_EQ(c->Text(), L"");
  // Clear goes through Items(), and the count is read from the handle, so clearing must reach the
  // live window too.
  c->Items()->Clear();
  EXPECT_EQ(SendMessageW(c->Handle(), CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboBox, OnlyTheUsersPickFiresOnChange) {
  TComboBox* c = MakeCombo(Form);
  for (const wchar_t* s : {L"Ann", L"Bob", L"Cyd"}) c->Items()->Add(s);
  int changes = 0;
  c->OnChange = [&](TObject*) { ++changes; };
  Form->Show();
  c->SetItemIndex(0);
  // Setting the text to an item's text selects that item, which is index 2 here, and neither this
  // nor SetItemIndex counts as a change.
  c->SetText(L"Cyd");
  EXPECT_EQ(c->ItemIndex(), 2);
  c->SetText(L"Nobody");
  EXPECT_EQ(c->ItemIndex(), -1);
  EXPECT_EQ(changes, 0);
  // The arrow key picks the next item, as the user does.
  c->SetItemIndex(0);
  // A down-arrow key sent from index 0 selects Bob the way a user would, and only this step may
  // fire OnChange.
  SendMessageW(c->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(c->Text(), L"Bob");
}

TEST_F(ComboBox, TheFieldKeepsItsHeightAndTheListShowsDropDownCountRows) {
  TComboBox* c = MakeCombo(Form);
  c->SetDropDownCount(16);
  for (int i = 0; i < 30; ++i) c->Items()->Add(L"Contact " + IntToStr(i));
  Form->Show();
  int field = c->Height();
  // A height under 40 shows that Height is the edit field's height even though 16 rows can drop
  // down.
  EXPECT_LT(field, 40);
  c->SetBounds(10, 40, 200, 21);
  // The 21 passed to SetBounds does not change the field's height, while the new width of 200 is
  // applied.
  EXPECT_EQ(c->Height(), field);
  EXPECT_EQ(c->Width(), 200);
  RECT dropped{};
  SendMessageW(c->Handle(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  int row = static_cast<int>(SendMessageW(c->Handle(), CB_GETITEMHEIGHT, 0, 0));
  // CB_GETDROPPEDCONTROLRECT gives the dropped list's rectangle, and with 30 items it must hold at
  // least DropDownCount rows of CB_GETITEMHEIGHT each.
  EXPECT_GE(dropped.bottom - dropped.top, 16 * row);
}

// The caller owns the returned 24-bit bitmap, which is filled entirely with one colour; the tests
// wrap it in a unique_ptr.
TBitmap* Swatch(int w, int h, TColor color) {
  auto* b = new TBitmap(w, h, TPixelFormat::pf24bit);
  b->Canvas()->Brush()->SetColor(color);
  b->Canvas()->FillRect(TRect(0, 0, w, h));
  return b;
}

TEST_F(Image, DrawsItsPictureAtTheCornerCentredOrStretched) {
  auto* img = new TImage(Form);
  img->SetParent(Form);
  img->SetBounds(20, 20, 40, 40);
  std::unique_ptr<TBitmap> red(Swatch(10, 10, clRed));
  img->Picture()->Assign(red.get());
  Form->Show();
  // The image covers 20..60 and the picture is 10×10: at the corner it covers 20..30, so 25 is red
  // and 35 white; centred it covers 35..45, so 40 is red and 25 white; stretched it fills 20..60,
  // so 57 is red and 62 lies beyond the image.
  struct {
    bool center, stretch;
    TPoint red, white;
  } cases[] = {
      {false, false, {25, 25}, {35, 35}},
      {true, false, {40, 40}, {25, 25}},
      {false, true, {57, 57}, {62, 62}},
  };
  for (auto& c : cases) {
    img->SetCenter(c.center);
    img->SetStretch(c.stretch);
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(Form));
    // The streamed flags name the failing case.
    EXPECT_EQ(PixelAt(bmp.get(), c.red.x, c.red.y), clRed) << c.center << c.stretch;
    EXPECT_EQ(PixelAt(bmp.get(), c.white.x, c.white.y), clWhite) << c.center << c.stretch;
  }
}

TEST_F(Image, ATransparentPictureShowsTheParentThroughItsKeyColour) {
  Form->SetColor(clYellow);
  auto* img = new TImage(Form);
  img->SetParent(Form);
  img->SetBounds(0, 0, 20, 20);
  // The bottom-left pixel gives the transparent colour.
  std::unique_ptr<TBitmap> pic(Swatch(20, 20, clFuchsia));
  pic->Canvas()->Brush()->SetColor(clBlue);
  pic->Canvas()->FillRect(TRect(5, 5, 15, 15));
  img->Picture()->Assign(pic.get());
  img->SetTransparent(true);
  Form->Show();
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(Form));
  // The blue square at 5..15 is drawn, and the fuchsia border lets the yellow form show through at
  // (2,2).
  EXPECT_EQ(PixelAt(bmp.get(), 10, 10), clBlue);
  EXPECT_EQ(PixelAt(bmp.get(), 2, 2), clYellow);
}

// Top strip, list, splitter and bottom panel, as the message boxes have them.
struct Panes {
  TPanel *Top, *Middle, *Bottom;
  TSplitter* Bar;
  Panes(TForm* Form, int BottomHeight) {
    Top = new TPanel(Form);
    Top->SetParent(Form);
    Top->SetHeight(30);
    Top->SetAlign(TAlign::alTop);
    Bottom = new TPanel(Form);
    Bottom->SetParent(Form);
    Bottom->SetHeight(BottomHeight);
    // Top 1000 puts Bottom below everything before it is aligned to alBottom.
    Bottom->SetTop(1000);
    Bottom->SetAlign(TAlign::alBottom);
    Bar = new TSplitter(Form);
    Bar->SetParent(Form);
    Bar->SetAlign(TAlign::alBottom);
    Bar->SetHeight(3);
    // The bar is placed just above Bottom so that, once aligned to alBottom, it stacks between
    // Bottom and Middle and resizes Bottom.
    Bar->SetTop(Form->ClientHeight() - BottomHeight - 3);
    Bar->SetMinSize(50);
    Bar->SetColor(0xFFE1C4);
    Middle = new TPanel(Form);
    Middle->SetParent(Form);
    Middle->SetAlign(TAlign::alClient);
  }
};

TEST_F(Splitter, ResizesTheControlBelowWithinTheLimits) {
  Panes p(Form, 80);
  Form->Show();
  int client = Form->ClientHeight();
  ASSERT_EQ(p.Bar->ResizeControl(), p.Bottom);
  EXPECT_EQ(p.Bar->Top() + 3, p.Bottom->Top());
  // Up by 20: the bottom grows by 20.
  EXPECT_EQ(p.Bar->MoveBy(-20), 100);
  EXPECT_EQ(p.Bottom->Height(), 100);
  EXPECT_EQ(p.Bottom->Top() + 100, client);
  EXPECT_EQ(p.Bar->Top() + 3, p.Bottom->Top());
  EXPECT_EQ(p.Middle->Top() + p.Middle->Height(), p.Bar->Top());
  // Never below MinSize...
  EXPECT_EQ(p.Bar->MoveBy(500), 50);
  // ...and the other side keeps MinSize too.
  EXPECT_EQ(p.Bar->MoveBy(-1000), client - 30 - 3 - 50);
  EXPECT_EQ(p.Middle->Height(), 50);
}

// A move resizes the control beside the splitter, whose OnResize may free
// it: the splitter reads it no more, moves no further and answers 0, on
// each side it may stand.
TEST_F(Splitter, AControlThatItsResizeFreesIsReadNoMore) {
  Form->Show();
  for (TAlign align : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight}) {
    SCOPED_TRACE(static_cast<int>(align));
    const bool vertical = align == TAlign::alLeft || align == TAlign::alRight;
    TPanel* beside = new TFreedGuarded<TPanel>(Form);
    beside->SetParent(Form);
    beside->SetBounds(0, 0, 80, 80);
    beside->SetAlign(align);
    auto* bar = new TSplitter(Form);
    bar->SetParent(Form);
    // The bar starts just past the 80-pixel panel on its side, for example at ClientWidth − 83 for
    // alRight, so that aligning puts it next to that panel.
    if (vertical)
      bar->SetBounds(align == TAlign::alLeft ? 100 : Form->ClientWidth() - 83, 0, 3, 100);
    else
      bar->SetBounds(0, align == TAlign::alTop ? 100 : Form->ClientHeight() - 83, 100, 3);
    bar->SetAlign(align);
    bar->SetMinSize(20);
    ASSERT_EQ(bar->ResizeControl(), beside);
    int moved = 0;
    bar->OnMoved = [&moved](TObject*) { ++moved; };
    // The handler frees the panel once and clears the captured pointer, so a later resize call
    // frees nothing.
    beside->OnResize = [&beside](TObject*) {
      if (TPanel* b = beside) {
        beside = nullptr;
        b->Free();
      }
    };
    int answer = -1;
    TFreedAfter after = WatchFreed([&] { answer = bar->MoveBy(-10); });
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(moved, 0);
    // The bar is freed on each pass, so the next alignment starts without it.
    bar->Free();
  }
}

TEST_F(Splitter, DraggingWithTheMouseMovesIt) {
  Panes p(Form, 80);
  Form->Show();
  int moved = 0;
  p.Bar->OnMoved = [&](TObject*) { ++moved; };
  HWND h = Form->Handle();
  // One pixel inside the bar, in form coordinates, because the messages go to the form's window.
  int y = p.Bar->Top() + 1;
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, y));
  SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, y - 10));
  SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, y - 25));
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(100, y - 25));
  // Two moves of 10 and 25 pixels raise the bar by 25 in total, so Bottom grows from 80 to 105 and
  // OnMoved fires once per move.
  EXPECT_EQ(p.Bottom->Height(), 105);
  EXPECT_EQ(moved, 2);
  // Moving without a press does nothing.
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(100, p.Bar->Top()));
  EXPECT_EQ(p.Bottom->Height(), 105);
}

}  // namespace
