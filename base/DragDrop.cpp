#include "base/DragDrop.h"

#include <windowsx.h>

#include <cstdlib>
#include <exception>

#include "base/ControlDetail.h"
#include "base/Controls.h"
#include "base/Forms.h"

using namespace control_detail;

namespace {

bool gDragImmediate = true;
int gDragThreshold = 5;

// The running drag; there is one at most, on the GUI thread.
struct TDragRun {
  bool Running = false;           // begun and not yet ended
  bool Started = false;           // past its threshold: the drag proper
  bool Automatic = false;         // began at a press the control never saw
  bool CaptureTaken = false;      // the drag took the capture (the press had not)
  bool ReleasingCapture = false;  // the capture goes back by the drag's own hand
  unsigned Serial = 0;            // tells one drag from the next
  TControl* Source = nullptr;
  TWinControl* Window = nullptr;  // whose window holds the capture
  HWND CaptureWnd = nullptr;
  TPoint StartPos;                // the pointer when the drag began
  int Threshold = 0;
  TDragObject* Object = nullptr;  // handed over by OnStartDrag, freed at the end
  TControl* Target = nullptr;     // under the pointer at the last step
  bool Accepted = false;          // ... and it accepts
  TPoint Pos;                     // the pointer at the last step
};
TDragRun gRun;
unsigned gSerial = 0;

// A drag whose end is being told: the controls it still names, cleared
// when they go. Ends told inside an end's handlers chain to the outer one.
struct TEnding {
  TControl* Source;
  TControl* Target;
  TEnding* Outer;
};
TEnding* gEnding = nullptr;

bool Current(unsigned Serial) { return gRun.Running && gRun.Serial == Serial; }

TPoint CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return TPoint(p);
}

// The screen point of a mouse message of a window.
TPoint MessagePoint(HWND Wnd, const TMessage& Message) {
  POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  ClientToScreen(Wnd, &p);
  return TPoint(p);
}

HCURSOR CursorOf(TCursor Cursor) { return Screen ? Screen->Cursors(Cursor) : CursorHandle(Cursor); }

// After a drag the window under the pointer chooses its cursor again.
void RestoreCursor() {
  POINT p{};
  GetCursorPos(&p);
  HWND w = WindowFromPoint(p);
  if (w && GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) {
    LRESULT hit = SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    if (SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(hit, WM_MOUSEMOVE))) return;
  }
  ::SetCursor(CursorOf(crArrow));
}

}  // namespace

bool DragImmediate() { return gDragImmediate; }
void SetDragImmediate(bool Value) { gDragImmediate = Value; }
int DragThreshold() { return gDragThreshold; }
void SetDragThreshold(int Value) { gDragThreshold = Value; }

TControl* DraggedControl() { return gRun.Running ? gRun.Source : nullptr; }

bool TDragManager::BeginDrag(TControl* Source, bool Immediate, int Threshold, bool Automatic) {
  if (gRun.Running || !Source || Source->IsDestroying()) return false;
  auto* window = dynamic_cast<TWinControl*>(Source);
  if (!window) window = Source->Parent();
  if (!window) return false;
  HWND wnd = window->Handle();
  TControl* captureFor = window == Source ? nullptr : Source;
  bool taken = GetCapture() != wnd || gCaptureControl != captureFor;
  if (taken) SetCaptureControl(Source);
  if (GetCapture() != wnd) return false;
  gRun = TDragRun{};
  gRun.CaptureTaken = taken;
  gRun.Running = true;
  gRun.Serial = ++gSerial;
  gRun.Source = Source;
  gRun.Window = window;
  gRun.CaptureWnd = wnd;
  gRun.Automatic = Automatic;
  gRun.StartPos = gRun.Pos = CursorPos();
  gRun.Threshold = Threshold < 0 ? gDragThreshold : Threshold;
  if (Immediate) Start(gRun.StartPos);
  return true;
}

void TDragManager::Start(const TPoint& ScreenPos) {
  unsigned serial = gRun.Serial;
  gRun.Started = true;
  TDragObject* object = nullptr;
  try {
    gRun.Source->DoStartDrag(object);
  } catch (...) {
    // A start that failed ends the drag it was told of.
    if (Current(serial)) {
      gRun.Object = object;
      End(false);
    } else {
      FreeObject(object);
    }
    throw;
  }
  if (!Current(serial)) {
    FreeObject(object);
    return;
  }
  gRun.Object = object;
  MoveTo(ScreenPos);
}

TObject* TDragManager::SourceObject() {
  return gRun.Object ? static_cast<TObject*>(gRun.Object) : static_cast<TObject*>(gRun.Source);
}

bool TDragManager::Ask(TControl* Target, const TPoint& ScreenPos, TDragState State) {
  TPoint p = Target->ScreenToClient(ScreenPos);
  bool accept = false;
  Target->DragOver(SourceObject(), p.x, p.y, State, accept);
  return accept;
}

void TDragManager::MoveTo(const TPoint& ScreenPos) {
  unsigned serial = gRun.Serial;
  gRun.Pos = ScreenPos;
  TControl* target = FindDragTarget(ScreenPos, false);
  bool accept = false;
  if (target != gRun.Target) {
    if (TControl* old = gRun.Target) {
      gRun.Target = nullptr;
      gRun.Accepted = false;
      Ask(old, ScreenPos, TDragState::dsDragLeave);
      if (!Current(serial)) return;
      target = FindDragTarget(ScreenPos, false);  // the handler may have changed the controls
    }
    gRun.Target = target;
    if (target) accept = Ask(target, ScreenPos, TDragState::dsDragEnter);
  } else if (target) {
    accept = Ask(target, ScreenPos, TDragState::dsDragMove);
  }
  if (!Current(serial)) return;
  gRun.Accepted = accept && target && gRun.Target == target;
  if (gRun.Object) {
    gRun.Object->FDragPos = ScreenPos;
    gRun.Object->FDragTarget = gRun.Target;
  }
  ShowDragCursor();
}

void TDragManager::ShowDragCursor() {
  ::SetCursor(CursorOf(gRun.Accepted ? gRun.Source->DragCursor() : crNoDrop));
}

void TDragManager::ReleaseDragCapture() {
  if (gCaptureControl && gCaptureControl == gRun.Source) gCaptureControl = nullptr;
  if (!gRun.CaptureWnd || GetCapture() != gRun.CaptureWnd) return;
  gCaptureControl = nullptr;
  gRun.ReleasingCapture = true;
  ReleaseCapture();
  gRun.ReleasingCapture = false;
}

void TDragManager::EndSilently() {
  if (!gRun.Running) return;
  bool started = gRun.Started;
  TDragObject* object = gRun.Object;
  ReleaseDragCapture();
  gRun = TDragRun{};
  if (started) RestoreCursor();
  FreeObject(object);
}

void TDragManager::End(bool Drop) {
  if (!gRun.Running) return;
  if (!gRun.Started) {
    EndSilently();
    return;
  }
  TDragRun run = gRun;
  ReleaseDragCapture();
  // The drag is over; what follows tells of it, and a new drag may begin
  // from its handlers.
  gRun = TDragRun{};
  RestoreCursor();
  run.Source->FControlState.Exclude(TControlStateItem::csClicked);
  TOwned<TDragObject> object(run.Object);
  TEnding ending{run.Source, run.Target, gEnding};
  gEnding = &ending;
  struct TRestore {
    TEnding* Outer;
    ~TRestore() { gEnding = Outer; }
  } restore{ending.Outer};
  auto source = [&]() -> TObject* {
    return run.Object ? static_cast<TObject*>(run.Object) : static_cast<TObject*>(ending.Source);
  };

  TControl* dropTarget = nullptr;
  TPoint at;
  // The source hears the end even when the target's handlers failed; their
  // exception goes on after it.
  std::exception_ptr failure;
  try {
    if (TControl* t = ending.Target) {
      at = t->ScreenToClient(run.Pos);
      bool accept = false;
      if (source()) t->DragOver(source(), at.x, at.y, TDragState::dsDragLeave, accept);
      if (Drop && run.Accepted && ending.Target == t && source()) {
        dropTarget = t;
        t->DragDrop(source(), at.x, at.y);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // A target that went in its own handlers took nothing.
  if (dropTarget && ending.Target != dropTarget) dropTarget = nullptr;
  if (TControl* s = ending.Source) {
    if (!dropTarget) at = s->ScreenToClient(run.Pos);
    s->DoEndDrag(dropTarget, at.x, at.y);
  }
  if (failure) std::rethrow_exception(failure);
}

// The capture holder's messages, one small handler each.
bool TDragManager::WindowMessage(TWinControl* Control, TMessage& Message) {
  if (!gRun.Running || Control != gRun.Window) return false;
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      return PointerMoved(MessagePoint(gRun.CaptureWnd, Message));
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return ButtonReleased(MessagePoint(gRun.CaptureWnd, Message));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      return gRun.Started || gRun.Automatic;
    case WM_SETCURSOR:
      return CursorAsked(Message);
    case CN_KEYDOWN:
    case WM_KEYDOWN:
      return Message.WParam == VK_ESCAPE && EscapePressed(Message);
    case WM_CANCELMODE:
      End(false);
      return false;
    case WM_CAPTURECHANGED:
      CaptureChanged(reinterpret_cast<HWND>(Message.LParam));
      return false;
    default:
      return false;
  }
}

bool TDragManager::PointerMoved(const TPoint& ScreenPos) {
  if (gRun.Started) {
    MoveTo(ScreenPos);
    return true;
  }
  if (std::abs(ScreenPos.x - gRun.StartPos.x) >= gRun.Threshold ||
      std::abs(ScreenPos.y - gRun.StartPos.y) >= gRun.Threshold) {
    Start(ScreenPos);
    return true;
  }
  return gRun.Automatic;
}

bool TDragManager::ButtonReleased(const TPoint& ScreenPos) {
  if (!gRun.Started) {
    // Let go before the drag started: a plain click, unless the press was
    // the drag's. A capture the press took, the control lets go itself.
    bool automatic = gRun.Automatic;
    if (!automatic && !gRun.CaptureTaken)
      gRun = TDragRun{};
    else
      EndSilently();
    return automatic;
  }
  unsigned serial = gRun.Serial;
  if (ScreenPos != gRun.Pos) MoveTo(ScreenPos);
  if (Current(serial)) End(true);
  return true;
}

bool TDragManager::CursorAsked(TMessage& Message) {
  if (!gRun.Started) return false;
  ShowDragCursor();
  Message.Result = 1;
  return true;
}

bool TDragManager::EscapePressed(TMessage& Message) {
  bool took = gRun.Started || gRun.Automatic;
  End(false);
  if (took) Message.Result = 1;
  return took;
}

void TDragManager::CaptureChanged(HWND NewCapture) {
  if (!gRun.ReleasingCapture && NewCapture != gRun.CaptureWnd) End(false);
}

void TDragManager::ControlGone(TControl* Control) {
  for (TEnding* e = gEnding; e; e = e->Outer) {
    if (e->Source == Control) e->Source = nullptr;
    if (e->Target == Control) e->Target = nullptr;
  }
  if (!gRun.Running) return;
  if (gRun.Target == Control) {
    gRun.Target = nullptr;
    gRun.Accepted = false;
    if (gRun.Object) gRun.Object->FDragTarget = nullptr;
  }
  if (gRun.Source == Control || gRun.Window == Control) EndSilently();
}
