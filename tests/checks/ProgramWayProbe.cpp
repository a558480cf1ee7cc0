// A test program for the test of the program's way (program_way_test.py):
// program_way_probe --probe=MODE, run either way (VANTREL_PROGRAM_WAY set
// or not).
//   clean           a panel freed by its own handler, then a loop's top
//   returned-read   the same, and a read of the panel after the loop's top
//   swallowed       an access violation that the system catches itself
//   kept-by-hand    a panel freed by its own handler with the memory kept
//                   by hand (no TReleaseDeferred), then a loop's top
#include <gtest/gtest.h>
#include <windows.h>

#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "tests/checks/ProbeMode.h"

namespace {

TEST(Probe, Runs) {
  if (ProbeModeIs("swallowed")) {
    // The system's own check of a pointer faults and catches it.
    EXPECT_TRUE(IsBadReadPtr(reinterpret_cast<const void*>(16), 8));
    return;
  }
  if (ProbeModeIs("kept-by-hand")) event_calls::gReleaseAtOnce = false;
  auto* form = new TForm(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->OnMouseEnter = [panel](TObject*) { panel->Free(); };
  panel->Perform(CM_MOUSEENTER);
  EXPECT_EQ(form->ControlCount(), 0);
  Application->ProcessMessages();
  if (ProbeModeIs("returned-read")) {
    const volatile unsigned char first = *reinterpret_cast<const volatile unsigned char*>(panel);
    (void)first;
  }
  form->Free();
}

}  // namespace
