#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "base/Button.h"
#include "base/FileStreams.h"
#include "base/Menus.h"
#include "base/StdCtrls.h"
#include "tests/controls/buttons/ButtonTestSupport.h"
#include "tests/draw/DrawTestSupport.h"
#include "tests/controls/menus/MenuDriver.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/draw/GdipPicture.h"
#include "ui/runtime/ToolBarRuntime.h"

using namespace GlowButton;
using ABS = TAdvButtonState;

namespace {

// A popup menu that records where it was asked to show instead of running
// the platform's menu loop.
class TRecordingMenu : public TPopupMenu {
 public:
  using TPopupMenu::TPopupMenu;
  std::vector<TPoint> Shown;
  std::function<void()> WhileShown;
  void Popup(int X, int Y) override {
    Shown.push_back(TPoint(X, Y));
    if (WhileShown) WhileShown();
  }
};

struct Glow : ::testing::Test {
  // The tests put the real pointer on their buttons.
  TPointerKeeper Pointer;
  TForm* Form = nullptr;
  TAdvGlowButton* B = nullptr;
  int Clicks = 0;

  void SetUp() override {
    ResetGlowButtonGlobals();
    Form = MakeTestForm(400, 300);
    B = NewButton(20, 20);
    B->OnClick = [this](TObject*) { ++Clicks; };
  }
  void TearDown() override {
    Form->Free();
    ResetGlowButtonGlobals();
    ResetToolBarRuntime();
  }
  TAdvGlowButton* NewButton(int X, int Y) {
    auto* b = new TAdvGlowButton(Form);
    b->SetParent(Form);
    b->SetBounds(X, Y, 100, 41);
    b->SetCaption(L"Go");
    PumpFor(5);
    return b;
  }
  static LPARAM Pt(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(x)), static_cast<WORD>(static_cast<int16_t>(y))); }
  // Real mouse messages to the button's window, the pointer put there first.
  void Move(TAdvCustomGlowButton* b, int x, int y) {
    TPoint s = b->ClientToScreen(TPoint(x, y));
    SetCursorPos(s.x, s.y);
    SendMessageW(b->Handle(), WM_MOUSEMOVE, 0, Pt(x, y));
  }
  void Down(TAdvCustomGlowButton* b, int x, int y) {
    Move(b, x, y);
    SendMessageW(b->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Pt(x, y));
  }
  void Up(TAdvCustomGlowButton* b, int x, int y) {
    TPoint s = b->ClientToScreen(TPoint(x, y));
    SetCursorPos(s.x, s.y);
    SendMessageW(b->Handle(), WM_LBUTTONUP, 0, Pt(x, y));
  }
  void ClickAt(TAdvCustomGlowButton* b, int x = 30, int y = 20) {
    Down(b, x, y);
    Up(b, x, y);
  }
  // Buttons whose memory is kept when they are freed (see
  // tests/support/FreedMemory.h): a small one at Left, and one at X that
  // drops Menu down from a press anywhere on it.
  TAdvGlowButton* KeptButton(int Left) {
    auto* b = new TFreedKept<TAdvGlowButton>(Form);
    b->SetParent(Form);
    b->SetBounds(Left, 120, 40, 32);
    return b;
  }
  TAdvGlowButton* KeptDropDownButton(TPopupMenu* Menu, int X) {
    auto* b = new TFreedKept<TAdvGlowButton>(Form);
    b->SetParent(Form);
    b->SetBounds(X, 120, 100, 41);
    b->SetDropDownButton(true);
    b->SetDropDownSplit(false);
    b->SetDropDownMenu(Menu);
    return b;
  }
  // A popup menu of one item, "Pattern".
  TPopupMenu* PatternMenu() {
    auto* menu = new TPopupMenu(Form);
    auto* item = new TMenuItem(menu);
    item->SetCaption(L"Pattern");
    menu->Items()->Add(item);
    return menu;
  }
  // Keys as the message loop hands them: CN_KEYDOWN first, then the
  // control's own messages unless consumed.
  void Key(TWinControl* c, WORD vk, wchar_t ch = 0) {
    if (!c->Perform(CN_KEYDOWN, vk, 0)) {
      c->Perform(WM_KEYDOWN, vk, 0);
      if (ch) c->Perform(WM_CHAR, ch, 0);
    }
    c->Perform(WM_KEYUP, vk, 0xC0000000);
  }
  TColor Px(TWinControl* c, int x, int y) {
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(c));
    return PixelAt(bmp.get(), x, y);
  }
  // Solid colours per set, so that painted pixels tell the set apart.
  static void SolidSets(TGlowButtonAppearance* a) {
    auto set = [](TColor c, auto f1, auto f2, auto f3, auto f4, TGlowButtonAppearance* ap) {
      (ap->*f1)(c), (ap->*f2)(c), (ap->*f3)(c), (ap->*f4)(c);
    };
    using A = TGlowButtonAppearance;
    set(0x0000C0, &A::SetColor, &A::SetColorTo, &A::SetColorMirror, &A::SetColorMirrorTo, a);
    set(0x00C000, &A::SetColorHot, &A::SetColorHotTo, &A::SetColorMirrorHot, &A::SetColorMirrorHotTo, a);
    set(0xC00000, &A::SetColorDown, &A::SetColorDownTo, &A::SetColorMirrorDown, &A::SetColorMirrorDownTo, a);
    set(0xC0C000, &A::SetColorChecked, &A::SetColorCheckedTo, &A::SetColorMirrorChecked, &A::SetColorMirrorCheckedTo,
        a);
    set(0x808080, &A::SetColorDisabled, &A::SetColorDisabledTo, &A::SetColorMirrorDisabled,
        &A::SetColorMirrorDisabledTo, a);
    a->SetGradient(TGDIPGradient::ggVertical);
    a->SetGradientMirror(TGDIPGradient::ggVertical);
    a->SetGradientHot(TGDIPGradient::ggVertical);
    a->SetGradientMirrorHot(TGDIPGradient::ggVertical);
    a->SetGradientDown(TGDIPGradient::ggVertical);
    a->SetGradientMirrorDown(TGDIPGradient::ggVertical);
    a->SetGradientChecked(TGDIPGradient::ggVertical);
    a->SetGradientMirrorChecked(TGDIPGradient::ggVertical);
    a->SetGradientDisabled(TGDIPGradient::ggVertical);
    a->SetGradientMirrorDisabled(TGDIPGradient::ggVertical);
  }
};

// ---------------------------------------------------------------------------
// The control

TEST_F(Glow, Defaults) {
  EXPECT_EQ(B->Width(), 100);
  EXPECT_EQ(B->Height(), 41);
  EXPECT_TRUE(B->ShowCaption());
  EXPECT_EQ(B->ImageIndex(), -1);
  EXPECT_TRUE(B->Rounded());
  EXPECT_EQ(B->Spacing(), 2);
  EXPECT_EQ(B->MarginHorz(), 1);
  EXPECT_EQ(B->MarginVert(), 1);
  EXPECT_EQ(B->Version(), L"2.4.5.3");
  B->SetVersion(L"9.9.9.9");
  EXPECT_EQ(B->Version(), L"2.4.5.3");
  EXPECT_EQ(B->NotesFont()->Name(), L"Tahoma");
  EXPECT_EQ(B->NotesFont()->Size(), 8);
  EXPECT_TRUE(B->DropDownSplit());
  EXPECT_EQ(B->ComponentStyle(), TKelStyle::tsCustom);
  EXPECT_FALSE(B->TabStop());
}

TEST_F(Glow, ClickInsideClicksOnceAndOutsideNot) {
  ClickAt(B);
  EXPECT_EQ(Clicks, 1);
  Down(B, 30, 20);
  Up(B, 130, 20);
  EXPECT_EQ(Clicks, 1);
  // Two quick presses are two clicks: no double-click message is asked for.
  ClickAt(B);
  ClickAt(B);
  EXPECT_EQ(Clicks, 3);
  EXPECT_FALSE(GetClassLongPtrW(B->Handle(), GCL_STYLE) & CS_DBLCLKS);
}

TEST_F(Glow, PushButtonIsNeverDown) {
  B->SetDown(true);
  EXPECT_FALSE(B->Down());
}

TEST_F(Glow, CheckButtonToggling) {
  B->SetStyle(TAdvButtonStyle::bsCheck);
  ClickAt(B);
  EXPECT_TRUE(B->Down());
  EXPECT_EQ(B->State(), ABS::absDown);
  ClickAt(B);
  EXPECT_FALSE(B->Down());
  // Toggled down by the press, released outside: back up.
  Down(B, 30, 20);
  EXPECT_TRUE(B->Down());
  Up(B, 30, 60);
  EXPECT_FALSE(B->Down());
  // Pressed while down (toggled up), released outside: stays up.
  B->SetDown(true);
  Down(B, 30, 20);
  Up(B, 30, 60);
  EXPECT_FALSE(B->Down());
  EXPECT_EQ(Clicks, 2);
}

// Exclusive groups across two and three buttons.
TEST_F(Glow, ExclusiveGroupsOfTwoAndThree) {
  TAdvGlowButton* b2 = NewButton(130, 20);
  TAdvGlowButton* b3 = NewButton(240, 20);
  TAdvGlowButton* other = NewButton(20, 80);
  for (TAdvGlowButton* b : {B, b2, b3}) b->SetGroupIndex(1);
  other->SetGroupIndex(2);
  other->SetDown(true);
  struct Step {
    TAdvGlowButton* Press;
    bool D1, D2, D3;
  } steps[] = {
      {B, true, false, false},
      {b2, false, true, false},
      {b3, false, false, true},
      {b3, false, false, true},  // a down member stays down (AllowAllUp off)
      {B, true, false, false},
  };
  for (const Step& s : steps) {
    ClickAt(s.Press);
    EXPECT_EQ(B->Down(), s.D1);
    EXPECT_EQ(b2->Down(), s.D2);
    EXPECT_EQ(b3->Down(), s.D3);
    EXPECT_TRUE(other->Down());  // another group is never touched
  }
  EXPECT_EQ(b2->State(), ABS::absUp);
  EXPECT_EQ(B->State(), ABS::absExclusive);
  // The setter cannot release a member either, unless all may be up.
  B->SetDown(false);
  EXPECT_TRUE(B->Down());
  B->SetAllowAllUp(true);
  ClickAt(B);
  EXPECT_FALSE(B->Down());
  // Two of a group: setting the second down releases the first.
  b2->SetDown(true);
  b3->SetDown(true);
  EXPECT_FALSE(b2->Down());
  EXPECT_TRUE(b3->Down());
}

TEST_F(Glow, SpaceOnADownGroupMemberFollowsTheDownRules) {
  TAdvGlowButton* b2 = NewButton(130, 20);
  B->SetGroupIndex(3);
  b2->SetGroupIndex(3);
  B->SetDown(true);
  Key(B, VK_SPACE, L' ');
  EXPECT_TRUE(B->Down());  // AllowAllUp off: stays down
  EXPECT_EQ(B->State(), ABS::absExclusive);
  Key(b2, VK_SPACE, L' ');
  EXPECT_TRUE(b2->Down());
  EXPECT_FALSE(B->Down());
  b2->SetAllowAllUp(true);
  Key(b2, VK_SPACE, L' ');
  EXPECT_FALSE(b2->Down());
}

TEST_F(Glow, SpaceShowsThePressThenClicksThroughTheClickPath) {
  auto* action = new TAction(Form);
  int executed = 0;
  action->OnExecute = [&](TObject*) { ++executed; };
  B->SetAction(action);
  B->SetModalResult(mrOk);
  int internal = 0;
  B->FOnInternalClick = [&](TObject*) { ++internal; };
  B->Perform(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(B->State(), ABS::absDown);
  B->Perform(WM_CHAR, L' ', 0);
  EXPECT_EQ(executed, 1);   // the action runs, as for the mouse
  EXPECT_EQ(internal, 1);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  B->Perform(WM_KEYUP, VK_SPACE, 0xC0000000);
  EXPECT_EQ(B->State(), ABS::absUp);
  Form->SetModalResult(mrNone);
}

// An ungrouped check button toggles by key as by mouse, also when an
// AutoCheck action owns the checked state.
TEST_F(Glow, KeyboardTogglesAnUngroupedCheckButtonAsTheMouseDoes) {
  for (bool byKey : {false, true}) {
    for (bool autoCheck : {false, true}) {
      SCOPED_TRACE(testing::Message() << "key " << byKey << " autoCheck " << autoCheck);
      TAdvGlowButton* b = NewButton(20, 100);
      b->SetStyle(TAdvButtonStyle::bsCheck);
      int clicks = 0;
      TAction* action = nullptr;
      if (autoCheck) {
        action = new TAction(Form);
        action->SetAutoCheck(true);
        action->OnExecute = [&](TObject*) { ++clicks; };
        b->SetAction(action);
      } else {
        b->OnClick = [&](TObject*) { ++clicks; };
      }
      auto press = [&] {
        if (byKey)
          Key(b, VK_SPACE, L' ');
        else
          ClickAt(b);
      };
      press();
      EXPECT_TRUE(b->Down());
      EXPECT_EQ(clicks, 1);
      if (action) { EXPECT_TRUE(action->Checked()); }
      b->Repaint();
      EXPECT_EQ(b->State(), ABS::absDown);
      press();
      EXPECT_FALSE(b->Down());
      EXPECT_EQ(clicks, 2);
      if (action) { EXPECT_FALSE(action->Checked()); }
      b->Free();
      if (action) action->Free();
    }
  }
}

TEST_F(Glow, EnterOnTheFocusedButtonClicksOnce) {
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetBounds(20, 200, 100, 20);
  TAdvGlowButton* other = NewButton(130, 20);
  int otherClicks = 0;
  other->OnClick = [&](TObject*) { ++otherClicks; };
  B->SetDefault(true);
  B->RecreateWnd();  // Default takes effect when the window is made
  PumpFor(5);
  ASSERT_TRUE(FocusForInput(Form, edit));
  Key(edit, VK_RETURN, L'\r');
  EXPECT_EQ(Clicks, 1);  // the default button
  ASSERT_TRUE(FocusForInput(Form, other));
  Key(other, VK_RETURN, L'\r');
  EXPECT_EQ(otherClicks, 1);  // the focused glow button, once
  EXPECT_EQ(Clicks, 1);
}

TEST_F(Glow, EscapePressesTheCancelButton) {
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  B->SetCancel(true);
  ASSERT_TRUE(FocusForInput(Form, edit));
  Key(edit, VK_ESCAPE, 0x1B);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(Glow, AcceleratorsAndTheToolBarParent) {
  B->SetCaption(L"&Send");
  EXPECT_NE(Form->Perform(CM_DIALOGCHAR, L's', 0x20000000), 0);  // Alt+S
  EXPECT_EQ(Clicks, 1);
  EXPECT_NE(Form->Perform(CM_DIALOGCHAR, L'S', 0), 0);  // the letter alone too
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(Form->Perform(CM_DIALOGCHAR, L'x', 0x20000000), 0);
  // The hint's accelerator counts as well.
  B->SetCaption(L"Send");
  B->SetHint(L"&Post it");
  Form->Perform(CM_DIALOGCHAR, L'p', 0x20000000);
  EXPECT_EQ(Clicks, 3);
}

// A container whose class name is that of the docking toolbar.
class TAdvToolBar : public TCustomControl {
  VANTREL_CLASS(TAdvToolBar)
 public:
  explicit TAdvToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle.Include(TControlStyleItem::csAcceptsControls);
  }
};

TEST_F(Glow, OnAToolBarOnlyAltLetterTriggers) {
  auto* bar = new TAdvToolBar(Form);
  bar->SetParent(Form);
  bar->SetBounds(0, 100, 300, 50);
  B->SetParent(bar);
  B->SetCaption(L"&Send");
  Form->Perform(CM_DIALOGCHAR, L's', 0);
  EXPECT_EQ(Clicks, 0);
  Form->Perform(CM_DIALOGCHAR, L's', 0x20000000);
  EXPECT_EQ(Clicks, 1);
}

// ---------------------------------------------------------------------------
// Drop-down

TEST_F(Glow, SplitDropDownPartDropsWithoutPressLookAndMainPartClicks) {
  auto* menu = new TRecordingMenu(Form);
  B->SetDropDownButton(true);
  B->SetDropDownMenu(menu);
  int drops = 0;
  B->OnDropDown = [&](TObject*) { ++drops; };
  ABS seen = ABS::absUp;
  bool downSeen = true;
  menu->WhileShown = [&] {
    seen = B->State();
    downSeen = B->DroppedDown();
  };
  Down(B, 100 - 14, 20);  // not beyond Width - 14: the main part
  Up(B, 100 - 14, 20);
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(menu->Shown.empty());
  Down(B, 100 - 13, 20);  // on the drop-down part
  EXPECT_EQ(drops, 1);
  ASSERT_EQ(menu->Shown.size(), 1u);
  EXPECT_EQ(menu->PopupComponent(), B);
  EXPECT_TRUE(downSeen);
  EXPECT_NE(seen, ABS::absDown);
  EXPECT_FALSE(B->DroppedDown());
  Up(B, 100 - 13, 20);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(Glow, WholeButtonDropDownPlacesTheMenuByDirectionAndAlignment) {
  auto* menu = new TRecordingMenu(Form);
  B->SetDropDownButton(true);
  B->SetDropDownSplit(false);
  B->SetDropDownMenu(menu);
  TPoint bottomLeft = Form->ClientToScreen(TPoint(20, 20 + 41));
  struct Case {
    TDropDownDirection Dir;
    TPopupAlignment Align;
    TPoint Want;
  } cases[] = {
      {TDropDownDirection::ddDown, TPopupAlignment::paLeft, bottomLeft},
      {TDropDownDirection::ddUp, TPopupAlignment::paLeft, bottomLeft},
      {TDropDownDirection::ddDown, TPopupAlignment::paRight, TPoint(bottomLeft.x + 100, bottomLeft.y)},
      {TDropDownDirection::ddDown, TPopupAlignment::paCenter, TPoint(bottomLeft.x + 50, bottomLeft.y)},
      {TDropDownDirection::ddRight, TPopupAlignment::paLeft, Form->ClientToScreen(TPoint(120, 20))},
  };
  for (const Case& c : cases) {
    B->SetDropDownDirection(c.Dir);
    menu->SetAlignment(c.Align);
    menu->Shown.clear();
    ClickAt(B, 10, 10);
    ASSERT_EQ(menu->Shown.size(), 1u);
    EXPECT_EQ(menu->Shown[0], c.Want) << static_cast<int>(c.Dir) << " " << static_cast<int>(c.Align);
  }
  EXPECT_EQ(Clicks, 0);  // a whole-button drop does not click
  // F4 drops too, Ctrl+F4 does not.
  menu->Shown.clear();
  B->Perform(WM_KEYDOWN, VK_F4, 0);
  EXPECT_EQ(menu->Shown.size(), 1u);
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  B->Perform(WM_KEYDOWN, VK_F4, 0);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(menu->Shown.size(), 1u);
}

TEST_F(Glow, RemovedMenuIsForgottenAndAPressDropsNothing) {
  auto* menu = new TRecordingMenu(Form);
  B->SetDropDownButton(true);
  B->SetDropDownSplit(false);
  B->SetDropDownMenu(menu);
  int drops = 0;
  B->OnDropDown = [&](TObject*) { ++drops; };
  menu->Free();
  EXPECT_EQ(B->DropDownMenu(), nullptr);
  ClickAt(B);
  EXPECT_EQ(drops, 1);  // the event still fires
}

TEST_F(Glow, RealMenuRunsUntilClosedAndItsItemClicksAfter) {
  auto* menu = new TPopupMenu(Form);
  auto* item = new TMenuItem(menu);
  item->SetCaption(L"Pattern");
  int itemClicks = 0;
  item->OnClick = [&](TObject*) { ++itemClicks; };
  menu->Items()->Add(item);
  B->SetDropDownButton(true);
  B->SetDropDownSplit(false);
  B->SetDropDownMenu(menu);
  TMenuIdleHook hook([](HWND) {
    PostMenuKey(VK_DOWN);
    PostMenuKey(VK_RETURN);
  });
  Down(B, 30, 20);  // the menu's loop takes the release
  EXPECT_TRUE(hook.Ran());
  EXPECT_FALSE(hook.TimedOut());
  // The closed menu leaves the button neither dropped down nor hot. (The
  // pointer rests on the button: a move of its own, such as the one of its
  // arrival there, makes it hot again once handled.)
  EXPECT_FALSE(B->DroppedDown());
  EXPECT_FALSE(B->Hot());
  PumpUntil([&] { return itemClicks == 1; }, 2000);
  EXPECT_EQ(itemClicks, 1);
  EXPECT_FALSE(B->DroppedDown());
}

// The menu's loop keeps the pointer's moves; back on the button after it
// closed, the next move makes the button hot again.
TEST_F(Glow, HotAgainWhenThePointerMovesOnTheButtonAfterItsMenu) {
  auto* menu = new TRecordingMenu(Form);
  B->SetDropDownButton(true);
  B->SetDropDownSplit(false);
  B->SetDropDownMenu(menu);
  Down(B, 30, 20);  // the menu ran and closed inside this press
  ASSERT_EQ(menu->Shown.size(), 1u);
  EXPECT_FALSE(B->Hot());
  Move(B, 34, 22);
  EXPECT_TRUE(B->Hot());
  // And leaves as usual.
  B->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(B));
  EXPECT_FALSE(B->Hot());
}

// A button freed (by a timer, say) while its own menu is open: once the
// menu closes nothing touches the button any more, and the menu forgets it
// as its popup component. The button's memory is kept to show any use.
TEST_F(Glow, AButtonFreedWhileItsMenuIsOpenIsNotTouchedWhenTheMenuCloses) {
  enum class How { Press, F4 };
  for (How how : {How::Press, How::F4}) {
    SCOPED_TRACE(static_cast<int>(how));
    TPopupMenu* menu = PatternMenu();
    TAdvGlowButton* b = KeptDropDownButton(menu, 150);
    PumpFor(5);
    HWND window = b->Handle();
    TOwned<TTimer> timer(new TTimer(nullptr));
    timer->SetEnabled(false);
    timer->SetInterval(1);
    timer->SetOnTimer([&](TObject*) {
      timer->SetEnabled(false);
      b->Free();
      EndMenu();
    });
    TMenuIdleHook hook([&](HWND) { timer->SetEnabled(true); });
    if (how == How::Press) {
      TPoint s = b->ClientToScreen(TPoint(30, 20));
      SetCursorPos(s.x, s.y);
      SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, Pt(30, 20));
    } else {
      SendMessageW(window, WM_KEYDOWN, VK_F4, 0);
    }
    EXPECT_TRUE(hook.Ran());
    EXPECT_FALSE(hook.TimedOut());
    EXPECT_EQ(FreedKeptCount(), 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    EXPECT_EQ(menu->PopupComponent(), nullptr);
    ReleaseFreedKept();
    menu->Free();
  }
}

// A button freed by its own handler of a press or a key is left alone
// afterwards, by its own code and by the layer below. (Its window asks for
// no double clicks: its OnDblClick never runs.)
TEST_F(Glow, AButtonFreedByItsOwnPressOrKeyHandlerIsNotTouchedAfterwards) {
  ExpectFreedByItsOwnHandlersUntouched(Form, false, [this](int Left) { return KeptButton(Left); });
}

// The same handlers where they free nothing: each is told once for its
// input, with the button as its sender and the input's arguments. Real
// input.
TEST_F(Glow, ItsOwnHandlersAreToldOnceWithTheInputsArguments) {
  ExpectOwnHandlersTold(Form, false, [this](int Left) {
    auto* b = new TAdvGlowButton(Form);
    b->SetParent(Form);
    b->SetBounds(Left, 120, 40, 32);
    return b;
  });
}

// A button freed by its own handler of the pointer entering or leaving it
// is left alone afterwards: its glow does not start, nor does the layer
// below go on with the move.
TEST_F(Glow, AButtonFreedByItsOwnEnterOrLeaveHandlerIsNotTouchedAfterwards) {
  ExpectFreedByItsEnterOrLeaveHandlerUntouched(Form, [this](int Left) { return KeptButton(Left); });
}

// A button freed by its own OnDropDown, run by a press on it or by F4, is
// left alone afterwards: its menu does not open. Real input; the button's
// memory is kept to show any use.
TEST_F(Glow, AButtonFreedByItsOwnOnDropDownIsNotTouchedAfterwards) {
  auto* menu = new TRecordingMenu(Form);
  for (bool f4 : {false, true}) {
    SCOPED_TRACE(f4 ? "F4" : "a press");
    TAdvGlowButton* b = KeptDropDownButton(menu, f4 ? 200 : 20);
    b->OnDropDown = [b](TObject*) { b->Free(); };
    PumpFor(5);
    TPoint at = b->ClientToScreen(TPoint(30, 20));
    auto play = [&] {
      if (f4) {
        EXPECT_TRUE(FocusForInput(Form, b));
        PressKey(VK_F4);
      } else {
        EXPECT_TRUE(PlayInput(ClickInput(at)));
      }
      EXPECT_TRUE(PumpUntil([] { return FreedKeptCount() == 1; }, 3000));
      PumpFor(30);
    };
    EXPECT_EQ(WatchFreed(play), (TFreedAfter{1, 0, 0}));
  }
  EXPECT_TRUE(menu->Shown.empty());
}

// The item of a button's own menu that frees the button: the item's click
// comes after the menu's loop and the press that opened it are over, and
// nothing touches the button afterwards. Real input, in the menu too.
TEST_F(Glow, AButtonFreedByAnItemOfItsMenuIsNotTouchedAfterwards) {
  TPopupMenu* menu = PatternMenu();
  TAdvGlowButton* b = KeptDropDownButton(menu, 150);
  menu->Items()->Items(0)->OnClick = [b](TObject*) { b->Free(); };
  PumpFor(5);
  TMenuIdleHook hook([menu](HWND) {
    RECT r{};
    ASSERT_TRUE(GetMenuItemRect(nullptr, menu->Handle(), 0, &r));
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  });
  TPoint at = b->ClientToScreen(TPoint(30, 20));
  auto play = [&] {
    EXPECT_TRUE(PlayInput({{at}, {at, MOUSEEVENTF_LEFTDOWN}}));  // the menu's loop takes the release
    EXPECT_TRUE(PumpUntil([] { return FreedKeptCount() == 1; }, 3000));
    PumpFor(30);
  };
  EXPECT_EQ(WatchFreed(play), (TFreedAfter{1, 0, 0}));
  EXPECT_TRUE(hook.Ran());
  EXPECT_FALSE(hook.TimedOut());
  EXPECT_EQ(menu->PopupComponent(), nullptr);
}

// A button freed by its own OnMouseMove is left alone afterwards: its drop
// part and tracking are not looked at. Real input.
TEST_F(Glow, AButtonFreedByItsOwnMouseMoveIsNotTouchedAfterwards) {
  TAdvGlowButton* b = KeptButton(150);
  b->OnMouseMove = [b](TObject*, TShiftState, int, int) { b->Free(); };
  PumpFor(5);
  TPoint below = b->ClientToScreen(TPoint(20, 80)), on = b->ClientToScreen(TPoint(20, 16));
  EXPECT_EQ(WatchFreed([&] {
              EXPECT_TRUE(PlayInput({{below}, {on}}));
              PumpFor(30);
            }),
            (TFreedAfter{1, 0, 0}));
}

// A repeat button freed by its own OnMouseUp: its repeat timer, freed with
// it, is not stopped afterwards (the button is really freed here: its
// timer's memory goes, and any touch of it shows as a fault or to the
// heap check).
TEST_F(Glow, ARepeatButtonFreedByItsOwnMouseUpLeavesItsRepeatTimerAlone) {
  auto* b = new TAdvGlowButton(Form);
  b->SetParent(Form);
  b->SetBounds(150, 120, 60, 32);
  b->SetRepeatClick(true);
  bool freed = false;
  b->OnMouseUp = [b, &freed](TObject*, TMouseButton, TShiftState, int, int) {
    b->Free();
    freed = true;
  };
  PumpFor(5);
  TPoint at = b->ClientToScreen(TPoint(30, 16));
  EXPECT_EQ(WatchFreed([&] {
              EXPECT_TRUE(PlayInput({{at}, {at, MOUSEEVENTF_LEFTDOWN}, {at, MOUSEEVENTF_LEFTUP}}));
              PumpFor(30);
            }),
            (TFreedAfter{0, 0, 0}));
  EXPECT_TRUE(freed);
}

// The pointer leaving a button for the form leaves the button and then its
// container: a leave handler of the button that frees the container (the
// button with it) ends that walk. Real input.
TEST_F(Glow, ALeaveHandlerThatFreesTheButtonsContainerIsTheWalksEnd) {
  auto* panel = new TFreedKept<TPanel>(Form);
  panel->SetParent(Form);
  panel->SetBounds(150, 100, 120, 90);
  auto* b = new TFreedKept<TAdvGlowButton>(Form);
  b->SetParent(panel);
  b->SetBounds(20, 20, 60, 32);
  b->OnMouseLeave = [panel](TObject*) { panel->Free(); };
  PumpFor(5);
  TPoint off = panel->ClientToScreen(TPoint(60, 150)), on = b->ClientToScreen(TPoint(30, 16));
  EXPECT_EQ(WatchFreed([&] {
              EXPECT_TRUE(PlayInput({{off}, {on}, {off}}));
              PumpFor(50);
            }),
            (TFreedAfter{2, 0, 0}));
}

// The program scales the form, or performs a check button's click: the
// button's own steps (its resize, its repaint) run its handlers, and one
// that frees the button ends the step; the rest of the program's call reads
// the button no more.
TEST_F(Glow, AButtonFreedByItsHandlerInTheMiddleOfAProgramsCallIsReadNoMore) {
  enum class TCall { FormScale, InvokeClick };
  for (TCall call : {TCall::FormScale, TCall::InvokeClick}) {
    SCOPED_TRACE(call == TCall::FormScale ? "the form's scaling" : "InvokeClick");
    auto* b = new TFreedGuarded<TAdvGlowButton>(Form);
    b->SetParent(Form);
    b->SetBounds(20, 120, 100, 41);
    b->SetCaption(L"Go");
    b->SetStyle(TAdvButtonStyle::bsCheck);
    PumpFor(10);
    bool freed = false;
    auto freeIt = [&freed, b] {
      if (freed) return;
      freed = true;
      b->Free();
    };
    if (call == TCall::FormScale)
      b->OnResize = [freeIt](TObject*) { freeIt(); };
    else
      b->OnDrawButton = [freeIt](TObject*, TCanvas*, TRect, TGlowButtonState) { freeIt(); };
    TFreedAfter after = WatchFreed([&] {
      if (call == TCall::FormScale)
        Form->ChangeScale(144, 96);
      else
        b->InvokeClick();
      PumpFor(10);
    });
    EXPECT_TRUE(freed);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    if (call == TCall::FormScale) Form->ChangeScale(96, 144);
  }
  EXPECT_EQ(Clicks, 0);
}

// Measuring asks the button's form how to show accelerators (its window
// procedure answers), and a handler there may free the form with the
// button: the measure reads the button no more.
TEST_F(Glow, AButtonWhoseFormIsFreedAsItsMeasureAsksTheFormIsReadNoMore) {
  TForm* other = MakeTestForm(200, 100);
  other->SetBounds(520, 100, 240, 160);
  auto* b = new TFreedGuarded<TAdvGlowButton>(other);
  b->SetParent(other);
  b->SetBounds(10, 10, 100, 41);
  b->SetCaption(L"&Go");
  PumpFor(5);
  bool freed = false;
  auto saved = other->WindowProc;
  other->WindowProc = [&freed, other, saved](TMessage& m) {
    if (m.Msg == WM_QUERYUISTATE && !freed) {
      freed = true;
      other->Free();
      return;
    }
    saved(m);
  };
  TSize size{};
  TFreedAfter after = WatchFreed([&] { b->CalcButtonSize(TButtonSizeState::bsLarge, size); });
  EXPECT_TRUE(freed);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}

TEST_F(Glow, InvokeClickDropsOrTogglesAndClicks) {
  auto* menu = new TRecordingMenu(Form);
  B->SetStyle(TAdvButtonStyle::bsCheck);
  B->InvokeClick();
  EXPECT_TRUE(B->Down());
  EXPECT_EQ(Clicks, 1);
  B->SetStyle(TAdvButtonStyle::bsButton);
  B->SetDropDownButton(true);
  B->SetDropDownSplit(false);
  B->SetDropDownMenu(menu);
  B->InvokeClick();
  EXPECT_EQ(menu->Shown.size(), 1u);
  EXPECT_EQ(Clicks, 1);
}

// ---------------------------------------------------------------------------
// Glow animation, repeat clicks

TEST_F(Glow, HoverGlowRisesInSixTicksThenTheTimerGoes) {
  Move(B, 30, 20);
  ASSERT_TRUE(B->Hot());
  ASSERT_TRUE(B->GlowTimerRunning());
  for (int i = 1; i <= 5; ++i) {
    B->GlowTimerTick(nullptr);
    EXPECT_EQ(B->HoverStep(), 20 * i);
    EXPECT_TRUE(B->GlowTimerRunning());
  }
  B->GlowTimerTick(nullptr);
  EXPECT_EQ(B->HoverStep(), 100);
  EXPECT_FALSE(B->GlowTimerRunning());
  // Leaving fades from full.
  Move(B, 30, 60);
  SendMessageW(B->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(B->Hot());
  EXPECT_TRUE(B->GlowTimerRunning());
  B->GlowTimerTick(nullptr);
  EXPECT_EQ(B->HoverStep(), 80);
}

// A glow button that notes what its last press showed: whether it was hot
// when OnMouseDown ran and the shift state it had, and its glow timer once
// the press was handled.
class TPressNotingButton : public TAdvGlowButton {
 public:
  explicit TPressNotingButton(TComponent* AOwner) : TAdvGlowButton(AOwner) {
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState Shift, int, int) {
      HotAtPress = Hot();
      ShiftAtPress = Shift;
    };
  }
  bool HotAtPress = false;
  TShiftState ShiftAtPress;
  unsigned GlowIntervalAfterPress = 0;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TAdvGlowButton::MouseDown(Button, Shift, X, Y);
    GlowIntervalAfterPress = GlowTimerInterval();
  }
};

// The extra information the system gives input from a pen and from a touch
// screen that it passes on as the mouse.
constexpr ULONG_PTR kPenInput = 0xFF515700, kTouchInput = 0xFF515780;

// Real presses by the mouse, a pen and a finger: the press of a pen or a
// finger glows at 20 ms also where buttons glow without a timer (glow
// interval 0), and keeps the timer the hover already runs otherwise.
TEST_F(Glow, APenOrTouchPressGlowsAtItsOwnPaceWhereNoGlowTimerRuns) {
  struct Case {
    const char* Name;
    ULONG_PTR Source;
    int GlowInterval;
    TShiftStateItem Seen;
    unsigned Expected;
  } cases[] = {
      {"mouse, no glow timers", 0, 0, TShiftStateItem::ssLeft, 0},
      {"pen, no glow timers", kPenInput, 0, TShiftStateItem::ssPen, 20},
      {"touch, no glow timers", kTouchInput, 0, TShiftStateItem::ssTouch, 20},
      {"touch, glow interval 50", kTouchInput, 50, TShiftStateItem::ssTouch, 50},
  };
  int left = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetGlowInterval(c.GlowInterval);
    auto* b = new TPressNotingButton(Form);
    b->SetParent(Form);
    b->SetBounds(left, 120, 60, 41);
    left += 70;
    PumpFor(5);
    const TPoint at = b->ClientToScreen(TPoint(30, 20));
    ASSERT_TRUE(PlayInput({{at},
                           {at, MOUSEEVENTF_LEFTDOWN, nullptr, 0, c.Source},
                           {at, MOUSEEVENTF_LEFTUP, nullptr, 0, c.Source}}));
    EXPECT_TRUE(b->ShiftAtPress.Contains(c.Seen));
    EXPECT_EQ(b->ShiftAtPress.Contains(TShiftStateItem::ssPen), c.Source == kPenInput);
    EXPECT_EQ(b->ShiftAtPress.Contains(TShiftStateItem::ssTouch), c.Source == kTouchInput);
    EXPECT_EQ(b->GlowIntervalAfterPress, c.Expected);
    b->Free();
  }
}

// A pen or a finger comes down with no hover before it: its press enters
// the button first, so the button is hot already when OnMouseDown runs. A
// mouse press on a button the pointer has not entered leaves it as it is.
// The input's extra information is set as the system sets it for the
// message being handled.
TEST_F(Glow, APenOrTouchPressEntersTheButtonFirst) {
  // The pointer away from the form: no move of its enters the button.
  SetCursorPos(5, 5);
  PumpFor(20);
  for (ULONG_PTR source : {ULONG_PTR{0}, kPenInput, kTouchInput}) {
    SCOPED_TRACE(source);
    auto* b = new TPressNotingButton(Form);
    b->SetParent(Form);
    b->SetBounds(150, 120, 100, 41);
    PumpFor(5);
    ASSERT_FALSE(b->Hot());
    SetMessageExtraInfo(static_cast<LPARAM>(source));
    SendMessageW(b->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Pt(30, 20));
    SetMessageExtraInfo(0);
    EXPECT_EQ(b->HotAtPress, source != 0);
    SendMessageW(b->Handle(), WM_LBUTTONUP, 0, Pt(30, 20));
    b->Free();
  }
}

TEST_F(Glow, ColorTonesStopEveryButtonsGlow) {
  TAdvGlowButton* b2 = NewButton(130, 20);
  TColorTones tones{};
  B->SetColorTones(tones);
  EXPECT_EQ(GetGlowInterval(), 0);
  Move(b2, 30, 20);
  EXPECT_TRUE(b2->Hot());
  EXPECT_FALSE(b2->GlowTimerRunning());
}

TEST_F(Glow, RepeatClicksWhileHeldAndStopsOnAnException) {
  B->SetRepeatClick(true);
  Down(B, 30, 20);
  TTimer* repeat = nullptr;
  for (int i = 0; i < B->ComponentCount(); ++i)
    if (auto* t = dynamic_cast<TTimer*>(B->Components(i)); t && t->Interval() == 400) repeat = t;
  ASSERT_NE(repeat, nullptr);
  repeat->Tick();
  EXPECT_EQ(repeat->Interval(), 100u);
  repeat->Tick();
  EXPECT_EQ(Clicks, 2);
  B->OnClick = [](TObject*) { throw Exception(L"stop"); };
  EXPECT_THROW(repeat->Tick(), Exception);
  EXPECT_FALSE(repeat->Enabled());
  B->OnClick = [this](TObject*) { ++Clicks; };
  Up(B, 30, 20);
  EXPECT_EQ(Clicks, 3);
}

// ---------------------------------------------------------------------------
// Painting

TEST_F(Glow, PaintsTheColourSetOfItsState) {
  SolidSets(B->Appearance());
  B->SetRounded(false);
  B->SetCaption(L"");
  EXPECT_EQ(Px(B, 50, 10), 0x0000C0);
  Move(B, 30, 20);
  for (int i = 0; i < 6; ++i) B->GlowTimerTick(nullptr);  // fully hot
  EXPECT_EQ(Px(B, 50, 10), 0x00C000);
  SendMessageW(B->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Pt(30, 20));
  for (int i = 0; i < 6; ++i) B->GlowTimerTick(nullptr);
  EXPECT_EQ(Px(B, 50, 10), 0xC00000);  // pressed
  Up(B, 30, 20);
  B->SetEnabled(false);
  EXPECT_EQ(Px(B, 50, 10), 0x808080);
  B->SetShowDisabled(false);  // the set of its state instead
  SendMessageW(B->Handle(), WM_MOUSELEAVE, 0, 0);
  while (B->GlowTimerRunning()) B->GlowTimerTick(nullptr);
  EXPECT_EQ(Px(B, 50, 10), 0x0000C0);
}

TEST_F(Glow, AMaskedImageListGlyphShowsOnlyItsShapeEnabledOrDisabled) {
  SolidSets(B->Appearance());
  B->SetRounded(false);
  B->SetCaption(L"");
  struct Case {
    TColorDepth Depth;
    bool Enabled;
    TColor Face;
  } cases[] = {{TColorDepth::cd24Bit, true, 0x0000C0}, {TColorDepth::cd24Bit, false, 0x808080},
               {TColorDepth::cd32Bit, true, 0x0000C0}, {TColorDepth::cd32Bit, false, 0x808080}};
  for (const Case& c : cases) {
    // A red 8 x 8 square in the middle of a 16 x 16 picture keyed lime.
    auto* list = new TImageList(Form, 16, 16);
    list->SetColorDepth(c.Depth);
    TBitmap pic(16, 16, TPixelFormat::pf24bit);
    pic.Canvas()->Brush()->SetColor(0x00FF00);
    pic.Canvas()->FillRect(TRect(0, 0, 16, 16));
    pic.Canvas()->Brush()->SetColor(0x0000FF);
    pic.Canvas()->FillRect(TRect(4, 4, 12, 12));
    list->AddMasked(&pic, 0x00FF00);
    B->SetImages(list);
    B->SetImageIndex(0);
    B->SetEnabled(c.Enabled);
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(B));
    // Inside the border only the square differs from the face, never as
    // black; disabled it is grey.
    int shape = 0, dark = 0, red = 0;
    for (int y = 4; y < B->Height() - 4; ++y)
      for (int x = 4; x < B->Width() - 4; ++x) {
        TColor p = PixelAt(bmp.get(), x, y);
        if (Near(p, c.Face, 12)) continue;
        ++shape;
        dark += Near(p, clBlack, 16);
        red += (p & 0xFF) > ((p >> 16) & 0xFF) + 32;
      }
    EXPECT_EQ(shape, 8 * 8) << static_cast<int>(c.Depth) << " enabled " << c.Enabled;
    EXPECT_EQ(dark, 0) << static_cast<int>(c.Depth) << " enabled " << c.Enabled;
    EXPECT_EQ(red, c.Enabled ? 8 * 8 : 0) << static_cast<int>(c.Depth) << " enabled " << c.Enabled;
    B->SetImages(nullptr);
    list->Free();
  }
}

TEST_F(Glow, DownCheckButtonShowsTheCheckedSetAndTextColour) {
  SolidSets(B->Appearance());
  B->SetRounded(false);
  B->SetStyle(TAdvButtonStyle::bsCheck);
  B->SetDown(true);
  B->SetCaption(L"");
  EXPECT_EQ(Px(B, 50, 10), 0xC0C000);
}

TEST_F(Glow, RoundedCornersShowTheParentExceptOnMiddleButtons) {
  Form->SetColor(0x00FF00);
  SolidSets(B->Appearance());
  B->SetCaption(L"");
  EXPECT_EQ(Px(B, 0, 0), 0x00FF00);
  EXPECT_EQ(Px(B, 99, 40), 0x00FF00);
  B->SetPosition(TButtonPosition::bpLeft);
  EXPECT_EQ(Px(B, 0, 40), 0x00FF00);
  EXPECT_NE(Px(B, 99, 0), 0x00FF00);
  B->SetPosition(TButtonPosition::bpMiddle);
  EXPECT_NE(Px(B, 0, 0), 0x00FF00);
  EXPECT_NE(Px(B, 99, 40), 0x00FF00);
}

TEST_F(Glow, TransparentButtonShowsItsParentUntilHot) {
  Form->SetColor(0x00FF00);
  SolidSets(B->Appearance());
  B->SetTransparent(true);
  B->SetCaption(L"");
  EXPECT_EQ(Px(B, 50, 20), 0x00FF00);
  Move(B, 30, 20);
  for (int i = 0; i < 6; ++i) B->GlowTimerTick(nullptr);
  EXPECT_EQ(Px(B, 50, 20), 0x00C000);
}

TEST_F(Glow, AnExceptionWhilePaintingGoesToTheApplication) {
  std::unique_ptr<TGDIPPicture> pic(PictureFromBytes(MakePng(8, 8, 0xFF0000)));
  B->SetPicture(pic.get());
  String seen;
  Application->OnException = [&](TObject*, const Exception& e) { seen = e.Message(); };
  SetGlobalAllocator([](UINT, SIZE_T) -> HGLOBAL { return nullptr; });
  B->Invalidate();
  UpdateWindow(B->Handle());
  SetGlobalAllocator(nullptr);
  Application->OnException = nullptr;
  EXPECT_EQ(seen, L"Could not allocate memory for image");
  // The paint mark went with the exception: painting works again.
  B->SetCaption(L"");
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(B));
  EXPECT_EQ(PixelAt(bmp.get(), 50, 20), 0xFF0000);
}

// ---------------------------------------------------------------------------
// Size

TSize TextSize(TFont* Font, const String& s) {
  TBitmap b(10, 10);
  b.Canvas()->Font()->Assign(Font);
  TRect r(0, 0, 4096, 0);
  int h = b.Canvas()->TextRect(r, s, DT_CALCRECT | DT_WORDBREAK);
  return TSize(r.Width(), h);
}

TEST_F(Glow, AutoSizeFollowsTheMeasuredCaption) {
  B->SetAntiAlias(TAntiAlias::aaNone);
  B->Appearance()->SetSystemFont(false);
  B->SetCaption(L"A");
  B->SetAutoSize(true);
  TSize t = TextSize(B->Font(), L"A");
  // 3 x Spacing + (text + Spacing) + 2 + 2 x MarginHorz.
  EXPECT_EQ(B->Width(), 3 * 2 + (t.cx + 2) + 2 + 2);
  EXPECT_EQ(B->Height(), 2 * 2 + (t.cy + 2) + 2);
  B->SetCaption(L"");
  B->SetWideCaption(L" ");
  B->SetWideCaption(L"");  // a size update without caption measures "!"
  TSize x = TextSize(B->Font(), L"!");
  EXPECT_EQ(B->Width(), (x.cx + 2) - 1 + 2);
}

// Constraints bound every size the button takes: set from outside, by
// AutoSize, and when they change.
TEST_F(Glow, ConstraintsBoundTheSize) {
  B->Constraints()->SetMaxWidth(80);
  EXPECT_EQ(B->Width(), 80);  // re-applied at once
  B->Constraints()->SetMinHeight(50);
  EXPECT_EQ(B->Height(), 50);
  struct Case {
    int W, H, WantW, WantH;
  } cases[] = {{200, 20, 80, 50}, {30, 60, 30, 60}, {80, 50, 80, 50}};
  for (const Case& c : cases) {
    B->SetBounds(20, 20, c.W, c.H);
    EXPECT_EQ(B->Width(), c.WantW) << c.W;
    EXPECT_EQ(B->Height(), c.WantH) << c.H;
    RECT r;
    GetWindowRect(B->Handle(), &r);
    EXPECT_EQ(r.right - r.left, c.WantW);
  }
  // A long caption measured with AutoSize still stops at MaxWidth.
  B->Appearance()->SetSystemFont(false);
  B->SetCaption(L"A rather long caption for a small button");
  B->SetAutoSize(true);
  EXPECT_EQ(B->Width(), 80);
  B->SetAutoSize(false);
  // Turning the drop-down part on re-applies them as well.
  B->Constraints()->SetMaxWidth(0);
  B->Constraints()->SetMinWidth(90);
  B->SetBounds(20, 20, 90, 50);
  B->Constraints()->OnChange = nullptr;  // only the setter may adjust now
  B->Constraints()->SetMinWidth(120);
  EXPECT_EQ(B->Width(), 90);
  B->SetDropDownButton(true);
  EXPECT_EQ(B->Width(), 120);
}

// A button made at run time (never loaded) knows the system too: with
// SystemFont its caption is drawn in the system's font.
TEST_F(Glow, SystemFontOfAButtonMadeAtRunTime) {
  auto widthWith = [&](bool vista, bool systemFont, const String& name) {
    SetIsVistaOrLaterSource(vista ? +[] { return true; } : +[] { return false; });
    TAdvGlowButton* b = NewButton(20, 100);
    b->Font()->SetName(name);
    b->SetAntiAlias(TAntiAlias::aaNone);
    b->Appearance()->SetSystemFont(systemFont);
    b->SetCaption(L"Wide Measured Words");
    b->SetAutoSize(true);
    int w = b->Width();
    b->Free();
    SetIsVistaOrLaterSource(nullptr);
    return w;
  };
  int segoe = widthWith(true, false, L"Segoe UI");
  int tahoma = widthWith(false, false, L"Tahoma");
  EXPECT_EQ(widthWith(true, true, L"Courier New"), segoe);
  EXPECT_EQ(widthWith(false, true, L"Courier New"), tahoma);
  if (segoe == tahoma) GTEST_SKIP() << "the two system fonts measure alike here";
}

// A form scaled to 144 dots per inch takes its buttons along: bounds and
// font by the control's own scaling, and the notes font.
TEST_F(Glow, AScaledFormScalesItsButtonsBoundsFontAndNotesFont) {
  B->SetParentFont(false);
  B->Font()->SetSize(10);
  B->NotesFont()->SetSize(8);
  TAdvGlowButton* inherits = NewButton(20, 100);  // the parent's font
  const int fontHeight = B->Font()->Height();
  Form->ChangeScale(144, 96);
  struct Row {
    const char* What;
    int Got, Want;
  } rows[] = {
      {"left", B->Left(), 30},
      {"top", B->Top(), 30},
      {"width", B->Width(), 150},
      {"height", B->Height(), MulDiv(41, 144, 96)},
      {"font height", B->Font()->Height(), MulDiv(fontHeight, 144, 96)},
      {"notes font size", B->NotesFont()->Size(), 12},
      {"second button's top", inherits->Top(), 150},
      {"second button's width", inherits->Width(), 150},
      {"second button's notes font size", inherits->NotesFont()->Size(), 12},
  };
  for (const Row& r : rows) EXPECT_EQ(r.Got, r.Want) << r.What;
  // Scaled back, the button is as it was.
  Form->ChangeScale(96, 144);
  EXPECT_EQ(B->Width(), 100);
  EXPECT_EQ(B->Height(), 41);
  EXPECT_EQ(B->NotesFont()->Size(), 8);
}

TEST_F(Glow, CalcButtonSizeForTheGlyphStateDropsTheCaption) {
  auto* list = MakeImageList(Form, 16, 16, {0x0000FF});
  B->SetAntiAlias(TAntiAlias::aaNone);
  B->Appearance()->SetSystemFont(false);
  B->SetImages(list);
  B->SetImageIndex(0);
  B->SetCaption(L"A long caption");
  B->SetAutoSize(true);
  TSize s;
  B->CalcButtonSize(TButtonSizeState::bsGlyph, s);
  TSize x = TextSize(B->Font(), L"!");  // no caption: "!" is measured
  EXPECT_EQ(s.cx, x.cx + 16 + 2 + 3 * 2 + 2 * 1 + 2);
  EXPECT_EQ(s.cy, Max<LONG>(x.cy + 2, 18) + 2 * 2 + 2 * 1);
}

TEST_F(Glow, SizeStatesRestoreLayoutAndDropDownPosition) {
  B->SetAutoSize(true);
  B->SetLayout(TButtonLayout::blGlyphTop);
  B->SetDropDownPosition(TDropDownPosition::dpBottom);
  B->SetButtonSizeState(TButtonSizeState::bsLabel);
  EXPECT_EQ(B->Layout(), TButtonLayout::blGlyphLeft);
  EXPECT_EQ(B->DropDownPosition(), TDropDownPosition::dpRight);
  int labelWidth = B->Width();
  B->SetButtonSizeState(TButtonSizeState::bsGlyph);
  EXPECT_LT(B->Width(), labelWidth);  // resized at once, without its caption
  B->SetButtonSizeState(TButtonSizeState::bsLarge);
  EXPECT_EQ(B->Layout(), TButtonLayout::blGlyphTop);
  EXPECT_EQ(B->DropDownPosition(), TDropDownPosition::dpBottom);
  B->SetMinButtonSizeState(TButtonSizeState::bsLarge);
  EXPECT_EQ(B->ButtonSizeState(), TButtonSizeState::bsLarge);
}

// ---------------------------------------------------------------------------
// Styles and tones

TEST_F(Glow, StylesTable) {
  struct Case {
    TKelStyle Style;
    TColor Color, ColorTo, BorderColor;
    bool Rounded, TranspHover;
  } cases[] = {
      {TKelStyle::tsOffice2003Blue, 0xEEDBC8, 0xF6DDC9, 0xE0B99B, true, false},
      {TKelStyle::tsOffice2007Obsidian, 0xDFDED6, 0xE4E2DB, 0xC0BCB2, true, false},
      {TKelStyle::tsWindowsXP, 0xFFFFFF, 0xB9D8DC, 0xB9D8DC, true, false},
      {TKelStyle::tsOffice2010Black, 0xBFBFBF, 0x919191, 0x6D6D6D, true, true},
      {TKelStyle::tsWindows8, 0xF7F6F5, clNone, 0xE4E3E2, false, false},
      {TKelStyle::tsWindows10, 0xF7F6F5, clNone, 0xE4E3E2, false, false},
      {TKelStyle::tsOffice2013Gray, 0xE5E5E5, clNone, 0xABABAB, false, true},
      {TKelStyle::tsOffice2016Black, 0x363636, 0x363636, 0x444444, false, true},
  };
  for (const Case& c : cases) {
    B->SetComponentStyle(c.Style);
    TGlowButtonAppearance* a = B->Appearance();
    EXPECT_EQ(a->Color(), c.Color) << static_cast<int>(c.Style);
    EXPECT_EQ(a->ColorTo(), c.ColorTo) << static_cast<int>(c.Style);
    EXPECT_EQ(a->BorderColor(), c.BorderColor) << static_cast<int>(c.Style);
    EXPECT_EQ(B->Rounded(), c.Rounded) << static_cast<int>(c.Style);
    EXPECT_EQ(a->TranspHover(), c.TranspHover) << static_cast<int>(c.Style);
    EXPECT_EQ(B->ComponentStyle(), c.Style);
  }
  EXPECT_EQ(B->Appearance()->TextColorChecked(), 0xC8C8C8);
  EXPECT_EQ(B->Font()->Color(), 0xA6A6A6);
}

TEST_F(Glow, StylesKeepWhatTheyDoNotAssign) {
  TGlowButtonAppearance* a = B->Appearance();
  // tsCustom keeps the colours and only sets the font, text colours and corners.
  a->SetColor(0x123456);
  a->SetTextColorHot(0x111111);
  B->Font()->SetColor(0x222222);
  B->SetComponentStyle(TKelStyle::tsCustom);
  EXPECT_EQ(a->Color(), 0x123456);
  EXPECT_EQ(a->TextColorHot(), 0);
  EXPECT_EQ(B->Font()->Color(), clWindowText);
  EXPECT_FALSE(B->Rounded());
  // The 2003 styles keep the checked border of a 2007 style.
  B->SetComponentStyle(TKelStyle::tsOffice2007Luna);
  EXPECT_EQ(a->BorderColorChecked(), 0x45667B);
  B->SetComponentStyle(TKelStyle::tsOffice2003Blue);
  EXPECT_EQ(a->BorderColorChecked(), 0x45667B);
  // tsTerminal keeps the border and all gradient kinds.
  a->SetGradientHot(TGDIPGradient::ggDiagonalBackward);
  TColor border = a->BorderColor();
  B->SetComponentStyle(TKelStyle::tsTerminal);
  EXPECT_EQ(a->BorderColor(), border);
  EXPECT_EQ(a->GradientHot(), TGDIPGradient::ggDiagonalBackward);
  EXPECT_EQ(a->Color(), clBtnFace);
  EXPECT_EQ(a->ColorDown(), clHighlight);
  // tsWindows8 keeps the disabled border, tsOffice2013White sets it.
  a->SetBorderColorDisabled(0x010203);
  B->SetComponentStyle(TKelStyle::tsWindows8);
  EXPECT_EQ(a->BorderColorDisabled(), 0x010203);
  EXPECT_EQ(a->TextColorChecked(), clWhite);
  B->SetComponentStyle(TKelStyle::tsOffice2013White);
  EXPECT_EQ(a->BorderColorDisabled(), 0xACACAC);
  EXPECT_EQ(a->ColorChecked(), 0xFF9933);
}

TEST_F(Glow, ColorTonesFillTheSets) {
  TColorTones t{};
  t.Background = {0x111111, 0x121212, 0x131313};
  t.Selected = {0x212121, 0x222222, 0x232323};
  t.Hover = {0x313131, 0x323232, 0x333333};
  t.Disabled = {0x414141, 0x424242, 0x434343};
  B->SetColorTones(t);
  TGlowButtonAppearance* a = B->Appearance();
  EXPECT_EQ(a->Color(), 0x111111);
  EXPECT_EQ(a->ColorTo(), clNone);
  EXPECT_EQ(a->BorderColor(), 0x121212);
  EXPECT_EQ(a->ColorHot(), 0x313131);
  EXPECT_EQ(a->TextColorHot(), 0x333333);
  EXPECT_EQ(a->ColorDown(), 0x212121);
  EXPECT_EQ(a->TextColorDown(), 0x232323);
  EXPECT_EQ(a->ColorDisabledTo(), 0x111111);
  EXPECT_EQ(a->BorderColorDisabled(), 0x424242);  // the Disabled tone's border
  EXPECT_EQ(a->ColorChecked(), 0x212121);
  EXPECT_EQ(a->ColorMirrorChecked(), clNone);
  EXPECT_EQ(a->BorderColorChecked(), 0x222222);
  EXPECT_EQ(B->Font()->Color(), 0x131313);
  EXPECT_EQ(B->Font()->Name(), GetSystemFontName());
  EXPECT_FALSE(B->Rounded());
}

// ---------------------------------------------------------------------------
// Actions

TEST_F(Glow, ActionChangeTakesGroupImageAndChecked) {
  auto* action = new TAction(Form);
  action->SetGroupIndex(4);
  action->SetImageIndex(2);
  action->SetChecked(true);
  B->SetAction(action);
  EXPECT_EQ(B->GroupIndex(), 4);
  EXPECT_EQ(B->ImageIndex(), 2);
  EXPECT_TRUE(B->Down());
  // With a group of its own and no default check, the button keeps it.
  TAdvGlowButton* b2 = NewButton(130, 20);
  b2->SetGroupIndex(7);
  b2->SetAction(action);
  EXPECT_EQ(b2->GroupIndex(), 7);
}

TEST_F(Glow, ImageIndexLinkWorksWithoutAGroupLink) {
  auto* action = new TAction(Form);
  action->SetGroupIndex(0);
  B->SetAction(action);
  B->SetGroupIndex(9);  // groups no longer linked
  auto* link = dynamic_cast<TAdvGlowButtonActionLink*>(B->ActionLink());
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(link->IsGroupIndexLinked());
  ASSERT_TRUE(link->IsImageIndexLinked());
  link->SetImageIndex(5);
  EXPECT_EQ(B->ImageIndex(), 5);
  // The action's own change reaches the button the same way.
  action->SetImageIndex(6);
  EXPECT_EQ(B->ImageIndex(), 6);
}

TEST_F(Glow, CheckedLinkAndGroupLink) {
  auto* action = new TAction(Form);
  B->SetStyle(TAdvButtonStyle::bsCheck);
  B->SetAction(action);
  auto* link = dynamic_cast<TAdvGlowButtonActionLink*>(B->ActionLink());
  ASSERT_TRUE(link->IsCheckedLinked());
  action->SetChecked(true);
  EXPECT_TRUE(B->Down());
  action->SetGroupIndex(3);
  EXPECT_EQ(B->GroupIndex(), 3);
  B->SetGroupIndex(8);
  action->SetGroupIndex(5);
  EXPECT_EQ(B->GroupIndex(), 8);  // not linked any more
}

// The action's help context, keyword and type reach the button when the
// action is assigned and whenever they change; the link hands each on
// while the three agree with the button's.
TEST_F(Glow, ActionHelpReachesTheButton) {
  auto* action = new TAction(Form);
  action->SetHelpContext(7);
  action->SetHelpKeyword(L"sending");
  action->SetHelpType(THelpType::htContext);
  B->SetAction(action);
  EXPECT_EQ(B->HelpContext(), 7);
  EXPECT_EQ(B->HelpKeyword(), L"sending");
  EXPECT_EQ(B->HelpType(), THelpType::htContext);
  action->SetHelpKeyword(L"receiving");
  EXPECT_EQ(B->HelpKeyword(), L"receiving");
  action->SetHelpType(THelpType::htKeyword);
  EXPECT_EQ(B->HelpType(), THelpType::htKeyword);
  action->SetHelpContext(9);
  EXPECT_EQ(B->HelpContext(), 9);
  auto* link = dynamic_cast<TAdvGlowButtonActionLink*>(B->ActionLink());
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->IsHelpLinked());
  link->SetHelpType(THelpType::htContext);
  EXPECT_EQ(B->HelpType(), THelpType::htContext);
  // A button whose help differs from the action's is not linked.
  EXPECT_FALSE(link->IsHelpLinked());
  link->SetHelpKeyword(L"ignored");
  EXPECT_EQ(B->HelpKeyword(), L"receiving");
}

TEST_F(Glow, ClickRunsTheLinkedAction) {
  auto* action = new TAction(Form);
  int executed = 0;
  action->OnExecute = [&](TObject*) { ++executed; };
  B->SetAction(action);
  ClickAt(B);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(Clicks, 0);
}

// ---------------------------------------------------------------------------
// Key tips

TEST_F(Glow, KeyTipPlacementReadBackFromTheWindow) {
  B->SetShortCutHint(L"F");
  B->HideShortCutHint();  // before any show: nothing
  EXPECT_EQ(B->ShortCutHintWindow(), nullptr);
  using P = TShortCutHintPos;
  TPoint o = B->ClientOrigin();
  for (int i = 0; i <= static_cast<int>(P::shpBelowBottomCenter); ++i) {
    auto pos = static_cast<P>(i);
    B->SetShortCutHintPos(pos);
    B->ShowShortCutHint();
    TShortCutHintWindow* w = B->ShortCutHintWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(IsWindowVisible(w->Handle()));
    RECT r;
    GetWindowRect(w->Handle(), &r);
    int ww = r.right - r.left, hh = r.bottom - r.top;
    TPoint want = ShortCutHintPosition(pos == P::shpAuto ? P::shpTop : pos, o.x, o.y, 100, 41, ww, hh);
    EXPECT_EQ(r.left, want.x) << i;
    EXPECT_EQ(r.top, want.y) << i;
    B->HideShortCutHint();
    EXPECT_FALSE(IsWindowVisible(w->Handle()));
  }
}

TEST(KeyTipTable, TheDocumentedPlacements) {
  // A 100 x 41 button at (200, 100) with a 14 x 17 key tip.
  using P = TShortCutHintPos;
  EXPECT_EQ(ShortCutHintPosition(P::shpTop, 200, 100, 100, 41, 14, 17), TPoint(243, 92));
  EXPECT_EQ(ShortCutHintPosition(P::shpAuto, 200, 100, 100, 41, 14, 17), TPoint(243, 92));
  EXPECT_EQ(ShortCutHintPosition(P::shpBelowBottomRight, 200, 100, 100, 41, 14, 17), TPoint(287, 141));
  EXPECT_EQ(ShortCutHintPosition(P::shpLeft, 200, 100, 100, 41, 14, 17), TPoint(206, 112));
  EXPECT_EQ(ShortCutHintPosition(P::shpRight, 200, 100, 100, 41, 14, 17), TPoint(293, 112));
  EXPECT_EQ(ShortCutHintPosition(P::shpAboveTopRight, 200, 100, 100, 41, 14, 17), TPoint(287, 83));
}

TEST_F(Glow, KeyTipSizeColoursAndHook) {
  B->SetShortCutHint(L"F");
  int hooked = 0;
  B->FOnGetShortCutHintPos = [&](TObject*, TButtonSizeState, TShortCutHintPos& p) {
    ++hooked;
    p = TShortCutHintPos::shpBelowBottom;
  };
  B->ShowShortCutHint();
  TShortCutHintWindow* w = B->ShortCutHintWindow();
  EXPECT_EQ(hooked, 1);
  RECT r;
  GetWindowRect(w->Handle(), &r);
  EXPECT_EQ(r.top, B->ClientOrigin().y + 41);
  // Never narrower than "O" + 8.
  TBitmap b(4, 4);
  b.Canvas()->Font()->Assign(w->Font());
  EXPECT_GE(w->Width(), b.Canvas()->TextWidth(L"O") + 8);
  EXPECT_EQ(w->Color(), clWhite);
  EXPECT_EQ(w->ColorTo(), B->Appearance()->Color());
  B->Appearance()->SetColor(0x3040F0);
  EXPECT_EQ(w->ColorTo(), 0x3040F0);
  // The gradient from white at the top to the new colour at the bottom.
  std::unique_ptr<TBitmap> shot(PaintToBitmap(w));
  int mid = 2;  // beside the letter, inside the outline
  EXPECT_TRUE(Near(PixelAt(shot.get(), mid, 2), 0xFFFFFF, 40));
  // Sixteen bands towards the new colour: green falls from 0xFF to 0x40.
  int prev = 0x100;
  for (int y = 2; y < shot->Height() - 2; ++y) {
    int g = (PixelAt(shot.get(), mid, y) >> 8) & 0xFF;
    EXPECT_LE(g, prev) << y;
    prev = g;
  }
  EXPECT_LT(prev, 0x70);
}

TEST(HintControlUnit, RegistersTheMessageOnce) {
  WORD m = ClearHintControlMessage();
  EXPECT_EQ(m, static_cast<WORD>(RegisterWindowMessageW(L"ClearHintControl")));
  InitHintControlUnit();  // a repeated start-up does nothing
  FiniHintControlUnit();
  EXPECT_EQ(ClearHintControlMessage(), m);
}

// ---------------------------------------------------------------------------
// Other behaviour

TEST_F(Glow, AssignCopiesDownLastAndLeavesAppearanceAndLayout) {
  TAdvGlowButton* src = NewButton(130, 20);
  src->SetStyle(TAdvButtonStyle::bsCheck);
  B->SetStyle(TAdvButtonStyle::bsCheck);
  src->SetDown(true);
  src->SetCaption(L"Copied");
  src->SetSpacing(7);
  src->SetLayout(TButtonLayout::blGlyphTop);
  src->Appearance()->SetColor(0x010203);
  B->Assign(src);
  EXPECT_TRUE(B->Down());
  EXPECT_EQ(B->Caption(), L"Copied");
  EXPECT_EQ(B->Spacing(), 7);
  EXPECT_EQ(B->Layout(), TButtonLayout::blGlyphLeft);
  EXPECT_NE(B->Appearance()->Color(), 0x010203);
  TFont f;
  B->Assign(&f);  // anything else is ignored
  EXPECT_EQ(B->Caption(), L"Copied");
}

// A button of a program's class whose visibility change first frees a
// control it was given.
class TFreeingGlowButton : public TAdvGlowButton {
 public:
  using TAdvGlowButton::TAdvGlowButton;
  TControl* Victim = nullptr;

 protected:
  void VisibleChanging() override {
    if (TControl* victim = std::exchange(Victim, nullptr)) victim->Free();
    TAdvGlowButton::VisibleChanging();
  }
};

// A copy whose program's code (the button's override) frees the button it
// copies from ends there: nothing of the freed button is read after, and
// what was copied before stays.
TEST_F(Glow, AnAssignWhoseOverrideFreesItsSourceEndsThere) {
  auto* b = new TFreeingGlowButton(Form);
  b->SetParent(Form);
  b->SetBounds(20, 100, 100, 41);
  auto* src = new TFreedGuarded<TAdvGlowButton>(Form);
  src->SetParent(Form);
  src->SetBounds(130, 100, 100, 41);
  src->SetCaption(L"Copied");
  src->SetVisible(false);
  src->SetSpacing(9);
  PumpFor(5);
  b->Victim = src;
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce once;
    b->Assign(src);
  });
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(b->Caption(), L"Copied");
  EXPECT_EQ(b->Spacing(), 9);
}

// A button of a program's class that frees itself as it takes the focus.
class TFreedOnEnterGlowButton : public TAdvGlowButton {
 public:
  using TAdvGlowButton::TAdvGlowButton;

 protected:
  void DoEnter() override {
    TAdvGlowButton::DoEnter();
    Free();
  }
};

// The focus's news reaches the other controls after the entered control's
// own code ran: one that freed itself there is told to them as none.
TEST_F(Glow, AButtonFreedAsItTakesTheFocusIsToldToTheOthersAsNone) {
  auto* b = new TFreedGuarded<TFreedOnEnterGlowButton>(Form);
  b->SetParent(Form);
  b->SetBounds(20, 100, 100, 41);
  PumpFor(5);
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce once;
    Form->SetFocusedControl(b);
  });
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_NE(Form->ActiveControl(), static_cast<TWinControl*>(b));
}

// A copy of another button's settings is one run: an auto-sized button
// measures itself once, at the end, with every value in (the measures that
// its setters ask for wait until then). That measure is the copy's last
// act: a resize handler of it that frees the button, or its form, leaves
// them untouched.
TEST_F(Glow, AssignMeasuresOnceAtItsEndAndAResizeThatFreesTheButtonEndsIt) {
  TAdvGlowButton* src = NewButton(130, 20);
  src->Appearance()->SetSystemFont(false);
  src->SetCaption(L"A longer caption");
  src->SetMarginHorz(6);
  src->SetMarginVert(5);
  src->SetSpacing(4);
  src->SetAutoSize(true);
  B->Appearance()->SetSystemFont(false);
  int measures = 0;
  bool sawAll = false;
  B->FOnSetButtonSize = [&](TObject*, int&, int&) {
    ++measures;
    sawAll = B->Caption() == L"A longer caption" && B->MarginHorz() == 6 && B->MarginVert() == 5 &&
             B->Spacing() == 4 && B->AutoSize();
  };
  B->Assign(src);
  EXPECT_EQ(measures, 1);
  EXPECT_TRUE(sawAll);
  EXPECT_EQ(B->Width(), src->Width());
  EXPECT_EQ(B->Height(), src->Height());
  B->FOnSetButtonSize = nullptr;

  for (bool itsForm : {false, true}) {
    SCOPED_TRACE(itsForm ? "frees its form" : "frees the button");
    TForm* other = nullptr;
    if (itsForm) {
      other = MakeTestForm(200, 100);
      other->SetBounds(520, 100, 240, 160);
    }
    TForm* place = other ? other : Form;
    auto* b = new TFreedKept<TAdvGlowButton>(place);
    b->SetParent(place);
    b->SetBounds(20, 20, 40, 20);
    PumpFor(5);
    int resizes = 0;
    b->OnResize = [&resizes, b, other](TObject*) {
      if (resizes++) return;
      if (other)
        other->Free();
      else
        b->Free();
    };
    TFreedAfter after = WatchFreed([&] {
      b->Assign(src);
      PumpFor(10);
    });
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  }
}

TEST_F(Glow, SplitLineFlagIsSharedByAllButtons) {
  TAdvGlowButton* b2 = NewButton(130, 20);
  b2->SetDrawSplitLineAlways(true);
  EXPECT_TRUE(GetDrawSplitLineAlways());
  EXPECT_FALSE(B->DrawSplitLineAlways());
}

TEST_F(Glow, RemovedImageListsAreForgotten) {
  auto* list = MakeImageList(Form, 16, 16, {0x0000FF});
  B->SetImages(list);
  B->SetHotImages(list);
  B->SetDisabledImages(list);
  list->Free();
  EXPECT_EQ(B->Images(), nullptr);
  EXPECT_EQ(B->HotImages(), nullptr);
  EXPECT_EQ(B->DisabledImages(), nullptr);
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(B));  // paints without the list
}

}  // namespace

namespace {

// Real clicks on a button at At, apart enough never to make a double
// click; Look runs after each.
std::vector<TInputStep> SeparateClicks(TPoint At, int Count, const std::function<void()>& Look) {
  std::vector<TInputStep> steps{{At}};
  for (int i = 0; i < Count; ++i) {
    steps.push_back({At, MOUSEEVENTF_LEFTDOWN});
    steps.push_back({At, MOUSEEVENTF_LEFTUP, Look});
    steps.push_back({TPoint(At.x + 250, At.y + 150), 0, [] { Sleep(GetDoubleClickTime() + 50); }});
    steps.push_back({At});
  }
  return steps;
}

}  // namespace

// A group member whose linked action checks itself on each run: its Down
// and the action's Checked agree after every click, whether the group may
// go all up (the down member goes up with its action) or not (it stays
// down, and so does its action). Real input.
TEST_F(Glow, AGroupMembersDownAndItsActionsCheckedAgreeAfterAnyClicks) {
  for (bool allUp : {false, true}) {
    SCOPED_TRACE(allUp ? "may go all up" : "may not go all up");
    TAdvGlowButton* b = NewButton(allUp ? 220 : 20, 120);
    b->SetGroupIndex(allUp ? 21 : 22);
    b->SetAllowAllUp(allUp);
    auto* action = new TAction(Form);
    action->SetAutoCheck(true);
    action->SetGroupIndex(b->GroupIndex());
    b->SetAction(action);
    std::vector<std::pair<bool, bool>> seen;
    ASSERT_TRUE(PlayInput(SeparateClicks(b->ClientToScreen(TPoint(50, 20)), 3,
                                         [&] { seen.push_back({b->Down(), action->Checked()}); }),
                          20000));
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(seen[i].first, seen[i].second);
    }
    EXPECT_TRUE(seen[0].first);
    EXPECT_EQ(seen[1].first, !allUp);
  }
}

// A check button whose action's handler takes the action off the button or
// frees it: the button reads neither the action nor its link afterwards
// (the freed link's memory is poisoned by the heap check). Real input.
TEST_F(Glow, ACheckButtonLeavesAnActionThatTookItselfOffOrFreedItself) {
  for (bool freeIt : {false, true}) {
    SCOPED_TRACE(freeIt ? "the action frees itself" : "the action takes itself off");
    TAdvGlowButton* b = NewButton(freeIt ? 220 : 20, 120);
    b->SetStyle(TAdvButtonStyle::bsCheck);
    auto* action = new TFreedKept<TAction>(Form);
    int runs = 0;
    action->OnExecute = [&, b, action](TObject*) {
      ++runs;
      if (freeIt)
        action->Free();
      else
        b->SetAction(nullptr);
    };
    b->SetAction(action);
    TFreedAfter freed = WatchFreed([&] {
      ASSERT_TRUE(PlayInput(SeparateClicks(b->ClientToScreen(TPoint(50, 20)), 1, [] {})));
      PumpFor(20);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(freed, (TFreedAfter{freeIt ? 1 : 0, 0, 0}));
    EXPECT_EQ(b->Action(), nullptr);
    if (!freeIt) action->Free();
    ReleaseFreedKept();
  }
}

// A button whose click frees it still takes the key that clicked it: Enter
// on a default button and Escape on a cancel button never reach the focused
// edit, and ALT+letter clicks no second button of the same accelerator.
// Real keys.
TEST_F(Glow, AButtonFreedByItsClickStillTakesItsKey) {
  enum class TKey { Enter, Escape, AltLetter };
  for (TKey key : {TKey::Enter, TKey::Escape, TKey::AltLetter}) {
    SCOPED_TRACE(static_cast<int>(key));
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(20, 200, 100, 20);
    std::vector<wchar_t> reached;
    edit->OnKeyPress = [&](TObject*, wchar_t& Key) { reached.push_back(Key); };
    auto* freeing = new TFreedKept<TAdvGlowButton>(Form);
    freeing->SetParent(Form);
    freeing->SetBounds(130, 120, 100, 41);
    freeing->SetCaption(L"&Go");
    auto* second = NewButton(240, 120);
    second->SetCaption(L"&Go");
    int secondClicks = 0, freeingClicks = 0;
    second->OnClick = [&](TObject*) { ++secondClicks; };
    freeing->OnClick = [&, freeing](TObject*) {
      ++freeingClicks;
      freeing->Free();
    };
    if (key == TKey::Enter) {
      freeing->SetDefault(true);
      freeing->RecreateWnd();
    }
    if (key == TKey::Escape) freeing->SetCancel(true);
    PumpFor(5);
    ASSERT_TRUE(FocusForInput(Form, edit));
    TFreedAfter freed = WatchFreed([&] {
      if (key == TKey::AltLetter) {
        keybd_event(VK_MENU, static_cast<BYTE>(MapVirtualKeyW(VK_MENU, MAPVK_VK_TO_VSC)), 0, 0);
        PressKey('G');
        keybd_event(VK_MENU, static_cast<BYTE>(MapVirtualKeyW(VK_MENU, MAPVK_VK_TO_VSC)), KEYEVENTF_KEYUP, 0);
      } else {
        PressKey(key == TKey::Enter ? VK_RETURN : VK_ESCAPE);
      }
      PumpFor(60);
    });
    EXPECT_EQ(freeingClicks, 1);
    EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(secondClicks, 0);
    EXPECT_TRUE(reached.empty()) << static_cast<int>(reached.empty() ? 0 : reached[0]);
    edit->Free();
    second->Free();
  }
}

// A setter that the program calls measures and paints an auto-sized
// button at once: its draw handler is told before the setter returns, with
// the button, the canvas it paints on and its client rectangle.
TEST_F(Glow, ASetterOfAnAutoSizedButtonPaintsItAtOnceThroughItsDrawHandler) {
  enum class TSetter { ShowCaption, ImageListType };
  for (TSetter setter : {TSetter::ShowCaption, TSetter::ImageListType}) {
    SCOPED_TRACE(setter == TSetter::ShowCaption ? "ShowCaption" : "ImageListType");
    auto* b = new TAdvGlowButton(Form);
    b->SetParent(Form);
    b->SetBounds(20, 120, 100, 41);
    b->SetCaption(L"Paint");
    b->SetAutoSize(true);
    PumpFor(10);
    std::vector<String> told;
    b->OnDrawButton = [&told, b](TObject* Sender, TCanvas* Canvas, TRect R, TGlowButtonState) {
      told.push_back(String(Sender == b ? L"button" : L"another") + (Canvas && Canvas->Handle() ? L", a canvas" : L"") +
                     (R == b->ClientRect() ? L", its client rectangle" : L", another rectangle"));
    };
    const int width = b->Width();
    if (setter == TSetter::ShowCaption)
      b->SetShowCaption(false);
    else
      b->SetImageListType(TImageListType::ipOwnLists);
    // Told already, before any message of the paint came.
    ASSERT_FALSE(told.empty());
    for (const String& t : told) EXPECT_EQ(t, L"button, a canvas, its client rectangle");
    // The caption's room is gone from the measure.
    if (setter == TSetter::ShowCaption) EXPECT_LT(b->Width(), width);
    b->Free();
  }
}

// A setter that the program calls (here from another button's OnClick)
// measures and paints an auto-sized button at once; a draw handler that
// frees the button, or its form, ends that paint: neither the paint's marks
// nor the setter's invalidation touch it afterwards. Real input.
TEST_F(Glow, AButtonFreedByItsDrawHandlerAsASetterPaintsItIsLeftAlone) {
  auto* trigger = new TButton(Form);
  trigger->SetParent(Form);
  trigger->SetBounds(250, 200, 80, 30);
  enum class TSetter { ShowCaption, ImageListType };
  struct Case {
    TSetter Setter;
    bool ItsForm;
  };
  for (const Case& c : {Case{TSetter::ShowCaption, false}, Case{TSetter::ImageListType, false},
                        Case{TSetter::ShowCaption, true}}) {
    SCOPED_TRACE(testing::Message() << (c.Setter == TSetter::ShowCaption ? "ShowCaption" : "ImageListType")
                                    << (c.ItsForm ? ", frees its form" : ", frees the button"));
    TForm* other = nullptr;
    if (c.ItsForm) {
      other = MakeTestForm(200, 100);
      other->SetBounds(520, 100, 240, 160);
    }
    TForm* place = other ? other : Form;
    auto* b = new TFreedKept<TAdvGlowButton>(place);
    b->SetParent(place);
    b->SetBounds(20, 120, 100, 41);
    b->SetCaption(L"Paint");
    b->SetAutoSize(true);
    PumpFor(10);
    bool freed = false;
    b->OnDrawButton = [&freed, b, other](TObject*, TCanvas*, TRect, TGlowButtonState) {
      if (freed) return;
      freed = true;
      if (other)
        other->Free();
      else
        b->Free();
    };
    trigger->OnClick = [&c, b](TObject*) {
      if (c.Setter == TSetter::ShowCaption)
        b->SetShowCaption(false);
      else
        b->SetImageListType(TImageListType::ipOwnLists);
    };
    TFreedAfter after = WatchFreed([&] {
      EXPECT_TRUE(PlayInput(ClickInput(trigger->ClientToScreen(TPoint(40, 15)))));
      PumpFor(30);
    });
    EXPECT_TRUE(freed);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  }
  trigger->Free();
}
