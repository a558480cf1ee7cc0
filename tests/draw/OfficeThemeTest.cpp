#include <gtest/gtest.h>

#include "base/Forms.h"
#include "base/Registry.h"
#include "tests/support/Gui.h"
#include "ui/draw/OfficeTheme.h"

namespace {
const wchar_t* const kVersions[] = {L"11.0", L"12.0", L"14.0", L"15.0", L"16.0"};

// Writes Office keys into the test prefix's registry and removes them all
// afterwards.
struct OfficeFixture : ::testing::Test {
  OfficeFixture() { Clean(); }
  ~OfficeFixture() override {
    Clean();
    SetThemeColorNameSource(nullptr);
  }
  static void Clean() {
    TRegistry reg;
    for (const wchar_t* v : kVersions) reg.DeleteKey(String(L"\\Software\\Microsoft\\Office\\") + v);
  }
  static void Marker(const wchar_t* Version) {
    TRegistry reg;
    reg.OpenKey(String(L"\\Software\\Microsoft\\Office\\") + Version + L"\\Common\\General", true);
  }
  static void Value(const wchar_t* Version, const wchar_t* Name, int V) {
    TRegistry reg;
    reg.OpenKey(String(L"\\Software\\Microsoft\\Office\\") + Version + L"\\Common", true);
    reg.WriteInteger(Name, V);
  }
};

// A plain window that counts message 2993.
struct Receiver {
  static inline int Counts[8] = {};
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_OFFICETHEMECHANGE) ++Counts[GetWindowLongPtrW(h, GWLP_USERDATA)];
    return DefWindowProcW(h, m, w, l);
  }
  HWND Handle;
  explicit Receiver(int Slot) {
    static ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"VantrelThemeReceiver";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    Counts[Slot] = 0;
    Handle = CreateWindowW(L"VantrelThemeReceiver", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(Handle, GWLP_USERDATA, Slot);
  }
  ~Receiver() { DestroyWindow(Handle); }
  int Count() const { return Counts[GetWindowLongPtrW(Handle, GWLP_USERDATA)]; }
};
}  // namespace

TEST_F(OfficeFixture, ThemeFollowsTheNewestOfficeThatAnswers) {
  using T = TOfficeTheme;
  struct Case {
    std::vector<std::tuple<const wchar_t*, const wchar_t*, int>> Values;
    T Theme;
  } cases[] = {
      {{{L"16.0", L"UI Theme", 5}}, T::ot2016Gray},
      {{{L"16.0", L"UI Theme", 0}}, T::ot2016White},
      {{{L"16.0", L"UI Theme", 2}}, T::ot2016Black},
      {{{L"16.0", L"UI Theme", 1}, {L"15.0", L"UI Theme", 2}}, T::ot2003Blue},  // unknown number ends the search
      {{{L"15.0", L"UI Theme", 2}}, T::ot2013Gray},
      {{{L"15.0", L"UI Theme", 1}}, T::ot2013Silver},
      {{{L"14.0", L"Theme", 3}, {L"12.0", L"Theme", 1}}, T::ot2010Black},
      {{{L"12.0", L"Theme", 2}}, T::ot2007Silver},
      {{{L"12.0", L"Theme", 7}}, T::ot2003Blue},
      {{}, T::ot2003Classic},  // no Office, no visual styles here
  };
  for (const Case& c : cases) {
    Clean();
    for (auto& [version, name, v] : c.Values) Value(version, name, v);
    EXPECT_EQ(GetOfficeTheme(), c.Theme) << c.Values.size();
  }
  // A value of another type counts as missing.
  Clean();
  {
    TRegistry reg;
    reg.OpenKey(L"\\Software\\Microsoft\\Office\\16.0\\Common", true);
    reg.WriteString(L"UI Theme", L"5");
  }
  Value(L"14.0", L"Theme", 1);
  EXPECT_EQ(GetOfficeTheme(), TOfficeTheme::ot2010Blue);
}

TEST_F(OfficeFixture, VisualStylesSchemeNamesAreMatchedAsParts) {
  struct Case {
    const wchar_t* Name;
    int Color;
    TOfficeTheme Theme;
  } cases[] = {{L"NormalColor", 1, TOfficeTheme::ot2003Blue}, {L"Color", 1, TOfficeTheme::ot2003Blue},
               {L"NormalColorX", 0, TOfficeTheme::ot2003Classic}, {L"HomeStead", 2, TOfficeTheme::ot2003Olive},
               {L"Metallic", 3, TOfficeTheme::ot2003Silver}, {L"normalcolor", 0, TOfficeTheme::ot2003Classic},
               {L"", 0, TOfficeTheme::ot2003Classic}};
  static const wchar_t* current = nullptr;
  for (const Case& c : cases) {
    current = c.Name;
    SetThemeColorNameSource([](String& n) { n = current; return true; });
    EXPECT_EQ(GetXPThemeColor(), c.Color) << c.Name;
    EXPECT_EQ(GetOfficeTheme(), c.Theme) << c.Name;
  }
  SetThemeColorNameSource([](String&) { return false; });  // visual styles off
  EXPECT_EQ(GetOfficeTheme(), TOfficeTheme::ot2003Classic);
  SetThemeColorNameSource(nullptr);
  EXPECT_EQ(GetXPThemeColor(), 0);  // no common-controls 6 manifest here
  EXPECT_TRUE(IsXPOrLater());
}

TEST_F(OfficeFixture, InstalledVersionFromTheMarkerKeys) {
  EXPECT_EQ(GetInstalledOfficeVersion(), 0);
  Marker(L"11.0");
  EXPECT_EQ(GetInstalledOfficeVersion(), 0);
  Marker(L"14.0");
  EXPECT_EQ(GetInstalledOfficeVersion(), 2);
  Marker(L"16.0");
  EXPECT_EQ(GetInstalledOfficeVersion(), 4);
}

TEST_F(OfficeFixture, WithoutOfficeToWatchTheNotifierHasNoThread) {
  Marker(L"11.0");
  TThemeNotifier* n = GetThemeNotifier(nullptr);
  EXPECT_EQ(n->RegMonitorThread(), nullptr);
  EXPECT_EQ(n->NotifierWindow(), nullptr);
  Receiver r(0);
  n->RegisterWindow(r.Handle);  // nothing to register with
  EXPECT_EQ(GetThemeNotifier(nullptr), n);
  n->Free();
}

TEST_F(OfficeFixture, AChangeReachesTheNotifierAndEachRegisteredWindowOnce) {
  Marker(L"11.0");
  Marker(L"14.0");
  auto* owner = new TForm(nullptr);
  TThemeNotifier* n = GetThemeNotifier(owner);
  auto* other = new TForm(nullptr);
  EXPECT_EQ(GetThemeNotifier(other), n);  // one notifier per program
  TRegMonitorThread* t = n->RegMonitorThread();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Key(), L"Software\\Microsoft\\Office\\14.0\\Common");
  EXPECT_EQ(t->Filter(), static_cast<DWORD>(REG_NOTIFY_CHANGE_LAST_SET));
  int fired = 0;
  TObject* sender = nullptr;
  n->OnOfficeThemeChange = [&](TObject* s) { ++fired, sender = s; };
  Receiver a(1), b(2);
  n->RegisterWindow(a.Handle);
  n->RegisterWindow(a.Handle);  // kept once
  n->RegisterWindow(b.Handle);
  EXPECT_EQ(t->WindowCount(), 2);
  // The watch arms itself on its own thread: a change made before that would
  // go unheard.
  ASSERT_TRUE(PumpUntil([&] { return t->Armed(); }));
  Value(L"14.0", L"Theme", 2);  // a value of the watched key
  // b comes last in a pass: once it has its message, the pass is over.
  ASSERT_TRUE(PumpUntil([&] { return b.Count() == 1; }));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(sender, n);
  EXPECT_EQ(a.Count(), 1);
  n->UnRegisterWindow(a.Handle);
  // Armed again before the windows heard of the change.
  EXPECT_TRUE(t->Armed());
  {
    TRegistry reg;
    reg.OpenKey(L"\\Software\\Microsoft\\Office\\14.0\\Common\\Sub", true);  // a subkey's value counts too
    reg.WriteInteger(L"X", 1);
  }
  ASSERT_TRUE(PumpUntil([&] { return b.Count() == 2; }));
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(a.Count(), 1);
  n->Free();
  TThemeNotifier* again = GetThemeNotifier(nullptr);  // a new one after the first is gone
  EXPECT_FALSE(again->OnOfficeThemeChange);
  again->Free();
  other->Free();
  owner->Free();
}

namespace {
// A theme follower: what it hears of going goes to its link.
class TLinkFollower : public TComponent {
 public:
  using TComponent::TComponent;
  TThemeNotifierLink Link;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove) Link.Removed(AComponent);
  }
};
}  // namespace

// The link takes off the handle it registered, also once that window is
// gone, and one registered before when another takes its place; a freed
// notifier is forgotten.
TEST_F(OfficeFixture, ALinkTakesOffTheHandleItRegistered) {
  Marker(L"14.0");
  TThemeNotifier* n = GetThemeNotifier(nullptr);
  TRegMonitorThread* t = n->RegMonitorThread();
  ASSERT_NE(t, nullptr);
  auto* follower = new TLinkFollower(nullptr);
  auto* first = new Receiver(1);
  follower->Link.Register(n, first->Handle, follower);
  follower->Link.Register(n, first->Handle, follower);  // counted once
  EXPECT_EQ(t->WindowCount(), 1);
  Receiver second(2);
  follower->Link.Register(n, second.Handle, follower);  // in place of the first
  EXPECT_EQ(t->WindowCount(), 1);
  EXPECT_EQ(follower->Link.Registered(), second.Handle);
  follower->Link.Unregister();
  EXPECT_EQ(t->WindowCount(), 0);
  follower->Link.Register(n, first->Handle, follower);
  delete first;  // its window is destroyed
  follower->Link.Unregister();
  EXPECT_EQ(t->WindowCount(), 0);
  EXPECT_EQ(follower->Link.Registered(), nullptr);
  follower->Link.Register(n, second.Handle, follower);
  n->Free();
  EXPECT_EQ(follower->Link.Notifier(), nullptr);
  EXPECT_EQ(follower->Link.Registered(), nullptr);
  follower->Link.Unregister();  // nothing left to reach
  follower->Free();
}

TEST_F(OfficeFixture, TheWatchEventIsPrivateToTheNotifier) {
  Marker(L"14.0");
  TThemeNotifier* n = GetThemeNotifier(nullptr);
  TRegMonitorThread* t = n->RegMonitorThread();
  ASSERT_NE(t, nullptr);
  // The shared name is free: another program's watch could not wake this one.
  HANDLE shared = CreateEventW(nullptr, TRUE, FALSE, L"RegMonitorChange");
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  SetEvent(shared);
  EXPECT_EQ(WaitForSingleObject(t->Event(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(shared);
  n->Free();
}

TEST_F(OfficeFixture, AWatchThatCannotOpenItsKeyEndsWithTheError) {
  auto* t = new TRegMonitorThread(true);
  t->SetKey(L"Software\\No\\Such\\Office\\Key");
  t->Start();
  t->WaitFor();
  ASSERT_TRUE(t->FatalException());
  try {
    std::rethrow_exception(t->FatalException());
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"Unable to open registry key Software\\No\\Such\\Office\\Key");
  }
  t->Free();
}

// A watch without its event would wait on nothing and spin: it ends at once
// with the reason instead.
TEST_F(OfficeFixture, AWatchWithoutItsEventEndsWithTheError) {
  SetRegMonitorEventFactory([]() -> HANDLE {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  });
  auto* t = new TRegMonitorThread(true);
  SetRegMonitorEventFactory(nullptr);
  EXPECT_EQ(t->Event(), nullptr);
  Marker(L"14.0");
  t->SetKey(L"Software\\Microsoft\\Office\\14.0\\Common");
  t->Start();
  t->WaitFor();
  ASSERT_TRUE(t->FatalException());
  try {
    std::rethrow_exception(t->FatalException());
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind(L"The theme watch has no event to wait on: ", 0), 0u) << WideToAnsi(e.Message());
  }
  EXPECT_FALSE(t->Armed());
  t->Free();
}

TEST(HandleList, AddsFindsAndDeletesValues) {
  THandleList l;
  HWND a = reinterpret_cast<HWND>(1), b = reinterpret_cast<HWND>(2);
  l.Add(a);
  l.Insert(0, b);
  EXPECT_EQ(l.Items(0), b);
  EXPECT_TRUE(l.HasValue(a));
  l.DeleteValue(reinterpret_cast<HWND>(3));  // absent: nothing
  EXPECT_EQ(l.Count(), 2);
  l.DeleteValue(b);
  EXPECT_EQ(l.Count(), 1);
  l.SetItems(0, b);
  EXPECT_FALSE(l.HasValue(a));
  l.Delete(0);
  EXPECT_EQ(l.Count(), 0);
  EXPECT_THROW(l.Items(0), EListError);
}

namespace {
// A follower window whose theme-change event counts.
struct CountingFollower {
  TThemeFollowerWindow* Window;
  int Heard = 0;
  explicit CountingFollower(TWinControl* Parent) : Window(new TThemeFollowerWindow(nullptr)) {
    Window->SetVisible(false);
    Window->SetParent(Parent);
    Window->OnThemeChange = [this](TObject*) { ++Heard; };
  }
};
}  // namespace

// A follower window on a shown form: when the form makes its window anew,
// the follower's old handle comes off the notifier, the window takes a new
// one with the form's and the notifier counts that, and the notifier's
// message reaches it there (a window taken anew also looks at the theme
// once). Unfollowing takes the handle off, also when its window is gone; a
// hidden form's new window is followed once it shows.
TEST_F(OfficeFixture, ANotifierFreedByAWindowTheWatchTellsEndsWithoutWaitingForTheWatch) {
  Marker(L"14.0");
  TThemeNotifier* n = GetThemeNotifier(nullptr);
  TRegMonitorThread* t = n->RegMonitorThread();
  ASSERT_NE(t, nullptr);
  // A registered window frees the notifier while the watch's send to it
  // runs: the watch waits for that window, so the free must not wait for
  // the watch. The window outlives the free.
  static TThemeNotifier* toFree;
  static bool freed;
  toFree = n;
  freed = false;
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_OFFICETHEMECHANGE && toFree) {
      TThemeNotifier* notifier = toFree;
      toFree = nullptr;
      notifier->Free();
      freed = true;
    }
    return DefWindowProcW(h, m, w, l);
  };
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VantrelThemeFreer";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(L"VantrelThemeFreer", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  n->RegisterWindow(window);
  ASSERT_TRUE(PumpUntil([&] { return t->Armed(); }));
  Value(L"14.0", L"Theme", 2);
  EXPECT_TRUE(PumpUntil([&] { return freed; }));
  // The watch ends once its send returned, and frees itself.
  PumpFor(50);
  DestroyWindow(window);
  UnregisterClassW(L"VantrelThemeFreer", GetModuleHandleW(nullptr));
}

TEST_F(OfficeFixture, AFollowerWindowIsCountedThroughItsParentsNewWindow) {
  Marker(L"14.0");
  auto* form = new TForm(nullptr);
  form->SetBounds(50, 50, 300, 200);
  form->ShowNoActivate();
  TThemeNotifier* n = GetThemeNotifier(nullptr);
  TRegMonitorThread* t = n->RegMonitorThread();
  ASSERT_NE(t, nullptr);
  CountingFollower f(form);
  f.Window->Follow(n);
  HWND first = f.Window->Handle();
  EXPECT_TRUE(f.Window->Following());
  EXPECT_EQ(f.Window->Registered(), first);
  EXPECT_EQ(t->WindowCount(), 1);

  for (TFormBorderStyle b : {TFormBorderStyle::bsSingle, TFormBorderStyle::bsToolWindow}) {
    HWND old = f.Window->Handle(), oldForm = form->Handle();
    form->SetBorderStyle(b);
    ASSERT_NE(form->Handle(), oldForm);
    ASSERT_TRUE(f.Window->HandleAllocated());
    HWND now = f.Window->Handle();
    EXPECT_NE(now, old);
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(GetParent(now), form->Handle());
    EXPECT_EQ(f.Window->Registered(), now);
    EXPECT_EQ(t->WindowCount(), 1);
  }
  // The window taken anew looked at the theme (a change it may have missed
  // without a window); the first new one went before it could.
  PumpFor(30);
  const int looked = f.Heard;
  EXPECT_EQ(looked, 1);
  // The watch signals a change: one message reaches the new window.
  ASSERT_TRUE(PumpUntil([&] { return t->Armed(); }));
  Value(L"14.0", L"Theme", 3);
  EXPECT_TRUE(PumpUntil([&] { return f.Heard == looked + 1; }));
  PumpFor(30);
  EXPECT_EQ(f.Heard, looked + 1);

  // On a form not shown yet, the handle that goes as the form's window is
  // made anew comes off; the window follows again as the form shows.
  auto* hidden = new TForm(nullptr);
  hidden->SetBounds(80, 80, 300, 200);
  CountingFollower g(hidden);
  g.Window->Follow(n);
  EXPECT_EQ(t->WindowCount(), 2);
  hidden->SetBorderStyle(TFormBorderStyle::bsSingle);
  EXPECT_FALSE(g.Window->HandleAllocated());
  EXPECT_EQ(g.Window->Registered(), nullptr);
  EXPECT_EQ(t->WindowCount(), 1);
  hidden->ShowNoActivate();
  ASSERT_TRUE(g.Window->HandleAllocated());
  EXPECT_EQ(g.Window->Registered(), g.Window->Handle());
  EXPECT_EQ(t->WindowCount(), 2);
  hidden->Free();  // frees its child, which is counted no more
  EXPECT_EQ(t->WindowCount(), 1);

  // Unfollowing takes the handle off, with or without a window.
  f.Window->Unfollow();
  EXPECT_EQ(t->WindowCount(), 0);
  f.Window->Follow(n);
  EXPECT_EQ(t->WindowCount(), 1);
  HWND old = f.Window->Handle();
  form->SetBorderStyle(TFormBorderStyle::bsSingle);
  EXPECT_NE(f.Window->Handle(), old);
  f.Window->Unfollow();
  EXPECT_EQ(f.Window->Registered(), nullptr);
  EXPECT_EQ(t->WindowCount(), 0);
  // No longer following, it takes no window with the form's next one.
  form->SetBorderStyle(TFormBorderStyle::bsSizeable);
  EXPECT_FALSE(f.Window->HandleAllocated());
  EXPECT_EQ(t->WindowCount(), 0);

  // Freed while it follows, it is counted no more.
  f.Window->Follow(n);
  EXPECT_EQ(t->WindowCount(), 1);
  f.Window->Free();
  EXPECT_EQ(t->WindowCount(), 0);
  form->Free();
  n->Free();
}
