#include "base/HintAction.h"

#include "base/Forms.h"

String GetLongHint(const String& Hint) {
  size_t bar = Hint.find(L'|');
  return bar == String::npos ? Hint : Hint.substr(bar + 1);
}

namespace {
String gApplicationHint;
}  // namespace

const String& ApplicationHint() { return gApplicationHint; }

bool OfferActionToControls(TWinControl* Form, TBasicAction* Action) {
  if (!Form) return false;
  // A control that takes the action runs its handlers (a status bar's
  // OnHint), which may free it, its parent or the form, whatever it
  // answers: the offer ends as taken then, and nothing freed is touched.
  TFreeWatch here(Form);
  for (int i = 0; i < Form->ControlCount(); ++i) {
    TControl* c = Form->Controls(i);
    if (!c->Visible()) continue;
    TFreeWatch control(c);
    if (auto* target = dynamic_cast<IActionTarget*>(c))
      if (target->ExecuteAction(Action) || control.Freed() || here.Freed()) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (OfferActionToControls(w, Action) || control.Freed() || here.Freed()) return true;
  }
  return false;
}

void SetApplicationHint(TControl* Control, const String& Hint) {
  if (Hint == gApplicationHint) return;
  gApplicationHint = Hint;
  TOwned<THintAction> action(new THintAction(nullptr));
  action->SetHint(Hint);
  TCustomForm* forms[3] = {Control ? GetParentForm(Control) : nullptr, Screen ? Screen->ActiveForm() : nullptr,
                           Application ? Application->MainForm() : nullptr};
  // A handler run by the offer to one form may free another: each is
  // watched from the start, and a freed one is offered nothing.
  TFreeWatch first(forms[0]), second(forms[1]), third(forms[2]);
  const TFreeWatch* watches[3] = {&first, &second, &third};
  // Called from the message loop: a handler's error is reported, not
  // thrown into the loop.
  try {
    for (int i = 0; i < 3; ++i) {
      TCustomForm* f = forms[i];
      if (!f || watches[i]->Freed() || (i > 0 && f == forms[0]) || (i > 1 && f == forms[1])) continue;
      if (OfferActionToControls(f, action)) return;
    }
  } catch (...) {
    if (Application) Application->HandleException(nullptr);
  }
}
