// The pager's keyboard, driven by real key input: ALT and F10 open the tab
// key tips, typed tips select tabs (keypad digits, Shift and function keys
// handled as keys, not as characters), every tip sits at its tab, one tip
// acts once, CTRL+F1 collapses and expands, ALT+letter and the wheel
// select tabs; where the focus goes when the key tips end, and when the
// wheel leaves the tabs alone; key tips in the floating ribbon (a command
// closes it, a compact group drops without closing it), what a key tip
// runs freeing its page or the pager itself, and two ribbon forms with a
// pager each; the thread's key hook leaving other messages alone.
#include <functional>
#include <vector>

#include "base/ExtCtrls.h"
#include "base/StdCtrls.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/buttons/ShortCutHint.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"
#include "ui/toolbar/ribbon/MinimizedRibbonWindow.h"
#include "ui/toolbar/ribbon/PagerHints.h"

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
  std::function<void()> OnKeyTipClick;
  std::vector<LPARAM> TipMessages;
  String AppButtonShortCutHint() override { return Tip; }
  void AppButtonKeyTipClick() override {
    ++Clicks;
    if (OnKeyTipClick) OnKeyTipClick();
  }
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

// The thread's hook sees every message retrieved; it looks for the pager a
// message is for only for keys, system characters and the wheel.
TEST_F(KeysFixture, TheKeyHookLooksForAPagerOnlyForTheMessagesItServes) {
  PumpFor(20);
  const int before = TAdvToolBarPager::HookPagerLookups();
  // Paints, real pointer moves over the tabs, timers and messages of the
  // program's own.
  Pager->Invalidate();
  Form->Invalidate();
  TRect tab = Pager->GetTabRect(1);
  PointerToScreen(Pager->ClientToScreen(TPoint(tab.left + 4, tab.top + 4)));
  PointerToScreen(Pager->ClientToScreen(TPoint(tab.left + 9, tab.top + 6)));
  bool ticked = false;
  auto* timer = new TTimer(Form);
  timer->SetInterval(1);
  timer->SetOnTimer([&](TObject*) { ticked = true; });
  for (UINT m : {WM_USER + 7, WM_NULL, WM_APP + 1}) PostMessageW(Form->Handle(), m, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return ticked; }));
  timer->SetEnabled(false);
  PumpFor(20);
  EXPECT_EQ(TAdvToolBarPager::HookPagerLookups(), before);
  // A key's release is looked at, for the form it was posted to.
  PostMessageW(Pager->Handle(), WM_KEYUP, 'Q', 0);
  PumpFor(20);
  EXPECT_EQ(TAdvToolBarPager::HookPagerLookups(), before + 1);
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

// Escape in the floating ribbon's group key tips goes back one level, as
// on an expanded ribbon: the floating ribbon closes, the tab key tips show
// again and the pager has the keys, so that another tab's tip floats that
// page.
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
  Pager->SetChangeByKeyPress(false);
  Type({VK_ESCAPE});
  EXPECT_TRUE(PumpUntil([&] { return !Pager->FloatingRibbonShowing(); }, 3000));
  EXPECT_TRUE(Pager->TabShortCutHintShowing());
  EXPECT_TRUE(Pager->Focused());
  EXPECT_TRUE(Pager->ChangeByKeyPress());
  Type({'H'});
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  EXPECT_TRUE(Pager->FloatingRibbonShowing());
  TAdvPage* home = Pager->AdvPages(0)->SelfClone();
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->ToolBarShortCutShowing());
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

namespace {

// The Insert page's first group also has a button with the key tip "Y";
// a second group, compact, has the key tip "C" on its compact button and
// holds a button with the key tip "X".
struct FloatingTipsFixture : GroupTipsFixture {
  TAdvToolBar* Compact = nullptr;
  int CompactClicks = 0, YClicks = 0;
  std::vector<TObject*> HideSenders;
  void SetUp() override {
    GroupTipsFixture::SetUp();
    NewButton(Insert()->AdvToolBars(0), L"Y", &YClicks);
    Compact = Insert()->CreateAdvToolBar();
    Compact->SetName(L"CompactGroup");
    Compact->SetCompactShortCutHint(L"C");
    NewButton(Compact, L"X", &CompactClicks);
    Compact->SetCompact(true);
    ASSERT_NE(Compact->CompactButton(), nullptr);
    Pager->OnFloatingRibbonHide = [this](TObject* Sender, bool&) { HideSenders.push_back(Sender); };
    Pager->Collaps();
    PumpFor(20);
    ASSERT_TRUE(FocusForInput(Form, Pager));
  }
  void TearDown() override {
    Pager->OnFloatingRibbonHide = nullptr;
    Pager->Expand();
    GroupTipsFixture::TearDown();
  }
  // ALT, then the Insert tab's tip: the floating ribbon shows the group key
  // tips of its copy of the page.
  TAdvPage* FloatInsert() {
    EXPECT_TRUE(TapAlt());
    Type({'N'});
    EXPECT_TRUE(Pager->FloatingRibbonShowing());
    TAdvPage* clone = Insert()->SelfClone();
    EXPECT_NE(clone, nullptr);
    if (clone) { EXPECT_TRUE(clone->ToolBarShortCutShowing()); }
    return clone;
  }
};

}  // namespace

// A button run by its key tip from the floating ribbon closes the floating
// ribbon (the pager asks it to hide) and the page has its groups back.
TEST_F(FloatingTipsFixture, AKeyTipCommandRunFromTheFloatingRibbonClosesIt) {
  TAdvPage* clone = FloatInsert();
  ASSERT_NE(clone, nullptr);
  TAdvToolBar* group = Insert()->AdvToolBars(0);
  ASSERT_EQ(group->Parent(), clone);
  Type({'Y'});
  EXPECT_EQ(YClicks, 1);
  ASSERT_TRUE(PumpUntil([&] { return !Pager->FloatingRibbonShowing(); }, 3000));
  ASSERT_FALSE(HideSenders.empty());
  EXPECT_EQ(HideSenders[0], static_cast<TObject*>(Pager));
  EXPECT_EQ(group->Parent(), Insert());
  EXPECT_FALSE(Pager->Expanded());
}

// A key tip of two letters runs its button from the floating ribbon: the
// first letter keeps the group key tips of the copy page up, the second
// runs the button (and the floating ribbon closes).
TEST_F(FloatingTipsFixture, ATwoLetterKeyTipRunsItsButtonFromTheFloatingRibbon) {
  TAdvPage* clone = FloatInsert();
  ASSERT_NE(clone, nullptr);
  Type({'P'});
  EXPECT_TRUE(clone->ToolBarShortCutShowing());
  ASSERT_NE(First->ShortCutHintWindow(), nullptr);
  EXPECT_TRUE(First->ShortCutHintWindow()->Visible());
  EXPECT_EQ(Clicks + OtherClicks, 0);
  Type({'A'});
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(OtherClicks, 0);
  ASSERT_TRUE(PumpUntil([&] { return !Pager->FloatingRibbonShowing(); }, 3000));
  EXPECT_EQ(Insert()->AdvToolBars(0)->Parent(), Insert());
}

// The compact button's key tip drops the compact group's window from the
// floating ribbon, which stays open for it; the drop-down's own key tips
// then run its buttons, and the command closes the floating ribbon (the
// pager asks it to hide) with the drop-down, as one run on the floating
// ribbon itself does.
TEST_F(FloatingTipsFixture, ACompactGroupDroppedByKeyTipKeepsTheFloatingRibbonOpenUntilACommandRuns) {
  TAdvPage* clone = FloatInsert();
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(Compact->Parent(), clone);
  TMinimizedRibbonWindow* window = Pager->FloatingRibbonWindow();
  Type({'C'});
  TCustomForm* drop = Compact->CompactWindow();
  ASSERT_NE(drop, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return drop->Visible(); }, 3000));
  // Long enough for the floating ribbon's 1 ms hide to have run.
  PumpFor(100);
  EXPECT_TRUE(Pager->FloatingRibbonShowing());
  EXPECT_EQ(Pager->FloatingRibbonWindow(), window);
  EXPECT_EQ(Compact->Parent(), clone);
  EXPECT_TRUE(window->HideOnDeActivate());
  EXPECT_TRUE(drop->Visible());
  ASSERT_TRUE(HideSenders.empty());
  Type({'X'});
  EXPECT_EQ(CompactClicks, 1);
  ASSERT_TRUE(PumpUntil([&] { return !Pager->FloatingRibbonShowing(); }, 3000));
  ASSERT_FALSE(HideSenders.empty());
  EXPECT_EQ(HideSenders[0], static_cast<TObject*>(Pager));
  EXPECT_FALSE(drop->Visible());
  EXPECT_EQ(Compact->Parent(), Insert());
  EXPECT_FALSE(Pager->Expanded());
}

// Escape in the key tips of a compact group's drop-down opened from the
// floating ribbon goes back to the group key tips of the floating ribbon's
// page, which stays open: the other groups' tips run their buttons.
TEST_F(FloatingTipsFixture, EscapeInACompactDropDownGoesBackToTheFloatingRibbonsGroupTips) {
  TAdvPage* clone = FloatInsert();
  ASSERT_NE(clone, nullptr);
  Type({'C'});
  TCustomForm* drop = Compact->CompactWindow();
  ASSERT_NE(drop, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return drop->Visible(); }, 3000));
  ASSERT_FALSE(clone->ToolBarShortCutShowing());
  Type({VK_ESCAPE});
  EXPECT_TRUE(clone->ToolBarShortCutShowing());
  EXPECT_TRUE(PumpUntil([&] { return !drop->Visible(); }, 3000));
  EXPECT_TRUE(Pager->FloatingRibbonShowing());
  EXPECT_EQ(Pager->FloatingRibbonWindow()->AdvPage(), clone);
  Type({'Y'});
  EXPECT_EQ(YClicks, 1);
  EXPECT_EQ(CompactClicks, 0);
  EXPECT_TRUE(PumpUntil([&] { return !Pager->FloatingRibbonShowing(); }, 3000));
}

namespace {

// A contextual page "Context" (tab key tip "X") whose one group holds the
// buttons "CL", which frees the page, and "CO"; the group can be compact
// (key tip "P"). Page, group and buttons keep their memory when freed, so
// that any later touch of them is counted.
struct ContextTipsFixture : GroupTipsFixture {
  TAdvPage* Context = nullptr;
  int Closes = 0;
  void TearDown() override {
    GroupTipsFixture::TearDown();
    ReleaseFreedKept();
  }
  void MakeContext(bool Compact) {
    Context = new TFreedKept<TAdvPage>(Form);
    Context->SetCaption(L"Context");
    Context->SetShortCutHint(L"X");
    Pager->AddAdvPage(Context);
    auto* group = new TFreedKept<TAdvToolBar>(Form);
    group->SetParent(Context);
    group->SetToolBarCaption(L"Preview");
    for (const wchar_t* tip : {L"CL", L"CO"}) {
      auto* b = new TFreedKept<TAdvGlowButton>(Form);
      b->SetBounds(0, 0, 40, 22);
      b->SetShortCutHint(tip);
      b->SetParent(group);
      if (String(tip) == L"CL")
        b->OnClick = [this](TObject*) {
          ++Closes;
          Context->Free();
        };
    }
    if (Compact) {
      group->SetCompactShortCutHint(L"P");
      group->SetCompact(true);
    }
    PumpFor(20);
  }
};

}  // namespace

// The contextual page's own command, run by its key tip, frees the page
// (and with it the group and the buttons, the focused one among them, or
// the compact group's drop-down copy that has the keys): from the expanded
// ribbon and from the floating ribbon nothing touches them afterwards, and
// the key tips are over.
TEST_F(ContextTipsFixture, APageFreedByTheCommandItsKeyTipRunsIsNotTouchedAgain) {
  struct Case {
    const char* Name;
    bool Collapsed, Compact;
  } cases[] = {
      {"expanded ribbon", false, false},
      {"floating ribbon", true, false},
      {"compact group's drop-down", false, true},
      {"compact group's drop-down from the floating ribbon", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bool collapsed = c.Collapsed;
    Closes = 0;
    MakeContext(c.Compact);
    Pager->SetActivePageIndex(0);
    if (collapsed) Pager->Collaps();
    PumpFor(20);
    ASSERT_TRUE(FocusForInput(Form, Pager));
    ASSERT_TRUE(TapAlt());
    Type({'X'});
    ASSERT_EQ(Pager->ActivePage(), Context);
    TAdvPage* shown = collapsed ? Context->SelfClone() : Context;
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->ToolBarShortCutShowing());
    if (c.Compact) {
      Type({'P'});
      TCustomForm* drop = Context->AdvToolBars(0)->CompactWindow();
      ASSERT_NE(drop, nullptr);
      ASSERT_TRUE(PumpUntil([&] { return drop->Visible(); }, 3000));
    }
    Type({'C', 'L'});
    EXPECT_EQ(Closes, 1);
    EXPECT_EQ(FreedKeptCount(), 4);  // the page, its group and two buttons
    EXPECT_EQ(Pager->IndexOfPage(Context), -1);
    PumpFor(30);
    EXPECT_EQ(Pager->FloatingRibbonWindow(), nullptr);
    EXPECT_FALSE(Pager->TabShortCutHintShowing());
    EXPECT_EQ(UsesOfFreedKept(), 0);
    Pager->Expand();
    PumpFor(10);
    ReleaseFreedKept();
  }
}

namespace {

// What a tab key tip runs that frees the pager.
enum class TFreedBy { TabChange, QuickAccessButton, ApplicationButton };
struct FreedPagerCase {
  const char* Name;  // the test's name
  TFreedBy By;
  WORD Key;  // the key tip typed
};

// The pager, a quick access toolbar on it with a button (key tip "Q") and
// an application button (key tip "F") keep their memory when they are
// freed, so that any later touch of them is counted.
struct FreedPagerFixture : KeysFixture, ::testing::WithParamInterface<FreedPagerCase> {
  TAdvQuickAccessToolBar* Bar = nullptr;
  TAdvGlowButton* Quick = nullptr;
  TAdvShapeButton* App = nullptr;
  TAdvToolBarPager* NewPager(TComponent* Owner) override { return new TFreedKept<TAdvToolBarPager>(Owner); }
  void SetUp() override {
    KeysFixture::SetUp();
    Bar = new TFreedKept<TAdvQuickAccessToolBar>(Form);
    Bar->SetHeight(26);
    Bar->SetParent(Pager);
    Quick = new TFreedKept<TAdvGlowButton>(Form);
    Quick->SetAutoSize(false);
    Quick->SetBounds(0, 0, 22, 22);
    Quick->SetShortCutHint(L"Q");
    Bar->AddToolBarControl(Quick);
    App = new TFreedKept<TAdvShapeButton>(Form);
    App->SetParent(Pager);
    App->SetBounds(2, 2, 30, 30);
    App->Tip = L"F";
    PumpFor(10);
    ASSERT_TRUE(FocusForInput(Form, Pager));
  }
  void TearDown() override {
    KeysFixture::TearDown();
    ReleaseFreedKept();
  }
};

}  // namespace

// What a tab key tip runs (the tab's change event, a quick access button's
// or the application button's click) frees the pager, and with it its
// quick access toolbar and buttons: nothing touches them afterwards, the
// key goes no further, and the form keeps no pointer to the freed focus.
TEST_P(FreedPagerFixture, APagerFreedByWhatItsTabKeyTipRunsIsNotTouchedAgain) {
  const FreedPagerCase& c = GetParam();
  int runs = 0;
  auto freePager = [&] {
    ++runs;
    Pager->Free();
  };
  switch (c.By) {
    case TFreedBy::TabChange:
      Pager->OnTabChanged = [&](TObject*) { freePager(); };
      break;
    case TFreedBy::QuickAccessButton:
      Quick->OnClick = [&](TObject*) { freePager(); };
      break;
    case TFreedBy::ApplicationButton:
      App->OnKeyTipClick = freePager;
      break;
  }
  ASSERT_TRUE(TapAlt());
  ASSERT_NE(Quick->ShortCutHintWindow(), nullptr);
  ASSERT_TRUE(Quick->ShortCutHintWindow()->Visible());
  Type({c.Key});
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(FreedKeptCount(), 4);  // the pager, its bar and two buttons
  PumpFor(30);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  EXPECT_EQ(TAdvToolBarPager::HookPager(), nullptr);
  EXPECT_EQ(Form->ActiveControl(), nullptr);
  // The form lives on: another key reaches it without touching the pager.
  Type({'Z'});
  EXPECT_EQ(UsesOfFreedKept(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FreedPagerFixture,
                         ::testing::Values(FreedPagerCase{"TabChange", TFreedBy::TabChange, 'N'},
                                           FreedPagerCase{"QuickAccessButton", TFreedBy::QuickAccessButton, 'Q'},
                                           FreedPagerCase{"ApplicationButton", TFreedBy::ApplicationButton, 'F'}),
                         [](const ::testing::TestParamInfo<FreedPagerCase>& Info) { return Info.param.Name; });

namespace {

// A second ribbon form beside the fixture's, loaded after it, with tabs of
// its own.
struct TwoFormsFixture : KeysFixture {
  TForm* Other = nullptr;
  TAdvToolBarPager* OtherPager = nullptr;
  void SetUp() override {
    KeysFixture::SetUp();
    Other = new TForm(nullptr);
    OtherPager = BuildPagerOn(Other, 120, 420, 700, 260);
    for (const wchar_t* c : {L"&Start", L"Mail", L"Review"}) {
      auto* page = new TAdvPage(Other);
      page->SetCaption(c);
      OtherPager->AddAdvPage(page);
    }
    OtherPager->AdvPages(0)->SetShortCutHint(L"S");
    OtherPager->AdvPages(1)->SetShortCutHint(L"M");
    OtherPager->AdvPages(2)->SetShortCutHint(L"V");
    OtherPager->SetActivePageIndex(1);
    PumpFor(10);
  }
  void TearDown() override {
    Other->Free();
    KeysFixture::TearDown();
  }
  // ALT pressed and released alone on the other form: its tab key tips
  // open. Were the keys to reach no pager, the form's window menu would take
  // the release: a watchdog ends that menu, so that the test fails in time.
  bool TapAltOnOther() {
    auto* watchdog = new TTimer(nullptr);
    watchdog->SetInterval(2000);
    watchdog->SetOnTimer([](TObject* Sender) {
      static_cast<TTimer*>(Sender)->SetEnabled(false);
      EndMenu();
    });
    PressKey(VK_MENU);
    bool open = PumpUntil([&] { return OtherPager->TabShortCutHintShowing(); }, 3000);
    watchdog->Free();
    return open;
  }
};

}  // namespace

// Key tips, ALT+letter and the wheel serve the pager on the form they are
// for, whichever pager was loaded first; CTRL+F1 stays with the first.
TEST_F(TwoFormsFixture, EveryRibbonFormHasItsOwnKeyTipsAcceleratorsAndWheel) {
  EXPECT_EQ(TAdvToolBarPager::HookPager(), Pager);
  ASSERT_TRUE(FocusForInput(Other, OtherPager));
  ASSERT_TRUE(TapAltOnOther());
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  Type({'V'});
  EXPECT_EQ(OtherPager->ActivePageIndex(), 2);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  EXPECT_FALSE(OtherPager->TabShortCutHintShowing());

  // ALT with a letter: the other form's accelerator.
  ASSERT_TRUE(FocusForInput(Other, OtherPager));
  KeyDown(VK_MENU);
  PressKey('S');
  KeyUp(VK_MENU);
  ASSERT_TRUE(PumpUntil([&] { return OtherPager->ActivePageIndex() == 0; }, 3000));
  EXPECT_EQ(Pager->ActivePageIndex(), 0);

  // The wheel over the other form's tabs.
  TRect tab = OtherPager->GetTabRect(0);
  TPoint p = OtherPager->ClientToScreen(TPoint(tab.left + 5, tab.top + 5));
  SetCursorPos(p.x, p.y);
  mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
  ASSERT_TRUE(PumpUntil([&] { return OtherPager->ActivePageIndex() == 1; }, 3000));
  EXPECT_EQ(Pager->ActivePageIndex(), 0);

  // CTRL+F1 from the other form collapses the first pager only.
  ASSERT_TRUE(FocusForInput(Other, OtherPager));
  KeyDown(VK_CONTROL);
  PressKey(VK_F1);
  KeyUp(VK_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return !Pager->Expanded(); }, 3000));
  EXPECT_TRUE(OtherPager->Expanded());
  Pager->Expand();

  // The first form's key tips still work, and the other's stay shut.
  ASSERT_TRUE(FocusForInput(Form, Pager));
  ASSERT_TRUE(TapAlt());
  EXPECT_FALSE(OtherPager->TabShortCutHintShowing());
  Type({'R'});
  EXPECT_EQ(Pager->ActivePageIndex(), 2);
}

// The first pager gone, the other keeps its key tips; CTRL+F1 is nobody's.
TEST_F(TwoFormsFixture, TheOtherFormKeepsItsKeyTipsWhenTheFirstPagerGoes) {
  Form->Free();
  Form = new TForm(nullptr);  // an empty one for the fixture's tear-down
  PumpFor(10);
  EXPECT_EQ(TAdvToolBarPager::HookPager(), nullptr);
  ASSERT_TRUE(FocusForInput(Other, OtherPager));
  ASSERT_TRUE(TapAltOnOther());
  Type({'M'});
  EXPECT_EQ(OtherPager->ActivePageIndex(), 1);
  KeyDown(VK_CONTROL);
  PressKey(VK_F1);
  KeyUp(VK_CONTROL);
  PumpFor(100);
  EXPECT_TRUE(OtherPager->Expanded());
}

namespace {

// The pager keeps its memory when it is freed, so that any later touch of
// it is counted.
struct HookHandlersFixture : KeysFixture {
  TAdvToolBarPager* NewPager(TComponent* Owner) override { return new TFreedKept<TAdvToolBarPager>(Owner); }
  void TearDown() override {
    KeysFixture::TearDown();
    ReleaseFreedKept();
  }
};

}  // namespace

// The pager's handlers that the thread's key hook runs (the wheel over the
// tabs, ALT+letter, CTRL+F1): one that raises reaches the application's
// exception handler, once, and the program goes on; one that frees the
// pager leaves it untouched afterwards. Real input.
TEST_F(HookHandlersFixture, WhatTheKeyHookRunsRaisesToTheApplicationAndMayFreeThePager) {
  enum class TWay { Wheel, AltLetter, CtrlF1 };
  std::vector<String> reported;
  TExceptionEvent saved = Application->OnException;
  Application->OnException = [&](TObject*, const Exception& E) { reported.push_back(E.Message()); };
  auto play = [&](TWay Way) {
    switch (Way) {
      case TWay::Wheel: {
        TRect tab = Pager->GetTabRect(0);
        TPoint p = Pager->ClientToScreen(TPoint(tab.left + 5, tab.top + 5));
        SetCursorPos(p.x, p.y);
        mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
        break;
      }
      case TWay::AltLetter:
        KeyDown(VK_MENU);
        PressKey('I');
        KeyUp(VK_MENU);
        break;
      case TWay::CtrlF1:
        KeyDown(VK_CONTROL);
        PressKey(VK_F1);
        KeyUp(VK_CONTROL);
        break;
    }
    PumpFor(150);
  };
  auto hook = [&](TWay Way, const std::function<void()>& Run) {
    if (Way == TWay::CtrlF1)
      Pager->OnCollaps = [Run](TObject*) { Run(); };
    else
      Pager->OnTabChanged = [Run](TObject*) { Run(); };
  };
  // Raising first: the pager lives on for each way.
  for (TWay way : {TWay::Wheel, TWay::AltLetter, TWay::CtrlF1}) {
    SCOPED_TRACE(static_cast<int>(way));
    Pager->SetActivePageIndex(0);
    Pager->SetExpanded(true);
    PumpFor(20);
    reported.clear();
    hook(way, [] { throw Exception(L"refused"); });
    play(way);
    EXPECT_EQ(reported, std::vector<String>{L"refused"});
    Pager->OnTabChanged = nullptr;
    Pager->OnCollaps = nullptr;
  }
  Pager->SetExpanded(true);
  Pager->SetActivePageIndex(0);
  PumpFor(20);
  // Then freeing, by CTRL+F1 (the last way: the pager is gone after it).
  reported.clear();
  int runs = 0;
  hook(TWay::CtrlF1, [&] {
    ++runs;
    Pager->Free();
  });
  play(TWay::CtrlF1);
  Application->OnException = saved;
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  EXPECT_EQ(TAdvToolBarPager::HookPager(), nullptr);
  EXPECT_TRUE(reported.empty()) << WideToAnsi(reported.empty() ? String() : reported[0]);
}

namespace {

// A form with a pager (its memory kept when it is freed) of three pages,
// "&Insert" among them, and, outside the pager, a glow button captioned
// "&Insert" that counts its clicks; the wheel messages that reach the
// button or the form (a window passes a wheel it does not use on to its
// parent) are counted too.
struct TAcceleratorForm {
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvGlowButton* Button = nullptr;
  int Clicks = 0, Wheels = 0;
  void Make() {
    Form = new TForm(nullptr);
    Pager = BuildPagerOn(Form, 40, 40, 760, 320, [](TComponent* Owner) -> TAdvToolBarPager* {
      return new TFreedKept<TAdvToolBarPager>(Owner);
    });
    for (const wchar_t* c : {L"Home", L"&Insert", L"Layout"}) Pager->AddAdvPage(c);
    Pager->SetActivePageIndex(0);
    Button = new TAdvGlowButton(Form);
    Button->SetBounds(20, Form->ClientHeight() - 40, 90, 24);
    Button->SetCaption(L"&Insert");
    Button->SetParent(Form);
    Button->OnClick = [this](TObject*) { ++Clicks; };
    auto saved = Button->WindowProc;
    Button->WindowProc = [this, saved](TMessage& M) {
      if (M.Msg == WM_MOUSEWHEEL) ++Wheels;
      saved(M);
    };
    auto savedForm = Form->WindowProc;
    Form->WindowProc = [this, savedForm](TMessage& M) {
      if (M.Msg == WM_MOUSEWHEEL) ++Wheels;
      savedForm(M);
    };
    PumpFor(10);
  }
};

}  // namespace

// ALT with a tab's accelerator and the wheel over the tabs are the pager's:
// the message is taken before the page changes, so that a tab-change
// handler that frees the pager or raises leaves it taken. ALT+I then
// clicks no button captioned "&Insert" besides, and the wheel reaches
// neither the focused control nor the form. Real input.
TEST(PagerHookMessages, AreTakenBeforeThePageChangesWhateverItsHandlerDoes) {
  enum class TWay { AltLetter, Wheel };
  enum class TFate { Frees, Raises };
  for (TWay way : {TWay::AltLetter, TWay::Wheel})
    for (TFate fate : {TFate::Frees, TFate::Raises}) {
      SCOPED_TRACE(std::string(way == TWay::AltLetter ? "ALT+I, " : "the wheel, ") +
                   (fate == TFate::Frees ? "the handler frees the pager" : "the handler raises"));
      ResetRibbonGlobals();
      TAcceleratorForm f;
      f.Make();
      ASSERT_TRUE(FocusForInput(f.Form, f.Button));
      std::vector<String> reported;
      TExceptionEvent saved = Application->OnException;
      Application->OnException = [&](TObject*, const Exception& E) { reported.push_back(E.Message()); };
      int changes = 0;
      f.Pager->OnTabChanged = [&, fate](TObject*) {
        ++changes;
        if (fate == TFate::Raises) throw Exception(L"refused");
        f.Pager->Free();
        f.Pager = nullptr;
      };
      TFreedAfter after = WatchFreed([&] {
        if (way == TWay::AltLetter) {
          KeyDown(VK_MENU);
          PressKey('I');
          KeyUp(VK_MENU);
        } else {
          TRect tab = f.Pager->GetTabRect(0);
          TPoint p = f.Pager->ClientToScreen(TPoint(tab.left + 5, tab.top + 5));
          SetCursorPos(p.x, p.y);
          mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
        }
        PumpUntil([&] { return changes > 0; }, 3000);
        PumpFor(150);
      });
      Application->OnException = saved;
      EXPECT_EQ(changes, 1);
      EXPECT_EQ(f.Clicks, 0);
      EXPECT_EQ(f.Wheels, 0);
      if (fate == TFate::Frees) {
        EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
        EXPECT_TRUE(reported.empty());
      } else {
        EXPECT_EQ(after, (TFreedAfter{0, 0, 0}));
        EXPECT_EQ(reported, std::vector<String>{L"refused"});
        ASSERT_NE(f.Pager, nullptr);
        EXPECT_EQ(f.Pager->ActivePageIndex(), 1);
      }
      f.Form->Free();
      PumpFor(5);
      ReleaseFreedKept();
      ResetRibbonGlobals();
    }
}
