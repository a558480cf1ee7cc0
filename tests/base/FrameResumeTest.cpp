// A frame of one control that calls another control's method: when a
// handler that the method runs frees the first control, the method resumes
// the first control's frame at its end, which ends that frame there, so the
// first control's code goes no further.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/Button.h"
#include "base/ExtCtrls.h"
#include "base/StdCtrls.h"
#include "tests/support/Gui.h"

namespace {

struct FrameResume : ::testing::Test {
  TForm* Form = nullptr;
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(60, 60, 360, 220);
    Form->Show();
    PumpFor(20);
  }
  void TearDown() override { Form->Free(); }
};

struct TResumeCase {
  const char* Name;
  // Makes a control for the call on Form, whose handler calls FreeIt.
  std::function<TControl*(TForm* Form, const std::function<void()>& FreeIt)> Make;
  // The call of the control's method.
  std::function<void(TControl* C)> Call;
};

std::vector<TResumeCase> Cases() {
  return {
      {"Click",
       [](TForm* f, const std::function<void()>& freeIt) {
         auto* b = new TButton(f);
         b->SetParent(f);
         b->OnClick = [freeIt](TObject*) { freeIt(); };
         return static_cast<TControl*>(b);
       },
       [](TControl* c) { c->Click(); }},
      {"DblClick",
       [](TForm* f, const std::function<void()>& freeIt) {
         auto* p = new TPanel(f);
         p->SetParent(f);
         p->OnDblClick = [freeIt](TObject*) { freeIt(); };
         return static_cast<TControl*>(p);
       },
       [](TControl* c) { c->DblClick(); }},
      {"SetBounds (OnResize)",
       [](TForm* f, const std::function<void()>& freeIt) {
         auto* p = new TPanel(f);
         p->SetParent(f);
         p->SetBounds(200, 10, 60, 40);
         p->OnResize = [freeIt](TObject*) { freeIt(); };
         return static_cast<TControl*>(p);
       },
       [](TControl* c) { c->SetBounds(200, 10, 90, 50); }},
      {"SetText (OnChange)",
       [](TForm* f, const std::function<void()>& freeIt) {
         auto* e = new TEdit(f);
         e->SetParent(f);
         e->SetTop(80);
         e->OnChange = [freeIt](TObject*) { freeIt(); };
         return static_cast<TControl*>(e);
       },
       [](TControl* c) { c->SetText(L"changed"); }},
      {"SetChecked (OnClick)",
       [](TForm* f, const std::function<void()>& freeIt) {
         auto* b = new TCheckBox(f);
         b->SetParent(f);
         b->SetTop(120);
         b->OnClick = [freeIt](TObject*) { freeIt(); };
         return static_cast<TControl*>(b);
       },
       [](TControl* c) { static_cast<TCheckBox*>(c)->SetChecked(true); }},
  };
}

}  // namespace

// The caller is a panel beside the control, neither's parent nor owner: the
// control's own frame does not end when the panel goes, only the resume at
// the end of the control's method tells the panel's frame.
TEST_F(FrameResume, AMethodWhoseHandlerFreesItsCallersControlEndsTheCallersFrame) {
  for (const TResumeCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    auto* caller = new TPanel(Form);
    caller->SetParent(Form);
    TControl* callee = c.Make(Form, [caller] { caller->Free(); });
    bool wentOn = false;
    const bool callerLives = InOwnFrame(caller, [&] {
      c.Call(callee);
      wentOn = true;
    });
    EXPECT_FALSE(callerLives);
    EXPECT_FALSE(wentOn) << "the caller's frame went on after its control was freed";
    callee->Free();
  }
}

// A handler that frees nothing: the caller's frame goes on.
TEST_F(FrameResume, AMethodWhoseHandlerFreesNothingLetsTheCallerGoOn) {
  for (const TResumeCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    auto* caller = new TPanel(Form);
    caller->SetParent(Form);
    int handled = 0;
    TControl* callee = c.Make(Form, [&handled] { ++handled; });
    bool wentOn = false;
    EXPECT_TRUE(InOwnFrame(caller, [&] {
      c.Call(callee);
      wentOn = true;
    }));
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(handled, 1);
    callee->Free();
    caller->Free();
  }
}
