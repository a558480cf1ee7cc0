// The program's way of releasing freed objects (base/Object.h,
// TObject::Free): an object freed while code of the library runs on its
// thread is destroyed at once, and inert from then on, while its memory
// stays until the thread is back where no library code runs below it (the
// top of a message loop on the GUI thread, the end of the outermost frame
// on another). Every other test releases at once; these switch the
// program's way on (TReleaseDeferred).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

#include "base/ActnList.h"
#include "base/Button.h"
#include "base/ExtCtrls.h"
#include "base/GdiCount.h"
#include "base/Graphics.h"
#include "base/Image.h"
#include "base/ImgList.h"
#include "base/Lists.h"
#include "base/Menus.h"
#include "base/StdCtrls.h"
#include "base/TrayIcon.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"

namespace {

constexpr UINT kProbeMessage = WM_APP + 17;

// A form that counts what reaches its handling: the probe message and the
// notice of its font's change.
class TCountingForm : public TForm {
  VANTREL_CLASS(TCountingForm)
 public:
  using TForm::TForm;
  int Probes = 0;
  int FontNotices = 0;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == kProbeMessage) ++Probes;
    if (Message.Msg == CM_FONTCHANGED) ++FontNotices;
    TForm::Dispatch(Message);
  }
};

// A form that runs Probe for each probe message, with the message's
// first parameter.
class TProbeForm : public TForm {
  VANTREL_CLASS(TProbeForm)
 public:
  using TForm::TForm;
  std::function<void(WPARAM)> Probe;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == kProbeMessage && Probe) Probe(Message.WParam);
    TForm::Dispatch(Message);
  }
};

struct DeferredRelease : ::testing::Test {
  TReleaseDeferred Deferred;
  TForm* Form = nullptr;
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(60, 60, 320, 200);
    Form->Show();
    PumpFor(10);
  }
  // No loop runs here: what a test leaves kept stays so (the last test).
  void TearDown() override {
    Form->Free();
    ReleaseFreedKept();
  }
  // A panel on the form, whose OnMouseEnter frees it (as a program's
  // handler does); the count of kept objects is read in the handler.
  TPanel* PanelThatFreesItself(int& KeptInHandler) {
    auto* panel = new TFreedKept<TPanel>(Form);
    panel->SetParent(Form);
    panel->SetBounds(10, 10, 80, 40);
    panel->OnMouseEnter = [panel, &KeptInHandler](TObject*) {
      panel->Free();
      KeptInHandler = FreedKeptCount();
    };
    return panel;
  }
};

// A control freed in its own handler is destroyed at once (out of its
// parent) and keeps its memory while library code runs, also after that
// code has returned to a caller outside any frame: it goes at the next
// top of a message loop, the application's round or a ProcessMessages
// called outside any handler. Released at once, as in the other tests,
// it goes in the handler.
TEST_F(DeferredRelease, MemoryStaysWhileLibraryCodeRunsAndGoesAtTheLoopsTop) {
  enum class TWay { AtOnce, ProcessMessages, HandleMessage };
  for (TWay way : {TWay::AtOnce, TWay::ProcessMessages, TWay::HandleMessage}) {
    SCOPED_TRACE(way == TWay::AtOnce ? "at once" : way == TWay::ProcessMessages ? "ProcessMessages" : "HandleMessage");
    // The fixture's TReleaseDeferred puts the test main's way back.
    event_calls::gReleaseAtOnce = way == TWay::AtOnce;
    int keptInHandler = -1;
    TPanel* panel = PanelThatFreesItself(keptInHandler);
    panel->Perform(CM_MOUSEENTER);
    EXPECT_EQ(Form->ControlCount(), 0);
    if (way == TWay::AtOnce) {
      EXPECT_EQ(keptInHandler, 1);
      EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
    } else {
      EXPECT_EQ(keptInHandler, 0);
      EXPECT_EQ(FreedKeptCount(), 0);
      EXPECT_EQ(dispatch_frames::KeptCount(), 1u);
      if (way == TWay::ProcessMessages) {
        Application->ProcessMessages();
      } else {
        // A round of the application's loop, with a message to take.
        PostMessageW(Application->Handle(), WM_NULL, 0, 0);
        Application->HandleMessage();
      }
    }
    EXPECT_EQ(FreedKeptCount(), 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
    ReleaseFreedKept();
  }
}

// ProcessMessages called outside any handler takes each message as a round
// of the application's loop: the memory of what one message's handling
// freed goes before the next message is handled, as the program's loop
// gives it back, and not only at the end of all of them. Called inside a
// handler, it gives back nothing.
TEST_F(DeferredRelease, ProcessMessagesOutsideAHandlerGivesBackTheMemoryBetweenMessages) {
  for (bool inHandler : {false, true}) {
    SCOPED_TRACE(inHandler ? "inside a handler" : "outside any handler");
    auto* probe = new TProbeForm(nullptr);
    auto* panel = new TFreedKept<TPanel>(Form);
    panel->SetParent(Form);
    int goneAtSecond = -1;
    probe->Probe = [&](WPARAM Step) {
      if (Step == 1) panel->Free();
      if (Step == 2) goneAtSecond = FreedKeptCount();
    };
    PostMessageW(probe->Handle(), kProbeMessage, 1, 0);
    PostMessageW(probe->Handle(), kProbeMessage, 2, 0);
    if (inHandler) {
      std::size_t keptAfter = 0;
      InOwnFrame(Form, [&] {
        Application->ProcessMessages();
        keptAfter = dispatch_frames::KeptCount();
      });
      EXPECT_EQ(keptAfter, 1u);
      EXPECT_EQ(goneAtSecond, 0);
      Application->ProcessMessages();
    } else {
      Application->ProcessMessages();
      EXPECT_EQ(goneAtSecond, 1);
    }
    EXPECT_EQ(FreedKeptCount(), 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
    ReleaseFreedKept();
    probe->Free();
  }
}

// A control freed inside a modal session keeps its memory for the session's
// whole length, the session's own rounds and a ProcessMessages in one of
// its handlers included, and gives it back once the session has ended and
// a loop's top comes.
TEST_F(DeferredRelease, AComponentFreedInAModalSessionStaysUntilTheSessionEnds) {
  auto* victim = new TFreedKept<TPanel>(Form);
  victim->SetParent(Form);
  auto* dialog = new TForm(nullptr);
  dialog->SetBounds(120, 120, 200, 120);
  auto* timer = new TTimer(dialog);
  timer->SetInterval(20);
  int ticks = 0;
  std::vector<int> keptAtTicks;
  timer->SetOnTimer([&](TObject*) {
    ++ticks;
    if (ticks == 1) {
      victim->Free();
    } else {
      Application->ProcessMessages();
      keptAtTicks.push_back(FreedKeptCount());
      if (ticks == 3) {
        timer->SetEnabled(false);
        dialog->SetModalResult(mrOk);
      }
    }
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(keptAtTicks, (std::vector<int>{0, 0}));
  EXPECT_EQ(FreedKeptCount(), 0);
  Application->ProcessMessages();
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  dialog->Free();
}

// A destroyed form that library code reaches again (still holding it from
// before the free) is inert: no window is made for it, no message or
// change notice reaches its handling, no handler runs with it as the
// sender, a method run as its own frame does nothing, a second Free does
// nothing. The handlers of its own teardown ran.
TEST_F(DeferredRelease, ADestroyedFormThatLibraryCodeReachesAgainIsInert) {
  auto* victim = new TCountingForm(nullptr);
  victim->SetBounds(100, 100, 200, 120);
  victim->Show();
  int destroyHandlers = 0, clicks = 0;
  victim->OnDestroy = [&](TObject*) { ++destroyHandlers; };
  victim->OnClick = [&](TObject*) { ++clicks; };
  // The library's code after the handler that freed it, while its frame
  // (a window procedure's, here Perform's) runs below.
  bool hadWindow = true, ownFrameRan = false;
  auto* trigger = new TButton(Form);
  trigger->SetParent(Form);
  trigger->OnClick = [&](TObject*) {
    victim->Free();
    ASSERT_TRUE(victim->Destroyed());
    victim->HandleNeeded();
    victim->RecreateWnd();
    hadWindow = victim->HandleAllocated();
    victim->Perform(kProbeMessage);
    victim->Font()->SetSize(victim->Font()->Size() + 4);
    victim->Click();
    victim->OnClick(victim);
    InOwnFrame(victim, [&] { ownFrameRan = true; });
    victim->Free();
  };
  trigger->Click();
  EXPECT_EQ(destroyHandlers, 1);
  EXPECT_FALSE(hadWindow);
  EXPECT_EQ(victim->Probes, 0);
  EXPECT_EQ(victim->FontNotices, 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(ownFrameRan);
  EXPECT_EQ(dispatch_frames::KeptCount(), 1u);
  Application->ProcessMessages();
  EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
}

// A list freed while library code runs is gone for its watches at once,
// though its memory stays a while.
TEST_F(DeferredRelease, ALifeWatchSaysGoneOnceTheObjectsDestroyRan) {
  auto* list = new TStringList();
  bool gone = false;
  {
    TDispatchBoundary library;
    TLifeWatch watch(list->LifeMarks());
    list->Free();
    gone = watch.Gone();
    EXPECT_EQ(dispatch_frames::KeptCount(), 1u);
  }
  EXPECT_TRUE(gone);
  Application->ProcessMessages();
  EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
}

// Only a scratch object of the library's own goes at once while library
// code runs: one that the library made for its own use (NewScratch), that
// no handler was handed and that no watch is on. Every other object keeps
// its memory, whoever made it and whichever way the code that frees it
// came in (a program's list freed by an override, which no event's call
// announces, included), so that no object made meanwhile takes its
// address.
TEST_F(DeferredRelease, OnlyAScratchObjectOfTheLibrarysOwnGoesAtOnce) {
  enum class TKind { Component, List, Bitmap };
  struct TCase {
    const char* Name;
    TKind Kind;
    bool Scratch;
    bool Watched;
    bool Handed;  // an event's handler was handed it (a bitmap: its canvas)
    size_t Kept;
  };
  TEvent<void(TObject*, TObject*)> event = [](TObject*, TObject*) {};
  for (const TCase& c : {TCase{"a component", TKind::Component, false, false, false, 1},
                         TCase{"a list", TKind::List, false, false, false, 1},
                         TCase{"a watched scratch list", TKind::List, true, true, false, 1},
                         TCase{"a scratch list handed to a handler", TKind::List, true, false, true, 1},
                         TCase{"a scratch list", TKind::List, true, false, false, 0},
                         // Its canvas (with the canvas's font, pen and brush)
                         // goes with it, but one that a handler was handed.
                         TCase{"a scratch bitmap", TKind::Bitmap, true, false, false, 0},
                         TCase{"a scratch bitmap whose canvas a handler was handed", TKind::Bitmap, true, false,
                               true, 1}}) {
    SCOPED_TRACE(c.Name);
    TObject* object = nullptr;
    switch (c.Kind) {
      case TKind::Component: object = new TComponent(nullptr); break;
      case TKind::List: object = c.Scratch ? NewScratch<TStringList>() : new TStringList(); break;
      case TKind::Bitmap: object = NewScratch<TBitmap>(4, 4); break;
    }
    {
      TDispatchBoundary library;
      auto* list = dynamic_cast<TStringList*>(object);
      auto* bitmap = dynamic_cast<TBitmap*>(object);
      std::optional<TLifeWatch> watch;
      if (c.Watched) watch.emplace(list->LifeMarks());
      if (c.Handed) event(nullptr, bitmap ? static_cast<TObject*>(bitmap->Canvas()) : object);
      object->Free();
      EXPECT_EQ(dispatch_frames::KeptCount(), c.Kept);
      if (watch) EXPECT_TRUE(watch->Gone());
    }
    Application->ProcessMessages();
    EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
  }
}

// A nested loop gives back, at the top of each of its rounds, the memory
// of what was made after it began and freed since: no code below the loop
// can hold it. What was made before it began stays until the loop has
// ended. So a long modal session whose timer makes and frees keeps
// nothing of it from round to round; nor does a ProcessMessages inside a
// handler.
TEST_F(DeferredRelease, ANestedLoopsRoundGivesBackWhatWasMadeSinceItBegan) {
  auto* before = new TFreedKept<TPanel>(Form);
  before->SetParent(Form);
  auto* dialog = new TForm(nullptr);
  dialog->SetBounds(120, 120, 200, 120);
  auto* timer = new TTimer(dialog);
  timer->SetInterval(20);
  int ticks = 0;
  TPanel* made = nullptr;
  std::vector<int> goneAtTicks;
  std::vector<size_t> keptAtTicks;
  timer->SetOnTimer([&](TObject*) {
    ++ticks;
    if (ticks == 1) {
      made = new TFreedKept<TPanel>(dialog);
      before->Free();
    } else if (ticks == 2) {
      made->Free();
    }
    goneAtTicks.push_back(FreedKeptCount());
    keptAtTicks.push_back(dispatch_frames::KeptCount());
    if (ticks == 3) {
      timer->SetEnabled(false);
      dialog->SetModalResult(mrOk);
    }
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // The panel made in the session went at the round after its free; the
  // one made before stays until the session has ended.
  EXPECT_EQ(goneAtTicks, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(keptAtTicks, (std::vector<size_t>{1, 2, 1}));
  Application->ProcessMessages();
  EXPECT_EQ(FreedKeptCount(), 2);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();

  // A ProcessMessages inside a handler: what a message's handling made
  // and the next one's freed goes at its own round's top.
  auto* probe = new TProbeForm(nullptr);
  TPanel* inner = nullptr;
  int goneAtThird = -1;
  probe->Probe = [&](WPARAM Step) {
    if (Step == 1) inner = new TFreedKept<TPanel>(Form);
    if (Step == 2) inner->Free();
    if (Step == 3) goneAtThird = FreedKeptCount();
  };
  InOwnFrame(Form, [&] {
    for (WPARAM step : {1, 2, 3}) PostMessageW(probe->Handle(), kProbeMessage, step, 0);
    Application->ProcessMessages();
  });
  EXPECT_EQ(goneAtThird, 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
  probe->Free();
  dialog->Free();

  // A menu's loop, which the system runs: the messages it takes tell its
  // rounds.
  auto* menu = new TPopupMenu(Form);
  auto* entry = new TMenuItem(Form);
  entry->SetCaption(L"Entry");
  menu->Items()->Add(entry);
  auto* menuTimer = new TTimer(Form);
  menuTimer->SetInterval(20);
  int menuTicks = 0, goneInMenu = -1;
  TPanel* inMenu = nullptr;
  menuTimer->SetOnTimer([&](TObject*) {
    ++menuTicks;
    if (menuTicks == 1) {
      inMenu = new TFreedKept<TPanel>(Form);
    } else if (menuTicks == 2) {
      inMenu->Free();
    } else {
      goneInMenu = FreedKeptCount();
      menuTimer->SetEnabled(false);
      EndMenu();
    }
  });
  menu->Popup(50, 50);
  EXPECT_EQ(menuTicks, 3);
  EXPECT_EQ(goneInMenu, 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
  menuTimer->Free();
  menu->Free();
}

// A component that only knows its partner through a free notification;
// ByClass: it tells what went by its class, as a holder of one kind of
// partner does.
class TPartnerHolder : public TComponent {
  VANTREL_CLASS(TPartnerHolder)
 public:
  using TComponent::TComponent;
  TComponent* Partner = nullptr;
  int Removes = 0;
  bool ByClass = false;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove) return;
    if (ByClass ? dynamic_cast<TPartnerHolder*>(AComponent) != Partner : AComponent != Partner) return;
    Partner = nullptr;
    ++Removes;
  }
};

// A link to a destroyed component, whose memory library code still holds
// (a menu or an image list set on a control while it is kept), is told
// when that memory goes, whichever side asked for it, while the destroyed
// one is still whole: the side that lives keeps no reference to memory
// that has gone, also when it tells its partner by its class.
TEST_F(DeferredRelease, ALinkToADestroyedComponentIsToldWhenItsMemoryGoes) {
  for (int c = 0; c < 4; ++c) {
    const bool destroyedAsks = c % 2 != 0, byClass = c >= 2;
    SCOPED_TRACE(destroyedAsks ? "the destroyed one asks" : "the live one asks");
    SCOPED_TRACE(byClass ? "told by its class" : "told by its address");
    auto* live = new TPartnerHolder(nullptr);
    live->ByClass = byClass;
    auto* gone = new TPartnerHolder(nullptr);
    {
      TDispatchBoundary library;
      gone->Free();
      ASSERT_TRUE(gone->Destroyed());
      live->Partner = gone;
      if (destroyedAsks)
        gone->FreeNotification(live);
      else
        live->FreeNotification(gone);
    }
    EXPECT_EQ(live->Partner, gone);
    Application->ProcessMessages();
    EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
    EXPECT_EQ(live->Partner, nullptr);
    EXPECT_EQ(live->Removes, 1);
    live->Free();
  }
}

// A destroyed component that library code reaches again takes nothing
// into its keeping (an owned component, a child control, a menu entry)
// and takes nothing away from its owner or parent: what it took would
// keep an owner or parent whose memory goes, what it gave away would be
// left with an owner or parent that does not list it.
TEST_F(DeferredRelease, ADestroyedComponentTakesNoOwnedComponentOrChildAndGivesNoneAway) {
  auto* gone = new TPanel(Form);
  gone->SetParent(Form);
  auto* owned = new TComponent(Form);
  auto* child = new TPanel(Form);
  child->SetParent(Form);
  auto* menu = new TPopupMenu(Form);
  auto* entry = new TMenuItem(Form);
  {
    TDispatchBoundary library;
    gone->Free();
    ASSERT_TRUE(gone->Destroyed());
    gone->InsertComponent(owned);
    EXPECT_EQ(owned->Owner(), Form);
    gone->RemoveComponent(owned);
    EXPECT_EQ(owned->Owner(), Form);
    gone->InsertControl(child);
    EXPECT_EQ(child->Parent(), Form);
    EXPECT_EQ(gone->ControlCount(), 0);
    // A destroyed menu's items, kept with its memory, make no menu and
    // take no entry.
    menu->Free();
    ASSERT_NE(menu->Items(), nullptr);
    EXPECT_EQ(menu->Handle(), nullptr);
    menu->Items()->Add(entry);
    EXPECT_EQ(entry->Parent(), nullptr);
    EXPECT_EQ(menu->Items()->Count(), 0);
  }
  Application->ProcessMessages();
  EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
  EXPECT_GE(owned->ComponentIndex(), 0);
}

// The canvas of a destroyed control that library code draws on again
// takes no device context: the control has no window, and the screen's
// would be taken instead.
TEST_F(DeferredRelease, TheCanvasOfADestroyedControlTakesNoDeviceContext) {
  auto* gone = new TPanel(Form);
  gone->SetParent(Form);
  HDC dc = nullptr;
  {
    TDispatchBoundary library;
    gone->Free();
    ASSERT_TRUE(gone->Destroyed());
    dc = gone->Canvas()->Handle();
  }
  EXPECT_EQ(dc, nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
}

// The top-level windows of the calling thread.
int ThreadTopWindows() {
  int n = 0;
  EnumThreadWindows(
      GetCurrentThreadId(), [](HWND, LPARAM P) -> BOOL { return ++*reinterpret_cast<int*>(P), TRUE; },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

// A tray icon destroyed while library code runs answers no callback of the
// shell: one already on its way to its window reaches nothing, and code
// that still holds the icon and sends one to its Handle() (as a program's
// helpers do) gets no window made for it again, so no callback of the
// icon runs and none asks for a handler, the popup menu's included.
TEST_F(DeferredRelease, ADestroyedTrayIconAnswersNoCallback) {
  for (LPARAM event : {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP, NIN_BALLOONUSERCLICK}) {
    SCOPED_TRACE(event);
    auto* icon = new TTrayIcon(Form);
    auto* menu = new TPopupMenu(Form);
    int handlers = 0;
    auto count = [&](TObject*) { ++handlers; };
    icon->OnClick = count;
    icon->OnDblClick = count;
    icon->OnBalloonClick = count;
    menu->OnPopup = count;
    icon->SetPopupMenu(menu);
    PostMessageW(icon->Handle(), WM_TRAYICON_CALLBACK, 1, event);
    int windowsBefore = 0, windowsAfter = 0;
    HWND again = nullptr;
    {
      TDispatchBoundary library;
      icon->Free();
      ASSERT_TRUE(icon->Destroyed());
      windowsBefore = ThreadTopWindows();
      again = icon->Handle();
      SendMessageW(icon->Handle(), WM_TRAYICON_CALLBACK, 1, event);
      windowsAfter = ThreadTopWindows();
    }
    Application->ProcessMessages();
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(windowsAfter, windowsBefore);
    EXPECT_EQ(handlers, 0);
    EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
    menu->Free();
  }
}

// A popup menu destroyed while library code runs and then set on a tray
// icon (a link made to it after its free) opens nothing while its memory
// is kept, and the icon forgets it when that memory goes: a right click
// then touches nothing of it.
TEST_F(DeferredRelease, ATrayIconForgetsAPopupMenuSetOnItOnceDestroyed) {
  auto* icon = new TTrayIcon(Form);
  auto* menu = new TFreedGuarded<TPopupMenu>(Form);
  auto* item = new TMenuItem(Form);
  item->SetCaption(L"Item");
  menu->Items()->Add(item);
  int popups = 0;
  menu->OnPopup = [&](TObject*) { ++popups; };
  auto rightClick = [&] { SendMessageW(icon->Handle(), WM_TRAYICON_CALLBACK, 1, WM_RBUTTONUP); };
  TPopupMenu* setWhileKept = nullptr;
  {
    TDispatchBoundary library;
    menu->Free();
    ASSERT_TRUE(menu->Destroyed());
    icon->SetPopupMenu(menu);
    setWhileKept = icon->PopupMenu();
    rightClick();
  }
  EXPECT_EQ(setWhileKept, menu);
  EXPECT_EQ(popups, 0);
  Application->ProcessMessages();
  EXPECT_EQ(icon->PopupMenu(), nullptr);
  rightClick();
  EXPECT_EQ(popups, 0);
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
  icon->Free();
}

// A form that a message's handler frees and then asks to release itself
// (code that still holds it) is not freed again: the release's message,
// taken after the loop's top gave the form's memory back, touches nothing
// of it.
TEST_F(DeferredRelease, ADestroyedFormsReleaseFreesNothingAgain) {
  auto* probe = new TProbeForm(nullptr);
  auto* form = new TFreedGuarded<TForm>(nullptr);
  int destroys = 0;
  form->OnDestroy = [&](TObject*) { ++destroys; };
  probe->Probe = [&](WPARAM) {
    form->Free();
    form->Release();
  };
  PostMessageW(probe->Handle(), kProbeMessage, 1, 0);
  Application->ProcessMessages();
  Application->ProcessMessages();
  EXPECT_EQ(destroys, 1);
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
  probe->Free();
}

// A thread that runs no message loop gives the memory back when its
// outermost frame ends; freed outside any frame, at once.
TEST_F(DeferredRelease, AThreadWithoutALoopReleasesWhenItsOutermostFrameEnds) {
  auto* inFrames = new TFreedKept<TComponent>(nullptr);
  auto* outside = new TFreedKept<TComponent>(nullptr);
  int keptInner = -1, keptAfter = -1, keptOutside = -1;
  std::thread worker([&] {
    {
      TDispatchBoundary outer;
      InDispatchFrame(inFrames, [&] { inFrames->Free(); });
      keptInner = FreedKeptCount();
    }
    keptAfter = FreedKeptCount();
    outside->Free();
    keptOutside = FreedKeptCount();
  });
  worker.join();
  EXPECT_EQ(keptInner, 0);
  EXPECT_EQ(keptAfter, 1);
  EXPECT_EQ(keptOutside, 2);
  EXPECT_EQ(UsesOfFreedKept(), 0);
}

// What an object gives back when it is destroyed: its Destroy returns every
// resource of the system it holds, so that one whose memory is kept holds
// nothing but memory, and one that library code still holds makes none
// anew. The library's GDI objects are counted by its own wrappers
// (gdi_count).

HICON NewIcon() { return CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)); }

// A graphic freed while library code runs and a watch is on it, or a
// component (kept as such), keeps its memory and gives back every GDI object
// it held; asked again for its handles (its canvas, its font, a new
// picture), it makes none.
TEST_F(DeferredRelease, AKeptObjectHoldsNoGdiObjectAndMakesNoneAnew) {
  struct TCase {
    const char* Name;
    // Makes the object and its GDI objects; answers it and, for one that is
    // no component, the life marks that keep it.
    std::function<TObject*(TForm*, TLifeMarks*&)> Make;
    // Asks the destroyed object for what it held.
    std::function<void(TObject*)> AskAgain;
    // The objects kept: the object, and those of its parts that it freed
    // in its Destroy after a handler of theirs ran.
    size_t Kept = 1;
  };
  const TCase cases[] = {
      {"a bitmap and its canvas",
       [](TForm*, TLifeMarks*& Marks) -> TObject* {
         auto* b = new TBitmap(16, 16);
         b->Canvas()->Brush()->SetColor(clRed);
         b->Canvas()->FillRect(TRect(0, 0, 8, 8));
         b->Canvas()->Pen()->SetColor(clBlue);
         b->Canvas()->LineTo(8, 8);
         b->Canvas()->TextOut(0, 0, L"x");
         Marks = &b->LifeMarks();
         return b;
       },
       [](TObject* O) {
         auto* b = static_cast<TBitmap*>(O);
         EXPECT_EQ(b->Handle(), nullptr);
         EXPECT_EQ(b->Canvas()->Handle(), nullptr);
         EXPECT_EQ(b->Canvas()->Font()->Handle(), nullptr);
         EXPECT_EQ(b->Canvas()->Pen()->Handle(), nullptr);
         b->Canvas()->FillRect(TRect(0, 0, 4, 4));
         EXPECT_EQ(b->Canvas()->TextWidth(L"x"), 0);
         b->SetSize(20, 20);
         EXPECT_EQ(b->Handle(), nullptr);
       }},
      {"an icon",
       [](TForm*, TLifeMarks*& Marks) -> TObject* {
         auto* i = new TIcon;
         i->SetHandle(NewIcon());
         Marks = &i->LifeMarks();
         return i;
       },
       [](TObject* O) {
         auto* i = static_cast<TIcon*>(O);
         EXPECT_EQ(i->Handle(), nullptr);
         i->SetHandle(NewIcon());
         EXPECT_EQ(i->Handle(), nullptr);
       }},
      {"a control's font, brush and canvas",
       [](TForm* F, TLifeMarks*&) -> TObject* {
         auto* p = new TPanel(F);
         p->SetParent(F);
         p->SetBounds(10, 10, 80, 40);
         p->SetCaption(L"Panel");
         p->Repaint();
         p->Font()->Handle();
         p->Brush()->Handle();
         return p;
       },
       [](TObject* O) {
         auto* p = static_cast<TPanel*>(O);
         EXPECT_EQ(p->Font()->Handle(), nullptr);
         EXPECT_EQ(p->Brush()->Handle(), nullptr);
       }},
      {"an image list",
       [](TForm* F, TLifeMarks*&) -> TObject* {
         auto* l = new TImageList(F, 16, 16);
         TBitmap image(16, 16);
         l->Add(&image, nullptr);
         return l;
       },
       [](TObject* O) {
         auto* l = static_cast<TImageList*>(O);
         EXPECT_EQ(l->Handle(), nullptr);
         TBitmap image(16, 16);
         EXPECT_EQ(l->Add(&image, nullptr), -1);
       }},
      // The parts that a component's getters hand out stay, and take no
      // picture or icon again.
      {"an image's picture",
       [](TForm* F, TLifeMarks*&) -> TObject* {
         auto* i = new TImage(F);
         i->SetParent(F);
         i->Picture()->Bitmap()->SetSize(16, 16);
         return i;
       },
       [](TObject* O) {
         TPicture* p = static_cast<TImage*>(O)->Picture();
         TBitmap image(16, 16);
         p->SetGraphic(&image);
         if (TBitmap* b = p->Bitmap()) b->SetSize(20, 20);
         EXPECT_EQ(p->Graphic(), nullptr);
       },
       2},
      {"a tray icon's icon",
       [](TForm* F, TLifeMarks*&) -> TObject* {
         auto* t = new TTrayIcon(F);
         t->Icon()->SetHandle(NewIcon());
         return t;
       },
       [](TObject* O) {
         TIcon* i = static_cast<TTrayIcon*>(O)->Icon();
         i->SetHandle(NewIcon());
         EXPECT_EQ(i->Handle(), nullptr);
       }},
      {"a menu item's bitmap",
       [](TForm* F, TLifeMarks*&) -> TObject* {
         auto* m = new TMenuItem(F);
         m->Bitmap()->SetSize(16, 16);
         return m;
       },
       [](TObject* O) {
         TBitmap* b = static_cast<TMenuItem*>(O)->Bitmap();
         b->SetSize(20, 20);
         EXPECT_EQ(b->Handle(), nullptr);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const long before = gdi_count::Live();
    TLifeMarks* marks = nullptr;
    TObject* object = c.Make(Form, marks);
    EXPECT_GT(gdi_count::Live(), before);
    {
      TDispatchBoundary library;
      std::optional<TLifeWatch> watch;
      if (marks) watch.emplace(*marks);
      object->Free();
      ASSERT_EQ(dispatch_frames::KeptCount(), c.Kept);
      EXPECT_EQ(gdi_count::Live(), before);
      c.AskAgain(object);
      EXPECT_EQ(gdi_count::Live(), before);
    }
    Application->ProcessMessages();
    EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
    EXPECT_EQ(gdi_count::Live(), before);
  }
}

// An object that ends without Free (on the stack, or held by value) gives
// back what it held as its scope ends.
TEST_F(DeferredRelease, AGraphicOnTheStackGivesItsObjectsBackAtItsScopesEnd) {
  const long before = gdi_count::Live();
  {
    TBitmap b(16, 16);
    b.Canvas()->TextOut(0, 0, L"x");
    TIcon i;
    i.SetHandle(NewIcon());
    EXPECT_GT(gdi_count::Live(), before);
  }
  EXPECT_EQ(gdi_count::Live(), before);
}

// A change link with a watch on it (kept while library code runs) leaves
// its image list as it is destroyed: the list's changes no longer reach it,
// and the list does not reach it once its memory has gone either.
TEST_F(DeferredRelease, AKeptChangeLinkHearsNoMoreOfItsList) {
  class TWatchedLink : public TChangeLink {
   public:
    TLifeMarks Life{this};
  };
  auto* images = new TImageList(Form, 16, 16);
  auto* link = new TWatchedLink;
  int heard = 0;
  link->OnChange = [&](TObject*) { ++heard; };
  images->RegisterChanges(link);
  TBitmap image(16, 16);
  images->Add(&image, nullptr);
  ASSERT_EQ(heard, 1);
  {
    TDispatchBoundary library;
    TLifeWatch watch(link->Life);
    link->Free();
    ASSERT_EQ(dispatch_frames::KeptCount(), 1u);
    images->Add(&image, nullptr);
  }
  EXPECT_EQ(heard, 1);
  Application->ProcessMessages();
  images->Add(&image, nullptr);
  EXPECT_EQ(heard, 1);
  images->Free();
}

// A link given an action that a handler freed (its memory kept while
// library code runs) holds no action, so nothing reaches the action once
// its memory has gone; a live one it takes as before.
TEST_F(DeferredRelease, ALinkGivenADestroyedActionHoldsNone) {
  auto* action = new TBasicAction(Form);
  auto* live = new TBasicAction(Form);
  auto* link = new TBasicActionLink;
  link->SetAction(live);
  {
    TDispatchBoundary library;
    action->Free();
    ASSERT_TRUE(action->Destroyed());
    link->SetAction(action);
    EXPECT_EQ(link->Action(), nullptr);
    EXPECT_EQ(live->ClientCount(), 0);
  }
  Application->ProcessMessages();
  link->SetAction(live);
  EXPECT_EQ(link->Action(), live);
  EXPECT_EQ(live->ClientCount(), 1);
  link->Free();
  EXPECT_EQ(live->ClientCount(), 0);
  live->Free();
}

// Puts the system's font smoothing back at the scope's end.
class TSmoothingBack {
 public:
  TSmoothingBack() { SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &FOn, 0); }
  ~TSmoothingBack() {
    SystemParametersInfoW(SPI_SETFONTSMOOTHING, FOn, nullptr, 0);
    SystemFontQualityChanged();
  }
  TSmoothingBack(const TSmoothingBack&) = delete;
  TSmoothingBack& operator=(const TSmoothingBack&) = delete;
  // Turns the smoothing over, as the system tells of it.
  void Toggle() {
    BOOL on = FALSE;
    SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &on, 0);
    SystemParametersInfoW(SPI_SETFONTSMOOTHING, !on, nullptr, 0);
    SystemFontQualityChanged();
  }

 private:
  BOOL FOn = FALSE;
};

bool IsFont(HFONT Handle) {
  LOGFONTW lf{};
  return GetObjectW(Handle, sizeof lf, &lf) != 0;
}

// Each change of the system's font smoothing makes a font's handle anew; the
// old one is deleted as soon as nothing holds it (at once, or when the last
// canvas or window lets go of it), so that a font that lives on through
// many changes holds one handle.
TEST_F(DeferredRelease, AFontHoldsOneHandleThroughChangesOfTheSmoothing) {
  TSmoothingBack back;
  const long before = gdi_count::Live(gdi_count::TKind::Font);
  {
    TFont font;
    TBitmap bitmap(8, 8);
    bitmap.Canvas()->Font()->Assign(&font);
    font.Handle();
    bitmap.Canvas()->TextWidth(L"x");
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      back.Toggle();
      font.Handle();
      // The canvas lets go of its font with its DC, and takes it anew.
      bitmap.SetSize(9 + i, 8);
      bitmap.Canvas()->TextWidth(L"x");
      EXPECT_EQ(gdi_count::Live(gdi_count::TKind::Font), before + 2);
    }
    // A held handle stays valid through the change, until its holder lets go.
    const HFONT held = font.HoldHandle();
    back.Toggle();
    const HFONT now = font.Handle();
    EXPECT_NE(now, held);
    EXPECT_TRUE(IsFont(held));
    EXPECT_EQ(gdi_count::Live(gdi_count::TKind::Font), before + 3);
    font.LetGoOfHandle(held);
    EXPECT_FALSE(IsFont(held));
    EXPECT_EQ(gdi_count::Live(gdi_count::TKind::Font), before + 2);
  }
  EXPECT_EQ(gdi_count::Live(gdi_count::TKind::Font), before);
}

// What a test leaves kept at its end is released at the application's end
// (FiniGuiUnit); the test main fails a program that still keeps memory
// after the units' end (also when this test runs alone).
TEST_F(DeferredRelease, WhatIsStillKeptGoesAtTheApplicationsEnd) {
  auto* panel = new TPanel(Form);
  panel->SetParent(Form);
  panel->OnMouseEnter = [panel](TObject*) { panel->Free(); };
  panel->Perform(CM_MOUSEENTER);
  // Kept past the test's end, unless a later test's loop releases it.
  EXPECT_EQ(dispatch_frames::KeptCount(), 1u);
}

}  // namespace
