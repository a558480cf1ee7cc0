// Down and exclusive groups: the shared routines on a windowless member (as
// a toolbar button is), and the glow and glass buttons that use them.
#include <gtest/gtest.h>

#include "base/ActnList.h"
#include "base/ExtCtrls.h"
#include "base/Menus.h"
#include "tests/controls/buttons/ButtonTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "ui/controls/buttons/AdvGlassButton.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/buttons/ButtonGroup.h"

using ABS = TAdvButtonState;

namespace {

// A windowless member of a group that also tells the members in one more
// container, with the rules it is given.
class TMemberButton : public TGraphicControl {
 public:
  // Gives the member a parent and a 40 x 20 size at the parent's corner;
  // PressStatesInsideAndOutside takes its edge cases from that size.
  TMemberButton(TComponent* AOwner, TWinControl* AParent, int AGroupIndex, ButtonGroup::TRules ARules = {})
      : TGraphicControl(AOwner), GroupIndex(AGroupIndex), Rules(ARules) {
    SetParent(AParent);
    SetBounds(0, 0, 40, 20);
  }
  // These fields are the state that Member() hands to the ButtonGroup routines, and the tests read
  // Down and State afterwards, so the routines are expected to write them back.
  bool Down = false;
  bool AllowAllUp = false;
  bool Check = false;
  int GroupIndex;
  ABS State = ABS::absUp;
  ButtonGroup::TRules Rules;
  // The one extra container passed to UpdateExclusive besides the parent; null unless a test names
  // one.
  TWinControl* AlsoTell = nullptr;

  // Built fresh on each call, so every routine sees the field values as they stand at that moment.
  ButtonGroup::TMember Member() { return {this, Down, State, AllowAllUp, GroupIndex, Check}; }
  // The group update runs only when ButtonGroup::SetDown says to tell, which in DownSetterRules
  // happens only when a group member that was up goes down.
  bool SetDown(bool Value) {
    bool tell = ButtonGroup::SetDown(Member(), Value);
    if (tell) ButtonGroup::UpdateExclusive(Member(), {AlsoTell});
    return tell;
  }
  // A CM_BUTTONPRESSED from a sender that is not a TMemberButton is dropped here and never reaches
  // the default dispatch; one from a TMemberButton is answered with this member's own Rules.
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == CM_BUTTONPRESSED) {
      if (auto* sender = dynamic_cast<TMemberButton*>(ButtonGroup::Sender(Message)))
        ButtonGroup::ButtonPressed(Member(), Message, sender->Member(), Rules);
      return;
    }
    TGraphicControl::Dispatch(Message);
  }
};

// Counts the group updates it hears; may take another control off its
// parent when it hears one.
class TListener : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  // Number of CM_BUTTONPRESSED messages this listener has received.
  int Heard = 0;
  TControl* Remove = nullptr;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == CM_BUTTONPRESSED) {
      ++Heard;
      // Taking a control off the parent while the update runs lets a test show that the update
      // skips a control that has left.
      if (Remove) Remove->SetParent(nullptr);
      return;
    }
    TGraphicControl::Dispatch(Message);
  }
};

// Each test gets its own visible 400 x 300 form, which TearDown frees.
struct Group : ::testing::Test {
  TForm* Form = nullptr;
  void SetUp() override { Form = MakeTestForm(400, 300); }
  void TearDown() override { Form->Free(); }
  TPanel* NewPanel() {
    auto* p = new TPanel(Form);
    p->SetParent(Form);
    return p;
  }
};

// Example row "member down": GroupIndex 1, not a check button, up before, set to true, so it
// tells, ends down and takes absExclusive. Check buttons never tell, even with GroupIndex 5.
TEST_F(Group, DownSetterRules) {
  struct Case {
    const char* Name;
    int GroupIndex;
    bool Check, AllowAllUp, DownBefore, Value;
    bool Tell, DownAfter;
    ABS StateAfter;
  } cases[] = {
      {"push button", 0, false, false, false, true, false, false, ABS::absUp},
      {"check down", 0, true, false, false, true, false, true, ABS::absDown},
      {"check up", 0, true, false, true, false, false, false, ABS::absUp},
      {"check in a group", 5, true, false, false, true, false, true, ABS::absDown},
      {"member down", 1, false, false, false, true, true, true, ABS::absExclusive},
      {"member kept down", 1, false, false, true, false, false, true, ABS::absExclusive},
      {"member up with AllowAllUp", 1, false, true, true, false, false, false, ABS::absUp},
      {"member already down", 1, false, false, true, true, false, true, ABS::absExclusive},
  };
  for (const Case& c : cases) {
    auto* b = new TMemberButton(Form, Form, c.GroupIndex);
    b->Check = c.Check;
    b->AllowAllUp = c.AllowAllUp;
    b->Down = c.DownBefore;
    // The state before the call matches Down: a down check button is absDown, a down group member
    // is absExclusive, and anything up is absUp.
    b->State = c.DownBefore ? (c.Check ? ABS::absDown : ABS::absExclusive) : ABS::absUp;
    EXPECT_EQ(b->SetDown(c.Value), c.Tell) << c.Name;
    EXPECT_EQ(b->Down, c.DownAfter) << c.Name;
    EXPECT_EQ(b->State, c.StateAfter) << c.Name;
    // Freed before the next case, so no earlier button is present when a later one sends its
    // update.
    b->Free();
  }
}

// b going down sends a, on its parent, up. It also sends up inTold, through AlsoTell. inUntold
// sits in a panel nobody names, and other is in group 2, so both stay down. UncheckAction unchecks
// a's action, and TakeAllowAllUp copies b's true AllowAllUp to the members that were told.
TEST_F(Group, UpdateReachesTheParentAndTheNamedContainersOnly) {
  TPanel* told = NewPanel();
  TPanel* untold = NewPanel();
  ButtonGroup::TRules rules{.UncheckAction = true, .TakeAllowAllUp = true};
  auto* a = new TMemberButton(Form, Form, 1, rules);
  auto* b = new TMemberButton(Form, Form, 1, rules);
  auto* other = new TMemberButton(Form, Form, 2, rules);
  auto* inTold = new TMemberButton(Form, told, 1, rules);
  auto* inUntold = new TMemberButton(Form, untold, 1, rules);
  // b is left up so that its own SetDown(true) below tells the group.
  for (TMemberButton* m : {a, other, inTold, inUntold}) m->SetDown(true);
  auto* action = new TAction(Form);
  a->SetAction(action);
  action->SetChecked(true);
  b->AlsoTell = told;
  b->AllowAllUp = true;
  EXPECT_TRUE(b->SetDown(true));
  EXPECT_TRUE(b->Down);
  EXPECT_FALSE(a->Down);
  EXPECT_EQ(a->State, ABS::absUp);
  EXPECT_FALSE(action->Checked());
  EXPECT_FALSE(inTold->Down);
  EXPECT_TRUE(inUntold->Down);
  EXPECT_TRUE(other->Down);  // another group
  EXPECT_TRUE(a->AllowAllUp);
  EXPECT_TRUE(inTold->AllowAllUp);
  EXPECT_FALSE(other->AllowAllUp);
  EXPECT_FALSE(inUntold->AllowAllUp);
}

// With SameParentOnly and no other rule, a goes up but its action stays checked and its AllowAllUp
// stays false. inTold stays down even though AlsoTell names its panel.
TEST_F(Group, RulesLeaveOutWhatTheyDoNotAsk) {
  TPanel* told = NewPanel();
  ButtonGroup::TRules rules{.SameParentOnly = true};
  auto* a = new TMemberButton(Form, Form, 1, rules);
  auto* inTold = new TMemberButton(Form, told, 1, rules);
  auto* b = new TMemberButton(Form, Form, 1, rules);
  a->SetDown(true);
  inTold->SetDown(true);
  auto* action = new TAction(Form);
  a->SetAction(action);
  action->SetChecked(true);
  b->AllowAllUp = true;
  b->AlsoTell = told;
  b->SetDown(true);
  EXPECT_FALSE(a->Down);
  EXPECT_TRUE(action->Checked());
  EXPECT_FALSE(a->AllowAllUp);
  EXPECT_TRUE(inTold->Down);  // told, but not on the sender's parent
}

// With GroupIndex 0 no update is sent at all; with group 4 every listener on the form hears it
// once.
TEST_F(Group, NothingIsSentOutsideAGroupAndNotToAControlThatLeft) {
  auto* first = new TListener(Form);
  first->SetParent(Form);
  auto* b = new TMemberButton(Form, Form, 0);
  auto* last = new TListener(Form);
  last->SetParent(Form);
  ButtonGroup::UpdateExclusive(b->Member());
  EXPECT_EQ(first->Heard, 0);
  b->GroupIndex = 4;
  ButtonGroup::UpdateExclusive(b->Member());
  EXPECT_EQ(first->Heard, 1);
  EXPECT_EQ(last->Heard, 1);
  // last still has Heard at 1 after the third update, so the update reaches first before last, and
  // first takes last off the form before its turn comes.
  first->Remove = last;
  ButtonGroup::UpdateExclusive(b->Member());
  EXPECT_EQ(first->Heard, 2);
  EXPECT_EQ(last->Heard, 1);
}

// The table fixes the edges: x 39 is inside and 40 outside, y 20 still inside and 21 outside. A
// down group member stays absExclusive wherever the press is, and a down check button shows
// absDown even outside.
TEST_F(Group, PressStatesInsideAndOutside) {
  auto* b = new TMemberButton(Form, Form, 1);  // 40 x 20
  struct Case {
    bool Down, Check;
    int X, Y;
    ABS Expected;
  } cases[] = {
      {false, false, 0, 0, ABS::absDown},      {false, false, 39, 20, ABS::absDown},
      {false, false, 40, 10, ABS::absUp},      {false, false, 10, 21, ABS::absUp},
      {false, false, -1, 10, ABS::absUp},      {true, false, 10, 10, ABS::absExclusive},
      {true, false, 50, 10, ABS::absExclusive}, {true, true, 50, 10, ABS::absDown},
  };
  for (const Case& c : cases) {
    b->Down = c.Down;
    b->Check = c.Check;
    // Reset to a state no case expects, so each case proves TrackPress set the state rather than
    // left it from the case before.
    b->State = ABS::absDisabled;
    ButtonGroup::TrackPress(b->Member(), c.X, c.Y);
    EXPECT_EQ(b->State, c.Expected) << c.X << "," << c.Y;
  }
}

// Disabled gives absDisabled and clears the dragging flag. Enabled and down in a group gives
// absExclusive. The same down button with GroupIndex 0 gives absUp, and as a check button absDown.
TEST_F(Group, PaintStateFollowsEnabledDownAndStyle) {
  auto* b = new TMemberButton(Form, Form, 1);
  bool dragging = true;
  b->SetEnabled(false);
  ButtonGroup::PaintState(b->Member(), dragging);
  EXPECT_EQ(b->State, ABS::absDisabled);
  EXPECT_FALSE(dragging);
  b->SetEnabled(true);
  b->Down = true;
  ButtonGroup::PaintState(b->Member(), dragging);
  EXPECT_EQ(b->State, ABS::absExclusive);
  b->State = ABS::absDisabled;
  b->GroupIndex = 0;
  ButtonGroup::PaintState(b->Member(), dragging);
  EXPECT_EQ(b->State, ABS::absUp);
  b->Check = true;
  ButtonGroup::PaintState(b->Member(), dragging);
  EXPECT_EQ(b->State, ABS::absDown);
}

// The bool is whether the release fell inside. A release outside never changes Down and turns a
// pressed absDown back into absExclusive. A release inside on a down member raises it only when
// AllowAllUp is on.
TEST_F(Group, ReleaseInAGroupTogglesInsideOnly) {
  auto* b = new TMemberButton(Form, Form, 1);
  auto set = [b](bool v) { b->SetDown(v); };
  ButtonGroup::ReleaseInGroup(b->Member(), false, set);
  EXPECT_FALSE(b->Down);
  ButtonGroup::ReleaseInGroup(b->Member(), true, set);
  EXPECT_TRUE(b->Down);
  b->State = ABS::absDown;
  ButtonGroup::ReleaseInGroup(b->Member(), false, set);
  EXPECT_TRUE(b->Down);
  EXPECT_EQ(b->State, ABS::absExclusive);
  ButtonGroup::ReleaseInGroup(b->Member(), true, set);
  EXPECT_TRUE(b->Down);  // AllowAllUp off
  b->AllowAllUp = true;
  ButtonGroup::ReleaseInGroup(b->Member(), true, set);
  EXPECT_FALSE(b->Down);
}

// A member's answer to the group update unchecks its action, whose change
// reaches the action's other clients (here a menu item, whose menu tells its
// change): a handler there may free the member, the button that went down,
// or their parent with both. Neither the answer nor the update reads what
// went (the memory goes at once, as in a sweep).
TEST_F(Group, AMemberSenderOrParentFreedAsTheAnswerUnchecksTheActionIsReadNoMore) {
  // Both rules are on, so the member's answer unchecks its action, and the action's menu item
  // change runs menu->OnChange.
  const ButtonGroup::TRules rules{.UncheckAction = true, .TakeAllowAllUp = true};
  enum class TFrees { Member, Sender, Parent };
  for (TFrees frees : {TFrees::Member, TFrees::Sender, TFrees::Parent}) {
    SCOPED_TRACE(frees == TFrees::Member ? "frees the member" : frees == TFrees::Sender ? "frees the sender"
                                                                                        : "frees the parent");
    const bool freeSender = frees == TFrees::Sender;
    TWinControl* place = Form;
    TPanel* panel = nullptr;
    if (frees == TFrees::Parent) {
      panel = new TFreedGuarded<TPanel>(Form);
      panel->SetParent(Form);
      place = panel;
    }
    auto* member = new TFreedGuarded<TMemberButton>(Form, place, 1, rules);
    auto* sender = new TFreedGuarded<TMemberButton>(Form, place, 1, rules);
    member->Down = true;
    member->State = ABS::absExclusive;
    auto* action = new TAction(Form);
    action->SetChecked(true);
    member->SetAction(action);
    auto* menu = new TPopupMenu(Form);
    auto* item = new TMenuItem(menu);
    menu->Items()->Add(item);
    item->SetAction(action);
    // The panel when there is one (the member and sender go with it), otherwise the sender or the
    // member.
    TControl* freeing = panel ? static_cast<TControl*>(panel) : freeSender ? static_cast<TControl*>(sender) : member;
    // Cleared before Free, so a second change notice frees nothing again and the test can check
    // that the handler ran.
    menu->OnChange = [&freeing](TObject*, TMenuItem*, bool) {
      if (TControl* f = freeing) {
        freeing = nullptr;
        f->Free();
      }
    };
    // TReleaseAtOnce covers only the SetDown call, so the freed memory goes during the update
    // itself.
    TFreedAfter after = WatchFreed([&] {
      TReleaseAtOnce once;
      sender->SetDown(true);
    });
    EXPECT_EQ(freeing, nullptr);
    // The first count is 3 when the panel goes (the panel and both guarded buttons in it),
    // otherwise 1; the other two counts stay zero.
    EXPECT_EQ(after, (TFreedAfter{panel ? 3 : 1, 0, 0}));
    EXPECT_FALSE(action->Checked());
    menu->Free();
    action->Free();
    // Whichever of member and sender survived is freed by hand; in the panel case neither is left.
    if (!panel) (freeSender ? static_cast<TControl*>(member) : sender)->Free();
    // Kept memory is let go before the next kind of freeing runs.
    ReleaseFreedKept();
  }
}

// The glow and glass buttons through their properties: the group logic they
// share, and where they differ.
template <class TButton>
struct Kind;
// The glow button neither passes AllowAllUp to its group nor unchecks a released member's action.
template <>
struct Kind<TAdvGlowButton> {
  static constexpr bool TakesAllowAllUp = false;
  static constexpr bool UnchecksAction = false;
};
// The glass button does both, under the same tests.
template <>
struct Kind<TAdvGlassButton> {
  static constexpr bool TakesAllowAllUp = true;
  static constexpr bool UnchecksAction = true;
};

template <class TButton>
struct Buttons : Group {
  // Parented before its group index is set, as the tests' groups depend on the parent.
  TButton* New(TWinControl* Parent, int GroupIndex) {
    auto* b = new TButton(Form);
    b->SetParent(Parent);
    b->SetGroupIndex(GroupIndex);
    return b;
  }
};
using ButtonKinds = ::testing::Types<TAdvGlowButton, TAdvGlassButton>;
TYPED_TEST_SUITE(Buttons, ButtonKinds);

// Pressing b2 a second time while it is down must leave the group as it is. The push button, at
// GroupIndex 0, never stays down, and a same-index button on another parent is a separate group.
TYPED_TEST(Buttons, ExclusiveGroupsLeaveOtherButtonsAlone) {
  TPanel* panel = this->NewPanel();
  TypeParam* b1 = this->New(this->Form, 1);
  TypeParam* b2 = this->New(this->Form, 1);
  TypeParam* b3 = this->New(this->Form, 1);
  TypeParam* otherGroup = this->New(this->Form, 2);
  TypeParam* otherParent = this->New(panel, 1);
  TypeParam* push = this->New(this->Form, 0);
  otherGroup->SetDown(true);
  otherParent->SetDown(true);
  push->SetDown(true);
  EXPECT_FALSE(push->Down());
  for (TypeParam* pressed : {b1, b2, b3, b2}) {
    pressed->SetDown(true);
    for (TypeParam* m : {b1, b2, b3}) {
      EXPECT_EQ(m->Down(), m == pressed);
      EXPECT_EQ(m->State(), m == pressed ? ABS::absExclusive : ABS::absUp);
    }
    EXPECT_TRUE(otherGroup->Down());
    EXPECT_TRUE(otherParent->Down());
  }
  // Refused while AllowAllUp is off, so b2 keeps the group from going all up.
  b2->SetDown(false);  // AllowAllUp off
  EXPECT_TRUE(b2->Down());
  // Turning AllowAllUp on reaches b1 and b3 only for a kind that takes it, never another group or
  // another parent.
  b2->SetAllowAllUp(true);
  EXPECT_EQ(b1->AllowAllUp(), Kind<TypeParam>::TakesAllowAllUp);
  EXPECT_EQ(b3->AllowAllUp(), Kind<TypeParam>::TakesAllowAllUp);
  EXPECT_FALSE(otherGroup->AllowAllUp());
  EXPECT_FALSE(otherParent->AllowAllUp());
  b2->SetDown(false);
  EXPECT_FALSE(b2->Down());
  EXPECT_EQ(b2->State(), ABS::absUp);
}

// Two members of a group, each with an action of its own that checks
// itself on each run (in no action list, so no action unchecks another):
// after every real click, Space and Enter on either, each member's Down and
// its action's Checked agree, whether the group may go all up or not. A
// member sent up by the other goes up with its action, and its next click
// sends it down again.
TYPED_TEST(Buttons, DownAndSelfCheckingActionsAgreeAfterAnyClicksAndKeys) {
  enum class TBy { Click, Space, Enter };
  for (bool allUp : {false, true}) {
    SCOPED_TRACE(allUp ? "may go all up" : "may not go all up");
    TypeParam* b[2];
    TAction* a[2];
    for (int i = 0; i < 2; ++i) {
      b[i] = this->New(this->Form, 5);
      // Each 100 x 32 button is at its own place, and the click below lands at (50, 16), its
      // middle.
      b[i]->SetBounds(20 + 150 * i, 20, 100, 32);
      b[i]->SetAllowAllUp(allUp);
      a[i] = new TAction(this->Form);
      // AutoCheck makes each action check itself when it runs; it shares the group index 5 with
      // the buttons.
      a[i]->SetAutoCheck(true);
      a[i]->SetGroupIndex(5);
      b[i]->SetAction(a[i]);
    }
    PumpFor(10);
    struct Step {
      int Button;
      TBy By;
    };
    const Step steps[] = {{0, TBy::Click}, {0, TBy::Space}, {0, TBy::Enter}, {0, TBy::Space},
                          {1, TBy::Click}, {0, TBy::Click}, {1, TBy::Space}, {1, TBy::Enter},
                          {0, TBy::Enter}, {1, TBy::Click}, {1, TBy::Click}};
    int n = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << "step " << n++ << ": button " << step.Button << " by "
                                      << (step.By == TBy::Click ? "click" : step.By == TBy::Space ? "Space" : "Enter"));
      TypeParam* pressed = b[step.Button];
      const bool wasDown = pressed->Down();
      if (step.By == TBy::Click) {
        // ASSERT, so that a failed played input stops the run instead of checking state that no
        // input changed.
        ASSERT_TRUE(PlayInput(ClickInput(pressed->ClientToScreen(TPoint(50, 16)))));
      } else {
        ASSERT_TRUE(FocusForInput(this->Form, pressed));
        PressKey(step.By == TBy::Space ? VK_SPACE : VK_RETURN);
      }
      PumpFor(30);
      for (int i = 0; i < 2; ++i) EXPECT_EQ(b[i]->Down(), a[i]->Checked()) << "member " << i;
      // A member that was up goes down (and sends the other up); a down
      // member goes up only when the group may be all up.
      EXPECT_EQ(pressed->Down(), !wasDown || !allUp);
      if (pressed->Down()) { EXPECT_FALSE(b[1 - step.Button]->Down()); }
    }
    for (int i = 0; i < 2; ++i) {
      b[i]->Free();
      a[i]->Free();
    }
  }
}

// b2 going down sends b1 up. Whether b1's checked action is then unchecked depends on the kind:
// only the glass button unchecks it.
TYPED_TEST(Buttons, AReleasedMembersActionKeepsOrLosesItsCheck) {
  TypeParam* b1 = this->New(this->Form, 3);
  TypeParam* b2 = this->New(this->Form, 3);
  auto* action = new TAction(this->Form);
  b1->SetAction(action);
  b1->SetGroupIndex(3);
  b1->SetDown(true);
  action->SetChecked(true);
  b2->SetDown(true);
  EXPECT_FALSE(b1->Down());
  EXPECT_EQ(action->Checked(), !Kind<TypeParam>::UnchecksAction);
}

}  // namespace
