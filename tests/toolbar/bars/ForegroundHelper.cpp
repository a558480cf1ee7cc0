// A program of the menu bar tests' own: another process whose window takes
// the foreground. It shows a window, brings it to the front, sets the event
// named first on its command line and stays until the event named second is
// set (or a minute has passed).
#include <windows.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK WindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int) {
  if (__argc < 3) return 2;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, __argv[1]);
  HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, __argv[2]);
  if (!ready || !quit) return 3;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = Instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"VantrelForegroundHelper";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"Another program", WS_OVERLAPPEDWINDOW, 300, 300, 240, 120, nullptr,
                           nullptr, Instance, nullptr);
  if (!w) return 4;
  ShowWindow(w, SW_SHOWNORMAL);
  SetForegroundWindow(w);
  SetEvent(ready);
  const DWORD until = GetTickCount() + 60000;
  for (;;) {
    DWORD left = until - GetTickCount();
    if (static_cast<int>(left) <= 0) break;
    DWORD r = MsgWaitForMultipleObjects(1, &quit, FALSE, left, QS_ALLINPUT);
    if (r != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DestroyWindow(w);
  return 0;
}
