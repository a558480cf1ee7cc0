/*
 * Drives windows for tests: pumps messages in bounded loops, paints controls into 32-bit bitmaps
 * and reads their pixels, and sends real key and mouse input through the system's queue. PlayInput
 * sends its steps from a 1 ms timer, one a tick, so a step goes only after the pump has handled
 * the one before, and a modal loop entered on the way still gets the rest. TTypingWindow holds its
 * form and edit through one owner component, which its destructor frees.
 */
#include "tests/support/Gui.h"

#include "base/ExtCtrls.h"
#include "base/StdCtrls.h"

#include <cstdlib>

bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs) {
  DWORD start = GetTickCount();
  while (!Done()) {
    // On timeout Done is asked once more, so a change made by the last pass still counts.
    if (GetTickCount() - start > TimeoutMs) return Done();
    Application->ProcessMessages();
    // Sleeps up to 5 ms unless input arrives, so the loop does not spin.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

void PumpFor(DWORD Ms) {
  DWORD start = GetTickCount();
  // The timeout is Ms plus a second of slack, so the elapsed-time test ends the pump, not the
  // timeout.
  PumpUntil([&] { return GetTickCount() - start >= Ms; }, Ms + 1000);
}

TBitmap* PaintToBitmap(TWinControl* Control) {
  TRect r = Control->ClientRect();
  auto* bmp = new TBitmap(r.Width(), r.Height(), TPixelFormat::pf32bit);
  HDC dc = bmp->Canvas()->Handle();
  Control->PaintTo(dc, 0, 0);
  // Flushes batched GDI drawing so that pixels read next already hold the paint.
  GdiFlush();
  return bmp;
}

TColor PixelAt(TBitmap* Bitmap, int X, int Y) {
  auto* row = static_cast<const BYTE*>(Bitmap->ScanLine(Y));
  // An X outside the row, or a row that cannot be read, gives clNone.
  if (!row || X < 0 || X >= Bitmap->Width()) return clNone;
  const BYTE* p = row + X * 4;
  // Rows hold 4 bytes a pixel as blue, green, red; bytes 0x10, 0x20, 0x30 give 0x00102030, with
  // red (0x30) in the low byte.
  return static_cast<TColor>(p[2] | (p[1] << 8) | (p[0] << 16));
}

TColor WindowPixel(HWND Window, int X, int Y) {
  HDC dc = GetDC(Window);
  COLORREF c = GetPixel(dc, X, Y);
  ReleaseDC(Window, dc);
  return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}

int CountPixels(TBitmap* Bitmap, const TRect& Rect, TColor Color, int Tolerance) {
  int n = 0;
  int cr = Color & 0xFF, cg = (Color >> 8) & 0xFF, cb = (Color >> 16) & 0xFF;
  for (int y = Rect.top; y < Rect.bottom; ++y)
    for (int x = Rect.left; x < Rect.right; ++x) {
      TColor c = PixelAt(Bitmap, x, y);
      // Pixels outside the bitmap are skipped, not counted as a mismatch.
      if (c == clNone) continue;
      int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      if (std::abs(r - cr) <= Tolerance && std::abs(g - cg) <= Tolerance && std::abs(b - cb) <= Tolerance) ++n;
    }
  return n;
}

bool SamePixels(TBitmap* A, TBitmap* B) {
  if (A->Width() != B->Width() || A->Height() != B->Height()) return false;
  for (int y = 0; y < A->Height(); ++y)
    for (int x = 0; x < A->Width(); ++x)
      if (PixelAt(A, x, y) != PixelAt(B, x, y)) return false;
  return true;
}

bool FocusForInput(TCustomForm* Form, TWinControl* Control) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    SetForegroundWindow(Form->Handle());
    SetActiveWindow(Form->Handle());
    Control->SetFocus();
    PumpFor(20);
    // The system may refuse the foreground, so both conditions are checked after each try: up to
    // 20 tries of 20 ms each.
    if (GetForegroundWindow() == Form->Handle() && Control->Focused()) return true;
  }
  return false;
}

TTypingWindow::TTypingWindow() : FOwner(new TComponent(nullptr)) {
  FForm = new TForm(FOwner);
  FForm->SetBounds(60, 60, 300, 80);
  FEdit = new TEdit(FForm);
  FEdit->SetParent(FForm);
  FEdit->SetBounds(8, 8, 260, 24);
  FForm->Show();
}

// Freeing the owner also frees the form and, through it, the edit.
TTypingWindow::~TTypingWindow() { FOwner->Free(); }

bool TTypingWindow::Focus() { return FocusForInput(FForm, FEdit); }

void PressKey(WORD VirtualKey, bool Shift) {
  if (Shift) keybd_event(VK_SHIFT, static_cast<BYTE>(MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC)), 0, 0);
  BYTE scan = static_cast<BYTE>(MapVirtualKeyW(VirtualKey, MAPVK_VK_TO_VSC));
  keybd_event(static_cast<BYTE>(VirtualKey), scan, 0, 0);
  keybd_event(static_cast<BYTE>(VirtualKey), scan, KEYEVENTF_KEYUP, 0);
  if (Shift) keybd_event(VK_SHIFT, static_cast<BYTE>(MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC)), KEYEVENTF_KEYUP, 0);
}

std::vector<TInputStep> DragInput(TPoint From, const std::vector<TPoint>& Via) {
  std::vector<TInputStep> steps{{From}, {From, MOUSEEVENTF_LEFTDOWN}};
  for (TPoint p : Via) steps.push_back({p});
  // Via must not be empty: the release happens at its last point.
  steps.push_back({Via.back(), MOUSEEVENTF_LEFTUP});
  return steps;
}

std::vector<TInputStep> ClickInput(TPoint At, int Clicks) {
  std::vector<TInputStep> steps{{At}};
  for (int i = 0; i < Clicks; ++i) {
    steps.push_back({At, MOUSEEVENTF_LEFTDOWN});
    steps.push_back({At, MOUSEEVENTF_LEFTUP});
  }
  return steps;
}

bool PlayInput(const std::vector<TInputStep>& Steps, DWORD TimeoutMs) {
  size_t next = 0;
  bool done = false;
  auto play = [&](const TInputStep& S) {
    SetCursorPos(S.At.x, S.At.y);
    if (S.Key)
      PressKey(S.Key);
    else
      mouse_event(S.Flags ? S.Flags : MOUSEEVENTF_MOVE, 0, 0, 0, S.ExtraInfo);
  };
  TOwned<TTimer> timer(new TTimer(nullptr));
  timer->SetInterval(1);
  timer->SetOnTimer([&](TObject*) {
    // A tick comes only when the input before it has been handled.
    if (done) return;
    // A step's Then runs on the tick after that step, once its input has been handled.
    if (next > 0 && Steps[next - 1].Then) Steps[next - 1].Then();
    if (next == Steps.size()) {
      done = true;
      return;
    }
    play(Steps[next++]);
  });
  bool ok = PumpUntil([&] { return done; }, TimeoutMs);
  timer->SetEnabled(false);
  // A left button still down, as after a timeout in the middle of a drag, is let go.
  if (GetAsyncKeyState(VK_LBUTTON) < 0) mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  PumpFor(30);
  return ok;
}
