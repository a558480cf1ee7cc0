// A control freed by one of its own handlers: its dispatch frame ends its
// handling, whatever the handler and whatever code of the control would
// have run after it. Real input; the freed controls' memory is kept to
// show any use (tests/support/FreedMemory.h).
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ActnList.h"
#include "base/ComboBox.h"
#include "base/Dialogs.h"
#include "base/ExtCtrls.h"
#include "base/Menus.h"
#include "base/PageControl.h"
#include "base/Shape.h"
#include "base/ScrollBox.h"
#include "base/StdCtrls.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"

namespace {

// What ran after a free, counted in the test's own memory (the freed
// control's memory stays until its last frame ends, so a write there shows
// nothing): the control that a handler freed, and how often its code went
// on after that.
const void* gFreedSelf = nullptr;
int gRanAfterFree = 0;
// With a handler that frees nothing: the control whose overrides are
// logged, and the log of its handlers and overrides in the order they ran.
const void* gLoggedSelf = nullptr;
std::vector<std::string> gLog;
// Override names the code that went on.
void CountAfter(const void* Self, const char* Override) {
  if (Self == gFreedSelf) ++gRanAfterFree;
  if (Self == gLoggedSelf) gLog.push_back(Override);
}
// Frees C as a handler does, after telling the count whom it frees.
void FreeCounted(TControl* C) {
  gFreedSelf = C;
  C->Free();
}

// A control of the test's own whose overrides go on with the control after
// the inherited method has fired the event: each writes into the control
// once its base returns. Base is a windowed or a graphic control.
template <class Base>
class TSelfTouching : public Base {
 public:
  using Base::Base;
  int After = 0;
  void Click() override {
    Base::Click();
    ++After;
    CountAfter(this, "Click");
  }
  void DblClick() override {
    Base::DblClick();
    ++After;
    CountAfter(this, "DblClick");
  }

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Base::MouseDown(Button, Shift, X, Y);
    ++After;
    CountAfter(this, "MouseDown");
  }
  void MouseMove(TShiftState Shift, int X, int Y) override {
    Base::MouseMove(Shift, X, Y);
    ++After;
    CountAfter(this, "MouseMove");
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Base::MouseUp(Button, Shift, X, Y);
    ++After;
    CountAfter(this, "MouseUp");
  }
  void Dispatch(TMessage& Message) override {
    Base::Dispatch(Message);
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
      ++After;
      CountAfter(this, "Dispatch");
    }
  }
};

class TWindowedSelfTouching : public TSelfTouching<TCustomControl> {
  VANTREL_CLASS(TWindowedSelfTouching)
 public:
  using TSelfTouching<TCustomControl>::TSelfTouching;

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override {
    TCustomControl::KeyDown(Key, Shift);
    ++After;
    CountAfter(this, "KeyDown");
  }
  void KeyPress(wchar_t& Key) override {
    TCustomControl::KeyPress(Key);
    ++After;
    CountAfter(this, "KeyPress");
  }
};

class TGraphicSelfTouching : public TSelfTouching<TGraphicControl> {
  VANTREL_CLASS(TGraphicSelfTouching)
 public:
  using TSelfTouching<TGraphicControl>::TSelfTouching;
};

struct Frames : ::testing::Test {
  TPointerKeeper Pointer;
  TForm* Form = nullptr;
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBorderStyle(TFormBorderStyle::bsSingle);
    Form->SetBounds(60, 60, 420, 260);
    Form->SetColor(clWhite);
    Form->Show();
    PumpFor(20);
  }
  void TearDown() override {
    Form->Free();
    ReleaseFreedKept();
    gFreedSelf = nullptr;
    gRanAfterFree = 0;
    gLoggedSelf = nullptr;
    gLog.clear();
  }
  // Below the control on the form, where the pointer comes from and goes to.
  static TPoint Below(TControl* C) { return C->ClientToScreen(TPoint(C->Width() / 2, C->Height() + 40)); }
  static TPoint Middle(TControl* C) { return C->ClientToScreen(TPoint(C->Width() / 2, C->Height() / 2)); }
};

using TFree = std::function<void()>;
struct THandlerCase {
  const char* Name;
  // Makes the named handler of C call FreeIt.
  std::function<void(TControl* C, const TFree& FreeIt)> Hook;
  // The real input that runs it.
  std::function<void(TCustomForm* Form, TControl* C)> Play;
};

std::vector<THandlerCase> MouseCases() {
  auto click = [](TCustomForm*, TControl* c) {
    TPoint at = Frames::Middle(c);
    EXPECT_TRUE(PlayInput({{Frames::Below(c)}, {at}, {at, MOUSEEVENTF_LEFTDOWN}, {at, MOUSEEVENTF_LEFTUP}}));
  };
  return {
      {"OnMouseDown",
       [](TControl* c, const TFree& f) {
         c->OnMouseDown = [f](TObject*, TMouseButton, TShiftState, int, int) { f(); };
       },
       click},
      {"OnMouseUp",
       [](TControl* c, const TFree& f) { c->OnMouseUp = [f](TObject*, TMouseButton, TShiftState, int, int) { f(); }; },
       click},
      {"OnClick", [](TControl* c, const TFree& f) { c->OnClick = [f](TObject*) { f(); }; }, click},
      {"its action's OnExecute",
       [](TControl* c, const TFree& f) {
         auto* action = new TAction(c->Owner());
         action->OnExecute = [f](TObject*) { f(); };
         c->SetAction(action);
       },
       click},
      {"OnDblClick", [](TControl* c, const TFree& f) { c->OnDblClick = [f](TObject*) { f(); }; },
       [](TCustomForm*, TControl* c) {
         std::vector<TInputStep> steps{{Frames::Below(c)}, {Frames::Middle(c)}};
         for (const TInputStep& s : ClickInput(Frames::Middle(c), 2)) steps.push_back(s);
         EXPECT_TRUE(PlayInput(steps));
       }},
      {"OnMouseMove", [](TControl* c, const TFree& f) { c->OnMouseMove = [f](TObject*, TShiftState, int, int) { f(); }; },
       [](TCustomForm*, TControl* c) { EXPECT_TRUE(PlayInput({{Frames::Below(c)}, {Frames::Middle(c)}})); }},
      {"OnMouseEnter", [](TControl* c, const TFree& f) { c->OnMouseEnter = [f](TObject*) { f(); }; },
       [](TCustomForm*, TControl* c) { EXPECT_TRUE(PlayInput({{Frames::Below(c)}, {Frames::Middle(c)}})); }},
      {"OnMouseLeave", [](TControl* c, const TFree& f) { c->OnMouseLeave = [f](TObject*) { f(); }; },
       [](TCustomForm*, TControl* c) {
         EXPECT_TRUE(PlayInput({{Frames::Below(c)}, {Frames::Middle(c)}, {Frames::Below(c)}}));
       }},
  };
}

// The generality of the guard: an override that calls the inherited method
// (which fires the event) and then goes on with the control is not resumed
// when the event's handler freed the control, for every handler, on a
// windowed control and on a graphic one that its parent hands the mouse.
TEST_F(Frames, AnOverrideGoesNoFurtherOnAControlItsHandlerFreed) {
  std::vector<THandlerCase> cases = MouseCases();
  auto keys = [](TCustomForm* f, TControl* c) {
    ASSERT_TRUE(FocusForInput(f, static_cast<TWinControl*>(c)));
    PressKey('A');
    PumpFor(30);
  };
  std::vector<THandlerCase> keyCases{
      {"OnKeyDown", [](TControl* c, const TFree& f) {
         static_cast<TWinControl*>(c)->OnKeyDown = [f](TObject*, WORD&, TShiftState) { f(); };
       }, keys},
      {"OnKeyPress", [](TControl* c, const TFree& f) {
         static_cast<TWinControl*>(c)->OnKeyPress = [f](TObject*, wchar_t&) { f(); };
       }, keys},
  };
  for (bool windowed : {true, false}) {
    std::vector<THandlerCase> all = cases;
    if (windowed) all.insert(all.end(), keyCases.begin(), keyCases.end());
    int left = 10;
    for (const THandlerCase& c : all) {
      SCOPED_TRACE(std::string(windowed ? "windowed, " : "graphic, ") + c.Name);
      TControl* control;
      if (windowed) {
        auto* w = new TFreedKept<TWindowedSelfTouching>(Form);
        w->SetTabStop(true);
        control = w;
      } else {
        control = new TFreedKept<TGraphicSelfTouching>(Form);
      }
      control->SetParent(Form);
      control->SetBounds(left, 20, 36, 36);
      left += 46;
      // The input is waited for until the handler ran, however loaded the
      // machine (a fixed pause could end before the system delivered it).
      auto handled = std::make_shared<bool>(false);
      c.Hook(control, [control, handled] {
        *handled = true;
        FreeCounted(control);
      });
      PumpFor(20);
      gRanAfterFree = 0;
      EXPECT_EQ(WatchFreed([&] {
                  c.Play(Form, control);
                  PumpUntil([&] { return *handled; });
                  PumpFor(30);
                }),
                (TFreedAfter{1, 0, 0}));
      EXPECT_EQ(gRanAfterFree, 0);
    }
  }
}

// The same overrides where the handler frees nothing: each handler is told
// with its control as the sender and the input's own arguments, and the
// override that fired it goes on with the control right after it, on a
// windowed control and on a graphic one that its parent hands the mouse.
TEST_F(Frames, AnOverrideGoesOnWithItsControlAfterAHandlerThatFreesNothing) {
  // Logs a handler's run: its name when Sender is the logged control.
  auto told = [](const char* Handler) {
    return [Handler](TObject* Sender) { gLog.push_back(Sender == gLoggedSelf ? Handler : "another sender"); };
  };
  // A handler of the mouse's press or release also checks its button and
  // point: the left one, in the middle of the 36 x 36 control.
  auto pressed = [](const char* Handler) {
    return [Handler](TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
      bool right = Sender == gLoggedSelf && Button == TMouseButton::mbLeft && X == 18 && Y == 18;
      gLog.push_back(right ? Handler : "other arguments");
    };
  };
  struct TToldCase {
    const char* Handler;
    const char* Override;  // the override that fires it
    std::function<void(TControl* C)> Hook;
  };
  std::vector<TToldCase> cases{
      {"OnMouseDown", "MouseDown", [&](TControl* c) { c->OnMouseDown = pressed("OnMouseDown"); }},
      {"OnMouseUp", "MouseUp", [&](TControl* c) { c->OnMouseUp = pressed("OnMouseUp"); }},
      {"OnClick", "Click", [&](TControl* c) { c->OnClick = told("OnClick"); }},
      {"OnDblClick", "DblClick", [&](TControl* c) { c->OnDblClick = told("OnDblClick"); }},
      {"OnMouseMove", "MouseMove",
       [](TControl* c) {
         c->OnMouseMove = [](TObject* Sender, TShiftState Shift, int X, int Y) {
           bool right = Sender == gLoggedSelf && !Shift.Contains(TShiftStateItem::ssLeft) && X >= 0 && X < 36 &&
                        Y >= 0 && Y < 36;
           gLog.push_back(right ? "OnMouseMove" : "other arguments");
         };
       }},
      {"OnMouseEnter", "Dispatch", [&](TControl* c) { c->OnMouseEnter = told("OnMouseEnter"); }},
      {"OnMouseLeave", "Dispatch", [&](TControl* c) { c->OnMouseLeave = told("OnMouseLeave"); }},
  };
  std::vector<TToldCase> keyCases{
      {"OnKeyDown", "KeyDown",
       [](TControl* c) {
         static_cast<TWinControl*>(c)->OnKeyDown = [](TObject* Sender, WORD& Key, TShiftState) {
           gLog.push_back(Sender == gLoggedSelf && Key == 'A' ? "OnKeyDown" : "other arguments");
         };
       }},
      {"OnKeyPress", "KeyPress",
       [](TControl* c) {
         static_cast<TWinControl*>(c)->OnKeyPress = [](TObject* Sender, wchar_t& Key) {
           gLog.push_back(Sender == gLoggedSelf && (Key == L'a' || Key == L'A') ? "OnKeyPress" : "other arguments");
         };
       }},
  };
  // The input that runs each handler, as for the handlers that free.
  std::vector<THandlerCase> plays = MouseCases();
  auto play = [&](const char* Handler) -> std::function<void(TCustomForm*, TControl*)> {
    if (std::string(Handler).rfind("OnKey", 0) == 0)
      return [](TCustomForm* f, TControl* c) {
        ASSERT_TRUE(FocusForInput(f, static_cast<TWinControl*>(c)));
        PressKey('A');
        PumpFor(30);
      };
    for (const THandlerCase& p : plays)
      if (std::string(p.Name) == Handler) return p.Play;
    ADD_FAILURE() << "no input for " << Handler;
    return [](TCustomForm*, TControl*) {};
  };
  for (bool windowed : {true, false}) {
    std::vector<TToldCase> all = cases;
    if (windowed) all.insert(all.end(), keyCases.begin(), keyCases.end());
    int left = 10;
    for (const TToldCase& c : all) {
      SCOPED_TRACE(std::string(windowed ? "windowed, " : "graphic, ") + c.Handler);
      TControl* control;
      if (windowed) {
        auto* w = new TWindowedSelfTouching(Form);
        w->SetTabStop(true);
        control = w;
      } else {
        control = new TGraphicSelfTouching(Form);
      }
      control->SetParent(Form);
      control->SetBounds(left, 20, 36, 36);
      left += 46;
      c.Hook(control);
      PumpFor(20);
      gLog.clear();
      gLoggedSelf = control;
      play(c.Handler)(Form, control);
      PumpFor(30);
      gLoggedSelf = nullptr;
      // Each run of the handler, followed at once by its override going on.
      int runs = 0;
      for (size_t i = 0; i < gLog.size(); ++i) {
        EXPECT_NE(gLog[i], "another sender");
        EXPECT_NE(gLog[i], "other arguments");
        if (gLog[i] != c.Handler) continue;
        ++runs;
        ASSERT_LT(i + 1, gLog.size()) << "nothing went on after the last " << c.Handler;
        EXPECT_EQ(gLog[i + 1], c.Override) << "after run " << runs;
      }
      // The pointer's moves may come more than once; every other handler
      // is told once.
      if (std::string(c.Handler) == "OnMouseMove")
        EXPECT_GE(runs, 1);
      else
        EXPECT_EQ(runs, 1);
      control->Free();
    }
  }
}

// The pointer leaving a control for its container's parent tells the
// control and then the container: a leave handler of the control that
// frees the container (the control with it) leaves the rest of that walk
// alone.
TEST_F(Frames, ALeaveHandlerThatFreesTheContainerEndsTheLeaveWalk) {
  for (bool graphic : {true, false}) {
    SCOPED_TRACE(graphic ? "a graphic control" : "a windowed control");
    auto* panel = new TFreedKept<TPanel>(Form);
    panel->SetParent(Form);
    panel->SetBounds(graphic ? 20 : 200, 20, 140, 100);
    TControl* inner;
    if (graphic)
      inner = new TFreedKept<TGraphicSelfTouching>(Form);
    else
      inner = new TFreedKept<TWindowedSelfTouching>(Form);
    inner->SetParent(panel);
    inner->SetBounds(30, 20, 60, 40);
    inner->OnMouseLeave = [panel, inner](TObject*) {
      gFreedSelf = inner;
      panel->Free();
    };
    PumpFor(20);
    gRanAfterFree = 0;
    // Onto the control from the form, then straight off the panel.
    TPoint off = panel->ClientToScreen(TPoint(70, 140));
    EXPECT_EQ(WatchFreed([&] {
                EXPECT_TRUE(PlayInput({{off}, {Middle(inner)}, {off}}));
                PumpFor(50);
              }),
              (TFreedAfter{2, 0, 0}));
    EXPECT_EQ(gRanAfterFree, 0);
  }
}

// A control freed inside its own handling: in the tests its memory goes
// at once, and its frame, which remembers that it went, ends without
// touching it (the kept memory shows when); freed outside any of its
// frames, at once too. The program's way, which keeps the memory until
// the loop's top, is DeferredReleaseTest's.
TEST_F(Frames, AFreedControlsMemoryGoesAtOnceInTheTests) {
  // The tests' way, also in a run of the program the program's way.
  TReleaseAtOnce atOnce;
  auto* c = new TFreedKept<TWindowedSelfTouching>(Form);
  int keptInHandler = -1;
  std::ptrdiff_t depthInHandler = -1;
  c->OnMouseEnter = [&](TObject*) {
    c->Free();
    keptInHandler = FreedKeptCount();
    depthInHandler = dispatch_frames::Depth();
  };
  c->Perform(CM_MOUSEENTER);
  EXPECT_EQ(keptInHandler, 1);
  EXPECT_EQ(depthInHandler, 1);
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  EXPECT_EQ(dispatch_frames::Depth(), 0);
  ReleaseFreedKept();
  auto* d = new TFreedKept<TWindowedSelfTouching>(Form);
  d->Free();
  EXPECT_EQ(FreedKeptCount(), 1);
  ReleaseFreedKept();
}

// A handler's ordinary exception still reaches the application's handler,
// once; the end of a freed control's handling never does.
TEST_F(Frames, OrdinaryExceptionsStillReachTheApplicationAndFreedControlsDoNot) {
  std::vector<String> reported;
  TExceptionEvent saved = Application->OnException;
  Application->OnException = [&](TObject*, const Exception& E) { reported.push_back(E.Message()); };
  auto* raising = new TWindowedSelfTouching(Form);
  raising->SetParent(Form);
  raising->SetBounds(20, 20, 40, 40);
  raising->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw Exception(L"pressed"); };
  auto* freeing = new TFreedKept<TWindowedSelfTouching>(Form);
  freeing->SetParent(Form);
  freeing->SetBounds(100, 20, 40, 40);
  freeing->OnMouseDown = [freeing](TObject*, TMouseButton, TShiftState, int, int) { FreeCounted(freeing); };
  PumpFor(20);
  TPoint a = Middle(raising), b = Middle(freeing);
  TFreedAfter freed = WatchFreed([&] {
    EXPECT_TRUE(PlayInput({{a}, {a, MOUSEEVENTF_LEFTDOWN}, {a, MOUSEEVENTF_LEFTUP}, {b},
                           {b, MOUSEEVENTF_LEFTDOWN}, {b, MOUSEEVENTF_LEFTUP}}));
    PumpFor(30);
  });
  Application->OnException = saved;
  EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(gRanAfterFree, 0);
  EXPECT_EQ(reported, std::vector<String>{L"pressed"});
  EXPECT_EQ(dispatch_frames::Depth(), 0);
}

// A control freed inside a nested loop that its own code runs (a message
// box, here a modal answer given by the seam while a timer frees the
// control) goes no further when the loop returns.
TEST_F(Frames, AControlFreedWhileItsOwnNestedLoopRunsGoesNoFurther) {
  class TAsking : public TCustomControl {
    VANTREL_CLASS(TAsking)
   public:
    using TCustomControl::TCustomControl;
    int After = 0;

   protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
      TCustomControl::MouseDown(Button, Shift, X, Y);
      AppMessageBox(L"sure?", L"asking", MB_OK);
      ++After;
      CountAfter(this, "MouseDown");
    }
  };
  auto* c = new TFreedKept<TAsking>(Form);
  c->SetParent(Form);
  c->SetBounds(20, 20, 40, 40);
  PumpFor(20);
  // The box's loop: a worker's call or a timer frees the control meanwhile.
  SetMessageBoxHook([c](const String&, const String&, UINT) {
    FreeCounted(c);
    return IDOK;
  });
  TPoint at = Middle(c);
  TFreedAfter freed = WatchFreed([&] {
    EXPECT_TRUE(PlayInput({{at}, {at, MOUSEEVENTF_LEFTDOWN}, {at, MOUSEEVENTF_LEFTUP}}));
    PumpFor(30);
  });
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(gRanAfterFree, 0);
}

// A setter that sends to its control and goes on: an edit whose OnChange
// frees it as the program sets its text is told no more (no text-changed
// notice after the free).
TEST_F(Frames, ASetterGoesNoFurtherOnAnEditItsOnChangeFreed) {
  class TCountingEdit : public TEdit {
    VANTREL_CLASS(TCountingEdit)
   public:
    using TEdit::TEdit;
    void Dispatch(TMessage& Message) override {
      if (Message.Msg == CM_TEXTCHANGED) CountAfter(this, "Dispatch");
      TEdit::Dispatch(Message);
    }
  };
  auto* edit = new TFreedKept<TCountingEdit>(Form);
  edit->SetParent(Form);
  edit->SetBounds(20, 20, 120, 24);
  int changes = 0;
  edit->OnChange = [&changes, edit](TObject*) {
    ++changes;
    FreeCounted(edit);
  };
  PumpFor(20);
  gRanAfterFree = 0;
  TFreedAfter freed = WatchFreed([&] { edit->SetText(L"new"); });
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(gRanAfterFree, 0);
}

// A size change that the program makes: the window's size messages run
// the control's OnResize, which frees it. The change goes no further once
// the platform returned (its memory goes at once, as in a sweep, so that a
// read of it shows).
TEST_F(Frames, ASizeChangeGoesNoFurtherOnAWindowedControlItsResizeFreed) {
  auto* panel = new TFreedGuarded<TPanel>(Form);
  panel->SetParent(Form);
  panel->SetBounds(20, 20, 40, 40);
  Form->Show();
  PumpFor(20);
  ASSERT_TRUE(panel->HandleAllocated());
  int resizes = 0;
  panel->OnResize = [&resizes, panel](TObject*) {
    if (resizes++ == 0) panel->Free();
  };
  TFreedAfter freed = WatchFreed([&] {
    TReleaseAtOnce once;
    panel->SetBounds(20, 20, 60, 50);
  });
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
}

// A program's replaced window procedure that frees its control among the
// window's first messages, as the control is put on a shown form: the
// window's making ends there, touches nothing of the control and leaves
// no window of it behind; the form goes on.
TEST_F(Frames, AReplacedWindowProcThatFreesItsControlAsItsWindowIsMadeEndsTheMaking) {
  for (UINT at : {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_SETFONT}) {
    SCOPED_TRACE(at);
    auto* panel = new TFreedGuarded<TPanel>(Form);
    panel->SetBounds(20, 20, 40, 40);
    int freedAt = 0;
    panel->WindowProc = [&freedAt, at, panel, own = panel->WindowProc](TMessage& Message) {
      own(Message);
      if (Message.Msg == at && freedAt++ == 0) panel->Free();
    };
    TFreedAfter freed = WatchFreed([&] {
      TReleaseAtOnce once;
      panel->SetParent(Form);
    });
    EXPECT_EQ(freedAt, 1);
    EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(FindWindowExW(Form->Handle(), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(Form->ControlCount(), 0);
  }
}

// The same for a form, whose own making goes on after its window's
// (its menu, its place): a replaced window procedure that frees the form
// among the window's first messages, the font's last, ends the making
// there; nothing of the form is touched after and no window is left.
TEST_F(Frames, AReplacedWindowProcThatFreesAFormAsItsWindowIsMadeEndsTheFormsMaking) {
  for (UINT at : {WM_CREATE, WM_SETFONT}) {
    SCOPED_TRACE(at);
    auto* form = new TFreedGuarded<TForm>(nullptr);
    form->SetBounds(30, 30, 200, 150);
    form->SetCaption(L"Freed as it is made");
    int freedAt = 0;
    form->WindowProc = [&freedAt, at, form, own = form->WindowProc](TMessage& Message) {
      own(Message);
      if (Message.Msg == at && freedAt++ == 0) form->Free();
    };
    TFreedAfter freed = WatchFreed([&] {
      TReleaseAtOnce once;
      form->HandleNeeded();
    });
    EXPECT_EQ(freedAt, 1);
    EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(FindWindowW(nullptr, L"Freed as it is made"), nullptr);
  }
}

// A modal form freed while its own loop runs, by a real click on its
// button or by a timer: ShowModal answers mrCancel without touching the
// form (its close handlers run no more), and the program goes on.
TEST_F(Frames, AModalFormFreedWhileItsLoopRunsAnswersCancel) {
  for (bool byTimer : {false, true}) {
    SCOPED_TRACE(byTimer ? "a timer" : "its button's click");
    auto* dialog = new TFreedKept<TForm>(nullptr);
    dialog->SetBorderStyle(TFormBorderStyle::bsSingle);
    dialog->SetBounds(140, 140, 300, 200);
    auto* button = new TFreedKept<TWindowedSelfTouching>(dialog);
    button->SetParent(dialog);
    button->SetBounds(20, 20, 80, 40);
    int closing = 0;
    dialog->OnCloseQuery = [&](TObject*, bool&) { ++closing; };
    dialog->OnClose = [&](TObject*, TCloseAction&) { ++closing; };
    auto* timer = new TTimer(nullptr);
    timer->SetEnabled(false);
    timer->SetInterval(50);
    TNotifyEvent freeIt = [&](TObject*) {
      timer->SetEnabled(false);
      gFreedSelf = dialog;
      dialog->Free();
    };
    if (byTimer)
      timer->SetOnTimer(freeIt);
    else
      button->OnClick = freeIt;
    TModalResult result = -1;
    TPoint at = button->ClientToScreen(TPoint(40, 20));
    // The dialog opens from the first step's tick; the ticks that play the
    // rest come inside its loop (and find it open already).
    bool opened = false;
    std::vector<TInputStep> steps{{Below(button), 0, [&] {
                                     if (opened) return;
                                     opened = true;
                                     if (byTimer) timer->SetEnabled(true);
                                     result = dialog->ShowModal();
                                     CountAfter(dialog, "ShowModal");
                                   }}};
    if (!byTimer) steps.insert(steps.end(), {{at}, {at, MOUSEEVENTF_LEFTDOWN}, {at, MOUSEEVENTF_LEFTUP}});
    gRanAfterFree = 0;
    TFreedAfter freed = WatchFreed([&] {
      EXPECT_TRUE(PlayInput(steps));
      PumpFor(30);
    });
    timer->Free();
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(freed, (TFreedAfter{2, 0, 0}));
    // Only the call that ended the loop saw the freed form again.
    EXPECT_EQ(gRanAfterFree, 1);
    EXPECT_EQ(closing, 0);
    ReleaseFreedKept();
  }
}

// A method of a control's own that reports an error to the application and
// goes on: an OnException handler that frees the control ends the method's
// frame there (the resume after the handler is passed on, never swallowed).
class TReporting : public TCustomControl {
  VANTREL_CLASS(TReporting)
 public:
  using TCustomControl::TCustomControl;
  void RaiseAndGoOn() {
    InOwnFrame(this, [&] {
      try {
        throw Exception(L"reported");
      } catch (const Exception&) {
        Application->HandleException(this);
      }
      CountAfter(this, "RaiseAndGoOn");
    });
  }
};

}  // namespace

// An action run by its client's click whose handler frees the client (a
// control or a menu item, its link to the action with it), takes the
// client's action away or frees the action: the link that ran it is not
// read afterwards, and a live action forgets the client it ran for.
TEST_F(Frames, AnActionWhoseHandlerFreesItsClientOrItsLinkTouchesNeitherAfterwards) {
  enum class TDoes { FreeClient, TakeActionAway, FreeAction };
  for (TDoes does : {TDoes::FreeClient, TDoes::TakeActionAway, TDoes::FreeAction})
    for (bool menuItem : {false, true}) {
      SCOPED_TRACE(std::string(menuItem ? "a menu item, " : "a control, ") +
                   (does == TDoes::FreeClient       ? "freed"
                    : does == TDoes::TakeActionAway ? "its action taken away"
                                                    : "the action freed"));
      auto* action = new TFreedKept<TAction>(Form);
      TComponent* seen = nullptr;
      TControl* control = nullptr;
      TMenuItem* item = nullptr;
      TPopupMenu* menu = nullptr;
      if (menuItem) {
        menu = new TPopupMenu(Form);
        item = new TFreedKept<TMenuItem>(menu);
        menu->Items()->Add(item);
        item->SetAction(action);
      } else {
        control = new TFreedKept<TPanel>(Form);
        control->SetParent(Form);
        control->SetAction(action);
      }
      action->OnExecute = [&](TObject*) {
        seen = action->ActionComponent();
        switch (does) {
          case TDoes::FreeClient:
            if (item) item->Free(); else control->Free();
            break;
          case TDoes::TakeActionAway:
            if (item) item->SetAction(nullptr); else control->SetAction(nullptr);
            break;
          case TDoes::FreeAction: action->Free(); break;
        }
      };
      TFreedAfter after = WatchFreed([&] {
        if (item) item->Click(); else control->Click();
        EXPECT_EQ(seen, item ? static_cast<TComponent*>(item) : control);
        if (does != TDoes::FreeAction) {
          EXPECT_EQ(action->ActionComponent(), nullptr);
          action->Free();
        }
        if (does == TDoes::FreeClient) return;
        if (item) item->Free(); else control->Free();
      });
      // The action and the client, each freed once and never touched after.
      EXPECT_EQ(after, (TFreedAfter{2, 0, 0}));
      if (menu) menu->Free();
    }
}

namespace {

TEST_F(Frames, AnExceptionHandlerThatFreesTheControlEndsItsFrame) {
  auto* c = new TFreedKept<TReporting>(Form);
  TExceptionEvent saved = Application->OnException;
  Application->OnException = [&](TObject*, const Exception&) { FreeCounted(c); };
  c->RaiseAndGoOn();
  Application->OnException = saved;
  EXPECT_EQ(gRanAfterFree, 0);
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
}

// A frame of a component's own while its owner's teardown runs: a body that
// frees the component (its own Free begins) answers that it was freed, also
// while an outer frame keeps its memory.
class TTeardownHook : public TComponent {
 public:
  using TComponent::TComponent;
  std::function<void()> AtDestroy;

 protected:
  void Destroy() override {
    if (AtDestroy) AtDestroy();
    TComponent::Destroy();
  }
};

TEST_F(Frames, AnOwnFrameOfAComponentBeingFreedWithItsOwnerAnswersFreedWhenItsBodyFreesIt) {
  auto* owner = new TTeardownHook(nullptr);
  auto* child = new TComponent(owner);
  int answered = -1;
  owner->AtDestroy = [&] {
    InDispatchFrame(child, [&] { answered = InOwnFrame(child, [&] { child->Free(); }) ? 1 : 0; });
  };
  owner->Free();
  EXPECT_EQ(answered, 0);
}

// Aligned children placed in turn: one whose resize handler frees a later
// sibling of the same alignment leaves the freed one alone, places the
// others, and the parent aligns again afterwards.
TEST_F(Frames, AnAlignWhoseResizeHandlerFreesALaterSiblingPlacesTheRestAndAlignsAgain) {
  auto* panel = new TPanel(Form);
  panel->SetParent(Form);
  panel->SetBounds(10, 10, 200, 200);
  auto make = [&](TControl* c, int top) {
    c->SetParent(panel);
    c->SetBounds(0, top, 50, 30);
    c->SetAlign(TAlign::alTop);
  };
  auto* first = new TPanel(Form);
  make(first, 0);
  TControl* second = new TFreedKept<TPanel>(Form);
  make(second, 30);
  auto* third = new TPanel(Form);
  make(third, 60);
  first->OnResize = [&](TObject*) {
    if (!second) return;
    TControl* s = second;
    second = nullptr;
    s->Free();
  };
  panel->SetWidth(150);
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  EXPECT_EQ(third->Top(), first->Top() + first->Height());
  EXPECT_EQ(third->Width(), first->Width());
  const int wide = first->Width();
  panel->SetWidth(120);
  EXPECT_EQ(first->Width(), wide - 30);
  EXPECT_EQ(third->Width(), first->Width());
}

}  // namespace

namespace {

// An action tells its own OnChange after its clients, once the new value is
// stored: the handler reads it from the action and a client shows it.
TEST_F(Frames, AnActionTellsOnChangeOnceItsClientsShowTheNewValue) {
  auto* action = new TAction(Form);
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetAction(action);
  std::vector<std::pair<TObject*, String>> told;
  action->OnChange = [&](TObject* Sender) {
    told.emplace_back(Sender, action->Caption());
    EXPECT_EQ(edit->Text(), L"Send");
  };
  action->SetCaption(action->Caption());  // no change, nothing told
  action->SetCaption(L"Send");
  EXPECT_EQ(told, (std::vector<std::pair<TObject*, String>>{{action, L"Send"}}));
  edit->Free();
  action->Free();
}

// An action's change reaches its clients, whose handlers may free the
// action: the change goes no further with it, whichever property it was,
// the unchecking of its group's others and its own execution included.
TEST_F(Frames, AnActionThatAClientsHandlerFreesAsItChangesIsNotTouchedAgain) {
  // An edit showing the action's caption, whose OnChange frees the action.
  {
    auto* action = new TFreedKept<TAction>(Form);
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetAction(action);
    TAction* live = action;
    edit->OnChange = [&](TObject*) {
      if (TAction* a = live) {
        live = nullptr;
        a->Free();
      }
    };
    TFreedAfter after = WatchFreed([&] { action->SetCaption(L"Send"); });
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(edit->Text(), L"Send");
  }
  // Two actions of a group: checking one unchecks the other, whose menu
  // item's change frees the first; and an AutoCheck action whose check
  // change frees it is not executed.
  for (bool execute : {false, true}) {
    SCOPED_TRACE(execute ? "execute" : "check");
    auto* list = new TActionList(Form);
    auto* first = new TFreedGuarded<TAction>(Form);
    auto* second = new TAction(Form);
    for (TAction* a : {static_cast<TAction*>(first), second}) {
      a->SetActionList(list);
      a->SetGroupIndex(1);
    }
    second->SetChecked(true);
    auto* menu = new TPopupMenu(Form);
    auto* item = new TMenuItem(menu);
    menu->Items()->Add(item);
    item->SetAction(execute ? static_cast<TAction*>(first) : second);
    first->SetAutoCheck(execute);
    int executed = 0;
    first->OnExecute = [&](TObject*) { ++executed; };
    TAction* live = first;
    menu->OnChange = [&](TObject*, TMenuItem*, bool) {
      if (TAction* a = live) {
        live = nullptr;
        a->Free();
      }
    };
    TFreedAfter after = WatchFreed([&] {
      if (execute)
        first->Execute();
      else
        first->SetChecked(true);
    });
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(executed, 0);
    menu->Free();
  }
}

}  // namespace

namespace {

// A control of the test's own whose handling of one notice frees it (as a
// program's handler of it would).
template <class Base>
class TFreedOnNotice : public Base {
 public:
  using Base::Base;
  UINT Notice = 0;
  TComponent* Victim = nullptr;  // what the notice frees; nullptr: this one
  void Dispatch(TMessage& Message) override {
    if (Notice && Message.Msg == Notice) {
      // Nothing of this one is touched after the free (the victim may be
      // its parent, which takes it along).
      Notice = 0;
      (Victim ? Victim : this)->Free();
      return;
    }
    Base::Dispatch(Message);
  }
};
class TPanelFreedOnNotice : public TFreedOnNotice<TPanel> {
  VANTREL_CLASS(TPanelFreedOnNotice)
 public:
  using TFreedOnNotice<TPanel>::TFreedOnNotice;
};
class TSheetFreedOnNotice : public TFreedOnNotice<TTabSheet> {
  VANTREL_CLASS(TSheetFreedOnNotice)
 public:
  using TFreedOnNotice<TTabSheet>::TFreedOnNotice;
};

// Frees C once (the handler's own count keeps it from freeing twice).
std::function<void()> FreeOnce(TControl* C) {
  auto done = std::make_shared<bool>(false);
  return [C, done] {
    if (*done) return;
    *done = true;
    C->Free();
  };
}

// The library's code that goes on after a frame of its own, of a child or
// of its menu: a handler that frees the control it works on (or the
// control beside it) ends it there, nothing of the freed control touched
// (its memory goes at once, as in a sweep, so that a read of it shows).
struct TGoesOnCase {
  const char* Name;
  // Makes the control the work frees (its memory watched), on Form, with
  // the handler that frees it in place; answers the work.
  std::function<std::function<void()>(TForm* Form)> Make;
};

std::vector<TGoesOnCase> GoesOnCases() {
  return {
      {"a panel's border after its children's align",
       [](TForm* Form) -> std::function<void()> {
         auto* panel = new TFreedGuarded<TPanel>(Form);
         panel->SetParent(Form);
         panel->SetBounds(10, 10, 200, 120);
         auto* child = new TFreedGuarded<TPanel>(Form);
         child->SetParent(panel);
         child->SetAlign(TAlign::alClient);
         child->OnResize = [free = FreeOnce(panel)](TObject*) { free(); };
         return [panel] { panel->SetBevelWidth(4); };
       }},
      {"a label's wrap after its new size",
       [](TForm* Form) -> std::function<void()> {
         auto* label = new TFreedGuarded<TLabel>(Form);
         label->SetParent(Form);
         label->SetCaption(L"A caption that wraps in a narrow label");
         label->SetBounds(10, 10, 60, 20);
         label->OnResize = [free = FreeOnce(label)](TObject*) { free(); };
         return [label] { label->SetWordWrap(true); };
       }},
      {"a combo box's bounds after its window's size",
       [](TForm* Form) -> std::function<void()> {
         auto* combo = new TFreedGuarded<TComboBox>(Form);
         combo->SetParent(Form);
         combo->SetBounds(10, 10, 100, 24);
         combo->HandleNeeded();
         combo->OnResize = [free = FreeOnce(combo)](TObject*) { free(); };
         return [combo] { combo->SetBounds(10, 10, 160, 24); };
       }},
      {"a control's bounds after its parent's align",
       [](TForm* Form) -> std::function<void()> {
         auto* panel = new TPanel(Form);
         panel->SetParent(Form);
         panel->SetBounds(10, 10, 200, 150);
         auto* moved = new TFreedGuarded<TShape>(Form);
         moved->SetParent(panel);
         moved->SetBounds(0, 0, 50, 40);
         moved->SetAlign(TAlign::alTop);
         auto* rest = new TPanel(Form);
         rest->SetParent(panel);
         rest->SetAlign(TAlign::alClient);
         rest->OnResize = [free = FreeOnce(moved)](TObject*) { free(); };
         return [moved] { moved->SetBounds(0, 0, 50, 60); };
       }},
      {"a move to another parent after the old parent's align",
       [](TForm* Form) -> std::function<void()> {
         auto* from = new TPanel(Form);
         from->SetParent(Form);
         from->SetBounds(10, 10, 150, 150);
         auto* to = new TPanel(Form);
         to->SetParent(Form);
         to->SetBounds(200, 10, 150, 150);
         auto* moved = new TFreedGuarded<TPanel>(Form);
         moved->SetParent(from);
         moved->SetAlign(TAlign::alTop);
         auto* rest = new TPanel(Form);
         rest->SetParent(from);
         rest->SetAlign(TAlign::alClient);
         rest->OnResize = [free = FreeOnce(moved)](TObject*) { free(); };
         return [moved, to] { moved->SetParent(to); };
       }},
      {"a parent's insertion after its child's notice",
       [](TForm* Form) -> std::function<void()> {
         auto* panel = new TPanel(Form);
         panel->SetParent(Form);
         panel->SetBounds(10, 10, 150, 150);
         auto* child = new TFreedGuarded<TPanelFreedOnNotice>(Form);
         child->Notice = CM_PARENTFONTCHANGED;
         return [child, panel] { child->SetParent(panel); };
       }},
      {"a page control's active page after its showing",
       [](TForm* Form) -> std::function<void()> {
         auto* pages = new TFreedGuarded<TPageControl>(Form);
         pages->SetParent(Form);
         pages->SetBounds(10, 10, 250, 150);
         auto* first = new TTabSheet(Form);
         first->SetPageControl(pages);
         auto* page = new TFreedGuarded<TSheetFreedOnNotice>(Form);
         page->SetPageControl(pages);
         page->Notice = CM_VISIBLECHANGED;
         page->Victim = pages;
         return [pages, page] { pages->SetActivePage(page); };
       }},
      {"a scroll box's children after one's resize",
       [](TForm* Form) -> std::function<void()> {
         auto* box = new TFreedGuarded<TScrollBox>(Form);
         box->SetParent(Form);
         box->SetBounds(10, 10, 200, 150);
         auto* child = new TFreedGuarded<TPanelFreedOnNotice>(Form);
         child->SetParent(box);
         child->SetBounds(0, 0, 50, 50);
         child->HandleNeeded();
         child->Notice = WM_MOVE;
         child->Victim = box;
         auto* later = new TFreedGuarded<TPanel>(Form);
         later->SetParent(box);
         later->SetBounds(0, 200, 50, 50);
         return [box] { box->ScrollTo(0, 10); };
       }},
      {"a menu item's click after its check",
       [](TForm* Form) -> std::function<void()> {
         auto* menu = new TPopupMenu(Form);
         auto* item = new TFreedGuarded<TMenuItem>(menu);
         menu->Items()->Add(item);
         item->SetAutoCheck(true);
         menu->OnChange = [item](TObject*, TMenuItem*, bool) mutable {
           if (item) {
             TMenuItem* i = item;
             item = nullptr;
             i->Free();
           }
         };
         return [item] { item->Click(); };
       }},
  };
}

TEST_F(Frames, TheLibrarysCodeGoesNoFurtherOnAControlAHandlerOfItsWorkFreed) {
  for (const TGoesOnCase& c : GoesOnCases()) {
    SCOPED_TRACE(c.Name);
    std::function<void()> work = c.Make(Form);
    PumpFor(20);
    TFreedAfter freed = WatchFreed([&] {
      TReleaseAtOnce once;
      work();
    });
    EXPECT_GE(freed.Freed, 1);
    EXPECT_EQ(freed.Uses, 0);
    EXPECT_EQ(freed.Faults, 0);
  }
}

// A system setting reaches every control the form holds, however deep: a
// control whose handling of it frees itself is passed over, and the others
// hear it.
TEST_F(Frames, ASystemSettingGoesOnPastAControlThatItsNoticeFreed) {
  auto* panel = new TPanel(Form);
  panel->SetParent(Form);
  panel->SetBounds(10, 10, 200, 150);
  auto* first = new TFreedGuarded<TPanelFreedOnNotice>(Form);
  first->Notice = CM_SYSCOLORCHANGE;
  first->SetParent(panel);
  class THearing : public TPanel {
    VANTREL_CLASS(THearing)
   public:
    using TPanel::TPanel;
    int Heard = 0;
    void Dispatch(TMessage& Message) override {
      if (Message.Msg == CM_SYSCOLORCHANGE) ++Heard;
      TPanel::Dispatch(Message);
    }
  };
  auto* later = new THearing(Form);
  later->SetParent(panel);
  TFreedAfter freed = WatchFreed([&] {
    TReleaseAtOnce once;
    Form->Perform(WM_SYSCOLORCHANGE);
  });
  EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(later->Heard, 1);
}

// A container that takes back, as it goes, the controls it lent out (a
// page freed while its groups show elsewhere) holds them again and frees
// them with it; a page put on no control leaves its control.
TEST_F(Frames, AControlMovedIntoAParentBeingFreedGoesWithIt) {
  class TTakingBack : public TPanel {
    VANTREL_CLASS(TTakingBack)
   public:
    using TPanel::TPanel;
    TControl* Lent = nullptr;
    void Destroy() override {
      Lent->SetParent(this);
      TPanel::Destroy();
    }
  };
  class TPagesTakingBack : public TPageControl {
    VANTREL_CLASS(TPagesTakingBack)
   public:
    using TPageControl::TPageControl;
    TTabSheet* Lent = nullptr;
    void Destroy() override {
      Lent->SetPageControl(this);
      TPageControl::Destroy();
    }
  };
  auto* elsewhere = new TPageControl(Form);
  elsewhere->SetParent(Form);
  elsewhere->SetBounds(220, 10, 180, 150);

  auto* panel = new TTakingBack(nullptr);
  panel->SetParent(Form);
  auto* lent = new TPanel(nullptr);
  lent->SetParent(elsewhere);
  panel->Lent = lent;
  auto* pages = new TPagesTakingBack(nullptr);
  pages->SetParent(Form);
  pages->SetBounds(10, 10, 180, 150);
  auto* sheet = new TTabSheet(nullptr);
  sheet->SetPageControl(elsewhere);
  pages->Lent = sheet;
  PumpFor(20);

  TFreeWatch lentWatch(lent), sheetWatch(sheet);
  panel->Free();
  pages->Free();
  EXPECT_TRUE(lentWatch.Freed());
  EXPECT_TRUE(sheetWatch.Freed());
  EXPECT_EQ(elsewhere->ControlCount(), 0);
  EXPECT_EQ(elsewhere->PageCount(), 0);
  if (!lentWatch.Freed()) lent->Free();
  if (!sheetWatch.Freed()) sheet->Free();

  auto* left = new TTabSheet(Form);
  left->SetPageControl(elsewhere);
  left->SetPageControl(nullptr);
  EXPECT_EQ(left->Parent(), nullptr);
  EXPECT_EQ(left->PageControl(), nullptr);
  EXPECT_EQ(elsewhere->PageCount(), 0);
}

}  // namespace
