#include "ui/draw/OfficeTheme.h"

#include <shlwapi.h>

#include <algorithm>
#include <cwctype>

#include "base/Forms.h"

// ---------------------------------------------------------------------------
// Detection

namespace {
// A 32-bit value of a key of the current user, or -1 when the key or the
// value is missing or the value is not a 32-bit integer.
int64_t ReadThemeValue(const wchar_t* Key, const wchar_t* Name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Key, 0, KEY_READ, &k) != ERROR_SUCCESS) return -1;
  DWORD type = 0, value = 0, size = sizeof(value);
  LONG rc = RegQueryValueExW(k, Name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return -1;
  return static_cast<int32_t>(value);
}

bool KeyExists(const wchar_t* Key) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

DWORD Version(DWORD* Minor) {
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&vi);
#pragma GCC diagnostic pop
  if (Minor) *Minor = vi.dwMinorVersion;
  return vi.dwMajorVersion;
}

bool SystemThemeColorName(String& ColorName) {
  if (!IsXPOrLater()) return false;
  HMODULE lib = LoadLibraryW(L"uxtheme.dll");
  if (!lib) return false;
  bool ok = false;
  using ActiveFn = BOOL(WINAPI*)();
  using NameFn = HRESULT(WINAPI*)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
  auto active = reinterpret_cast<ActiveFn>(GetProcAddress(lib, "IsThemeActive"));
  if (active && active() && IsComCtl32Version6()) {
    auto name = reinterpret_cast<NameFn>(GetProcAddress(lib, "GetCurrentThemeName"));
    if (name) {
      wchar_t file[255] = {}, color[255] = {}, sizeName[255] = {};
      name(file, 255, color, 255, sizeName, 255);
      ColorName = color;
      ok = true;
    }
  }
  FreeLibrary(lib);
  return ok;
}

TThemeColorNameSource gColorNameSource = nullptr;
}  // namespace

void SetThemeColorNameSource(TThemeColorNameSource Source) { gColorNameSource = Source; }

namespace {

// The major part of the version="..." attribute of an assembly identity
// text, 0 when it has none.
int IdentityMajorVersion(const String& Identity) {
  size_t at = Identity.find(L"version=\"");
  if (at == String::npos) return 0;
  int major = 0;
  for (size_t i = at + 9; i < Identity.size() && iswdigit(Identity[i]) && major < 1000; ++i)
    major = major * 10 + (Identity[i] - L'0');
  return major;
}

// The major version that the loaded common controls answer through their
// version entry point; 0 when they cannot be loaded or do not answer.
int LoadedComCtlMajor() {
  HMODULE lib = LoadLibraryW(L"comctl32.dll");
  if (!lib) return 0;
  int major = 0;
  auto get = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(lib, "DllGetVersion"));
  DLLVERSIONINFO info{};
  info.cbSize = sizeof(info);
  if (get && SUCCEEDED(get(&info))) major = static_cast<int>(info.dwMajorVersion);
  FreeLibrary(lib);
  return major;
}

// The major version of the side-by-side assembly from which the active
// activation context loads "comctl32.dll" (through the program's manifest);
// 0 when it loads the system folder's own.
int SideBySideComCtlMajor() {
  ACTCTX_SECTION_KEYED_DATA data{};
  data.cbSize = sizeof(data);
  if (!FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &data))
    return 0;
  int major = 0;
  DWORD index = data.ulAssemblyRosterIndex;
  SIZE_T needed = 0;
  QueryActCtxW(0, data.hActCtx, &index, AssemblyDetailedInformationInActivationContext, nullptr, 0, &needed);
  if (needed >= sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION) && needed < 65536) {
    std::vector<BYTE> buffer(needed);
    if (QueryActCtxW(0, data.hActCtx, &index, AssemblyDetailedInformationInActivationContext, buffer.data(),
                     buffer.size(), &needed)) {
      auto* info = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
      if (info->lpAssemblyEncodedAssemblyIdentity) major = IdentityMajorVersion(info->lpAssemblyEncodedAssemblyIdentity);
    }
  }
  ReleaseActCtx(data.hActCtx);
  return major;
}

}  // namespace

bool IsComCtl32Version6() {
  // The library in the system folder is the 5.8x one on every Windows; the
  // 6.x library comes side by side through the program's manifest. So the
  // loaded library is asked, and where it gives its old number all the
  // same (wine's side-by-side copy answers 5.81 like the system's own), the
  // assembly it was loaded from tells. Which library a process loads does
  // not change while it runs.
  static const bool answer = LoadedComCtlMajor() > 5 || SideBySideComCtlMajor() > 5;
  return answer;
}

bool IsXPOrLater() {
  DWORD minor = 0, major = Version(&minor);
  return major > 5 || (major == 5 && minor >= 1);
}

int GetXPThemeColor() {
  String name;
  if (!(gColorNameSource ? gColorNameSource(name) : SystemThemeColorName(name)) || name.empty()) return 0;
  // The scheme names are matched as parts of the known texts, case-sensitively.
  if (String(L"NormalColor").find(name) != String::npos) return 1;
  if (String(L"HomeStead").find(name) != String::npos) return 2;
  if (String(L"Metallic").find(name) != String::npos) return 3;
  return 0;
}

int GetInstalledOfficeVersion() {
  if (KeyExists(L"Software\\Microsoft\\Office\\16.0\\Common\\General")) return 4;
  if (KeyExists(L"Software\\Microsoft\\Office\\15.0\\Common\\General")) return 3;
  if (KeyExists(L"Software\\Microsoft\\Office\\14.0\\Common\\General")) return 2;
  if (KeyExists(L"Software\\Microsoft\\Office\\12.0\\Common\\General")) return 1;
  return 0;
}

TOfficeTheme GetOfficeTheme() {
  using T = TOfficeTheme;
  struct Step {
    const wchar_t* Key;
    const wchar_t* Name;
    std::vector<std::pair<int, T>> Map;
  };
  const Step steps[] = {
      {L"Software\\Microsoft\\Office\\16.0\\Common", L"UI Theme",
       {{0, T::ot2016White}, {2, T::ot2016Black}, {3, T::ot2016White}, {5, T::ot2016Gray}}},
      {L"Software\\Microsoft\\Office\\15.0\\Common", L"UI Theme",
       {{0, T::ot2013White}, {1, T::ot2013Silver}, {2, T::ot2013Gray}}},
      {L"Software\\Microsoft\\Office\\14.0\\Common", L"Theme",
       {{1, T::ot2010Blue}, {2, T::ot2010Silver}, {3, T::ot2010Black}}},
      {L"Software\\Microsoft\\Office\\12.0\\Common", L"Theme",
       {{1, T::ot2007Blue}, {2, T::ot2007Silver}, {3, T::ot2007Black}}},
  };
  for (const Step& s : steps) {
    int64_t v = ReadThemeValue(s.Key, s.Name);
    if (v == -1) continue;
    for (const auto& m : s.Map)
      if (m.first == v) return m.second;
    return T::ot2003Blue;
  }
  static const T xp[] = {T::ot2003Classic, T::ot2003Blue, T::ot2003Olive, T::ot2003Silver};
  return xp[GetXPThemeColor()];
}

// ---------------------------------------------------------------------------
// THandleList

void THandleList::Insert(int Index, HWND Value) {
  if (Index < 0 || Index > Count()) throw EListError(L"List index out of bounds (%d)", {Index});
  FItems.insert(FItems.begin() + Index, Value);
}

void THandleList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError(L"List index out of bounds (%d)", {Index});
  FItems.erase(FItems.begin() + Index);
}

void THandleList::DeleteValue(HWND Value) {
  auto it = std::find(FItems.begin(), FItems.end(), Value);
  if (it != FItems.end()) FItems.erase(it);
}

bool THandleList::HasValue(HWND Value) const { return std::find(FItems.begin(), FItems.end(), Value) != FItems.end(); }

HWND THandleList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(L"List index out of bounds (%d)", {Index});
  return FItems[static_cast<size_t>(Index)];
}

void THandleList::SetItems(int Index, HWND Value) {
  if (Index < 0 || Index >= Count()) throw EListError(L"List index out of bounds (%d)", {Index});
  FItems[static_cast<size_t>(Index)] = Value;
}

// ---------------------------------------------------------------------------
// TRegMonitorThread

namespace {
TRegMonitorEventFactory gEventFactory = nullptr;
}

void SetRegMonitorEventFactory(TRegMonitorEventFactory Factory) { gEventFactory = Factory; }

TRegMonitorThread::TRegMonitorThread(bool CreateSuspended)
    : TThread(CreateSuspended), FReg(new TRegistry(KEY_READ)), FWinList(new THandleList) {
  // Unnamed: a named event would be one object for every process of the
  // user, so one program's stop or reset would reach every other watch.
  FEvent = gEventFactory ? gEventFactory() : CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!FEvent) FEventError = GetLastError();
}

TRegMonitorThread::~TRegMonitorThread() {
  DestroyFromDestructor([this] { TRegMonitorThread::Destroy(); });
}

void TRegMonitorThread::Destroy() {
  // The thread has ended: nothing waits on the key or the event.
  FreeAndNil(FWinList);
  FreeAndNil(FReg);
  if (FEvent) CloseHandle(FEvent);
  FEvent = nullptr;
  TThread::Destroy();
}

DWORD TRegMonitorThread::Filter() {
  if (FFilter == 0) FFilter = 15;
  return FFilter;
}

void TRegMonitorThread::Stop() {
  Terminate();
  if (FEvent) SetEvent(FEvent);
}

void TRegMonitorThread::AddWindow(HWND Value) {
  FListLock.Enter();
  if (FWinList && !FWinList->HasValue(Value)) FWinList->Add(Value);
  FListLock.Leave();
}

void TRegMonitorThread::RemoveWindow(HWND Value) {
  FListLock.Enter();
  if (FWinList) FWinList->DeleteValue(Value);
  FListLock.Leave();
}

int TRegMonitorThread::WindowCount() {
  FListLock.Enter();
  int n = FWinList ? FWinList->Count() : 0;
  FListLock.Leave();
  return n;
}

void TRegMonitorThread::Execute() {
  // Without its event the watch could only spin: it ends with the reason.
  if (!FEvent) throw Exception(L"The theme watch has no event to wait on: " + SysErrorMessage(FEventError));
  FReg->SetRootKey(FRootKey);
  if (!FReg->OpenKeyReadOnly(FKey)) throw Exception(L"Unable to open registry key " + FKey);
  HKEY key = FReg->CurrentKey();
  DWORD filter = Filter();
  auto arm = [&] {
    LONG result = RegNotifyChangeKeyValue(key, FWatchSub, filter, FEvent, TRUE);
    if (result != ERROR_SUCCESS)
      throw Exception(L"Unable to watch registry key " + FKey + L": " + SysErrorMessage(static_cast<DWORD>(result)));
    FArmed = true;
  };
  arm();
  while (!Terminated()) {
    if (WaitForSingleObject(FEvent, INFINITE) != WAIT_OBJECT_0)
      throw Exception(L"The theme watch cannot wait on its event: " + SysErrorMessage(GetLastError()));
    FArmed = false;
    if (Terminated()) break;
    // Armed again before the windows hear of this change, so that none made
    // after they heard of it goes unnoticed.
    ResetEvent(FEvent);
    arm();
    auto root = reinterpret_cast<WPARAM>(FRootKey);
    auto text = reinterpret_cast<LPARAM>(FKey.c_str());
    if (FWnd) Tell(FWnd, root, text);
    // The pass works on the list as it was when it began; the list may
    // change meanwhile (a receiver may unregister) without overlapping it.
    FListLock.Enter();
    THandleList pass;
    for (int i = 0; i < FWinList->Count(); ++i) pass.Add(FWinList->Items(i));
    FListLock.Leave();
    for (int i = 0; i < pass.Count() && !Terminated(); ++i) Tell(pass.Items(i), root, text);
  }
}

void TRegMonitorThread::Tell(HWND Wnd, WPARAM Root, LPARAM Key) {
  FSending = true;
  SendMessageW(Wnd, WM_OFFICETHEMECHANGE, Root, Key);
  FSending = false;
}

// ---------------------------------------------------------------------------
// The notifier

void TThemeNotifierWindow::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_OFFICETHEMECHANGE && OnOfficeThemeChange) OnOfficeThemeChange(this);
  TWinControl::Dispatch(Message);
}

void TThemeNotifierWindow::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (!Parent() || !Params.WndParent) {
    Params.Style = (Params.Style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    Params.WndParent = nullptr;
  }
}

namespace {
TThemeNotifier* gNotifier = nullptr;
}

TThemeNotifier::TThemeNotifier(TComponent* AOwner) : TComponent(AOwner) {
  if (IsDesigning()) return;
  int version = GetInstalledOfficeVersion();
  if (version < 1 || version > 4) return;
  FNotifier = new TThemeNotifierWindow(this);
  FNotifier->SetParent(dynamic_cast<TWinControl*>(AOwner));
  FNotifier->SetVisible(false);
  // The window's change is told on as its handler's last act: the
  // window's own handling then ends when the handler freed the notifier.
  FNotifier->OnOfficeThemeChange = [this](TObject*) {
    if (OnOfficeThemeChange) OnOfficeThemeChange.AsLastAct(this);
  };
  static const wchar_t* const keys[] = {L"", L"Software\\Microsoft\\Office\\12.0\\Common",
                                        L"Software\\Microsoft\\Office\\14.0\\Common",
                                        L"Software\\Microsoft\\Office\\15.0\\Common",
                                        L"Software\\Microsoft\\Office\\16.0\\Common"};
  FRegMonitorThread = new TRegMonitorThread(true);
  FRegMonitorThread->SetWnd(FNotifier->Handle());
  FRegMonitorThread->SetFilter(REG_NOTIFY_CHANGE_LAST_SET);
  FRegMonitorThread->SetKey(keys[version]);
  FRegMonitorThread->SetRootKey(HKEY_CURRENT_USER);
  FRegMonitorThread->SetWatchSub(true);
  FRegMonitorThread->Start();
}

TRegMonitorThread* TThemeNotifier::RegMonitorThread() const {
  // A watch that could not open its key has ended: it takes no windows.
  return FRegMonitorThread && !FRegMonitorThread->Finished() ? FRegMonitorThread : nullptr;
}

void TThemeNotifier::RegisterWindow(HWND Hwnd) {
  if (TRegMonitorThread* t = RegMonitorThread()) t->AddWindow(Hwnd);
}

void TThemeNotifier::UnRegisterWindow(HWND Hwnd) {
  if (TRegMonitorThread* t = RegMonitorThread()) t->RemoveWindow(Hwnd);
}

void TThemeNotifier::Destroy() {
  if (TRegMonitorThread* t = FRegMonitorThread) {
    FRegMonitorThread = nullptr;
    t->Stop();
    // While the watch waits in a send to one of the program's windows, this
    // free may run inside that very message (a handler of the change frees
    // the notifier, its owner or the form it lives on): the watch cannot
    // end before the handler returns, so the free cannot wait for it. It
    // ends once its send returns and frees itself then. The mark of its own
    // end comes first: a watch whose send is over by the time Sending() is
    // read finds it when it ends, or is freed here, waited for.
    t->SetFreeOnTerminate(true);
    if (!t->Sending()) t->Free();  // waits for the watch to end, serving its sent messages
  }
  if (gNotifier == this) gNotifier = nullptr;
  TComponent::Destroy();
}

TThemeNotifier* GetThemeNotifier(TWinControl* AOwner) {
  if (!gNotifier) {
    TComponent* owner = AOwner;
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    if (main && main->HandleAllocated()) owner = main;
    gNotifier = new TThemeNotifier(owner);
  }
  return gNotifier;
}

// ---------------------------------------------------------------------------
// TThemeNotifierLink

void TThemeNotifierLink::Register(TThemeNotifier* Notifier, HWND Wnd, TComponent* Follower) {
  if (FWnd && (FWnd != Wnd || FNotifier != Notifier)) Unregister();
  Notifier->RegisterWindow(Wnd);
  if (Notifier != FNotifier) {
    FNotifier = Notifier;
    Notifier->FreeNotification(Follower);
  }
  FWnd = Wnd;
}

void TThemeNotifierLink::Unregister() {
  // By the handle registered, which outlives its window.
  if (FNotifier && FWnd) FNotifier->UnRegisterWindow(FWnd);
  FWnd = nullptr;
}

void TThemeNotifierLink::Removed(TComponent* AComponent) {
  if (!AComponent || AComponent != FNotifier) return;
  FNotifier = nullptr;
  FWnd = nullptr;
}

// ---------------------------------------------------------------------------
// TThemeFollowerWindow

void TThemeFollowerWindow::Follow(TThemeNotifier* Notifier) {
  if (!Notifier) return;
  HWND wnd = Handle();
  FLink.Register(Notifier, wnd, this);
  FFollowing = true;
}

void TThemeFollowerWindow::Unfollow() {
  FFollowing = false;
  FLink.Unregister();
}

void TThemeFollowerWindow::Destroy() {
  // The watch thread must not go on sending to a window that goes.
  Unfollow();
  TWinControl::Destroy();
}

void TThemeFollowerWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove) FLink.Removed(AComponent);
}

void TThemeFollowerWindow::WndProc(TMessage& Message) {
  if ((Message.Msg == WM_THEMECHANGED || Message.Msg == WM_OFFICETHEMECHANGE) && OnThemeChange) OnThemeChange(this);
  // The handle that goes (with its parent's, or alone) is counted no more;
  // the notifier stays for the next one.
  if (Message.Msg == WM_DESTROY) FLink.Unregister();
  TWinControl::WndProc(Message);
}

void TThemeFollowerWindow::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style &= ~WS_VISIBLE;
  if (!Params.WndParent) Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
}

void TThemeFollowerWindow::CreateWnd() {
  TWinControl::CreateWnd();
  if (FFollowing && FLink.Notifier()) {
    FLink.Register(FLink.Notifier(), Handle(), this);
    // Without a window it heard nothing: a change while its parent was made
    // anew (by another follower's handler, in the same pass) or while its
    // parent was hidden is looked at once now. A follower adapts only to a
    // theme it has not taken yet.
    PostMessageW(Handle(), WM_OFFICETHEMECHANGE, 0, 0);
  }
}

void TThemeFollowerWindow::UpdateShowing() {
  // The showing runs handlers that may free this window: the rest runs as
  // its own frame.
  InOwnFrame(this, [&] {
    TWinControl::UpdateShowing();
    // Hidden, it gets no window as its parent shows its children: while it
    // follows, it takes one with its parent's new window.
    if (FFollowing && !HandleAllocated() && !IsDestroying() && Parent() && Parent()->HandleAllocated() &&
        !Parent()->IsDestroying())
      HandleNeeded();
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}
