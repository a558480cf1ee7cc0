// Drag and drop of and onto a docked toolbar by real mouse input: the
// control drag of the class library, apart from the toolbar's own grip drag
// between dock panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/toolbar/bars/BarsTestSupport.h"

namespace {

struct ToolBarDragDrop : DockFixture {
  TAdvDockPanel* Top = nullptr;
  TAdvToolBar* T = nullptr;
  TPanel* Dst = nullptr;
  std::vector<std::string> Log;

  void SetUp() override {
    DockFixture::SetUp();
    Top = NewPanel(TDockAlign::daTop);
    T = Docked(L"T", Top, 3);
    Dst = new TPanel(Form);
    Dst->SetName(L"Dst");
    Dst->SetParent(Form);
    Dst->SetBounds(100, 150, 150, 100);
    PumpFor(20);
  }
  static std::string Name(TObject* O) {
    auto* c = dynamic_cast<TComponent*>(O);
    return c ? Narrow(c->Name()) : "nil";
  }
  void Note(const std::string& S) {
    if (Log.empty() || Log.back() != S) Log.push_back(S);
  }
  // C logs its drag as a source and as a target (accepting).
  void Hook(TControl* C) {
    C->OnStartDrag = [this](TObject* S, TDragObject*&) { Note(Name(S) + ":start"); };
    C->OnDragOver = [this](TObject* S, TObject* Source, int, int, TDragState State, bool&) {
      if (State != TDragState::dsDragMove) return;
      Note(Name(S) + ":over " + Name(Source));
    };
    C->OnDragDrop = [this](TObject* S, TObject* Source, int, int) { Note(Name(S) + ":drop " + Name(Source)); };
    C->OnEndDrag = [this](TObject* S, TObject* Target, int, int) { Note(Name(S) + ":end " + Name(Target)); };
  }
  static TPoint Mid(TControl* C, int Dx = 0, int Dy = 0) {
    return C->ClientToScreen(TPoint(C->Width() / 2 + Dx, C->Height() / 2 + Dy));
  }
  using Lines = std::vector<std::string>;
};

// Pressed on its grip, a toolbar whose drag and drop begins there (by its
// drag mode, or from its OnMouseDown) is dropped where the pointer lets go
// and stays docked where it was: the grip drag does not run.
TEST_F(ToolBarDragDrop, ADragAndDropFromTheGripLeavesTheToolBarDocked) {
  struct Case {
    const char* Name;
    bool Automatic;
  };
  for (const Case& c : {Case{"automatic", true}, Case{"from OnMouseDown", false}}) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    Hook(T);
    Hook(Dst);
    T->OnDragOver = nullptr;  // the toolbar itself takes nothing here
    T->SetDragMode(c.Automatic ? TDragMode::dmAutomatic : TDragMode::dmManual);
    T->OnMouseDown = nullptr;
    if (!c.Automatic)
      T->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { T->BeginDrag(true); };
    TRect before = T->BoundsRect();
    TPoint grip = T->ClientToScreen(TPoint(3, 8));
    std::vector<TInputStep> steps =
        DragInput(grip, {TPoint(grip.x + 10, grip.y + 40), TPoint(grip.x + 40, grip.y + 120), Mid(Dst), Mid(Dst, 4, 4)});
    steps[3].Then = [&] {
      EXPECT_FALSE(T->Dragging());  // no grip drag
      EXPECT_EQ(GetCapture(), T->Handle());
    };
    ASSERT_TRUE(PlayInput(steps));
    EXPECT_EQ(Log, (Lines{"T:start", "Dst:over T", "Dst:drop T", "T:end Dst"}));
    EXPECT_EQ(T->GetToolBarState(), TToolBarState::tsDocked);
    EXPECT_EQ(T->Parent(), Top);
    EXPECT_EQ(T->BoundsRect(), before);
    EXPECT_EQ(T->FloatingWindow(), nullptr);
  }
}

// A control dragged over a docked toolbar is offered to it, on its grip or
// on any room its items leave; released there it drops on the toolbar.
TEST_F(ToolBarDragDrop, AControlDraggedOntoTheToolBarDropsThere) {
  Hook(T);
  Hook(Dst);
  Dst->OnDragOver = nullptr;
  Dst->SetDragMode(TDragMode::dmAutomatic);
  TPoint onGrip = T->ClientToScreen(TPoint(3, T->Height() / 2));
  ASSERT_TRUE(PlayInput(DragInput(Mid(Dst), {Mid(Dst, 0, -60), onGrip, TPoint(onGrip.x, onGrip.y + 2)})));
  EXPECT_EQ(Log, (Lines{"Dst:start", "T:over Dst", "T:drop Dst", "Dst:end T"}));
  EXPECT_EQ(T->GetToolBarState(), TToolBarState::tsDocked);
}

}  // namespace
