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
#include "base/Object.h"
#include "tests/support/Sweep.h"

namespace event_check {
namespace {

// The check's own tables live on the process heap, outside operator new:
// they neither show in the test programs' allocation counts nor call back
// into their heap check.
template <class T>
struct TProcessHeapAllocator {
  using value_type = T;
  TProcessHeapAllocator() = default;
  template <class U>
  TProcessHeapAllocator(const TProcessHeapAllocator<U>&) noexcept {}
  T* allocate(std::size_t N) {
    void* p = HeapAlloc(GetProcessHeap(), 0, N * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* P, std::size_t) noexcept { HeapFree(GetProcessHeap(), 0, P); }
  template <class U>
  bool operator==(const TProcessHeapAllocator<U>&) const noexcept {
    return true;
  }
};

using TPlainString = std::basic_string<char, std::char_traits<char>, TProcessHeapAllocator<char>>;
template <class K, class V>
using TPlainMap = std::map<K, V, std::less<K>, TProcessHeapAllocator<std::pair<const K, V>>>;

// A place as the compiler names it: the file's text is the same pointer
// for every call from one source, so the tables key by it and merge the
// places by their text when they are written.
using TSiteKey = std::pair<const char*, unsigned>;
// A place with the way it was reached (CallPath).
using TPathKey = std::pair<TSiteKey, TPlainString>;

struct TBest {
  TPlainString Test;
  long long Ms = -1;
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
  unsigned Kinds = 0;
  int Looks = 0;
};

struct TCheckState {
  std::size_t (*BlockSize)(const void*) = nullptr;
  SRWLOCK Lock = SRWLOCK_INIT;
  TPlainMap<std::uintptr_t, TObject*> Objects;
  TPlainMap<TSiteKey, TSeenPlace> Seen;
  TPlainMap<TPathKey, TSeenPath> Paths;
  TPlainMap<TPlainString, TFaultPlace> Faults;
  TPlainString Test;
  TPlainMap<TPathKey, TTestPlace> TestPlaces;
  TPlainMap<TSiteKey, int> TestCalls;
  DWORD MainThread = 0;
};

TCheckState* gCheck = nullptr;

// How many frames name the way a call was reached, and in how many calls
// of a place a test looks for its ways.
constexpr int kPathFrames = 6;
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

TObject* FreeTargetLocked(TCheckState* S, const void* Event, TFreeKind Kind, std::string& Why) {
  if (GetCurrentThreadId() != S->MainThread) {
    Why = "a call on another thread";
    return nullptr;
  }
  TObject* object = ObjectHolding(S, Event);
  if (!object) {
    Why = "no object's block holds the event";
    return nullptr;
  }
  TComponent* component = ComponentOf(object);
  for (int depth = 0; !component && depth < 4; ++depth) {
    TObject* holder = HolderOf(S, object);
    if (!holder) break;
    object = holder;
    component = ComponentOf(holder);
  }
  if (!component) {
    // An object that no component holds: the program's own.
    if (Kind != TFreeKind::Component) {
      Why = "an object of the program's own";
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

void NoteHandler(const void* Event) noexcept;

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
}

void Called(const void* Event, const std::source_location& Site, bool LastAct) noexcept {
  TCheckState* s = gCheck;
  NoteHandler(Event);
  try {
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
      else {
        frame = "a frame of " + Narrow(f.Control->ClassName());
        if (f.Handlers > 0) frame += " with a handler running on it";
        if (f.BornDying || f.Control->IsDestroying()) frame += " that is being freed";
        if (f.FreeRunning) frame += " while a Free runs";
      }
      const bool covered = f.Exists && f.Control && f.Handlers == 0 && !f.BornDying &&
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
  } catch (...) {
  }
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

// The way a call was reached: the code addresses of the frames that ran
// it, from the method that called the event outward (those of the main
// program as offsets into it, others as 0). Taken at the same depth for
// the record and for the sweep.
__attribute__((noinline)) TPlainString CallPath() {
  void* frames[kPathFrames];
  // This function, the hook and the event call's end are no one's way.
  const USHORT n = RtlCaptureStackBackTrace(3, kPathFrames, frames, nullptr);
  const auto [base, end] = MainImage();
  TPlainString key;
  char part[24];
  for (USHORT i = 0; i < n; ++i) {
    const auto at = reinterpret_cast<std::uintptr_t>(frames[i]);
    std::snprintf(part, sizeof part, i ? ".%llx" : "%llx",
                  static_cast<unsigned long long>(at >= base && at < end ? at - base : 0));
    key += part;
  }
  return key;
}

// The code that runs an event's handler: the invoker of the callable that
// the event holds (a shared pointer to a std::function, whose last word
// is its invoker), as an offset into the main program, or 0. It tells whose
// the handler is: a program's, or one of the library's own links (a
// control's handler of its font's change), made in the library's code.
std::uintptr_t HandlerCodeOf(const void* Event) noexcept {
  struct TFunctionShape {
    void* Data[2];
    void* Manager;
    void* Invoker;
  };
  static_assert(sizeof(TFunctionShape) == sizeof(std::function<void()>));
  const void* function = nullptr;
  std::memcpy(&function, Event, sizeof function);
  if (!function) return 0;
  const TFunctionShape* shape = static_cast<const TFunctionShape*>(function);
  const auto at = reinterpret_cast<std::uintptr_t>(shape->Invoker);
  const auto [base, end] = MainImage();
  return at >= base && at < end ? at - base : 0;
}

// The handlers whose calls run on this thread, by their event: taken when
// a handler is about to run (the event may be freed with its component by
// the time the handler returns), read when it returned. A few at a time:
// calls nest only so deep before a handler returns.
struct THandlerSeen {
  const void* Event;
  std::uintptr_t Code;
};
thread_local THandlerSeen tHandlers[32];
thread_local unsigned tHandlerNext = 0;

void NoteHandler(const void* Event) noexcept {
  tHandlers[tHandlerNext++ % 32] = THandlerSeen{Event, HandlerCodeOf(Event)};
}

std::uintptr_t HandlerSeen(const void* Event) noexcept {
  for (unsigned i = 1; i <= 32; ++i) {
    const THandlerSeen& seen = tHandlers[(tHandlerNext - i) % 32];
    if (seen.Event == Event) return seen.Code;
  }
  return 0;
}

// The way a call was reached and whose handler ran: CallPath and the
// handler's code.
TPlainString WayOf(const void* Event, TPlainString Path) {
  char part[24];
  std::snprintf(part, sizeof part, ">%llx", static_cast<unsigned long long>(HandlerSeen(Event)));
  return Path + part;
}

// After the handler: the kinds of free that would apply here, for the
// record of the running test; in a sweep, the free itself.
void Returned(const void* Event, const std::source_location& Site) {
  if (sweep::Active()) {
    if (sweep::Wants(Site.line())) {
      TPlainString path = WayOf(Event, CallPath());
      sweep::AtReturn(Event, Site.file_name(), Site.line(), std::string(path.begin(), path.end()));
    }
    return;
  }
  TCheckState* s = gCheck;
  try {
    const TSiteKey site(Site.file_name(), Site.line());
    {
      // The ways of a place are looked for in its first calls of a test:
      // taking them costs, and a place that runs often (a paint) would slow
      // the test down.
      TCheckLock lock(s);
      if (s->Test.empty() || ++s->TestCalls[site] > kPathCallsPerTest) return;
    }
    TPlainString path = WayOf(Event, CallPath());
    TCheckLock lock(s);
    if (s->Test.empty()) return;
    TTestPlace& place = s->TestPlaces[TPathKey(site, path)];
    // Looked for a few times a test: the first calls tell nearly always.
    if (place.Kinds == (1u << kFreeKinds) - 1 || place.Looks >= 4) return;
    ++place.Looks;
    std::string why;
    for (int k = 0; k < kFreeKinds; ++k)
      if (!(place.Kinds & (1u << k)) && FreeTargetLocked(s, Event, static_cast<TFreeKind>(k), why))
        place.Kinds |= 1u << k;
  } catch (...) {
  }
}

const event_calls::THooks gHooks{&ObjectMade, &ObjectGone, &Called, &Returned};

}  // namespace

const char* FreeKindName(TFreeKind Kind) {
  switch (Kind) {
    case TFreeKind::Component: return "component";
    case TFreeKind::Parent: return "parent";
    case TFreeKind::Form: return "form";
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

void EndTest(long long Milliseconds) {
  TCheckState* s = gCheck;
  if (!s) return;
  TCheckLock lock(s);
  for (auto& [key, place] : s->TestPlaces) {
    TSeenPath& seen = s->Paths[key];
    for (int k = 0; k < kFreeKinds; ++k) {
      TBest& best = seen.Best[k];
      if ((place.Kinds & (1u << k)) && (best.Ms < 0 || Milliseconds < best.Ms)) {
        best.Test = s->Test;
        best.Ms = Milliseconds;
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
      for (int k = 0; k < kFreeKinds; ++k)
        if (seen.Best[k].Ms >= 0 && (p.Best[k].Ms < 0 || seen.Best[k].Ms < p.Best[k].Ms)) p.Best[k] = seen.Best[k];
    }
  }
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  FILE* out = std::fopen(File, "a");
  if (!out) return;
  auto line = [&](const TPlainString& place, const TSeenPlace& seen, const char* path, const TSeenPath* best) {
    std::fprintf(out, "%s\t%u\t%s\t%s\t%s", place.c_str(), seen.Shapes, seen.Function.c_str(), program, path);
    for (int k = 0; k < kFreeKinds; ++k) {
      const bool has = best && best->Best[k].Ms >= 0;
      std::fprintf(out, "\t%s\t%lld", has ? best->Best[k].Test.c_str() : "-", has ? best->Best[k].Ms : 0ll);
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

TObject* FreeTarget(const void* Event, TFreeKind Kind, std::string& Why) {
  TCheckState* s = gCheck;
  if (!s) return nullptr;
  TCheckLock lock(s);
  return FreeTargetLocked(s, Event, Kind, Why);
}

}  // namespace event_check
