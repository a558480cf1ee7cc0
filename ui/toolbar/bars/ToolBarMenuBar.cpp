// A toolbar as its form's menu bar: one menu button per top-level item of
// its Menu, each dropping the item's sub-items in a styled popup menu; the
// keyboard menu mode (Alt, F10, Alt+letter, arrows, Enter, Esc) with its
// two thread hooks; and the switch between neighbouring menus while one is
// open.
//
// One toolbar menu is open, and one toolbar is in menu mode, per GUI thread
// at a time: the state of both lives here, beside the hooks that read it.
#include <windowsx.h>

#include <algorithm>

#include "base/Forms.h"
#include "ui/toolbar/bars/AdvDockPanel.h"
#include "ui/controls/buttons/GlowButtonHelpers.h"
#include "ui/toolbar/bars/AdvToolBarButton.h"

namespace {

// The open button menu.
TAdvCustomToolBar* OpenMenuToolBar = nullptr;
int OpenMenuButtonIndex = -1;
TMenuItem* SelectedMenuItem = nullptr;
bool KeepMenuMode = false;
bool MenuFirstKeyPosted = false;
TPoint LastFilterMousePos;
HHOOK MenuFilterHookHandle = nullptr;
int MenuSelectListener = 0;
// Menu mode.
TAdvCustomToolBar* MenuKeyToolBar = nullptr;
HHOOK MenuKeyHookHandle = nullptr;

// The item of the open popup that a selection names: a sub-menu by its
// handle, any other entry by its command.
TMenuItem* FindSelected(TMenuItem* Root, WPARAM WParam, HMENU Menu) {
  if (!Root) return nullptr;
  WORD id = LOWORD(WParam);
  bool popup = (HIWORD(WParam) & MF_POPUP) != 0;
  HMENU sub = popup ? GetSubMenu(Menu, id) : nullptr;
  std::function<TMenuItem*(TMenuItem*)> walk = [&](TMenuItem* Item) -> TMenuItem* {
    for (int i = 0; i < Item->Count(); ++i) {
      TMenuItem* c = Item->Items(i);
      if (popup ? (c->HandleAllocated() && c->Handle() == sub) : c->Command() == id) return c;
      if (TMenuItem* f = walk(c)) return f;
    }
    return nullptr;
  };
  return walk(Root);
}

// A selection in the open popup, or its closing.
void MenuSelected(WPARAM WParam, LPARAM LParam) {
  TAdvCustomToolBar* t = OpenMenuToolBar;
  if (!t) return;
  if (HIWORD(WParam) == 0xFFFF && LParam == 0) {
    if (!KeepMenuMode) t->EndMenuMode();
    return;
  }
  KeepMenuMode = false;
  TAdvPopupMenu* m = t->ActiveMenu();
  SelectedMenuItem = m ? FindSelected(m->Items(), WParam, reinterpret_cast<HMENU>(LParam)) : nullptr;
}

// The visible, enabled button next to the open one, wrapping round.
TAdvCustomToolBarButton* NextMenuButton(bool Forward) {
  TAdvCustomToolBar* t = OpenMenuToolBar;
  if (!t || OpenMenuButtonIndex < 0) return nullptr;
  int n = t->ToolBarControlCount();
  int i = OpenMenuButtonIndex;
  for (int step = 1; step < n; ++step) {
    i = Forward ? (i + 1) % n : (i + n - 1) % n;
    auto* b = dynamic_cast<TAdvCustomToolBarButton*>(t->ToolBarControls(i));
    if (b && b->Visible() && b->Enabled()) return b;
  }
  return nullptr;
}

LRESULT MenuFilter(int Code, WPARAM WParam, LPARAM LParam) {
  auto* msg = reinterpret_cast<MSG*>(LParam);
  if (SelectedMenuItem && SelectedMenuItem->GetParentMenu() && SelectedMenuItem->GetParentMenu()->IsRightToLeft() &&
      msg && (msg->message == WM_KEYDOWN)) {
    if (msg->wParam == VK_LEFT)
      msg->wParam = VK_RIGHT;
    else if (msg->wParam == VK_RIGHT)
      msg->wParam = VK_LEFT;
  }
  LRESULT next = CallNextHookEx(MenuFilterHookHandle, Code, WParam, LParam);
  if (next != 0 || Code != MSGF_MENU || !msg || !OpenMenuToolBar) return next;
  if (!MenuFirstKeyPosted) {
    MenuFirstKeyPosted = true;
    PostMessageW(msg->hwnd, WM_KEYDOWN, VK_DOWN, 0);
  }
  TControl* target = nullptr;
  bool byMouse = false;
  TAdvPopupMenu* open = OpenMenuToolBar->ActiveMenu();
  switch (msg->message) {
    case WM_KEYDOWN:
      if (msg->wParam == VK_ESCAPE) {
        KeepMenuMode = true;
      } else if (msg->wParam == VK_RIGHT) {
        if (SelectedMenuItem && SelectedMenuItem->Count() == 0) target = NextMenuButton(true);
      } else if (msg->wParam == VK_LEFT) {
        if (!SelectedMenuItem || (open && SelectedMenuItem->Parent() == open->Items()))
          target = NextMenuButton(false);
      }
      break;
    case WM_SYSKEYDOWN:
      if (msg->wParam == VK_MENU) OpenMenuToolBar->EndMenuMode();
      return next;
    case WM_MOUSEMOVE: {
      POINT p;
      GetCursorPos(&p);
      if (TPoint(p) != LastFilterMousePos) {
        LastFilterMousePos = TPoint(p);
        target = FindDragTarget(TPoint(p), true);
        byMouse = true;
      }
      break;
    }
    default:
      break;
  }
  auto* b = dynamic_cast<TAdvCustomToolBarButton*>(target);
  if (b && b->IsMenuButton() && b->GetIndex() != OpenMenuButtonIndex && b->Parent() &&
      b->Parent()->HandleAllocated() && b->AdvToolBar() == OpenMenuToolBar) {
    KeepMenuMode = true;
    OpenMenuToolBar->SwitchMenuButton(b, byMouse);
  }
  return next;
}

LRESULT CALLBACK MenuFilterHook(int Code, WPARAM WParam, LPARAM LParam) {
  // Called by the platform: what the bar's code raises goes to the
  // application's handler, never into the platform's menu loop.
  LRESULT result = 0;
  RunForPlatform(nullptr, [&] { result = MenuFilter(Code, WParam, LParam); });
  return result;
}

void InstallMenuFilterHook() {
  KeepMenuMode = false;
  POINT p;
  GetCursorPos(&p);
  LastFilterMousePos = TPoint(p);
  if (!MenuFilterHookHandle)
    MenuFilterHookHandle = SetWindowsHookExW(WH_MSGFILTER, &MenuFilterHook, nullptr, GetCurrentThreadId());
  // Under wine WM_MENUSELECT never reaches a message filter hook (the
  // platform sends it to the menu's owner): the popup-list window, which
  // owns every popup menu, hands it on to us instead.
  if (!MenuSelectListener)
    MenuSelectListener = PopupList.AddListener([](UINT Msg, WPARAM W, LPARAM L) {
      if (Msg == WM_MENUSELECT) MenuSelected(W, L);
    });
}

void RemoveMenuFilterHook() {
  if (MenuFilterHookHandle) UnhookWindowsHookEx(MenuFilterHookHandle);
  MenuFilterHookHandle = nullptr;
  if (MenuSelectListener) PopupList.RemoveListener(MenuSelectListener);
  MenuSelectListener = 0;
  SelectedMenuItem = nullptr;
  OpenMenuToolBar = nullptr;
  OpenMenuButtonIndex = -1;
  MenuFirstKeyPosted = false;
}

void RemoveMenuKeyHook() {
  if (MenuKeyHookHandle) UnhookWindowsHookEx(MenuKeyHookHandle);
  MenuKeyHookHandle = nullptr;
  MenuKeyToolBar = nullptr;
}

VANTREL_LAST_ACT void MenuKey(int Code, MSG* msg);

VANTREL_LAST_ACT LRESULT CALLBACK MenuKeyHook(int Code, WPARAM WParam, LPARAM LParam) {
  auto* msg = reinterpret_cast<MSG*>(LParam);
  // Called by the platform: the bar's code that runs from here raises
  // nothing into it.
  RunForPlatform(nullptr, [&] { MenuKey(Code, msg); });
  return CallNextHookEx(MenuKeyHookHandle, Code, WParam, LParam);
}

void MenuKey(int Code, MSG* msg) {
  if (Code == HC_ACTION && msg && MenuKeyToolBar) {
    if (msg->message == CM_DEACTIVATE) {
      TAdvCustomToolBar* bar = MenuKeyToolBar;
      InOwnFrame(bar, [&] { bar->EndMenuMode(); });
    } else if (msg->message == WM_COMMAND) {
      RemoveMenuKeyHook();
    } else if (!MenuFilterHookHandle && MenuKeyToolBar->HandleAllocated()) {
      switch (msg->message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
          msg->hwnd = MenuKeyToolBar->Handle();
          break;
        default:
          break;
      }
    }
  }
}

void InstallMenuKeyHook() {
  if (!MenuKeyHookHandle)
    MenuKeyHookHandle = SetWindowsHookExW(WH_GETMESSAGE, &MenuKeyHook, nullptr, GetCurrentThreadId());
}

bool Eligible(TAdvCustomToolBar* T, TControl* C) {
  auto* b = dynamic_cast<TAdvToolBarMenuButton*>(C);
  if (!b || !b->Visible() || !b->Enabled()) return false;
  return T->GetToolBarState() != TToolBarState::tsDocked || !T->IsHiddenControl(C);
}

// Moves the entries of From to the front of To, last first. Each move runs
// the menus' handlers, which may free either (To's owner or From's): the
// moves stop there, and an entry taken out goes in only while To lives.
// Whether both live; in the teardown of their owner the entries still move.
bool MoveEntriesAlive(TMenuItem* From, TMenuItem* To) {
  for (int i = From->Count() - 1; i >= 0; --i) {
    bool toGone = false;
    const bool fromLives = InOwnFrame(From, [&] {
      TMenuItem* sub = From->Items(i);
      From->Remove(sub);
      if (!InOwnFrame(To, [&] { To->Insert(0, sub); })) toGone = true;
    });
    if (!fromLives) return false;
    if (toGone) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The menu and its buttons

TCustomForm* TAdvCustomToolBar::FindHostForm() {
  TControl* c = FCurrentDock ? static_cast<TControl*>(FCurrentDock)
                             : FLastDock ? static_cast<TControl*>(FLastDock) : static_cast<TControl*>(FParent);
  for (; c; c = c->Parent())
    if (auto* f = dynamic_cast<TCustomForm*>(c)) return f;
  return nullptr;
}

TAdvToolBarMenuButton* TAdvCustomToolBar::NewMenuButton(TMenuItem* Item) {
  auto* b = new TAdvToolBarMenuButton(this);
  // Its setters run handlers (the bar's resize as it takes its place), which
  // may free it or the bar: the making runs as its frame, and a button that
  // went is none. One that went meanwhile is not freed again.
  TFreeWatch made(b);
  bool lives = false;
  try {
    lives = InOwnFrame(b, [&] {
      b->SetAdvToolBar(this);
      b->SetShowCaption(true);
      b->SetMenuItem(Item);
      b->FToolBarCreated = true;
      b->SetAutoSize(true);
      b->AdjustSize();
    });
  } catch (...) {
    if (!made.Freed()) b->Free();
    throw;
  }
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
  return lives ? b : nullptr;
}

void TAdvCustomToolBar::SetMenu(TMainMenu* Value) {
  if (Value == FMenu) return;
  // Ending a merge and the buttons' making run handlers, which may free the
  // toolbar: the change runs as its own frame.
  InOwnFrame(this, [&] {
    if (FControlStyle.Contains(TControlStyleItem::csAcceptsControls)) {
      FControlStyle = TControlStyle{TControlStyleItem::csCaptureMouse, TControlStyleItem::csClickEvents,
                                    TControlStyleItem::csSetCaption, TControlStyleItem::csDoubleClicks,
                                    TControlStyleItem::csMenuEvents};
      if (HandleAllocated()) RecreateWnd();
    }
    // A merge is laid over the menu it was made on: it ends with that menu.
    if (FMergedMenu) MergeMenu(nullptr);
    if (FMenu) {
      for (int i = FATBControls->Count() - 1; i >= 0; --i)
        if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(ToolBarControls(i)); b && b->FToolBarCreated) b->Free();
      FMenu->RemoveFreeNotification(this);
    }
    FMenu = Value;
    if (!FMenu) return;
    FMenu->FreeNotification(this);
    FMenu->Handle();
    if (!IsLoading() || FMenu->Images()) SetImages(FMenu->Images());
    BuildMenuButtons();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::BuildMenuButtons() {
  // Each button's making and item run handlers, which may free a button,
  // the menu or the toolbar: the buttons are made as the toolbar's own
  // frame, and the making stops once the menu went.
  InOwnFrame(this, [this] {
    TFreeWatch menu(FMenu);
    TMenuItem* items = FMenu->Items();
    // The items whose buttons stand (a button that its making's handlers
    // freed has none).
    std::vector<TMenuItem*> made;
    for (int i = 0; i < items->Count(); ++i) {
      TMenuItem* item = items->Items(i);
      TAdvToolBarMenuButton* b = NewMenuButton(item);
      if (menu.Freed()) return;
      if (b) made.push_back(item);
    }
    std::size_t next = 0;
    for (int i = 0; i < FATBControls->Count() && next < made.size(); ++i)
      if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(ToolBarControls(i)); b && b->FToolBarCreated) {
        b->SetMenuItem(made[next++]);
        if (menu.Freed()) return;
      }
    PositionControls(true);
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::UpdateMenu() {
  if (!FMenu) return;
  FMenu->Handle();
  // Taking a merge off, the buttons' items and the update's end run
  // handlers, which may free a button, the menu or the toolbar: the update
  // runs as the toolbar's own frame and stops once the menu went.
  InOwnFrame(this, [this] {
    TFreeWatch menu(FMenu);
    // A merge shown now is taken off, and laid again over the updated
    // buttons.
    bool remerge = FMergeApplied;
    if (remerge) UndoMergedButtons();
    if (menu.Freed()) return;
    TMenuItem* items = FMenu->Items();
    bool rebuild = false;
    BeginUpdate();
    for (int i = 0; i < items->Count() && !rebuild; ++i) {
      TAdvCustomToolBarButton* found = nullptr;
      for (int j = 0; j < FATBControls->Count() && !found; ++j)
        if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(ToolBarControls(j));
            b && b->FToolBarCreated && b->MenuItem() == items->Items(i))
          found = b;
      if (found) {
        found->SetMenuItem(items->Items(i));
        if (menu.Freed()) break;
      } else {
        rebuild = true;
      }
    }
    EndUpdate();
    if (menu.Freed()) return;
    if (rebuild) {
      // Every button of the menu is made again.
      for (int i = FATBControls->Count() - 1; i >= 0; --i)
        if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(ToolBarControls(i)); b && b->FToolBarCreated) b->Free();
      if (!IsLoading() || FMenu->Images()) SetImages(FMenu->Images());
      BuildMenuButtons();
    }
    if (remerge && FMergedMenu) CreateMergedButtons();
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Hot menu button

bool TAdvCustomToolBar::SetHotMenuButton(TAdvCustomToolBarButton* Button) {
  if (Button) {
    Button->SetHot(true);
    return true;
  }
  if (!FHotButton) return false;
  FHotButton->SetHot(false);
  return true;
}

void TAdvCustomToolBar::SetHotMenuButtonIndex(int N) {
  if (N < 0) {
    SetHotMenuButton(nullptr);
    return;
  }
  for (int i = 0, k = 0; i < FATBControls->Count(); ++i) {
    TControl* c = ToolBarControls(i);
    if (!Eligible(this, c)) continue;
    if (k++ == N) {
      SetHotMenuButton(static_cast<TAdvCustomToolBarButton*>(c));
      return;
    }
  }
}

TAdvCustomToolBarButton* TAdvCustomToolBar::ButtonAtPos(TPoint P) {
  for (int i = FATBControls->Count() - 1; i >= 0; --i) {
    auto* b = dynamic_cast<TAdvCustomToolBarButton*>(ToolBarControls(i));
    if (b && b->Parent() == this && IsShown(b) && b->Enabled() && b->BoundsRect().Contains(P)) return b;
  }
  return nullptr;
}

void TAdvCustomToolBar::MenuModeMouseMove(TPoint P) {
  if (!FInMenuLoop || !FMenuFocused || IsDesigning()) return;
  // Only a real move counts: the windows send moves of their own when
  // something appears or goes under a resting pointer.
  TPoint screen = ClientToScreen(P);
  if (screen == FMenuMousePos) return;
  FMenuMousePos = screen;
  TAdvCustomToolBarButton* b = ButtonAtPos(P);
  if (b && b != FHotButton) SetHotMenuButton(b);
}

// The eligible menu button before or after the hot one, wrapping round.
TAdvCustomToolBarButton* TAdvCustomToolBar::NeighbourMenuButton(bool Forward) {
  std::vector<TAdvCustomToolBarButton*> list;
  for (int i = 0; i < FATBControls->Count(); ++i)
    if (Eligible(this, ToolBarControls(i))) list.push_back(static_cast<TAdvCustomToolBarButton*>(ToolBarControls(i)));
  auto it = std::find(list.begin(), list.end(), FHotButton);
  if (it == list.end()) return nullptr;
  size_t i = static_cast<size_t>(it - list.begin()), n = list.size();
  return list[Forward ? (i + 1) % n : (i + n - 1) % n];
}

// ---------------------------------------------------------------------------
// Dropping a button's menu

TPoint TAdvCustomToolBar::MenuDropPoint(TAdvCustomToolBarButton* Button, TAdvPopupMenu* Menu, int W) {
  TPoint p;
  switch (FPosition) {
    case TDockAlign::daLeft:
      return Button->ClientToScreen(TPoint(Button->ClientWidth(), 1));
    case TDockAlign::daRight:
      p = Button->ClientToScreen(TPoint(0, 1));
      p.x -= W;
      return p;
    default:
      break;
  }
  p = Button->ClientToScreen(TPoint(0, Button->ClientHeight()));
  if (Menu->IsRightToLeft()) p.x += Button->Width();
  int bottom = GetSystemMetrics(SM_CYSCREEN), right = GetSystemMetrics(SM_CXSCREEN);
  if (HMONITOR mon = MonitorFromPoint(POINT{p.x, p.y}, MONITOR_DEFAULTTONULL)) {
    MONITORINFO mi{sizeof(mi)};
    if (GetMonitorInfoW(mon, &mi)) {
      bottom = mi.rcMonitor.bottom;
      right = mi.rcMonitor.right;
    }
  }
  int h = 0;
  TMenuItem* items = Menu->Items();
  if (FPosition == TDockAlign::daTop) {
    // An entry's measure handler may free the menu or the button: the
    // entries after it are not measured then, and a freed button is not
    // asked for its height.
    TFreeWatch menuWatch(Menu), buttonWatch(Button);
    for (int i = 0; i < items->Count(); ++i) {
      if (!items->Items(i)->Visible()) continue;
      h += MeasureMenuEntry(items->Items(i)).cy;
      if (menuWatch.Freed() || buttonWatch.Freed()) return p;
    }
  } else {
    h = GetSystemMetrics(SM_CYMENU) * items->Count();
  }
  if (p.y + h + 10 > bottom) p.y -= Button->Height() + h + 4;
  if (p.x + W + 52 > right) p.x = right - W - 52;
  return p;
}

TSize TAdvCustomToolBar::MeasureMenuEntry(TMenuItem* Item) {
  // Owner-drawn entries are measured by the window that owns popup menus.
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_MENU;
  mis.itemID = Item->Command();
  mis.itemData = reinterpret_cast<ULONG_PTR>(Item);
  mis.itemWidth = 10;
  mis.itemHeight = 10;
  SendMessageW(PopupList.Window(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  // The item's measure handler ran in the popup list's window: one that
  // freed the bar, its owner or a parent ends the bar's frame here.
  dispatch_frames::Resume();
  return TSize(static_cast<int>(mis.itemWidth), static_cast<int>(mis.itemHeight));
}

bool TAdvCustomToolBar::DropButtonMenu(TAdvCustomToolBarButton* Button) {
  if (!Button) return false;
  // The bar's own method: the item's click, the popup's handlers and
  // whatever runs while the menu is open may free the button, the bar or
  // both. A freed bar ends it at once, also when the program started the
  // drop; its caller learns only that the drop is done.
  bool dropped = true;
  if (!InOwnFrame(this, [&] { dropped = DropMenuOf(Button); })) return true;
  dispatch_frames::Resume();
  return dropped;
}

bool TAdvCustomToolBar::DropMenuOf(TAdvCustomToolBarButton* Button) {
  FCaptureChangeCancels = false;
  if (Button->DropDownMenu()) {
    FTempMenu = Button->DropDownMenu();
  } else if (!Button->MenuItem()) {
    PostMessageW(Handle(), WM_TOOLBARMENUCLOSED, 0, 0);
    return false;
  } else {
    TMenuItem* item = Button->MenuItem();
    if (!Button->FInternalClick || MenuItemDrops(Button)) {
      // The item's click may free the button, or the item (a program that
      // builds its menu anew as it opens, or frees it): nothing drops then,
      // and neither is touched again.
      TFreeWatch watch(Button);
      TFreeWatch itemWatch(item);
      item->Click();
      if (watch.Freed() || itemWatch.Freed()) {
        PostMessageW(Handle(), WM_TOOLBARMENUCLOSED, 0, 0);
        return true;
      }
    }
    RestoreButtonMenu();
    auto* popup = new TAdvPopupMenu(this);
    TMenu* owner = item->GetParentMenu();
    popup->SetHelpContext(item->HelpContext());
    if (owner) {
      popup->SetBiDiMode(owner->BiDiMode());
      popup->SetAutoHotkeys(owner->AutoHotkeys());
      popup->SetImages(owner->Images());
      if (auto* adv = dynamic_cast<TAdvMainMenu*>(owner)) {
        popup->SetShowNotes(adv->ShowNotes());
        popup->SetDisabledImages(adv->DisabledImages());
      }
    }
    popup->SetTrackButton(TTrackButton::tbLeftButton);
    FTempMenu = popup;
    FOwnsTempMenu = true;
    FButtonMenu = item;
    item->FreeNotification(this);
    FMenuButton = Button;
    AddMDIChildItems();
    // Taking the entries out runs the menus' handlers, which may free the
    // item: nothing drops then, and the entries moved go back with the
    // popup's.
    if (!MoveEntriesAlive(item, popup->Items())) {
      PostMessageW(Handle(), WM_TOOLBARMENUCLOSED, 0, 0);
      return true;
    }
  }
  // On every way out: the thread's filter hook goes, and a bar that lives
  // hears that its menu closed (the entries go back to their item then).
  bool hooked = false;
  struct THookBack {
    bool& Hooked;
    ~THookBack() {
      if (Hooked) RemoveMenuFilterHook();
    }
  } hookBack{hooked};
  TRestoreWhileAlive closed(this, [this] {
    if (HandleAllocated()) PostMessageW(FHandle, WM_TOOLBARMENUCLOSED, 0, 0);
  });
  int visible = 0;
  TMenuItem* items = FTempMenu->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (items->Items(i)->Visible()) ++visible;
  Perform(WM_CANCELMODE, 0, 0);
  FTempMenu->SetPopupComponent(this);
  if (items->Count() > 0 && FMenu) {
    OpenMenuButtonIndex = Button->GetIndex();
    OpenMenuToolBar = this;
    InstallMenuFilterHook();
    hooked = true;
  }
  SetHotMenuButtonIndex(-1);
  TMenuItem* widest = nullptr;
  int widestText = -1;
  for (int i = 0; i < items->Count(); ++i) {
    TMenuItem* m = items->Items(i);
    int w = Canvas()->TextWidth(m->Caption()) + Canvas()->TextWidth(ShortCutToText(m->ShortCut()));
    if (w > widestText) {
      widestText = w;
      widest = m;
    }
  }
  // An entry's measure handler may free the menu (a program that builds it
  // anew) or the button: nothing drops then, and neither is touched again.
  TFreeWatch menuWatch(FTempMenu), buttonWatch(Button);
  auto measuresFreed = [&] {
    if (!menuWatch.Freed() && !buttonWatch.Freed()) return false;
    if (menuWatch.Freed()) {
      FTempMenu = nullptr;
      FOwnsTempMenu = false;
    }
    // A button that lives does not stay pressed.
    if (!buttonWatch.Freed()) Button->ResetState();
    return true;
  };
  int w = widest ? MeasureMenuEntry(widest).cx : 0;
  if (measuresFreed()) return true;
  TPoint at = MenuDropPoint(Button, FTempMenu, w);
  if (measuresFreed()) return true;
  FMenuDropped = true;
  if (TCustomAdvToolBarStyler* s = FCurrentToolBarStyler) FTempMenu->SetMenuStyler(s->CurrentAdvMenuStyler());
  if ((hooked || (items->Count() > 0 && !FMenu)) && visible > 0) {
    Button->FMenuDisplayed = true;
    FLastDropPoint = at;
    TFreeWatch watch(Button);
    FTempMenu->Popup(at.x, at.y);
    // A button freed while its menu was open is left alone from here on
    // (the hook goes, and the bar hears that its menu closed, on the way
    // out).
    if (watch.Freed()) return true;
    FLastMenuButton = Button;
  }
  if (hooked) {
    hooked = false;
    RemoveMenuFilterHook();
  }
  FMenuButton = Button;
  Button->ResetState();
  if (KeepMenuMode && FMenuFocused) Button->SetHot(true);
  MoveToFront(Button);
  return true;
}

void TAdvCustomToolBar::RestoreButtonMenu() {
  // The entries go back to their item even when the button that dropped
  // them is gone meanwhile (a choice in the menu ended a merge); when the
  // item itself is gone, before or while they move, they go with the popup,
  // as they would have gone with their item. The moves run the menus'
  // handlers, which may free the toolbar: they run as its own frame.
  InOwnFrame(this, [this] {
    if (FTempMenu && FOwnsTempMenu) {
      if (FButtonMenu) {
        MoveEntriesAlive(FTempMenu->Items(), FButtonMenu);
        if (FButtonMenu) FButtonMenu->RemoveFreeNotification(this);
      }
      if (FTempMenu) FTempMenu->Free();
      FTempMenu = nullptr;
      FOwnsTempMenu = false;
      FMenuButton = nullptr;
      FButtonMenu = nullptr;
    }
    FreeMDIChildItems();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::MenuClosed() {
  // The entries' way back and a neighbour's drop run handlers, which may
  // free the toolbar: the closing runs as its own frame.
  InOwnFrame(this, [this] {
    TAdvCustomToolBarButton* b = FLastMenuButton;
    RestoreButtonMenu();
    if (b && FParent && FMenu && !b->FInternalClick && b->Parent() && b->Parent()->HandleAllocated()) {
      // A press on the button closed its menu, and comes to the button after
      // this: it does not drop the menu again. Only a press that is waiting
      // now counts, so that a menu closed otherwise leaves the next press on
      // the button alone.
      MSG press;
      if (PeekMessageW(&press, b->Parent()->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE | PM_NOYIELD) &&
          press.message != WM_LBUTTONUP &&
          b->BoundsRect().Contains(TPoint(GET_X_LPARAM(press.lParam), GET_Y_LPARAM(press.lParam))))
        b->FMenuBeingClosed = true;
    }
    if (!FOwnsTempMenu) FTempMenu = nullptr;
    FMenuDropped = false;
    if (b) b->FMenuDisplayed = false;
    if (FMenuButton) FMenuButton->Invalidate();
    FCaptureChangeCancels = true;
    // A switch to a neighbour asked for while the menu was open.
    if (TAdvCustomToolBarButton* next = FPendingMenuButton) {
      FPendingMenuButton = nullptr;
      if (IsListed(next) && next->Visible() && next->Enabled()) {
        next->SetHot(true);
        if (MenuItemDrops(next)) next->DoDropDown();
      }
    }
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Menu mode

void TAdvCustomToolBar::BeginMenuMode(TAdvCustomToolBarButton* Button) {
  // A destroyed bar takes no menu mode: the key hook would hold it past its
  // memory.
  if (Destroyed()) return;
  MenuKeyToolBar = this;
  SetCapture(Handle());
  FMenuFocused = true;
  POINT cursor;
  GetCursorPos(&cursor);
  FMenuMousePos = TPoint(cursor);
  InstallMenuKeyHook();
  if (Button) {
    Button->SetHot(true);
    Button->DoDropDown();
  } else {
    SetHotMenuButtonIndex(0);
    FCaptureChangeCancels = true;
  }
}

bool TAdvCustomToolBar::RunMenuMode(TAdvCustomToolBarButton* Button) {
  if (FInMenuLoop) {
    if (!Button) return false;
    SwitchMenuButton(Button, false);
    return true;
  }
  FInMenuLoop = true;
  // The bar's own loop: a handler that frees the bar meanwhile ends it at
  // the round's end, and nothing of the bar is touched after.
  // Menu mode ends on every way out while the bar lives.
  InOwnFrame(this, [&] {
    WithFinish(
        this,
        [&] {
          BeginMenuMode(Button);
          dispatch_frames::TNestedLoop rounds;
          if (FMenu)
            while (FInMenuLoop && Application && !Application->Terminated()) {
              Application->HandleMessage();
              dispatch_frames::Resume();
            }
        },
        [&] { EndMenuMode(); });
  });
  dispatch_frames::Resume();
  return true;
}

void TAdvCustomToolBar::EndMenuMode() {
  if (FInMenuLoop) {
    if (MenuKeyToolBar == this) RemoveMenuKeyHook();
    if (HandleAllocated() && GetCapture() == FHandle) {
      FCaptureChangeCancels = false;
      ReleaseCapture();
    }
    FMenuFocused = false;
  }
  FInMenuLoop = false;
  FCaptureChangeCancels = false;
  SetHotMenuButtonIndex(-1);
}

void TAdvCustomToolBar::SwitchMenuButton(TAdvCustomToolBarButton* Button, bool ByMouse) {
  // The open menu ends first; its closing drops the neighbour's menu (or,
  // for a button without sub-items, leaves it hot in menu mode).
  FCaptureChangeCancels = false;
  FLastMenuButton = nullptr;
  if (!ByMouse && !MenuItemDrops(Button)) {
    FNextMenuHotButton = Button;
    FMenuItemTimer->SetEnabled(true);
  } else {
    FPendingMenuButton = Button;
  }
  EndMenu();
}

void TAdvCustomToolBar::MenuItemTimerTick(TObject*) {
  if (TAdvCustomToolBarButton* b = FNextMenuHotButton) {
    if (!FInMenuLoop) {
      // Starts menu mode and stays in it; the next tick finds it running.
      RunMenuMode(nullptr);
      return;
    }
    SetHotMenuButton(b);
    FNextMenuHotButton = nullptr;
  }
  FMenuItemTimer->SetEnabled(false);
}

// ---------------------------------------------------------------------------
// Keys and messages

bool TAdvCustomToolBar::MenuModeKeyDown(WORD Key) {
  TAdvCustomToolBarButton* h = FHotButton;
  switch (Key) {
    case VK_RETURN:
    case VK_DOWN:
      if (h) h->DoDropDown();
      return Key == VK_DOWN;
    case VK_ESCAPE:
      EndMenuMode();
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      if (h)
        if (TAdvCustomToolBarButton* n = NeighbourMenuButton(Key == VK_RIGHT)) SetHotMenuButton(n);
      return false;
    default:
      return false;
  }
}

bool TAdvCustomToolBar::MenuBarMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TOOLBARMENUCLOSED:
      MenuClosed();
      return true;
    case WM_SYSCOMMAND: {
      if (FInMenuLoop || !FEnabled || !Showing() || !FMenu || (Message.WParam & 0xFFF0) != SC_KEYMENU) return false;
      auto key = static_cast<wchar_t>(Message.LParam);
      if (key == L' ' || key == L'-' || GetCapture()) return false;
      TAdvCustomToolBarButton* b = key ? FindAccelButton(key) : nullptr;
      if (key && !b) return false;
      Message.Result = 1;
      RunMenuMode(b);
      return true;
    }
    case CN_SYSKEYDOWN:
      TCustomControl::Dispatch(Message);
      if (Message.WParam == VK_MENU) EndMenuMode();
      return true;
    case CN_CHAR:
      if (FInMenuLoop && !IsDesigning() && Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) {
        Message.Result = 1;
        return true;
      }
      return false;
    case WM_CAPTURECHANGED:
      TCustomControl::Dispatch(Message);
      if (FInMenuLoop && FCaptureChangeCancels) EndMenuMode();
      return true;
    case WM_GETDLGCODE:
      if (FInMenuLoop || OnPageOrCompactWindow()) {
        Message.Result = DLGC_WANTARROWS;
        return true;
      }
      return false;
    case WM_KEYDOWN:
      if (FInMenuLoop) {
        if (!MenuModeKeyDown(static_cast<WORD>(Message.WParam))) TCustomControl::Dispatch(Message);
        return true;
      }
      if (!ToolBarKeyDown(static_cast<WORD>(Message.WParam))) TCustomControl::Dispatch(Message);
      return true;
    case WM_CHAR:
      if (FInMenuLoop) {
        Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam);
        return true;
      }
      return false;
    default:
      return false;
  }
}

TAdvCustomToolBarButton* TAdvCustomToolBar::FindAccelButton(wchar_t Key) {
  for (int i = 0; i < FATBControls->Count(); ++i) {
    auto* b = dynamic_cast<TAdvCustomToolBarButton*>(ToolBarControls(i));
    if (b && b->Visible() && b->Enabled() && GlowButton::IsAccel(Key, b->Caption())) return b;
  }
  return nullptr;
}

void TAdvCustomToolBar::ReleaseMenuState() {
  if (OpenMenuToolBar == this) RemoveMenuFilterHook();
  if (MenuKeyToolBar == this) RemoveMenuKeyHook();
  FMenuItemTimer->SetEnabled(false);
}

TMenuItem* ToolBarMenuSelectedItem() { return SelectedMenuItem; }
