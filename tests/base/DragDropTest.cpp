// Drag and drop between controls by real mouse and key input: a drag begun
// on a press or from code, the control under the pointer asked whether it
// accepts and the cursor showing its answer, the drop on release, the end
// the source always hears, and Escape or a lost capture cancelling; a list
// box dragged automatically selecting the pressed row first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "base/ListBox.h"
#include "base/StdCtrls.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"

namespace {

// A windowless control that fills itself.
class TSwatch : public TGraphicControl {
  VANTREL_CLASS(TSwatch)
 public:
  using TGraphicControl::TGraphicControl;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(FColor);
    Canvas()->FillRect(ClientRect());
  }
};

// A drag object of the starter's own, which says when it is freed.
class TCardDrag : public TDragObject {
  VANTREL_CLASS(TCardDrag)
 public:
  explicit TCardDrag(bool* Freed) : FFreed(Freed) {}
  ~TCardDrag() override { *FFreed = true; }

 private:
  bool* FFreed;
};

std::string Narrow(const String& S) { return std::string(S.begin(), S.end()); }

std::string NameOf(TObject* O) {
  if (!O) return "nil";
  if (auto* c = dynamic_cast<TComponent*>(O)) return Narrow(c->Name());
  return Narrow(O->ClassName());
}

const char* StateName(TDragState S) {
  switch (S) {
    case TDragState::dsDragEnter: return "enter";
    case TDragState::dsDragLeave: return "leave";
    default: return "move";
  }
}

struct DragDrop : ::testing::Test {
  TForm* Form = nullptr;
  TPanel* Src = nullptr;      // windowed source
  TPanel* Dst = nullptr;      // accepts
  TPanel* Plain = nullptr;    // has no drag handlers
  TPanel* Refuser = nullptr;  // answers no
  // What the handlers saw, in order; steps over a control in a row are
  // told once ("Dst:move").
  std::vector<std::string> Log;
  TPoint DropAt{-1, -1}, EndAt{-1, -1};
  int SrcDowns = 0, SrcClicks = 0;

  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBorderStyle(TFormBorderStyle::bsNone);
    Form->SetBounds(60, 60, 420, 260);
    Form->SetColor(clWhite);
    Src = NewPanel(L"Src", 10, 10);
    Dst = NewPanel(L"Dst", 150, 10);
    Plain = NewPanel(L"Plain", 150, 130);
    Refuser = NewPanel(L"Refuser", 290, 130);
    Listen(Src);
    Target(Dst, true);
    Target(Refuser, false);
    Src->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++SrcDowns; };
    Src->OnClick = [this](TObject*) { ++SrcClicks; };
    Form->Show();
    PumpFor(50);
  }
  void TearDown() override {
    Form->Free();
    Application->OnException = nullptr;
    SetDragImmediate(true);
    SetDragThreshold(5);
  }

  TPanel* NewPanel(const wchar_t* Name, int Left, int Top) {
    auto* p = new TPanel(Form);
    p->SetName(Name);
    p->SetParent(Form);
    p->SetBounds(Left, Top, 100, 90);
    return p;
  }
  void Note(const std::string& S) {
    if (Log.empty() || Log.back() != S || S.find(":move") == std::string::npos) Log.push_back(S);
  }
  // C is a source: its start and end are logged.
  void Listen(TControl* C) {
    C->OnStartDrag = [this](TObject* S, TDragObject*&) { Note(NameOf(S) + ":start"); };
    C->OnEndDrag = [this](TObject* S, TObject* Target, int X, int Y) {
      Note(NameOf(S) + ":end " + NameOf(Target));
      EndAt = TPoint(X, Y);
    };
  }
  // C is asked while dragged over and answers Accept.
  void Target(TControl* C, bool Accept) {
    C->OnDragOver = [this, Accept](TObject* S, TObject*, int, int, TDragState State, bool& A) {
      EXPECT_TRUE(A);  // asked with a yes
      Note(NameOf(S) + ":" + StateName(State));
      A = Accept;
    };
    C->OnDragDrop = [this](TObject* S, TObject* Source, int X, int Y) {
      Note(NameOf(S) + ":drop " + NameOf(Source));
      DropAt = TPoint(X, Y);
    };
  }
  static TPoint Mid(TControl* C, int Dx = 0, int Dy = 0) {
    return C->ClientToScreen(TPoint(C->Width() / 2 + Dx, C->Height() / 2 + Dy));
  }
  static HCURSOR CursorOf(TCursor C) { return Screen->Cursors(C); }
  using Lines = std::vector<std::string>;
};

TEST_F(DragDrop, AnAutomaticDragFollowsThePointerAndDropsOnTheControlThatAccepts) {
  Src->SetDragMode(TDragMode::dmAutomatic);
  TPoint drop = Mid(Dst, 7, 5);
  std::vector<TInputStep> steps = DragInput(Mid(Src), {Mid(Src, 30, 0), Mid(Dst), drop});
  steps[1].Then = [&] {
    // The press is the drag's: the source holds the capture, nothing there
    // accepts, and the control never saw the press.
    EXPECT_EQ(DraggedControl(), Src);
    EXPECT_EQ(GetCapture(), Src->Handle());
    EXPECT_EQ(GetCursor(), CursorOf(crNoDrop));
    EXPECT_EQ(SrcDowns, 0);
  };
  steps[3].Then = [&] { EXPECT_EQ(GetCursor(), CursorOf(crDrag)); };
  ASSERT_TRUE(PlayInput(steps));
  EXPECT_EQ(Log, (Lines{"Src:start", "Dst:enter", "Dst:move", "Dst:leave", "Dst:drop Src", "Src:end Dst"}));
  TPoint inDst = Dst->ScreenToClient(drop);
  EXPECT_EQ(DropAt, inDst);
  EXPECT_EQ(EndAt, inDst);
  EXPECT_EQ(DraggedControl(), nullptr);
  EXPECT_NE(GetCapture(), Src->Handle());
  EXPECT_EQ(SrcDowns, 0);
  EXPECT_EQ(SrcClicks, 0);
}

TEST_F(DragDrop, ReleasedOverAControlThatDoesNotAcceptNothingIsDropped) {
  struct Case {
    TPanel* DragDrop::*Over;
    Lines Expected;
  };
  const Case cases[] = {
      {&DragDrop::Plain, {"Src:start", "Src:end nil"}},
      {&DragDrop::Refuser, {"Src:start", "Refuser:enter", "Refuser:move", "Refuser:leave", "Src:end nil"}},
  };
  for (const Case& c : cases) {
    TPanel* over = this->*c.Over;
    SCOPED_TRACE(Narrow(over->Name()));
    Log.clear();
    Src->SetDragMode(TDragMode::dmAutomatic);
    TPoint at = Mid(over, 4, 4);
    std::vector<TInputStep> steps = DragInput(Mid(Src), {Mid(over), at});
    steps[3].Then = [&] { EXPECT_EQ(GetCursor(), CursorOf(crNoDrop)); };
    ASSERT_TRUE(PlayInput(steps));
    EXPECT_EQ(Log, c.Expected);
    // Without a target the end is told in the source's coordinates.
    EXPECT_EQ(EndAt, Src->ScreenToClient(at));
    EXPECT_EQ(DropAt, TPoint(-1, -1));
  }
}

TEST_F(DragDrop, EscapeCancelsTheDragAndTheReleaseAfterItDoesNothing) {
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetBounds(10, 200, 100, 24);
  ASSERT_TRUE(FocusForInput(Form, edit));
  Src->SetDragMode(TDragMode::dmAutomatic);
  std::vector<TInputStep> steps{{Mid(Src)}, {Mid(Src), MOUSEEVENTF_LEFTDOWN}, {Mid(Dst)}, {Mid(Dst, 3, 3)}};
  TInputStep escape{Mid(Dst, 3, 3)};
  escape.Key = VK_ESCAPE;
  escape.Then = [&] {
    EXPECT_EQ(Log, (Lines{"Src:start", "Dst:enter", "Dst:move", "Dst:leave", "Src:end nil"}));
    EXPECT_EQ(DraggedControl(), nullptr);
    EXPECT_NE(GetCapture(), Src->Handle());
  };
  steps.push_back(escape);
  steps.push_back({Mid(Dst, 6, 6)});
  steps.push_back({Mid(Dst, 6, 6), MOUSEEVENTF_LEFTUP});
  ASSERT_TRUE(PlayInput(steps));
  EXPECT_EQ(Log, (Lines{"Src:start", "Dst:enter", "Dst:move", "Dst:leave", "Src:end nil"}));
  EXPECT_EQ(DropAt, TPoint(-1, -1));
  EXPECT_EQ(SrcClicks, 0);
}

TEST_F(DragDrop, ALostCaptureCancelsTheDrag) {
  struct Case {
    const char* Name;
    std::function<void(DragDrop*)> Take;
  };
  const Case cases[] = {
      {"cancel mode", [](DragDrop* T) { SendMessageW(T->Src->Handle(), WM_CANCELMODE, 0, 0); }},
      {"another window captures", [](DragDrop* T) { SetCapture(T->Plain->Handle()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    Src->SetDragMode(TDragMode::dmAutomatic);
    std::vector<TInputStep> steps{{Mid(Src)}, {Mid(Src), MOUSEEVENTF_LEFTDOWN}, {Mid(Dst)}, {Mid(Dst, 2, 2)}};
    steps.back().Then = [&] {
      c.Take(this);
      EXPECT_EQ(Log, (Lines{"Src:start", "Dst:enter", "Dst:move", "Dst:leave", "Src:end nil"}));
      EXPECT_EQ(DraggedControl(), nullptr);
    };
    steps.push_back({Mid(Dst, 5, 5)});
    steps.push_back({Mid(Dst, 5, 5), MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PlayInput(steps));
    EXPECT_EQ(Log, (Lines{"Src:start", "Dst:enter", "Dst:move", "Dst:leave", "Src:end nil"}));
    EXPECT_EQ(DropAt, TPoint(-1, -1));
  }
}

// A drag that ends as its source's window is told to cancel its mode,
// whose target's leave handler frees the source: the source's window
// procedure, which ran the ending, goes no further with it.
TEST_F(DragDrop, ASourceThatATargetsLeaveHandlerFreesIsNotTouchedAfterwards) {
  TControl* source = new TFreedGuarded<TPanel>(Form);
  auto* src = static_cast<TPanel*>(source);
  src->SetParent(Form);
  src->SetBounds(10, 120, 100, 90);
  src->SetDragMode(TDragMode::dmAutomatic);
  int leaves = 0;
  Dst->OnDragOver = [&](TObject*, TObject*, int, int, TDragState State, bool& Accept) {
    Accept = true;
    if (State == TDragState::dsDragLeave && source && leaves++ == 0) FreeAndNil(source);
  };
  std::vector<TInputStep> steps{{Mid(src)}, {Mid(src), MOUSEEVENTF_LEFTDOWN}, {Mid(Dst)}, {Mid(Dst, 2, 2)}};
  steps.back().Then = [&] { SendMessageW(src->Handle(), WM_CANCELMODE, 0, 0); };
  steps.push_back({Mid(Dst, 5, 5), MOUSEEVENTF_LEFTUP});
  bool played = false;
  TFreedAfter after = WatchFreed([&] { played = PlayInput(steps); });
  EXPECT_TRUE(played);
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}

// A drag begun from code that has not started ends as its source's window
// is told to cancel its mode: the drag gives the capture back, and the
// window's capture change, sent at once, is handled by the program's own
// window procedure, which frees the source. No handler of the drag ran, so
// nothing resumed the window's frame on the way back: the source's window
// procedure, which ran the ending, goes no further with it.
TEST_F(DragDrop, ASourceFreedAsTheDragGivesItsCaptureBackIsNotTouchedAfterwards) {
  TControl* source = new TFreedGuarded<TPanel>(Form);
  auto* src = static_cast<TPanel*>(source);
  src->SetParent(Form);
  src->SetBounds(10, 120, 100, 90);
  int captureChanges = 0;
  src->WindowProc = [&, inherited = src->WindowProc](TMessage& Message) {
    if (Message.Msg == WM_CAPTURECHANGED && source) {
      ++captureChanges;
      FreeAndNil(source);
      return;
    }
    inherited(Message);
  };
  const HWND window = src->Handle();
  PumpFor(20);
  src->BeginDrag(false, 50);
  ASSERT_EQ(DraggedControl(), src);
  ASSERT_EQ(GetCapture(), window);
  TFreedAfter after = WatchFreed([&] { SendMessageW(window, WM_CANCELMODE, 0, 0); });
  EXPECT_EQ(captureChanges, 1);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(DraggedControl(), nullptr);
  EXPECT_EQ(Log, Lines{});
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}

TEST_F(DragDrop, ADragBegunFromCodeStartsOnlyPastItsThresholdAndAShortPressStaysAClick) {
  struct Case {
    int Moved;  // pixels from the press before the release
    Lines Expected;
    int Clicks;
  };
  const Case cases[] = {
      {7, {}, 1},
      {8, {"Src:start", "Src:end nil"}, 0},
  };
  Src->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
    ++SrcDowns;
    Src->BeginDrag(false, 8);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Moved);
    Log.clear();
    SrcClicks = SrcDowns = 0;
    TPoint from = Mid(Src, -20, 0);
    std::vector<TInputStep> steps = DragInput(from, {TPoint(from.x + 3, from.y), TPoint(from.x + c.Moved, from.y)});
    steps[2].Then = [&] { EXPECT_EQ(Log, Lines{}); };  // 3 pixels: not yet
    ASSERT_TRUE(PlayInput(steps));
    EXPECT_EQ(Log, c.Expected);
    EXPECT_EQ(SrcDowns, 1);
    EXPECT_EQ(SrcClicks, c.Clicks);
    EXPECT_EQ(DraggedControl(), nullptr);
  }
  // Past the threshold and over a control that accepts, it drops there.
  Log.clear();
  ASSERT_TRUE(PlayInput(DragInput(Mid(Src), {Mid(Src, 20, 0), Mid(Dst), Mid(Dst, 3, 3)})));
  EXPECT_EQ(Log, (Lines{"Src:start", "Dst:enter", "Dst:move", "Dst:leave", "Dst:drop Src", "Src:end Dst"}));
  EXPECT_EQ(SrcClicks, 0);
}

TEST_F(DragDrop, AnAutomaticDragWaitsForTheThresholdWhenNotImmediate) {
  SetDragImmediate(false);
  SetDragThreshold(6);
  Src->SetDragMode(TDragMode::dmAutomatic);
  TPoint from = Mid(Src);
  // A short press is the drag's, never a click.
  ASSERT_TRUE(PlayInput(DragInput(from, {TPoint(from.x + 5, from.y + 5)})));
  EXPECT_EQ(Log, Lines{});
  EXPECT_EQ(SrcDowns, 0);
  EXPECT_EQ(SrcClicks, 0);
  EXPECT_NE(GetCapture(), Src->Handle());
  ASSERT_TRUE(PlayInput(DragInput(from, {TPoint(from.x, from.y + 6), Mid(Dst), Mid(Dst, 3, 3)})));
  EXPECT_EQ(Log, (Lines{"Src:start", "Dst:enter", "Dst:move", "Dst:leave", "Dst:drop Src", "Src:end Dst"}));
  EXPECT_EQ(SrcDowns, 0);
}

TEST_F(DragDrop, WindowlessControlsDragAndTakeDropsTheirParentHoldingTheCapture) {
  auto* chip = new TSwatch(Form);
  chip->SetName(L"Chip");
  chip->SetParent(Form);
  chip->SetBounds(10, 130, 60, 40);
  auto* tray = new TSwatch(Form);
  tray->SetName(L"Tray");
  tray->SetParent(Form);
  tray->SetBounds(10, 190, 120, 50);
  Listen(chip);
  Target(tray, true);
  chip->SetDragMode(TDragMode::dmAutomatic);
  TPoint drop = Mid(tray, -10, 3);
  std::vector<TInputStep> steps = DragInput(Mid(chip), {Mid(tray), drop});
  steps[2].Then = [&] {
    EXPECT_EQ(GetCapture(), Form->Handle());
    EXPECT_EQ(GetCursor(), CursorOf(crDrag));
  };
  ASSERT_TRUE(PlayInput(steps));
  EXPECT_EQ(Log, (Lines{"Chip:start", "Tray:enter", "Tray:move", "Tray:leave", "Tray:drop Chip", "Chip:end Tray"}));
  EXPECT_EQ(DropAt, tray->ScreenToClient(drop));
  EXPECT_NE(GetCapture(), Form->Handle());
}

TEST_F(DragDrop, ADragObjectOfTheStartersOwnIsWhatTargetsSeeAndGoesWithTheDrag) {
  bool freed = false;
  TDragObject* handed = nullptr;
  TObject* seen = nullptr;
  TControl* objectTarget = nullptr;
  Src->OnStartDrag = [&](TObject*, TDragObject*& O) { O = handed = new TCardDrag(&freed); };
  Dst->OnDragOver = [&](TObject*, TObject* Source, int, int, TDragState, bool&) { seen = Source; };
  Dst->OnDragDrop = [&](TObject*, TObject*, int, int) { objectTarget = handed->DragTarget(); };
  Src->OnEndDrag = [&](TObject*, TObject* Target, int, int) {
    EXPECT_EQ(Target, Dst);
    EXPECT_FALSE(freed);
  };
  Src->SetDragMode(TDragMode::dmAutomatic);
  ASSERT_TRUE(PlayInput(DragInput(Mid(Src), {Mid(Dst), Mid(Dst, 3, 3)})));
  EXPECT_EQ(seen, handed);
  EXPECT_EQ(objectTarget, Dst);
  EXPECT_TRUE(freed);
}

TEST_F(DragDrop, ASourceFreedByTheDropHearsNothingMoreAndLeavesNothingBehind) {
  Dst->OnDragDrop = [&](TObject*, TObject* Source, int, int) {
    Note("Dst:drop " + NameOf(Source));
    Src->Free();
    Src = nullptr;
  };
  Src->SetDragMode(TDragMode::dmAutomatic);
  ASSERT_TRUE(PlayInput(DragInput(Mid(Src), {Mid(Dst), Mid(Dst, 3, 3)})));
  EXPECT_EQ(Log, (Lines{"Src:start", "Dst:enter", "Dst:move", "Dst:leave", "Dst:drop Src"}));
  EXPECT_EQ(DraggedControl(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  // A new drag of another control runs as ever.
  Log.clear();
  Listen(Plain);
  Plain->SetDragMode(TDragMode::dmAutomatic);
  Dst->OnDragDrop = [&](TObject*, TObject* Source, int, int) { Note("Dst:drop " + NameOf(Source)); };
  ASSERT_TRUE(PlayInput(DragInput(Mid(Plain), {Mid(Dst), Mid(Dst, 3, 3)})));
  EXPECT_EQ(Log, (Lines{"Plain:start", "Dst:enter", "Dst:move", "Dst:leave", "Dst:drop Plain", "Plain:end Dst"}));
}

// A source freed while its drag runs, from a timer or from a target's
// handler, windowed or not: the drag ends without a word to anyone (the
// source is going, and nothing is dropped), the capture is let go, and the
// next drag runs as ever.
TEST_F(DragDrop, ASourceFreedWhileItIsDraggedEndsTheDragWithoutAWord) {
  struct Case {
    const char* Name;
    bool Windowless;
    bool ByTarget;  // else by a timer
  };
  const Case cases[] = {
      {"windowed, by a timer", false, false},
      {"windowed, by the target", false, true},
      {"windowless, by a timer", true, false},
      {"windowless, by the target", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    TControl* mover;
    if (c.Windowless) {
      mover = new TSwatch(Form);
      mover->SetName(L"Mover");
      mover->SetParent(Form);
      mover->SetBounds(10, 130, 100, 90);
    } else {
      mover = NewPanel(L"Mover", 10, 130);
    }
    Listen(mover);
    mover->SetDragMode(TDragMode::dmAutomatic);
    auto freeMover = [&] {
      if (!mover) return;
      mover->Free();
      mover = nullptr;
    };
    Dst->OnDragOver = [&](TObject* S, TObject*, int, int, TDragState State, bool& A) {
      Note(NameOf(S) + ":" + StateName(State));
      if (c.ByTarget && State == TDragState::dsDragMove) freeMover();
      A = true;
    };
    PumpFor(30);
    std::vector<TInputStep> steps = DragInput(Mid(mover), {Mid(Dst), Mid(Dst, 2, 2), Mid(Dst, 4, 4)});
    steps[3].Then = [&] {
      freeMover();
      EXPECT_EQ(DraggedControl(), nullptr);
      EXPECT_EQ(GetCapture(), nullptr);
    };
    ASSERT_TRUE(PlayInput(steps));
    EXPECT_EQ(mover, nullptr);
    EXPECT_EQ(Log, (Lines{"Mover:start", "Dst:enter", "Dst:move"}));
    EXPECT_EQ(DropAt, TPoint(-1, -1));
    EXPECT_EQ(DraggedControl(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
  }
  Log.clear();
  Target(Dst, true);
  Src->SetDragMode(TDragMode::dmAutomatic);
  ASSERT_TRUE(PlayInput(DragInput(Mid(Src), {Mid(Dst), Mid(Dst, 3, 3)})));
  EXPECT_EQ(Log, (Lines{"Src:start", "Dst:enter", "Dst:move", "Dst:leave", "Dst:drop Src", "Src:end Dst"}));
}

// A target freed while the drag runs (from a timer, or by its own
// handlers) is asked nothing more and takes no drop; the source hears the
// end as a drop on nothing, unless the target went only after it took the
// drop.
TEST_F(DragDrop, ATargetFreedDuringTheDragTakesNoDropAndTheSourceHearsTheEnd) {
  enum class TWhen { Timer, Enter, Drop };
  struct Case {
    const char* Name;
    TWhen When;
    Lines Expected;
  };
  const Case cases[] = {
      {"by a timer", TWhen::Timer, {"Src:start", "Box:enter", "Box:move", "Src:end nil"}},
      {"when entered", TWhen::Enter, {"Src:start", "Box:enter", "Src:end nil"}},
      {"by its drop", TWhen::Drop, {"Src:start", "Box:enter", "Box:move", "Box:leave", "Box:drop Src", "Src:end nil"}},
  };
  Src->SetDragMode(TDragMode::dmAutomatic);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    TPanel* box = NewPanel(L"Box", 10, 130);
    auto freeBox = [&] {
      if (!box) return;
      box->Free();
      box = nullptr;
    };
    box->OnDragOver = [&](TObject* S, TObject*, int, int, TDragState State, bool& A) {
      Note(NameOf(S) + ":" + StateName(State));
      if (c.When == TWhen::Enter) freeBox();
      A = true;
    };
    box->OnDragDrop = [&](TObject* S, TObject* Source, int, int) {
      Note(NameOf(S) + ":drop " + NameOf(Source));
      if (c.When == TWhen::Drop) freeBox();
    };
    PumpFor(30);
    TPoint over = Mid(box);
    std::vector<TInputStep> steps = DragInput(Mid(Src), {over, TPoint(over.x + 2, over.y + 2), TPoint(over.x + 4, over.y)});
    if (c.When == TWhen::Timer) steps[3].Then = freeBox;
    ASSERT_TRUE(PlayInput(steps));
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(Log, c.Expected);
    EXPECT_EQ(DraggedControl(), nullptr);
    EXPECT_NE(GetCapture(), Src->Handle());
  }
}

// A handler that throws does not leave the drag behind: the exception is
// reported as any other from a window's message, and the source still
// hears the end of its drag, which let the capture go.
TEST_F(DragDrop, AThrowingHandlerStillEndsTheDragAndTheSourceHearsIt) {
  struct Case {
    const char* Name;
    TDragOverEvent Over;
    TDragDropEvent Drop;
    Lines Expected;
  };
  auto failDrop = [](TObject*, TObject*, int, int) { throw Exception(L"no room"); };
  auto failLeave = [](TObject*, TObject*, int, int, TDragState State, bool&) {
    if (State == TDragState::dsDragLeave) throw Exception(L"no room");
  };
  const Case cases[] = {
      {"the drop", nullptr, failDrop, {"Src:start", "Src:end Dst"}},
      {"the leave before the drop", failLeave, nullptr, {"Src:start", "Src:end nil"}},
  };
  std::vector<String> reported;
  Application->OnException = [&](TObject*, const Exception& E) { reported.push_back(E.Message()); };
  Src->SetDragMode(TDragMode::dmAutomatic);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    reported.clear();
    Dst->OnDragOver = c.Over ? c.Over : [](TObject*, TObject*, int, int, TDragState, bool&) {};
    Dst->OnDragDrop = c.Drop;
    ASSERT_TRUE(PlayInput(DragInput(Mid(Src), {Mid(Dst), Mid(Dst, 3, 3)})));
    EXPECT_EQ(Log, c.Expected);
    EXPECT_EQ(reported, std::vector<String>{L"no room"});
    EXPECT_EQ(DraggedControl(), nullptr);
    EXPECT_NE(GetCapture(), Src->Handle());
  }
  // A start handler that throws ends the drag it was told of.
  Log.clear();
  reported.clear();
  Src->OnStartDrag = [this](TObject*, TDragObject*&) {
    Note("Src:start");
    throw Exception(L"not now");
  };
  Target(Dst, true);
  std::vector<TInputStep> steps = DragInput(Mid(Src), {Mid(Dst), Mid(Dst, 3, 3)});
  steps[1].Then = [&] {
    EXPECT_EQ(DraggedControl(), nullptr);
    EXPECT_NE(GetCapture(), Src->Handle());
  };
  ASSERT_TRUE(PlayInput(steps));
  EXPECT_EQ(Log, (Lines{"Src:start", "Src:end nil"}));
  EXPECT_EQ(reported, std::vector<String>{L"not now"});
  EXPECT_EQ(DropAt, TPoint(-1, -1));
}

TEST_F(DragDrop, ADragShowsItsSourcesDragCursorOverAControlThatAccepts) {
  EXPECT_EQ(Src->DragCursor(), crDrag);
  Src->SetDragCursor(crHandPoint);
  Src->SetDragMode(TDragMode::dmAutomatic);
  std::vector<TInputStep> steps = DragInput(Mid(Src), {Mid(Dst), Mid(Plain), Mid(Dst, 3, 3)});
  steps[2].Then = [&] { EXPECT_EQ(GetCursor(), CursorOf(crHandPoint)); };
  steps[3].Then = [&] { EXPECT_EQ(GetCursor(), CursorOf(crNoDrop)); };
  steps[4].Then = [&] { EXPECT_EQ(GetCursor(), CursorOf(crHandPoint)); };
  ASSERT_TRUE(PlayInput(steps));
  EXPECT_EQ(DropAt, Dst->ScreenToClient(Mid(Dst, 3, 3)));
}

// A list box in the free corner of the form, four rows, dragged
// automatically.
struct ListDrag : DragDrop {
  TListBox* List = nullptr;
  int Clicks = 0, DblClicks = 0, Downs = 0;

  void SetUp() override {
    DragDrop::SetUp();
    List = new TListBox(Form);
    List->SetName(L"List");
    List->SetParent(Form);
    List->SetBounds(290, 10, 110, 110);
    List->SetItemHeight(18);
    for (const wchar_t* s : {L"Alpha", L"Beta", L"Gamma", L"Delta"}) List->Items()->Add(s);
    List->SetDragMode(TDragMode::dmAutomatic);
    Listen(List);
    List->OnClick = [this](TObject*) { ++Clicks; };
    List->OnDblClick = [this](TObject*) { ++DblClicks; };
    List->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; };
    PumpFor(30);
  }
  TPoint Row(int I, int Dx = 0) {
    TRect r = List->ItemRect(I);
    return List->ClientToScreen(TPoint((r.left + r.right) / 2 + Dx, (r.top + r.bottom) / 2));
  }
};

TEST_F(ListDrag, APressSelectsTheRowAndTheDragStartsOnlyPastTheThreshold) {
  ASSERT_EQ(List->ItemIndex(), -1);
  TPoint from = Row(2);
  std::vector<TInputStep> steps{{from}, {from, MOUSEEVENTF_LEFTDOWN}, {Row(2, 3)}, {Mid(Dst)}, {Mid(Dst, 4, 4)}};
  steps.push_back({Mid(Dst, 4, 4), MOUSEEVENTF_LEFTUP});
  steps[1].Then = [&] {
    // The list took the press as a press: the row is selected, the events
    // fired, and a drag waits behind it without having started.
    EXPECT_EQ(List->ItemIndex(), 2);
    EXPECT_EQ(Downs, 1);
    EXPECT_EQ(DraggedControl(), List);
    EXPECT_EQ(Log, Lines{});
  };
  steps[2].Then = [&] { EXPECT_EQ(Log, Lines{}); };  // 3 pixels: not yet
  steps[3].Then = [&] {
    EXPECT_EQ(Log, (Lines{"List:start", "Dst:enter"}));
    EXPECT_EQ(GetCursor(), CursorOf(crDrag));
    EXPECT_EQ(List->ItemIndex(), 2);
    // The new selection has been told, by the press or by the start.
    EXPECT_EQ(Clicks, 1);
  };
  ASSERT_TRUE(PlayInput(steps));
  EXPECT_EQ(Log, (Lines{"List:start", "Dst:enter", "Dst:move", "Dst:leave", "Dst:drop List", "List:end Dst"}));
  EXPECT_EQ(DropAt, Dst->ScreenToClient(Mid(Dst, 4, 4)));
  EXPECT_EQ(List->ItemIndex(), 2);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(DraggedControl(), nullptr);
  EXPECT_NE(GetCapture(), List->Handle());
}

TEST_F(ListDrag, AClickStaysAClickAndADoubleClickADoubleClick) {
  ASSERT_TRUE(PlayInput({{Row(1)}, {Row(1), MOUSEEVENTF_LEFTDOWN}, {Row(1), MOUSEEVENTF_LEFTUP}}));
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_GE(Clicks, 1);
  EXPECT_EQ(DblClicks, 0);
  EXPECT_EQ(Log, Lines{});
  EXPECT_EQ(DraggedControl(), nullptr);
  EXPECT_NE(GetCapture(), List->Handle());

  Clicks = 0;
  ASSERT_TRUE(PlayInput({{Row(3)},
                         {Row(3), MOUSEEVENTF_LEFTDOWN},
                         {Row(3), MOUSEEVENTF_LEFTUP},
                         {Row(3), MOUSEEVENTF_LEFTDOWN},
                         {Row(3), MOUSEEVENTF_LEFTUP}}));
  EXPECT_EQ(List->ItemIndex(), 3);
  EXPECT_GE(Clicks, 1);
  EXPECT_EQ(DblClicks, 1);
  EXPECT_EQ(Log, Lines{});
  EXPECT_EQ(DraggedControl(), nullptr);
  // A press after the double click drags as ever.
  ASSERT_TRUE(PlayInput(DragInput(Row(0), {Row(0, 8), Mid(Dst), Mid(Dst, 3, 3)})));
  EXPECT_EQ(List->ItemIndex(), 0);
  EXPECT_EQ(Log, (Lines{"List:start", "Dst:enter", "Dst:move", "Dst:leave", "Dst:drop List", "List:end Dst"}));
}

TEST_F(ListDrag, APressWhereNoRowIsDragsNothing) {
  List->SetItemIndex(1);
  TPoint blank = List->ClientToScreen(TPoint(30, List->ClientHeight() - 8));
  ASSERT_LT(List->ItemAtPos(List->ScreenToClient(blank)), 0);
  ASSERT_TRUE(PlayInput(DragInput(blank, {Mid(Dst), Mid(Dst, 3, 3)})));
  EXPECT_EQ(Log, Lines{});
  EXPECT_EQ(Downs, 1);
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(DraggedControl(), nullptr);
  EXPECT_NE(GetCapture(), List->Handle());
}

}  // namespace
