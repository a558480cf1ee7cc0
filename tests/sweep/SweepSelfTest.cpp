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
#include <gtest/gtest.h>

#include "base/Controls.h"
#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "tests/sweep/SweptLibrary.h"

namespace {

// A form with a panel that holds the control.
struct TFixture {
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

TEST(SweepSelf, AWorkerThatTouchesTheFreedObject) {
  TFixture f;
  TFreeWatch control(f.Control);
  f.Control->PokeThenWorker();
  f.Form->Free();
}

}  // namespace
