/*
 * Links windows to their controls, tracks which control holds the mouse capture, and turns
 * platform input and drawing state into the framework's sets and cursor handles. Each window's
 * control is recorded twice: in a window property and in a per-thread table. Lookups try the table
 * first and fall back to the property, so SetWindowControl and ClearWindowControl must be called
 * in pairs for each window. A graphic control has no window, so its capture is held by its
 * parent's window, and gCaptureControl records which child is meant.
 */
#include "base/Controls.h"
#include "base/ControlDetail.h"

#include <windowsx.h>

#include <algorithm>
#include <unordered_map>

#include "base/ActnList.h"
#include "base/Forms.h"
#include "base/Menus.h"
#include "base/SharedResources.h"

namespace control_detail {

// The window property name under which SetWindowControl stores the control pointer; it is extern
// so other files can read the same property.
extern const wchar_t kControlProp[] = L"VantrelControl";

namespace {
// The windows of this thread's controls (a window's messages all come to
// the thread that made it).
thread_local std::unordered_map<HWND, TWinControl*> tWindowControls;
}  // namespace

void SetWindowControl(HWND Wnd, TWinControl* Control) {
  SetPropW(Wnd, kControlProp, Control);
  tWindowControls[Wnd] = Control;
}

void ClearWindowControl(HWND Wnd) {
  RemovePropW(Wnd, kControlProp);
  tWindowControls.erase(Wnd);
}

// A window registered on another thread is not in this thread's table, so only its property can
// answer here.
TWinControl* WindowControl(HWND Wnd) {
  auto it = tWindowControls.find(Wnd);
  if (it != tWindowControls.end()) return it->second;
  return static_cast<TWinControl*>(GetPropW(Wnd, kControlProp));
}
thread_local TWinControl* gCreationControl = nullptr;
TControl* gCaptureControl = nullptr;  // a graphic control holding its parent's capture
TControl* gMouseControl = nullptr;    // the control under the pointer

HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

void SetCaptureControl(TControl* Control) {
  // Clears the previous graphic holder and releases capture first, so a null Control just releases
  // it.
  gCaptureControl = nullptr;
  ReleaseCapture();
  if (!Control) return;
  if (auto* w = dynamic_cast<TWinControl*>(Control)) {
    SetCapture(w->Handle());
  } else if (Control->Parent()) {
    gCaptureControl = Control;
    SetCapture(Control->Parent()->Handle());
  }
}

TControl* GetCaptureControl() {
  HWND cap = GetCapture();
  if (!cap) return nullptr;
  // The recorded graphic control counts only while its parent's window still holds the capture. If
  // capture moved elsewhere, the owner of the capturing window is returned instead.
  if (gCaptureControl && gCaptureControl->Parent() && gCaptureControl->Parent()->HandleAllocated() &&
      gCaptureControl->Parent()->Handle() == cap)
    return gCaptureControl;
  return FindControl(cap);
}

// The workspace origin that window placements are relative to.
POINT WorkAreaOrigin(HWND Wnd) {
  POINT o{0, 0};
  // Placements of tool windows are relative to the monitor rather than the work area, so their
  // origin stays (0, 0).
  if (GetWindowLongPtrW(Wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return o;
  HMONITOR mon = MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi{sizeof(mi)};
  if (mon && GetMonitorInfoW(mon, &mi)) {
    // Example: a 40-pixel taskbar on the left gives rcWork.left 40 and rcMonitor.left 0, so x is
    // 40.
    o.x = mi.rcWork.left - mi.rcMonitor.left;
    o.y = mi.rcWork.top - mi.rcMonitor.top;
  }
  return o;
}

}  // namespace control_detail

using namespace control_detail;

HCURSOR CursorHandle(TCursor Cursor) {
  const wchar_t* id = IDC_ARROW;
  // Values with no case here, such as crDefault and crArrow, keep the arrow; crNone alone gives no
  // cursor.
  switch (Cursor) {
    case crNone: return nullptr;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: case crHSplit: id = IDC_SIZEWE; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crNo: case crNoDrop: id = IDC_NO; break;
    case crSizeAll: case crDrag: id = IDC_SIZEALL; break;
    case crHandPoint: id = IDC_HAND; break;
    default: break;
  }
  return SharedCursor(nullptr, id);
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s;
  // GetKeyState is negative while the key is down, as of the message being handled rather than the
  // physical keyboard.
  if (GetKeyState(VK_SHIFT) < 0) s.Include(TShiftStateItem::ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(TShiftStateItem::ssCtrl);
  if (KeyData & 0x20000000) s.Include(TShiftStateItem::ssAlt);
  return s;
}

TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(TShiftStateItem::ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(TShiftStateItem::ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(TShiftStateItem::ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(TShiftStateItem::ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(TShiftStateItem::ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(TShiftStateItem::ssMiddle);
  return s;
}

TShiftState MouseKeysToShiftState(WPARAM Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(TShiftStateItem::ssShift);
  if (Keys & MK_CONTROL) s.Include(TShiftStateItem::ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(TShiftStateItem::ssLeft);
  if (Keys & MK_RBUTTON) s.Include(TShiftStateItem::ssRight);
  if (Keys & MK_MBUTTON) s.Include(TShiftStateItem::ssMiddle);
  // The mouse key flags carry no Alt, so Alt is read from the keyboard state.
  if (GetKeyState(VK_MENU) < 0) s.Include(TShiftStateItem::ssAlt);
  return s + PointerSourceToShiftState(GetMessageExtraInfo());
}

TShiftState PointerSourceToShiftState(LPARAM ExtraInfo) {
  constexpr uint32_t kSignatureMask = 0xFFFFFF00, kSignature = 0xFF515700, kTouch = 0x80;
  auto info = static_cast<uint32_t>(ExtraInfo);
  // Example: 0xFF515780 matches the signature and has 0x80 set, giving ssTouch; 0xFF515700 gives
  // ssPen; 0 gives an empty set. Only the low 32 bits are compared.
  if ((info & kSignatureMask) != kSignature) return {};
  return {(info & kTouch) ? TShiftStateItem::ssTouch : TShiftStateItem::ssPen};
}

TOwnerDrawState OwnerDrawStateFromItemState(UINT ItemState) {
  using O = TOwnerDrawStateItem;
  TOwnerDrawState s;
  if (ItemState & ODS_SELECTED) s.Include(O::odSelected);
  if (ItemState & ODS_GRAYED) s.Include(O::odGrayed);
  if (ItemState & ODS_DISABLED) s.Include(O::odDisabled);
  if (ItemState & ODS_CHECKED) s.Include(O::odChecked);
  if (ItemState & ODS_FOCUS) s.Include(O::odFocused);
  if (ItemState & ODS_DEFAULT) s.Include(O::odDefault);
  if (ItemState & ODS_HOTLIGHT) s.Include(O::odHotLight);
  if (ItemState & ODS_INACTIVE) s.Include(O::odInactive);
  if (ItemState & ODS_NOACCEL) s.Include(O::odNoAccel);
  if (ItemState & ODS_NOFOCUSRECT) s.Include(O::odNoFocusRect);
  if (ItemState & ODS_COMBOBOXEDIT) s.Include(O::odComboBoxEdit);
  return s;
}

// The low bit of GetKeyState is the toggle state.
bool IsKeyToggled(int VirtualKey) { return (GetKeyState(VirtualKey) & 1) != 0; }

TWinControl* FindControl(HWND Handle) {
  if (!Handle) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(Handle, &pid);
  // A pointer stored in another process's window property means nothing here, so such windows have
  // no control.
  if (pid != GetCurrentProcessId()) return nullptr;
  return WindowControl(Handle);
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  HWND wnd = WindowFromPoint(Pos);
  TWinControl* w = nullptr;
  while (wnd && !(w = FindControl(wnd))) wnd = GetParent(wnd);
  if (!w) return nullptr;
  // Returns the graphic child at the point when there is one, otherwise the windowed control
  // itself.
  TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled);
  return c ? c : w;
}

TCustomForm* GetParentForm(TControl* Control) {
  if (!Control) return nullptr;
  while (Control->Parent()) {
    // A form found on the way up is returned before its parents are checked, so a pop-up form
    // holds its own controls.
    if (auto* f = dynamic_cast<TCustomForm*>(Control)) return f;
    Control = Control->Parent();
  }
  return dynamic_cast<TCustomForm*>(Control);
}

bool IsPopupChild(const TControl* Control) {
  return Control && Control->Parent() && dynamic_cast<const TCustomForm*>(Control) != nullptr;
}
