#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/ExtCtrls.h"
#include "base/Threads.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"

namespace {

class TWorker : public TThread {
 public:
  std::function<void(TWorker*)> Body;
  bool* Destroyed = nullptr;  // set when its memory goes
  bool* Ended = nullptr;      // set when it is freed (its Destroy ran)
  TWorker() : TThread(true) {}
  ~TWorker() override {
    if (Destroyed) *Destroyed = true;
  }
  void Sync(const std::function<void()>& fn) { Synchronize(fn); }

 protected:
  void Destroy() override {
    if (Ended) *Ended = true;
    TThread::Destroy();
  }
  void Execute() override {
    if (Body) Body(this);
  }
};

TEST(Thread, SynchronizedCallRunsOnTheGuiThreadWhileItPumps) {
  DWORD ranOn = 0;
  auto* t = new TWorker;
  t->Body = [&](TWorker* w) { w->Sync([&] { ranOn = GetCurrentThreadId(); }); };
  t->Start();
  ASSERT_TRUE(PumpUntil([&] { return t->Finished(); }));
  EXPECT_EQ(ranOn, GetCurrentThreadId());
  t->Free();
}

TEST(Thread, ExceptionInSynchronizedCallIsRaisedInTheWorkerAndEndsIt) {
  bool reachedAfter = false;
  auto* t = new TWorker;
  t->Body = [&](TWorker* w) {
    w->Sync([] { throw Exception(L"boom"); });
    reachedAfter = true;
  };
  t->Start();
  ASSERT_TRUE(PumpUntil([&] { return t->Finished(); }));
  EXPECT_FALSE(reachedAfter);
  ASSERT_TRUE(t->FatalException());
  try {
    std::rethrow_exception(t->FatalException());
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"boom");
  }
  t->Free();
}

TEST(Thread, OnTerminateRunsOnTheGuiThreadBeforeTheSelfFree) {
  bool destroyed = false;
  bool aliveInHandler = false;
  DWORD handlerThread = 0;
  auto* t = new TWorker;
  t->Destroyed = &destroyed;
  t->SetFreeOnTerminate(true);
  t->OnTerminate = [&](TObject*) {
    handlerThread = GetCurrentThreadId();
    aliveInHandler = !destroyed;
  };
  t->Start();
  ASSERT_TRUE(PumpUntil([&] { return destroyed; }));
  EXPECT_EQ(handlerThread, GetCurrentThreadId());
  EXPECT_TRUE(aliveInHandler);
}

// A thread freed from inside one of its own synchronized calls (its
// OnTerminate, or a call during its work) cannot be waited for there: the
// Free returns at once, the thread stops, tells nothing more and frees
// itself once it has ended. Whether it would free itself or not.
TEST(Thread, AFreeFromInsideItsOwnSynchronizedCallEndsItWithoutAWait) {
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c == 0 ? "OnTerminate" : c == 1 ? "OnTerminate of a thread that frees itself" : "a call of its work");
    bool destroyed = false;
    int terminations = 0;
    auto* t = new TWorker;
    t->Destroyed = &destroyed;
    t->SetFreeOnTerminate(c == 1);
    if (c == 2) {
      t->Body = [&](TWorker* w) {
        w->Sync([w] { w->Free(); });
        while (!w->Terminated()) Sleep(1);
      };
      t->OnTerminate = [&](TObject*) { ++terminations; };
    } else {
      t->OnTerminate = [&, t](TObject*) {
        ++terminations;
        t->Free();
      };
    }
    t->Start();
    ASSERT_TRUE(PumpUntil([&] { return destroyed; }));
    EXPECT_EQ(terminations, c == 2 ? 0 : 1);
  }
}

// A call of its work, served while the GUI thread waits for the thread,
// frees the thread: it stops and frees itself as it ends, and the wait
// returns the thread's exit code without touching the freed object.
TEST(Thread, AWaitWhoseServedCallFreesTheThreadReturnsWithoutTouchingIt) {
  ReleaseFreedKept();
  DWORD code = 1;
  const TFreedAfter after = WatchFreed([&] {
    auto* t = new TFreedGuarded<TWorker>;
    t->Body = [](TWorker* w) {
      w->Sync([w] { w->Free(); });
      while (!w->Terminated()) Sleep(1);
    };
    t->Start();
    code = t->WaitFor();
  });
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}

// What OnTerminate raises reaches the application on the GUI thread, with
// the thread as its sender; the thread ends and frees itself all the same.
TEST(Thread, AnExceptionOfOnTerminateReachesTheApplication) {
  bool destroyed = false;
  TObject* sender = nullptr;
  DWORD reportThread = 0;
  String message;
  Application->OnException = [&](TObject* Sender, const Exception& E) {
    sender = Sender;
    message = E.Message();
    reportThread = GetCurrentThreadId();
  };
  auto* t = new TWorker;
  t->Destroyed = &destroyed;
  t->SetFreeOnTerminate(true);
  t->OnTerminate = [](TObject*) { throw Exception(L"the end failed"); };
  TObject* thread = t;
  t->Start();
  ASSERT_TRUE(PumpUntil([&] { return destroyed; }));
  Application->OnException = nullptr;
  EXPECT_EQ(message, L"the end failed");
  EXPECT_EQ(sender, thread);
  EXPECT_EQ(reportThread, GetCurrentThreadId());
}

// A self-freeing thread that its owner frees at the moment it ends: the
// owner's Free takes over and the object goes exactly once, whether the
// thread had finished or not.
TEST(Thread, FreeingASelfFreeingThreadFromOutsideFreesItOnce) {
  for (bool finishedFirst : {true, false}) {
    int destructions = 0;
    struct TCounted : TWorker {
      int* Count = nullptr;
      ~TCounted() override { ++*Count; }
    };
    auto* t = new TCounted;
    t->Count = &destructions;
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    t->Body = [&](TWorker*) { WaitForSingleObject(go, 10000); };
    t->SetFreeOnTerminate(true);
    t->Start();
    if (finishedFirst) {
      // Ended, its free not yet served: the object is still there.
      SetEvent(go);
      while (!t->Finished()) Sleep(1);
      EXPECT_EQ(destructions, 0);
    }
    t->Free();
    SetEvent(go);
    EXPECT_EQ(destructions, 1);
    PumpFor(50);  // nothing is left to free
    EXPECT_EQ(destructions, 1);
    CloseHandle(go);
  }
}

TEST(Thread, WaitForServesSynchronizedCallsWithoutAMessageLoop) {
  int calls = 0;
  auto* t = new TWorker;
  t->Body = [&](TWorker* w) {
    for (int i = 0; i < 3; ++i) w->Sync([&] { ++calls; });
  };
  t->Start();
  t->WaitFor();
  EXPECT_EQ(calls, 3);
  t->Free();
}

// A synchronized call that ends at once (the worker is still watching for
// its end) and one that ends later (the worker has blocked by then) both
// hand back their result or their exception, every time, whether the GUI
// thread serves calls from its message pump or from WaitFor.
TEST(Thread, SynchronizedCallsEndingSoonOrLateGiveTheirResultOrException) {
  for (bool pumped : {true, false}) {
    const int kCalls = 400;
    std::atomic<int> wrong{0};
    auto* t = new TWorker;
    t->Body = [&](TWorker* w) {
      for (int i = 0; i < kCalls; ++i) {
        // One call in 20 keeps the GUI thread long past the worker's watch.
        const bool late = i % 20 == 7;
        const bool raise = i % 3 == 1;
        int got = -1;
        String caught;
        try {
          w->Sync([&, i] {
            if (late) Sleep(5);
            if (raise) throw Exception(L"call " + IntToStr(i));
            got = i * 7;
          });
        } catch (const Exception& e) {
          caught = e.Message();
        }
        bool right = raise ? caught == L"call " + IntToStr(i) && got == -1 : caught.empty() && got == i * 7;
        if (!right) ++wrong;
      }
    };
    t->Start();
    if (pumped)
      ASSERT_TRUE(PumpUntil([&] { return t->Finished(); }, 30000));
    else
      t->WaitFor();
    EXPECT_EQ(wrong.load(), 0) << (pumped ? "message pump" : "WaitFor");
    EXPECT_FALSE(t->FatalException());
    t->Free();
  }
}

// A worker that calls the GUI thread again as soon as each call ends does
// not hold ProcessMessages: each returns having served the calls queued
// when its messages ran dry, and the worker's calls go on between them. (A
// bound on the worker's calls ends the test should ProcessMessages keep
// serving.)
TEST(Thread, AWorkerCallingWithoutAPauseDoesNotHoldProcessMessages) {
  const int kMostCalls = 20000;
  std::atomic<int> served{0};
  std::atomic<bool> stop{false};
  auto* t = new TWorker;
  t->Body = [&](TWorker* w) {
    for (int i = 0; i < kMostCalls && !stop; ++i) w->Sync([&] { ++served; });
  };
  t->Start();
  ASSERT_TRUE(PumpUntil([&] { return served.load() > 0; }));
  int most = 0;
  for (int round = 0; round < 50; ++round) {
    const int before = served;
    Application->ProcessMessages();
    most = std::max(most, served - before);
    Sleep(1);
  }
  stop = true;
  t->WaitFor();
  EXPECT_LT(served.load(), kMostCalls);
  EXPECT_LE(most, 2);
  t->Free();
}

// Runs until told to terminate, calling the GUI thread on every pass; records
// whether Execute had ended when each part of the object was torn down.
class TLoopingWorker : public TThread {
 public:
  struct Log {
    std::atomic<bool> Running{false};
    bool EndedAtDestroy = false;
    bool EndedAtDestructor = false;
    bool ValueCleared = false;
  };
  explicit TLoopingWorker(Log* ALog) : TThread(true), FLog(ALog) {}
  ~TLoopingWorker() override {
    FLog->EndedAtDestructor = FEnded;
    FValue = 0;
  }

 protected:
  void Destroy() override {
    FLog->EndedAtDestroy = FEnded;
    TThread::Destroy();
  }
  void Execute() override {
    while (!Terminated()) {
      if (FValue != 42) FLog->ValueCleared = true;
      FLog->Running = true;
      Synchronize([] {});
    }
    FEnded = true;
  }

 private:
  Log* FLog;
  int FValue = 42;
  std::atomic<bool> FEnded{false};
};

TEST(Thread, FreeEndsTheRunningThreadBeforeTheDerivedPartIsTornDown) {
  TLoopingWorker::Log log;
  auto* t = new TLoopingWorker(&log);
  t->Start();
  ASSERT_TRUE(PumpUntil([&] { return log.Running.load(); }));
  t->Free();  // the worker is inside Synchronize or about to call it
  EXPECT_TRUE(log.EndedAtDestroy);
  EXPECT_TRUE(log.EndedAtDestructor);
  EXPECT_FALSE(log.ValueCleared);
}

// A member whose initialiser takes a while: a thread started by the base
// constructor runs Execute before it is set.
HANDLE gExecuteBegan = nullptr;

class TSlowInitWorker : public TThread {
 public:
  explicit TSlowInitWorker(bool CreateSuspended) : TThread(CreateSuspended), FValue(SlowFortyTwo()) {}
  std::atomic<int> Seen{-1};

 protected:
  void Execute() override {
    Seen = FValue;
    SetEvent(gExecuteBegan);
  }

 private:
  static int SlowFortyTwo() {
    WaitForSingleObject(gExecuteBegan, 300);  // long enough for an early start to show
    return 42;
  }
  int FValue;
};

TEST(Thread, ANotSuspendedThreadStartsOnlyOnTheFinishedObject) {
  gExecuteBegan = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto* t = New<TSlowInitWorker>(false);
  EXPECT_TRUE(t->Started());
  t->WaitFor();
  EXPECT_EQ(t->Seen, 42);
  t->Free();
  CloseHandle(gExecuteBegan);
  gExecuteBegan = nullptr;
}

TEST(Thread, AThreadNeverStartedRunsNothingAndCannotBeWaitedFor) {
  gExecuteBegan = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool terminated = false;
  auto* t = new TSlowInitWorker(false);  // plain new: waits for Start
  t->OnTerminate = [&](TObject*) { terminated = true; };
  EXPECT_FALSE(t->Started());
  EXPECT_THROW(t->WaitFor(), EThread);
  t->Free();
  EXPECT_EQ(WaitForSingleObject(gExecuteBegan, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(terminated);
  CloseHandle(gExecuteBegan);
  gExecuteBegan = nullptr;
}

class TFailingWorker : public TThread {
 public:
  TFailingWorker() : TThread(false) { throw Exception(L"no socket"); }

 protected:
  void Execute() override { ADD_FAILURE() << "Execute ran on a failed object"; }
};

TEST(Thread, AThreadWhoseConstructorFailsIsReleasedWithoutRunning) {
  EXPECT_THROW(New<TFailingWorker>(), Exception);
}

TEST(Thread, WaitForHandlesMessagesTheWorkerSends) {
  HWND target = Application->Handle();
  auto* t = new TWorker;
  LRESULT answer = -1;
  t->Body = [&](TWorker*) { answer = SendMessageW(target, WM_NULL, 0, 0); };
  t->Start();
  t->WaitFor();
  EXPECT_EQ(answer, 0);
  t->Free();
}

// Runs the program's own message loop (HandleMessage with its idle wait)
// until Done() holds or the time is up; a thread timer wakes the idle wait
// now and then to look.
bool RunLoopUntil(const std::function<bool()>& Done, DWORD TimeoutMs = 20000) {
  UINT_PTR wake = SetTimer(nullptr, 0, 20, nullptr);
  DWORD start = GetTickCount();
  while (!Done() && GetTickCount() - start <= TimeoutMs) Application->HandleMessage();
  KillTimer(nullptr, wake);
  return Done();
}

// Sets the bound of the GUI thread's watch after a served call, and puts
// the default back when it goes.
struct TGuiWatchBound {
  explicit TGuiWatchBound(LONGLONG Microseconds) { SetGuiWatchMicroseconds(Microseconds); }
  ~TGuiWatchBound() { SetGuiWatchMicroseconds(0); }
};

// Waits (bounded) until Changed() holds.
void WaitOnWorker(const std::function<bool()>& Changed) {
  for (int i = 0; i < 10000 && !Changed(); ++i) Sleep(1);
}

// A finished thread freed while another worker's call waits in the queue,
// by its owner or by its own queued free: the free only waits for the
// thread to return and serves no call; the other call runs afterwards, in
// the loop that serves the queue, the same way every time.
TEST(Thread, FreeingAFinishedThreadServesNoOtherWorkersCall) {
  for (bool selfFreeing : {false, true}) {
    SCOPED_TRACE(selfFreeing);
    const unsigned before = SyncCounts().Queued;
    // Its free: the memory of one freed while the queue is served stays
    // until the loop's top, as any object's freed while library code runs.
    bool finishedGone = false;
    auto* finished = new TWorker;
    finished->Ended = &finishedGone;
    finished->SetFreeOnTerminate(selfFreeing);
    finished->Start();
    WaitOnWorker([&] { return finished->Finished(); });
    ASSERT_TRUE(finished->Finished());
    bool served = false, goneWhenServed = false;
    auto* caller = new TWorker;
    caller->Body = [&](TWorker* w) {
      w->Sync([&] {
        served = true;
        goneWhenServed = finishedGone;
      });
    };
    caller->Start();
    const unsigned queued = before + (selfFreeing ? 2 : 1);
    WaitOnWorker([&] { return SyncCounts().Queued == queued; });
    ASSERT_EQ(SyncCounts().Queued, queued);
    if (!selfFreeing) {
      finished->Free();
      EXPECT_TRUE(finishedGone);
      EXPECT_FALSE(served);
    }
    // The queued free comes first, then the call.
    CheckSynchronize();
    EXPECT_TRUE(finishedGone);
    EXPECT_TRUE(served);
    EXPECT_TRUE(goneWhenServed);
    caller->Free();
  }
}

// After it served a worker's call, the idle wait watches the queue: a call
// queued meanwhile finds it watching, and neither the queue's event nor a
// wake-up message is needed for it. A watch that reaches its bound with
// nothing queued ends in the blocking wait, and the next call is not taken
// by a watch.
TEST(Thread, ACallQueuedWhileTheGuiThreadWatchesNeedsNoWakeUpAndAWatchEndsAtItsBound) {
  TGuiWatchBound bound(10000000);  // the watch after the first call lasts until the second comes
  const DWORD gui = GetCurrentThreadId();
  TSyncCounts first, second, third;
  DWORD ranOn[3] = {};
  auto* t = new TWorker;
  t->Body = [&](TWorker* w) {
    w->Sync([&] {
      first = SyncCounts();
      ranOn[0] = GetCurrentThreadId();
    });
    WaitOnWorker([&] { return SyncCounts().Watches != first.Watches; });
    w->Sync([&] {
      second = SyncCounts();
      ranOn[1] = GetCurrentThreadId();
      // The watch after this call has a short bound, though one long enough
      // to begin within it however late this call ends on a loaded machine.
      SetGuiWatchMicroseconds(50000);
    });
    WaitOnWorker([&] { return SyncCounts().IdleWaits != second.IdleWaits; });
    w->Sync([&] {
      third = SyncCounts();
      ranOn[2] = GetCurrentThreadId();
    });
  };
  t->Start();
  ASSERT_TRUE(RunLoopUntil([&] { return t->Finished(); }));
  for (DWORD id : ranOn) EXPECT_EQ(id, gui);
  // The second call: taken by the watch, nothing set or posted for it.
  EXPECT_EQ(second.Watches, first.Watches + 1);
  EXPECT_EQ(second.TakenWhileWatching, first.TakenWhileWatching + 1);
  EXPECT_EQ(second.EventsSet, first.EventsSet);
  EXPECT_EQ(second.WakeMessages, first.WakeMessages);
  // The watch after it reached its bound, the GUI thread blocked, and the
  // third call was not taken by a watch.
  EXPECT_EQ(third.WatchesRunOut, second.WatchesRunOut + 1);
  EXPECT_GT(third.IdleWaits, second.IdleWaits);
  EXPECT_EQ(third.TakenWhileWatching, second.TakenWhileWatching);
  t->Free();
}

// Calls that keep coming while the GUI thread watches after each run one
// after another without a look at the messages, but only for a short run:
// the loop still looks at its messages, and a timer keeps ticking.
TEST(Thread, AStreamOfWatchedCallsKeepsNoTimerWaiting) {
  TGuiWatchBound bound(10000000);  // no watch reaches its bound while the calls come
  std::atomic<int> ticks{0};
  auto* timer = new TTimer(nullptr);
  timer->SetInterval(10);
  timer->SetOnTimer([&](TObject*) { ++ticks; });
  const TSyncCounts before = SyncCounts();
  auto* t = new TWorker;
  t->Body = [&](TWorker* w) {
    DWORD start = GetTickCount();
    // Two calls at least, so that one is taken by a watch however late the
    // worker starts.
    for (int calls = 0; (ticks < 3 || calls < 2) && GetTickCount() - start < 10000; ++calls) {
      // Each call comes once the GUI thread watches after the one before.
      unsigned watches = 0;
      w->Sync([&] { watches = SyncCounts().Watches; });
      WaitOnWorker([&] { return SyncCounts().Watches != watches; });
    }
    w->Sync([] { SetGuiWatchMicroseconds(0); });  // the last watch has the usual bound
  };
  t->Start();
  ASSERT_TRUE(RunLoopUntil([&] { return t->Finished(); }));
  EXPECT_GE(ticks.load(), 3);
  EXPECT_GT(SyncCounts().TakenWhileWatching, before.TakenWhileWatching);
  timer->Free();
  t->Free();
}

// Waits (bounded) until the GUI thread has begun a blocking idle wait after
// After of them, and stays in it (an event left set from before ends the
// first one at once).
void WaitUntilGuiIdles(unsigned After) {
  WaitOnWorker([&] { return SyncCounts().IdleWaits > After; });
  for (int i = 0; i < 100; ++i) {
    const unsigned waits = SyncCounts().IdleWaits;
    Sleep(30);
    if (SyncCounts().IdleWaits == waits) return;
  }
}

// Holds the GUI thread where it stands (from another thread) while workers
// queue calls, so that they are queued together before it looks again, and
// lets it go when the object ends.
class TGuiThreadHold {
 public:
  explicit TGuiThreadHold(HANDLE Gui) : FGui(Gui) {
    SuspendThread(FGui);
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(FGui, &context);  // returns once the thread has stopped
  }
  ~TGuiThreadHold() { ResumeThread(FGui); }

 private:
  HANDLE FGui;
};

// Until the object ends (or a bound of 20 s runs out), nothing; after the
// bound, it wakes every wait of the GUI thread again and again (the
// queue's event and a wake-up message), so that a wait that would never
// end fails the test instead of holding the run. Fired() tells whether it
// had to.
class TWakeWatchdog {
 public:
  TWakeWatchdog() : FEnded(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    HWND wake = Application->Handle();
    FThread = std::thread([this, wake] {
      if (WaitForSingleObject(FEnded, 20000) == WAIT_OBJECT_0) return;
      FFired = true;
      do {
        SetEvent(SyncEvent());
        PostMessageW(wake, WM_NULL, 0, 0);
      } while (WaitForSingleObject(FEnded, 200) != WAIT_OBJECT_0);
    });
  }
  ~TWakeWatchdog() {
    SetEvent(FEnded);
    FThread.join();
    CloseHandle(FEnded);
  }
  bool Fired() const { return FFired; }

 private:
  HANDLE FEnded;
  std::atomic<bool> FFired{false};
  std::thread FThread;
};

// How the GUI thread's wait for a worker ends while the calls it needs are
// queued behind the call that waits.
enum class TWaitKind { WaitFor, Free, MessagesOnly };
// How the GUI thread had learned of the calls queued together: it watched
// the queue after a served call, or its idle wait's event was set already
// (by the first of them) and the wait then took it.
enum class TLearned { Watching, IdleEventTaken };

// Two calls queued together, the first of which waits for the worker that
// queued the second: the thread's WaitFor, its Free, or a loop that only
// looks at messages (as a message box runs) until the second call ran. The
// second call set no event and posted no message when it was queued; the
// wait serves it all the same and ends. (A watchdog wakes a wait that would
// not end, and the test fails.)
TEST(Thread, AWaitForAWorkerServesItsCallQueuedBehindTheCallThatWaits) {
  HANDLE gui = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, GetCurrentThreadId());
  ASSERT_NE(gui, nullptr);
  for (TLearned learned : {TLearned::Watching, TLearned::IdleEventTaken}) {
    for (TWaitKind kind : {TWaitKind::WaitFor, TWaitKind::Free, TWaitKind::MessagesOnly}) {
      SCOPED_TRACE(testing::Message() << "learned " << static_cast<int>(learned) << ", wait "
                                      << static_cast<int>(kind));
      TGuiWatchBound bound(0);  // the usual bound, and again at the end
      HANDLE goFirst = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      HANDLE goSecond = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      std::atomic<bool> servedFirst{false}, secondRan{false}, waitEnded{false}, allDone{false};
      TSyncCounts served{}, queuedFirst{}, queuedBoth{};
      auto* waited = new TWorker;  // queues the second call
      waited->Body = [&](TWorker* w) {
        WaitForSingleObject(goSecond, 20000);
        w->Sync([&] { secondRan = true; });
      };
      auto* waiter = new TWorker;  // queues the first call
      waiter->Body = [&](TWorker* w) {
        // A call served once the GUI thread waits idle, woken by the event,
        // which it takes: no event is left set from before.
        unsigned idle = 0;
        w->Sync([&] { idle = SyncCounts().IdleWaits; });
        WaitUntilGuiIdles(idle);
        w->Sync([&] {
          served = SyncCounts();
          servedFirst = true;
          // Watching: the watch after this call lasts until something comes.
          if (learned == TLearned::Watching) SetGuiWatchMicroseconds(10000000);
        });
        WaitForSingleObject(goFirst, 20000);
        w->Sync([&] {
          switch (kind) {
            case TWaitKind::WaitFor:
              waited->WaitFor();
              break;
            case TWaitKind::Free:
              FreeAndNil(waited);
              break;
            case TWaitKind::MessagesOnly: {
              MSG m;
              while (!secondRan && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
              break;
            }
          }
          waitEnded = true;
          SetGuiWatchMicroseconds(0);  // the watches after this call have the usual bound
        });
        w->Sync([&] {
          allDone = true;
          // The loop below looks at allDone once its idle wait returns.
          PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
        });
      };
      waited->Start();
      waiter->Start();
      std::thread control([&] {
        // The GUI thread served the waiter's first call and now watches the
        // queue, or has gone into its idle wait.
        WaitOnWorker([&] { return servedFirst.load(); });
        if (learned == TLearned::Watching) {
          WaitOnWorker([&] { return SyncCounts().Watches > served.Watches; });
        } else {
          WaitUntilGuiIdles(served.IdleWaits);
        }
        TGuiThreadHold hold(gui);
        const unsigned before = SyncCounts().Queued;
        SetEvent(goFirst);
        WaitOnWorker([&] { return SyncCounts().Queued == before + 1; });
        queuedFirst = SyncCounts();
        SetEvent(goSecond);
        WaitOnWorker([&] { return SyncCounts().Queued == before + 2; });
        queuedBoth = SyncCounts();
      });
      {
        TWakeWatchdog watchdog;
        while (!allDone && !watchdog.Fired()) Application->HandleMessage();
        control.join();
        EXPECT_FALSE(watchdog.Fired());
        ASSERT_TRUE(PumpUntil([&] { return allDone.load(); }, 20000));
      }
      EXPECT_TRUE(secondRan);
      EXPECT_TRUE(waitEnded);
      // The second call was queued behind the first, in one look, and got
      // neither the event nor a wake-up message of its own.
      EXPECT_EQ(queuedBoth.Queued, queuedFirst.Queued + 1);
      EXPECT_EQ(queuedBoth.EventsSet, queuedFirst.EventsSet);
      EXPECT_EQ(queuedBoth.WakeMessages, queuedFirst.WakeMessages);
      if (learned == TLearned::Watching) {
        EXPECT_EQ(queuedBoth.TakenWhileWatching, served.TakenWhileWatching + 2);
      }
      waiter->WaitFor();
      waiter->Free();
      if (waited) {
        waited->WaitFor();
        waited->Free();
      }
      CloseHandle(goFirst);
      CloseHandle(goSecond);
      PumpFor(10);
    }
  }
  CloseHandle(gui);
}

// The idle wait that follows served calls returns at once for input that is
// queued already, also when a served call has looked at the queue since the
// input came (so that the input no longer counts as new), instead of
// sleeping until something else comes. (A watchdog wakes a wait that would
// sleep, and the test fails.)
TEST(Thread, TheIdleWaitAfterServedCallsReturnsForInputQueuedAlready) {
  const UINT kInput = WM_APP + 71;
  const DWORD gui = GetCurrentThreadId();
  const TSyncCounts before = SyncCounts();
  auto* t = new TWorker;
  t->Body = [&](TWorker* w) {
    // Queued while the GUI thread waits idle: its event wakes the wait,
    // which takes it.
    WaitUntilGuiIdles(before.IdleWaits);
    w->Sync([&] {
      // Input comes for the GUI thread, and something looks at the queue
      // without taking it.
      PostThreadMessageW(gui, kInput, 0, 0);
      MSG m;
      PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
    });
  };
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  t->Start();
  TWakeWatchdog watchdog;
  // Woken by the call's event (or an event left from before), not serving.
  while (SyncCounts().Queued == before.Queued && !watchdog.Fired()) WaitForMessageOrSynchronize();
  const TSyncCounts queued = SyncCounts();
  // Serves the call, watches, then goes into its blocking wait (unless the
  // call took so long that the wait returned for the loop to look at its
  // messages first: the next one goes into it then).
  do {
    WaitForMessageOrSynchronize();
  } while (SyncCounts().IdleWaits == queued.IdleWaits && !watchdog.Fired());
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_TRUE(PeekMessageW(&m, nullptr, kInput, kInput, PM_REMOVE));
  t->WaitFor();
  t->Free();
  PumpFor(10);
}

TEST(Timer, RunsOnlyWithIntervalHandlerAndEnabled) {
  auto* t = new TTimer(nullptr);
  EXPECT_FALSE(t->Running());  // no handler yet
  t->SetOnTimer([](TObject*) {});
  EXPECT_TRUE(t->Running());
  t->SetInterval(0);
  EXPECT_FALSE(t->Running());
  t->SetInterval(50);
  EXPECT_TRUE(t->Running());
  t->SetEnabled(false);
  EXPECT_FALSE(t->Running());
  t->Free();
}

TEST(Timer, TicksAndCanFreeItsOwnerFromItsTick) {
  int ticks = 0;
  auto* owner = new TComponent(nullptr);
  auto* t = new TTimer(owner);
  t->SetInterval(10);
  t->SetOnTimer([&](TObject*) {
    ++ticks;
    owner->Free();
  });
  ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }));
  PumpFor(100);
  EXPECT_EQ(ticks, 1);
}

// A tick's handler that frees its timer and then raises: the exception
// reaches the application, which is named as its sender in the freed
// timer's place.
TEST(Timer, AHandlerThatFreesItsTimerAndRaisesNamesTheApplication) {
  TObject* sender = nullptr;
  String message;
  Application->OnException = [&](TObject* Sender, const Exception& E) {
    sender = Sender;
    message = E.Message();
  };
  auto* owner = new TComponent(nullptr);
  auto* t = new TTimer(owner);
  t->SetInterval(10);
  t->SetOnTimer([&](TObject*) {
    owner->Free();
    throw Exception(L"tick failed");
  });
  ASSERT_TRUE(PumpUntil([&] { return !message.empty(); }));
  Application->OnException = nullptr;
  EXPECT_EQ(message, L"tick failed");
  EXPECT_EQ(sender, static_cast<TObject*>(Application));
}

TEST(Timer, ATickQueuedBeforeARestartIsIgnored) {
  int ticks = 0;
  auto* t = new TTimer(nullptr);
  t->SetInterval(10);
  t->SetOnTimer([&](TObject*) { ++ticks; });
  // Let a tick be queued, then restart the timer before it is handled: the
  // old id no longer fires, the new one counts from zero.
  Sleep(30);
  t->SetEnabled(false);
  MSG m;
  while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_EQ(ticks, 0);
  t->SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }));
  t->Free();
}

}  // namespace
