// Controls: the visual components. TControl has bounds, a parent, colours,
// a font, text and mouse events; TWinControl adds a window made on demand,
// children, focus and keys; TCustomControl and TGraphicControl paint
// themselves, with and without a window of their own.
#pragma once

#include <optional>
#include <vector>

#include "base/BiDi.h"
#include "base/ChangeOnce.h"
#include "base/DragDrop.h"
#include "base/Graphics.h"
#include "base/Messages.h"
#include "base/Object.h"
#include "base/ShiftState.h"

class TWinControl;
class TCustomForm;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
class TBasicAction;
class TControlActionLink;
using TControlActionLinkClass = TControlActionLink* (*)(TObject* AClient);

enum class TControlStyleItem {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground,
  csPannable, csAlignWithMargins, csGestures, csPaintBlackOpaqueOnGlass, csOverrideStylePaint
};
using TControlStyle = Set<TControlStyleItem>;

enum class TControlStateItem {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy,
  csCustomPaint, csDestroyingHandle, csDocking, csRecreating, csAligning, csPrintClient,
  csReparenting  // a parent change that keeps the control's window
};
using TControlState = Set<TControlStateItem>;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The state of an owner-drawn item (list rows, menu items, list boxes).
enum class TOwnerDrawStateItem {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = Set<TOwnerDrawStateItem>;
// The owner-draw state of a DRAWITEMSTRUCT's itemState.
TOwnerDrawState OwnerDrawStateFromItemState(UINT ItemState);

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crNo = -18;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crHandPoint = -21;
// The system cursor for a cursor value.
HCURSOR CursorHandle(TCursor Cursor);

using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, wchar_t& Key)>;

// The shift state of key data (lParam of a key message) and of the
// keyboard now.
TShiftState KeyDataToShiftState(LPARAM KeyData);
TShiftState KeyboardStateToShiftState();
// The shift state of a mouse message being handled: its key flags (wParam),
// Alt, and the source of the input from the message's extra information.
TShiftState MouseKeysToShiftState(WPARAM Keys);
// The source of mouse input by the extra information the system gave its
// message (GetMessageExtraInfo): a pen or touch carries the signature
// 0xFF5157xx, and touch has bit 0x80 set too. Ordinary mouse input: none.
TShiftState PointerSourceToShiftState(LPARAM ExtraInfo);
// Whether a toggle key (VK_NUMLOCK, VK_CAPITAL, VK_SCROLL) is on in this
// thread's keyboard state.
bool IsKeyToggled(int VirtualKey);

class TControlCanvas;

// Size limits of a control; 0 means no limit. Each setter tells OnChange
// (the control sizes itself again); a run of them (SetLimits, ChangeOnce)
// tells it once.
class TSizeConstraints : public TPersistent, public TChangeCount {
  VANTREL_CLASS(TSizeConstraints)
 public:
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }
  int MaxWidth() const { return FMaxWidth; }
  int MaxHeight() const { return FMaxHeight; }
  VANTREL_LAST_ACT void SetMinWidth(int Value) { FMinWidth = Value; Changed(); }
  VANTREL_LAST_ACT void SetMinHeight(int Value) { FMinHeight = Value; Changed(); }
  VANTREL_LAST_ACT void SetMaxWidth(int Value) { FMaxWidth = Value; Changed(); }
  VANTREL_LAST_ACT void SetMaxHeight(int Value) { FMaxHeight = Value; Changed(); }
  // The four limits, one notice.
  VANTREL_LAST_ACT void SetLimits(int AMinWidth, int AMinHeight, int AMaxWidth, int AMaxHeight);
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  // Tells OnChange (the end of a run).
  VANTREL_LAST_ACT void TellChange() { Changed(); }
  TNotifyEvent OnChange;

 private:
  VANTREL_LAST_ACT void Changed() {
    if (HoldChange()) return;
    if (OnChange) OnChange.AsLastAct(this);
  }
  int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

class TControl : public TComponent {
  VANTREL_CLASS(TControl)
 public:
  explicit TControl(TComponent* AOwner);

  TWinControl* Parent() const { return FParent; }
  VANTREL_OWN_FRAME virtual void SetParent(TWinControl* AParent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  VANTREL_OWN_FRAME void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  VANTREL_OWN_FRAME void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  VANTREL_OWN_FRAME void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  VANTREL_OWN_FRAME void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  VANTREL_OWN_FRAME virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  // Brings a width and height within Constraints (a limit of 0 is none).
  void Constrain(int& AWidth, int& AHeight) const;
  // Re-applies Constraints to the current size.
  VANTREL_OWN_FRAME void AdjustSize() { SetBounds(FLeft, FTop, FWidth, FHeight); }
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  VANTREL_OWN_FRAME void SetBoundsRect(const TRect& R) { SetBounds(R.left, R.top, R.Width(), R.Height()); }
  virtual TRect ClientRect();
  int ClientWidth() { return ClientRect().Width(); }
  int ClientHeight() { return ClientRect().Height(); }
  VANTREL_OWN_FRAME virtual void SetClientWidth(int Value);
  VANTREL_OWN_FRAME virtual void SetClientHeight(int Value);
  // The screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin();
  TPoint ClientToScreen(const TPoint& P) { TPoint o = ClientOrigin(); return TPoint(P.x + o.x, P.y + o.y); }
  TPoint ScreenToClient(const TPoint& P) { TPoint o = ClientOrigin(); return TPoint(P.x - o.x, P.y - o.y); }

  bool Visible() const { return FVisible; }
  VANTREL_OWN_FRAME virtual void SetVisible(bool Value);
  VANTREL_OWN_FRAME void Show() { SetVisible(true); }
  VANTREL_OWN_FRAME void Hide() { SetVisible(false); }
  // Visible here and in every parent.
  virtual bool Showing() const;
  bool Enabled() const { return FEnabled; }
  VANTREL_OWN_FRAME virtual void SetEnabled(bool Value);
  TColor Color() const { return FColor; }
  VANTREL_OWN_FRAME void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  VANTREL_OWN_FRAME void SetParentColor(bool Value);
  TFont* Font() { return FFont; }
  VANTREL_LAST_ACT void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  VANTREL_OWN_FRAME void SetParentFont(bool Value);
  // Caption and Text are the same text.
  virtual String Text();
  VANTREL_OWN_FRAME void SetText(const String& Value);
  String Caption() { return Text(); }
  VANTREL_OWN_FRAME void SetCaption(const String& Value) { SetText(Value); }
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  VANTREL_OWN_FRAME void SetShowHint(bool Value);
  // Takes the parent's ShowHint (base/Hints.h: ControlShowsHint).
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value) { FParentShowHint = Value; }
  TCursor Cursor() const { return FCursor; }
  VANTREL_OWN_FRAME void SetCursor(TCursor Value);
  TAlign Align() const { return FAlign; }
  VANTREL_LAST_ACT void SetAlign(TAlign Value);
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);
  TComponent* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TComponent* Value);
  TSizeConstraints* Constraints() { return FConstraints; }
  // The control follows the action's caption, enabled state, hint and
  // visibility; its click executes the action.
  TBasicAction* Action() const;
  VANTREL_OWN_FRAME void SetAction(TBasicAction* Value);
  // Lets go of the action's link (SetAction(nullptr)): no handler runs.
  void ReleaseActionLink();
  TControlActionLink* ActionLink() const { return FActionLink; }
  // The reading order of the control's text. ParentBiDiMode (on by default)
  // takes the parent's mode; setting BiDiMode switches it off. A change
  // sends CM_BIDIMODECHANGED to the control and its children.
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  VANTREL_OWN_FRAME void SetBiDiMode(TBiDiMode Value);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  VANTREL_OWN_FRAME void SetParentBiDiMode(bool Value);
  // Right-to-left alignment or reading, in a right-to-left system locale.
  bool UseRightToLeftAlignment() const;
  bool UseRightToLeftReading() const;
  // Rescales position, size and (without ParentFont) the font by M / D.
  VANTREL_OWN_FRAME virtual void ChangeScale(int M, int D);
  // The room a control keeps left of itself for a label of its own, in a
  // class that has such a label; none in the others. A ribbon group starts
  // the column of such a control that much further right.
  virtual std::optional<int> LabelMargin() const { return std::nullopt; }

  virtual void Invalidate();
  // Paints at once.
  VANTREL_LAST_ACT virtual void Repaint();
  VANTREL_LAST_ACT void Refresh() { Repaint(); }
  VANTREL_LAST_ACT virtual void Update();
  // Puts the control above its siblings (a top-level window above the
  // others; an MDI child form becomes its frame's active child).
  virtual void BringToFront();
  void SendToBack();
  // Runs the message through WindowProc and returns its result.
  VANTREL_OWN_FRAME LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  // Runs the message through WindowProc as a dispatch frame of this
  // control (base/Object.h): a handler that frees the control ends its
  // handling there. Then the caller's own frame resumes, which ends it in
  // turn when its control was freed meanwhile.
  VANTREL_OWN_FRAME void Deliver(TMessage& Message);
  VANTREL_OWN_FRAME virtual void Click();
  VANTREL_OWN_FRAME virtual void DblClick();
  bool HasParent() const { return FParent != nullptr; }
  TComponent* GetParentComponent() const override;

  // Drag and drop (base/DragDrop.h). Automatic: a left press drags the
  // control instead of pressing it.
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  // The cursor a drag of this control shows over a control that accepts
  // it (crDrag by default); elsewhere it shows crNoDrop.
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  // Begins a drag of this control: at once, or once the pointer has moved
  // Threshold pixels (below 0: DragThreshold()) with the button held.
  // Nothing happens while another drag runs.
  VANTREL_LAST_ACT void BeginDrag(bool Immediate, int Threshold = -1);
  // Source is dropped here: OnDragDrop.
  VANTREL_OWN_FRAME virtual void DragDrop(TObject* Source, int X, int Y);

  // The message handler chain; components may replace it and call the saved
  // one.
  std::function<void(TMessage&)> WindowProc;
  VANTREL_LAST_ACT virtual void WndProc(TMessage& Message);
  VANTREL_LAST_ACT void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;

 protected:
  // A control whose constructor failed leaves its parent here (see
  // TComponent::DestroyFromDestructor).
  ~TControl() override;
  void Destroy() override;
  // Drops the handlers and the window procedure that the failed derived
  // part installed: none may run while the base parts clean up.
  void DetachHandlers();
  VANTREL_OWN_FRAME void Notification(TComponent* AComponent, TOperation Operation) override;
  VANTREL_FRAME_ONLY virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  VANTREL_FRAME_ONLY virtual void MouseMove(TShiftState Shift, int X, int Y);
  VANTREL_FRAME_ONLY virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // Whether the second press of a double click is a double click here
  // (csDoubleClicks): DblClick, ssDouble and no click on its release.
  // Elsewhere it is a press like the first, and its release clicks.
  virtual bool TakesDoubleClicks() const { return FControlStyle.Contains(TControlStyleItem::csDoubleClicks); }
  VANTREL_OWN_FRAME virtual void Resize();
  // The drag of this control started: OnStartDrag.
  VANTREL_OWN_FRAME virtual void DoStartDrag(TDragObject*& DragObject);
  // Whether this control accepts Source at (X, Y): OnDragOver, which is
  // asked with Accept true; without it nothing is accepted.
  VANTREL_OWN_FRAME virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  // The drag of this control ended: OnEndDrag.
  VANTREL_OWN_FRAME virtual void DoEndDrag(TObject* Target, int X, int Y);
  // Called when the text changed (through the control notification).
  VANTREL_LAST_ACT virtual void TextChanged() { ProgramDoor({this}); }
  VANTREL_OWN_FRAME virtual void FontChanged();
  // Stores a bounds change made by the window itself.
  VANTREL_OWN_FRAME void UpdateBoundsRect(const TRect& R);
  VANTREL_LAST_ACT void RequestAlign();
  VANTREL_LAST_ACT virtual void VisibleChanging() { ProgramDoor({this}); }
  void InvalidateControl(bool IsVisible, bool IsOpaque);
  TCustomForm* GetParentFormOf() const;
  // The link class that SetAction makes for this control.
  virtual TControlActionLinkClass GetActionLinkClass();
  // Takes the action's values; with CheckDefaults only where this control
  // still has its defaults.
  VANTREL_OWN_FRAME virtual void ActionChange(TObject* Sender, bool CheckDefaults);

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = false;
  TOwned<TFont> FFont;
  bool FParentFont = true;
  String FText;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  TAlign FAlign = TAlign::alNone;
  TControlStyle FControlStyle;
  TControlState FControlState;
  TComponent* FPopupMenu = nullptr;
  TOwned<TSizeConstraints> FConstraints;
  TControlActionLink* FActionLink = nullptr;
  TBiDiMode FBiDiMode = TBiDiMode::bdLeftToRight;
  bool FParentBiDiMode = true;
  TDragMode FDragMode = TDragMode::dmManual;
  TCursor FDragCursor = crDrag;

 private:
  void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Extra);
  void DoMouseUp(TMessage& Message, TMouseButton Button);
  friend class TWinControl;
  friend class TDragManager;
};

// The form that holds the control: the nearest form up its Parent chain (a
// form with a Parent is a pop-up that holds its own controls), or nullptr.
TCustomForm* GetParentForm(TControl* Control);
// A form with a Parent: a top-level pop-up window, not a child window.
bool IsPopupChild(const TControl* Control);

struct TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  WNDCLASSW WindowClass{};
  String WinClassName;
};

enum class TBorderStyleKind { bsNone, bsSingle };

class TWinControl : public TControl {
  VANTREL_CLASS(TWinControl)
 public:
  explicit TWinControl(TComponent* AOwner);
  // A control whose window is a child of a window of someone else's.
  static TWinControl* CreateParented(HWND ParentWindow);

  // The window, made on demand.
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  VANTREL_OWN_FRAME void HandleNeeded();
  VANTREL_OWN_FRAME void RecreateWnd();
  HWND ParentWindow() const { return FParentWindow; }
  VANTREL_OWN_FRAME void SetParentWindow(HWND Value);

  VANTREL_OWN_FRAME void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TRect ClientRect() override;
  TPoint ClientOrigin() override;
  bool Showing() const override { return FShowing; }
  void Invalidate() override;
  VANTREL_OWN_FRAME void Update() override;
  VANTREL_OWN_FRAME void Repaint() override;
  String Text() override;

  // Children: graphic controls and windowed controls, in z-order (last on top).
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const { return FControls.at(static_cast<size_t>(Index)); }
  int ControlIndex(TControl* Control) const;
  VANTREL_OWN_FRAME virtual void InsertControl(TControl* AControl);
  VANTREL_OWN_FRAME virtual void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;
  // The visible, enabled graphic child at a client point (the topmost).
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled = false, bool AllowWinControls = false);
  // Handed: the component the message hands in its LParam (the focused
  // control of CM_FOCUSCHANGED); once a child's handling freed it, the
  // children after hear none (LParam 0).
  VANTREL_OWN_FRAME void Broadcast(TMessage& Message, TComponent* Handed = nullptr);
  VANTREL_OWN_FRAME void PaintControls(HDC DC, TControl* First);
  VANTREL_OWN_FRAME void PaintTo(HDC DC, int X, int Y);
  // Places the aligned children within Rect. AControl is the child whose
  // move or resize asked for it (nullptr when the parent itself changed).
  VANTREL_FRAME_ONLY virtual void AlignControls(TControl* AControl, TRect& Rect);
  VANTREL_OWN_FRAME void Realign();
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  TBrush* Brush() { return FBrush; }

  // Focus and keyboard.
  virtual bool CanFocus();
  bool Focused() const;
  VANTREL_LAST_ACT virtual void SetFocus();
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  int TabOrder() const;
  void SetTabOrder(int Value);
  // The windowed descendants that take the focus with Tab, in order.
  void GetTabOrderList(std::vector<TWinControl*>& List);
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  VANTREL_LAST_ACT void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  VANTREL_LAST_ACT void WndProc(TMessage& Message) override;
  VANTREL_LAST_ACT void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

 protected:
  // A windowed control whose constructor failed frees its children and its
  // window here.
  ~TWinControl() override;
  void Destroy() override;
  virtual void CreateParams(TCreateParams& Params);
  // Takes the window class of a system control (EDIT, BUTTON...) for ours.
  void CreateSubClass(TCreateParams& Params, const wchar_t* ControlClassName);
  VANTREL_OWN_FRAME virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  VANTREL_OWN_FRAME void CreateHandle();
  void DestroyHandle();
  // Paints the control's own face into DC (system controls: their default
  // painting).
  VANTREL_OWN_FRAME virtual void PaintWindow(HDC DC);
  void PaintHandler(TMessage& Message);
  VANTREL_OWN_FRAME virtual void UpdateShowing();
  // Shows the windowed children (not the pop-ups) as this control shows,
  // each with its window.
  VANTREL_FRAME_ONLY virtual void ShowChildren();
  // Whether Child is still one of this control's windowed children.
  bool HoldsChild(const TWinControl* Child) const;
  VANTREL_OWN_FRAME void UpdateControlState();
  VANTREL_FRAME_ONLY virtual void ShowingChanged();
  VANTREL_OWN_FRAME virtual void DoEnter();
  VANTREL_OWN_FRAME virtual void DoExit();
  VANTREL_OWN_FRAME virtual void KeyDown(WORD& Key, TShiftState Shift);
  VANTREL_OWN_FRAME virtual void KeyUp(WORD& Key, TShiftState Shift);
  VANTREL_OWN_FRAME virtual void KeyPress(wchar_t& Key);
  VANTREL_LAST_ACT bool DoKeyDown(TMessage& Message);
  bool DoKeyUp(TMessage& Message);
  VANTREL_LAST_ACT bool DoKeyPress(TMessage& Message);
  // The part of the client area that aligned children share.
  VANTREL_LAST_ACT virtual void AdjustClientRect(TRect& Rect) { ProgramDoor({this}); }
  // A child moved or changed size (or was inserted or shown): the aligned
  // children are placed again, and AlignControls learns which child it was.
  VANTREL_OWN_FRAME void AlignControl(TControl* AControl);
  VANTREL_OWN_FRAME void UpdateBounds();
  // Gives the window the font's handle (WM_SETFONT).
  void GiveWindowFont(bool Redraw);
  // Keeps what the window holds (text...) before it goes, for the next one.
  virtual void SaveWindowState();
  // The parent change of TControl::SetParent, but the window stays: it is
  // handed to the new parent's window instead of being made again, so the
  // mouse capture, the focus and the timers of the window stay with it.
  // Without a window of its own, or without a new parent that can have
  // one, it is the ordinary change.
  VANTREL_OWN_FRAME void SetParentKeepingWindow(TWinControl* AParent);

  HWND FHandle = nullptr;
  // The font handle the window was last given (WM_SETFONT).
  HFONT FWindowFont = nullptr;
  WNDPROC FDefWndProc = nullptr;
  HWND FParentWindow = nullptr;
  std::vector<TControl*> FControls;      // all children
  std::vector<TWinControl*> FTabList;    // windowed children in tab order
  bool FShowing = false;
  bool FShowingChildren = false;  // the children are told this one is showing
  bool FTabStop = false;
  bool FDoubleBuffered = false;
  TOwned<TBrush> FBrush;
  int FAlignLevel = 0;

 private:
  static LRESULT CALLBACK InitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Lets go of the window while the platform's procedure of it still runs
  // further down the stack (see DestroyWindowHandle).
  void LeaveBusyWindow();
  VANTREL_LAST_ACT bool IsControlMouseMsg(TMessage& Message);
  VANTREL_LAST_ACT void TrackMouse(TMessage& Message);
  VANTREL_LAST_ACT void LeaveControls(TControl* Old, TControl* Target);
  VANTREL_FRAME_ONLY void DoAlign(TAlign AAlign, TRect& Rect);
  // SetBounds' change, run only as the control's frame: the window's
  // size messages run handlers that may free the control, and it resumes
  // once the platform returned (dispatch_frames::Resume).
  VANTREL_FRAME_ONLY void ApplyBounds(int ALeft, int ATop, int AWidth, int AHeight);
  friend class TControl;
};

// The control that owns a window of this process, or nullptr.
TWinControl* FindControl(HWND Handle);
// The control (windowed or graphic) at a screen point.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);

// A canvas on a control's window; for a graphic control, on its parent's
// window moved to the control's origin.
class TControlCanvas : public TCanvas {
  VANTREL_CLASS(TControlCanvas)
 public:
  explicit TControlCanvas(TControl* AControl = nullptr) : FControl(AControl) {}
  ~TControlCanvas() override;
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value);
  // Gives the device context back.
  void FreeHandle();

 protected:
  void Destroy() override;
  void CreateHandle() override;

 private:
  TControl* FControl;
  HDC FDeviceContext = nullptr;
  HWND FWindowHandle = nullptr;
};

class TCustomControl : public TWinControl {
  VANTREL_CLASS(TCustomControl)
 public:
  explicit TCustomControl(TComponent* AOwner);
  TCanvas* Canvas() { return FCanvas; }
  VANTREL_LAST_ACT void Dispatch(TMessage& Message) override;

 protected:
  void Destroy() override;
  VANTREL_LAST_ACT virtual void Paint() { ProgramDoor({this}); }
  VANTREL_LAST_ACT void PaintWindow(HDC DC) override;

  TOwned<TControlCanvas> FCanvas;
};

class TGraphicControl : public TControl {
  VANTREL_CLASS(TGraphicControl)
 public:
  explicit TGraphicControl(TComponent* AOwner);
  TCanvas* Canvas() { return FCanvas; }
  VANTREL_LAST_ACT void Dispatch(TMessage& Message) override;

 protected:
  void Destroy() override;
  VANTREL_LAST_ACT virtual void Paint() { ProgramDoor({this}); }

  TOwned<TControlCanvas> FCanvas;
};

// Gives back the device contexts that canvases took outside painting (the
// message loop calls it when idle).
void FreeDeviceContexts();

// Draws a 3D frame and shrinks Rect by its width.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);
