// The test programs' check of event calls: a method that calls its
// component's event where no frame of the component covers the call and
// goes on is named, whoever calls it; a call inside the component's
// message handling, in a method run as its own frame or marked as its
// method's last act is not. And a frame of its own reports a free that no
// resume point followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Controls.h"
#include "base/Forms.h"
#include "tests/support/EventCallCheck.h"
#include "tests/support/Gui.h"

namespace {

constexpr UINT kFireMessage = WM_USER + 1;

// A control whose methods call OnChange in each of the ways.
class TFiring : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  TNotifyEvent OnChange;
  int After = 0;

  // Goes on with the control after the event, outside any frame of it.
  void FireAndGoOn() {
    if (OnChange) OnChange(this);
    ++After;
  }
  // The same, run as a frame of its own.
  void FireInOwnFrame() {
    if (!InOwnFrame(this, [&] {
          if (OnChange) OnChange(this);
        }))
      return;
    ++After;
  }
  // The event is the method's last act.
  void FireLast() {
    ++After;
    if (OnChange) OnChange.AsLastAct(this);
  }

 protected:
  void WndProc(TMessage& Message) override {
    if (Message.Msg == kFireMessage) {
      FireAndGoOn();
      return;
    }
    TCustomControl::WndProc(Message);
  }
};

// An object that is no component: its events are not the check's.
struct TPlain {
  TNotifyEvent OnChange;
  void Fire() {
    if (OnChange) OnChange(nullptr);
  }
};

class EventCallCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeEventCallFaults();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 200, 120);
    Control = new TFiring(Form);
    Control->SetParent(Form);
    Control->SetBounds(10, 10, 50, 30);
    Control->OnChange = [this](TObject*) { ++Fired; };
    Form->Show();
  }
  void TearDown() override {
    if (Form) Form->Free();
    TakeEventCallFaults();
  }
  // The places of the faults since the last call, as file:line.
  static std::vector<std::string> Faults() { return TakeEventCallFaults(); }
  static bool NamesThisFile(const std::vector<std::string>& Places) {
    return std::any_of(Places.begin(), Places.end(), [](const std::string& P) {
      return P.find("EventCallCheckTest.cpp") != std::string::npos;
    });
  }

  TForm* Form = nullptr;
  TFiring* Control = nullptr;
  int Fired = 0;
};

TEST_F(EventCallCheck, ACallOutsideAFrameThatGoesOnIsNamed) {
  Control->FireAndGoOn();
  EXPECT_EQ(Fired, 1);
  std::vector<std::string> faults = Faults();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_TRUE(NamesThisFile(faults)) << faults[0];
}

TEST_F(EventCallCheck, OwnFrameMessageHandlingAndLastActAreCovered) {
  Control->FireInOwnFrame();
  Control->FireLast();
  Control->Perform(kFireMessage, 0, 0);
  SendMessageW(Control->Handle(), kFireMessage, 0, 0);
  EXPECT_EQ(Fired, 4);
  EXPECT_EQ(Control->After, 4);
  EXPECT_TRUE(Faults().empty());
}

// A frame covers the code of its own control only while no handler runs
// on it: a handler of another control, or of the same one, that calls the
// method is no cover.
TEST_F(EventCallCheck, AHandlerRunningOnAFrameIsNoCoverForTheMethodsItCalls) {
  auto* other = new TFiring(Form);
  other->SetParent(Form);
  other->SetBounds(70, 10, 50, 30);
  other->OnChange = [this](TObject*) { Control->FireAndGoOn(); };
  SendMessageW(other->Handle(), kFireMessage, 0, 0);
  EXPECT_EQ(Fired, 1);
  EXPECT_TRUE(NamesThisFile(Faults()));

  Control->OnChange = [this](TObject*) {
    if (++Fired == 1) Control->FireAndGoOn();
  };
  Fired = 0;
  SendMessageW(Control->Handle(), kFireMessage, 0, 0);
  EXPECT_EQ(Fired, 2);
  EXPECT_EQ(Faults().size(), 1u);
}

// A frame of a component's child covers the component's calls: freeing
// the component ends the child's frame too.
TEST_F(EventCallCheck, AFrameOfAChildCoversItsParentsAndOwnersEvents) {
  auto* child = new TFiring(Form);
  child->SetParent(Control);
  child->SetBounds(1, 1, 10, 10);
  child->OnChange = [this](TObject*) { Control->FireAndGoOn(); };
  SendMessageW(child->Handle(), kFireMessage, 0, 0);
  // The child's handler runs on the child's frame: the parent's call is
  // not covered. From the child's own code it is.
  EXPECT_TRUE(NamesThisFile(Faults()));
  child->OnChange = nullptr;
  Control->OnChange = [this](TObject*) { ++Fired; };
  Fired = 0;
  InDispatchFrame(child, [&] { Control->FireAndGoOn(); });
  EXPECT_EQ(Fired, 1);
  EXPECT_TRUE(Faults().empty());
}

TEST_F(EventCallCheck, EventsOfObjectsThatAreNoComponentsAreNotLookedAt) {
  TPlain plain;
  int fired = 0;
  plain.OnChange = [&](TObject*) { ++fired; };
  plain.Fire();
  auto* held = new TPlain;
  held->OnChange = plain.OnChange;
  held->Fire();
  delete held;
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(Faults().empty());
}

// A method run as its own frame whose body frees the component, with no
// resume point after the free, still says that it was freed.
TEST_F(EventCallCheck, AnOwnFrameReportsAFreeThatNoResumePointFollowed) {
  auto* doomed = new TFiring(Form);
  doomed->SetParent(Form);
  bool ranToItsEnd = InOwnFrame(doomed, [&] { doomed->Free(); });
  EXPECT_FALSE(ranToItsEnd);
  EXPECT_TRUE(InOwnFrame(Control, [] {}));
}

}  // namespace
