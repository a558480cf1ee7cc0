// The sweep's own stand-in for the library (tools/sweep/sweep.py counts
// this file's code as the product's): a control whose methods call its
// event in the ways the sweep must tell apart.
#pragma once

#include <functional>

#include "base/Controls.h"

class TSwept : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  TNotifyEvent OnPoke;
  int Count = 0;

  // A wrong mark: the method goes on after the call.
  void PokeAndGoOn();
  // The call is the method's last act.
  void PokeLast();
  // After the call a worker reads the control.
  void PokeThenWorker();
  // Runs Step, code of the program's own (as a timer runs its handler),
  // and touches nothing of the control afterwards.
  void Run(const std::function<void()>& Step);
};
