// The pager's keyboard, driven by real key input: ALT and F10 open the tab
// key tips, typed tips select tabs (keypad digits, Shift and function keys
// handled as keys, not as characters), every tip sits at its tab, one tip
// acts once, CTRL+F1 collapses and expands, ALT+letter and the wheel
// select tabs; where the focus goes when the key tips end, and when the
// wheel leaves the tabs alone.
#include <vector>

#include "base/StdCtrls.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/buttons/ShortCutHint.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"

namespace {

BYTE Scan(WORD Key) { return static_cast<BYTE>(MapVirtualKeyW(Key, MAPVK_VK_TO_VSC)); }
void KeyDown(WORD Key) { keybd_event(static_cast<BYTE>(Key), Scan(Key), 0, 0); }
void KeyUp(WORD Key) { keybd_event(static_cast<BYTE>(Key), Scan(Key), KEYEVENTF_KEYUP, 0); }

// An application button as the pager finds it among its children.
class TAdvShapeButton : public TCustomControl, public IApplicationButtonKeyTip {
  VANTREL_CLASS(TAdvShapeButton)
 public:
  using TCustomControl::TCustomControl;
  String Tip;
  int Clicks = 0;
  std::vector<LPARAM> TipMessages;
  String AppButtonShortCutHint() override { return Tip; }
  void AppButtonKeyTipClick() override { ++Clicks; }
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == 45104) TipMessages.push_back(Message.LParam);
    TCustomControl::Dispatch(Message);
  }
};

struct KeysFixture : PagerFixture {
  void SetUp() override {
    PagerFixture::SetUp();
    for (const wchar_t* c : {L"Home", L"&Insert", L"Layout", L"View"}) AddPage(c);
    SetTips({L"H", L"N", L"R", L"1"});
    Pager->SetActivePageIndex(0);
    PumpFor(10);
    ASSERT_EQ(TAdvToolBarPager::HookPager(), Pager);
    ASSERT_TRUE(FocusForInput(Form, Pager));
  }
  void SetTips(std::vector<const wchar_t*> Tips) {
    for (int i = 0; i < Pager->AdvPageCount(); ++i) Pager->AdvPages(i)->SetShortCutHint(Tips[i]);
  }
  // ALT pressed and released alone: the tab key tips open.
  bool TapAlt() {
    PressKey(VK_MENU);
    return PumpUntil([&] { return Pager->TabShortCutHintShowing(); }, 3000);
  }
  void Type(const std::vector<WORD>& Keys) {
    for (WORD k : Keys) {
      if (k == VK_SHIFT) {
        KeyDown(VK_SHIFT);
        PumpFor(20);
        continue;
      }
      PressKey(k);
      PumpFor(30);
    }
    if (GetKeyState(VK_SHIFT) < 0) KeyUp(VK_SHIFT);
    PumpFor(20);
  }
};

}  // namespace

TEST_F(KeysFixture, TypedKeyTipsSelectTabsByCharacterNotByKeyCode) {
  struct Case {
    std::vector<const wchar_t*> Tips;
    std::vector<WORD> Keys;
    int Active;
    bool StillShowing;
  };
  const Case cases[] = {
      {{L"H", L"N", L"R", L"1"}, {'N'}, 1, false},
      {{L"H", L"N", L"R", L"1"}, {VK_SHIFT, 'R'}, 2, false},  // Shift types nothing
      {{L"H", L"N", L"R", L"1"}, {VK_F3}, 0, true},           // F3's code is that of "r"
      {{L"H", L"N", L"R", L"1"}, {VK_F3, 'R'}, 2, false},
      {{L"H", L"N", L"R", L"1"}, {VK_NUMPAD1}, 3, false},     // keypad digits are digits
      {{L"H", L"N", L"R", L"1"}, {'Z'}, 0, false},            // no tip left
      {{L"FA", L"F", L"R", L"1"}, {'F'}, 1, false},           // the whole tip wins
      {{L"FA", L"FB", L"R", L"1"}, {'F'}, 0, true},           // both still possible
      {{L"FA", L"FB", L"R", L"1"}, {'F', 'B'}, 1, false},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    Pager->HideShortCutHint();
    Pager->SetActivePageIndex(0);
    SetTips(c.Tips);
    ASSERT_TRUE(FocusForInput(Form, Pager)) << n;
    ASSERT_TRUE(TapAlt()) << n;
    EXPECT_GE(Pager->ShortCutHintWindowCount(), 4) << n;
    Type(c.Keys);
    EXPECT_EQ(Pager->ActivePageIndex(), c.Active) << n;
    EXPECT_EQ(Pager->TabShortCutHintShowing(), c.StillShowing) << n;
  }
}

TEST_F(KeysFixture, AKeyTipThatMatchesIsToldToTheChildrenFollowingTheRibbon) {
  auto* child = new TRibbonFollower(Form);
  child->SetParent(Pager);
  child->SetVisible(false);
  // Each case: the tips, the keys typed, whether the children are told.
  struct Case {
    std::vector<const wchar_t*> Tips;
    std::vector<WORD> Keys;
    bool Told;
  } cases[] = {
      {{L"H", L"N", L"R", L"1"}, {'N'}, true},           // a tab's tip
      {{L"FA", L"FB", L"R", L"1"}, {'F'}, true},         // a tip begun
      {{L"H", L"N", L"R", L"1"}, {'Z'}, false},          // no tip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys[0]);
    Pager->HideShortCutHint();
    Pager->SetActivePageIndex(0);
    SetTips(c.Tips);
    ASSERT_TRUE(FocusForInput(Form, Pager));
    ASSERT_TRUE(TapAlt());
    child->Acted = 0;
    Type(c.Keys);
    EXPECT_EQ(child->Acted, c.Told ? 1 : 0);
  }
  Pager->HideShortCutHint();
}

TEST_F(KeysFixture, AltHeldOpensTheTipsWhileHeldAndASecondAltClosesThem) {
  KeyDown(VK_MENU);
  ASSERT_TRUE(PumpUntil([&] { return Pager->TabShortCutHintShowing(); }, 3000));
  EXPECT_LT(GetKeyState(VK_MENU), 0);
  KeyUp(VK_MENU);
  PumpFor(50);
  ASSERT_TRUE(Pager->TabShortCutHintShowing());
  // The release did not put the form into its window menu: typing still
  // reaches the tips.
  Type({'N'});
  EXPECT_EQ(Pager->ActivePageIndex(), 1);

  ASSERT_TRUE(TapAlt());
  PressKey(VK_MENU);
  ASSERT_TRUE(PumpUntil([&] { return !Pager->TabShortCutHintShowing(); }, 3000));
  Type({'R'});
  EXPECT_EQ(Pager->ActivePageIndex(), 1);

  // F10 alone opens them too; ALT with a letter never does.
  PressKey(VK_F10);
  ASSERT_TRUE(PumpUntil([&] { return Pager->TabShortCutHintShowing(); }, 3000));
  Pager->HideShortCutHint();
}

TEST_F(KeysFixture, AltWithALetterSelectsTheTabOfThatAcceleratorWithoutTips) {
  KeyDown(VK_MENU);
  PressKey('I');
  KeyUp(VK_MENU);
  ASSERT_TRUE(PumpUntil([&] { return Pager->ActivePageIndex() == 1; }, 3000));
  PumpFor(150);
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
}

TEST_F(KeysFixture, EveryTabKeyTipSitsAtItsTab) {
  Pager->AdvPages(1)->SetShortCutHintPos(TShortCutHintPos::shpAuto);
  Pager->AdvPages(2)->SetShortCutHintPos(TShortCutHintPos::shpTop);
  ASSERT_TRUE(TapAlt());
  for (int i = 0; i < Pager->AdvPageCount(); ++i) {
    TShortCutHintWindow* w = Pager->AdvPages(i)->ShortCutHintWindow();
    ASSERT_NE(w, nullptr) << i;
    ASSERT_TRUE(w->Visible()) << i;
    TRect tab = Pager->GetTabRect(i);
    TPoint tl = Pager->ClientToScreen(TPoint(tab.left, tab.top));
    int centre = w->Left() + w->Width() / 2;
    EXPECT_GE(centre, tl.x) << i;
    EXPECT_LE(centre, tl.x + tab.Width()) << i;
    EXPECT_GE(w->Top() + w->Height(), tl.y) << i;
    EXPECT_LE(w->Top(), tl.y + tab.Height()) << i;
  }
  Pager->HideShortCutHint();
  EXPECT_EQ(Pager->ShortCutHintWindowCount(), 0);
}

TEST_F(KeysFixture, OneKeyTipActsOnceAndTheApplicationButtonOnlyForItsOwn) {
  auto* button = new TAdvShapeButton(Form);
  button->SetParent(Pager);
  button->SetBounds(2, 2, 30, 30);
  ASSERT_EQ(Pager->FindApplicationButton(), button);
  ASSERT_TRUE(FocusForInput(Form, Pager));

  button->Tip = L"N";  // the same as the Insert tab's
  ASSERT_TRUE(TapAlt());
  EXPECT_EQ(button->TipMessages, (std::vector<LPARAM>{1}));
  Type({'N'});
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_EQ(button->Clicks, 0);

  button->Tip = L"F";
  Pager->SetActivePageIndex(0);
  ASSERT_TRUE(FocusForInput(Form, Pager));
  ASSERT_TRUE(TapAlt());
  Type({'F'});
  EXPECT_EQ(button->Clicks, 1);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
}

TEST_F(KeysFixture, CtrlF1TogglesOncePerPressAndOnlyWithoutShiftOrAlt) {
  KeyDown(VK_CONTROL);
  KeyDown(VK_F1);
  KeyDown(VK_F1);  // held: the repeat does not toggle again
  KeyUp(VK_F1);
  KeyUp(VK_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return !Pager->Expanded(); }, 3000));
  PumpFor(50);
  EXPECT_FALSE(Pager->Expanded());

  KeyDown(VK_CONTROL);
  PressKey(VK_F1, true);
  KeyUp(VK_CONTROL);
  PumpFor(100);
  EXPECT_FALSE(Pager->Expanded());

  KeyDown(VK_CONTROL);
  PressKey(VK_F1);
  KeyUp(VK_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return Pager->Expanded(); }, 3000));
}

TEST_F(KeysFixture, TheWheelOverTheTabsStepsThroughEnabledTabsAndStopsAtTheEnds) {
  Pager->AdvPages(1)->SetTabEnabled(false);
  TRect tab = Pager->GetTabRect(0);
  TPoint p = Pager->ClientToScreen(TPoint(tab.left + 5, tab.top + 5));
  SetCursorPos(p.x, p.y);
  auto wheel = [&](int Delta, int Expected) {
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(Delta), 0);
    return PumpUntil([&] { return Pager->ActivePageIndex() == Expected; }, 3000);
  };
  EXPECT_TRUE(wheel(-WHEEL_DELTA, 2));
  EXPECT_TRUE(wheel(-WHEEL_DELTA, 3));
  mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
  PumpFor(100);
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
  EXPECT_TRUE(wheel(WHEEL_DELTA, 2));
  EXPECT_TRUE(wheel(WHEEL_DELTA, 0));
  // Off, or on a collapsed ribbon, the wheel does nothing.
  Pager->SetEnableWheel(false);
  mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
  PumpFor(100);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
}

namespace {

// Two pages with one group each; the Insert page's group holds buttons
// with key tips.
struct GroupTipsFixture : KeysFixture {
  TAdvGlowButton* First = nullptr;
  int Clicks = 0, OtherClicks = 0;
  void SetUp() override {
    KeysFixture::SetUp();
    Pager->AdvPages(0)->CreateAdvToolBar();
    TAdvToolBar* group = Pager->AdvPages(1)->CreateAdvToolBar();
    First = NewButton(group, L"PA", &Clicks);
    NewButton(group, L"PB", &OtherClicks);
    PumpFor(20);
  }
  TAdvGlowButton* NewButton(TAdvToolBar* Group, const wchar_t* Tip, int* Count) {
    auto* b = new TAdvGlowButton(Form);
    b->SetBounds(0, 0, 40, 22);
    b->SetShortCutHint(Tip);
    b->SetParent(Group);
    b->OnClick = [Count](TObject*) { ++*Count; };
    return b;
  }
  TAdvPage* Insert() const { return Pager->AdvPages(1); }
  // From the tab key tips down to the group key tips of the Insert page.
  void OpenGroupTips() {
    ASSERT_TRUE(TapAlt());
    Type({'N'});
    ASSERT_EQ(Pager->ActivePageIndex(), 1);
    ASSERT_TRUE(Insert()->ToolBarShortCutShowing());
    ASSERT_FALSE(Pager->TabShortCutHintShowing());
  }
};

}  // namespace

TEST_F(GroupTipsFixture, TypedGroupKeyTipsCollectOnThePageAndClickTheMatchingButton) {
  struct Case {
    std::vector<WORD> Keys;
    int Clicks, OtherClicks;
    bool StillShowing;
  };
  const Case cases[] = {
      {{'P'}, 0, 0, true},          // a partial tip waits
      {{'P', 'A'}, 1, 0, false},
      {{'P', 'B'}, 0, 1, false},
      {{'P', VK_F1}, 0, 0, false},  // no character: the mode ends
      {{'Z'}, 0, 0, false},         // no tip starts so
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    Clicks = OtherClicks = 0;
    Pager->HideShortCutHint();
    Pager->SetActivePageIndex(0);
    ASSERT_TRUE(FocusForInput(Form, Pager)) << n;
    OpenGroupTips();
    Type(c.Keys);
    EXPECT_EQ(Clicks, c.Clicks) << n;
    EXPECT_EQ(OtherClicks, c.OtherClicks) << n;
    EXPECT_EQ(Insert()->ToolBarShortCutShowing(), c.StillShowing) << n;
  }
}

TEST_F(GroupTipsFixture, EscapeInTheGroupTipsGoesBackToTheTabTipsAndThePager) {
  OpenGroupTips();
  Type({'P'});
  ASSERT_TRUE(Insert()->ToolBarShortCutShowing());
  Pager->SetChangeByKeyPress(false);
  Type({VK_ESCAPE});
  EXPECT_FALSE(Insert()->ToolBarShortCutShowing());
  EXPECT_TRUE(Pager->TabShortCutHintShowing());
  EXPECT_TRUE(Pager->Focused());
  EXPECT_TRUE(Pager->ChangeByKeyPress());
  // The tab key tips start afresh: the Insert tab's own tip is typed again.
  Type({'H'});
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  EXPECT_EQ(Clicks + OtherClicks, 0);
}

TEST_F(GroupTipsFixture, OnACollapsedRibbonTheFloatingRibbonShowsTheGroupTipsAndEscapeClosesIt) {
  Pager->Collaps();
  PumpFor(20);
  ASSERT_TRUE(FocusForInput(Form, Pager));
  ASSERT_TRUE(TapAlt());
  Type({'N'});
  ASSERT_TRUE(Pager->FloatingRibbonShowing());
  TAdvPage* clone = Insert()->SelfClone();
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->ToolBarShortCutShowing());
  Type({VK_ESCAPE});
  EXPECT_TRUE(PumpUntil([&] { return !Pager->FloatingRibbonShowing(); }, 3000));
  EXPECT_EQ(Clicks + OtherClicks, 0);
  Pager->Expand();
}

namespace {

// Two edit fields below the ribbon, after the pager in the tab order, and a
// quick access toolbar with one button whose key tip is "Q".
struct FocusBackFixture : GroupTipsFixture {
  TEdit* EditA = nullptr;
  TEdit* EditB = nullptr;
  TAdvQuickAccessToolBar* Bar = nullptr;
  int QATClicks = 0;
  void SetUp() override {
    GroupTipsFixture::SetUp();
    EditA = NewEdit(10);
    EditB = NewEdit(200);
    Bar = new TAdvQuickAccessToolBar(Form);
    Bar->SetName(L"QAT");
    Bar->SetHeight(26);
    Bar->SetParent(Pager);
    auto* b = new TAdvGlowButton(Form);
    b->SetName(L"QATButton");
    b->SetAutoSize(false);
    b->SetBounds(1000, 0, 22, 22);
    b->SetShortCutHint(L"Q");
    b->OnClick = [this](TObject*) { ++QATClicks; };
    Bar->AddToolBarControl(b);
    PumpFor(20);
    ASSERT_EQ(b->Parent(), Bar);
  }
  TEdit* NewEdit(int Left) {
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    e->SetBounds(Left, Form->ClientHeight() - 30, 150, 24);
    return e;
  }
  // The window with the focus is the control's.
  bool HasFocus(TWinControl* C) const { return C->HandleAllocated() && GetFocus() == C->Handle(); }
};

}  // namespace

TEST_F(FocusBackFixture, AKeyTipThatClickedAButtonGivesTheFocusBackToTheControlThatHadItBeforeAlt) {
  struct Case {
    const wchar_t* Name;
    TEdit* Before;
    std::vector<WORD> Keys;  // after ALT
    int Clicks, OtherClicks, QATClicks;
  };
  const Case cases[] = {
      {L"group button, first edit", EditA, {'N', 'P', 'A'}, 1, 0, 0},
      {L"group button, second edit", EditB, {'N', 'P', 'B'}, 0, 1, 0},
      {L"quick access button, first edit", EditA, {'Q'}, 0, 0, 1},
      {L"quick access button, second edit", EditB, {'Q'}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Clicks = OtherClicks = QATClicks = 0;
    Pager->HideShortCutHint();
    Pager->SetActivePageIndex(0);
    ASSERT_TRUE(FocusForInput(Form, c.Before)) << c.Name;
    ASSERT_TRUE(TapAlt()) << c.Name;
    // The key tips have the focus while they show.
    EXPECT_TRUE(Pager->Focused()) << c.Name;
    Type(c.Keys);
    EXPECT_EQ(Clicks, c.Clicks) << c.Name;
    EXPECT_EQ(OtherClicks, c.OtherClicks) << c.Name;
    EXPECT_EQ(QATClicks, c.QATClicks) << c.Name;
    EXPECT_FALSE(Pager->TabShortCutHintShowing()) << c.Name;
    EXPECT_FALSE(Insert()->ToolBarShortCutShowing()) << c.Name;
    EXPECT_TRUE(HasFocus(c.Before)) << c.Name;
  }
}

TEST_F(FocusBackFixture, TheFocusStaysWhereItIsWhenItWasInThePagerOrHasLeftTheForm) {
  // ALT pressed while the pager had the focus: the clicked button keeps it.
  ASSERT_TRUE(FocusForInput(Form, Pager));
  ASSERT_TRUE(TapAlt());
  Type({'N', 'P', 'A'});
  ASSERT_EQ(Clicks, 1);
  EXPECT_TRUE(HasFocus(First));

  // The button's click takes the user to another window: the focus stays
  // there.
  TTypingWindow other;
  First->OnClick = [&](TObject*) {
    ++Clicks;
    other.Focus();
  };
  Pager->SetActivePageIndex(0);
  ASSERT_TRUE(FocusForInput(Form, EditA));
  ASSERT_TRUE(TapAlt());
  Type({'N', 'P', 'A'});
  ASSERT_EQ(Clicks, 2);
  EXPECT_TRUE(HasFocus(other.Edit()));
}

TEST_F(FocusBackFixture, EscapeLeavesTheKeyTipsForTheTabStopBeforeThePager) {
  // The pager is first in the tab order: the tab stop before it is the
  // last edit field, whichever control had the focus before ALT.
  for (TEdit* before : {EditB, EditA}) {
    Pager->HideShortCutHint();
    ASSERT_TRUE(FocusForInput(Form, before));
    ASSERT_TRUE(TapAlt());
    ASSERT_TRUE(Pager->Focused());
    Type({VK_ESCAPE});
    EXPECT_FALSE(Pager->TabShortCutHintShowing());
    EXPECT_TRUE(HasFocus(EditB)) << (before == EditA ? "first edit" : "second edit");
  }
  // From the group key tips: the first Escape goes back to the tab key
  // tips, the second leaves them.
  ASSERT_TRUE(FocusForInput(Form, EditB));
  OpenGroupTips();
  Type({VK_ESCAPE});
  ASSERT_TRUE(Pager->TabShortCutHintShowing());
  ASSERT_TRUE(Pager->Focused());
  Type({VK_ESCAPE});
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  EXPECT_TRUE(HasFocus(EditB));
  EXPECT_EQ(Clicks + OtherClicks + QATClicks, 0);
}

namespace {

// Counts the wheel messages the thread takes from its queue, before the
// pager's own hook sees them.
int gWheelMessages = 0;
HHOOK gWheelHook = nullptr;

LRESULT CALLBACK CountWheel(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HC_ACTION && WParam == PM_REMOVE && reinterpret_cast<MSG*>(LParam)->message == WM_MOUSEWHEEL)
    ++gWheelMessages;
  return CallNextHookEx(gWheelHook, Code, WParam, LParam);
}

struct WheelFixture : FocusBackFixture {
  void SetUp() override {
    FocusBackFixture::SetUp();
    gWheelMessages = 0;
    gWheelHook = SetWindowsHookExW(WH_GETMESSAGE, CountWheel, nullptr, GetCurrentThreadId());
    ASSERT_NE(gWheelHook, nullptr);
  }
  void TearDown() override {
    UnhookWindowsHookEx(gWheelHook);
    gWheelHook = nullptr;
    FocusBackFixture::TearDown();
  }
  // One notch toward the user over the first tab; true once the message
  // has been taken from the queue (and the pager's hook has seen it).
  bool WheelOverTheTabs() {
    TRect tab = Pager->GetTabRect(0);
    TPoint p = Pager->ClientToScreen(TPoint(tab.left + 5, tab.top + 5));
    SetCursorPos(p.x, p.y);
    int before = gWheelMessages;
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
    return PumpUntil([&] { return gWheelMessages > before; }, 3000);
  }
};

}  // namespace

TEST_F(WheelFixture, NonActiveMouseWheelOnFocusKeepsTheTabsWhileThePagerHasTheFocus) {
  enum TWhere { Pager_, Edit_, Group_ };
  struct Case {
    bool NonActive;
    TWhere Focus;
    bool Switches;
  };
  const Case cases[] = {
      {false, Pager_, true},  {true, Pager_, false},  // the pager focused
      {false, Edit_, true},   {true, Edit_, true},    // a control of the form outside the pager
      {false, Group_, false}, {true, Group_, false},  // a control inside the pager
  };
  TAdvToolBar* group = dynamic_cast<TAdvToolBar*>(Pager->AdvPages(0)->Controls(0));
  ASSERT_NE(group, nullptr);
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    Pager->SetNonActiveMouseWheelOnFocus(c.NonActive);
    Pager->SetActivePageIndex(0);
    TWinControl* focus = c.Focus == Pager_ ? static_cast<TWinControl*>(Pager)
                         : c.Focus == Edit_ ? static_cast<TWinControl*>(EditA)
                                            : static_cast<TWinControl*>(group);
    ASSERT_TRUE(FocusForInput(Form, focus)) << n;
    ASSERT_TRUE(WheelOverTheTabs()) << n;
    PumpFor(20);
    EXPECT_EQ(Pager->ActivePageIndex(), c.Switches ? 1 : 0) << n;
  }
}
