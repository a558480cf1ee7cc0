// Drag and drop between controls. A drag begins on a left press on a
// control whose DragMode is automatic, or from code (TControl::BeginDrag);
// it starts at once or once the pointer has moved far enough. While it runs
// the source control holds the mouse capture, the control under the pointer
// (windowed or graphic) is asked through OnDragOver whether it accepts, and
// the cursor shows the answer (the source's DragCursor or crNoDrop).
// Releasing the button over an accepting control drops there (OnDragDrop);
// Escape or a lost capture cancels. The source hears OnEndDrag at the end
// of every drag that started, also when a handler on the way threw (its
// exception goes on after OnEndDrag), but not when the source itself is
// being freed. A list box in automatic drag mode selects the
// row under the press first and drags once the pointer has moved past the
// threshold (base/ListBox.h).
//
// The drag state lives in TDragManager (DragDrop.cpp); the control classes
// hand it their messages, and TControl carries the properties and events.
#pragma once

#include <functional>

#include "base/Object.h"
#include "base/Types.h"

class TControl;
class TWinControl;

enum class TDragMode { dmManual, dmAutomatic };
// What a step of the drag is to the control under the pointer: the pointer
// came in, moved over it, or left it (also when the drag ends over it).
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// What a drag carries when its source's OnStartDrag hands one over: the
// targets then see this object as Source instead of the source control. It
// belongs to the drag, which frees it once the drag has ended (after
// OnEndDrag); derive from it to carry data of one's own.
class TDragObject : public TObject {
  VANTREL_CLASS(TDragObject)
 public:
  // The pointer's screen position at the last step of the drag.
  TPoint DragPos() const { return FDragPos; }
  // The control under the pointer at that step, nullptr for none of ours.
  TControl* DragTarget() const { return FDragTarget; }

 private:
  friend class TDragManager;
  TPoint FDragPos;
  TControl* FDragTarget = nullptr;
};

// The source's handler may hand over a drag object of its own (left
// nullptr, the targets see the source control).
using TStartDragEvent = TEvent<void(TObject* Sender, TDragObject*& DragObject)>;
// Asked of the control under the pointer; X and Y in its client
// coordinates. Accept comes in true, and a control without a handler
// accepts nothing.
using TDragOverEvent =
    TEvent<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, int X, int Y)>;
// Target: the control dropped on (X, Y in its client coordinates), or
// nullptr when the drag was cancelled or let go where nothing accepted
// (X, Y in the source's client coordinates).
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, int X, int Y)>;

// How a drag of a control whose DragMode is automatic starts: at the press
// (true, the default), or once the pointer has moved DragThreshold pixels
// (5 by default) from it with the button held.
bool DragImmediate();
void SetDragImmediate(bool Value);
int DragThreshold();
void SetDragThreshold(int Value);

// The control whose drag is running (begun, whether or not it has started
// yet), or nullptr.
TControl* DraggedControl();

// The one drag of the GUI thread. Only the control classes call it.
class TDragManager {
 public:
  // Begins a drag of Source unless one is running: Source (or, for a
  // graphic control, its parent's window) takes the mouse capture; with
  // Immediate the drag starts now, else once the pointer has moved
  // Threshold pixels (below 0: DragThreshold()). An automatic drag took the
  // press itself, so it keeps every mouse message until it ends; a drag
  // begun from code lets the messages through until it has started.
  // Returns whether it began (the source's OnStartDrag may have ended it,
  // or freed the source, since).
  VANTREL_LAST_ACT static bool BeginDrag(TControl* Source, bool Immediate, int Threshold, bool Automatic);
  // Offered every message of a windowed control before its own handling;
  // true when the drag used the message up.
  VANTREL_LAST_ACT static bool WindowMessage(TWinControl* Control, TMessage& Message);
  // The control is going: a drag it is the source of ends without a word
  // to anyone, and it is no longer a target.
  static void ControlGone(TControl* Control);

 private:
  VANTREL_LAST_ACT static bool PointerMoved(const TPoint& ScreenPos);
  VANTREL_LAST_ACT static bool ButtonReleased(const TPoint& ScreenPos);
  static bool CursorAsked(TMessage& Message);
  static bool EscapePressed(TMessage& Message);
  VANTREL_LAST_ACT static void CaptureChanged(HWND NewCapture);
  VANTREL_LAST_ACT static void Start(const TPoint& ScreenPos);
  static void MoveTo(const TPoint& ScreenPos);
  VANTREL_LAST_ACT static void End(bool Drop);
  static void EndSilently();
  VANTREL_LAST_ACT static bool Ask(TControl* Target, const TPoint& ScreenPos, TDragState State);
  static TObject* SourceObject();
  static void ShowDragCursor();
  static void ReleaseDragCapture();
};
