// The test programs' check of event calls (event_calls, base/Object.h):
// a test in which a component's event was called where no frame of the
// component covers the call, and not as its method's last act, fails and
// names each such place.
#pragma once

#include <string>
#include <vector>

// Starts the check (before the units start) and adds its listener to
// GoogleTest's (after InitGoogleTest). With VANTREL_EVENT_SITES naming a
// file, every place of an event call seen by the program is appended to it
// at the end, with the shapes its calls took and the tests that reached it
// (EventCallCore.h). A fault found outside a test fails the program: in a
// suite's set-up or the units' start it fails the next test, in a suite's
// tear-down the program.
void InstallEventCallCheck();

// Takes the faults found so far, so that a test that makes one on purpose
// (the check's own) does not fail; returns their places.
std::vector<std::string> TakeEventCallFaults();

// After the tests and the units' end: writes the faults of the event-call
// check and the heap check found since the last test to the console and
// returns how many there were (the program then fails).
int ReportFaultsAfterTests();
