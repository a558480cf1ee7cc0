/*
 * Helpers that let tests act inside a running menu loop. TMenuIdleHook runs one action when the
 * loop first goes idle, and a 20 s guard timer ends a menu that never does. AfterMenuSettles
 * queues an action on a one-shot thread timer. TMenuWindowRecorder hooks this thread's window
 * procedure calls to keep each menu window's last placement made while it still had its first
 * procedure. The remaining functions list visible menu windows, post keys to the popup list's
 * window and copy a window's pixels.
 */
#include "tests/controls/menus/MenuDriver.h"

#include <unordered_map>

namespace {

// Shared by every hook: each new hook clears it and the guard sets it, so TimedOut only means
// something for the latest hook.
bool gGuardFired = false;

void CALLBACK GuardTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  gGuardFired = true;
  EndMenu();
}

BOOL CALLBACK CollectMenuWindow(HWND hwnd, LPARAM lParam) {
  wchar_t cls[16] = {};
  GetClassNameW(hwnd, cls, 16);
  // "#32768" is the platform's menu window class; invisible menu windows are skipped.
  if (lstrcmpW(cls, L"#32768") == 0 && IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

}  // namespace

TMenuIdleHook::TMenuIdleHook(std::function<void(HWND)> Action, TWinControl* Form)
    : FForm(Form), FAction(std::move(Action)) {
  gGuardFired = false;
  // Popup menus report idle through the popup list; a bar menu reports it to the form as
  // WM_ENTERIDLE with MSGF_MENU.
  FListener = PopupList.AddListener([this](UINT Msg, WPARAM, LPARAM LParam) {
    if (Msg == WM_ENTERIDLE) Run(LParam);
  });
  if (FForm) {
    FSavedWindowProc = FForm->WindowProc;
    FForm->WindowProc = [this](TMessage& m) {
      // The saved procedure still gets every message, after the action.
      if (m.Msg == WM_ENTERIDLE && m.WParam == MSGF_MENU) Run(m.LParam);
      FSavedWindowProc(m);
    };
  }
  // Ends a menu whose loop never went idle, so that the test fails
  // instead of hanging.
  FGuard = SetTimer(nullptr, 0, 20000, GuardTimer);
}

void TMenuIdleHook::Run(LPARAM Window) {
  // Only the first idle runs the action; later idles of the same loop do nothing.
  if (FRan) return;
  FRan = true;
  std::vector<HWND> open = OpenMenuWindows();
  // The topmost open menu window is preferred over the window the idle message names.
  HWND w = open.empty() ? reinterpret_cast<HWND>(Window) : open.front();
  FAction(w);
}

TMenuIdleHook::~TMenuIdleHook() {
  PopupList.RemoveListener(FListener);
  if (FForm) FForm->WindowProc = FSavedWindowProc;
  // A fired guard has already killed its own timer.
  if (!gGuardFired) KillTimer(nullptr, FGuard);
}

bool TMenuIdleHook::TimedOut() const { return gGuardFired; }

namespace {
std::vector<std::pair<UINT_PTR, std::function<void()>>> gSettled;

void CALLBACK SettledTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  // The entry is taken out before its action runs, so an action that calls AfterMenuSettles again
  // cannot break this loop.
  for (auto it = gSettled.begin(); it != gSettled.end(); ++it)
    if (it->first == id) {
      auto action = std::move(it->second);
      gSettled.erase(it);
      action();
      return;
    }
}

std::unordered_map<HWND, TRect> gCreated;
std::unordered_map<HWND, LONG_PTR> gPlatformProc;

// The platform makes a menu window empty and then places it: its last
// placement before the styled menus take the window over is its own.
LRESULT CALLBACK PlacementHook(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HC_ACTION) {
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(LParam);
    LONG_PTR proc = GetWindowLongPtrW(cwp->hwnd, GWLP_WNDPROC);
    auto first = gPlatformProc.find(cwp->hwnd);
    // Before any record, every window counts as the platform's own.
    bool platformsOwn = first == gPlatformProc.end() || first->second == proc;
    if (cwp->message == WM_WINDOWPOSCHANGED && platformsOwn) {
      wchar_t cls[16] = {};
      GetClassNameW(cwp->hwnd, cls, 16);
      RECT now;
      GetWindowRect(cwp->hwnd, &now);
      // Empty placements are not kept; each later own placement overwrites the last.
      if (lstrcmpW(cls, L"#32768") == 0 && now.right > now.left && now.bottom > now.top) {
        gCreated[cwp->hwnd] = TRect(now);
        // emplace keeps the procedure seen first.
        gPlatformProc.emplace(cwp->hwnd, proc);
      }
    }
    // Dropped on destruction, so a reused handle starts without a record.
    if (cwp->message == WM_NCDESTROY) {
      gCreated.erase(cwp->hwnd);
      gPlatformProc.erase(cwp->hwnd);
    }
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}
}  // namespace

void AfterMenuSettles(std::function<void()> Action) {
  // WM_TIMER comes only when no other message waits, so keys posted before are handled first.
  UINT_PTR id = SetTimer(nullptr, 0, 1, SettledTimer);
  gSettled.emplace_back(id, std::move(Action));
}

TMenuWindowRecorder::TMenuWindowRecorder() {
  gCreated.clear();
  gPlatformProc.clear();
  FHook = SetWindowsHookExW(WH_CALLWNDPROC, PlacementHook, nullptr, GetCurrentThreadId());
}

TMenuWindowRecorder::~TMenuWindowRecorder() {
  if (FHook) UnhookWindowsHookEx(FHook);
}

TRect TMenuWindowRecorder::Created(HWND Window) const {
  auto it = gCreated.find(Window);
  return it == gCreated.end() ? TRect() : it->second;
}

TRect WindowRegionBox(HWND Window) {
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  TRect box;
  // With no window region, the box stays an empty TRect.
  if (GetWindowRgn(Window, rgn) != ERROR) {
    RECT r;
    GetRgnBox(rgn, &r);
    box = TRect(r);
  }
  DeleteObject(rgn);
  return box;
}

std::vector<HWND> OpenMenuWindows() {
  std::vector<HWND> v;
  // EnumThreadWindows lists top-level windows in z-order, topmost first.
  EnumThreadWindows(GetCurrentThreadId(), CollectMenuWindow, reinterpret_cast<LPARAM>(&v));
  return v;
}

void PostMenuKey(WORD VirtualKey) {
  HWND target = PopupList.Window();
  UINT scan = MapVirtualKeyW(VirtualKey, MAPVK_VK_TO_VSC);
  // Repeat count 1, scan code from bit 16; the key-up also sets the previous-state and transition
  // bits.
  PostMessageW(target, WM_KEYDOWN, VirtualKey, 1 | (scan << 16));
  PostMessageW(target, WM_KEYUP, VirtualKey, 1 | (scan << 16) | 0xC0000000u);
}

TBitmap* CaptureWindow(HWND Window) {
  RECT r;
  GetWindowRect(Window, &r);
  // The caller owns the bitmap and must free it.
  auto* bmp = new TBitmap(r.right - r.left, r.bottom - r.top, TPixelFormat::pf32bit);
  HDC src = GetWindowDC(Window);
  BitBlt(bmp->Canvas()->Handle(), 0, 0, r.right - r.left, r.bottom - r.top, src, 0, 0, SRCCOPY);
  ReleaseDC(Window, src);
  // Finishes pending drawing before the caller reads pixels.
  GdiFlush();
  return bmp;
}
