// The toolbar container (margins, binding of the items it holds, its frame
// over the parent's background) and the popup menu window (row layout,
// check toggling, the panel's gradient, nested pop-ups).
#include <memory>

#include "tests/support/FreedMemory.h"
#include "tests/toolbar/bars/BarsTestSupport.h"
#include "tests/toolbar/bars/PaintTestSupport.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/menus/AdvMenuOfficeStyler.h"
#include "ui/toolbar/bars/ATBPopupWindow.h"
#include "ui/toolbar/bars/AdvToolBarContainer.h"
#include "ui/toolbar/bars/CompactWindow.h"

namespace {

// Each test starts with a white form holding a 400x80 toolbar at (10,10) and a 120x60 container at
// (20,100). The container is parented to the form, not to the toolbar, so binding happens only
// when a test moves it.
struct Container : DockFixture {
  TAdvToolBar* Bar = nullptr;
  TAdvToolBarContainer* Box = nullptr;
  void SetUp() override {
    DockFixture::SetUp();
    Form->SetColor(clWhite);
    Bar = NewToolBar(L"Bar", 0);
    Bar->SetParent(Form);
    Bar->SetBounds(10, 10, 400, 80);
    Box = new TAdvToolBarContainer(Form);
    Box->SetParent(Form);
    Box->SetBounds(20, 100, 120, 60);
  }
};

TEST_F(Container, MarginsFrom0To14KeepEveryChildInsideAndOthersAreIgnored) {
  auto* child = new TPanel(Form);
  child->SetParent(Box);
  child->SetBounds(0, 0, 30, 20);
  struct Case {
    int Margins, Expected, Left, Top;
  } cases[] = {{14, 14, 14, 14}, {15, 14, 14, 14}, {-1, 14, 14, 14}, {3, 3, 14, 14}};
  // The cases run in order and build on one another. 14 is set first, so 15 and -1, being ignored,
  // leave 14 in place. Setting 3 then leaves the child at 14,14, so a smaller margin does not pull
  // an inside child back out.
  for (const Case& c : cases) {
    Box->SetMargins(c.Margins);
    EXPECT_EQ(Box->Margins(), c.Expected) << c.Margins;
    EXPECT_EQ(child->Left(), c.Left) << c.Margins;
    EXPECT_EQ(child->Top(), c.Top) << c.Margins;
  }
  // A child past the right and bottom edges moves back inside them.
  child->SetBounds(110, 50, 30, 20);
  // With margins at 3, the child spans 110..140 by 50..70. That is past 117 (120-3) and 57 (60-3),
  // so it is shifted to Left 87 and Top 37.
  Box->ConstrainControls();
  EXPECT_EQ(child->Left() + child->Width(), 120 - 3);
  EXPECT_EQ(child->Top() + child->Height(), 60 - 3);
}

TEST_F(Container, ItsToolBarBindsTheItemsAndGlowButtonsItHolds) {
  auto* first = new TAdvGlowButton(Form);
  first->SetParent(Box);
  first->SetBounds(4, 4, 30, 22);
  auto* item = new TAdvToolBarButton(Form);
  item->SetParent(Box);
  // While the container sits on the form, an item in it has no toolbar and a glow button in it has
  // no internal key hook.
  EXPECT_EQ(item->AdvToolBar(), nullptr);
  EXPECT_FALSE(first->FOnInternalKeyDown);
  // Moving the container into the toolbar binds the container and the items it holds, and the item
  // keeps the container as its parent.
  Box->SetParent(Bar);
  EXPECT_EQ(Box->AdvToolBar(), Bar);
  EXPECT_EQ(item->AdvToolBar(), Bar);
  EXPECT_EQ(item->Parent(), Box);
  // A glow button put in later is hooked as well; the toolbar's key
  // handling walks between the two with the arrow keys.
  auto* second = new TAdvGlowButton(Form);
  second->SetParent(Box);
  second->SetBounds(40, 4, 30, 22);
  ASSERT_TRUE(first->FOnInternalKeyDown);
  ASSERT_TRUE(second->FOnInternalKeyDown);
  // Real input focus is needed, or Focused() below would not show the arrow keys' effect.
  ASSERT_TRUE(FocusForInput(Form, first));
  WORD key = VK_RIGHT;
  // As the buttons' own key handling calls them.
  InDispatchFrame(first, [&] { first->FOnInternalKeyDown(first, key, {}); });
  EXPECT_TRUE(second->Focused());
  key = VK_LEFT;
  InDispatchFrame(second, [&] { second->FOnInternalKeyDown(second, key, {}); });
  EXPECT_TRUE(first->Focused());
}

// With its own styler off and no line colour, no frame is drawn, so all 120*60 pixels keep the
// form's white.
TEST_F(Container, WithoutALineColourOnlyTheParentsBackgroundShows) {
  Box->SetParentStyler(false);
  Box->SetLineColor(clNone);
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(Box));
  EXPECT_EQ(CountPixels(bmp.get(), TRect(0, 0, 120, 60), clWhite), 120 * 60);
}

TEST_F(Container, TheFrameLeavesAGapForTheCaptionAndIsEtchedIn3D) {
  Box->SetParentStyler(false);
  Box->SetLineColor(0x0000FF);
  Form->SetColor(0x00FF00);
  struct Case {
    const wchar_t* Caption;
    bool Line3D;
  } cases[] = {{L"", false}, {L"", true}, {L"Group", true}};
  for (const Case& c : cases) {
    Box->SetCaption(c.Caption);
    Box->SetLine3D(c.Line3D);
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(Box));
    // m is the frame's inset and y is the top line's row (4). The frame's right column is r-m
    // (118) and its bottom row is b-m (58).
    const int m = 2, y = m + 2, r = 120, b = 60;
    // Left side and bottom: the whole run; right side up to the top line.
    EXPECT_EQ(CountPixels(bmp.get(), TRect(0, y, 1, b - m), 0x0000FF), b - m - y) << c.Caption;
    EXPECT_EQ(CountPixels(bmp.get(), TRect(0, b - m, r - m, b - m + 1), 0x0000FF), r - m) << c.Caption;
    EXPECT_EQ(CountPixels(bmp.get(), TRect(r - m, y + 1, r - m + 1, b - m + 1), 0x0000FF), b - m - y) << c.Caption;
    // The green count at columns 9..11 of the top line is only printed as a diagnostic when the
    // no-caption check fails.
    int gap = CountPixels(bmp.get(), TRect(9, y, 12, y + 1), 0x00FF00);
    // With a caption, the top line runs 9 pixels, then breaks from column 9 up to 11+w for text w
    // pixels wide, then resumes up to column 118.
    if (*c.Caption) {
      TBitmap probe(1, 1);
      probe.Canvas()->Font()->Assign(Box->Font());
      int w = probe.Canvas()->TextWidth(c.Caption);
      EXPECT_EQ(CountPixels(bmp.get(), TRect(0, y, 9, y + 1), 0x0000FF), 9);
      EXPECT_EQ(CountPixels(bmp.get(), TRect(11 + w, y, r - m, y + 1), 0x0000FF), r - m - 11 - w);
      EXPECT_EQ(CountPixels(bmp.get(), TRect(9, y, 11 + w, y + 1), 0x0000FF), 0);
      // Some near-black pixel (tolerance 40) must lie in the caption's columns, showing that the
      // text itself is drawn.
      EXPECT_GT(CountPixels(bmp.get(), TRect(10, 0, 11 + w, b), clBlack, 40), 0);
    } else {
      // Without a caption the top line is unbroken: 118 pixels.
      EXPECT_EQ(CountPixels(bmp.get(), TRect(0, y, r - m, y + 1), 0x0000FF), r - m) << gap;
    }
    // A 3D frame adds a white line one pixel inside the red one. That is column 1 from row 5 up to
    // 58 (53 pixels) and row 59 from column 1 up to 119 (118 pixels). A flat frame has no white
    // there.
    int white = CountPixels(bmp.get(), TRect(1, y + 1, 2, b - m), clWhite);
    EXPECT_EQ(white, c.Line3D ? b - m - y - 1 : 0) << c.Caption;
    EXPECT_EQ(CountPixels(bmp.get(), TRect(1, b - m + 1, r - m + 1, b - m + 2), clWhite), c.Line3D ? r - m : 0);
  }
}

// ---------------------------------------------------------------------------
// The popup menu window

struct Popup : DockFixture {
  TAdvToolBar* Bar = nullptr;
  TATBPopupWindow* Window = nullptr;
  TAdvMenuOfficeStyler* Styler = nullptr;
  void SetUp() override {
    DockFixture::SetUp();
    Bar = NewToolBar(L"Bar", 0);
    Bar->SetParent(Form);
    Bar->SetBounds(10, 10, 400, 26);
    Styler = new TAdvMenuOfficeStyler(Form);
    Window = new TATBPopupWindow(Form);
    Window->CreateItems();
    Window->SetBorderStyle(TFormBorderStyle::bsNone);
    // The popup window is bound to the bar before any test fills or shows it.
    Window->SetAdvToolBar(Bar);
  }
  TATBPopupPanel* Panel() { return Window->PopupPanel(); }
  // Measures text with the panel's own font on a scratch canvas, so the test can predict the width
  // the panel computes for a caption.
  int TextW(const String& S) {
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->Assign(Panel()->Font());
    return probe.Canvas()->TextWidth(S);
  }
};

TEST_F(Popup, RowsStackUnderTheMarginsAndChildrenWidenThePanel) {
  struct Case {
    std::vector<std::pair<const wchar_t*, int>> Rows;  // caption, children
    bool IconBar;
  } cases[] = {
      {{}, false},
      {{{L"A", 0}}, false},
      {{{L"A much longer caption of a row", 0}}, false},
      {{{L"A much longer caption of a row", 1}}, false},
      {{{L"A much longer caption of a row", 1}, {L"Second row with children", 2}}, false},
      {{{L"A much longer caption of a row", 0}}, true},
  };
  for (const Case& c : cases) {
    TATBMenuItem* root = Window->RootItem();
    root->Clear();
    // a is the rows' expected inner width: the widest caption plus 7. A row with children adds 30
    // to the running value after the max. For rows (long,1) and (second,2) it is max(w1+7,
    // w2+7+30... no: max(w1+7+30, w2+7)+30.
    int a = 0;
    for (auto& [caption, children] : c.Rows) {
      TATBMenuItem* row = root->Add();
      row->SetCaption(caption);
      for (int i = 0; i < children; ++i) row->Add()->SetCaption(L"x");
      a = std::max(a, TextW(caption) + 7);
      if (children) a += 30;
    }
    Panel()->SetShowIconBar(c.IconBar);
    Panel()->SetAdvMenuStyler(c.IconBar ? Styler : nullptr);
    Panel()->SetItems(root);
    // The icon bar widens every row by the styler's icon bar size, and 70 is the floor. An empty
    // menu is therefore 74 wide (70+4) and 2 high.
    if (c.IconBar) a += Styler->IconBar()->Size();
    a = std::max(a, 70);
    const int n = static_cast<int>(c.Rows.size());
    // Two pixels of margin on each side and on top. Row i spans from row 2+26i to 26+26i, so each
    // row is 24 high on a 26-pixel pitch.
    EXPECT_EQ(Panel()->Width(), a + 4) << n;
    EXPECT_EQ(Panel()->Height(), 2 + n * 26) << n;
    for (int i = 0; i < n; ++i) EXPECT_EQ(root->Items(i)->BoundRect(), TRect(2, 2 + i * 26, 2 + a, 26 + i * 26));
    // SetWindowSize makes the window exactly the panel's size.
    Window->SetWindowSize();
    EXPECT_EQ(Window->Width(), Panel()->Width());
    EXPECT_EQ(Window->Height(), Panel()->Height());
  }
  // The last case leaves one row, so index 5 is out of range and throws.
  EXPECT_THROW(Window->RootItem()->Items(5), Exception);
}

TEST_F(Popup, ClickingACheckRowHidesAndShowsItsItem) {
  TAdvToolBarButton* b = AddButton(Bar, L"Cut");
  // One check row, captioned Cut and checked, stands for button b.
  Window->Fill(Bar, Styler, L"Bar", {{L"Cut", true, b}});
  TATBPopupPanel* sub = nullptr;
  Window->Show();
  Panel()->SetHotItem(0);
  Panel()->ShowSubMenu();
  ASSERT_NE(Panel()->ItemPopup(), nullptr);
  sub = Panel()->ItemPopup()->PopupPanel();
  EXPECT_TRUE(Panel()->ItemPopup()->Visible());
  // A point 5 pixels inside the first row's top left, in the nested panel's client coordinates.
  TPoint row = TPoint(sub->Items()->Items(0)->BoundRect().left + 5, sub->Items()->Items(0)->BoundRect().top + 5);
  // The first click unchecks the row and hides b; the second checks it and shows b again.
  for (bool visible : {false, true}) {
    sub->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
    sub->Perform(WM_LBUTTONUP, 0, MAKELPARAM(row.x, row.y));
    EXPECT_EQ(b->Visible(), visible);
    EXPECT_EQ(sub->Items()->Items(0)->Checked(), visible);
  }
  // A click beside the rows changes nothing.
  sub->Perform(WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
  EXPECT_TRUE(b->Visible());
  // Hiding the window also hides its open nested popup and clears the hot row to -1.
  Window->Hide();
  EXPECT_FALSE(Panel()->ItemPopup()->Visible());
  EXPECT_EQ(Panel()->HotItem(), -1);
}

// The window hides on its hide tick after losing the activation, and so
// does it when its open sub-menu hides so: each time OnDeActivateHide is
// told once the window is hidden.
TEST_F(Popup, HidingOnDeactivationTellsOnDeActivateHideOnceTheWindowIsHidden) {
  TAdvToolBarButton* b = AddButton(Bar, L"Cut");
  Window->Fill(Bar, Styler, L"Bar", {{L"Cut", true, b}});
  for (bool fromSubMenu : {false, true}) {
    SCOPED_TRACE(fromSubMenu ? "the sub-menu's tick" : "the window's tick");
    Window->Show();
    std::vector<std::pair<TObject*, bool>> told;
    // Each call records its sender and whether the window was still visible at that moment. Both
    // paths must give exactly one call, from Window, with the window already hidden.
    Window->OnDeActivateHide = [&](TObject* Sender) { told.emplace_back(Sender, Window->Visible()); };
    if (fromSubMenu) {
      Panel()->SetHotItem(0);
      Panel()->ShowSubMenu();
      ASSERT_NE(Panel()->ItemPopup(), nullptr);
      Panel()->ItemPopup()->HideTimer()->Tick();
    } else {
      Window->HideTimer()->Tick();
    }
    EXPECT_EQ(told, (std::vector<std::pair<TObject*, bool>>{{Window, false}}));
    // told is local to this loop pass, so the handler capturing it by reference is cleared before
    // it would dangle.
    Window->OnDeActivateHide = nullptr;
  }
}

TEST_F(Popup, ACheckMarkShowsOnlyOnAnEnabledCheckedRow) {
  TATBMenuItem* root = Window->RootItem();
  Panel()->SetAdvMenuStyler(Styler);
  Panel()->SetShowIconBar(true);
  struct Case {
    bool Checked, Enabled, Mark;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    root->Clear();
    TATBMenuItem* row = root->Add();
    row->SetAutoCheck(true);
    row->SetChecked(c.Checked);
    row->SetEnabled(c.Enabled);
    Panel()->SetItems(root);
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(Panel()));
    // The check cell is the left part of the row, as wide as the styler's icon bar.
    TRect cell = row->BoundRect();
    cell.right = cell.left + Styler->IconBar()->Size();
    TColor border = Styler->IconBar()->CheckBorder();
    // A border of clNone would make the pixel count below meaningless.
    ASSERT_NE(border, clNone);
    // Counts the check border colour along the cell's second row, columns left+1 up to right-2.
    // Any hit is taken as a drawn mark.
    int frame = CountPixels(bmp.get(), TRect(cell.left + 1, cell.top + 1, cell.right - 2, cell.top + 2), border);
    EXPECT_EQ(frame > 0, c.Mark) << c.Checked << c.Enabled;
  }
}

TEST_F(Popup, TheBackgroundGradientFollowsTheLibrarysDirections) {
  using GD = AdvToolBar::TGradientDirection;
  Window->RootItem()->Clear();
  Panel()->SetItems(Window->RootItem());
  // With no rows, the bounds the test sets stay the panel's size: 120x80.
  Panel()->SetBounds(0, 0, 120, 80);
  Panel()->SetColor(0x00FF00);
  Panel()->SetColorTo(0xFF0000);
  struct Case {
    GD Direction;
    TColor TopRight, BottomLeft;
  } cases[] = {{GD::gdHorizontal, 0xFF0000, 0x00FF00}, {GD::gdVertical, 0x00FF00, 0xFF0000}};
  for (const Case& c : cases) {
    Panel()->SetGradientDirection(c.Direction);
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(Panel()));
    EXPECT_TRUE(Near(PixelAt(bmp.get(), 2, 2), 0x00FF00, 8));
    EXPECT_TRUE(Near(PixelAt(bmp.get(), 117, 2), c.TopRight, 8)) << std::hex << PixelAt(bmp.get(), 117, 2);
    EXPECT_TRUE(Near(PixelAt(bmp.get(), 2, 77), c.BottomLeft, 8)) << std::hex << PixelAt(bmp.get(), 2, 77);
    // The whole top row is gray in both directions.
    EXPECT_EQ(CountPixels(bmp.get(), TRect(0, 0, 120, 1), clGray), 120);
  }
}

TEST_F(Popup, TheNestedPopUpOpensBesideItsRowOrToItsLeftAtTheScreenEdge) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  TAdvToolBarButton* b = AddButton(Bar, L"Cut");
  Window->Fill(Bar, Styler, L"Bar", {{L"Cut", true, b}});
  struct Case {
    int Left;
    bool ToTheLeft;
  } cases[] = {{100, false}, {static_cast<int>(work.right) - Window->Width() - 10, true}};
  for (const Case& c : cases) {
    Window->SetBounds(c.Left, 100, Window->Width(), Window->Height());
    Window->Show();
    Panel()->SetHotItem(0);
    Panel()->ShowSubMenu();
    TATBPopupWindow* sub = Panel()->ItemPopup();
    ASSERT_NE(sub, nullptr);
    const TRect& row = Window->RootItem()->Items(0)->BoundRect();
    // Opened beside the row, the nested popup's left edge is at row.right+2 on screen. Opened to
    // its left, its right edge meets the row's left. In both cases its top is the row's top.
    TPoint right = Panel()->ClientToScreen(TPoint(row.right + 2, row.top));
    TPoint left = Panel()->ClientToScreen(TPoint(row.left, row.top));
    EXPECT_EQ(sub->Left(), c.ToTheLeft ? left.x - sub->Width() : right.x) << c.Left;
    EXPECT_EQ(sub->Top(), right.y);
    EXPECT_EQ(Panel()->PopupItem(), 0);
    // Clearing the hot row hides the open nested popup.
    Panel()->SetHotItem(-1);
    EXPECT_FALSE(sub->Visible());
    Window->Hide();
    PumpFor(10);
  }
}

TEST_F(Popup, OnlyTheBottomRightCornerSizes) {
  Window->SetBounds(100, 100, 80, 60);
  Window->Show();
  struct Case {
    int X, Y;
    LRESULT Hit;
  } cases[] = {{75, 55, HTBOTTOMRIGHT}, {70, 55, HTNOWHERE}, {75, 50, HTNOWHERE}, {10, 10, HTNOWHERE}};
  for (const Case& c : cases)
    EXPECT_EQ(Window->Perform(WM_NCHITTEST, 0, MAKELPARAM(100 + c.X, 100 + c.Y)), c.Hit) << c.X << "," << c.Y;
}

TEST_F(Popup, TheDropDownMakesThisPopUpUnlessAnotherIsSet) {
  ASSERT_TRUE(AddRemovePopupMaker());
  IAddRemovePopup* made = AddRemovePopupMaker()(Form);
  auto* window = dynamic_cast<TATBPopupWindow*>(made);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->RootItem(), nullptr);
  // With no toolbar and no rows the root stays empty, and the width is the 74 of an empty menu.
  window->Fill(nullptr, Styler, L"Bar", {});
  EXPECT_EQ(window->RootItem()->Count(), 0);
  EXPECT_EQ(window->Width(), 74);
}

// The nested pop-up's new size runs its OnResize, which may free it: the
// opening touches it no more, and the row opens a new one the next time.
TEST_F(Popup, ANestedPopUpThatItsResizeFreesIsTouchedNoMore) {
  TAdvToolBarButton* b = AddButton(Bar, L"Cut");
  Window->Fill(Bar, Styler, L"Bar", {{L"Cut", true, b}, {L"Copy", true, b}});
  Window->Show();
  Panel()->SetHotItem(0);
  Panel()->ShowSubMenu();
  TATBPopupWindow* sub = Panel()->ItemPopup();
  ASSERT_NE(sub, nullptr);
  // Hiding the nested popup makes the next ShowSubMenu reopen it with a new size.
  Panel()->SetHotItem(-1);
  ASSERT_FALSE(sub->Visible());
  // The rows of the next opening are more: the pop-up grows.
  Window->RootItem()->Items(0)->Add()->SetCaption(L"Paste");
  int resizes = 0;
  // The handler frees the popup on its first run only.
  sub->OnResize = [&resizes, sub](TObject*) {
    if (resizes++ == 0) sub->Free();
  };
  TFreedAfter after = WatchFreed([&] {
    Panel()->SetHotItem(0);
    Panel()->ShowSubMenu();
  });
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(after, (TFreedAfter{0, 0, 0}));
  // After the free the panel holds no popup. The hot row is reset and set again, so the next
  // ShowSubMenu must create a new, visible one.
  EXPECT_EQ(Panel()->ItemPopup(), nullptr);
  Panel()->SetHotItem(-1);
  Panel()->SetHotItem(0);
  Panel()->ShowSubMenu();
  ASSERT_NE(Panel()->ItemPopup(), nullptr);
  EXPECT_TRUE(Panel()->ItemPopup()->Visible());
  Window->Hide();
}

// The compact window takes its toolbar's size; the window's OnResize may
// free the toolbar: the sizing touches it no more (its memory stays,
// guarded, so that any read of it counts).
TEST_F(Popup, ACompactWindowWhoseResizeFreesItsToolBarTouchesItNoMore) {
  for (bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "freed" : "kept");
    auto* window = new TCompactWindow(Form);
    window->SetBorderStyle(TFormBorderStyle::bsNone);
    auto* bar = new TFreedGuarded<TAdvToolBar>(Form);
    bar->SetParent(window);
    bar->SetBounds(5, 5, 120, 40);
    window->SetAdvToolBar(bar);
    int resizes = 0;
    window->OnResize = [&resizes, bar, freed](TObject*) {
      if (resizes++ == 0 && freed) bar->Free();
    };
    TFreedAfter after = WatchFreed([&] {
      TReleaseAtOnce once;
      window->SetWindowSize();
    });
    EXPECT_GE(resizes, 1);
    EXPECT_EQ(after, (TFreedAfter{freed ? 1 : 0, 0, 0}));
    if (!freed) {
      // A kept toolbar of 120x40 gives a 122x42 window with the toolbar at (1,1), a one-pixel
      // border all round.
      EXPECT_EQ(window->Width(), bar->Width() + 2);
      EXPECT_EQ(window->Height(), bar->Height() + 2);
      EXPECT_EQ(bar->Left(), 1);
      EXPECT_EQ(bar->Top(), 1);
      bar->Free();
      ReleaseFreedKept();
    }
    window->Free();
  }
}

// A compact window that hides lets its compact button up, whose repaint
// may run code that frees the window (here a hook of the button's window
// procedure): the hiding touches the window no more (its memory stays,
// guarded, so that any read of it counts); a window that lives ends hidden
// with its button up.
TEST_F(Popup, ACompactWindowFreedByItsButtonsReleaseWhileItHidesIsTouchedNoMore) {
  ReleaseFreedKept();
  for (bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "freed" : "kept");
    auto* window = new TFreedGuarded<TCompactWindow>(Form);
    window->SetBorderStyle(TFormBorderStyle::bsNone);
    window->SetBounds(100, 100, 60, 40);
    auto* button = new TAdvGlowButton(Form);
    button->SetParent(Form);
    button->SetBounds(10, 50, 60, 40);
    button->SetStyle(TAdvButtonStyle::bsCheck);
    // A down check button stands for the open window's drop-down button, which hiding must let up.
    button->SetDown(true);
    window->SetDropDownButton(button);
    window->Show();
    int paints = 0;
    // The hook keeps the button's former window procedure and always calls it, so the button still
    // paints. Only the first WM_PAINT, and only in the freed case, frees the window.
    button->WindowProc = [&paints, window, freed, saved = button->WindowProc](TMessage& m) {
      if (m.Msg == WM_PAINT && paints++ == 0 && freed) window->Free();
      saved(m);
    };
    TFreedAfter after = WatchFreed([&] {
      TReleaseAtOnce once;
      window->Hide();
    });
    EXPECT_GE(paints, 1);
    // Whether or not the window was freed, the button ends up.
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(after, (TFreedAfter{freed ? 1 : 0, 0, 0}));
    if (!freed) {
      EXPECT_FALSE(window->Visible());
      window->Free();
      ReleaseFreedKept();
    }
    button->Free();
  }
}

}  // namespace
