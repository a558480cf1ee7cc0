#!/usr/bin/env python3
"""The check of last acts (tools/last_acts.py) on small trees of its own: a
tree whose every call is proven passes, with each kind of proof in its list,
and each kind of fault is reported with its place.

  last_acts_test.py    exit status 0 when every case holds
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "last_acts.py")

TYPES = r"""
#pragma once
#include <functional>
#include <initializer_list>
#ifdef VANTREL_EVENT_CENSUS
#define VANTREL_EVENT_CALL_SITE [[deprecated("vantrel-event-call")]]
#define VANTREL_EVENT_LAST_ACT_SITE [[deprecated("vantrel-event-last-act")]]
#define VANTREL_LAST_ACT [[deprecated("vantrel-last-act")]]
#define VANTREL_FRAME_ONLY [[deprecated("vantrel-frame-only")]]
#define VANTREL_OWN_FRAME [[deprecated("vantrel-own-frame")]]
#else
#define VANTREL_EVENT_CALL_SITE
#define VANTREL_EVENT_LAST_ACT_SITE
#define VANTREL_LAST_ACT
#define VANTREL_FRAME_ONLY
#define VANTREL_OWN_FRAME
#endif
class TObject {
 public:
  virtual ~TObject() = default;
};
template <class S>
class TEvent;
template <class R, class... A>
class TEvent<R(A...)> {
 public:
  template <class G>
  TEvent& operator=(G g) {
    F = g;
    return *this;
  }
  explicit operator bool() const { return bool(F); }
  VANTREL_EVENT_CALL_SITE R operator()(A... a) const { return F(a...); }
  VANTREL_EVENT_LAST_ACT_SITE R AsLastAct(A... a) const { return F(a...); }

 private:
  std::function<R(A...)> F;
};
using TNotifyEvent = TEvent<void(TObject*)>;
// A door of a program's code: its method's last act, on the object it is
// handed first.
VANTREL_EVENT_LAST_ACT_SITE void ProgramDoor(std::initializer_list<const TObject*> Handed);
"""

OBJECT = r"""
#pragma once
#include "base/Types.h"
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner) {}
  void Free() { delete this; }
};
class TFreeWatch {
 public:
  explicit TFreeWatch(TComponent* C) {}
  bool Freed() const { return false; }
  TComponent* Component() const { return nullptr; }
};
namespace dispatch_frames {
// Ends the innermost frame when its object was freed meanwhile.
inline void Resume() {}
}  // namespace dispatch_frames
template <class F>
VANTREL_OWN_FRAME bool InOwnFrame(TComponent* C, F&& Body) {
  Body();
  return true;
}
template <class F>
VANTREL_OWN_FRAME bool InDispatchFrame(TComponent* C, F&& Body) {
  Body();
  return true;
}
template <class T, class F>
VANTREL_LAST_ACT void ChangeOnce(T* Object, F&& Body) {
  Body();
  Object->Changed();
}
"""

WIDGET = r"""
#pragma once
#include "base/Object.h"
// A part of a panel's (no component: freed only with its panel).
class TWidgetBase : public TObject {
 public:
  explicit TWidgetBase(TComponent* Owner) {}
  virtual void Notify() {}
};
class TWidget : public TWidgetBase {
 public:
  using TWidgetBase::TWidgetBase;
  TNotifyEvent OnChange;
  VANTREL_LAST_ACT void Changed() {
    if (OnChange) OnChange.AsLastAct(this);
  }
  VANTREL_LAST_ACT void SetColor(int Value) {
    FColor = Value;
    Changed();
  }
  int FColor = 0;
};
"""

# Every call of the tree's last acts proven, one of each kind.
PANEL = r"""
#include "base/Widget.h"
class TPanel : public TComponent {
 public:
  TPanel();
  VANTREL_LAST_ACT void Recolor(int Value) { FWidget->SetColor(Value); }
  VANTREL_OWN_FRAME void InFrame(int Value);
  VANTREL_LAST_ACT void Stops(int Value);
  VANTREL_LAST_ACT void Run(int Value);
  VANTREL_FRAME_ONLY void Work(int Value);
  template <class T>
  VANTREL_LAST_ACT void Paint(T* Widget) {
    Widget->SetColor(3);
  }
  VANTREL_LAST_ACT void Show() { Paint(FWidget); }
  TWidget* FWidget;
  TComponent* FPeer = nullptr;
  int FSize = 0;
};
TPanel::TPanel() : TComponent(nullptr), FWidget(new TWidget(this)) {
  FWidget->SetColor(1);
  FSize = 2;
}
void TPanel::InFrame(int Value) {
  if (!InOwnFrame(this, [&] {
        FWidget->SetColor(Value);
        Work(Value);
      }))
    return;
  FSize = Value;
  dispatch_frames::Resume();
}
void TPanel::Stops(int Value) {
  TFreeWatch watch(this);
  FWidget->SetColor(Value);
  if (watch.Freed()) return;
  FSize = Value;
}
void TPanel::Run(int Value) {
  ChangeOnce(FWidget, [&] {
    FWidget->SetColor(Value);
    FWidget->SetColor(Value + 1);
  });
}
void TPanel::Work(int Value) {
  FWidget->SetColor(Value);
  FSize = Value;
}
"""

# Frame methods: a control whose size change runs its handler as its own
# frame (InOwnFrame answers false when the handler freed it), and a
# strings-like part whose change runs as a frame of the control it belongs to.
CONTROL = r"""
#pragma once
#include <algorithm>
#include <deque>
#include <vector>
#include "base/Object.h"
class TControl : public TComponent {
 public:
  using TComponent::TComponent;
  TNotifyEvent OnResize;
  int FLeft = 0;
  int FWidth = 0;
  VANTREL_OWN_FRAME virtual void SetBounds(int Left, int Width) {
    FLeft = Left;
    FWidth = Width;
    InOwnFrame(this, [&] {
      if (OnResize) OnResize(this);
    });
    dispatch_frames::Resume();
  }
  VANTREL_OWN_FRAME void SetWidth(int Width) { SetBounds(FLeft, Width); }
  virtual void Realign() {}
};
class TRows : public TObject {
 public:
  explicit TRows(TControl* Owner) : FOwner(Owner) {}
  TNotifyEvent OnChange;
  VANTREL_OWN_FRAME int Add(int Row) {
    int at = -1;
    InOwnFrame(FOwner, [&] {
      FRows.push_back(Row);
      at = static_cast<int>(FRows.size()) - 1;
      if (OnChange) OnChange(this);
    });
    dispatch_frames::Resume();
    return at;
  }
  // The rows are part of their control: its frame covers them.
  VANTREL_OWN_FRAME int AddTwo(int Row) {
    int at = -1;
    InOwnFrame(FOwner, [&] {
      Add(Row);
      at = Add(Row + 1);
    });
    dispatch_frames::Resume();
    return at;
  }
  TControl* FOwner;
  std::vector<int> FRows;
};
class TBox : public TControl {
 public:
  using TControl::TControl;
  TRows* FItems = nullptr;
};
"""

# Every call of a frame method proven, one of each kind.
LAYOUT = r"""
#include "base/Control.h"
class TRow : public TControl {
 public:
  using TControl::TControl;
  TControl* FCell = nullptr;
  int FMoves = 0;
  // A frame of the cell covers the cell's code.
  VANTREL_LAST_ACT void Fit() {
    InOwnFrame(FCell, [&] {
      FCell->SetWidth(5);
      FCell->FLeft = 1;
    });
  }
  // A watch on the cell asked right after stops on its free.
  void Move() {
    TFreeWatch watch(FCell);
    FCell->SetWidth(6);
    if (watch.Freed()) return;
    FCell->FLeft = 2;
  }
  // The row's own frame: it returns at once when it answers false.
  VANTREL_OWN_FRAME void Grow(int Width) {
    if (!InOwnFrame(this, [&] { SetWidth(Width); })) return;
    FMoves++;
    dispatch_frames::Resume();
  }
  VANTREL_OWN_FRAME void Shrink(int Width) {
    const bool lives = InOwnFrame(this, [&] { SetWidth(Width); });
    if (!lives) return;
    FMoves--;
    dispatch_frames::Resume();
  }
  // Each cell over a copy, looked up among the cells again before it is
  // touched, as the row's frame: a cell that a handler freed has left the
  // list, and a free of the row ends the frame.
  std::vector<TControl*> FCells;
  VANTREL_OWN_FRAME void Place() {
    InOwnFrame(this, [&] {
      const std::vector<TControl*> cells = FCells;
      for (TControl* c : cells) {
        if (std::find(FCells.begin(), FCells.end(), c) == FCells.end()) continue;
        c->SetWidth(4);
      }
    });
    dispatch_frames::Resume();
  }
  // Each cell over a list of watches, taken anew from its watch (nullptr
  // once freed); the cell the row holds is only compared.
  VANTREL_OWN_FRAME void PlaceWatched() {
    InOwnFrame(this, [&] {
      std::deque<TFreeWatch> cells;
      for (TControl* c : FCells) cells.emplace_back(c);
      for (const TFreeWatch& watch : cells) {
        auto* c = static_cast<TControl*>(watch.Component());
        if (!c || c == FCell) continue;
        c->SetWidth(5);
      }
    });
    dispatch_frames::Resume();
  }
  // Ends in the inherited frame: a frame method too.
  VANTREL_OWN_FRAME void SetBounds(int Left, int Width) override {
    FMoves++;
    TControl::SetBounds(Left, Width);
  }
};
"""


# The patterns a frame method's callers are proven by beyond the plain
# ones: a control's entry into its message handling (its dispatch frame),
# methods that run only as a frame (an override of one too), a walk over a
# copy of the children looked up again, a thread's own procedure, an object
# that lives until the program ends, a watch of a form in its making, a
# local whose end asks a watch first, a loop whose condition asks a watch
# first, an object made with new into a local, and a component's run on a
# worker that its free abandons.
PATTERNS = r"""
#include <exception>
#include <functional>
#include "base/Control.h"
struct TMessage {
  unsigned Msg;
};
class TPad : public TControl {
 public:
  using TControl::TControl;
  // The entry into the pad's message handling runs as its dispatch frame;
  // the caller after it is outside that frame.
  VANTREL_OWN_FRAME void Deliver(TMessage& Message) {
    InDispatchFrame(this, [&] { Dispatch(Message); });
    dispatch_frames::Resume();
  }
  VANTREL_OWN_FRAME int Perform(unsigned Msg) {
    TMessage m{Msg};
    Deliver(m);
    return static_cast<int>(m.Msg);
  }
  virtual void Dispatch(TMessage& Message) {
    MouseDown(1);
    FLeft = 2;
    PlaceCells();
    Each([](TControl* C) { C->FLeft = 0; });
    // The list of cells is the pad's own (its cells are not), and a copy
    // made after the walk is new.
    const std::vector<TControl*> left = FCells;
    FLeft = static_cast<int>(left.size() + FCells.size());
    SizeCells();
    Hide();
  }
  // Called only in its message handling: a frame of it.
  VANTREL_FRAME_ONLY virtual void MouseDown(int X) { SetWidth(X); }
  // Each cell over a copy, looked up among the cells again first: the walk
  // ends in a last act on a cell, which the pad's frame does not cover;
  // what follows its calls there touches only the pad.
  VANTREL_FRAME_ONLY void PlaceCells() {
    const std::vector<TControl*> cells = FCells;
    for (TControl* c : cells) {
      if (std::find(FCells.begin(), FCells.end(), c) == FCells.end()) continue;
      c->SetWidth(4);
    }
  }
  VANTREL_FRAME_ONLY void SizeCells() {
    for (TControl* c : std::vector<TControl*>(FCells))
      if (std::find(FCells.begin(), FCells.end(), c) != FCells.end()) c->SetWidth(5);
  }
  // Its own event at the end of a frame of its own binds nothing past it.
  VANTREL_FRAME_ONLY void Hide() {
    FLeft = 0;
    if (OnResize) OnResize.AsLastAct(this);
  }
  void Each(const std::function<void(TControl*)>& Step) {}
  std::vector<TControl*> FCells;
};
class TPadButton : public TPad {
 public:
  using TPad::TPad;
  VANTREL_FRAME_ONLY void MouseDown(int X) override {
    TPad::MouseDown(X);
    FLeft = X;
  }
};
class TThread : public TObject {
 public:
  VANTREL_LAST_ACT virtual void Execute() = 0;
  // The thread's own procedure: the thread outlives it.
  static int ThreadProc(void* Param) {
    auto* self = static_cast<TThread*>(Param);
    self->Execute();
    return self->FDone ? 1 : 0;
  }
  bool FDone = false;
};
class TWorker : public TThread {
 public:
  VANTREL_LAST_ACT void Execute() override {
    FTarget->SetWidth(2);
    FAnswer = 2;
  }
  TControl* FTarget = nullptr;
  int FAnswer = 0;
};
// The screen lives until the program ends: a frame of its own binds nothing.
class TScreen : public TComponent {
 public:
  using TComponent::TComponent;
  int Hint() {
    InOwnFrame(this, [&] { FFont->SetWidth(1); });
    // Its own link to the font, set as it is: the screen's memory.
    FLast = FFont;
    return FSize;
  }
  TControl* FLast = nullptr;
  TControl* FFont = nullptr;
  int FSize = 0;
};
struct TFormInMaking {
  bool Freed;
};
TControl* Grow(TControl* C) {
  TFormInMaking making{false};
  C->SetWidth(1);
  if (making.Freed) return nullptr;
  return C;
}
struct TBitmap {
  TBitmap(int W, int H) {}
};
// Its form goes at its end only while a watch says it lives.
VANTREL_LAST_ACT int Relayout(TControl* C) {
  struct TDone {
    TControl* F;
    TFreeWatch Watch;
    ~TDone() {
      if (!Watch.Freed()) F->Free();
    }
  };
  TDone done{C, TFreeWatch(C)};
  TBitmap shade(C->FWidth, 2);
  C->SetWidth(3);
  return 0;
}
class TGroup : public TComponent {
 public:
  using TComponent::TComponent;
  int Count() const { return static_cast<int>(FItems.size()); }
  TControl* Item(int I) const { return FItems[static_cast<size_t>(I)]; }
  std::vector<TControl*> FItems;
};
// Each round asks the group's watch first, and takes its item anew.
// Each watch tells of its own control: the call's control is watched too
// (here through a copy of its pointer), and both are read only when both
// live.
void Pair(TControl* A, TControl* B) {
  TFreeWatch a(A);
  TFreeWatch b(B);
  TControl* first = static_cast<TControl*>(A);
  first->SetWidth(1);
  if (a.Freed() || b.Freed()) return;
  first->FLeft = 1;
  B->FLeft = 1;
}
VANTREL_LAST_ACT void Release(TGroup* Group) {
  TFreeWatch watch(Group);
  for (int i = 0; !watch.Freed() && i < Group->Count(); ++i) {
    TControl* c = Group->Item(i);
    c->SetWidth(0);
  }
}
int MakeCell(TComponent* Owner) {
  TControl* c = nullptr;
  c = new TControl(Owner);
  c->SetWidth(1);
  return c->FLeft;
}
class EUpdateAbandoned : public std::exception {};
class TNetUpdate : public TComponent {
 public:
  using TComponent::TComponent;
  VANTREL_FRAME_ONLY void RunUpdate() { FSteps++; }
  int FSteps = 0;
};
class TRunThread : public TThread {
 public:
  void Execute() override {
    try {
      FOwner->RunUpdate();
    } catch (const EUpdateAbandoned&) {
    }
  }
  TNetUpdate* FOwner = nullptr;
};
"""


def tree(root, extra=None, panel=PANEL, widget=WIDGET):
    files = {"base/Types.h": TYPES, "base/Object.h": OBJECT, "base/Widget.h": widget, "base/Panel.cpp": panel}
    files.update(extra or {})
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def check(root, write=False):
    cmd = [sys.executable, CHECK, "--compile", "--jobs", "2", "--root", root, "--list", os.path.join(root, "list.txt")]
    if write:
        cmd.append("--write")
    done = subprocess.run(cmd, capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def listed(root):
    with open(os.path.join(root, "list.txt")) as f:
        return [line.rstrip("\n").split("\t") for line in f]


class LastActs(unittest.TestCase):
    def fault(self, extra=None, panel=PANEL, widget=WIDGET):
        """Runs the check on the tree with extra sources; returns its
        report, and asserts that it failed."""
        with tempfile.TemporaryDirectory() as root:
            tree(root, extra, panel, widget)
            code, out = check(root, write=True)
            self.assertEqual(code, 1, out)
            return out

    def test_a_tree_whose_every_call_is_proven_passes(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root)
            code, out = check(root, write=True)
            self.assertEqual(code, 0, out)
            code, out = check(root)
            self.assertEqual(code, 0, out)
            rows = {(r[1], r[2]): r[3] for r in listed(root)}
            self.assertEqual(rows[("TWidget::Changed", "OnChange.AsLastAct")], "event")
            self.assertEqual(rows[("TWidget::SetColor", "TWidget::Changed")], "last-act")
            self.assertEqual(rows[("TPanel::Recolor", "TWidget::SetColor")], "last-act")
            self.assertEqual(rows[("TPanel::InFrame lambda", "TWidget::SetColor")], "frame")
            self.assertEqual(rows[("TPanel::InFrame lambda", "TPanel::Work")], "frame-only, frame")
            # The frame's answer is asked: the method stops on its own free.
            self.assertEqual(rows[("TPanel::InFrame", "InOwnFrame")], "free-stop")
            self.assertEqual(rows[("TPanel::Work", "TWidget::SetColor")], "frame")
            self.assertEqual(rows[("TPanel::Stops", "TWidget::SetColor")], "free-stop")
            self.assertEqual(rows[("TPanel::Run lambda", "TWidget::SetColor")], "change-run")
            self.assertEqual(rows[("TPanel::TPanel", "TWidget::SetColor")], "making")
            # A template's call is found where it is written.
            self.assertEqual(rows[("TPanel::Paint", "TWidget::SetColor")], "last-act")
            self.assertEqual(rows[("TPanel::Show", "TPanel::Paint")], "last-act")

    def test_a_caller_that_goes_on_with_the_component_fails(self):
        out = self.fault({"base/More.cpp": '#include "base/Widget.h"\n'
                                           "int GoesOn(TWidget* W) {\n  W->SetColor(1);\n  return W->FColor;\n}\n"})
        self.assertIn("base/More.cpp:3: GoesOn calls TWidget::SetColor: line 4 reads W after it", out)

    def test_a_call_in_a_loop_that_goes_on_fails(self):
        out = self.fault({"base/More.cpp": '#include "base/Widget.h"\n'
                                           "void Loop(TWidget* W) {\n"
                                           "  for (int i = 0; i < 2; ++i) W->SetColor(i);\n}\n"})
        self.assertIn("base/More.cpp:3: Loop calls TWidget::SetColor: the loop at line 3 goes on after it", out)

    def test_a_caller_whose_call_is_its_last_act_must_be_marked(self):
        out = self.fault({"base/More.cpp": '#include "base/Widget.h"\n'
                                           "void Quiet(TWidget* W) { W->SetColor(1); }\n"})
        self.assertIn("base/More.cpp:2: Quiet ends in a last act but is not marked VANTREL_LAST_ACT", out)

    def test_a_method_that_ends_in_an_event_must_be_marked(self):
        widget = WIDGET.replace("  int FColor = 0;", "  void Tell() {\n    if (OnChange) OnChange.AsLastAct(this);\n"
                                                     "  }\n  int FColor = 0;")
        out = self.fault(widget=widget)
        self.assertIn("TWidget::Tell ends in a last act but is not marked VANTREL_LAST_ACT", out)

    def test_a_door_is_its_methods_last_act_on_the_object_it_hands_first(self):
        # A method that ends in its door binds its callers as one that ends
        # in an event does; the door is listed as an event's last act.
        widget = WIDGET.replace("  int FColor = 0;", "  virtual void Done() { ProgramDoor({this}); }\n  int FColor = 0;")
        out = self.fault(widget=widget)
        self.assertIn("TWidget::Done ends in a last act but is not marked VANTREL_LAST_ACT", out)
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"base/More.cpp": '#include "base/Widget.h"\n'
                                         "VANTREL_LAST_ACT int Told(TWidget* W, TWidget* Row) {\n"
                                         "  int size = Row->FColor;\n"
                                         "  ProgramDoor({W, Row});\n"
                                         "  return size;\n}\n"})
            code, out = check(root, write=True)
            self.assertEqual(code, 0, out)
            rows = {(r[1], r[2]): r[3] for r in listed(root)}
            self.assertEqual(rows[("Told", "ProgramDoor")], "event")
        # Its object is the first one it hands: what follows may not read it.
        out = self.fault({"base/More.cpp": '#include "base/Widget.h"\n'
                                           "int Reads(TWidget* W, TWidget* Row) {\n"
                                           "  ProgramDoor({W, Row});\n"
                                           "  return W->FColor;\n}\n"})
        self.assertIn("base/More.cpp:3: Reads calls ProgramDoor: line 4 reads W after it", out)

    def test_what_a_marked_method_overrides_must_be_marked(self):
        widget = WIDGET.replace("  int FColor = 0;", "  VANTREL_LAST_ACT void Notify() override { Changed(); }\n"
                                                     "  int FColor = 0;")
        out = self.fault(widget=widget)
        self.assertIn("TWidgetBase::Notify is overridden by one that ends in a last act but is not marked", out)

    def test_a_mark_on_a_method_that_ends_in_none_fails(self):
        widget = WIDGET.replace("  int FColor = 0;", "  VANTREL_LAST_ACT void Idle() {}\n  int FColor = 0;")
        out = self.fault(widget=widget)
        self.assertIn("TWidget::Idle is marked VANTREL_LAST_ACT but ends in no last act", out)

    def test_a_frame_of_another_object_covers_nothing_of_this_one(self):
        panel = PANEL.replace("  if (!InOwnFrame(this, [&] {\n        FWidget->SetColor(Value);",
                              "  if (!InOwnFrame(FPeer, [&] {\n        FWidget->SetColor(Value);")
        self.assertNotEqual(panel, PANEL)
        out = self.fault(panel=panel)
        self.assertIn("TPanel::InFrame lambda calls TWidget::SetColor", out)

    def test_a_frame_of_the_owner_covers_no_component_of_its_own(self):
        extra = {"base/Child.cpp": '#include "base/Widget.h"\n'
                                   "class TButton : public TComponent {\n public:\n  using TComponent::TComponent;\n"
                                   "  TWidget* Face = nullptr;\n  VANTREL_LAST_ACT void Click() { Face->SetColor(1); }\n"
                                   "};\n"
                                   "class TForm : public TComponent {\n public:\n  using TComponent::TComponent;\n"
                                   "  TButton* FButton = nullptr;\n  int FClicks = 0;\n"
                                   "  void Press() {\n    InOwnFrame(this, [&] {\n      FButton->Click();\n"
                                   "      FClicks++;\n      FButton->Click();\n    });\n  }\n};\n"}
        out = self.fault(extra)
        # The frame ends when the form goes, not when the button goes alone:
        # what follows may touch the form, not the button.
        self.assertIn("base/Child.cpp:15: TForm::Press lambda calls TButton::Click: line 17 reads FButton after it",
                      out)

    def test_a_frame_only_method_called_outside_a_frame_fails(self):
        panel = PANEL.replace("  FSize = Value;\n  dispatch_frames::Resume();\n}\nvoid TPanel::Stops",
                              "  Work(Value);\n  dispatch_frames::Resume();\n}\nvoid TPanel::Stops")
        self.assertNotEqual(panel, PANEL)
        out = self.fault(panel=panel)
        self.assertIn("TPanel::InFrame calls TPanel::Work: runs outside a frame of its object", out)

    def test_a_branch_after_the_watch_that_touches_fails(self):
        panel = PANEL.replace("  if (watch.Freed()) return;", "  if (watch.Freed()) {\n    FSize = 0;\n    return;\n  }")
        out = self.fault(panel=panel)
        self.assertIn("TPanel::Stops calls TWidget::SetColor: line", out)
        self.assertIn("reads FSize after it", out)

    def test_a_method_that_stops_on_its_own_free_binds_its_callers(self):
        # Stops asks a watch on its own panel and returns: its caller learns
        # nothing of the free, so it must not go on either.
        out = self.fault(panel=PANEL + "int GoesOn(TPanel* P) {\n  P->Stops(1);\n  return P->FSize;\n}\n")
        self.assertRegex(out, r"GoesOn calls TPanel::Stops: line \d+ reads P after it")
        out = self.fault(panel=PANEL.replace("  VANTREL_LAST_ACT void Stops(int Value);", "  void Stops(int Value);"))
        self.assertIn("TPanel::Stops ends in a last act but is not marked VANTREL_LAST_ACT", out)

    def test_a_stop_in_a_frame_of_its_own_binds_as_the_frame(self):
        # The stop inside the frame binds no caller as a last act; the frame
        # around it makes Stops a frame method.
        panel = PANEL.replace("  VANTREL_LAST_ACT void Stops(int Value);", "  VANTREL_OWN_FRAME void Stops(int Value);").replace(
            "  TFreeWatch watch(this);\n  FWidget->SetColor(Value);\n  if (watch.Freed()) return;\n  FSize = Value;\n",
            "  if (!InOwnFrame(this, [&] {\n        TFreeWatch watch(this);\n        FWidget->SetColor(Value);\n"
            "        if (watch.Freed()) return;\n        FSize = Value;\n      }))\n    return;\n  FSize++;\n"
            "  dispatch_frames::Resume();\n")
        with tempfile.TemporaryDirectory() as root:
            tree(root, panel=panel)
            code, out = check(root, write=True)
            self.assertEqual(code, 0, out)
            rows = {(r[1], r[2]): r[3] for r in listed(root)}
            self.assertEqual(rows[("TPanel::Stops lambda", "TWidget::SetColor")], "frame")
            self.assertEqual(rows[("TPanel::Stops", "InOwnFrame")], "free-stop")
        out = self.fault(panel=panel.replace("VANTREL_OWN_FRAME void Stops", "VANTREL_LAST_ACT void Stops"))
        self.assertIn("TPanel::Stops is marked VANTREL_LAST_ACT but runs as a frame of its own object", out)

    def test_a_helper_that_runs_its_step_as_a_frame_covers_it(self):
        # RunStep runs its step as a frame of this; ForEachGroup runs each
        # as a frame of the group it hands the step.
        helpers = PANEL.replace("  TWidget* FWidget;", "  template <class F>\n"
                                "  VANTREL_OWN_FRAME void RunStep(F&& Step) {\n    InOwnFrame(this, Step);\n"
                                "    dispatch_frames::Resume();\n  }\n"
                                "  VANTREL_OWN_FRAME void ForEachGroup(bool Backward,\n"
                                "                                     const std::function<void(TPanel*)>& Step) {\n"
                                "    InOwnFrame(this, [&] { Step(this); });\n    dispatch_frames::Resume();\n  }\n"
                                "  VANTREL_OWN_FRAME void Fetch(int Value) {\n    RunStep([&] {\n      FWidget->SetColor(Value);\n"
                                "      FSize = Value;\n    });\n  }\n"
                                "  VANTREL_OWN_FRAME void Scale() {\n    ForEachGroup(false, [](TPanel* Group) {\n"
                                "      Group->FWidget->SetColor(1);\n      Group->FSize = 1;\n    });\n  }\n"
                                "  TWidget* FWidget;")
        with tempfile.TemporaryDirectory() as root:
            tree(root, panel=helpers)
            code, out = check(root, write=True)
            self.assertEqual(code, 0, out)
            rows = {(r[1], r[2]): r[3] for r in listed(root)}
            self.assertEqual(rows[("TPanel::Fetch lambda", "TWidget::SetColor")], "frame")
            self.assertEqual(rows[("TPanel::Scale lambda", "TWidget::SetColor")], "frame")
        # Any other helper's lambda is not a frame.
        out = self.fault(panel=helpers.replace("RunStep", "RunLater"))
        self.assertIn("TPanel::Fetch lambda calls TWidget::SetColor", out)

    def frames(self, extra=None, control=CONTROL, layout=LAYOUT):
        """Runs the check on the tree with the frame methods' sources."""
        files = {"base/Control.h": control, "base/Layout.cpp": layout}
        files.update(extra or {})
        return self.fault(files)

    def test_every_call_of_a_frame_method_proven_passes(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"base/Control.h": CONTROL, "base/Layout.cpp": LAYOUT})
            code, out = check(root, write=True)
            self.assertEqual(code, 0, out)
            rows = {(r[1], r[2]): r[3] for r in listed(root)}
            self.assertEqual(rows[("TControl::SetBounds", "InOwnFrame")], "last-act")
            self.assertEqual(rows[("TControl::SetWidth", "TControl::SetBounds")], "last-act")
            self.assertEqual(rows[("TRows::Add", "InOwnFrame")], "last-act")
            self.assertEqual(rows[("TRow::Fit lambda", "TControl::SetWidth")], "frame")
            self.assertEqual(rows[("TRow::Move", "TControl::SetWidth")], "free-stop")
            self.assertEqual(rows[("TRow::Grow lambda", "TControl::SetWidth")], "frame")
            self.assertEqual(rows[("TRow::Grow", "InOwnFrame")], "free-stop")
            self.assertEqual(rows[("TRow::Shrink", "InOwnFrame")], "free-stop")
            self.assertEqual(rows[("TRow::SetBounds", "TControl::SetBounds")], "last-act")
            self.assertEqual(rows[("TRows::AddTwo lambda", "TRows::Add")], "frame")
            self.assertEqual(rows[("TRow::Place lambda", "TControl::SetWidth")], "frame")
            self.assertEqual(rows[("TRow::PlaceWatched lambda", "TControl::SetWidth")], "frame")

    def test_a_caller_that_goes_on_after_a_neighbours_frame_fails(self):
        # A splitter resizes the control beside it, whose handler may free
        # it: the splitter's code goes on reading it.
        out = self.frames({"base/Splitter.cpp": '#include "base/Control.h"\n'
                                                "class TSplitter : public TControl {\n public:\n"
                                                "  using TControl::TControl;\n  TControl* FBeside = nullptr;\n"
                                                "  int MoveBy(int Delta) {\n    TControl* c = FBeside;\n"
                                                "    c->SetWidth(c->FWidth + Delta);\n"
                                                "    return c->FLeft + c->FWidth;\n  }\n};\n"})
        self.assertIn("base/Splitter.cpp:8: TSplitter::MoveBy calls TControl::SetWidth: line 9 reads c after it", out)
        # A call of its own method after && is read too.
        out = self.frames({"base/Splitter.cpp": '#include "base/Control.h"\n'
                                                "class TSplitter : public TControl {\n public:\n"
                                                "  using TControl::TControl;\n  TControl* FBeside = nullptr;\n"
                                                "  bool Beside() const { return FBeside != nullptr; }\n"
                                                "  bool Nudge(int Delta) {\n    FBeside->SetWidth(Delta);\n"
                                                "    return Delta && Beside();\n  }\n};\n"})
        self.assertIn("base/Splitter.cpp:8: TSplitter::Nudge calls TControl::SetWidth: line 9 reads Beside after it",
                      out)

    def test_a_loop_over_children_calling_a_frame_method_fails(self):
        out = self.frames({"base/Pages.cpp": '#include "base/Control.h"\n'
                                             "class TPages : public TControl {\n public:\n"
                                             "  using TControl::TControl;\n  std::vector<TControl*> FPages;\n"
                                             "  void AlignPages() {\n"
                                             "    for (TControl* p : FPages) p->SetBounds(0, 10);\n  }\n};\n"})
        self.assertIn("base/Pages.cpp:7: TPages::AlignPages calls TControl::SetBounds: the loop at line 7 goes on "
                      "after it", out)
        # Over a copy whose cells are not looked up again: a cell that an
        # earlier one's handler freed is touched.
        layout = LAYOUT.replace("        if (std::find(FCells.begin(), FCells.end(), c) == FCells.end()) continue;\n", "")
        self.assertNotEqual(layout, LAYOUT)
        out = self.frames(layout=layout)
        self.assertRegex(out, r"TRow::Place lambda calls TControl::SetWidth: the loop at line \d+ goes on after it")

    def test_code_after_a_frame_that_answered_false_fails(self):
        # What follows a false answer touches the row.
        layout = LAYOUT.replace("    if (!InOwnFrame(this, [&] { SetWidth(Width); })) return;\n",
                                "    if (!InOwnFrame(this, [&] { SetWidth(Width); })) {\n      FMoves = 0;\n"
                                "      return;\n    }\n")
        self.assertNotEqual(layout, LAYOUT)
        out = self.frames(layout=layout)
        self.assertRegex(out, r"base/Layout.cpp:\d+: TRow::Grow calls InOwnFrame: line \d+ reads FMoves after it")
        # An answer not asked: what follows may run on a freed row.
        layout = LAYOUT.replace("    const bool lives = InOwnFrame(this, [&] { SetWidth(Width); });\n"
                                "    if (!lives) return;\n", "    InOwnFrame(this, [&] { SetWidth(Width); });\n")
        self.assertNotEqual(layout, LAYOUT)
        out = self.frames(layout=layout)
        self.assertRegex(out, r"base/Layout.cpp:\d+: TRow::Shrink calls InOwnFrame: line \d+ reads FMoves after it")

    def test_a_part_runs_as_a_frame_of_its_component_and_binds_its_callers(self):
        # The rows' change runs as a frame of their box: a caller that goes on
        # with the box, or code in Add after the frame that reads the rows,
        # is a fault.
        out = self.frames({"base/Fill.cpp": '#include "base/Control.h"\n'
                                            "int Fill(TBox* Box) {\n  Box->FItems->Add(1);\n"
                                            "  return Box->FWidth;\n}\n"})
        self.assertIn("base/Fill.cpp:3: Fill calls TRows::Add: line 4 reads Box after it", out)
        control = CONTROL.replace("    return at;\n", "    FOwner->Realign();\n    return at;\n")
        out = self.frames(control=control)
        self.assertRegex(out, r"base/Control.h:\d+: TRows::Add calls InOwnFrame: line \d+ reads FOwner after it")

    def test_frame_methods_are_marked_and_only_they(self):
        # A frame method without its mark.
        out = self.frames(control=CONTROL.replace("  VANTREL_OWN_FRAME void SetWidth", "  void SetWidth"))
        self.assertIn("TControl::SetWidth runs as a frame of its own object but is not marked VANTREL_OWN_FRAME", out)
        # A mark on a method that runs no frame.
        out = self.frames(control=CONTROL.replace("  virtual void Realign() {}",
                                                  "  virtual void Realign() {}\n"
                                                  "  VANTREL_OWN_FRAME int Width() const { return FWidth; }"))
        self.assertIn("TControl::Width is marked VANTREL_OWN_FRAME but runs no frame of its own object", out)
        # What a frame method overrides is marked, so that a call through
        # the base is named.
        out = self.frames(layout=LAYOUT.replace("  int FMoves = 0;\n", "  int FMoves = 0;\n"
                                                "  VANTREL_OWN_FRAME void Realign() override {\n"
                                                "    InOwnFrame(this, [&] { SetWidth(1); });\n  }\n"))
        self.assertIn("TControl::Realign is overridden by one that runs as a frame of its own object but is not "
                      "marked VANTREL_OWN_FRAME", out)
        # A method that ends in another object's frame binds as a last act.
        out = self.frames(layout=LAYOUT.replace("  VANTREL_LAST_ACT void Fit()", "  VANTREL_OWN_FRAME void Fit()"))
        self.assertIn("TRow::Fit is marked VANTREL_OWN_FRAME but runs no frame of its own object", out)
        self.assertIn("TRow::Fit ends in a last act but is not marked VANTREL_LAST_ACT", out)
        # A method that runs only as a frame of its row, ending in a frame of
        # another control: the row's frame its callers run in does not
        # cover the cell.
        layout = LAYOUT.replace("  int FMoves = 0;\n", "  int FMoves = 0;\n"
                                "  VANTREL_FRAME_ONLY void Nudge() { FCell->SetWidth(1); }\n"
                                "  VANTREL_OWN_FRAME void Twitch() {\n    InOwnFrame(this, [&] { Nudge(); });\n  }\n")
        out = self.frames(layout=layout)
        self.assertIn("TRow::Nudge runs only as a frame of its object but ends in a last act on another one "
                      "(TControl::SetWidth)", out)

    def test_a_frame_method_resumes_its_callers_frame_on_every_way_out(self):
        # Each way out that follows a call which may have run a handler
        # resumes the caller's frame: a resume of its own, or a last call
        # that resumes (a frame method, an event's call), or the false way
        # of InOwnFrame; a way out before any handler needs none.
        layout = LAYOUT.replace("  int FMoves = 0;\n", "  int FMoves = 0;\n"
                                "  VANTREL_OWN_FRAME void Stretch(int Width) {\n"
                                "    if (Width < 0) return;\n"
                                "    InOwnFrame(this, [&] { SetWidth(Width); });\n"
                                "    dispatch_frames::Resume();\n  }\n"
                                "  VANTREL_OWN_FRAME void Tell() {\n"
                                "    if (!InOwnFrame(this, [&] { FMoves++; })) return;\n"
                                "    if (OnResize) OnResize(this);\n"
                                "    dispatch_frames::Resume();\n  }\n")
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"base/Control.h": CONTROL, "base/Layout.cpp": layout})
            code, out = check(root, write=True)
            self.assertEqual(code, 0, out)
        cases = [
            # The resume at the end left out.
            (CONTROL, "      if (OnResize) OnResize(this);\n    });\n    dispatch_frames::Resume();\n",
             "      if (OnResize) OnResize(this);\n    });\n",
             r"base/Control.h:\d+: TControl::SetBounds does not resume its caller's frame at its end, after "
             r"line \d+ may have run a handler"),
            # A return after the frame answered true.
            (CONTROL, "    dispatch_frames::Resume();\n    return at;\n  }\n  // The rows",
             "    return at;\n  }\n  // The rows",
             r"TRows::Add does not resume its caller's frame at line \d+"),
            # A way out that the false answer does not decide alone.
            (layout, "    if (!InOwnFrame(this, [&] { FMoves++; })) return;\n",
             "    if (!InOwnFrame(this, [&] { FMoves++; }) || FMoves > 2) return;\n",
             r"TRow::Tell does not resume its caller's frame at line \d+"),
            # A kept answer asked after another frame's call that may have run
            # a handler.
            (layout, "    const bool lives = InOwnFrame(this, [&] { SetWidth(Width); });\n",
             "    const bool lives = InOwnFrame(this, [&] { SetWidth(Width); });\n"
             "    InOwnFrame(FCell, [&] { FCell->FLeft = 0; });\n",
             r"TRow::Shrink does not resume its caller's frame at line \d+"),
            # A way out in a loop.
            (layout, "    dispatch_frames::Resume();\n  }\n  VANTREL_OWN_FRAME void Tell()",
             "    for (int i = 0; i < 2; ++i) {\n      if (!InOwnFrame(this, [&] { FMoves++; })) return;\n"
             "      if (i) return;\n      dispatch_frames::Resume();\n    }\n  }\n"
             "  VANTREL_OWN_FRAME void Tell()",
             r"TRow::Stretch does not resume its caller's frame at line \d+"),
            # An event's call resumes only when it is called.
            (layout, "    if (OnResize) OnResize(this);\n    dispatch_frames::Resume();\n",
             "    if (OnResize) OnResize(this);\n",
             r"TRow::Tell does not resume its caller's frame at its end"),
            # A call through a base may run an override that does not resume:
            # the method that calls it does not either.
            (layout, "    FMoves++;\n    TControl::SetBounds(Left, Width);\n",
             "    InOwnFrame(this, [&] { FMoves++; });\n",
             r"TControl::SetWidth does not resume its caller's frame at its end"),
        ]
        for text, old, new, fault in cases:
            with self.subTest(fault=fault):
                self.assertIn(old, text)
                changed = text.replace(old, new, 1)
                out = self.frames(control=changed if text is CONTROL else CONTROL,
                                  layout=changed if text is layout else layout)
                self.assertRegex(out, fault)

    def test_a_frame_that_goes_on_after_another_objects_method_needs_its_resume(self):
        # A row's frame goes on after the cell's fit, whose frame of the cell
        # does not resume the row's: a handler there that freed the row
        # would not end the row's frame.
        layout = LAYOUT.replace("  int FMoves = 0;\n", "  int FMoves = 0;\n"
                                "  VANTREL_OWN_FRAME void Refit(TRow* Other) {\n"
                                "    InOwnFrame(this, [&] {\n      Other->Fit();\n      FMoves++;\n    });\n"
                                "    dispatch_frames::Resume();\n  }\n")
        out = self.frames(layout=layout)
        self.assertRegex(out, r"TRow::Refit lambda calls TRow::Fit: its frame goes on after it, but TRow::Fit may "
                              r"return without resuming that frame")
        # Resumed right after the call, or by the fit itself: proven.
        for text, old, new in [
                (layout, "      Other->Fit();\n", "      Other->Fit();\n      dispatch_frames::Resume();\n"),
                (layout, "      FCell->FLeft = 1;\n    });\n  }", "      FCell->FLeft = 1;\n    });\n"
                                                                  "    dispatch_frames::Resume();\n  }")]:
            with self.subTest(new=new):
                self.assertIn(old, text)
                with tempfile.TemporaryDirectory() as root:
                    tree(root, {"base/Control.h": CONTROL, "base/Layout.cpp": text.replace(old, new, 1)})
                    code, out = check(root, write=True)
                    self.assertEqual(code, 0, out)

    def patterns(self, extra=None, patterns=PATTERNS):
        """Runs the check on the tree with the patterns' sources."""
        files = {"base/Control.h": CONTROL, "base/Patterns.cpp": patterns}
        files.update(extra or {})
        return self.fault(files)

    def test_every_pattern_proven_passes(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"base/Control.h": CONTROL, "base/Patterns.cpp": PATTERNS})
            code, out = check(root, write=True)
            self.assertEqual(code, 0, out)
            rows = {(r[1], r[2]): r[3] for r in listed(root)}
            # The dispatch frame binds its callers as a frame method does.
            self.assertEqual(rows[("TPad::Deliver", "InDispatchFrame")], "last-act")
            self.assertEqual(rows[("TPad::Perform", "TPad::Deliver")], "last-act")
            self.assertEqual(rows[("TPad::Dispatch", "TPad::MouseDown")], "frame-only, message")
            self.assertEqual(rows[("TPadButton::MouseDown", "TPad::MouseDown")], "frame-only, frame")
            self.assertEqual(rows[("TPad::PlaceCells", "TControl::SetWidth")], "last-act")
            self.assertEqual(rows[("TPad::Dispatch", "TPad::PlaceCells")], "frame-only, message")
            self.assertEqual(rows[("TPad::SizeCells", "TControl::SetWidth")], "last-act")
            self.assertEqual(rows[("TThread::ThreadProc", "TThread::Execute")], "ends-later")
            self.assertEqual(rows[("TWorker::Execute", "TControl::SetWidth")], "last-act")
            self.assertEqual(rows[("TScreen::Hint", "InOwnFrame")], "lifelong")
            self.assertEqual(rows[("Grow", "TControl::SetWidth")], "free-stop")
            self.assertEqual(rows[("Relayout", "TControl::SetWidth")], "last-act")
            self.assertEqual(rows[("Release", "TControl::SetWidth")], "last-act")
            self.assertEqual(rows[("MakeCell", "TControl::SetWidth")], "making")
            self.assertEqual(rows[("TRunThread::Execute", "TNetUpdate::RunUpdate")], "frame-only, frame")

    def test_near_misses_of_the_patterns_fail(self):
        cases = [
            # The dispatch frame's answer says the memory is there, not that
            # the control lives.
            ("  VANTREL_OWN_FRAME void Deliver(TMessage& Message) {\n    InDispatchFrame(this, [&] { Dispatch(Message); });\n",
             "  VANTREL_OWN_FRAME void Deliver(TMessage& Message) {\n"
             "    if (!InDispatchFrame(this, [&] { Dispatch(Message); })) return;\n    FLeft = 1;\n",
             r"TPad::Deliver calls InDispatchFrame: line \d+ reads FLeft after it"),
            # A caller that goes on with the pad after its entry.
            ("int MakeCell(", "int Poke(TPad* P) {\n  P->Perform(1);\n  return P->FLeft;\n}\nint MakeCell(",
             r"Poke calls TPad::Perform: line \d+ reads P after it"),
            # An override of a method that runs only as a frame is marked too.
            ("  VANTREL_FRAME_ONLY void MouseDown(int X) override {", "  void MouseDown(int X) override {",
             r"TPadButton::MouseDown overrides TPad::MouseDown, which runs only as a frame, but is not marked"),
            # A frame of another object (the group's loop) is no frame of the
            # item whose method runs only as a frame.
            ("    c->SetWidth(0);\n  }\n}", "    c->SetWidth(0);\n  }\n}\nvoid Press(TPad* P) {\n"
             "  InOwnFrame(P->FCells[0], [&] { P->MouseDown(1); });\n}",
             r"Press lambda calls TPad::MouseDown: runs outside a frame of its object"),
            # The walk's caller goes on with a cell that the walk may have
            # freed.
            ("    PlaceCells();\n", "    TControl* first = FCells[0];\n    PlaceCells();\n    first->FLeft = 1;\n",
             r"TPad::Dispatch calls TPad::PlaceCells: line \d+ reads first after it, and TPad::PlaceCells ends in a "
             r"walk"),
            # The lookup's answer must say the cell is still there.
            ("      if (std::find(FCells.begin(), FCells.end(), c) != FCells.end()) c->SetWidth(5);",
             "      if (std::find(FCells.begin(), FCells.end(), c) == FCells.end()) c->SetWidth(5);",
             r"TPad::SizeCells calls TControl::SetWidth: the loop at line \d+ goes on after it"),
            # A thread's other methods, which other threads call, are no
            # code of its own.
            ("  TControl* FTarget = nullptr;\n  int FAnswer = 0;",
             "  void Post() {\n    FTarget->SetWidth(3);\n    FAnswer = 3;\n  }\n"
             "  TControl* FTarget = nullptr;\n  int FAnswer = 0;",
             r"TWorker::Post calls TControl::SetWidth: line \d+ reads FAnswer after it"),
            # A local whose end touches what its watch does not guard.
            ("      if (!Watch.Freed()) F->Free();", "      F->Free();",
             r"Relayout calls TControl::SetWidth: the end of the local done \(TDone\) runs after it"),
            # The condition reads the group before it asks the watch.
            ("  for (int i = 0; !watch.Freed() && i < Group->Count(); ++i) {",
             "  for (int i = 0; i < Group->Count() && !watch.Freed(); ++i) {",
             r"Release calls TControl::SetWidth: the loop at line \d+ goes on after it"),
            # An object made with new on one way only: the other way's may
            # be anybody's.
            ("  TControl* c = nullptr;\n  c = new TControl(Owner);",
             "  TControl* c = static_cast<TControl*>(Owner);\n  if (!c) c = new TControl(Owner);",
             r"MakeCell calls TControl::SetWidth: line \d+ reads c after it"),
            # A run outside the try that its abandon ends.
            ("    } catch (const EUpdateAbandoned&) {", "    } catch (...) {",
             r"TRunThread::Execute calls TNetUpdate::RunUpdate: runs outside a frame of its object"),
            # Another class's own frame binds its callers: only the
            # application and the screen live until the program ends.
            ("class TScreen : public TComponent {\n public:\n  using TComponent::TComponent;\n  int Hint() {",
             "class TScreenLike : public TComponent {\n public:\n  using TComponent::TComponent;\n  int Hint() {",
             r"TScreenLike::Hint calls InOwnFrame: line \d+ reads FLast after it"),
            # An element of the pad's list after the walk is a cell, which
            # the walk may have freed.
            ("    FLeft = static_cast<int>(left.size() + FCells.size());\n",
             "    FLeft = FCells[0]->FLeft;\n",
             r"TPad::Dispatch calls TPad::PlaceCells: line \d+ reads FCells after it, and TPad::PlaceCells ends in a "
             r"walk"),
            # The screen's link to the font read through is the font.
            ("    FLast = FFont;\n", "    FLast->FLeft = 1;\n", r"TScreen::Hint calls InOwnFrame: line \d+ reads FLast after it"),
            # What a method answers that is a component (a parent) is no part
            # of the pad: its frame does not cover it.
            ("    MouseDown(1);\n    FLeft = 2;\n",
             "    MouseDown(1);\n    TControl* beside = Beside();\n    beside->SetWidth(1);\n"
             "    beside->FLeft = 2;\n",
             r"TPad::Dispatch calls TControl::SetWidth: line \d+ reads beside after it"),
            # A watch of another control says nothing of the free of the
            # call's own.
            ("  if (a.Freed() || b.Freed()) return;\n  first->FLeft = 1;",
             "  if (b.Freed()) return;\n  first->FLeft = 1;",
             r"Pair calls TControl::SetWidth: line \d+ reads first after it"),
        ]
        base = PATTERNS.replace("  void Each(", "  TControl* Beside() const { return FCells[0]; }\n  void Each(")
        for old, new, fault in cases:
            with self.subTest(fault=fault):
                self.assertIn(old, base)
                self.assertRegex(self.patterns(patterns=base.replace(old, new, 1)), fault)

    def test_the_programs_own_code_may_go_on(self):
        # The program's handlers free nothing: its code goes on after a call
        # where the library's could not.
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"app/Form.cpp": '#include "base/Widget.h"\n'
                                        "int Paint(TWidget* W) {\n  W->SetColor(1);\n  return W->FColor;\n}\n"})
            code, out = check(root, write=True)
            self.assertEqual(code, 0, out)
            rows = {(r[1], r[2]): r[3] for r in listed(root)}
            self.assertEqual(rows[("Paint", "TWidget::SetColor")], "program")

    def test_a_known_caller_is_told_and_one_without_a_fault_fails(self):
        more = {"base/More.cpp": '#include "base/Widget.h"\n'
                                 "int GoesOn(TWidget* W) {\n  W->SetColor(1);\n  return W->FColor;\n}\n"}
        with tempfile.TemporaryDirectory() as root:
            tree(root, more)
            known = os.path.join(root, "known.txt")
            with open(known, "w") as f:
                f.write("# callers left\nGoesOn\tits widget is its own\n")
            cmd = [sys.executable, CHECK, "--compile", "--jobs", "2", "--root", root, "--list",
                   os.path.join(root, "list.txt"), "--known", known, "--write"]
            done = subprocess.run(cmd, capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertIn("known (its widget is its own): base/More.cpp:3: GoesOn calls TWidget::SetColor", done.stdout)
            with open(known, "a") as f:
                f.write("Mended\tno longer goes on\n")
            done = subprocess.run(cmd, capture_output=True, text=True)
            self.assertEqual(done.returncode, 1, done.stdout)
            self.assertIn("Mended is listed as known but has no fault left", done.stdout)

    def test_a_list_that_differs_from_the_census_fails(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root)
            self.assertEqual(check(root, write=True)[0], 0)
            path = os.path.join(root, "list.txt")
            with open(path) as f:
                rows = f.read().splitlines()
            with open(path, "w") as f:
                f.write("\n".join(r for r in rows if "TPanel::Recolor" not in r) + "\n")
            code, out = check(root)
            self.assertEqual(code, 1, out)
            line = next(n for n, text in enumerate(PANEL.split("\n"), 1) if "void Recolor" in text)
            self.assertIn(f"found but not listed: base/Panel.cpp:{line}\tTPanel::Recolor\tTWidget::SetColor\tlast-act",
                          out)


if __name__ == "__main__":
    unittest.main()
