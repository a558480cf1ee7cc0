// A component that acts on the going of another, as a program's component
// does in its Notification: it watches others through their free
// notification and runs Told with each one that goes, while that one's
// Destroy runs (or its owner's, for a watched owner).
#pragma once

#include <functional>

#include "base/Object.h"

class TGoingPartner : public TComponent {
  VANTREL_CLASS(TGoingPartner)
 public:
  using TComponent::TComponent;
  std::function<void(TComponent* Gone)> Told;
  void Watch(TComponent* Component) { Component->FreeNotification(this); }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent && Told) Told(AComponent);
  }
};
