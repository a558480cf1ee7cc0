// Helpers for tests that drive windows: bounded message pumping, painting a
// control into a bitmap, key input.
#pragma once

#include <functional>
#include <vector>

#include "base/Forms.h"
#include "base/Graphics.h"

// Handles messages (and queued worker calls) until Done() holds or the time
// is up; returns Done().
bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs = 5000);
// Handles messages for a while.
void PumpFor(DWORD Ms);

// Paints the control (and its children) into a new 32-bit bitmap of its
// client size, through WM_ERASEBKGND and WM_PAINT with the bitmap's DC.
TBitmap* PaintToBitmap(TWinControl* Control);
// The pixel at (X, Y) as 0x00BBGGRR.
TColor PixelAt(TBitmap* Bitmap, int X, int Y);
// The pixel at (X, Y) of what the window shows now, as 0x00BBGGRR.
TColor WindowPixel(HWND Window, int X, int Y);
// How many pixels of the rectangle are within Tolerance of Color.
int CountPixels(TBitmap* Bitmap, const TRect& Rect, TColor Color, int Tolerance = 0);
// Whether two bitmaps of one size hold the same pixels.
bool SamePixels(TBitmap* A, TBitmap* B);

// Brings the form's window to the foreground and gives Control the focus;
// returns whether it has it.
bool FocusForInput(TCustomForm* Form, TWinControl* Control);

class TEdit;
// A window of the test's own with one edit field, shown: the place where the
// user types while the program works. Freed with the object.
class TTypingWindow {
 public:
  TTypingWindow();
  ~TTypingWindow();
  TTypingWindow(const TTypingWindow&) = delete;
  TTypingWindow& operator=(const TTypingWindow&) = delete;
  TForm* Form() const { return FForm; }
  TEdit* Edit() const { return FEdit; }
  // Brings it to the foreground with the focus in the edit field; returns
  // whether it has it.
  bool Focus();

 private:
  TComponent* FOwner;
  TForm* FForm;
  TEdit* FEdit;
};
// Puts the real pointer back, when it goes, where it was when it was made:
// a test that moves the pointer leaves it where it found it. The pointer
// outlives the program, and a window a later program shows under it gets a
// mouse move of the system's at its place.
class TPointerKeeper {
 public:
  TPointerKeeper() { GetCursorPos(&FAt); }
  ~TPointerKeeper() { SetCursorPos(FAt.x, FAt.y); }
  TPointerKeeper(const TPointerKeeper&) = delete;
  TPointerKeeper& operator=(const TPointerKeeper&) = delete;

 private:
  POINT FAt{};
};

// While it lives, the exceptions that reach the application's handler
// (from a window procedure, a paint among them) are told to it by their
// messages, and no box shows; the handler the application had comes back
// when it goes.
class TReportedExceptions {
 public:
  explicit TReportedExceptions(std::vector<String>& Messages) : FSaved(Application->OnException) {
    Application->OnException = [&Messages](TObject*, const Exception& E) { Messages.push_back(E.Message()); };
  }
  ~TReportedExceptions() { Application->OnException = FSaved; }
  TReportedExceptions(const TReportedExceptions&) = delete;
  TReportedExceptions& operator=(const TReportedExceptions&) = delete;

 private:
  TExceptionEvent FSaved;
};

// One key press through the system's input queue.
void PressKey(WORD VirtualKey, bool Shift = false);

// One step of real input: the pointer goes to At (screen) and the button
// flags of mouse_event are sent (0: a move) with ExtraInfo as the input's
// extra information (a pen's or touch screen's signature), or, with Key
// set, that key is pressed and let go where the pointer is. Then runs once
// the step's input has been handled, before the next step.
struct TInputStep {
  TPoint At;
  DWORD Flags = 0;
  std::function<void()> Then;
  WORD Key = 0;
  ULONG_PTR ExtraInfo = 0;
};
// Plays the steps from a timer, one a tick, so that a modal loop entered on
// the way sees the rest; returns whether all were played in the time. The
// left button is let go at the end whatever happened.
bool PlayInput(const std::vector<TInputStep>& Steps, DWORD TimeoutMs = 10000);
// The steps of a drag with the left button: a press at From, moves through
// Via, and a release at the last of them.
std::vector<TInputStep> DragInput(TPoint From, const std::vector<TPoint>& Via);
// The steps of Clicks quick clicks of the left button at At (2: a double
// click).
std::vector<TInputStep> ClickInput(TPoint At, int Clicks = 1);
