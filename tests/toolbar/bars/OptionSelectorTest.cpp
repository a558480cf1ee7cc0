// The option selector window and its panels: the window as a top-level
// pop-up of its toolbar that hides when it loses the activation, the
// panel's painting, the control selector's layout and entries, its
// add-or-remove pop-up, options menu and customize window, under real input.
#include <algorithm>
#include <memory>

#include "tests/controls/menus/MenuDriver.h"
#include "tests/support/FreedMemory.h"
#include "tests/toolbar/bars/BarsTestSupport.h"
#include "tests/toolbar/bars/PaintTestSupport.h"
#include "tests/toolbar/bars/QuickAccessDouble.h"
#include "ui/controls/menus/AdvMenuOfficeStyler.h"
#include "ui/controls/menus/AdvMenus.h"
#include "ui/toolbar/bars/ControlSelectorPanel.h"

namespace {

// The add-or-remove pop-up as the panel drives it: a form that records
// what it was given and takes a fixed size.
class TTestAddRemovePopup : public TCustomForm, public IAddRemovePopup {
  VANTREL_CLASS(TTestAddRemovePopup)
 public:
  using TCustomForm::TCustomForm;
  // Hands the panel this very form to show and place.
  TCustomForm* PopupForm() override { return this; }
  void SetAdvToolBar(TAdvCustomToolBar* Value) override { ToolBar = Value; }
  // Records each call and what it was given, so tests can check the toolbar, styler, caption and
  // entries the panel passes.
  void Fill(TAdvCustomToolBar* T, TCustomAdvMenuStyler* Styler, const String& Caption,
            const std::vector<TAddRemoveEntry>& Entries) override {
    ++Fills;
    FilledToolBar = T;
    MenuStyler = Styler;
    RootCaption = Caption;
    List = Entries;
    // The fixed 120 by 90 size feeds the placement checks. A pop-up opened to the left sits 120
    // left of the entry, and one lifted at the bottom has its top at work.bottom - 90 - 2.
    SetBounds(Left(), Top(), 120, 90);
  }
  // Counted so a test can check that each hide through the panel resets the pop-up once.
  void ResetPanel() override { ++Resets; }
  // Kept so a test can call the handler itself, as the pop-up's own hide on losing the activation
  // would.
  void SetOnDeActivateHide(TNotifyEvent Handler) override { DeActivateHide = std::move(Handler); }

  TAdvCustomToolBar* ToolBar = nullptr;
  TAdvCustomToolBar* FilledToolBar = nullptr;
  TCustomAdvMenuStyler* MenuStyler = nullptr;
  String RootCaption;
  std::vector<TAddRemoveEntry> List;
  // Fills staying at 1 shows that a second hover over an entry whose pop-up is already up does not
  // refill it.
  int Fills = 0, Resets = 0;
  TNotifyEvent DeActivateHide;
};

// A customizer that returns Word as its text and records, in call order, each toolbar it was asked
// to show the customizer for.
class TTestCustomizer : public TComponent, public IToolBarCustomizer {
  VANTREL_CLASS(TTestCustomizer)
 public:
  using TComponent::TComponent;
  TComponent* CustomizerComponent() override { return this; }
  String CustomizeText() override { return Word; }
  void ShowCustomizer(TAdvCustomToolBar* ToolBar) override { Shown.push_back(ToolBar); }
  String Word = L"Customize";
  std::vector<TAdvCustomToolBar*> Shown;
};

// A toolbar whose menu bar can be set (a menu bar takes its menu colours).
class TTestBar : public TAdvToolBar {
  VANTREL_CLASS(TTestBar)
 public:
  using TAdvToolBar::TAdvToolBar;
  // Writes the toolbar's menu field directly, so a test can switch the toolbar between a menu bar
  // and a plain one.
  void SetMenuBar(TMainMenu* Value) { FMenu = Value; }
};

// A plain control of a given size to list in the panel.
TControl* Block(TComponent* Owner, int W, int H) {
  auto* c = new TGraphicControl(Owner);
  c->SetBounds(0, 0, W, H);
  return c;
}

// Puts the pointer at a screen point and adds a zero-distance move event, so the window under the
// pointer gets the move as real input.
void MoveMouse(const TPoint& Screen) {
  SetCursorPos(Screen.x, Screen.y);
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
}

// Presses and releases the left button at a screen point, as one real click.
void ClickAt(const TPoint& Screen) {
  SetCursorPos(Screen.x, Screen.y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

// The primary monitor's work area, without the taskbar. The pop-up placement cases are built from
// its right and bottom edges.
TRect WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return TRect(r.left, r.top, r.right, r.bottom);
}

// Integer centre. For an entry at (3, 3, 133, 23) this gives (68, 13).
TPoint Middle(const TRect& R) { return TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2); }

// A shown form with a toolbar on it, and the toolbar's drop-down: an option
// selector window with a control selector panel, as the toolbar makes them.
struct Selector : ::testing::Test {
  TForm* Form = nullptr;
  TTestBar* Bar = nullptr;
  TOptionSelectorWindow* Window = nullptr;
  TControlSelectorPanel* Panel = nullptr;
  TTestAddRemovePopup* Popup = nullptr;
  // Counts calls of the hide handler given to CreateDropDown, so it tells how many times the
  // drop-down hid.
  int Hides = 0;

  void SetUp() override {
    // Clears shared toolbar state and any pop-up maker left by an earlier test, so no pop-up is
    // made unless a test installs the maker. TearDown does the same in reverse.
    ResetToolBarState();
    SetAddRemovePopupMaker(nullptr);
    Form = new TForm(nullptr);
    // A borderless form at the screen origin keeps form and screen coordinates equal for the real
    // clicks.
    Form->SetBorderStyle(TFormBorderStyle::bsNone);
    Form->SetBounds(0, 0, 640, 400);
    Form->SetColor(clWhite);
    Form->Show();
    Bar = new TTestBar(Form);
    Bar->SetName(L"Bar");
    Bar->SetToolBarCaption(L"Standard");
    Bar->SetParent(Form);
    Bar->SetBounds(10, 10, 300, 26);
    // The hide handler only counts.
    Window = TOptionSelectorWindow::CreateDropDown(Bar, Bar, 10, 10, [this](TObject*) { ++Hides; });
    Window->SetAdvToolBar(Bar);
    Panel = new TControlSelectorPanel(Window);
    Panel->SetParent(Window);
    // The window needs its panel for SetWindowSize. The panel needs the toolbar for the
    // add-or-remove list, the caption and the entry colours.
    Window->SetOptionsPanel(Panel);
    Panel->SetAdvToolBar(Bar);
  }

  void TearDown() override {
    // Freeing the form also frees every component the tests made with Form as owner.
    Form->Free();
    // The maker captures this fixture, so it is cleared before the fixture goes.
    SetAddRemovePopupMaker(nullptr);
    ResetToolBarState();
  }

  void UseTestPopup() {
    // The maker builds the recording pop-up and keeps it in Popup. Popup stays null until the
    // panel first asks for one.
    SetAddRemovePopupMaker([this](TComponent* Owner) {
      Popup = new TTestAddRemovePopup(Owner);
      return static_cast<IAddRemovePopup*>(Popup);
    });
  }

  // Lays the panel out, sizes the window and shows it at (X, Y), active.
  void Drop(int X = 100, int Y = 100) {
    // Arranging comes first because SetWindowSize copies the panel's width and visible height.
    Panel->ArrangeControls();
    Window->SetWindowSize();
    Window->SetBounds(X, Y, Window->Width(), Window->Height());
    // The form is brought to the foreground first so the newly shown window can take the
    // activation from it. The assert then waits until it has.
    SetForegroundWindow(Form->Handle());
    PumpFor(10);
    Window->Show();
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == Window->Handle(); }));
  }

  // The centre of a panel-client rectangle, such as an entry's BRect, in screen coordinates for
  // MoveMouse and ClickAt.
  TPoint OnScreen(const TRect& R) { return Panel->ClientToScreen(Middle(R)); }
};

// ---------------------------------------------------------------------------
// The window

TEST_F(Selector, TheWindowIsATopLevelPopUpOfTheFormAboveItsToolBar) {
  // A drop-down is a pop-up window rather than a child, kept topmost and owned by the form that
  // holds the toolbar, while its VCL parent stays the toolbar. It starts hidden and hides on
  // deactivation, and its hide timer of interval 1 waits unarmed until the activation goes.
  HWND w = Window->Handle();
  LONG style = GetWindowLongW(w, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CHILD);
  EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(w, GW_OWNER), Form->Handle());
  EXPECT_EQ(Window->Parent(), Bar);
  EXPECT_FALSE(Window->Visible());
  EXPECT_TRUE(Window->HideOnDeActivate());
  EXPECT_EQ(Window->HideTimer()->Interval(), 1u);
  EXPECT_FALSE(Window->HideTimer()->Enabled());
  // The panel's defaults.
  EXPECT_EQ(Panel->Color(), 0xF7F8F9);
  EXPECT_EQ(Panel->ColorTo(), clNone);
  EXPECT_EQ(Panel->WindowBorderColor(), 0x808080);
  EXPECT_EQ(Panel->BevelOuter(), TBevelCut::bvNone);
  EXPECT_EQ(Panel->MarginX(), 3);
  EXPECT_EQ(Panel->MarginY(), 3);
}

// A panel that shows less than its height.
class TShortPanel : public TOptionSelectorPanel {
  VANTREL_CLASS(TShortPanel)
 public:
  using TOptionSelectorPanel::TOptionSelectorPanel;
  // A fixed 30, less than the 80 height set below, so the window's height shows which of the two
  // it takes.
  int GetVisibleHeight() override { return 30; }
};

TEST_F(Selector, TheWindowTakesThePanelsWidthAndVisibleHeight) {
  auto* p = new TShortPanel(Window);
  p->SetParent(Window);
  p->SetBounds(0, 0, 150, 80);
  Window->SetOptionsPanel(p);
  Window->SetWindowSize();
  EXPECT_EQ(Window->Width(), 150);
  EXPECT_EQ(Window->Height(), 30);
  // Without a panel nothing changes.
  Window->SetOptionsPanel(nullptr);
  // Bounds set by hand survive SetWindowSize once no panel is set.
  Window->SetBounds(5, 5, 60, 70);
  Window->SetWindowSize();
  EXPECT_EQ(Window->Width(), 60);
  EXPECT_EQ(Window->Height(), 70);
}

TEST_F(Selector, AClickOutsideHidesTheDropDownOneTickAfterItLostTheActivation) {
  // One separator copy goes into the panel, so the test can see that the hide clears it.
  Panel->AddSeparator(new TAdvToolBarSeparator(Form));
  std::vector<WPARAM> ncActivate;
  auto saved = Form->WindowProc;
  // Logs the wParam of each WM_NCACTIVATE the form gets. A 1 means its caption is drawn active.
  Form->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_NCACTIVATE) ncActivate.push_back(m.WParam);
    saved(m);
  };
  Drop();
  // While it is up the panel has the focus and the form an active caption.
  EXPECT_EQ(GetFocus(), Panel->Handle());
  ASSERT_FALSE(ncActivate.empty());
  EXPECT_EQ(ncActivate.back(), 1u);
  EXPECT_EQ(Panel->SeparatorCount(), 1);
  // A real click on the form, well away from the drop-down at (100, 100), takes the activation
  // from the drop-down.
  ClickAt(Form->ClientToScreen(TPoint(500, 300)));
  ASSERT_TRUE(PumpUntil([&] { return !Window->Visible(); }));
  // After the hide the timer has stopped, and the hide handler ran exactly once.
  EXPECT_FALSE(Window->HideTimer()->Enabled());
  EXPECT_EQ(Hides, 1);
  // The separator copies went with the hide.
  EXPECT_EQ(Panel->SeparatorCount(), 0);
  EXPECT_EQ(Panel->ListedCount(), 0);
  // The logging handler captures locals, so the form's own handler is put back before the test
  // returns and TearDown frees the form.
  Form->WindowProc = saved;
}

TEST_F(Selector, LosingTheActivationStartsTheHideOnlyWhenNothingHoldsTheWindow) {
  bool canClose = true;
  // The close query decides, through canClose, whether anything holds the window open.
  Window->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = canClose; };
  Drop();
  // Of the four cases, only the one that may close and hides on deactivation starts the hide
  // timer.
  struct Case {
    bool CanClose, HideOnDeActivate, Starts;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  for (const Case& c : cases) {
    canClose = c.CanClose;
    Window->SetHideOnDeActivate(c.HideOnDeActivate);
    // Sent straight to the window, so only its own handling runs and no real activation changes.
    Window->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Window->HideTimer()->Enabled(), c.Starts) << c.CanClose << c.HideOnDeActivate;
    // The activation coming back before the tick keeps the window.
    Window->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(Window->HideTimer()->Enabled());
  }
  EXPECT_TRUE(Window->Visible());
  Window->SetHideOnDeActivate(true);
  canClose = true;
  Window->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
  // A hand tick hides the window at once and stops the timer, without waiting for the message
  // loop.
  Window->HideTimer()->Tick();
  EXPECT_FALSE(Window->Visible());
  EXPECT_FALSE(Window->HideTimer()->Enabled());
  // A hidden window does not start the timer.
  Window->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(Window->HideTimer()->Enabled());
}

TEST_F(Selector, AnActivationWhileHiddenGivesTheFocusToTheToolBar) {
  // The form is active and the drop-down was never shown. An activation message to the drop-down
  // then passes the focus to the toolbar.
  SetForegroundWindow(Form->Handle());
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == Form->Handle(); }));
  Window->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), Bar->Handle());
}

TEST_F(Selector, TheOwnerFormKeepsItsCaptionAlsoWhenItIsOwnedByAnother) {
  // A borderless form owned by the main form: the caption that stays
  // active is its own, not its owner's.
  TForm* main = nullptr;
  // CreateForm makes this the application's main form, so the next borderless form gets it as
  // owner window, as the assert checks.
  Application->CreateForm(main);
  main->SetBounds(0, 0, 200, 100);
  main->Show();
  auto* owned = new TForm(nullptr);
  owned->SetBorderStyle(TFormBorderStyle::bsNone);
  owned->SetBounds(50, 50, 300, 200);
  owned->Show();
  ASSERT_EQ(GetWindow(owned->Handle(), GW_OWNER), main->Handle());
  auto* bar = new TAdvToolBar(owned);
  bar->SetParent(owned);
  auto* window = TOptionSelectorWindow::CreateDropDown(bar, bar, 40, 40, nullptr);
  auto* panel = new TOptionSelectorPanel(window);
  panel->SetParent(window);
  window->SetOptionsPanel(panel);
  std::vector<std::pair<HWND, WPARAM>> got;
  // Wraps a form's handler to log which form got each WM_NCACTIVATE and with what wParam. The
  // saved handler is copied into the lambda, so each form keeps its own.
  auto watch = [&](TForm* f) {
    auto saved = f->WindowProc;
    f->WindowProc = [&got, f, saved](TMessage& m) {
      if (m.Msg == WM_NCACTIVATE) got.push_back({f->Handle(), m.WParam});
      saved(m);
    };
  };
  watch(main);
  watch(owned);
  window->SetBounds(100, 100, 40, 40);
  window->Show();
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == window->Handle(); }));
  ASSERT_FALSE(got.empty());
  // The last caption message goes to the owned form with 1. The form holding the toolbar keeps its
  // own caption active, not the main form's.
  EXPECT_EQ(got.back(), std::make_pair(owned->Handle(), WPARAM(1)));
  window->Hide();
  owned->Free();
  // The main form is unset as main form before it is freed.
  Application->ResetMainForm();
  main->Free();
}

TEST_F(Selector, OnlyTheBottomRightCornerSizes) {
  // A 136 by 60 window at (100, 100). Hit tests take screen coordinates, hence the 100 added to
  // each offset below.
  Window->SetBounds(100, 100, 136, 60);
  // Sizing answers only for x from 127 to 135 and y from 51 to 59, the last nine pixels each way.
  // (126, 55) and (130, 50) each fall one pixel outside.
  struct Case {
    int X, Y;
    LRESULT Hit;
  } cases[] = {{127, 51, HTBOTTOMRIGHT}, {135, 59, HTBOTTOMRIGHT}, {126, 55, HTNOWHERE},
               {130, 50, HTNOWHERE},     {10, 10, HTNOWHERE},       {130, 5, HTNOWHERE}};
  for (const Case& c : cases)
    EXPECT_EQ(Window->Perform(WM_NCHITTEST, 0, MAKELPARAM(100 + c.X, 100 + c.Y)), c.Hit) << c.X << "," << c.Y;
}

TEST_F(Selector, AGroupedButtonTellsTheButtonsOfItsGroupInTheDropDown) {
  // Both buttons share group index 3. The shown one is on the toolbar, the hidden one only in the
  // drop-down's panel.
  auto* shown = new TAdvToolBarButton(Form);
  shown->SetGroupIndex(3);
  shown->SetAdvToolBar(Bar);
  auto* hidden = new TAdvToolBarButton(Form);
  hidden->SetGroupIndex(3);
  Panel->AddControl(hidden);
  hidden->SetDown(true);
  ASSERT_TRUE(hidden->Down());
  // The toolbar tells its controls, the drop-down among them, which tells
  // its panel's.
  shown->SetDown(true);
  EXPECT_FALSE(hidden->Down());
  EXPECT_TRUE(shown->Down());
}

// ---------------------------------------------------------------------------
// The panel's face

TEST_F(Selector, ThePanelFillsWithItsColourOrGradientInsideItsFrame) {
  // A separate 120 by 80 panel, so its frame and corners sit at known pixels.
  auto* p = new TOptionSelectorPanel(Window);
  p->SetParent(Window);
  p->SetBounds(0, 0, 120, 80);
  p->SetColor(0x00FF00);
  p->SetWindowBorderColor(0x0000FF);
  using GD = AdvToolBar::TGradientDirection;
  // Without an end colour the face is flat. With one, the far corner along the gradient's axis
  // reaches it within a tolerance of 8: top-right for horizontal, bottom-left for vertical.
  struct Case {
    TColor ColorTo;
    GD Direction;
    TColor TopLeft, TopRight, BottomLeft;
  } cases[] = {
      {clNone, GD::gdHorizontal, 0x00FF00, 0x00FF00, 0x00FF00},
      {0xFF0000, GD::gdHorizontal, 0x00FF00, 0xFF0000, 0x00FF00},
      {0xFF0000, GD::gdVertical, 0x00FF00, 0x00FF00, 0xFF0000},
  };
  for (const Case& c : cases) {
    p->SetColorTo(c.ColorTo);
    p->SetGradientDirection(c.Direction);
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(p));
    // The last of the 40 bands is the end colour.
    EXPECT_TRUE(Near(PixelAt(bmp.get(), 1, 1), c.TopLeft, 8)) << std::hex << PixelAt(bmp.get(), 1, 1);
    EXPECT_TRUE(Near(PixelAt(bmp.get(), 117, 1), c.TopRight, 8)) << std::hex << PixelAt(bmp.get(), 117, 1);
    EXPECT_TRUE(Near(PixelAt(bmp.get(), 1, 78), c.BottomLeft, 8)) << std::hex << PixelAt(bmp.get(), 1, 78);
    // The whole frame in the border colour.
    EXPECT_EQ(CountPixels(bmp.get(), TRect(0, 0, 120, 1), 0x0000FF), 120);
    EXPECT_EQ(CountPixels(bmp.get(), TRect(0, 79, 120, 80), 0x0000FF), 120);
    EXPECT_EQ(CountPixels(bmp.get(), TRect(0, 0, 1, 80), 0x0000FF), 80);
    EXPECT_EQ(CountPixels(bmp.get(), TRect(119, 0, 120, 80), 0x0000FF), 80);
  }
}

// ---------------------------------------------------------------------------
// The control selector's layout

TEST_F(Selector, ArrangeControlsFlowsTheListedControlsAboveTheEntries) {
  // The menu only makes the options entry show.
  auto* menu = new TPopupMenu(Form);
  // Entries are 130 wide at margin 3, so a panel with entries is 136 wide and each entry is 20
  // high. With both entries, options sits at 3..23 and add-or-remove at 23..43, making the height
  // 43 + 3 = 46.
  struct Case {
    const char* Name;
    bool AddRemove, Options;
    std::vector<TSize> Controls;
    std::vector<TPoint> Places;
    TSize PanelSize;
    TRect AddRemoveRect, OptionsRect;
  } cases[] = {
      {"options only", false, true, {}, {}, {136, 26}, {0, 0, 0, 0}, {3, 3, 133, 23}},
      {"add-or-remove only", true, false, {}, {}, {136, 26}, {3, 3, 133, 23}, {0, 0, 0, 0}},
      {"both entries", true, true, {}, {}, {136, 46}, {3, 23, 133, 43}, {3, 3, 133, 23}},
      {"rows of controls", true, false, {{60, 22}, {60, 22}, {60, 22}}, {{3, 3}, {63, 3}, {3, 25}},
       {136, 78}, {3, 55, 133, 75}, {0, 0, 0, 0}},
      {"a control that does not fit the rest of the row", true, true, {{100, 22}, {40, 30}, {20, 22}},
       {{3, 3}, {3, 25}, {43, 25}}, {136, 106}, {3, 83, 133, 103}, {3, 63, 133, 83}},
      {"the widest control sets the width", false, true, {{200, 22}, {50, 22}}, {{3, 3}, {3, 25}},
       {206, 78}, {0, 0, 0, 0}, {3, 55, 203, 75}},
      {"no entries: no separator gap", false, false, {{40, 22}, {40, 24}}, {{3, 3}, {3, 25}}, {46, 52},
       {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  // In the mixed case, 100 + 40 passes the row width of 130, so the 40 by 30 block wraps to y 25
  // and the 20-wide one follows at x 43. That row's tallest block, 30, ends it at 55, and the
  // entries start 8 lower at 63.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // With no entries the row is only as wide as the widest control, 40, so each block takes its
    // own row. The height is 3 + 22 + 24 + 3 = 52, with no 8-pixel gap.
    Panel->ClearControlList();
    Panel->SetShowAddAndRemoveBtn(c.AddRemove);
    Panel->SetOptionsMenu(c.Options ? menu : nullptr);
    std::vector<TControl*> listed;
    for (TSize s : c.Controls) {
      listed.push_back(Block(Form, s.cx, s.cy));
      Panel->AddControl(listed.back());
    }
    // A 200-wide control widens the panel to 206 and stretches the options entry to 3..203.
    Panel->ArrangeControls();
    for (size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i]->Left(), c.Places[i].x) << i;
      EXPECT_EQ(listed[i]->Top(), c.Places[i].y) << i;
    }
    EXPECT_EQ(Panel->Width(), c.PanelSize.cx);
    EXPECT_EQ(Panel->Height(), c.PanelSize.cy);
    EXPECT_EQ(Panel->AddAndRemoveItem().BRect(), c.AddRemoveRect);
    EXPECT_EQ(Panel->OptionsItem().BRect(), c.OptionsRect);
    // Freed each round so the next case starts empty. Freeing a listed control also drops it from
    // the list.
    for (TControl* l : listed) l->Free();
  }
}

TEST_F(Selector, ChildrenThatAreNotListedAreMovedOutOfSight) {
  TControl* listed = Block(Form, 30, 22);
  TControl* stray = Block(Form, 30, 22);
  Panel->AddControl(listed);
  // Parented directly rather than through AddControl, so it is a child the panel does not list.
  stray->SetParent(Panel);
  stray->SetTop(5);
  Panel->ArrangeControls();
  // The unlisted 22-high child ends at -24, above the client area, while the listed one takes the
  // first place at 3.
  EXPECT_EQ(stray->Top(), -24);
  EXPECT_EQ(listed->Top(), 3);
}

TEST_F(Selector, AddControlListsEachControlOnceAndRemovingOneClosesTheRows) {
  // A null control is refused with -1. Adding one twice returns its first index and lists it once.
  EXPECT_EQ(Panel->AddControl(nullptr), -1);
  TControl* a = Block(Form, 100, 22);
  TControl* b = Block(Form, 100, 22);
  EXPECT_EQ(Panel->AddControl(a), 0);
  EXPECT_EQ(Panel->AddControl(b), 1);
  EXPECT_EQ(Panel->AddControl(a), 0);
  EXPECT_EQ(Panel->ListedCount(), 2);
  EXPECT_EQ(a->Parent(), Panel);
  // Two 100-wide blocks do not fit in 130 together, so b wraps to 3 + 22 = 25.
  Panel->ArrangeControls();
  EXPECT_EQ(b->Top(), 25);
  // Taken back by someone else: it leaves the list and b moves up.
  a->SetParent(Form);
  EXPECT_EQ(Panel->ListedCount(), 1);
  EXPECT_EQ(Panel->Listed(0), b);
  EXPECT_EQ(b->Top(), 3);
  b->Free();
  EXPECT_EQ(Panel->ListedCount(), 0);
}

TEST_F(Selector, IsEmptyOnlyWithoutControlsAndEntries) {
  auto* menu = new TPopupMenu(Form);
  // A stack customizer, unhooked at the end before it is destroyed.
  TTestCustomizer customizer(nullptr);
  // The first case, with nothing at all, is the only empty one. A menu or a customizer also turns
  // on the options entry.
  struct Case {
    bool Control, AddRemove, Menu, Customizer, Empty;
  } cases[] = {{false, false, false, false, true}, {true, false, false, false, false},
               {false, true, false, false, false}, {false, false, true, false, false},
               {false, false, false, true, false}};
  // One block serves every case. ClearControlList drops it from the list between cases.
  TControl* c = Block(Form, 20, 20);
  for (const Case& k : cases) {
    Panel->ClearControlList();
    if (k.Control) Panel->AddControl(c);
    Panel->SetShowAddAndRemoveBtn(k.AddRemove);
    Panel->SetOptionsMenu(k.Menu ? menu : nullptr);
    Panel->SetCustomizer(k.Customizer ? &customizer : nullptr);
    EXPECT_EQ(Panel->ShowOptionsBtn(), k.Menu || k.Customizer);
    EXPECT_EQ(Panel->IsEmpty(), k.Empty) << k.Control << k.AddRemove << k.Menu << k.Customizer;
  }
  Panel->SetCustomizer(nullptr);
}

TEST_F(Selector, AnOptionsMenuOrCustomizerThatIsFreedIsForgotten) {
  auto* menu = new TPopupMenu(Form);
  Panel->SetOptionsMenu(menu);
  // Freeing the menu, and below the customizer, clears the panel's reference. With neither left,
  // the options entry hides.
  menu->Free();
  EXPECT_EQ(Panel->OptionsMenu(), nullptr);
  auto* customizer = new TTestCustomizer(nullptr);
  Panel->SetCustomizer(customizer);
  customizer->Free();
  EXPECT_EQ(Panel->Customizer(), nullptr);
  EXPECT_FALSE(Panel->ShowOptionsBtn());
}

TEST_F(Selector, SeparatorCopiesLiveUntilTheWindowHides) {
  auto* source = new TAdvToolBarSeparator(Form);
  source->SetSeparatorStyle(TAdvSeparatorStyle::ssBlank);
  source->SetLineColor(0x123456);
  // The panel lists a copy it owns and parents, carrying the source's style and line colour, not
  // the source itself.
  TAdvToolBarSeparator* copy = Panel->AddSeparator(source);
  ASSERT_NE(copy, source);
  EXPECT_EQ(copy->Owner(), Panel);
  EXPECT_EQ(copy->Parent(), Panel);
  EXPECT_EQ(copy->SeparatorStyle(), TAdvSeparatorStyle::ssBlank);
  EXPECT_EQ(copy->LineColor(), 0x123456);
  EXPECT_EQ(Panel->Listed(0), copy);
  Window->Show();
  PumpFor(10);
  // Hiding the window frees the copies, leaving the panel with no listed controls and no children
  // at all.
  Window->Hide();
  EXPECT_EQ(Panel->SeparatorCount(), 0);
  EXPECT_EQ(Panel->ListedCount(), 0);
  EXPECT_EQ(Panel->ControlCount(), 0);
  EXPECT_EQ(source->Parent(), nullptr);  // the source is left alone
}

TEST_F(Selector, EntriesAreAsWideAsTheWiderCaptionAndAtLeast130) {
  auto* menu = new TPopupMenu(Form);
  // A Tahoma 8 probe canvas stands for the entries' font. DT_CALCRECT returns the text's extent
  // without drawing.
  TBitmap probe(1, 1);
  probe.Canvas()->Font()->SetName(L"Tahoma");
  probe.Canvas()->Font()->SetSize(8);
  auto measured = [&](const String& Text) {
    TRect r(0, 0, 1000, 100);
    probe.Canvas()->TextRect(r, Text, DT_CALCRECT | DT_SINGLELINE);
    return static_cast<int>(r.right);
  };
  const String longer = L"Add or remove the buttons of this rather long toolbar";
  // A short caption leaves the 130 minimum. A long one makes both entries its measured width plus
  // 15.
  Panel->SetTextAutoOptionMenu(L"Add");
  EXPECT_EQ(Panel->AddAndRemoveItem().Width(), 130);
  Panel->SetTextAutoOptionMenu(longer);
  EXPECT_EQ(Panel->AddAndRemoveItem().Width(), measured(longer) + 15);
  EXPECT_EQ(Panel->OptionsItem().Width(), Panel->AddAndRemoveItem().Width());
  // The options caption counts only while the entry shows.
  const String optionsText = L"Options of this toolbar and of every other toolbar here";
  Panel->SetShowAddAndRemoveBtn(false);
  Panel->SetTextOptionMenu(optionsText);
  EXPECT_EQ(Panel->OptionsItem().Width(), 130);
  // With the options menu now set, the caption is changed away and back, so the last change is
  // made while the entry shows.
  Panel->SetOptionsMenu(menu);
  Panel->SetTextOptionMenu(L"Options");
  Panel->SetTextOptionMenu(optionsText);
  EXPECT_EQ(Panel->OptionsItem().Width(), measured(optionsText) + 15);
  // At entry size 12 the next caption change measures again. With add-or-remove hidden only the
  // options caption counts, so the width follows it at size 12.
  Panel->SetItemTextFontSize(12);
  Panel->SetTextAutoOptionMenu(L"x");
  probe.Canvas()->Font()->SetSize(12);
  EXPECT_EQ(Panel->OptionsItem().Width(), measured(optionsText) + 15);
}

TEST_F(Selector, EntryColoursComeFromTheMenuStylerForAMenuBarElseFromTheButtons) {
  // Distinct marker colours in the button appearance and in the menu styler's root item show which
  // source each item colour came from.
  TCustomAdvToolBarStyler* s = Bar->CurrentToolBarStyler();
  AdvToolBar::TButtonAppearance* a = s->ButtonAppearance();
  a->SetColorHot(0x010101);
  a->SetColorHotTo(0x020202);
  a->SetColorDown(0x030303);
  a->SetColorDownTo(0x040404);
  a->SetCaptionTextColor(0x050505);
  a->SetCaptionTextColorHot(0x060606);
  a->SetCaptionTextColorDown(0x070707);
  a->CaptionFont()->SetSize(11);
  TRootItem* root = s->CurrentAdvMenuStyler()->RootItem();
  root->SetHoverColor(0, 0x111111);
  root->SetHoverColor(1, 0x121212);
  root->SetSelectedColor(0, 0x131313);
  root->SetSelectedColor(1, 0x141414);
  root->Font()->SetColor(0x151515);
  root->SetHoverTextColor(0x161616);
  root->SetSelectedTextColor(0x171717);
  root->Font()->SetSize(13);
  // A plain toolbar takes the button colours and caption size 11, a menu bar the root item's
  // colours and size 13. Without WithSize the colours still come but the size stays at the 8 set
  // before each case.
  struct Case {
    bool MenuBar, WithSize;
    std::vector<TColor> Colors;
    int Size;
  } cases[] = {
      {false, true, {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606, 0x070707}, 11},
      {true, true, {0x111111, 0x121212, 0x131313, 0x141414, 0x151515, 0x161616, 0x171717}, 13},
      {false, false, {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606, 0x070707}, 8},
  };
  for (const Case& c : cases) {
    // Reset before each case, so the size check shows whether it was taken.
    Panel->SetItemTextFontSize(8);
    Panel->TakeItemColors(s, c.MenuBar, c.WithSize);
    std::vector<TColor> got{Panel->ItemColorHot(),  Panel->ItemColorHotTo(),    Panel->ItemColorDown(),
                            Panel->ItemColorDownTo(), Panel->ItemTextColor(), Panel->ItemTextColorHot(),
                            Panel->ItemTextColorDown()};
    EXPECT_EQ(got, c.Colors) << c.MenuBar;
    EXPECT_EQ(Panel->ItemTextFontSize(), c.Size);
  }
}

// ---------------------------------------------------------------------------
// The control selector's face

TEST_F(Selector, EntriesPaintTheirStateArrowAndTheLineAboveThem) {
  auto* menu = new TPopupMenu(Form);
  Panel->SetOptionsMenu(menu);
  Panel->SetTextAutoOptionMenu(L"Add");
  Panel->SetTextOptionMenu(L"Opt");
  // Hot is flat, down is a gradient, and the three text colours differ, so each state shows in the
  // pixels.
  Panel->SetItemColorHot(0x00C000);
  Panel->SetItemColorHotTo(clNone);
  Panel->SetItemColorDown(0x0000FF);
  Panel->SetItemColorDownTo(0xFF0000);
  Panel->SetItemTextColor(0x000080);
  Panel->SetItemTextColorHot(0x008080);
  Panel->SetItemTextColorDown(0x800080);
  // One listed control puts the entries below a control row, so the grey line has something to
  // separate.
  Panel->AddControl(Block(Form, 40, 22));
  Panel->ArrangeControls();
  const TRect ar = Panel->AddAndRemoveItem().BRect();
  const TRect op = Panel->OptionsItem().BRect();
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(Panel));
  const TColor face = 0xF7F8F9;
  // Idle: no fill, the arrows in the text colour, a grey line 4 pixels
  // above the upper entry across the panel.
  EXPECT_EQ(PixelAt(bmp.get(), ar.left + 2, ar.top + 2), face);
  EXPECT_EQ(CountPixels(bmp.get(), TRect(0, op.top - 4, Panel->Width(), op.top - 3), clGray), Panel->Width());
  // The add-or-remove arrow points down. Rows B - 10, B - 9 and B - 8 hold 5, 3 and 1 pixels, with
  // the tip at (R - 7, B - 8).
  int R = ar.right, B = ar.bottom;
  EXPECT_EQ(CountPixels(bmp.get(), TRect(R - 10, B - 10, R - 3, B - 9), 0x000080), 5);
  EXPECT_EQ(CountPixels(bmp.get(), TRect(R - 10, B - 9, R - 3, B - 8), 0x000080), 3);
  EXPECT_EQ(CountPixels(bmp.get(), TRect(R - 10, B - 8, R - 3, B - 7), 0x000080), 1);
  EXPECT_EQ(PixelAt(bmp.get(), R - 7, B - 8), 0x000080);
  // The options arrow points right. Columns R - 8, R - 7 and R - 6 hold 5, 3 and 1 pixels, with
  // the tip at (R - 6, T + 9).
  R = op.right;
  int T = op.top;
  EXPECT_EQ(CountPixels(bmp.get(), TRect(R - 8, T, R - 7, op.bottom), 0x000080), 5);
  EXPECT_EQ(CountPixels(bmp.get(), TRect(R - 7, T, R - 6, op.bottom), 0x000080), 3);
  EXPECT_EQ(CountPixels(bmp.get(), TRect(R - 6, T, R - 5, op.bottom), 0x000080), 1);
  EXPECT_EQ(PixelAt(bmp.get(), R - 6, T + 9), 0x000080);
  EXPECT_GT(CountPixels(bmp.get(), TRect(op.left, op.top, op.right - 8, op.bottom), 0x000080), 5);  // "Opt"

  // Hovering the add-or-remove entry marks it hot and down (no pop-up is
  // made here): the down gradient from top to bottom, a black frame, the
  // arrow in the down text colour.
  Panel->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(ar.left + 5, ar.top + 5));
  EXPECT_TRUE(Panel->AddAndRemoveHot());
  EXPECT_TRUE(Panel->AddAndRemoveDown());
  bmp.reset(PaintToBitmap(Panel));
  // Down: 40 bands from the first colour at the top to the second.
  EXPECT_TRUE(Near(PixelAt(bmp.get(), ar.left + 2, ar.top + 1), 0x0000FF, 24));
  EXPECT_TRUE(Near(PixelAt(bmp.get(), ar.left + 2, ar.bottom - 2), 0xFF0000, 24));
  EXPECT_EQ(PixelAt(bmp.get(), ar.left, ar.top + 5), clBlack);
  EXPECT_EQ(PixelAt(bmp.get(), ar.right - 1, ar.top + 5), clBlack);
  EXPECT_EQ(PixelAt(bmp.get(), ar.right - 7, ar.bottom - 8), 0x800080);
  // Leaving the panel: idle again.
  Panel->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(Panel));
  EXPECT_FALSE(Panel->AddAndRemoveHot());
  EXPECT_FALSE(Panel->AddAndRemoveDown());
  bmp.reset(PaintToBitmap(Panel));
  EXPECT_EQ(PixelAt(bmp.get(), ar.left + 2, ar.top + 2), face);
}

TEST_F(Selector, TheOptionsCaptionIsDrawnInTheFontItWasMeasuredIn) {
  // Without the add-or-remove entry above it too: Tahoma at the entries'
  // size, whatever the panel's own font.
  auto* menu = new TPopupMenu(Form);
  // A run of narrow letters makes the two fonts differ by more than 20 pixels, as the assert
  // checks, so the inked width tells which font drew it.
  const String text = L"iiiiiiiiiiiiiiii";
  auto width = [&](const wchar_t* Name) {
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->SetName(Name);
    probe.Canvas()->Font()->SetSize(8);
    return probe.Canvas()->TextWidth(text);
  };
  ASSERT_GT(width(L"Courier New"), width(L"Tahoma") + 20);
  Panel->SetShowAddAndRemoveBtn(false);
  Panel->SetOptionsMenu(menu);
  Panel->Font()->SetName(L"Courier New");
  Panel->SetTextOptionMenu(text);
  Panel->ArrangeControls();
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(Panel));
  const TRect op = Panel->OptionsItem().BRect();
  // Scans inside the entry's frame for the leftmost and rightmost non-face pixels. The 9 right
  // columns that hold the arrow are left out.
  int left = op.right, right = op.left;
  for (int y = op.top + 1; y < op.bottom - 1; ++y)
    for (int x = op.left + 1; x < op.right - 9; ++x)
      if (PixelAt(bmp.get(), x, y) != 0xF7F8F9) left = std::min(left, x), right = std::max(right, x + 1);
  ASSERT_LT(left, right);
  // The inked span fits the Tahoma width with 2 to spare, far below Courier New's.
  EXPECT_LE(right - left, width(L"Tahoma") + 2);
}

TEST_F(Selector, WhileItsPopUpShowsTheEntryStaysDown) {
  UseTestPopup();
  // The down fill is flat, so one pixel tells the down state.
  Panel->SetItemColorHot(0x00C000);
  Panel->SetItemColorDown(0x0000FF);
  Panel->SetItemColorDownTo(clNone);
  Drop();
  const TRect ar = Panel->AddAndRemoveItem().BRect();
  MoveMouse(OnScreen(ar));
  ASSERT_TRUE(PumpUntil([&] { return Popup && Popup->Visible(); }));
  // A leave message clears hot. Down holds while the pop-up is still visible, and hiding the
  // pop-up clears it.
  Panel->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(Panel));
  EXPECT_FALSE(Panel->AddAndRemoveHot());
  EXPECT_TRUE(Panel->AddAndRemoveDown());  // its pop-up is still up
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(Panel));
  EXPECT_EQ(PixelAt(bmp.get(), ar.left + 2, ar.top + 2), 0x0000FF);
  Popup->Hide();
  EXPECT_FALSE(Panel->AddAndRemoveDown());
}

// ---------------------------------------------------------------------------
// Add or Remove Buttons

TEST_F(Selector, HoveringAddOrRemoveListsTheToolBarsItemsBesideTheEntry) {
  UseTestPopup();
  // Four toolbar items: a captioned button, a separator, a hidden glow button, and a panel known
  // only by its name.
  auto* cut = new TAdvToolBarButton(Form);
  cut->SetCaption(L"Cut");
  cut->SetAdvToolBar(Bar);
  auto* sep = new TAdvToolBarSeparator(Form);
  sep->SetAdvToolBar(Bar);
  auto* paste = new TAdvGlowButton(Form);
  paste->SetCaption(L"Paste");
  Bar->AddToolBarControl(paste);
  paste->SetVisible(false);
  auto* other = new TPanel(Form);
  other->SetName(L"Zoom");
  other->SetBounds(0, 0, 30, 20);
  Bar->AddToolBarControl(other);
  Drop();
  const TRect ar = Panel->AddAndRemoveItem().BRect();
  MoveMouse(OnScreen(ar));
  ASSERT_TRUE(PumpUntil([&] { return Popup && Popup->Visible(); }));
  EXPECT_TRUE(Panel->AddAndRemoveHot());
  EXPECT_TRUE(Panel->AddAndRemoveDown());
  // While the pop-up shows, the drop-down stops hiding on deactivation, so the pop-up can take the
  // activation without closing it.
  EXPECT_FALSE(Window->HideOnDeActivate());
  EXPECT_EQ(Popup->ToolBar, Bar);
  EXPECT_EQ(Popup->FilledToolBar, Bar);
  EXPECT_EQ(Popup->MenuStyler, Bar->CurrentToolBarStyler()->CurrentAdvMenuStyler());
  // The root caption is the toolbar's caption.
  EXPECT_EQ(Popup->RootCaption, L"Standard");
  EXPECT_EQ(Popup->BorderStyle(), TFormBorderStyle::bsNone);
  EXPECT_EQ(Popup->FormStyle(), TFormStyle::fsStayOnTop);
  // The toolbar's items in its order, separators left out.
  std::vector<std::pair<String, bool>> expected;
  // The expected order is read back from the toolbar, so the test does not depend on where
  // AddToolBarControl inserts. Checked follows visibility, and the panel appears under its name.
  for (int i = 0; i < Bar->ToolBarControlCount(); ++i) {
    TControl* c = Bar->ToolBarControls(i);
    if (c == cut) expected.push_back({L"Cut", true});
    if (c == paste) expected.push_back({L"Paste", false});
    if (c == other) expected.push_back({L"Zoom", true});
  }
  ASSERT_EQ(Popup->List.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Popup->List[i].Caption, expected[i].first);
    EXPECT_EQ(Popup->List[i].Checked, expected[i].second);
  }
  // At the entry's top-right corner.
  TPoint corner = Panel->ClientToScreen(TPoint(ar.right, ar.top));
  EXPECT_EQ(Popup->Left(), corner.x);
  EXPECT_EQ(Popup->Top(), corner.y);
  // Hovering again while it shows fills nothing anew.
  Panel->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(ar.left + 1, ar.top + 1));
  EXPECT_EQ(Popup->Fills, 1);
  // Its hiding gives the drop-down back its hide on deactivation.
  Popup->Hide();
  EXPECT_TRUE(Window->HideOnDeActivate());
  EXPECT_FALSE(Panel->AddAndRemoveDown());
  EXPECT_TRUE(Window->Visible());
}

TEST_F(Selector, ThePopUpOpensLeftOrHigherAtTheEdgesOfTheWorkArea) {
  UseTestPopup();
  TRect work = WorkArea();
  Panel->ArrangeControls();
  // The panel's size at rest. Each case moves the window with that size.
  int w = Panel->Width(), h = Panel->Height();
  // At the right edge a pop-up at the entry's right would pass the work area, so it opens 120 left
  // of the entry. At the bottom it is lifted so its top is at work.bottom - 90 - 2.
  struct Case {
    const char* Name;
    int X, Y;
    bool Left, Raised;
  } cases[] = {
      {"room on both sides", 100, 100, false, false},
      {"at the right edge", work.right - w - 20, 100, true, false},
      {"at the bottom", 100, work.bottom - h - 10, false, true},
      {"in the corner", work.right - w - 20, work.bottom - h - 10, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Window->SetBounds(c.X, c.Y, w, h);
    Panel->ShowAddRemovePopup();
    ASSERT_NE(Popup, nullptr);
    const TRect ar = Panel->AddAndRemoveItem().BRect();
    TPoint right = Panel->ClientToScreen(TPoint(ar.right, ar.top));
    TPoint left = Panel->ClientToScreen(TPoint(ar.left, ar.top));
    EXPECT_EQ(Popup->Left(), c.Left ? left.x - 120 : right.x);
    EXPECT_EQ(Popup->Top(), c.Raised ? work.bottom - 90 - 2 : right.y);
    Panel->HideAddRemovePopup();
    EXPECT_FALSE(Popup->Visible());
  }
  // One reset for each HideAddRemovePopup, over four cases.
  EXPECT_EQ(Popup->Resets, 4);
}

TEST_F(Selector, ThePopUpLosingTheActivationTakesTheDropDownWithIt) {
  UseTestPopup();
  Drop();
  MoveMouse(OnScreen(Panel->AddAndRemoveItem().BRect()));
  ASSERT_TRUE(PumpUntil([&] { return Popup && Popup->Visible(); }));
  // The panel handed the pop-up a deactivation handler. Calling it after the pop-up hides takes
  // the drop-down down and clears both entry states.
  ASSERT_TRUE(Popup->DeActivateHide);
  Popup->Hide();
  // As the pop-up's own hide tick calls it.
  InDispatchFrame(Popup, [&] { Popup->DeActivateHide(Popup); });
  EXPECT_FALSE(Window->Visible());
  EXPECT_FALSE(Panel->AddAndRemoveHot());
  EXPECT_FALSE(Panel->AddAndRemoveDown());
}

// The drop-down's hide handler frees it (its panel with it) as the pop-up's
// loss of the activation takes the drop-down along: the panel touches
// nothing of itself afterwards (its memory, really freed, would show a
// write to the heap check).
TEST_F(Selector, ADropDownFreedByItsHideAsThePopUpLosesTheActivationLeavesThePanelAlone) {
  UseTestPopup();
  Drop();
  MoveMouse(OnScreen(Panel->AddAndRemoveItem().BRect()));
  ASSERT_TRUE(PumpUntil([&] { return Popup && Popup->Visible(); }));
  ASSERT_TRUE(Popup->DeActivateHide);
  bool freed = false;
  // The hide handler frees the drop-down, and with it the panel, in the middle of the panel's own
  // handling.
  Window->OnHide = [&](TObject*) {
    Window->Free();
    freed = true;
  };
  Popup->Hide();
  InDispatchFrame(Popup, [&] { Popup->DeActivateHide(Popup); });
  EXPECT_TRUE(freed);
  // Nulled since they are freed. The pump then runs any queued messages, so a late touch would
  // show.
  Window = nullptr, Panel = nullptr, Popup = nullptr;
  PumpFor(20);
}

TEST_F(Selector, WithoutAPopUpMakerHoveringOnlyMarksTheEntry) {
  Drop();
  MoveMouse(OnScreen(Panel->AddAndRemoveItem().BRect()));
  // Without a maker the hover still marks the entry hot, but no pop-up exists and the drop-down
  // keeps hiding on deactivation.
  ASSERT_TRUE(PumpUntil([&] { return Panel->AddAndRemoveHot(); }));
  EXPECT_EQ(Panel->AddRemovePopup(), nullptr);
  EXPECT_TRUE(Window->HideOnDeActivate());
  // A hidden entry opens nothing even with a maker.
  UseTestPopup();
  Panel->SetShowAddAndRemoveBtn(false);
  Panel->ShowAddRemovePopup();
  EXPECT_EQ(Popup, nullptr);
}

// ---------------------------------------------------------------------------
// Options: the customize window

struct CustomizeSelector : Selector {
  TTestCustomizer* Customizer = nullptr;
  void SetUp() override {
    Selector::SetUp();
    // Owned by the form, so TearDown frees it. One 60 by 22 control puts the entries below a row.
    Customizer = new TTestCustomizer(Form);
    Panel->SetCustomizer(Customizer);
    Panel->AddControl(Block(Form, 60, 22));
  }
  // Hovers the options entry and waits until it is hot and its customize window shows. The
  // returned window can be null or hidden if the wait ran out, so callers assert.
  TOptionSelectorWindow* HoverOptions() {
    MoveMouse(OnScreen(Panel->OptionsItem().BRect()));
    PumpUntil([&] {
      return Panel->OptionsHot() && Panel->CustomizeOptionWindow() && Panel->CustomizeOptionWindow()->Visible();
    });
    return Panel->CustomizeOptionWindow();
  }
};

TEST_F(CustomizeSelector, HoveringOptionsShowsTheCustomizeEntryBesideIt) {
  Customizer->Word = L"Anpassen";
  Drop();
  TOptionSelectorWindow* w = HoverOptions();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Visible());
  TCustomizeOption* entry = Panel->CustomizeOptionPanel();
  // The entry's text is the customizer's word, a space, then the toolbar caption.
  EXPECT_EQ(entry->CustomizeText(), L"Anpassen Standard");
  EXPECT_EQ(w->OptionsPanel(), entry);
  EXPECT_EQ(w->Parent(), Bar);
  EXPECT_EQ(w->Owner(), Panel);
  EXPECT_EQ(entry->AdvToolBar(), Bar);
  TBitmap probe(1, 1);
  probe.Canvas()->Font()->Assign(entry->Font());
  // The entry is 25 high and its text width plus 6 plus 12 wide, and its window takes the same
  // size.
  EXPECT_EQ(entry->Height(), 25);
  EXPECT_EQ(entry->Width(), probe.Canvas()->TextWidth(L"Anpassen Standard") + 6 + 12);
  EXPECT_EQ(w->Width(), entry->Width());
  EXPECT_EQ(w->Height(), 25);
  const TRect op = Panel->OptionsItem().BRect();
  TPoint corner = Panel->ClientToScreen(TPoint(op.right, op.top));
  EXPECT_EQ(w->Left(), corner.x);
  EXPECT_EQ(w->Top(), corner.y);
  EXPECT_TRUE(Panel->OptionsHot());
  EXPECT_TRUE(Window->Visible());
  // With no options menu set, the customize window opens without stopping the drop-down's hide on
  // deactivation or starting the menu timer.
  EXPECT_TRUE(Window->HideOnDeActivate());
  EXPECT_FALSE(Panel->MenuTimer()->Enabled());
}

// A panel that lies on a form of its own, in no drop-down: the customize
// entry opens beside it all the same, and no drop-down is told to hide on
// deactivation again.
TEST_F(CustomizeSelector, APanelInNoDropDownOpensTheCustomizeEntryToo) {
  // Reparented onto the form, so no drop-down window holds the panel.
  Panel->SetParent(Form);
  Panel->ArrangeControls();
  Form->Show();
  Panel->ShowCustomizeOptions();
  TOptionSelectorWindow* w = Panel->CustomizeOptionWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Visible());
}

// A customize entry that the program frees (its click's code) is forgotten:
// the panel touches it no more and makes a new one when it next shows the
// options.
TEST_F(CustomizeSelector, ACustomizeEntryThatTheProgramFreesIsForgottenAndMadeAgain) {
  Panel->SetParent(Form);
  Panel->ArrangeControls();
  Form->Show();
  Panel->ShowCustomizeOptions();
  TCustomizeOption* entry = Panel->CustomizeOptionPanel();
  ASSERT_NE(entry, nullptr);
  // The panel must drop its entry the moment it is freed and build a new one on the next show. The
  // watched block must report no faults.
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce once;
    entry->Free();
    EXPECT_EQ(Panel->CustomizeOptionPanel(), nullptr);
    Panel->ShowCustomizeOptions();
    PumpFor(10);
  });
  EXPECT_EQ(after.Faults, 0);
  TCustomizeOption* again = Panel->CustomizeOptionPanel();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Parent(), Panel->CustomizeOptionWindow());
  EXPECT_EQ(Panel->CustomizeOptionWindow()->OptionsPanel(), again);
  EXPECT_TRUE(Panel->CustomizeOptionWindow()->Visible());
}

TEST_F(CustomizeSelector, NearTheMonitorsRightEdgeTheCustomizeEntryOpensToTheLeft) {
  Panel->ArrangeControls();
  Window->SetWindowSize();
  int right = Screen->Width();
  // The drop-down ends 10 pixels from the screen's right edge, too close for the customize window.
  // It therefore opens with its right side at the options entry's left.
  Window->SetBounds(right - Window->Width() - 10, 100, Window->Width(), Window->Height());
  Window->Show();
  Panel->ShowCustomizeOptions();
  TOptionSelectorWindow* w = Panel->CustomizeOptionWindow();
  ASSERT_TRUE(w && w->Visible());
  const TRect op = Panel->OptionsItem().BRect();
  TPoint left = Panel->ClientToScreen(TPoint(op.left - w->Width(), op.top));
  EXPECT_EQ(w->Left(), left.x);
  EXPECT_EQ(w->Top(), left.y);
}

TEST_F(CustomizeSelector, MovingUpIntoTheControlsOrOntoAddOrRemoveClosesTheCustomizeEntryOnly) {
  UseTestPopup();
  Drop();
  const TRect op = Panel->OptionsItem().BRect();
  // A move up to 4 pixels above the options entry still keeps the customize window. Five or more,
  // or a move onto add-or-remove, closes it while the drop-down stays.
  struct Case {
    const char* Name;
    int Y;  // panel client y of the move off the Options entry
    bool Closes;
  } cases[] = {
      {"just above the entry", op.top - 2, false},
      {"four pixels above", op.top - 4, false},
      {"up into the controls", op.top - 5, true},
      {"onto Add or Remove", Panel->AddAndRemoveItem().BRect().top + 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOptionSelectorWindow* w = HoverOptions();
    ASSERT_TRUE(w && w->Visible() && Panel->OptionsHot());
    MoveMouse(Panel->ClientToScreen(TPoint(op.left + 10, c.Y)));
    ASSERT_TRUE(PumpUntil([&] { return !Panel->OptionsHot(); }));
    PumpFor(10);
    EXPECT_EQ(!w->Visible(), c.Closes);
    EXPECT_TRUE(Window->Visible());
  }
}

TEST_F(CustomizeSelector, OnceTheCustomizeEntryClosesAClickElsewhereStillClosesTheDropDown) {
  // The customize window held the activation; closing it from the panel
  // gives it back to the drop-down, which then hides when left.
  Drop();
  TOptionSelectorWindow* w = HoverOptions();
  ASSERT_TRUE(w && w->Visible());
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == w->Handle(); }));
  const TRect op = Panel->OptionsItem().BRect();
  // Six pixels above the entry, past the 4-pixel allowance, closes the customize window and gives
  // the activation back to the drop-down.
  MoveMouse(Panel->ClientToScreen(TPoint(op.left + 10, op.top - 6)));
  ASSERT_TRUE(PumpUntil([&] { return !w->Visible(); }));
  EXPECT_TRUE(Window->Visible());
  EXPECT_EQ(GetActiveWindow(), Window->Handle());
  ClickAt(Form->ClientToScreen(TPoint(500, 300)));
  EXPECT_TRUE(PumpUntil([&] { return !Window->Visible(); }));
}

TEST_F(CustomizeSelector, ClickingTheCustomizeEntryClosesTheDropDownAndOpensTheCustomizer) {
  Drop();
  TOptionSelectorWindow* w = HoverOptions();
  ASSERT_TRUE(w && w->Visible());
  TCustomizeOption* entry = Panel->CustomizeOptionPanel();
  // Aims at the middle of the entry's button rectangle. The entry must be hot before the click
  // counts.
  TPoint p = entry->ClientToScreen(Middle(entry->GetButtonRect()));
  MoveMouse(p);
  ASSERT_TRUE(PumpUntil([&] { return entry->Hot(); }));
  ClickAt(p);
  ASSERT_TRUE(PumpUntil([&] { return !Customizer->Shown.empty(); }));
  // The customizer is shown once, for this toolbar. Both windows have hidden and the entry's
  // states are cleared.
  EXPECT_EQ(Customizer->Shown, std::vector<TAdvCustomToolBar*>{Bar});
  EXPECT_FALSE(w->Visible());
  EXPECT_FALSE(Window->Visible());
  EXPECT_FALSE(entry->Hot());
  EXPECT_FALSE(entry->Down());
}

TEST_F(CustomizeSelector, TheCustomizeEntryPaintsInTheStylersButtonOrMenuColours) {
  Panel->ArrangeControls();
  Panel->ShowCustomizeOptions();
  TCustomizeOption* entry = Panel->CustomizeOptionPanel();
  ASSERT_NE(entry, nullptr);
  TCustomAdvToolBarStyler* s = Bar->CurrentToolBarStyler();
  AdvToolBar::TButtonAppearance* a = s->ButtonAppearance();
  a->SetColorDown(0x0000FF);
  a->SetColorDownTo(clNone);
  a->SetCaptionTextColor(0x000080);
  auto* menuStyler = new TAdvMenuOfficeStyler(Form);
  menuStyler->RootItem()->SetSelectedColor(0, 0x808000);
  menuStyler->RootItem()->SetSelectedColor(1, clNone);
  auto* mainMenu = new TMainMenu(Form);
  const TColor face = 0xF7F8F9;
  // The button rectangle in the entry's client coordinates, shared by the moves, the release and
  // the pixel checks.
  TRect r = entry->GetButtonRect();
  // The pointer over the entry marks it hot and down together.
  struct Case {
    const char* Name;
    bool MenuBar, Over;
    TColor Inside;
  } cases[] = {
      {"idle", false, false, face},
      {"pointed at", false, true, 0x0000FF},
      {"menu bar, idle", true, false, face},
      {"menu bar, pointed at", true, true, 0x808000},
  };
  // A plain toolbar fills with the button down colour, a menu bar with the menu styler's first
  // selected colour.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    s->SetAdvMenuStyler(c.MenuBar ? menuStyler : nullptr);
    Bar->SetMenuBar(c.MenuBar ? mainMenu : nullptr);
    // A leave message resets the entry, so each case starts idle.
    entry->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_FALSE(entry->Hot() || entry->Down());
    if (c.Over) entry->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 2, r.top + 2));
    EXPECT_EQ(entry->Hot(), c.Over);
    EXPECT_EQ(entry->Down(), c.Over);
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(entry));
    EXPECT_EQ(PixelAt(bmp.get(), r.left + 2, r.top + 2), c.Inside);
    // Whenever the entry is filled, its frame is black.
    if (c.Inside != face) { EXPECT_EQ(PixelAt(bmp.get(), r.left, r.top + 4), clBlack); }
    if (c.Over) {
      // Released outside: nothing opens.
      entry->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r.right + 20, r.top + 2));
      EXPECT_TRUE(Customizer->Shown.empty());
    }
  }
  // Restores the styler and the menu bar, so the toolbar holds none of this test's objects
  // afterwards.
  s->SetAdvMenuStyler(nullptr);
  Bar->SetMenuBar(nullptr);
}

// ---------------------------------------------------------------------------
// Options: the options menu

struct MenuSelector : Selector {
  TAdvPopupMenu* Menu = nullptr;
  void SetUp() override {
    Selector::SetUp();
    Menu = new TAdvPopupMenu(Form);
    // Two plain items, so the menu has something to open with.
    for (const wchar_t* text : {L"Reset toolbar", L"Lock"}) {
      auto* item = new TMenuItem(Menu);
      item->SetCaption(text);
      Menu->Items()->Add(item);
    }
    Panel->SetOptionsMenu(Menu);
  }
};

TEST_F(MenuSelector, MovingOntoAddOrRemoveWhileTheMenuIsOpenClosesItAndKeepsTheDropDown) {
  UseTestPopup();
  Drop();
  const TRect ar = Panel->AddAndRemoveItem().BRect();
  bool timerRan = false;
  // The hook's callback runs while the menu is open. It notes whether the panel's menu timer runs,
  // then puts the pointer onto add-or-remove.
  TMenuIdleHook hook([&](HWND) {
    timerRan = Panel->MenuTimer()->Enabled();
    // The pointer goes to "Add or Remove Buttons": the panel's own click
    // ends the menu.
    SetCursorPos(OnScreen(ar).x, OnScreen(ar).y);
  });
  MoveMouse(OnScreen(Panel->OptionsItem().BRect()));
  ASSERT_TRUE(PumpUntil([&] { return hook.Ran() && !Panel->OptionsHot(); }));
  EXPECT_FALSE(hook.TimedOut());
  EXPECT_TRUE(timerRan);
  // Once the menu has ended, the timer is off and the options entry is neither hot nor down.
  EXPECT_FALSE(Panel->MenuTimer()->Enabled());
  EXPECT_FALSE(Panel->OptionsDown());
  // The next move over the entry opens its pop-up; the drop-down stays.
  MoveMouse(Panel->ClientToScreen(TPoint(ar.left + 4, ar.top + 4)));
  ASSERT_TRUE(PumpUntil([&] { return Popup && Popup->Visible(); }));
  EXPECT_TRUE(Window->Visible());
  EXPECT_TRUE(Panel->AddAndRemoveDown());
}

// The options menu's OnPopup handler frees the toolbar (its drop-down and
// panel with it) as the panel's hover opens the menu: the panel touches
// none of them once the menu returns. The freed timer and window are
// really freed, so a touch shows to the heap check.
TEST_F(MenuSelector, AMenuHandlerThatFreesTheToolBarLeavesThePanelAlone) {
  Drop();
  bool freed = false;
  // Freeing the bar takes the drop-down and the panel with it, while the panel is opening the
  // menu.
  Menu->OnPopup = [&](TObject*) {
    Bar->Free();
    freed = true;
  };
  // Ends the menu as soon as it is up, so control returns to the panel's hover at once.
  TMenuIdleHook hook([&](HWND) { EndMenu(); });
  MoveMouse(OnScreen(Panel->OptionsItem().BRect()));
  EXPECT_TRUE(PumpUntil([&] { return freed; }));
  PumpFor(30);
  // Nulled since all three are freed.
  Bar = nullptr, Window = nullptr, Panel = nullptr;
}

// The options menu's OnPopup handler frees the panel alone, as the panel's
// hover opens the menu: its drop-down window lives on and hides on
// deactivation again once the menu returns, while nothing of the freed
// panel runs any more.
TEST_F(MenuSelector, AMenuHandlerThatFreesThePanelLetsItsDropDownHideAgain) {
  Drop();
  bool freed = false;
  Menu->OnPopup = [&](TObject*) {
    Panel->Free();
    freed = true;
  };
  TMenuIdleHook hook([&](HWND) { EndMenu(); });
  // From elsewhere onto the entry: a pointer already resting there would
  // bring no move.
  MoveMouse(Panel->ClientToScreen(TPoint(2, Panel->Height() - 2)));
  PumpFor(10);
  MoveMouse(OnScreen(Panel->OptionsItem().BRect()));
  EXPECT_TRUE(PumpUntil([&] { return freed; }));
  PumpFor(30);
  Panel = nullptr;
  EXPECT_TRUE(hook.Ran());
  // The window has forgotten the freed panel and hides on deactivation again.
  EXPECT_EQ(Window->OptionsPanel(), nullptr);
  EXPECT_TRUE(Window->HideOnDeActivate());
}

TEST_F(MenuSelector, AMenuClosedElsewhereTakesTheDropDownWithIt) {
  Drop();
  bool held = false;
  // While the menu is open the drop-down does not hide on deactivation. The callback records that
  // and ends the menu from outside the panel.
  TMenuIdleHook hook([&](HWND) {
    held = !Window->HideOnDeActivate();
    EndMenu();
  });
  MoveMouse(OnScreen(Panel->OptionsItem().BRect()));
  ASSERT_TRUE(PumpUntil([&] { return hook.Ran() && !Window->Visible(); }));
  EXPECT_FALSE(hook.TimedOut());
  EXPECT_TRUE(held);
  EXPECT_TRUE(Window->HideOnDeActivate());
  EXPECT_FALSE(Panel->OptionsHot());
}

TEST_F(MenuSelector, NearTheRightEdgeTheMenuOpensLeftOfTheEntry) {
  // Without add-or-remove, the options entry is the only one. The drop-down sits 5 pixels from the
  // screen's right edge.
  Panel->SetShowAddAndRemoveBtn(false);
  Panel->ArrangeControls();
  Window->SetWindowSize();
  int right = Screen->Width();
  Window->SetBounds(right - Window->Width() - 5, 100, Window->Width(), Window->Height());
  Window->Show();
  PumpFor(10);
  TRect placed;
  // The callback gets the menu's window, keeps its screen rectangle and ends the menu, so the
  // result is ready once ShowCustomizeOptions returns.
  TMenuIdleHook hook([&](HWND MenuWindow) {
    RECT r{};
    GetWindowRect(MenuWindow, &r);
    placed = TRect(r.left, r.top, r.right, r.bottom);
    EndMenu();
  });
  Panel->ShowCustomizeOptions();
  EXPECT_TRUE(hook.Ran());
  EXPECT_FALSE(hook.TimedOut());
  // Left of the entry, at its top (the styled menu lifts its window by its
  // frame).
  const TRect op = Panel->OptionsItem().BRect();
  EXPECT_LT(placed.left, Panel->ClientToScreen(TPoint(0, 0)).x);
  EXPECT_LE(placed.right, Panel->ClientToScreen(TPoint(op.left, 0)).x);
  EXPECT_NEAR(placed.top, Panel->ClientToScreen(TPoint(0, op.top)).y, 3);
}

// The options menu closes and the drop-down hides, and its hide handler
// frees it (its panel with it): the panel touches nothing of itself on the
// way out of the options.
TEST_F(MenuSelector, ADropDownFreedByItsHideAsTheMenuClosesLeavesThePanelAlone) {
  // Only the options entry shows, so ShowCustomizeOptions opens the options menu.
  Panel->SetShowAddAndRemoveBtn(false);
  Drop();
  bool freed = false;
  // The hide handler frees the drop-down, and so the panel, as the menu's closing hides it.
  Window->OnHide = [&](TObject*) {
    Window->Free();
    freed = true;
  };
  TMenuIdleHook hook([&](HWND) { EndMenu(); });
  Panel->ShowCustomizeOptions();
  EXPECT_TRUE(hook.Ran());
  EXPECT_TRUE(freed);
  Window = nullptr, Panel = nullptr;
  PumpFor(20);
}

// ---------------------------------------------------------------------------
// In a quick access toolbar's overflow

TEST_F(Selector, TheQuickAccessToolBarPurgesItsListWhenTheOverflowChanges) {
  // A quick access toolbar double that counts its purges and the children they remove.
  auto* qat = new TTestQuickAccessToolBar(Form);
  qat->SetParent(Form);
  auto* window = TOptionSelectorWindow::CreateDropDown(qat, qat, 10, 10, nullptr);
  auto* panel = new TControlSelectorPanel(window);
  panel->SetParent(window);
  // The panel is set as the toolbar's overflow, so changes to its list reach the toolbar.
  qat->Overflow = panel;
  TControl* a = Block(Form, 20, 20);
  panel->AddControl(a);
  // Each add, and each leaving, purges once.
  EXPECT_EQ(qat->Purges, 1);
  // Taken back: purged once it has left.
  a->SetParent(qat);
  EXPECT_EQ(qat->Purges, 2);
  EXPECT_EQ(qat->PurgedChildren, 0);
  // While the toolbar is repositioning, neither adding nor taking back purges.
  qat->Repositioning = true;
  panel->AddControl(a);
  a->SetParent(qat);
  EXPECT_EQ(qat->Purges, 2);
}

}  // namespace
