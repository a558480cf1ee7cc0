// The sweep's own cases (tools/sweep/sweep.py --self-test runs them with
// the sweep at the places marked below). Run as ordinary tests, the
// handlers free nothing and each case passes. The control's methods
// (SweptLibrary.cpp) stand for the library's. In the sweep:
// - PokeAndGoOn's call is marked as its method's last act, and the method
//   goes on with the control after it: the library's fault, for a free of
//   the control, of its parent and of its form alike.
// - PokeLast ends at its call: nothing is touched; a test that reads the
//   control after the call returned touches it itself (the test's fault).
// - PokeThenWorker hands the control to a worker after its call: the
//   worker's touch is the library's fault.
// - Run runs code of the test's own, which pokes twice: the second poke,
//   the test's own call, touches what the first freed while Run still
//   waits for the test's code (the test's fault, however the test's frame
//   ends).
// - Inner's call is its last act, and so is Middle's call of Inner; three
//   frames up, OuterGoesOn goes on with the control and OuterEnds does
//   not: two chains, swept each, the first the library's fault.
// - PokeWatchingPartner ends early when the handler freed the partner and
//   otherwise goes on: a test whose handler frees the partner ends it
//   early, so the sweep takes the test whose handler frees nothing (the
//   library's fault).
// - PokeInFrameWithCleanUp runs its call as a frame of the control, whose
//   clean-up writes to the control on the way out even when it was freed:
//   the library's fault, although the frame keeps nothing for it.
// - PokeThenTouch goes on with the control through a call in tail
//   position: the library's fault, though its own frame could be gone.
// - OuterGoesOnIn and OuterEndsIn are Middle's callers as templates of the
//   library's header, whose code the linker takes from this test's object:
//   two chains still, the first the library's fault.
// - InlinedGoesOn and InlinedEnds inline one helper whose call is its last
//   act: two chains, the first the library's fault.
// - ResizeOwnWindow's window procedure, which the system enters inside
//   SetWindowPos, pokes at WM_SIZE; the procedure's WM_WINDOWPOSCHANGED,
//   inside which the system sent that WM_SIZE, goes on with the control
//   afterwards: the library's fault, though both of the procedure's calls
//   begin in the system's frames.
// - TSweptWindow's WM_SIZE, which the system sends inside SetWindowPos,
//   calls OnSized as its last act; ResizeAndGoOn goes on with the control
//   after SetWindowPos: the library's fault, though the free happened
//   inside a window procedure that the system entered.
// - A handler that makes many event calls of its own before it returns
//   (as a menu's first popup draws its pictures): PokeAndGoOn's call is
//   still seen when it returns, and goes on: the library's fault.
// - TSweptThing::PokeAndGoOn goes on after its call, on an object that no
//   component holds and that a part points to: the sweep frees the object
//   whose event it is (not the part its search for a holder reaches, which
//   the test frees itself), and the method's touch is the library's fault.
// - PokeThenNeighbour goes on with the control after it in its parent's
//   list: the library's fault for a free of that neighbour (kind "after"),
//   none for a free of the control itself.
// - EntryAndGoOn hands an item of a collection to its handler and goes
//   on with it: the library's fault for a free of that item (kind
//   "item"); EntryThenLookUp looks it up in its collection first and
//   leaves it alone once it is gone: clean.
// - TSweptEntries hands its handler an entry's index (an event that the
//   table of index events lists): IndexAndGoOn goes on with the entry it
//   took before the call, the library's fault for a free of the entry at
//   that index; IndexThenLookUp looks it up first: clean. IndexThenRename
//   writes the entry at the index it saved after the call, which is the
//   next entry once the handler took the first out: no freed memory is
//   touched, but the neighbour check finds another item changed, the
//   library's fault; IndexThenRenameLookedUp writes only the entry it
//   took, looked up first: clean.
// - The doors of a program's code besides events: Entered ends in its
//   door (ProgramDoor), where a program's override runs; DoorAndGoOn goes
//   on with the control and the entry after it: the library's fault for a
//   free of either (kinds "component" and "item"); DoorThenLookUp finds
//   them again first: clean. A test's replaced WindowProc is a door of the
//   control's message handling (TDoorCall): PerformAndGoOn goes on with
//   the control after it (the library's fault), PerformThenLookUp only
//   while it lives (clean).
// - A test that faults before its free, after another run of its start,
//   is run again alone, where it is clean.
// Run the program's way (sweep.py --program-way), what a free inside a
// dispatch frame takes stays until a loop's top:
// - PokeInFrameWithCleanUp's clean-up writes to kept memory: no fault.
// - PokeAndGoOn's write after its call, which no frame runs, lands on
//   memory that went at once: the library's fault.
// - PokeTwice calls again with the destroyed control as the sender, which
//   the library refuses: the library's fault.
// - PokeThenPart writes to the part that the control's end took away: an
//   access violation, the library's fault.
// - SizedThenWindow asks for the destroyed control's window, which the
//   library refuses: the library's fault.
// - PokeAndRemember keeps the control past the loop's top without a link,
//   and a message's handling touches it once its memory went back: the
//   library's fault (the tests' way puts that touch, which the test's own
//   pump runs, down to the test).
#include <gtest/gtest.h>

#include "base/Controls.h"
#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "tests/sweep/SweptLibrary.h"

namespace {

// Fixtures made so far in this start of the program.
int gFixturesMade = 0;

// A form with a panel that holds the control.
struct TFixture {
  int Made = ++gFixturesMade;
  TForm* Form = new TForm(nullptr);
  TPanel* Panel = new TPanel(Form);
  TSwept* Control = new TSwept(Form);
  TFixture() {
    Panel->SetParent(Form);
    Control->SetParent(Panel);
    Control->OnPoke = [this](TObject* Sender) { EXPECT_EQ(Control, Sender); };
  }
};

TEST(SweepSelf, AMethodThatGoesOnAfterItsHandler) {
  TFixture f;
  TFreeWatch form(f.Form);
  f.Control->PokeAndGoOn();
  if (!form.Freed()) {
    EXPECT_EQ(1, f.Control->Count);
    f.Form->Free();
  }
}

TEST(SweepSelf, AMethodThatEndsAtItsHandler) {
  TFixture f;
  TFreeWatch control(f.Control);
  f.Control->PokeLast();
  if (!control.Freed()) EXPECT_EQ(1, f.Control->Count);
  f.Form->Free();
}

// Stands for a test that meets what the runs before it in its start left
// behind (a system library's state): under the sweep, the library's code
// faults before the place when another test ran first in the program's
// start, and the test is clean alone.
TEST(SweepSelf, AFaultBeforeItsFreeThatTheRunsBeforeItLeft) {
  TFixture f;
  char plan[8];
  if (f.Made > 1 && GetEnvironmentVariableA("VANTREL_SWEEP_PLAN", plan, sizeof plan) > 0) {
    TSwept* volatile left = nullptr;
    left->PokeLast();
  }
  f.Control->PokeLast();
  f.Form->Free();
}

TEST(SweepSelf, ATestThatTouchesTheFreedObjectAfterTheCall) {
  TFixture f;
  f.Control->PokeLast();
  // The control is read whatever its handler did.
  EXPECT_EQ(1, f.Control->Count);
  f.Form->Free();
}

TEST(SweepSelf, ATestsOwnCodeRunByTheLibraryThatTouchesTheFreedObject) {
  TFixture f;
  TSwept* c = f.Control;
  c->Run([c] {
    c->PokeLast();
    c->PokeLast();
  });
  EXPECT_EQ(2, f.Control->Count);
  f.Form->Free();
}

TEST(SweepSelf, ACallerThreeFramesUpThatGoesOn) {
  TFixture f;
  TFreeWatch form(f.Form);
  // The slower of the two callers' tests: a choice by time takes the other.
  Sleep(300);
  f.Control->OuterGoesOn();
  if (!form.Freed()) {
    EXPECT_EQ(1, f.Control->Count);
    f.Form->Free();
  }
}

TEST(SweepSelf, ACallerThreeFramesUpThatEnds) {
  TFixture f;
  TFreeWatch control(f.Control);
  f.Control->OuterEnds();
  if (!control.Freed()) EXPECT_EQ(1, f.Control->Count);
  f.Form->Free();
}

// The partner is no part of the form: its free takes nothing else with it.
struct TPartnerFixture : TFixture {
  TComponent* Partner = new TComponent(nullptr);
  TPartnerFixture() { Control->Partner = Partner; }
};

TEST(SweepSelf, AHandlerThatFreesAnotherObjectEndsTheCallerEarly) {
  TPartnerFixture f;
  TFreeWatch partner(f.Partner);
  f.Control->OnPoke = [&](TObject*) { f.Partner->Free(); };
  f.Control->PokeWatchingPartner();
  EXPECT_TRUE(partner.Freed());
  EXPECT_EQ(0, f.Control->Count);
  f.Form->Free();
}

TEST(SweepSelf, AHandlerThatFreesNothingReachesTheCallerThatGoesOn) {
  TPartnerFixture f;
  TFreeWatch form(f.Form);
  // The slower of the two: a choice by time takes the other.
  Sleep(300);
  f.Control->PokeWatchingPartner();
  if (!form.Freed()) {
    EXPECT_EQ(1, f.Control->Count);
    f.Form->Free();
  }
  f.Partner->Free();
}

TEST(SweepSelf, AWriteAfterALastActInsideTheComponentsFrame) {
  TFixture f;
  TFreeWatch form(f.Form);
  f.Control->PokeInFrameWithCleanUp();
  if (!form.Freed()) {
    EXPECT_FALSE(f.Control->Busy);
    f.Form->Free();
  }
}

TEST(SweepSelf, AMethodThatGoesOnThroughATailCall) {
  TFixture f;
  TFreeWatch form(f.Form);
  f.Control->PokeThenTouch();
  if (!form.Freed()) {
    EXPECT_EQ(1, f.Control->Count);
    f.Form->Free();
  }
}

TEST(SweepSelf, AWorkerThatTouchesTheFreedObject) {
  TFixture f;
  TFreeWatch control(f.Control);
  f.Control->PokeThenWorker();
  f.Form->Free();
}

TEST(SweepSelf, ATemplateCallerThatGoesOn) {
  TFixture f;
  TFreeWatch form(f.Form);
  OuterGoesOnIn(f.Control);
  if (!form.Freed()) {
    EXPECT_EQ(1, f.Control->Count);
    f.Form->Free();
  }
}

TEST(SweepSelf, ATemplateCallerThatEnds) {
  TFixture f;
  TFreeWatch control(f.Control);
  OuterEndsIn(f.Control);
  if (!control.Freed()) EXPECT_EQ(1, f.Control->Count);
  f.Form->Free();
}

TEST(SweepSelf, AnInliningCallerThatGoesOn) {
  TFixture f;
  TFreeWatch form(f.Form);
  f.Control->InlinedGoesOn();
  if (!form.Freed()) {
    EXPECT_EQ(1, f.Control->Count);
    f.Form->Free();
  }
}

TEST(SweepSelf, AnInliningCallerThatEnds) {
  TFixture f;
  TFreeWatch control(f.Control);
  f.Control->InlinedEnds();
  if (!control.Freed()) EXPECT_EQ(1, f.Control->Count);
  f.Form->Free();
}

TEST(SweepSelf, AWindowProcedureEnteredByTheSystemThatGoesOn) {
  TFixture f;
  TFreeWatch control(f.Control);
  f.Control->ResizeOwnWindow();
  if (!control.Freed()) EXPECT_EQ(1, f.Control->Count);
  f.Form->Free();
}

TEST(SweepSelf, AFreeInsideAWindowProcedureEnteredByTheSystem) {
  TFixture f;
  auto* window = new TSweptWindow(f.Form);
  window->SetParent(f.Form);
  window->SetBounds(0, 0, 20, 20);
  // The handler comes after the window is made: the free is the resize's,
  // not one of the window's first messages (a window made for a control
  // freed meanwhile is none).
  ASSERT_TRUE(window->Handle());
  window->OnSized = [window](TObject* Sender) { EXPECT_EQ(window, Sender); };
  TFreeWatch freed(window);
  window->ResizeAndGoOn();
  if (!freed.Freed()) EXPECT_EQ(1, window->Count);
  f.Form->Free();
}

TEST(SweepSelf, AHandlerThatMakesManyCallsOfItsOwn) {
  TFixture f;
  auto* other = new TSwept(f.Form);
  other->OnPoke = [](TObject*) {};
  f.Control->OnPoke = [other](TObject*) {
    for (int i = 0; i < 40; ++i) other->PokeLast();
  };
  TFreeWatch form(f.Form);
  f.Control->PokeAndGoOn();
  if (!form.Freed()) {
    EXPECT_EQ(40, other->Count);
    EXPECT_EQ(1, f.Control->Count);
    f.Form->Free();
  }
}

TEST(SweepSelf, AMethodThatGoesOnWithTheNextControl) {
  TFixture f;
  auto* next = new TPanel(f.Form);
  next->SetParent(f.Panel);
  TFreeWatch freed(next);
  f.Control->PokeThenNeighbour();
  if (!freed.Freed()) EXPECT_EQ(1, next->Tag());
  f.Form->Free();
}

TEST(SweepSelf, ASecondCallForADestroyedSender) {
  TFixture f;
  int calls = 0;
  f.Control->OnPoke = [&calls](TObject*) { ++calls; };
  TFreeWatch freed(f.Control);
  f.Control->PokeTwice();
  if (!freed.Freed()) EXPECT_EQ(2, calls);
  f.Form->Free();
}

TEST(SweepSelf, AWriteToAPartThatTheEndTookAway) {
  TFixture f;
  f.Control->PokeThenPart();
  f.Form->Free();
}

TEST(SweepSelf, AWindowAskedForADestroyedControl) {
  TFixture f;
  auto* window = new TSweptWindow(f.Form);
  window->SetParent(f.Form);
  window->SetBounds(0, 0, 20, 20);
  window->OnSized = [window](TObject* Sender) { EXPECT_EQ(window, Sender); };
  TFreeWatch freed(window);
  window->SizedThenWindow();
  if (!freed.Freed()) EXPECT_TRUE(window->HandleAllocated());
  f.Form->Free();
}

TEST(SweepSelf, ATouchThroughAMessageAfterTheLoopsTop) {
  TFixture f;
  f.Control->PokeAndRemember();
  Application->ProcessMessages();
  TSwept::TouchRememberedLater();
  Application->ProcessMessages();
  f.Form->Free();
}

// A collection of the test's own with one item, which the control hands
// its handler.
struct TEntryFixture : TFixture {
  TCollection* Entries = new TCollection(ItemClass<TSweptEntry>());
  TSweptEntry* Entry = static_cast<TSweptEntry*>(Entries->Add());
  TEntryFixture() {
    Control->OnEntry = [this](TObject* Sender, TSweptEntry* Handed) {
      EXPECT_EQ(Control, Sender);
      EXPECT_EQ(Entry, Handed);
    };
  }
};

TEST(SweepSelf, AMethodThatGoesOnWithTheItemItHanded) {
  TEntryFixture f;
  f.Control->EntryAndGoOn(f.Entry);
  if (f.Entries->Count() == 1) EXPECT_EQ(1, f.Entry->Count);
  f.Entries->Free();
  f.Form->Free();
}

TEST(SweepSelf, AMethodThatLooksTheItemUpAfterItsHandler) {
  TEntryFixture f;
  f.Control->EntryThenLookUp(f.Entry);
  if (f.Entries->Count() == 1) EXPECT_EQ(1, f.Entry->Count);
  f.Entries->Free();
  f.Form->Free();
}

// A collection of the test's own with three named entries, which hands
// its handler the first one's index.
struct TIndexFixture {
  TSweptEntries* Entries = new TSweptEntries;
  TIndexFixture() {
    for (const wchar_t* name : {L"first", L"second", L"third"}) static_cast<TSweptEntry*>(Entries->Add())->Name = name;
    Entries->OnEntryAt = [this](TObject* Sender, int Index) {
      EXPECT_EQ(Entries, Sender);
      EXPECT_EQ(0, Index);
    };
  }
  ~TIndexFixture() { Entries->Free(); }
};

TEST(SweepSelf, AMethodThatGoesOnWithTheItemAtTheIndexItHanded) {
  TIndexFixture f;
  f.Entries->IndexAndGoOn(0);
  if (f.Entries->Count() == 3) EXPECT_EQ(1, f.Entries->Entry(0)->Count);
}

TEST(SweepSelf, AMethodThatLooksTheItemAtTheIndexUpAfterItsHandler) {
  TIndexFixture f;
  f.Entries->IndexThenLookUp(0);
  if (f.Entries->Count() == 3) EXPECT_EQ(1, f.Entries->Entry(0)->Count);
}

TEST(SweepSelf, AMethodThatWritesByTheIndexItSavedAfterItsHandler) {
  TIndexFixture f;
  f.Entries->IndexThenRename(0);
  if (f.Entries->Count() == 3) EXPECT_EQ(L"renamed", f.Entries->Entry(0)->Name);
  EXPECT_EQ(L"third", f.Entries->Entry(f.Entries->Count() - 1)->Name);
}

TEST(SweepSelf, AMethodThatWritesOnlyTheItemItLooksUpAfterItsHandler) {
  TIndexFixture f;
  f.Entries->IndexThenRenameLookedUp(0);
  if (f.Entries->Count() == 3) EXPECT_EQ(L"renamed", f.Entries->Entry(0)->Name);
  EXPECT_EQ(L"third", f.Entries->Entry(f.Entries->Count() - 1)->Name);
}

TEST(SweepSelf, AMethodThatGoesOnAfterADoor) {
  TEntryFixture f;
  f.Control->DoorAndGoOn(f.Entry);
  if (f.Entries->Count() == 1) EXPECT_EQ(1, f.Entry->Count);
  f.Entries->Free();
  f.Form->Free();
}

TEST(SweepSelf, AMethodThatLooksUpAgainAfterADoor) {
  TEntryFixture f;
  TFreeWatch control(f.Control);
  f.Control->DoorThenLookUp(f.Entry);
  if (!control.Freed()) EXPECT_EQ(1, f.Control->Count);
  if (f.Entries->Count() == 1) EXPECT_EQ(1, f.Entry->Count);
  f.Entries->Free();
  f.Form->Free();
}

// A window whose WindowProc the test replaced: a door of the program's
// code in the control's message handling.
struct TWindowProcFixture : TFixture {
  TSweptWindow* Window = new TSweptWindow(Form);
  int Heard = 0;
  TWindowProcFixture() {
    Window->SetParent(Form);
    Window->SetBounds(0, 0, 20, 20);
    Window->WindowProc = [this, own = Window->WindowProc](TMessage& Message) {
      if (Message.Msg == WM_USER) ++Heard;
      own(Message);
    };
  }
};

TEST(SweepSelf, AMethodThatGoesOnAfterAReplacedWindowProc) {
  TWindowProcFixture f;
  TFreeWatch window(f.Window);
  f.Window->PerformAndGoOn();
  EXPECT_EQ(1, f.Heard);
  if (!window.Freed()) EXPECT_EQ(1, f.Window->Count);
  f.Form->Free();
}

TEST(SweepSelf, AMethodThatLooksUpAgainAfterAReplacedWindowProc) {
  TWindowProcFixture f;
  TFreeWatch window(f.Window);
  f.Window->PerformThenLookUp();
  EXPECT_EQ(1, f.Heard);
  if (!window.Freed()) EXPECT_EQ(1, f.Window->Count);
  f.Form->Free();
}

TEST(SweepSelf, AnObjectOfTheProgramsOwnThatAPartPointsTo) {
  auto* thing = new TSweptThing;
  auto* part = new TSweptPart(thing);
  thing->OnPoke = [thing](TObject* Sender) { EXPECT_EQ(thing, Sender); };
  thing->PokeAndGoOn();
  EXPECT_EQ(1, thing->Count);
  part->Free();
  thing->Free();
}

}  // namespace
