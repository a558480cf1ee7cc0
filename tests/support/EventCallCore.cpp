#include "tests/support/EventCallCore.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <utility>

#include "base/Controls.h"
#include "base/Forms.h"
#include "base/ListView.h"
#include "base/Lists.h"
#include "base/Object.h"
#include "tests/support/IndexEvents.h"
#include "tests/support/Neighbours.h"
#include "tests/support/PlainHeap.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/ProgramWay.h"
#include "tests/support/StackWalk.h"
#include "tests/support/Sweep.h"

namespace event_check {
namespace {

// A place as the compiler names it: the file's text is the same pointer
// for every call from one source, so the tables key by it and merge the
// places by their text when they are written.
using TSiteKey = std::pair<const char*, unsigned>;
// A place with the way it was reached (WayText).
using TPathKey = std::pair<TSiteKey, TPlainString>;

// The test chosen for a way and a kind of free, by a rule that holds on
// any machine: the lowest rank, then the first name. Rank 0: its handler
// freed nothing there; 1: it freed something else; 2: it freed the very
// object of that kind (never swept: it tells nothing of what its caller
// does after a free).
struct TBest {
  TPlainString Test;
  int Rank = -1;
};

struct TSeenPlace {
  TPlainString Function;
  unsigned Shapes = 0;
};

// The quickest tests that reached a place by one way.
struct TSeenPath {
  TBest Best[kFreeKinds];
};

struct TFaultPlace {
  TPlainString Function, Component, Frame;
};

// What the running test saw at a place: the kinds of free that applied,
// and how often they were looked for.
struct TTestPlace {
  unsigned Kinds = 0;       // the kinds that applied after the handler
  unsigned Freed = 0;       // the kinds whose object the handler freed
  bool FreesOther = false;  // the handler freed something
  int Looks = 0;
};

struct TCheckState {
  std::size_t (*BlockSize)(const void*) = nullptr;
  SRWLOCK Lock = SRWLOCK_INIT;
  TPlainMap<std::uintptr_t, TObject*> Objects;
  // Objects whose Free began and whose memory has not gone: a thread that
  // frees itself once it ends, an object whose Destroy runs.
  TPlainMap<std::uintptr_t, bool> FreeRunning;
  TPlainMap<TSiteKey, TSeenPlace> Seen;
  TPlainMap<TPathKey, TSeenPath> Paths;
  TPlainMap<TPlainString, TFaultPlace> Faults;
  TPlainString Test;
  TPlainMap<TPathKey, TTestPlace> TestPlaces;
  TPlainMap<TSiteKey, int> TestCalls;
  DWORD MainThread = 0;
};

TCheckState* gCheck = nullptr;

// How many frames name the way a call was reached (the whole chain of the
// library's frames from the test's code to the call, in any test there
// is), and in how many calls of a place a test looks for its ways.
constexpr int kPathFrames = 100;
constexpr int kPathCallsPerTest = 24;

class TCheckLock {
 public:
  explicit TCheckLock(TCheckState* S) : FState(S) { AcquireSRWLockExclusive(&S->Lock); }
  ~TCheckLock() { ReleaseSRWLockExclusive(&FState->Lock); }
  TCheckLock(const TCheckLock&) = delete;
  TCheckLock& operator=(const TCheckLock&) = delete;

 private:
  TCheckState* FState;
};

const void* StartOf(TObject* Object) { return dynamic_cast<const void*>(Object); }

// Under the lock: the live object whose heap block holds Address (the
// nearest below it; objects held by value inside another start no block
// and are passed over), or nullptr.
TObject* ObjectHolding(TCheckState* S, const void* Address) {
  const auto at = reinterpret_cast<std::uintptr_t>(Address);
  auto it = S->Objects.upper_bound(at);
  for (int tries = 0; tries < 64 && it != S->Objects.begin(); ++tries) {
    --it;
    const void* start = StartOf(it->second);
    const std::size_t size = S->BlockSize(start);
    const auto from = reinterpret_cast<std::uintptr_t>(start);
    if (size && at >= from && at < from + size) return it->second;
    if (size && at >= from + size) break;  // a whole block lies between
  }
  return nullptr;
}

// The component that an object is or belongs to through its owners (a
// control's lines, a list view's items), or nullptr.
TComponent* ComponentOf(TObject* Object) {
  if (!Object) return nullptr;
  if (auto* c = dynamic_cast<TComponent*>(Object)) return c;
  if (auto* p = dynamic_cast<TPersistent*>(Object)) return OwningComponent(p);
  return nullptr;
}

// Under the lock: the live object other than Object whose block holds a
// pointer into Object's block (a font held by its control, a thread by
// its service), components first; nullptr for none.
TObject* HolderOf(TCheckState* S, TObject* Object) {
  const auto from = reinterpret_cast<std::uintptr_t>(StartOf(Object));
  const std::size_t size = S->BlockSize(StartOf(Object));
  if (!size) return nullptr;
  TObject* found = nullptr;
  for (auto& [address, other] : S->Objects) {
    if (other == Object) continue;
    const void* start = StartOf(other);
    const std::size_t otherSize = S->BlockSize(start);
    if (!otherSize) continue;
    const auto* words = static_cast<const std::uintptr_t*>(start);
    for (std::size_t i = 0; i < otherSize / sizeof(std::uintptr_t); ++i) {
      if (words[i] >= from && words[i] < from + size) {
        if (dynamic_cast<TComponent*>(other)) return other;
        if (!found) found = other;
        break;
      }
    }
  }
  return found;
}

// Whether freeing Component frees Control with it (Control itself, or a
// component it is owned or held by, at any depth).
bool FreedWith(TComponent* Control, TComponent* Component) {
  TComponent* pending[64];
  int count = 0;
  pending[count++] = Control;
  for (int seen = 0; seen < 4096 && count > 0; ++seen) {
    TComponent* c = pending[--count];
    if (c == Component) return true;
    if (count < 62) {
      if (TComponent* o = c->Owner()) pending[count++] = o;
      if (TComponent* p = c->GetParentComponent()) pending[count++] = p;
    }
  }
  return false;
}

TPlainString Narrow(const String& Text) {
  TPlainString out;
  for (wchar_t ch : Text) out += ch < 128 ? static_cast<char>(ch) : '?';
  return out;
}

TPlainString PlainPlace(const char* File, unsigned Line) {
  // From the project's top folder on, whatever folder it was built in:
  // the first of them in the path.
  const char* first = nullptr;
  for (const char* top : {"/base/", "/net/", "/ui/", "/update/", "/app/", "/tests/", "/bench/", "/tools/"}) {
    const char* p = std::strstr(File, top);
    if (p && (!first || p < first)) first = p;
  }
  if (first) File = first + 1;
  char line[16];
  std::snprintf(line, sizeof line, ":%u", Line);
  return TPlainString(File) + line;
}

// The top of what Component lies in: the root of its parents (a form, a
// menu), and when that is no form, its top owner below the application.
TComponent* TopOf(TComponent* Component) {
  TComponent* root = Component;
  for (int depth = 0; depth < 256; ++depth) {
    TComponent* p = root->GetParentComponent();
    if (!p) break;
    root = p;
  }
  if (dynamic_cast<TCustomForm*>(root)) return root;
  for (int depth = 0; depth < 256; ++depth) {
    TComponent* o = root->Owner();
    if (!o || o == Application || o == Screen) break;
    root = o;
  }
  return root;
}

// The control next to Component in its parent's list of controls, the one
// before it (Step -1) or after it (1); nullptr for none.
TComponent* NeighbourOf(TComponent* Component, int Step) {
  auto* control = dynamic_cast<TControl*>(Component);
  TWinControl* parent = control ? control->Parent() : nullptr;
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (parent->Controls(i) == control) {
      const int at = i + Step;
      return at >= 0 && at < parent->ControlCount() ? parent->Controls(at) : nullptr;
    }
  return nullptr;
}

// Whether Object is an item that a collection or a list holds (and so
// one that a handler may free from its owner): a collection's item in its
// collection, a list view's row in its list. Components are never items
// here (their events are their own or their owner's).
bool OwnedItem(TObject* Object) {
  if (dynamic_cast<TComponent*>(Object)) return false;
  if (auto* item = dynamic_cast<TCollectionItem*>(Object)) return item->Collection() != nullptr;
  if (auto* row = dynamic_cast<TListItem*>(Object)) return row->Owner() && row->Owner()->IndexOf(row) >= 0;
  return false;
}

struct TCallSeen;
TCallSeen* CallSeen(const void* Event) noexcept;
// The objects a call handed its handler (Handed), as they were handed, and
// the integral arguments' values.
const TObject* const* HandedTo(const TCallSeen* Seen, unsigned& Count, const long long*& Integers) noexcept;

// Under the lock: whether Object lives and is not being freed (a
// component's Free begun, or its destruction).
bool LivesLocked(TCheckState* S, const TObject* Object) {
  auto it = S->Objects.find(reinterpret_cast<std::uintptr_t>(Object));
  if (it == S->Objects.end() || it->second->Destroyed()) return false;
  auto* c = dynamic_cast<TComponent*>(it->second);
  return !c || !(c->IsDestroying() || c->FreeBegun());
}

int RowCount(TObject* Rows) { return static_cast<TListItems*>(Rows)->Count(); }
TObject* RowAt(TObject* Rows, int Index) { return static_cast<TListItems*>(Rows)->Item(Index); }
int CollectionCount(TObject* Items) { return static_cast<TCollection*>(Items)->Count(); }
TObject* CollectionAt(TObject* Items, int Index) { return static_cast<TCollection*>(Items)->Items(Index); }

// The owner of an item that a handler was handed: a row's list, a
// collection's item's collection.
neighbours::TOwner OwnerOfItem(TObject* Item) {
  if (auto* row = dynamic_cast<TListItem*>(Item))
    return {row->ListView() ? static_cast<TObject*>(row->ListView()) : row->Owner(), row->Owner(), &RowCount,
            &RowAt, "row"};
  if (auto* item = dynamic_cast<TCollectionItem*>(Item))
    return {item->Collection(), item->Collection(), &CollectionCount, &CollectionAt,
            dynamic_cast<TListColumn*>(Item) ? "column" : "item"};
  return {};
}

// Under the lock: the item at an index that the call of Event handed its
// handler, by the table of index events (IndexEvents.h): the first whose
// index names a live item of the event's object, when that object is not
// being freed. Any: whether an index was handed at all.
TObject* IndexedItemLocked(TCheckState* S, const void* Event, const long long* Integers, unsigned Count, bool& Any,
                           neighbours::TOwner* Owner) {
  if (!Integers) return nullptr;
  TObject* sender = ObjectHolding(S, Event);
  if (!sender) return nullptr;
  const index_events::TEntry* entries[8];
  const std::size_t n = index_events::EntriesOf(sender, Event, entries, 8);
  for (std::size_t e = 0; e < n; ++e) {
    if (entries[e]->Argument >= Count) continue;
    Any = true;
    if (!LivesLocked(S, sender)) return nullptr;
    const long long index = Integers[entries[e]->Argument];
    if (index < 0 || index >= entries[e]->Count(sender)) continue;
    TObject* item = entries[e]->At(sender, static_cast<int>(index));
    if (!item || !LivesLocked(S, item)) continue;
    if (Owner) *Owner = {sender, sender, entries[e]->Count, entries[e]->At, entries[e]->Kind};
    return item;
  }
  return nullptr;
}

// Under the lock: the first item among what the call under way of Event
// handed its handler that still lives in its owner, and whose owner is
// not being freed; else the item at the first index it handed that names
// one (IndexedItemLocked). Owner, when given, learns the item's owner.
TObject* HandedItemLocked(TCheckState* S, const void* Event, std::string& Why, neighbours::TOwner* Owner = nullptr) {
  const TCallSeen* seen = CallSeen(Event);
  unsigned count = 0;
  const long long* integers = nullptr;
  const TObject* const* handed = seen ? HandedTo(seen, count, integers) : nullptr;
  bool any = false;
  for (unsigned i = 0; i < count; ++i) {
    if (!handed[i]) continue;
    auto it = S->Objects.find(reinterpret_cast<std::uintptr_t>(handed[i]));
    if (it == S->Objects.end()) continue;
    TObject* object = it->second;
    if (object->Destroyed() || !OwnedItem(object)) continue;
    any = true;
    auto* row = dynamic_cast<TListItem*>(object);
    TComponent* owner = row ? row->ListView() : ComponentOf(object);
    if (owner && (owner->IsDestroying() || owner->FreeBegun())) continue;
    Why = Narrow(object->ClassName());
    if (Owner) *Owner = OwnerOfItem(object);
    return object;
  }
  if (TObject* item = IndexedItemLocked(S, Event, integers, count, any, Owner)) {
    Why = Narrow(item->ClassName()) + " at an index";
    return item;
  }
  Why = any ? "its item's owner is being freed, or no index names an item" : "no item handed";
  return nullptr;
}

TObject* FreeTargetLocked(TCheckState* S, const void* Event, TFreeKind Kind, std::string& Why,
                          neighbours::TOwner* Owner = nullptr) {
  if (GetCurrentThreadId() != S->MainThread) {
    Why = "a call on another thread";
    return nullptr;
  }
  if (Kind == TFreeKind::Item) return HandedItemLocked(S, Event, Why, Owner);
  TObject* object = ObjectHolding(S, Event);
  if (!object) {
    Why = "no object's block holds the event";
    return nullptr;
  }
  TComponent* component = ComponentOf(object);
  const TObject* const eventHolder = object;
  for (int depth = 0; !component && depth < 4; ++depth) {
    TObject* holder = HolderOf(S, object);
    if (!holder) break;
    object = holder;
    component = ComponentOf(holder);
  }
  if (!component) {
    // An object that no component holds: the program's own, the one whose
    // event it is. The objects the walk passed through may be its own parts
    // (a collection's items point back to it), never its holders.
    if (Kind != TFreeKind::Component) {
      Why = "an object of the program's own";
      return nullptr;
    }
    object = const_cast<TObject*>(eventHolder);
    if (S->FreeRunning.count(reinterpret_cast<std::uintptr_t>(object))) {
      Why = "being freed already";
      return nullptr;
    }
    Why = "the program's own " + std::string(Narrow(object->ClassName()));
    return object;
  }
  TComponent* target = component;
  if (Kind == TFreeKind::Parent) {
    target = component->GetParentComponent();
  } else if (Kind == TFreeKind::Form) {
    target = TopOf(component);
    if (target == component || target == component->GetParentComponent()) target = nullptr;
  } else if (Kind == TFreeKind::Before || Kind == TFreeKind::After) {
    target = NeighbourOf(component, Kind == TFreeKind::Before ? -1 : 1);
  }
  if (!target) {
    Why = "none of that kind";
    return nullptr;
  }
  if (target->IsDestroying()) {
    Why = "being freed already";
    return nullptr;
  }
  if (target == Application || target == Screen) {
    Why = "the application";
    return nullptr;
  }
  Why = Narrow(target->ClassName());
  return target;
}

// ---------------------------------------------------------------------------
// The hooks

void NoteCall(const void* Event, const std::source_location& Site, std::uintptr_t Code) noexcept;
std::uintptr_t HandlerCodeOf(const void* Event) noexcept;
std::uintptr_t FunctionCodeOf(const void* Function) noexcept;

void ObjectMade(TObject* Object) noexcept {
  TCheckState* s = gCheck;
  TCheckLock lock(s);
  try {
    s->Objects[reinterpret_cast<std::uintptr_t>(Object)] = Object;
  } catch (...) {
  }
}

void ObjectGone(TObject* Object) noexcept {
  TCheckState* s = gCheck;
  TCheckLock lock(s);
  s->Objects.erase(reinterpret_cast<std::uintptr_t>(Object));
  s->FreeRunning.erase(reinterpret_cast<std::uintptr_t>(Object));
}

// Frees begun on this thread: a handler that freed anything shows in it.
thread_local unsigned long long tFreesBegun = 0;

void FreeBegun(TObject* Object) noexcept {
  ++tFreesBegun;
  if (TCheckState* s = gCheck) {
    TCheckLock lock(s);
    try {
      s->FreeRunning[reinterpret_cast<std::uintptr_t>(Object)] = true;
    } catch (...) {
    }
  }
  program_way::FreeBegun(Object);
}

void CheckCall(TCheckState* s, const void* Event, const std::source_location& Site, bool LastAct) {
  TCheckLock lock(s);
  TComponent* owner = ComponentOf(ObjectHolding(s, Event));
  TSeenPlace& seen = s->Seen[TSiteKey(Site.file_name(), Site.line())];
  if (seen.Function.empty()) seen.Function = Site.function_name();
  if (!owner) {
    // Not a component's event: recorded, not checked.
    seen.Shapes |= 1u << static_cast<unsigned>(TShape::Object);
    return;
  }
  TShape shape = TShape::LastAct;
  TPlainString frame;
  if (!LastAct) {
    // The events of a component being freed run in its teardown.
    if (owner->IsDestroying()) return;
    const dispatch_frames::TFrameView f = dispatch_frames::Innermost();
    if (!f.Exists)
      frame = "no frame";
    else if (!f.Control)
      frame = "a boundary frame";
    else if (f.Released)
      frame = "a frame of a control that is gone";
    else {
      frame = "a frame of " + Narrow(f.Control->ClassName());
      if (f.Handlers > 0) frame += " with a handler running on it";
      if (f.BornDying || f.Control->IsDestroying()) frame += " that is being freed";
      if (f.FreeRunning) frame += " while a Free runs";
    }
    const bool covered = f.Exists && f.Control && !f.Released && f.Handlers == 0 && !f.BornDying &&
                         !f.Control->IsDestroying() && !f.FreeRunning && FreedWith(f.Control, owner);
    shape = covered ? (f.Own ? TShape::OwnFrame : TShape::InFrame) : TShape::Uncovered;
  }
  seen.Shapes |= 1u << static_cast<unsigned>(shape);
  if (shape == TShape::Uncovered) {
    TFaultPlace& fault = s->Faults[PlainPlace(Site.file_name(), Site.line())];
    fault.Function = Site.function_name();
    fault.Component = Narrow(owner->ClassName());
    fault.Frame = frame;
  }
}

void Called(const void* Event, const std::source_location& Site, bool LastAct) noexcept {
  TUncounted uncounted;
  // In a sweep only the way matters (the check runs in the tests).
  if (!sweep::Active()) {
    try {
      CheckCall(gCheck, Event, Site, LastAct);
    } catch (...) {
    }
  }
  NoteCall(Event, Site, HandlerCodeOf(Event));
}

// A door (ProgramDoor, TDoorCall): checked and noted as an event's call.
// One with no function (a virtual method's end, where a program's override
// runs) is its method's last act, and its code is unknown: any program's.
void DoorCalled(const void* Door, const void* Function, const std::source_location& Site) noexcept {
  TUncounted uncounted;
  if (!sweep::Active()) {
    try {
      CheckCall(gCheck, Door, Site, Function == nullptr);
    } catch (...) {
    }
  }
  NoteCall(Door, Site, Function ? FunctionCodeOf(Function) : 0);
}

// The main program's code: from its start to its end in memory.
std::pair<std::uintptr_t, std::uintptr_t> MainImage() noexcept {
  static const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
  static const std::uintptr_t end = [] {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return base + nt->OptionalHeader.SizeOfImage;
  }();
  return {base, end};
}

// The code that runs an event's handler: the invoker of the callable that
// the event holds (a shared pointer to a std::function, whose last word
// is its invoker), as an offset into the main program, or 0. It tells whose
// the handler is: a program's, or one of the library's own links (a
// control's handler of its font's change), made in the library's code.
// The code of a std::function's target as above: its invoker, the last
// word of the function.
std::uintptr_t FunctionCodeOf(const void* Function) noexcept {
  struct TFunctionShape {
    void* Data[2];
    void* Manager;
    void* Invoker;
  };
  static_assert(sizeof(TFunctionShape) == sizeof(std::function<void()>));
  if (!Function) return 0;
  const TFunctionShape* shape = static_cast<const TFunctionShape*>(Function);
  const auto at = reinterpret_cast<std::uintptr_t>(shape->Invoker);
  const auto [base, end] = MainImage();
  return at >= base && at < end ? at - base : 0;
}

std::uintptr_t HandlerCodeOf(const void* Event) noexcept {
  const void* function = nullptr;
  std::memcpy(&function, Event, sizeof function);
  return FunctionCodeOf(function);
}

// The handed objects kept with a call: an event has a few arguments.
constexpr unsigned kHanded = 8;

// The calls whose handlers run on this thread, by their event: taken when
// a handler is about to run (the event may be freed with its component by
// the time the handler returns), read when it returned. They nest as the
// calls do, outermost first, each with the place on the stack where it was
// noted: a call noted at or above an earlier one's place comes after that
// one ended (a handler that raised ends so too), and the return of a call
// ends those noted inside it. So a handler that makes many calls of its own
// (the first popup of a menu draws its pictures) loses no call that runs it.
struct TCallSeen {
  const void* Event;
  std::uintptr_t Stack;  // where on the stack the call was noted
  std::uintptr_t Code;   // the handler's code (HandlerCodeOf)
  // The way: the code addresses of the frames that ran the call, from the
  // method that called the event outward (those of the main program as
  // offsets into it, others as 0), taken before the handler runs.
  unsigned Depth;
  std::uint32_t Path[kPathFrames];
  // For the record: whether its kinds are looked at, what each kind would
  // free before the handler ran, and the frees begun until then.
  bool Look;
  TObject* Before[kFreeKinds];
  unsigned long long Frees;
  // What the handler was handed (the hook Handed), the first kHanded, and
  // the integral arguments' values (HasIntegers: the hook told them).
  unsigned HandedCount;
  const TObject* Handed[kHanded];
  bool HasIntegers;
  long long Integers[kHanded];
};
constexpr unsigned kCallsSeen = 128;
thread_local TCallSeen tCalls[kCallsSeen];
thread_local unsigned tCallCount = 0;
// Where a call nested deeper than that goes: not seen.
thread_local TCallSeen tCallTooDeep;

// The call of Event under way, the innermost; nullptr when none is seen.
TCallSeen* CallSeen(const void* Event) noexcept {
  for (unsigned i = tCallCount; i-- > 0;)
    if (tCalls[i].Event == Event) return &tCalls[i];
  return nullptr;
}

const TObject* const* HandedTo(const TCallSeen* Seen, unsigned& Count, const long long*& Integers) noexcept {
  Count = Seen->HandedCount;
  Integers = Seen->HasIntegers ? Seen->Integers : nullptr;
  return Seen->Handed;
}

// A new call, noted at Stack: the calls noted at that place or deeper on
// the stack have ended.
TCallSeen& NewCallSeen(std::uintptr_t Stack) noexcept {
  while (tCallCount && tCalls[tCallCount - 1].Stack <= Stack) --tCallCount;
  TCallSeen& seen = tCallCount < kCallsSeen ? tCalls[tCallCount++] : tCallTooDeep;
  seen.Stack = Stack;
  return seen;
}

// The call Seen returned: it and those noted inside it have ended.
void CallEnded(TCallSeen* Seen) noexcept {
  if (Seen >= tCalls && Seen < tCalls + tCallCount) tCallCount = static_cast<unsigned>(Seen - tCalls);
}

// Takes the way of the call being made. The frames skipped are this
// function's, NoteCall's, the hook's and the event call's start: the way
// begins in the event's call (or the method, where that is inlined). The
// walk goes on where the system called back into the program (a window
// procedure that a call of the library's entered), through the system's
// frames to the library's code that called it (StackWalk.h).
__attribute__((noinline)) unsigned TakePath(std::uint32_t* Out) noexcept {
  constexpr int kSkip = 4;
  stack_walk::TFrame frames[kPathFrames + kSkip];
  CONTEXT context{};
  RtlCaptureContext(&context);
  const int n = stack_walk::Walk(context, frames, kPathFrames + kSkip);
  const auto [base, end] = MainImage();
  unsigned count = 0;
  for (int i = kSkip; i < n; ++i) {
    const auto at = static_cast<std::uintptr_t>(frames[i].Pc);
    Out[count++] = at >= base && at < end ? static_cast<std::uint32_t>(at - base) : 0;
  }
  return count;
}

TPlainString PathText(const TCallSeen& Seen) {
  TPlainString key;
  char part[16];
  for (unsigned i = 0; i < Seen.Depth; ++i) {
    std::snprintf(part, sizeof part, i ? ".%x" : "%x", Seen.Path[i]);
    key += part;
  }
  return key;
}

// The way and whose handler ran: the path, ">" and the handler's code.
TPlainString WayText(const TCallSeen& Seen) {
  char handler[24];
  std::snprintf(handler, sizeof handler, ">%llx", static_cast<unsigned long long>(Seen.Code));
  return PathText(Seen) + handler;
}

// A call is about to run its handler: its way and handler are noted (in
// a sweep only at the place swept), and in a record of the first calls of
// a place in a test, what each kind of free would free before it runs.
__attribute__((noinline)) void NoteCall(const void* Event, const std::source_location& Site,
                                        std::uintptr_t Code) noexcept {
  TCallSeen& seen = NewCallSeen(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
  seen.Event = Event;
  seen.Code = Code;
  seen.Depth = 0;
  seen.Look = false;
  seen.HandedCount = 0;
  seen.HasIntegers = false;
  if (sweep::Active()) {
    if (sweep::Wants(Site.line())) seen.Depth = TakePath(seen.Path);
    return;
  }
  TCheckState* s = gCheck;
  if (GetCurrentThreadId() != s->MainThread) return;
  try {
    {
      // The ways of a place are looked for in its first calls of a test:
      // taking them costs, and a place that runs often (a paint) would
      // slow the test down.
      TCheckLock lock(s);
      if (s->Test.empty() || ++s->TestCalls[TSiteKey(Site.file_name(), Site.line())] > kPathCallsPerTest) return;
    }
    seen.Depth = TakePath(seen.Path);
    const TPathKey key(TSiteKey(Site.file_name(), Site.line()), WayText(seen));
    TCheckLock lock(s);
    TTestPlace& place = s->TestPlaces[key];
    // Looked at a few times a test: the first calls tell nearly always.
    if (place.Looks >= 4) return;
    ++place.Looks;
    seen.Look = true;
    seen.Frees = tFreesBegun;
    std::string why;
    // The item comes with the hook Handed, right after.
    for (int k = 0; k < kFreeKinds; ++k)
      seen.Before[k] = k == static_cast<int>(TFreeKind::Item)
                           ? nullptr
                           : FreeTargetLocked(s, Event, static_cast<TFreeKind>(k), why);
  } catch (...) {
  }
}

// What the call about to run its handler hands it: kept with the call, and
// in a record, the item that the item kind would free before it runs.
void Handed(const void* Event, const TObject* const* Objects, const long long* Integers,
            std::size_t Count) noexcept {
  TUncounted uncounted;
  TCallSeen* seen = CallSeen(Event);
  if (!seen) return;
  seen->HandedCount = static_cast<unsigned>(std::min<std::size_t>(Count, kHanded));
  std::copy(Objects, Objects + seen->HandedCount, seen->Handed);
  seen->HasIntegers = Integers != nullptr;
  if (Integers) std::copy(Integers, Integers + seen->HandedCount, seen->Integers);
  if (!seen->Look) return;
  try {
    TCheckState* s = gCheck;
    TCheckLock lock(s);
    std::string why;
    seen->Before[static_cast<int>(TFreeKind::Item)] = HandedItemLocked(s, Event, why);
  } catch (...) {
  }
}

// Under the lock: whether Object, which was live, has been freed (its
// memory gone, or its freeing begun).
bool FreedSince(TCheckState* S, TObject* Object) {
  auto it = S->Objects.find(reinterpret_cast<std::uintptr_t>(Object));
  if (it == S->Objects.end() || it->second != Object) return true;
  if (Object->Destroyed()) return true;
  auto* c = dynamic_cast<TComponent*>(Object);
  return c && (c->IsDestroying() || c->FreeBegun());
}

// After the handler: the kinds of free that would apply here, for the
// record of the running test; in a sweep, the free itself.
void Returned(const void* Event, const std::source_location& Site) {
  TUncounted uncounted;
  TCallSeen* seen = CallSeen(Event);
  struct TEnd {
    TCallSeen* Seen;
    ~TEnd() { CallEnded(Seen); }
  } end{seen};
  if (sweep::Active()) {
    if (seen && seen->Depth && sweep::Wants(Site.line())) {
      TPlainString way = WayText(*seen);
      sweep::AtReturn(Event, Site.file_name(), Site.line(), std::string(way.begin(), way.end()));
    }
    return;
  }
  if (!seen || !seen->Look) return;
  seen->Look = false;
  TCheckState* s = gCheck;
  try {
    const TPathKey key(TSiteKey(Site.file_name(), Site.line()), WayText(*seen));
    TCheckLock lock(s);
    if (s->Test.empty()) return;
    TTestPlace& place = s->TestPlaces[key];
    if (tFreesBegun != seen->Frees) place.FreesOther = true;
    std::string why;
    for (int k = 0; k < kFreeKinds; ++k) {
      // A handler that freed what this kind would free tells nothing of
      // what its caller does after a free: the test is never swept there.
      if (seen->Before[k] && FreedSince(s, seen->Before[k])) {
        place.Freed |= 1u << k;
        continue;
      }
      if (!(place.Kinds & (1u << k)) && FreeTargetLocked(s, Event, static_cast<TFreeKind>(k), why))
        place.Kinds |= 1u << k;
    }
  } catch (...) {
  }
}

const event_calls::THooks gHooks{&ObjectMade, &ObjectGone, &Called,  &Returned,    &FreeBegun, &program_way::Refused,
                                 &program_way::Returning, &Handed, &DoorCalled};

}  // namespace

const char* FreeKindName(TFreeKind Kind) {
  switch (Kind) {
    case TFreeKind::Component: return "component";
    case TFreeKind::Parent: return "parent";
    case TFreeKind::Form: return "form";
    case TFreeKind::Before: return "before";
    case TFreeKind::After: return "after";
    case TFreeKind::Item: return "item";
  }
  return "?";
}

bool FreeKindByName(const std::string& Name, TFreeKind& Kind) {
  for (int k = 0; k < kFreeKinds; ++k)
    if (Name == FreeKindName(static_cast<TFreeKind>(k))) {
      Kind = static_cast<TFreeKind>(k);
      return true;
    }
  return false;
}

void Start(std::size_t (*BlockSize)(const void* Start)) {
  if (gCheck) return;
  void* room = HeapAlloc(GetProcessHeap(), 0, sizeof(TCheckState));
  if (!room) throw std::bad_alloc();
  auto* state = new (room) TCheckState;
  state->BlockSize = BlockSize;
  state->MainThread = GetCurrentThreadId();
  gCheck = state;
  event_calls::SetHooks(&gHooks);
}

bool Started() { return gCheck != nullptr; }

std::vector<TFault> TakeFaults() {
  std::vector<TFault> out;
  TCheckState* s = gCheck;
  if (!s) return out;
  TPlainMap<TPlainString, TFaultPlace> faults;
  {
    TCheckLock lock(s);
    faults.swap(s->Faults);
  }
  for (auto& [place, f] : faults)
    out.push_back(TFault{std::string(place.begin(), place.end()), std::string(f.Function.begin(), f.Function.end()),
                         std::string(f.Component.begin(), f.Component.end()),
                         std::string(f.Frame.begin(), f.Frame.end())});
  return out;
}

void BeginTest(const std::string& Name) {
  TCheckState* s = gCheck;
  if (!s) return;
  TCheckLock lock(s);
  s->Test.assign(Name.begin(), Name.end());
  s->TestPlaces.clear();
  s->TestCalls.clear();
}

void EndTest(long long) {
  TCheckState* s = gCheck;
  if (!s) return;
  TCheckLock lock(s);
  for (auto& [key, place] : s->TestPlaces) {
    TSeenPath& seen = s->Paths[key];
    for (int k = 0; k < kFreeKinds; ++k) {
      int rank = -1;
      if (place.Freed & (1u << k))
        rank = 2;
      else if (place.Kinds & (1u << k))
        rank = place.FreesOther ? 1 : 0;
      if (rank < 0) continue;
      TBest& best = seen.Best[k];
      if (best.Rank < 0 || rank < best.Rank || (rank == best.Rank && s->Test < best.Test)) {
        best.Test = s->Test;
        best.Rank = rank;
      }
    }
  }
  s->TestPlaces.clear();
  s->TestCalls.clear();
  s->Test.clear();
}

void WriteSites(const char* File) {
  TCheckState* s = gCheck;
  if (!s || !File || !*File) return;
  // Merged by the place's text: a header's calls come from many sources.
  TPlainMap<TPlainString, TSeenPlace> places;
  TPlainMap<std::pair<TPlainString, TPlainString>, TSeenPath> paths;
  {
    TCheckLock lock(s);
    for (auto& [key, seen] : s->Seen) {
      TSeenPlace& p = places[PlainPlace(key.first, key.second)];
      if (p.Function.empty()) p.Function = seen.Function;
      p.Shapes |= seen.Shapes;
    }
    for (auto& [key, seen] : s->Paths) {
      TSeenPath& p = paths[{PlainPlace(key.first.first, key.first.second), key.second}];
      for (int k = 0; k < kFreeKinds; ++k) {
        const TBest& b = seen.Best[k];
        if (b.Rank >= 0 && (p.Best[k].Rank < 0 || b.Rank < p.Best[k].Rank ||
                            (b.Rank == p.Best[k].Rank && b.Test < p.Best[k].Test)))
          p.Best[k] = b;
      }
    }
  }
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  FILE* out = std::fopen(File, "a");
  if (!out) return;
  auto line = [&](const TPlainString& place, const TSeenPlace& seen, const char* path, const TSeenPath* best) {
    std::fprintf(out, "%s\t%u\t%s\t%s\t%s", place.c_str(), seen.Shapes, seen.Function.c_str(), program, path);
    for (int k = 0; k < kFreeKinds; ++k) {
      const bool has = best && best->Best[k].Rank >= 0;
      std::fprintf(out, "\t%s\t%d", has ? best->Best[k].Test.c_str() : "-", has ? best->Best[k].Rank : 0);
    }
    std::fprintf(out, "\n");
  };
  for (auto& [place, seen] : places) {
    bool any = false;
    for (auto it = paths.lower_bound({place, TPlainString()}); it != paths.end() && it->first.first == place; ++it) {
      line(place, seen, it->first.second.c_str(), &it->second);
      any = true;
    }
    if (!any) line(place, seen, "-", nullptr);
  }
  std::fclose(out);
}

std::string PlaceOf(const char* File, unsigned Line) {
  TPlainString p = PlainPlace(File, Line);
  return std::string(p.begin(), p.end());
}

TObject* FreeTarget(const void* Event, TFreeKind Kind, std::string& Why, neighbours::TOwner* Owner) {
  TCheckState* s = gCheck;
  if (!s) return nullptr;
  TCheckLock lock(s);
  return FreeTargetLocked(s, Event, Kind, Why, Owner);
}

bool Lives(const TObject* Object) {
  TCheckState* s = gCheck;
  if (!s || !Object) return false;
  TCheckLock lock(s);
  return LivesLocked(s, Object);
}

}  // namespace event_check

void event_check::FreeAsAHandlerWould(TObject* Target) {
  if (auto* row = dynamic_cast<TListItem*>(Target)) {
    if (TListItems* list = row->Owner()) {
      const int at = list->IndexOf(row);
      if (at >= 0) {
        list->Delete(at);
        return;
      }
    }
  }
  Target->Free();
}
