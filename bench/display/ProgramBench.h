// Shared by the benchmarks that drive the program's windows in this
// process: the program's units and windows (timers stopped, shown), a
// clock, the message pump and long texts.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "app/AppUnits.h"
#include "app/InBoxForm.h"
#include "app/MainForm.h"
#include "app/NewSmsForm.h"
#include "app/OutBoxForm.h"
#include "app/Program.h"
#include "base/Forms.h"
#include "bench/Measure.h"

inline double NowMs() { return BenchSeconds() * 1000.0; }

inline void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

inline String Repeat(const String& Piece, size_t Size) {
  String s;
  while (s.size() < Size) s += Piece;
  s.resize(Size);
  return s;
}

// The program's units (without the single-instance guard) and its five
// windows, the timers of the link stopped and the windows shown; false when
// the units do not start.
inline bool StartProgramWindows() {
  static std::vector<TUnitEntry> units;
  for (const TUnitEntry& e : AppUnits())
    if (wcscmp(e.Name, L"SingleInstance") != 0) units.push_back(e);
  if (!InitializeUnits(units)) return false;
  CreateProgramForms();
  for (TTimer* t : {Form1->Timer1, Form1->Timer2, Form1->Timer3, Form1->Timer4}) t->SetEnabled(false);
  for (TCustomForm* f : {static_cast<TCustomForm*>(Form1), static_cast<TCustomForm*>(frmNewSMS),
                         static_cast<TCustomForm*>(frmSmsInBox), static_cast<TCustomForm*>(frmSMSOutBox)})
    f->Show();
  Pump();
  return true;
}

inline void EndProgramWindows() {
  Application->DestroyComponents();
  FinalizeUnits();
}

// One datagram as the dispatcher gets it from the phone; the time it took
// the window thread, its messages included, in milliseconds.
inline double Deliver(const String& Packet) {
  String response;
  double start = NowMs();
  Form1->OvUDPS1GetPacketUDP(Form1->OvUDPS1, Packet, L"", L"10.77.0.1", L"43000", response);
  Pump();
  return NowMs() - start;
}

inline double Median(std::vector<double> v) { return BenchMedian(std::move(v)); }
