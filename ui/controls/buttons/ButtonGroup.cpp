#include "ui/controls/buttons/ButtonGroup.h"

#include <deque>
#include <vector>

#include "base/ActnList.h"

namespace ButtonGroup {

bool SetDown(const TMember& B, bool Value) {
  if (B.GroupIndex == 0 && !B.CheckStyle) Value = false;
  if (B.CheckStyle) {
    B.Down = Value;
    B.State = Value ? TAdvButtonState::absDown : TAdvButtonState::absUp;
    B.Button->Repaint();
    return false;
  }
  if (Value == B.Down) return false;
  if (B.Down && !B.AllowAllUp) return false;
  B.Down = Value;
  if (!Value) {
    B.State = TAdvButtonState::absUp;
    B.Button->Repaint();
    return false;
  }
  if (B.State == TAdvButtonState::absUp) B.Button->Invalidate();
  B.State = TAdvButtonState::absExclusive;
  return true;
}

namespace {
// Every control of Container that is still there when its turn comes (one
// that a handler freed is passed over); a control's handlers may free the
// container too, which ends the walk.
VANTREL_LAST_ACT void SendToControls(TWinControl* Container, UINT Msg, WPARAM WParam, LPARAM LParam) {
  std::deque<TFreeWatch> controls;
  for (int i = 0; i < Container->ControlCount(); ++i) controls.emplace_back(Container->Controls(i));
  TFreeWatch container(Container);
  for (size_t k = 0; !container.Freed() && k < controls.size(); ++k) {
    auto* c = static_cast<TControl*>(controls[k].Component());
    bool present = false;
    for (int i = 0; c && i < Container->ControlCount() && !present; ++i) present = Container->Controls(i) == c;
    if (present) c->Perform(Msg, WParam, LParam);
  }
}
}  // namespace

void UpdateExclusive(const TMember& B, std::initializer_list<TWinControl*> Also) {
  TWinControl* parent = B.Button->Parent();
  if (B.GroupIndex == 0 || !parent) return;
  const WPARAM wparam = static_cast<WPARAM>(B.GroupIndex);
  const LPARAM lparam = reinterpret_cast<LPARAM>(B.Button);
  // The members' answers may free the containers: each is told only while
  // it lives, the parent first.
  std::deque<TFreeWatch> containers;
  containers.emplace_back(parent);
  for (TWinControl* container : Also)
    if (container) containers.emplace_back(container);
  for (const TFreeWatch& watch : containers) {
    auto* container = static_cast<TWinControl*>(watch.Component());
    if (!container) continue;
    SendToControls(container, CM_BUTTONPRESSED, wparam, lparam);
  }
}

TControl* Sender(const TMessage& Message) { return reinterpret_cast<TControl*>(Message.LParam); }

void ButtonPressed(const TMember& B, const TMessage& Message, const TMember& Sender, const TRules& Rules) {
  if (static_cast<int>(Message.WParam) != B.GroupIndex || Sender.Button == B.Button) return;
  if (Rules.SameParentOnly && Sender.Button->Parent() != B.Button->Parent()) return;
  // The action's change below runs its links' handlers, which may free this
  // button or the sender: nothing of a freed one is touched then.
  TFreeWatch sender(Sender.Button);
  if (Sender.Down && B.Down) {
    B.Down = false;
    B.State = TAdvButtonState::absUp;
    // A self-checking action goes up with its button, whatever the rules:
    // it would uncheck itself on the button's next click, which would then
    // leave the button up.
    TFreeWatch button(B.Button);
    if (auto* action = dynamic_cast<TCustomAction*>(B.Button->Action()))
      if (Rules.UncheckAction || action->AutoCheck()) action->SetChecked(false);
    if (button.Freed()) return;
    B.Button->Invalidate();
  }
  if (Rules.TakeAllowAllUp && !sender.Freed()) B.AllowAllUp = Sender.AllowAllUp;
}

bool Inside(const TMember& B, int X, int Y) {
  TRect r = B.Button->ClientRect();
  return X >= 0 && X < r.Width() && Y >= 0 && Y <= r.Height();
}

void TrackPress(const TMember& B, int X, int Y) {
  TAdvButtonState s = Inside(B, X, Y) ? TAdvButtonState::absDown : TAdvButtonState::absUp;
  if (B.Down) s = B.CheckStyle ? TAdvButtonState::absDown : TAdvButtonState::absExclusive;
  if (s == B.State) return;
  B.State = s;
  B.Button->Invalidate();
}

void ReleaseInGroup(const TMember& B, bool Inside, const std::function<void(bool)>& SetDown) {
  if (Inside) SetDown(!B.Down);
  ShowRelease(B, Inside);
}

void ShowRelease(const TMember& B, bool Inside) {
  if (Inside) {
    if (B.Down) B.Button->Repaint();
    return;
  }
  if (B.Down) B.State = TAdvButtonState::absExclusive;
  B.Button->Repaint();
}

void PaintState(const TMember& B, bool& Dragging) {
  if (!B.Button->Enabled()) {
    B.State = TAdvButtonState::absDisabled;
    Dragging = false;
  } else if (B.State == TAdvButtonState::absDisabled) {
    B.State = B.Down && B.GroupIndex != 0 ? TAdvButtonState::absExclusive : TAdvButtonState::absUp;
  }
  if (B.CheckStyle && B.Down) B.State = TAdvButtonState::absDown;
}

void AgreeWithAction(const TMember& B, TBasicAction* Action) {
  if (B.GroupIndex == 0 || B.CheckStyle || !B.Down || B.AllowAllUp) return;
  auto* action = dynamic_cast<TCustomAction*>(Action);
  if (action && action->AutoCheck() && !action->Checked()) action->SetChecked(true);
}

}  // namespace ButtonGroup
