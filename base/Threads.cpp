#include "base/Threads.h"
#include "base/SysUtils.h"

#include <deque>
#include <memory>
#include <mutex>

namespace {

DWORD gMainThreadID = 0;

// Where a worker's synchronized call stands. The worker first watches the
// state for a short while (the GUI thread usually answers within tens of
// microseconds) and only then blocks on its event; the GUI thread sets the
// event only for a worker that blocks. Under wine each event set and each
// wait is a call to the wineserver, and a blocked worker must be woken
// again before it can go on.
enum : LONG { kSyncWatching = 0, kSyncBlocked = 1, kSyncDone = 2 };

// The thread whose synchronized call the GUI thread is running now.
TThread* gServingThread = nullptr;

struct SyncRequest {
  std::function<void()> Method;
  TThread* Thread = nullptr;  // whose call it is (nullptr: none named)
  std::exception_ptr Error;
  HANDLE Done = nullptr;
  std::atomic<LONG> State{kSyncWatching};
};

// How long a worker watches for its call's end before it blocks.
constexpr LONGLONG kSyncWatchMicroseconds = 500;
// How long the GUI thread's idle wait watches the queue after it served a
// worker's call, before it blocks (a worker that calls again meanwhile
// finds it watching and neither sets the event nor posts a message).
constexpr LONGLONG kGuiWatchMicroseconds = 500;
std::atomic<LONGLONG> gGuiWatchMicroseconds{kGuiWatchMicroseconds};
// How long the idle wait serves calls that came while it watched, one after
// another, before it returns to the message loop to look at the messages.
constexpr LONGLONG kWatchedRunMicroseconds = 2000;

// A slim lock: held only for a few instructions, and, unlike the runtime's
// mutex, waited for without a call to the wineserver when it is contended.
struct TSyncLock {
  SRWLOCK Lock = SRWLOCK_INIT;
  void lock() { AcquireSRWLockExclusive(&Lock); }
  void unlock() { ReleaseSRWLockExclusive(&Lock); }
};

TSyncLock gSyncLock;
std::deque<SyncRequest*> gSyncQueue;
// Self-freeing threads that have finished, freed by the GUI thread; under
// gSyncLock.
std::deque<TThread*> gPendingFrees;
// Auto-reset: set when something was queued since the GUI thread last woke
// by it. Only the GUI thread waits for it.
HANDLE gSyncEvent = nullptr;
// Under gSyncLock: whether gSyncEvent is set (so that it is set only once
// for many calls queued, each setting a call to the system), and whether
// the GUI thread waits idle for it together with its messages, so that the
// event alone wakes it.
bool gSyncEventSet = false;
bool gIdleWaiting = false;
// Under gSyncLock: whether the GUI thread watches the queue after a served
// call (it finds what is queued without the event or a message).
bool gGuiWatching = false;
// Raised under gSyncLock whenever something is queued; the GUI thread's
// watch reads it without the lock.
std::atomic<unsigned> gQueuedCount{0};
// The GUI thread's own: when it last ended a worker's call (0: an idle wait
// has begun since, or it never served one).
LONGLONG gLastServed = 0;
// Under gSyncLock.
TSyncCounts gCounts;

HANDLE EnsureSyncEvent() {
  static std::once_flag once;
  std::call_once(once, [] { gSyncEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr); });
  return gSyncEvent;
}

// How the GUI thread is to learn that something was queued for it.
struct TSignal {
  bool SetEvent = false;  // the event is to be set (once the lock is left)
  bool Post = false;      // a wake-up message is needed as well
};

// Under gSyncLock, after something was queued for the GUI thread: whether
// the event must be set and whether the GUI thread must also be woken by a
// message (it is not waiting for the event, for example in a modal loop).
// The event is set after the lock is left (Wake): a GUI thread woken by it
// must not find the lock still held by the thread that woke it.
TSignal SignalQueued() {
  TSignal signal;
  gQueuedCount.fetch_add(1, std::memory_order_release);
  ++gCounts.Queued;
  if (gGuiWatching) {
    ++gCounts.TakenWhileWatching;
    return signal;
  }
  // A set event that the GUI thread has not yet taken wakes it all the same.
  if (!gSyncEventSet) {
    gSyncEventSet = true;
    signal.SetEvent = true;
    ++gCounts.EventsSet;
  }
  signal.Post = !gIdleWaiting;
  if (signal.Post) ++gCounts.WakeMessages;
  return signal;
}

// Under gSyncLock, as the GUI thread is about to run something it took from
// the queue while more is queued behind it: whatever runs may wait (a
// thread's Free, WaitFor, a modal loop, a message box), and the calls
// behind it may be what that wait needs. Some of them never had a signal
// (queued while the GUI thread watched, or while its idle wait's event was
// set already, which the idle wait has taken since), so they are signalled
// now: the event for the waits on it, a wake-up message for the loops that
// only look at messages.
TSignal SignalLeftQueued() {
  TSignal signal;
  if (gSyncQueue.empty() && gPendingFrees.empty()) return signal;
  if (!gSyncEventSet) {
    gSyncEventSet = true;
    signal.SetEvent = true;
    ++gCounts.EventsSet;
  }
  signal.Post = true;
  ++gCounts.WakeMessages;
  ++gCounts.LeftQueuedSignals;
  return signal;
}

// Outside gSyncLock: wakes the GUI thread as SignalQueued decided.
void Wake(const TSignal& Signal) {
  if (Signal.SetEvent) SetEvent(EnsureSyncEvent());
  if (Signal.Post && WakeMainThread) WakeMainThread();
}

LONGLONG Counter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

LONGLONG Ticks(LONGLONG Microseconds) {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  return frequency * Microseconds / 1000000;
}

// Watches until Seen() or the counter reaches Until, without a call to the
// system but a yield of the processor now and then; returns whether Seen().
template <class F>
bool WatchUntil(LONGLONG Until, F Seen) {
  for (unsigned pass = 1;; ++pass) {
    if (Seen()) return true;
    if (pass % 16 == 0) {
      // Another thread that wants this processor gets it.
      SwitchToThread();
      if (Counter() >= Until) return Seen();
    } else {
      YieldProcessor();
    }
  }
}

// The worker's side of a queued call: watches the call's state for a short
// while, then blocks on Event until the GUI thread sets it.
void AwaitDone(SyncRequest& Req, HANDLE Event) {
  if (WatchUntil(Counter() + Ticks(kSyncWatchMicroseconds),
                 [&] { return Req.State.load(std::memory_order_acquire) == kSyncDone; }))
    return;
  LONG expected = kSyncWatching;
  if (!Req.State.compare_exchange_strong(expected, kSyncBlocked, std::memory_order_acq_rel)) return;  // done meanwhile
  WaitForSingleObject(Event, INFINITE);
}

// The worker's own event that its synchronized call is done, made once per
// thread: a call per datagram need not make and close an event each time.
HANDLE DoneEvent() {
  struct TDoneEvent {
    HANDLE Handle = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ~TDoneEvent() {
      if (Handle) CloseHandle(Handle);
    }
  };
  static thread_local TDoneEvent done;
  return done.Handle;
}

}  // namespace

void (*WakeMainThread)() = nullptr;

DWORD MainThreadID() { return gMainThreadID; }
void SetMainThreadID(DWORD id) { gMainThreadID = id; }
HANDLE SyncEvent() { return EnsureSyncEvent(); }

bool CheckSynchronize() {
  if (GetCurrentThreadId() != gMainThreadID) return false;
  bool any = false;
  // Only what is queued now: a worker that calls again as soon as its call
  // ends would otherwise keep the GUI thread here for good, its messages
  // unread. A call queued meanwhile has woken the GUI thread as usual and
  // is served by the next round.
  size_t left;
  {
    std::lock_guard<TSyncLock> lock(gSyncLock);
    left = gSyncQueue.size() + gPendingFrees.size();
  }
  for (; left > 0; --left) {
    SyncRequest* req = nullptr;
    TThread* finished = nullptr;
    TSignal signal;
    {
      std::lock_guard<TSyncLock> lock(gSyncLock);
      if (!gPendingFrees.empty()) {
        finished = gPendingFrees.front();
        gPendingFrees.pop_front();
      } else if (gSyncQueue.empty()) {
        break;
      } else {
        req = gSyncQueue.front();
        gSyncQueue.pop_front();
      }
      signal = SignalLeftQueued();
    }
    Wake(signal);
    any = true;
    // A served call is a boundary: whatever loop serves it goes on after.
    TDispatchBoundary boundary;
    if (finished) {
      finished->Free();
      continue;
    }
    try {
      // The thread whose call runs: a Free of it from inside the call must
      // not wait for it (TThread::FreeLater).
      TThread* outer = gServingThread;
      gServingThread = req->Thread;
      try {
        // The worker's method is a door of the program's code.
        TEventCall call(req->Thread, &req->Method, std::source_location::current());
        req->Method();
        call.Returned();
      } catch (...) {
        gServingThread = outer;
        throw;
      }
      gServingThread = outer;
    } catch (...) {
      req->Error = std::current_exception();
    }
    // Once the state says done, the worker may return and its request is
    // gone: the event is read first, and set only for a worker that blocks.
    HANDLE done = req->Done;
    if (req->State.exchange(kSyncDone, std::memory_order_acq_rel) == kSyncBlocked) SetEvent(done);
    gLastServed = Counter();
  }
  return any;
}

TSyncCounts SyncCounts() {
  std::lock_guard<TSyncLock> lock(gSyncLock);
  return gCounts;
}

LONGLONG GuiWatchMicroseconds() { return gGuiWatchMicroseconds; }

void SetGuiWatchMicroseconds(LONGLONG Value) {
  gGuiWatchMicroseconds = Value > 0 ? Value : kGuiWatchMicroseconds;
}

void WaitForMessageOrSynchronize() {
  HANDLE event = EnsureSyncEvent();
  const LONGLONG runEnd = Counter() + Ticks(kWatchedRunMicroseconds);
  for (;;) {
    // Within the bound after a served call the GUI thread watches the queue
    // before it blocks: a worker that calls again meanwhile (a steady
    // exchange of datagrams) sets no event and posts no message, and the GUI
    // thread needs no wake-up. Nothing else ever makes it watch, so it spins
    // only for the bound after each call; messages that arrive meanwhile
    // are still new to the wait after it, which returns for them at once.
    const LONGLONG until = gLastServed ? gLastServed + Ticks(gGuiWatchMicroseconds.load()) : 0;
    gLastServed = 0;
    const bool watch = until != 0 && Counter() < until;
    unsigned seen = 0;
    bool queued;
    {
      std::lock_guard<TSyncLock> lock(gSyncLock);
      queued = !gSyncQueue.empty() || !gPendingFrees.empty();
      if (!queued && watch) {
        gGuiWatching = true;
        ++gCounts.Watches;
        seen = gQueuedCount.load(std::memory_order_relaxed);
      } else if (!queued) {
        gIdleWaiting = true;
        ++gCounts.IdleWaits;
      }
    }
    if (!queued && watch) {
      queued = WatchUntil(until, [&] { return gQueuedCount.load(std::memory_order_acquire) != seen; });
      std::lock_guard<TSyncLock> lock(gSyncLock);
      gGuiWatching = false;
      // What was queued while the watch ran, up to this lock, set no event.
      queued = queued || !gSyncQueue.empty() || !gPendingFrees.empty();
      if (!queued) {
        ++gCounts.WatchesRunOut;
        gIdleWaiting = true;
        ++gCounts.IdleWaits;
      }
    }
    if (!queued) break;
    // Served here, and the next watched for, without a look at the messages
    // in between: that look is a call to the system (under wine a request
    // to the wineserver, which the worker's reply waits behind). The
    // message loop looks again once the run has lasted its bound, so that
    // a steady exchange keeps no message waiting longer than the run, its
    // last call and one watch.
    CheckSynchronize();
    if (Counter() >= runEnd) return;
  }
  // Input already queued ends the wait at once, also when something has
  // looked at it since it came (a served call that peeked, say), which
  // would otherwise count it as old and sleep on it.
  DWORD r = MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  std::lock_guard<TSyncLock> lock(gSyncLock);
  gIdleWaiting = false;
  if (r == WAIT_OBJECT_0) gSyncEventSet = false;
}

// ---------------------------------------------------------------------------

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {
  // Always made suspended: Execute never runs inside a constructor.
  FHandle = CreateThread(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &FThreadID);
  if (!FHandle) throw EThread(L"Thread creation error: %s", {SysErrorMessage(GetLastError())});
}

TThread::~TThread() {
  DestroyFromDestructor([this] {
    // A derived constructor failed: the thread never ran, and leaves first.
    if (FHandle && GetCurrentThreadId() != FThreadID && !FStarted) Discard();
    TThread::Destroy();
  });
}

void TThread::Destroy() {
  // The thread has ended (BeforeDestruction waited for it), or frees
  // itself as it ends.
  if (FHandle) CloseHandle(FHandle);
  FHandle = nullptr;
  TObject::Destroy();
}

void TThread::AfterConstruction() {
  if (!FCreateSuspended) Start();
}

void TThread::Start() {
  if (FStarted.exchange(true)) return;
  ResumeThread(FHandle);
}

void TThread::Discard() {
  FDiscarded = true;
  FStarted = true;
  ResumeThread(FHandle);
  WaitForSingleObject(FHandle, INFINITE);
}

bool TThread::FreeLater() {
  // Freed from inside one of its own synchronized calls (its OnTerminate,
  // say): the thread waits for that call to end, so the Free cannot wait
  // for the thread. It is asked to stop, tells no more, and frees itself
  // once it has ended, as a thread that frees itself does.
  if (GetCurrentThreadId() != gMainThreadID || gServingThread != this) return false;
  OnTerminate = nullptr;
  Terminate();
  FFreeOnTerminate = true;
  return true;
}

void TThread::BeforeDestruction() {
  if (GetCurrentThreadId() == FThreadID) return;  // freeing itself
  // Freed by its owner: the thread must not free itself as well, nor may a
  // free of it wait in the GUI thread's queue. Both are decided under the
  // queue's lock, which the thread's end takes too.
  bool finished;
  {
    std::lock_guard<TSyncLock> lock(gSyncLock);
    FFreeOnTerminate = false;
    std::erase(gPendingFrees, this);
    finished = FFinished;
  }
  if (!FStarted) {
    Discard();
    return;
  }
  if (finished) {
    // Past its last call, it only returns: the wait serves nobody's calls,
    // so a call another worker queued meanwhile runs in the loop that freed
    // this one, as it would have without the free, never inside it.
    WaitForSingleObject(FHandle, INFINITE);
    return;
  }
  Terminate();
  WaitForHandle(FHandle);
}

void TThread::WaitForHandle(HANDLE Thread) {
  if (GetCurrentThreadId() != gMainThreadID) {
    WaitForSingleObject(Thread, INFINITE);
    return;
  }
  // The GUI thread serves the worker's synchronized calls and the messages
  // it sends while it waits, or neither would ever end. What is queued
  // already is served before each wait, signalled or not: a call may have
  // been queued without setting the event (while the GUI thread watched
  // the queue, or while the event was set already).
  HANDLE handles[2] = {Thread, EnsureSyncEvent()};
  for (;;) {
    CheckSynchronize();
    DWORD r = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) break;
    if (r == WAIT_OBJECT_0 + 1) {
      std::lock_guard<TSyncLock> lock(gSyncLock);
      gSyncEventSet = false;
    } else if (r == WAIT_OBJECT_0 + 2) {
      MSG m;
      PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    } else {
      break;  // a failed wait: the handle is gone
    }
  }
}

DWORD TThread::WaitFor() {
  if (GetCurrentThreadId() == FThreadID) throw EThread(L"Cannot wait for a thread from itself");
  if (!FStarted) throw EThread(L"Cannot wait for a thread that was never started");
  if (FFreeOnTerminate) throw EThread(L"Cannot wait for a thread that frees itself");
  // The calls the wait serves run the program's code, which may free the
  // thread (it then frees itself as it ends): the wait holds a handle of
  // its own and touches nothing of the object once it began.
  HANDLE own = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), FHandle, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
    throw EThread(L"Cannot wait for the thread: " + SysErrorMessage(GetLastError()));
  std::unique_ptr<void, decltype(&CloseHandle)> closer(own, &CloseHandle);
  WaitForHandle(own);
  DWORD code = 0;
  GetExitCodeThread(own, &code);
  return code;
}

void TThread::Synchronize(TThread* Thread, const std::function<void()>& Method) {
  if (GetCurrentThreadId() == gMainThreadID || gMainThreadID == 0) {
    Method();
    return;
  }
  SyncRequest req;
  req.Method = Method;
  req.Thread = Thread;
  req.Done = DoneEvent();
  TSignal signal;
  {
    std::lock_guard<TSyncLock> lock(gSyncLock);
    gSyncQueue.push_back(&req);
    signal = SignalQueued();
  }
  Wake(signal);
  AwaitDone(req, req.Done);
  if (req.Error) std::rethrow_exception(req.Error);
}

void TThread::DoTerminate() {
  if (!OnTerminate) return;
  // What the handler raises is reported to the program where it runs (the
  // GUI thread); the thread ends all the same.
  Synchronize([this] {
    try {
      OnTerminate.AsLastAct(this);
    } catch (const EControlFreed&) {
      throw;
    } catch (...) {
      if (ReportLostException) ReportLostException(this);
    }
  });
}

DWORD WINAPI TThread::ThreadProc(LPVOID Param) {
  auto* self = static_cast<TThread*>(Param);
  if (self->FDiscarded) return 0;  // never started: the object is going away
  try {
    if (!self->FTerminated) self->Execute();
  } catch (...) {
    self->FFatalException = std::current_exception();
  }
  try {
    self->DoTerminate();
  } catch (...) {
    // An exception in the termination handler does not keep the thread alive.
  }
  DWORD result = static_cast<DWORD>(self->FReturnValue);
  // Whether the thread frees itself is settled under the queue's lock, as an
  // owner's Free settles it: never both. With a GUI thread the free is
  // queued for it, so an owner's Free on the GUI thread meanwhile finds the
  // object alive and takes the free over; after the lock is left the object
  // is not touched again.
  bool freeHere = false;
  TSignal signal;
  {
    std::lock_guard<TSyncLock> lock(gSyncLock);
    if (self->FFreeOnTerminate.exchange(false)) {
      if (gMainThreadID != 0 && gMainThreadID != GetCurrentThreadId()) {
        gPendingFrees.push_back(self);
        signal = SignalQueued();
      } else {
        freeHere = true;
      }
    }
    self->FFinished = true;
  }
  Wake(signal);
  if (freeHere) self->Free();
  return result;
}
