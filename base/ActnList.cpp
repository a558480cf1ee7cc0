#include "base/ActnList.h"

#include <algorithm>

#include "base/Controls.h"
#include "base/ImgList.h"
#include "base/Menus.h"

// ---------------------------------------------------------------------------
// TBasicActionLink

void TBasicActionLink::Destroy() {
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = nullptr;
  TObject::Destroy();
}

void TBasicActionLink::SetAction(TBasicAction* Value) {
  // An action that is going or has gone is no action: it takes no link
  // (RegisterChanges), its Destroy has cut or will cut the links it lists
  // (a partner told of its going may give it here after the cut), and a
  // link that kept its address would reach its memory once it went.
  if (Value && (Value->IsDestroying() || Value->Destroyed())) Value = nullptr;
  if (FAction == Value) return;
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = Value;
  if (Value) Value->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
  if (!FAction) return false;
  // The handler may free this link (its client freed, or given another
  // action) or the action itself: afterwards only the action is touched,
  // and only while it lives.
  TBasicAction* action = FAction;
  TFreeWatch watch(action);
  TComponent* saved = action->ActionComponent();
  action->SetActionComponent(AComponent);
  bool handled;
  try {
    handled = action->Execute();
  } catch (...) {
    if (!watch.Freed()) action->SetActionComponent(saved);
    throw;
  }
  if (!watch.Freed()) action->SetActionComponent(saved);
  return handled;
}

void TBasicActionLink::Change() {
  if (OnChange) OnChange.AsLastAct(FAction);
}

// ---------------------------------------------------------------------------
// TBasicAction

void TBasicAction::Destroy() {
  // The clients hear of the end through their free notification; their
  // links no longer point here.
  for (TBasicActionLink* l : FClients) l->FAction = nullptr;
  FClients.clear();
  TComponent::Destroy();
}

bool TBasicAction::Execute() {
  // A program's action goes on after it (an override that calls it): the
  // handler runs as a frame of the action, and one that freed the action
  // has handled it.
  const bool assigned = static_cast<bool>(OnExecute);
  const bool lives = InOwnFrame(this, [this] {
    if (OnExecute) OnExecute(this);
  });
  if (!lives) return assigned;
  ProgramDoor({this});
  return assigned;
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
  // An action that is going or has gone takes no link: the link would name
  // it after its memory went.
  if (!Value || IsDestroying() || Destroyed()) return;
  if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
  Value->FAction = this;
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), Value), FClients.end());
  if (Value->FAction == this) Value->FAction = nullptr;
}

void TBasicAction::Change() {
  // The clients' handlers may free the action (its form closing): the
  // change runs as a frame of it.
  const bool lives = InOwnFrame(this, [this] {
    std::vector<TBasicActionLink*> clients = FClients;
    for (TBasicActionLink* l : clients)
      if (std::find(FClients.begin(), FClients.end(), l) != FClients.end()) l->Change();
    if (OnChange) OnChange(this);
  });
  if (!lives) return;
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// TContainedAction

void TContainedAction::Destroy() {
  SetActionList(nullptr);
  TBasicAction::Destroy();
}

void TContainedAction::SetActionList(TCustomActionList* Value) {
  // A destroyed action joins no list again: the list would hold it past
  // its memory.
  if (FActionList == Value || Destroyed()) return;
  if (FActionList) FActionList->RemoveAction(this);
  if (Value) Value->AddAction(this);
}

int TContainedAction::Index() const { return FActionList ? FActionList->IndexOfAction(this) : -1; }

// ---------------------------------------------------------------------------
// TCustomAction

// A property's change: pushed to every client link that follows the
// property, then stored and told. The clients' setters, and the store of
// a check (the others of its group let go), run handlers that may free the
// action (its form closing) or a client: the change runs as a frame of the
// action, each link is told only while it is still a client, and a freed
// action is neither read, stored into nor told (a watch says it went; no
// resume point of the action's frame need come after such a free).
template <class IsLinked, class Set, class Store>
void TCustomAction::ChangeProperty(IsLinked isLinked, Set set, Store store) {
  InOwnFrame(this, [&] {
    const bool dying = IsDestroying();
    TFreeWatch watch(this);
    auto freed = [&] { return !dying && watch.Freed(); };
    std::vector<TBasicActionLink*> copy = Clients();
    for (TBasicActionLink* l : copy) {
      if (freed()) return;
      if (std::find(Clients().begin(), Clients().end(), l) == Clients().end()) continue;
      if (auto* al = dynamic_cast<TActionLink*>(l))
        if ((al->*isLinked)()) set(al);
    }
    if (freed()) return;
    store();
    if (freed()) return;
    Change();
  });
  dispatch_frames::Resume();
}

void TCustomAction::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  ChangeProperty(&TActionLink::IsCaptionLinked, [&](TActionLink* l) { l->SetCaption(Value); },
                 [&] { FCaption = Value; });
}

void TCustomAction::SetChecked(bool Value) {
  if (FChecked == Value) return;
  ChangeProperty(&TActionLink::IsCheckedLinked, [&](TActionLink* l) { l->SetChecked(Value); }, [&] {
    FChecked = Value;
    if (!Value || FGroupIndex <= 0 || !ActionList()) return;
    // The others of the group let go; their handlers may free this action
    // or its list: each round asks the list's watch first, and reads
    // nothing of this action (its group is taken before).
    TCustomActionList* list = ActionList();
    TFreeWatch listWatch(list);
    const bool dying = IsDestroying();
    TFreeWatch watch(this);
    const int group = FGroupIndex;
    for (int i = 0; !listWatch.Freed() && (dying || !watch.Freed()) && i < list->ActionCount(); ++i) {
      auto* other = dynamic_cast<TCustomAction*>(list->Actions(i));
      if (other && other != this && other->FGroupIndex == group) other->SetChecked(false);
    }
  });
}

void TCustomAction::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  ChangeProperty(&TActionLink::IsEnabledLinked, [&](TActionLink* l) { l->SetEnabled(Value); },
                 [&] { FEnabled = Value; });
}

void TCustomAction::SetGroupIndex(int Value) {
  if (FGroupIndex == Value) return;
  ChangeProperty(&TActionLink::IsGroupIndexLinked, [&](TActionLink* l) { l->SetGroupIndex(Value); },
                 [&] { FGroupIndex = Value; });
}

void TCustomAction::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  ChangeProperty(&TActionLink::IsImageIndexLinked, [&](TActionLink* l) { l->SetImageIndex(Value); },
                 [&] { FImageIndex = Value; });
}

void TCustomAction::SetAutoCheck(bool Value) {
  if (FAutoCheck == Value) return;
  ChangeProperty(&TActionLink::IsAutoCheckLinked, [&](TActionLink* l) { l->SetAutoCheck(Value); },
                 [&] { FAutoCheck = Value; });
}

void TCustomAction::SetHint(const String& Value) {
  if (FHint == Value) return;
  ChangeProperty(&TActionLink::IsHintLinked, [&](TActionLink* l) { l->SetHint(Value); }, [&] { FHint = Value; });
}

void TCustomAction::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  ChangeProperty(&TActionLink::IsShortCutLinked, [&](TActionLink* l) { l->SetShortCut(Value); },
                 [&] { FShortCut = Value; });
}

void TCustomAction::SetVisible(bool Value) {
  if (FVisible == Value) return;
  ChangeProperty(&TActionLink::IsVisibleLinked, [&](TActionLink* l) { l->SetVisible(Value); },
                 [&] { FVisible = Value; });
}

void TCustomAction::SetHelpContext(int Value) {
  if (FHelpContext == Value) return;
  ChangeProperty(&TActionLink::IsHelpLinked, [&](TActionLink* l) { l->SetHelpContext(Value); },
                 [&] { FHelpContext = Value; });
}

void TCustomAction::SetHelpKeyword(const String& Value) {
  if (FHelpKeyword == Value) return;
  ChangeProperty(&TActionLink::IsHelpLinked, [&](TActionLink* l) { l->SetHelpKeyword(Value); },
                 [&] { FHelpKeyword = Value; });
}

void TCustomAction::SetHelpType(THelpType Value) {
  if (FHelpType == Value) return;
  ChangeProperty(&TActionLink::IsHelpLinked, [&](TActionLink* l) { l->SetHelpType(Value); },
                 [&] { FHelpType = Value; });
}

TCustomImageList* TCustomAction::Images() const { return ActionList() ? ActionList()->Images() : nullptr; }

bool TCustomAction::Execute() {
  if (!FEnabled) return false;
  // The check's change may free the action: it is not executed then. A
  // handler that frees it as it executes has handled it.
  bool handled = false;
  const bool lives = InOwnFrame(this, [&] {
    if (FAutoCheck) SetChecked(!FChecked);
    if (IsDestroying()) return;
    handled = static_cast<bool>(OnExecute);
    TBasicAction::Execute();
  });
  if (!lives) return handled;
  ProgramDoor({this});
  return handled;
}

// ---------------------------------------------------------------------------
// TActionLink

TCustomAction* TActionLink::CustomAction() const { return dynamic_cast<TCustomAction*>(FAction); }

bool TActionLink::IsCaptionLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsCheckedLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsEnabledLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHelpLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHintLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsImageIndexLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsShortCutLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsVisibleLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsAutoCheckLinked() { return CustomAction() != nullptr; }

// ---------------------------------------------------------------------------
// TControlActionLink

TControlActionLink::TControlActionLink(TObject* AClient) : FClient(dynamic_cast<TControl*>(AClient)) {}

bool TControlActionLink::IsCaptionLinked() {
  return TActionLink::IsCaptionLinked() && FClient && FClient->Caption() == CustomAction()->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && FClient && FClient->Enabled() == CustomAction()->Enabled();
}
bool TControlActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && FClient && FClient->Hint() == CustomAction()->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && FClient && FClient->Visible() == CustomAction()->Visible();
}
void TControlActionLink::SetCaption(const String& Value) {
  if (FClient) FClient->SetCaption(Value);
}
void TControlActionLink::SetEnabled(bool Value) {
  if (FClient) FClient->SetEnabled(Value);
}
void TControlActionLink::SetHint(const String& Value) {
  if (FClient) FClient->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
  if (FClient) FClient->SetVisible(Value);
}

// ---------------------------------------------------------------------------
// TMenuActionLink

TMenuActionLink::TMenuActionLink(TObject* AClient) : FClient(dynamic_cast<TMenuItem*>(AClient)) {}

bool TMenuActionLink::IsCaptionLinked() {
  return TActionLink::IsCaptionLinked() && FClient && FClient->Caption() == CustomAction()->Caption();
}
bool TMenuActionLink::IsCheckedLinked() {
  return TActionLink::IsCheckedLinked() && FClient && FClient->Checked() == CustomAction()->Checked();
}
bool TMenuActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && FClient && FClient->Enabled() == CustomAction()->Enabled();
}
bool TMenuActionLink::IsGroupIndexLinked() {
  return TActionLink::IsGroupIndexLinked() && FClient && FClient->GroupIndex() == CustomAction()->GroupIndex();
}
bool TMenuActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && FClient && FClient->Hint() == CustomAction()->Hint();
}
bool TMenuActionLink::IsImageIndexLinked() {
  return TActionLink::IsImageIndexLinked() && FClient && FClient->ImageIndex() == CustomAction()->ImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
  return TActionLink::IsShortCutLinked() && FClient && FClient->ShortCut() == CustomAction()->ShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && FClient && FClient->Visible() == CustomAction()->Visible();
}
bool TMenuActionLink::IsAutoCheckLinked() {
  return TActionLink::IsAutoCheckLinked() && FClient && FClient->AutoCheck() == CustomAction()->AutoCheck();
}
void TMenuActionLink::SetCaption(const String& Value) {
  if (FClient) FClient->SetCaption(Value);
}
void TMenuActionLink::SetChecked(bool Value) {
  if (FClient) FClient->SetChecked(Value);
}
void TMenuActionLink::SetEnabled(bool Value) {
  if (FClient) FClient->SetEnabled(Value);
}
void TMenuActionLink::SetGroupIndex(int Value) {
  if (FClient) FClient->SetGroupIndex(static_cast<BYTE>(Value));
}
void TMenuActionLink::SetHint(const String& Value) {
  if (FClient) FClient->SetHint(Value);
}
void TMenuActionLink::SetImageIndex(int Value) {
  if (FClient) FClient->SetImageIndex(Value);
}
void TMenuActionLink::SetShortCut(TShortCut Value) {
  if (FClient) FClient->SetShortCut(Value);
}
void TMenuActionLink::SetVisible(bool Value) {
  if (FClient) FClient->SetVisible(Value);
}
void TMenuActionLink::SetAutoCheck(bool Value) {
  if (FClient) FClient->SetAutoCheck(Value);
}

// ---------------------------------------------------------------------------
// TCustomActionList

void TCustomActionList::Destroy() {
  while (!FActions.empty()) FActions.back()->SetActionList(nullptr);
  TComponent::Destroy();
}

TContainedAction* TCustomActionList::Actions(int Index) const {
  if (Index < 0 || Index >= ActionCount()) throw EListError(L"List index out of bounds (%d)", {Index});
  return FActions[static_cast<size_t>(Index)];
}

int TCustomActionList::IndexOfAction(const TContainedAction* Action) const {
  auto it = std::find(FActions.begin(), FActions.end(), Action);
  return it == FActions.end() ? -1 : static_cast<int>(it - FActions.begin());
}

void TCustomActionList::AddAction(TContainedAction* Action) {
  FActions.push_back(Action);
  Action->FActionList = this;
  Action->FreeNotification(this);
}

void TCustomActionList::RemoveAction(TContainedAction* Action) {
  FActions.erase(std::remove(FActions.begin(), FActions.end(), Action), FActions.end());
  if (Action->FActionList == this) Action->FActionList = nullptr;
  RemoveFreeNotification(Action);
}

void TCustomActionList::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (FImages && AComponent == static_cast<TComponent*>(FImages)) SetImages(nullptr);
  if (auto* a = dynamic_cast<TContainedAction*>(AComponent))
    if (a->FActionList == this) RemoveAction(a);
}

// ---------------------------------------------------------------------------
// TActionManager

void TActionManager::SetList(TCustomImageList*& Field, TCustomImageList* Value) {
  if (Field == Value) return;
  if (Field) Field->RemoveFreeNotification(this);
  Field = Value;
  if (Value) Value->FreeNotification(this);
}

void TActionManager::SetDisabledImages(TCustomImageList* Value) { SetList(FDisabledImages, Value); }
void TActionManager::SetLargeImages(TCustomImageList* Value) { SetList(FLargeImages, Value); }
void TActionManager::SetLargeDisabledImages(TCustomImageList* Value) { SetList(FLargeDisabledImages, Value); }

void TActionManager::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomActionList::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == static_cast<TComponent*>(FDisabledImages)) SetDisabledImages(nullptr);
  if (AComponent == static_cast<TComponent*>(FLargeImages)) SetLargeImages(nullptr);
  if (AComponent == static_cast<TComponent*>(FLargeDisabledImages)) SetLargeDisabledImages(nullptr);
}
