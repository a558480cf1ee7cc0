#include "base/DB.h"

#include <algorithm>

namespace {
template <class T>
void EraseValue(std::vector<T*>& v, T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace

// ---------------------------------------------------------------------------
// TDataSet

void TDataSet::Destroy() {
  // A source's letting go may run hooks that free another source: only
  // those still listed are told.
  std::vector<TDataSource*> sources = FDataSources;
  for (TDataSource* s : sources)
    if (std::find(FDataSources.begin(), FDataSources.end(), s) != FDataSources.end()) s->SetDataSet(nullptr);
  TComponent::Destroy();
}

void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value) return;
  bool wasActive = Active();
  FState = Value;
  DataEvent(wasActive != Active() ? TDataEvent::deActiveChanged : TDataEvent::deUpdateState);
}

void TDataSet::DataEvent(TDataEvent Event) {
  // The links' hooks may free the data set (their form closing).
  InOwnFrame(this, [&] {
    std::vector<TDataSource*> sources = FDataSources;
    for (TDataSource* s : sources)
      if (std::find(FDataSources.begin(), FDataSources.end(), s) != FDataSources.end()) s->NotifyLinks(Event);
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// TDataSource

void TDataSource::SetDataSet(TDataSet* Value) {
  if (FDataSet == Value) return;
  if (FDataSet) {
    EraseValue(FDataSet->FDataSources, this);
    FDataSet->RemoveFreeNotification(this);
  }
  FDataSet = Value;
  if (Value) {
    Value->FDataSources.push_back(this);
    Value->FreeNotification(this);
  }
  NotifyLinks(TDataEvent::deActiveChanged);
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FDataSet) SetDataSet(nullptr);
}

void TDataSource::Destroy() {
  SetDataSet(nullptr);
  // A link's letting go may run hooks that free another link (its
  // control): only those still listed are told.
  std::vector<TDataLink*> links = FDataLinks;
  for (TDataLink* l : links)
    if (std::find(FDataLinks.begin(), FDataLinks.end(), l) != FDataLinks.end()) l->SetDataSource(nullptr);
  TComponent::Destroy();
}

void TDataSource::NotifyLinks(TDataEvent Event) {
  // The links' hooks may free the source, or a link (its control).
  InOwnFrame(this, [&] {
    std::vector<TDataLink*> links = FDataLinks;
    for (TDataLink* l : links)
      if (std::find(FDataLinks.begin(), FDataLinks.end(), l) != FDataLinks.end()) l->DataEvent(Event);
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink() {
  // A link that ends through Free left its source in Destroy; one that
  // ends otherwise must not stay registered either.
  DestroyFromDestructor([this] { TDataLink::Destroy(); });
}

void TDataLink::Destroy() {
  if (FDataSource) {
    EraseValue(FDataSource->FDataLinks, this);
    FDataSource = nullptr;
  }
  TPersistent::Destroy();
}

void TDataLink::SetDataSource(TDataSource* Value) {
  // A source that is going or has gone is none: its Destroy lets go of the
  // links it lists (a partner told of its going may give it here after
  // that), and a link that kept its address would reach its memory once it
  // went.
  if (Value && (Value->IsDestroying() || Value->Destroyed())) Value = nullptr;
  if (FDataSource == Value) return;
  if (FDataSource) EraseValue(FDataSource->FDataLinks, this);
  FDataSource = Value;
  if (Value) Value->FDataLinks.push_back(this);
  UpdateState();
}

bool TDataLink::UpdateState() {
  bool active = FDataSource && FDataSource->State() != TDataSetState::dsInactive;
  TDataSetState s = FDataSource ? FDataSource->State() : TDataSetState::dsInactive;
  bool editing = active && (s == TDataSetState::dsEdit || s == TDataSetState::dsInsert);
  TComponent* owner = OwningComponent(this);
  TFreeWatch watch(owner);
  auto gone = [&] { return owner && watch.Freed(); };
  if (active != FActive) {
    FActive = active;
    ActiveChanged();
    if (gone()) return false;
  }
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
    if (gone()) return false;
  }
  return true;
}

void TDataLink::DataEvent(TDataEvent Event) {
  switch (Event) {
    case TDataEvent::deActiveChanged: {
      // Another active data set in place of the old one counts as a change
      // of data.
      bool was = FActive;
      if (!UpdateState()) return;
      if (was && FActive) DataSetChanged();
      break;
    }
    case TDataEvent::deUpdateState:
      UpdateState();
      break;
    case TDataEvent::deDataSetChange:
      if (FActive) DataSetChanged();
      break;
  }
}
