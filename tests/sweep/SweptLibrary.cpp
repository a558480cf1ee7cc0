/*
 * Builds control methods that fire an event handler (OnPoke, OnEntry, OnEntryAt, OnSized) in many
 * different surroundings. Some methods touch the control, an entry or a neighbour after the call,
 * and some end at the call. Others re-check what survived through TFreeWatch or a collection
 * lookup, or reach the call through extra frames, inlined helpers, window procedures the system
 * enters, a worker thread or a posted message. Count fields record work done after a call.
 * gRemembered links PokeAndRemember to the message that TouchRememberedLater posts. FWindow is
 * made on first use by ResizeOwnWindow and released, with FPart, by Destroy.
 */
#include "tests/sweep/SweptLibrary.h"

#include <windows.h>

#include <thread>

#include "base/Object.h"

// The handler runs first, then Count is incremented, so the control is still used after the call.
void TSwept::PokeAndGoOn() {
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: GoesOn
  ++Count;
}

// Count changes before the call, so nothing of the control is touched once the handler has run.
void TSwept::PokeLast() {
  ++Count;
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: EndsThere
}

namespace {
// Counts Step calls across all controls; Run bumps it after Step returns without reading any
// member.
int gRuns = 0;

// Touches the control: code of its own, called last.
__attribute__((noinline)) void TouchLater(TSwept* Control) { ++Control->Count; }
}  // namespace

void TSwept::Run(const std::function<void()>& Step) {
  Step();
  ++gRuns;
}

void TSwept::PokeThenWorker() {
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Worker
  int seen = 0;
  // The worker reads Count after the handler has run; join keeps the by-reference `seen` alive
  // while the thread writes it.
  std::thread worker([this, &seen] { seen = Count; });
  worker.join();
  (void)seen;
}

// Stays a frame of its own below Middle, so the call sits two frames under OuterGoesOn and
// OuterEnds.
__attribute__((noinline)) void TSwept::Inner() {
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Deep
}

void TSwept::Middle() {
  Inner();
  asm volatile("");  // not a call in tail position: the frame stays
}

// Increments after Middle returns; OuterEnds increments before it and has nothing left to do
// afterwards.
void TSwept::OuterGoesOn() {
  Middle();
  ++Count;
}

void TSwept::OuterEnds() {
  ++Count;
  Middle();
  asm volatile("");
}

void TSwept::PokeWatchingPartner() {
  // The watch is taken before the handler, so Freed() can report a partner the handler freed; in
  // that case Count is left alone.
  TFreeWatch partner(Partner);
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Shared
  if (partner.Freed()) return;
  ++Count;
}

namespace {
// Puts Busy back on every way out, whether or not the control lives.
struct TBusy {
  TSwept* Control;
  // The destructor clears Busy when the lambda's scope ends, which happens after the handler
  // returns.
  explicit TBusy(TSwept* C) : Control(C) { Control->Busy = true; }
  ~TBusy() { Control->Busy = false; }
};
}  // namespace

void TSwept::PokeInFrameWithCleanUp() {
  // The handler is called plainly here, not through AsLastAct, and busy's destructor still writes
  // to the control afterwards.
  InDispatchFrame(this, [this] {
    TBusy busy(this);
    if (OnPoke) OnPoke(this);  // sweep place: InFrame
  });
}

void TSwept::PokeThenTouch() {
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Tail
  // TouchLater is noinline, so ++Count happens in its own frame, reached by a tail-position call
  // after the handler.
  TouchLater(this);
}

void TSweptThing::PokeAndGoOn() {
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: OwnThing
  ++Count;
}

namespace {
// The helper that both callers inline.
[[gnu::always_inline]] inline void PokeInlined(TSwept* Control) {
  // Forced inline, so this call ends up inside the bodies of both InlinedGoesOn and InlinedEnds.
  if (Control->OnPoke) Control->OnPoke.AsLastAct(Control);  // sweep place: Inlined
}
}  // namespace

void TSwept::InlinedGoesOn() {
  PokeInlined(this);
  ++Count;
}

void TSwept::InlinedEnds() {
  ++Count;
  PokeInlined(this);
  asm volatile("");
}

namespace {
// The window procedure of the control's own window: the system enters it.
LRESULT CALLBACK OwnWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // GWLP_USERDATA is set only after CreateWindowExW returns and is zeroed in Destroy, so messages
  // before or after that find null and fall to DefWindowProcW.
  auto* control = reinterpret_cast<TSwept*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (Msg == WM_SIZE && control && control->OnPoke) {
    control->OnPoke.AsLastAct(control);  // sweep place: OwnWindow
    return 0;
  }
  if (Msg == WM_WINDOWPOSCHANGED && control) {
    // DefWindowProcW turns WM_WINDOWPOSCHANGED into WM_SIZE, so the poke runs inside this call and
    // Count is bumped after it.
    const LRESULT result = DefWindowProcW(Window, Msg, WParam, LParam);
    ++control->Count;
    return result;
  }
  return DefWindowProcW(Window, Msg, WParam, LParam);
}
}  // namespace

void TSwept::ResizeOwnWindow() {
  if (!FWindow) {
    // The function-local static registers the class once per process, whichever control gets here
    // first.
    static const ATOM atom = [] {
      WNDCLASSW c{};
      c.lpfnWndProc = &OwnWindowProc;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = L"TSweptOwnWindow";
      return RegisterClassW(&c);
    }();
    FWindow = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"", WS_POPUP, 0, 0, 10,
                              10, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // Each call grows the window by 10 px per side, for example from 10x10 to 20x20, so the size
  // really changes and WM_SIZE follows.
  RECT r{};
  GetWindowRect(FWindow, &r);
  SetWindowPos(FWindow, nullptr, 0, 0, r.right - r.left + 10, r.bottom - r.top + 10,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TSwept::PokeThenNeighbour() {
  TControl* next = nullptr;
  // The neighbour is taken before the handler runs; the bound i + 1 < count keeps Controls(i + 1)
  // in range, and next stays null for the last control or when there is no parent.
  for (int i = 0; Parent() && i + 1 < Parent()->ControlCount(); ++i)
    if (Parent()->Controls(i) == this) next = Parent()->Controls(i + 1);
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Neighbour
  if (next) next->SetTag(next->Tag() + 1);
}

void TSwept::PokeTwice() {
  TDispatchBoundary boundary;
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Twice
  // OnPoke is read again from the control after the first handler has run.
  if (OnPoke) OnPoke.AsLastAct(this);
}

void TSwept::PokeThenPart() {
  TDispatchBoundary boundary;
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Part
  // Writes through FPart after the call; Destroy sets FPart to null.
  ++*FPart;
}

namespace {
// A raw pointer to the last control passed to PokeAndRemember; TouchWindowProc clears it after one
// use, so each post touches it at most once.
TSwept* gRemembered = nullptr;

LRESULT CALLBACK TouchWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_APP && gRemembered) {
    ++gRemembered->Count;
    gRemembered = nullptr;
    return 0;
  }
  return DefWindowProcW(Window, Msg, WParam, LParam);
}
}  // namespace

void TSwept::PokeAndRemember() {
  gRemembered = this;
  TDispatchBoundary boundary;
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Remembered
}

void TSwept::TouchRememberedLater() {
  // A message-only window (HWND_MESSAGE), made once per process together with its class.
  static const HWND window = [] {
    WNDCLASSW c{};
    c.lpfnWndProc = &TouchWindowProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"TSweptTouchWindow";
    RegisterClassW(&c);
    return CreateWindowExW(0, L"TSweptTouchWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }();
  // Only queues WM_APP; the touch happens when the thread's message loop dispatches it, not inside
  // this call.
  PostMessageW(window, WM_APP, 0, 0);
}

void TSwept::EntryAndGoOn(TSweptEntry* Entry) {
  if (OnEntry) OnEntry.AsLastAct(this, Entry);  // sweep place: EntryGoesOn
  ++Entry->Count;
}

void TSwept::EntryThenLookUp(TSweptEntry* Entry) {
  // The collection is taken before the handler; afterwards Entry is counted only if the collection
  // still lists that pointer.
  TCollection* entries = Entry->Collection();
  if (OnEntry) OnEntry.AsLastAct(this, Entry);  // sweep place: EntryLooksUp
  for (int i = 0; i < entries->Count(); ++i)
    if (entries->Items(i) == Entry) ++Entry->Count;
}

void TSweptEntries::IndexAndGoOn(int Index) {
  TSweptEntry* entry = Entry(Index);
  if (OnEntryAt) OnEntryAt.AsLastAct(this, Index);  // sweep place: IndexGoesOn
  ++entry->Count;
}

// Linear scan by pointer identity; an empty collection gives false.
bool TSweptEntries::Holds(const TSweptEntry* Entry) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i) == Entry) return true;
  return false;
}

void TSweptEntries::IndexThenLookUp(int Index) {
  TSweptEntry* entry = Entry(Index);
  if (OnEntryAt) OnEntryAt.AsLastAct(this, Index);  // sweep place: IndexLooksUp
  if (Holds(entry)) ++entry->Count;
}

void TSweptEntries::IndexThenRename(int Index) {
  if (OnEntryAt) OnEntryAt.AsLastAct(this, Index);  // sweep place: IndexRenames
  // Only Index < Count() is checked, and the entry now at Index may differ from the one there at
  // call time.
  if (Index < Count()) Entry(Index)->Name = L"renamed";
}

void TSweptEntries::IndexThenRenameLookedUp(int Index) {
  TSweptEntry* entry = Entry(Index);
  if (OnEntryAt) OnEntryAt.AsLastAct(this, Index);  // sweep place: IndexRenamesLookedUp
  if (Holds(entry)) entry->Name = L"renamed";
}

void TSwept::Entered(TSweptEntry* Entry) {
  ProgramDoor({this, Entry});  // sweep place: Door
}

void TSwept::DoorAndGoOn(TSweptEntry* Entry) {
  Entered(Entry);
  ++Count;
  ++Entry->Count;
}

void TSwept::DoorThenLookUp(TSweptEntry* Entry) {
  // Both the watch and the collection pointer are taken before Entered, so each can be checked
  // after the door returns.
  TFreeWatch self(this);
  TCollection* entries = Entry->Collection();
  Entered(Entry);
  if (self.Freed()) return;
  ++Count;
  for (int i = 0; i < entries->Count(); ++i)
    if (entries->Items(i) == Entry) ++Entry->Count;
}

// The user data is cleared before DestroyWindow, so messages sent while the window is destroyed
// find no control in OwnWindowProc.
void TSwept::Destroy() {
  FPart = nullptr;
  if (FWindow) {
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
    DestroyWindow(FWindow);
    FWindow = nullptr;
  }
  TGraphicControl::Destroy();
}

void TSweptWindow::WndProc(TMessage& Message) {
  // The base handling runs first; Sized follows for WM_SIZE.
  TWinControl::WndProc(Message);
  if (Message.Msg == WM_SIZE) Sized();
}

void TSweptWindow::Sized() {
  if (OnSized) OnSized.AsLastAct(this);  // sweep place: Sized
}

void TSweptWindow::SizedThenWindow() {
  TDispatchBoundary boundary;
  if (OnSized) OnSized.AsLastAct(this);  // sweep place: Window
  HandleNeeded();
}

void TSweptWindow::PerformAndGoOn() {
  // Perform goes through WindowProc, and Count is incremented once it returns.
  Perform(WM_USER, 0, 0);
  ++Count;
}

void TSweptWindow::PerformThenLookUp() {
  TFreeWatch self(this);
  Perform(WM_USER, 0, 0);
  if (self.Freed()) return;
  ++Count;
}

void TSweptWindow::ResizeAndGoOn() {
  // The WM_SIZE that SetWindowPos sends reaches WndProc, then Sized and OnSized, before Count is
  // incremented.
  SetWindowPos(Handle(), nullptr, 0, 0, Width() + 10, Height() + 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ++Count;
}
