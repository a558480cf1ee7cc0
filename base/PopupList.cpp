/*
 * A hidden tool window takes the owner-draw and menu messages of popup menus and passes them on.
 * WM_MEASUREITEM and WM_DRAWITEM go to whichever menu item matches the entry. WM_COMMAND and
 * WM_INITMENUPOPUP go to each registered popup menu in turn until one handles it. WM_MENUSELECT
 * and WM_ENTERIDLE go to every listener. Window() makes the window on first use and Close()
 * destroys it. Handlers may free menus or remove listeners while a message is running, so the
 * loops walk copies and check that each entry is still registered.
 */
#include <algorithm>

#include "base/Forms.h"
#include "base/Menus.h"

TPopupList PopupList;

namespace {

const wchar_t kPopupListClass[] = L"VantrelPopupList";

// False when either pointer is null.
bool BelongsTo(TMenuItem* Item, TMenu* Menu) { return Item && Menu && Item->GetParentMenu() == Menu; }

// The screen's device context is lent to a local canvas, which lets go of it before it is
// released, whether MeasureItem returns or throws.
VANTREL_LAST_ACT void Measure(MEASUREITEMSTRUCT* mis, TMenuItem* Item) {
  HDC dc = GetDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(dc);
  if (Screen) canvas.Font()->Assign(Screen->MenuFont());
  // The item starts from the sizes the system put in the struct, and they are written back only
  // when MeasureItem returns normally.
  int w = static_cast<int>(mis->itemWidth);
  int h = static_cast<int>(mis->itemHeight);
  try {
    Item->MeasureItem(&canvas, w, h);
  } catch (...) {
    canvas.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    throw;
  }
  mis->itemWidth = static_cast<UINT>(w);
  mis->itemHeight = static_cast<UINT>(h);
  canvas.SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
}

VANTREL_LAST_ACT void Draw(DRAWITEMSTRUCT* dis, TMenuItem* Item) {
  // SaveDC and RestoreDC undo whatever the item's drawing selected into the system's device
  // context.
  int saved = SaveDC(dis->hDC);
  TCanvas canvas;
  canvas.SetHandle(dis->hDC);
  if (Screen) canvas.Font()->Assign(Screen->MenuFont());
  TOwnerDrawState state = OwnerDrawStateFromItemState(dis->itemState);
  bool topLevel = dynamic_cast<TMainMenu*>(Item->GetParentComponent()) != nullptr;
  try {
    Item->AdvancedDrawItem(&canvas, TRect(dis->rcItem), state, topLevel);
  } catch (...) {
    canvas.SetHandle(nullptr);
    RestoreDC(dis->hDC, saved);
    throw;
  }
  canvas.SetHandle(nullptr);
  RestoreDC(dis->hDC, saved);
}

}  // namespace

bool TPopupList::HandleMenuMessage(TMessage& Message, TMenu* Menu) {
  switch (Message.Msg) {
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      // Only menu items are taken; other owner-drawn controls get false, so the caller can handle
      // them.
      if (!mis || mis->CtlType != ODT_MENU) return false;
      TMenuItem* item = FindMenuItemOfEntry(mis->itemData, mis->itemID);
      // With no Menu, as Handle passes for these messages, any item that is found qualifies.
      if (!item || (Menu && !BelongsTo(item, Menu))) return false;
      Measure(mis, item);
      Message.Result = 1;
      return true;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      if (!dis || dis->CtlType != ODT_MENU) return false;
      TMenuItem* item = FindMenuItemOfEntry(dis->itemData, dis->itemID);
      if (!item || (Menu && !BelongsTo(item, Menu))) return false;
      Draw(dis, item);
      Message.Result = 1;
      return true;
    }
    case WM_INITMENUPOPUP:
      if (Menu && Menu->DispatchPopup(reinterpret_cast<HMENU>(Message.WParam))) {
        Message.Result = 0;
        return true;
      }
      return false;
    case WM_COMMAND:
      // A menu command carries no control handle and notification code 0; an accelerator carries
      // 1.
      if (Message.LParam == 0 && HIWORD(Message.WParam) == 0 && Menu &&
          Menu->DispatchCommand(LOWORD(Message.WParam))) {
        Message.Result = 0;
        return true;
      }
      return false;
    default:
      return false;
  }
}

HWND TPopupList::Window() {
  // The window is zero-sized and has no owner. If creation fails, the OS error is raised and
  // FWindow stays null, so the next call tries again.
  if (!FWindow) {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &TPopupList::WndProc;
    wc.hInstance = inst;
    wc.lpszClassName = kPopupListClass;
    RegisterClassW(&wc);
    FWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kPopupListClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inst,
                              nullptr);
    if (!FWindow) RaiseLastOSError();
  }
  return FWindow;
}

void TPopupList::Close() {
  // FWindow is cleared, so the next Window() makes a new window.
  if (FWindow) DestroyWindow(FWindow);
  FWindow = nullptr;
}

void TPopupList::Add(TPopupMenu* Menu) {
  // Duplicates are ignored, so a menu is asked at most once per message.
  if (std::find(FMenus.begin(), FMenus.end(), Menu) == FMenus.end()) FMenus.push_back(Menu);
}

void TPopupList::Remove(TPopupMenu* Menu) { FMenus.erase(std::remove(FMenus.begin(), FMenus.end(), Menu), FMenus.end()); }

int TPopupList::AddListener(TMenuMessageListener Listener) {
  // Ids come from a counter that only counts up, so a removed id is not handed out again.
  int id = FNextListener++;
  FListeners.emplace_back(id, std::move(Listener));
  return id;
}

void TPopupList::RemoveListener(int Id) {
  FListeners.erase(std::remove_if(FListeners.begin(), FListeners.end(), [Id](auto& l) { return l.first == Id; }),
                   FListeners.end());
}

LRESULT CALLBACK TPopupList::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages sent during CreateWindowExW arrive before FWindow is assigned, so they also get
  // default handling here.
  if (hwnd != PopupList.FWindow) return DefWindowProcW(hwnd, msg, wParam, lParam);
  TDispatchBoundary boundary;
  // Exceptions do not leave the window procedure: they are reported through Application and the
  // message returns 0.
  try {
    return PopupList.Handle(msg, wParam, lParam);
  } catch (...) {
    if (Application) Application->HandleException(Application);
    return 0;
  }
}

LRESULT TPopupList::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  // The window is kept so that default handling reaches this window even if a handler calls Close
  // and clears FWindow.
  const HWND window = FWindow;
  switch (msg) {
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      if (HandleMenuMessage(m, nullptr)) return m.Result;
      break;
    case WM_COMMAND:
    case WM_INITMENUPOPUP: {
      // A copy: a click may free menus.
      std::vector<TPopupMenu*> menus = FMenus;
      for (TPopupMenu* menu : menus) {
        // Skips a menu that an earlier menu's handler removed.
        if (std::find(FMenus.begin(), FMenus.end(), menu) == FMenus.end()) continue;
        // A menu that its handler freed took the message.
        TFreeWatch watch(menu);
        const bool handled = HandleMenuMessage(m, menu);
        // Stops at the first menu that handles the message or was freed while handling it.
        if (watch.Freed() || handled) return m.Result;
      }
      break;
    }
    case WM_MENUSELECT:
    case WM_ENTERIDLE: {
      // A listener removed by an earlier listener is skipped; one added during the loop is first
      // called on the next message.
      auto listeners = FListeners;
      for (auto& l : listeners) {
        bool stillThere = std::any_of(FListeners.begin(), FListeners.end(), [&](auto& x) { return x.first == l.first; });
        if (stillThere) l.second(msg, wParam, lParam);
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}
