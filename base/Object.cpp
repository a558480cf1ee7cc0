#include "base/Object.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <new>

#include "base/Threads.h"

void (*ReportLostException)(TObject* Sender) = nullptr;

void TObject::Free() {
  // Destroyed already, its memory kept for the code below (ReleaseLater);
  // a part that its holder ended gives its memory back now.
  if (FDestroyed) {
    if (FEndedAsPart) {
      FEndedAsPart = false;
      ReleaseMemory();
    }
    return;
  }
  if (event_calls::gHooks) event_calls::gHooks->FreeBegun(this);
  if (FreeLater()) return;
  dispatch_frames::TFreeing freeing;
  BeforeDestruction();
  try {
    Destroy();
  } catch (...) {
    FDestroyed = true;
    if (!FEndedAsPart) ReleaseMemory();
    throw;
  }
  FDestroyed = true;
  // A part ended by its holder keeps its memory for the holder's Free.
  if (!FEndedAsPart) ReleaseMemory();
}

// The memory of a freed object goes: the object hears of it while it is
// still whole, then its destructors run.
namespace {
// A scratch object's memory is going: the parts its end frees (a bitmap's
// canvas, a canvas's font) were reachable only through it.
thread_local bool tReleasingScratch = false;
}  // namespace

void ReleaseNow(TObject* Object) noexcept {
  Object->BeforeRelease();
  const bool outer = tReleasingScratch;
  tReleasingScratch = outer || Object->IsScratch();
  delete Object;
  tReleasingScratch = outer;
}

void TObject::ReleaseMemory() {
  if (!dispatch_frames::ReleaseLater(this)) ReleaseNow(this);
}

void TObject::EndAsPart() {
  if (FDestroyed) return;
  FEndedAsPart = true;
  Free();
}

void TObject::ReportLostFromDestructor() noexcept {
  try {
    if (ReportLostException) ReportLostException(this);
  } catch (...) {
  }
}

void event_calls::MarkHanded(const TObject* Object) noexcept {
  if (Object) const_cast<TObject*>(Object)->FHandedOut = true;
}

bool event_calls::SenderDestroyed(const TObject* Sender) noexcept {
  // Where freed memory goes at once, a destroyed object's memory is gone
  // by the time anything could call: nothing to look at.
  if (!Sender || gReleaseAtOnce || !Sender->Destroyed()) return false;
  Refuse(Sender, "a handler called for a destroyed sender");
  return true;
}

TLifeWatch::TLifeWatch(TLifeMarks& Marks) noexcept
    : FMarks(&Marks), FNext(Marks.FFirst), FEndedBefore(Marks.FObject->Destroyed()) {
  Marks.FFirst = this;
}

// ---------------------------------------------------------------------------
// Dispatch frames

namespace {

struct TFrame {
  TComponent* Control;  // nullptr: a boundary
  int Handlers;         // event handlers running on it
  int FreeDepth;        // Free calls running when it began
  bool BornDying;       // its control was being freed already
  bool Own;             // a method of the control's own (InOwnFrame)
  bool Released;        // its control was freed and its memory went at once
};

// A nested loop running on the thread: the depth its rounds' tops come
// at, and the last mark handed out when it began.
struct TLoop {
  std::ptrdiff_t Depth;
  std::uint64_t Began;
};

struct TFrameStacks {
  std::vector<TFrame> Frames;
  // Destroyed objects whose memory waits for the thread's next release
  // point, in the order they were freed.
  std::vector<TObject*> Kept;
  // The nested loops running, innermost last.
  std::vector<TLoop> Loops;
};

// The marks of makings (dispatch_frames::NextMark), on any thread.
std::atomic<std::uint64_t> gMarks{0};

// Made on a thread's first frame and kept for the thread's life: a
// thread_local with a destructor would run, at a worker's end, after the
// thread's own storage has gone. Only threads with windows get one.
thread_local TFrameStacks* gStacks = nullptr;
thread_local int gFreeDepth = 0;

TFrameStacks& Stacks() {
  if (!gStacks) gStacks = new TFrameStacks;
  return *gStacks;
}

// Whether this thread runs the message loops (the GUI thread): its release
// points are the loops' tops. Without a GUI thread every thread is one
// that runs no loop.
bool RunsLoops() { return MainThreadID() != 0 && GetCurrentThreadId() == MainThreadID(); }

// Releases the memory kept for this thread of the objects made after the
// mark MadeAfter (0: all), in the order they were freed; an object whose
// memory goes may free others (its owned members), whose memory goes then
// too, or is kept again when it was made before.
void ReleaseKept(std::uint64_t MadeAfter = 0) noexcept {
  while (gStacks && !gStacks->Kept.empty()) {
    std::vector<TObject*>& all = gStacks->Kept;
    std::vector<TObject*> kept;
    if (MadeAfter == 0) {
      kept.swap(all);
    } else {
      auto stays = std::stable_partition(all.begin(), all.end(), [&](TObject* o) { return o->Made() <= MadeAfter; });
      kept.assign(stays, all.end());
      all.erase(stays, all.end());
    }
    if (kept.empty()) return;
    dispatch_frames::TFreeing freeing;
    const event_calls::THooks* hooks = event_calls::gHooks;
    if (hooks && hooks->Returning) hooks->Returning(true, kept.size());
    for (TObject* object : kept) ReleaseNow(object);
    if (hooks && hooks->Returning) hooks->Returning(false, 0);
  }
}

// The system's message filter while a nested loop that the system runs is
// under way: each message it is about to take is a round's top.
LRESULT CALLBACK LoopFilter(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code >= 0) dispatch_frames::ReleaseAtLoopTop();
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

}  // namespace

namespace dispatch_frames {

std::ptrdiff_t Push(TComponent* Control, bool Own) {
  std::vector<TFrame>& frames = Stacks().Frames;
  frames.push_back(TFrame{Control, 0, gFreeDepth, Control && Control->IsDestroying(), Own, false});
  return static_cast<std::ptrdiff_t>(frames.size()) - 1;
}

bool Pop(std::ptrdiff_t Place) noexcept {
  if (!gStacks) return true;
  std::vector<TFrame>& frames = gStacks->Frames;
  if (Place < 0 || Place >= static_cast<std::ptrdiff_t>(frames.size())) return true;
  TComponent* control = frames[static_cast<size_t>(Place)].Control;
  const bool released = frames[static_cast<size_t>(Place)].Released;
  frames.resize(static_cast<size_t>(Place));
  if (released) return false;
  // A thread that runs no message loop: its outermost frame has ended, and
  // no code of the library is below.
  if (!frames.empty() || gStacks->Kept.empty() || RunsLoops()) return true;
  std::vector<TObject*>& kept = gStacks->Kept;
  const bool keptControl = control && std::find(kept.begin(), kept.end(), static_cast<TObject*>(control)) != kept.end();
  ReleaseKept();
  return !keptControl;
}

void Resume() {
  if (!gStacks || gStacks->Frames.empty()) return;
  const TFrame& f = gStacks->Frames.back();
  if (!f.Control || f.Handlers > 0 || f.BornDying || gFreeDepth > f.FreeDepth) return;
  if (!f.Released && !f.Control->IsDestroying()) return;
  throw EControlFreed(static_cast<std::ptrdiff_t>(gStacks->Frames.size()) - 1);
}

bool ReleaseLater(TObject* Object) {
  // Where no frame runs, no code of the library is below: the library
  // calls the program's code only inside frames (its message handling, a
  // boundary, a method run as its object's frame), which the census and
  // the test programs' check of event calls and doors hold it to.
  if (!gStacks || gStacks->Frames.empty()) return false;
  if (event_calls::gReleaseAtOnce) {
    // The frames remember that their control went; the memory goes now.
    for (TFrame& f : gStacks->Frames)
        if (f.Control && static_cast<TObject*>(f.Control) == Object) f.Released = true;
    return false;
  }
  // Program code comes in by many doors (an event's handler, an override
  // of a virtual method, a replaced window procedure, a synchronized
  // method), and the library's code below any of them may hold what it
  // frees: every object keeps its address out of use until the next
  // release point. Only a scratch object of the library's own that was
  // never handed to a handler and that no watch is on goes now, and so do
  // the parts its end frees: nothing but the code that made it ever held
  // it (TObject::MarkScratch).
  if ((Object->IsScratch() || tReleasingScratch) && !Object->HandedOut() && !Object->Watched()) return false;
  Stacks().Kept.push_back(Object);
  return true;
}

std::uint64_t NextMark() noexcept { return gMarks.fetch_add(1) + 1; }

void ReleaseAtLoopTop() noexcept {
  if (!gStacks) return;
  if (gStacks->Frames.empty()) {
    ReleaseKept();
    return;
  }
  const std::vector<TLoop>& loops = gStacks->Loops;
  if (!loops.empty() && loops.back().Depth == static_cast<std::ptrdiff_t>(gStacks->Frames.size()))
    ReleaseKept(loops.back().Began);
}

TNestedLoop::TNestedLoop(bool SystemLoop) {
  Stacks().Loops.push_back(TLoop{Depth(), gMarks.load()});
  if (SystemLoop)
    FFilter = SetWindowsHookExW(WH_MSGFILTER, &LoopFilter, nullptr, GetCurrentThreadId());
}

TNestedLoop::~TNestedLoop() {
  if (FFilter) UnhookWindowsHookEx(static_cast<HHOOK>(FFilter));
  if (gStacks && !gStacks->Loops.empty()) gStacks->Loops.pop_back();
}

void ReleaseAll() noexcept { ReleaseKept(); }


std::size_t KeptCount() { return gStacks ? gStacks->Kept.size() : 0; }

bool Kept(const TObject* Object) {
  return gStacks && std::find(gStacks->Kept.begin(), gStacks->Kept.end(), Object) != gStacks->Kept.end();
}

std::ptrdiff_t Depth() { return gStacks ? static_cast<std::ptrdiff_t>(gStacks->Frames.size()) : 0; }

TFrameView Innermost() {
  TFrameView view;
  if (!gStacks || gStacks->Frames.empty()) return view;
  const TFrame& f = gStacks->Frames.back();
  view.Exists = true;
  view.Control = f.Control;
  view.Handlers = f.Handlers;
  view.BornDying = f.BornDying;
  view.Own = f.Own;
  view.Released = f.Released;
  view.FreeRunning = gFreeDepth > f.FreeDepth;
  return view;
}

TFreeing::TFreeing() noexcept { ++gFreeDepth; }
TFreeing::~TFreeing() { --gFreeDepth; }

}  // namespace dispatch_frames

namespace {
// The frame at Place, or nullptr.
TFrame* FrameAt(std::ptrdiff_t Place) {
  if (!gStacks || Place < 0 || Place >= static_cast<std::ptrdiff_t>(gStacks->Frames.size())) return nullptr;
  return &gStacks->Frames[static_cast<size_t>(Place)];
}
}  // namespace

TEventCall::TEventCall(const void* Event, const std::source_location& Site, bool LastAct) noexcept
    : FFrame(dispatch_frames::Depth() - 1), FEvent(Event), FSite(&Site) {
  if (event_calls::gHooks) event_calls::gHooks->Called(Event, Site, LastAct);
  if (TFrame* f = FrameAt(FFrame)) ++f->Handlers;
}

// Out of line, as an event's call is: the ways the hooks take begin past it.
__attribute__((noinline)) TEventCall::TEventCall(const void* Door, const void* Function,
                                                 const std::source_location& Site) noexcept
    : FFrame(dispatch_frames::Depth() - 1), FEvent(Door), FSite(&Site) {
  if (event_calls::gHooks && event_calls::gHooks->DoorCalled) event_calls::gHooks->DoorCalled(Door, Function, Site);
  if (TFrame* f = FrameAt(FFrame)) ++f->Handlers;
}

__attribute__((noinline)) void ProgramDoor(std::initializer_list<const TObject*> Handed,
                                           const std::source_location& Site) {
  const TObject* object = Handed.size() > 0 ? *Handed.begin() : nullptr;
  // A scratch object's class is the library's own, chosen by the code that
  // made it: no program's override runs at its doors.
  if (object && object->IsScratch()) return;
  for (const TObject* o : Handed) event_calls::MarkHanded(o);
  // The door's own call: its place is its caller's (Site), not this one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  TEventCall call(object, nullptr, Site);
#pragma GCC diagnostic pop
  if (event_calls::gHooks && event_calls::gHooks->Handed) event_calls::gHooks->Handed(object, Handed.begin(), nullptr, Handed.size());
  call.Returned();
}

__attribute__((noinline)) TDoorCall::TDoorCall(const void* Door, const void* Function,
                                               const std::source_location& Site) noexcept
    : FDoor(Door), FSite(&Site) {
  if (event_calls::gHooks && event_calls::gHooks->DoorCalled) event_calls::gHooks->DoorCalled(Door, Function, Site);
}

void TDoorCall::Returned() {
  if (event_calls::gHooks) event_calls::gHooks->Returned(FDoor, *FSite);
}

TEventCall::~TEventCall() {
  if (TFrame* f = FrameAt(FFrame)) --f->Handlers;
}

void TEventCall::Returned() {
  if (event_calls::gHooks) event_calls::gHooks->Returned(FEvent, *FSite);
  if (FFrame < 0) return;
  if (TFrame* f = FrameAt(FFrame)) --f->Handlers;
  FFrame = -1;
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------

TComponent* OwningComponent(TPersistent* Object) {
  for (int depth = 0; Object && depth < 16; ++depth) {
    if (auto* c = dynamic_cast<TComponent*>(Object)) return c;
    Object = Object->GetOwner();
  }
  return nullptr;
}

void TPersistent::Assign(TPersistent* Source) {
  if (Source)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
  String sourceName = Source ? Source->ClassName() : String(L"nil");
  throw EConvertError(L"Cannot assign a %s to a %s", {sourceName, ClassName()});
}

// ---------------------------------------------------------------------------

namespace {
// The component whose loading bracket is open on this thread.
thread_local TComponent* gLoadingRoot = nullptr;
}  // namespace

bool IsValidIdent(const String& Ident) {
  if (Ident.empty()) return false;
  auto alpha = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; };
  if (!alpha(Ident[0])) return false;
  for (wchar_t c : Ident)
    if (!alpha(c) && !(c >= L'0' && c <= L'9')) return false;
  return true;
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) {
    if (AOwner == gLoadingRoot) {
      FComponentState.Include(TComponentStateItem::csLoading).Include(TComponentStateItem::csReading);
      AOwner->FLoading.push_back(this);
    }
    if (AOwner->IsDesigning()) FComponentState.Include(TComponentStateItem::csDesigning);
    AOwner->InsertComponent(this);
  }
}

TComponent::~TComponent() {
  ReleaseWatches();
  DestroyFromDestructor([this] { TComponent::Destroy(); });
  // Told at the release already (BeforeRelease) when the memory went
  // through Free; a component that ends otherwise (a failed constructor,
  // one held by value) tells its partners here. No owner keeps this
  // address either.
  TComponent::BeforeRelease();
  if (FOwner) FOwner->Remove(this);
  if (gLoadingRoot == this) gLoadingRoot = FPrevLoadingRoot;
  while (!FComponents.empty()) {  // each pass frees at least one
    try {
      DestroyComponents();
    } catch (...) {
      ReportLostFromDestructor();
    }
  }
}

void TComponent::BeforeRelease() noexcept {
  // A partner still linked (linked after the Destroy chain told the
  // partners, while the memory was kept, or left so by a failed Destroy)
  // hears that this component went, unlinked first; told while the
  // component is whole still, so that a partner that tells what went by
  // its class (a dynamic_cast in its Notification) sees what it linked to.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& theirs = other->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    try {
      other->Notification(this, TOperation::opRemove);
    } catch (...) {
      ReportLostFromDestructor();
    }
  }
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError(L"List index out of bounds (%d)", {Index});
  return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& v = FOwner->FComponents;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

TComponent* TComponent::FindComponent(const String& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  if (AComponent && !SameText(CurName, NewName) && !NewName.empty()) {
    TComponent* other = FindComponent(NewName);
    if (other && other != AComponent)
      throw EComponentError(L"A component named %s already exists", {NewName});
  }
}

void TComponent::SetName(const String& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError(L"\"%s\" is not a valid component name", {NewName});
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  FName = NewName;
}

void TComponent::SetSubComponent(bool IsSubComponent) {
  if (IsSubComponent)
    FComponentStyle.Include(TComponentStyleItem::csSubComponent);
  else
    FComponentStyle.Exclude(TComponentStyleItem::csSubComponent);
}

void TComponent::SetComponentStateItem(TComponentStateItem Item, bool On) {
  if (On)
    FComponentState.Include(Item);
  else
    FComponentState.Exclude(Item);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  SetComponentStateItem(TComponentStateItem::csDesigning, Value);
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
  auto lt = std::find(FLoading.begin(), FLoading.end(), AComponent);
  if (lt != FLoading.end()) FLoading.erase(lt);
  AComponent->FOwner = nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // A destroyed component owns nothing again: what it took would go with
  // its memory.
  if (Destroyed()) return;
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  ValidateRename(AComponent, L"", AComponent->FName);
  Insert(AComponent);
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // A destroyed component owns nothing: it takes no component of another
  // owner away from it.
  if (Destroyed()) return;
  Notification(AComponent, TOperation::opRemove);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  // Newest first; each leaves the list before it is freed.
  while (!FComponents.empty()) {
    TComponent* instance = FComponents.back();
    Remove(instance);
    // One whose own Free runs already (a handler of its teardown freed
    // this owner) is only let go.
    if (!instance->FFreeBegun) instance->Free();
  }
}

void TComponent::Destroying() {
  if (IsDestroying()) return;
  FComponentState.Include(TComponentStateItem::csDestroying);
  ReleaseWatches();
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::ReleaseWatches() noexcept {
  for (TFreeWatch* w : FWatches) w->FComponent = nullptr;
  FWatches.clear();
}

TFreeWatch::TFreeWatch(TComponent* Component) : FComponent(Component) {
  if (!FComponent) return;
  if (FComponent->IsDestroying())
    FComponent = nullptr;
  else
    FComponent->FWatches.push_back(this);
}

TFreeWatch::~TFreeWatch() {
  if (!FComponent) return;
  auto& v = FComponent->FWatches;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TComponent::BeforeDestruction() {
  FFreeBegun = true;
  if (!IsDestroying()) Destroying();
}

void TComponent::Destroy() {
  FDestroyRan = true;
  Destroying();
  // Tell the free-notification partners, each unlinked first (one that
  // links while they hear is told too; one that links later, when its
  // memory goes).
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& theirs = other->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    other->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
  if (gLoadingRoot == this) gLoadingRoot = FPrevLoadingRoot;
  TPersistent::Destroy();
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  auto& theirs = AComponent->FFreeNotifies;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
  FComponentState.Include(TComponentStateItem::csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
  auto& theirs = AComponent->FFreeNotifies;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Walk from the end; a receiver may remove components meanwhile.
  int i = ComponentCount() - 1;
  while (i >= 0) {
    FComponents[static_cast<size_t>(i)]->Notification(AComponent, Operation);
    --i;
    if (i >= ComponentCount()) i = ComponentCount() - 1;
  }
}

void TComponent::BeginLoading() {
  FComponentState.Include(TComponentStateItem::csLoading).Include(TComponentStateItem::csReading);
  FPrevLoadingRoot = gLoadingRoot;
  gLoadingRoot = this;
  FLoading.clear();
}

void TComponent::EndLoading() {
  if (gLoadingRoot == this) gLoadingRoot = FPrevLoadingRoot;
  FPrevLoadingRoot = nullptr;
  std::vector<TComponent*> loaded;
  loaded.swap(FLoading);
  FComponentState.Exclude(TComponentStateItem::csReading);
  for (TComponent* c : loaded) c->FComponentState.Exclude(TComponentStateItem::csReading);
  // A handler that a Loaded runs (a held-back activation) may free this
  // component: the loading runs as its frame and ends there.
  InOwnFrame(this, [&] {
    // A Loaded's handler may free another of the loaded components: each
    // is watched, and one that was freed, or is no longer ours, is passed
    // over.
    std::deque<TFreeWatch> watches;
    for (TComponent* c : loaded) watches.emplace_back(c);
    Loaded();
    for (const TFreeWatch& w : watches) {
      // Each one's Loaded runs as its own frame: a handler there may free
      // it, and then ends it there.
      TComponent* c = w.Component();
      if (c && c->Owner() == this) {
        InOwnFrame(c, [c] { c->Loaded(); });
        dispatch_frames::Resume();
      }
    }
  });
  dispatch_frames::Resume();
}

void TComponent::Loaded() { FComponentState.Exclude(TComponentStateItem::csLoading); }
