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
  bool Busy = false;
  // A component of its own that the control watches (PokeWatchingPartner).
  TComponent* Partner = nullptr;

  // A wrong mark: the method goes on after the call.
  void PokeAndGoOn();
  // The call is the method's last act.
  void PokeLast();
  // After the call a worker reads the control.
  void PokeThenWorker();
  // Runs Step, code of the program's own (as a timer runs its handler),
  // and touches nothing of the control afterwards.
  void Run(const std::function<void()>& Step);
  // Two callers of one method whose call is its last act: three frames up,
  // one goes on with the control, the other ends there.
  void OuterGoesOn();
  void OuterEnds();
  // Ends early when the handler freed the partner, else goes on with the
  // control.
  void PokeWatchingPartner();
  // Runs the call as a frame of the control, with a clean-up that puts
  // Busy back on the way out, freed or not.
  void PokeInFrameWithCleanUp();
  // Goes on with the control through a call in tail position.
  void PokeThenTouch();

 private:
  void Inner();
  void Middle();
};

// An object of the program's own, which no component holds, and a part
// of the program's that points to it (as a collection's items point to
// their collection).
class TSweptThing : public TObject {
 public:
  TNotifyEvent OnPoke;
  int Count = 0;
  // A wrong mark: the method goes on after the call.
  void PokeAndGoOn();
};

class TSweptPart : public TObject {
 public:
  explicit TSweptPart(TSweptThing* Owner) : Owner(Owner) {}
  TSweptThing* Owner;
};
