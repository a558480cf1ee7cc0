// The pager's key tips: showing and hiding the tab level (the tabs, the
// quick access toolbar's buttons and the application button).
#include "ui/toolbar/ribbon/AdvToolBarPager.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/controls/buttons/GlowButtonHelpers.h"
#include "ui/controls/buttons/ShortCutHint.h"
#include "ui/toolbar/ribbon/AdvPage.h"
#include "ui/runtime/KeyTipKeys.h"

namespace {

// The message the application button hears to show (lParam 1) or hide
// (lParam 0) its key tip.
constexpr UINT kAppButtonKeyTipMessage = 45104;

IQuickAccessToolBar* QATOf(TWinControl* Control) { return dynamic_cast<IQuickAccessToolBar*>(Control); }

}  // namespace

void TAdvToolBarPager::ShowTabShortCutHints() {
  if (!FTabShortCutHintShowing && KeyTipCaptureMouse && HandleAllocated()) SetCapture(Handle());
  // The quick access toolbar's buttons place their tips through handlers
  // that may free the pager: the tips show as its own frame.
  InOwnFrame(this, [&] {
    for (int i = 0; i < AdvPageCount(); ++i) AdvPages(i)->ShowShortCutHint();
    if (IQuickAccessToolBar* qat = QATOf(FQuickAccessToolBar)) qat->QATShowKeyTips();
    FTabShortCutHintShowing = true;
    FTabShortCutChars.clear();
    TellApplicationButton(kAppButtonKeyTipMessage, 1, 1);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::TellApplicationButton(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (TControl* button = FindApplicationButton()) button->Perform(Msg, WParam, LParam);
}

void TAdvToolBarPager::HideTabShortCutHints(bool AlsoGroups) {
  // The capture of a drag and drop of the pager is the drag's.
  if (HandleAllocated() && GetCapture() == Handle() && DraggedControl() != this) ReleaseCapture();
  // The application button hears of it through handlers that may free the
  // pager: the tips go as its own frame.
  InOwnFrame(this, [&] {
    for (int i = 0; i < AdvPageCount(); ++i) {
      AdvPages(i)->HideShortCutHint();
      if (AlsoGroups) AdvPages(i)->HideShortCutHints();
    }
    if (IQuickAccessToolBar* qat = QATOf(FQuickAccessToolBar)) qat->QATHideKeyTips();
    if (FTabShortCutHintShowing) TellApplicationButton(kAppButtonKeyTipMessage, 1, 0);
    if (AlsoGroups) TellApplicationButton(WM_TBSHOWSHORTCUTHINT, 0, 0);
    FTabShortCutHintShowing = false;
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// The thread's key watch

namespace {

// One hook per thread serves every pager loaded on it: the keys and the
// wheel of a form go to the pager on that form. CTRL+F1 goes only to the
// first pager loaded (while it lives: no other takes it over).
HHOOK gGetMessageHook = nullptr;
TAdvToolBarPager* gHookPager = nullptr;
std::vector<TAdvToolBarPager*> gKeyPagers;
int gLastKeyDown = -1;
int gPagerLookups = 0;

TAdvToolBarPager* PagerForWindow(HWND Wnd) {
  ++gPagerLookups;
  TAdvToolBarPager* found = nullptr;
  for (TAdvToolBarPager* pager : gKeyPagers) {
    if (!pager->ContainsWindow(Wnd)) continue;
    // Of two pagers on one form, the one the window lies in.
    if (pager->HandleAllocated() && (Wnd == pager->Handle() || IsChild(pager->Handle(), Wnd))) return pager;
    if (!found) found = pager;
  }
  return found;
}

VANTREL_LAST_ACT LRESULT CALLBACK GetMessageHookProc(int Code, WPARAM WParam, LPARAM LParam) {
  // The pager's handlers run from here (the wheel, Alt+letter, Ctrl+F1):
  // what they raise goes to the application's handler, never into the
  // platform's hook.
  RunForPlatform(nullptr, [&] {
    if (Code == HC_ACTION && WParam == PM_REMOVE) {
      MSG* msg = reinterpret_cast<MSG*>(LParam);
      if (TAdvToolBarPager::HookMessage(*msg)) msg->message = WM_NULL;
    }
  });
  return CallNextHookEx(gGetMessageHook, Code, WParam, LParam);
}

bool Held(int Key) { return GetKeyState(Key) < 0; }

// The message goes to the pager of the form it is for, looked up anew (what
// CTRL+F1 set off may have freed one), as that pager's own frame; true: the
// pager took it.
VANTREL_LAST_ACT bool PassToPagerOfWindow(MSG& Msg) {
  TAdvToolBarPager* pager = PagerForWindow(Msg.hwnd);
  bool handled = false;
  if (pager) InOwnFrame(pager, [&] { handled = pager->HookPagerMessage(Msg); });
  return handled;
}

}  // namespace

TAdvToolBarPager* TAdvToolBarPager::HookPager() { return gHookPager; }

int TAdvToolBarPager::HookPagerLookups() { return gPagerLookups; }

bool TAdvToolBarPager::HookMessage(MSG& Msg) {
  // Every message of the thread passes here: only the keys and the wheel
  // are looked at, the rest goes on at once.
  switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = static_cast<WORD>(Msg.wParam);
      // A held key's repeats are seen once.
      bool repeat = gLastKeyDown == key;
      gLastKeyDown = key;
      if (repeat) return false;
      // The pager's own handling: a handler that frees it (or its form)
      // ends it there.
      if (TAdvToolBarPager* pager = gHookPager) InOwnFrame(pager, [&] { pager->HandleHookKeyDown(key); });
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      gLastKeyDown = -1;
      break;
    case WM_SYSCHAR:
    case WM_MOUSEWHEEL:
      break;
    default:
      return false;
  }
  return PassToPagerOfWindow(Msg);
}

void TAdvToolBarPager::InstallGetMessageHook() {
  if (IsDesigning() || std::find(gKeyPagers.begin(), gKeyPagers.end(), this) != gKeyPagers.end()) return;
  if (!gGetMessageHook) {
    // The hook's procedure, given to the platform.
    HOOKPROC proc = GetMessageHookProc;
    gGetMessageHook = SetWindowsHookExW(WH_GETMESSAGE, proc, nullptr, GetCurrentThreadId());
    if (!gGetMessageHook) return;
    gLastKeyDown = -1;
  }
  gKeyPagers.push_back(this);
  if (!gHookPager) gHookPager = this;
}

void TAdvToolBarPager::RemoveGetMessageHook() {
  auto at = std::find(gKeyPagers.begin(), gKeyPagers.end(), this);
  if (at == gKeyPagers.end()) return;
  gKeyPagers.erase(at);
  if (gHookPager == this) gHookPager = nullptr;
  if (!gKeyPagers.empty()) return;
  UnhookWindowsHookEx(gGetMessageHook);
  gGetMessageHook = nullptr;
  gHookPager = nullptr;
  gLastKeyDown = -1;
}

// ---------------------------------------------------------------------------
// The form's messages that end the key tips: a resize, a move, a press on
// the form, minimize and maximize.

namespace {

// The pager standing in the chain (while it does) hears a message its form
// handled; its key tips' handlers may free it, and nothing of it is
// touched after that.
void RelayFormMessage(const std::shared_ptr<TAdvToolBarPager*>& Link, TMessage& M) {
  TAdvToolBarPager* pager = *Link;
  if (!pager) return;
  TFreeWatch watch(pager);
  pager->FormMessage(M);
  if (watch.Freed()) return;
}

// Stands in front of the form's message chain. The pager's link is cleared
// when the pager goes, so that a handler put in front of this one later
// still passes through it unharmed.
struct TPagerFormProc {
  std::shared_ptr<TAdvToolBarPager*> Link;
  std::function<void(TMessage&)> Old;
  void operator()(TMessage& M) const {
    // The pager can leave the chain while the form handles the message (the
    // form's window made anew takes the pager's with it): this object is
    // then gone, so the message runs on copies.
    std::shared_ptr<TAdvToolBarPager*> link = Link;
    std::function<void(TMessage&)> old = Old;
    if (old) old(M);
    RelayFormMessage(link, M);
  }
};

}  // namespace

void TAdvToolBarPager::SubclassParentForm() {
  TCustomForm* form = ParentForm();
  if (!form || IsDesigning() || FFormProcLink) return;
  FFormProcLink = std::make_shared<TAdvToolBarPager*>(this);
  form->WindowProc = TPagerFormProc{FFormProcLink, form->WindowProc};
}

void TAdvToolBarPager::UnsubclassParentForm() {
  if (!FFormProcLink) return;
  *FFormProcLink = nullptr;
  if (TCustomForm* form = ParentForm())
    if (auto* proc = form->WindowProc.target<TPagerFormProc>(); proc && proc->Link == FFormProcLink)
      form->WindowProc = proc->Old;
  FFormProcLink.reset();
}

void TAdvToolBarPager::FormMessage(const TMessage& Message) {
  bool hide = false;
  switch (Message.Msg) {
    case WM_SIZE:
    case WM_LBUTTONDOWN:
    case WM_MOVING:
      hide = true;
      break;
    case WM_SYSCOMMAND: {
      WPARAM command = Message.WParam & 0xFFF0;
      hide = command == SC_MINIMIZE || command == SC_MAXIMIZE;
      break;
    }
    default:
      break;
  }
  if (IsDestroying()) return;
  // The tips' hiding and the children's telling run handlers that may free
  // the pager: as its own frame.
  InOwnFrame(this, [&] {
    if (hide) HideTabShortCutHints(true);
    if (Message.Msg == WM_WINDOWPOSCHANGING || Message.Msg == WM_SIZE)
      TellRibbonChildren([](IScenicRibbonControl* Control) { Control->RibbonFormPlaced(); });
  });
  dispatch_frames::Resume();
}

bool TAdvToolBarPager::ContainsWindow(HWND Wnd) const {
  TCustomForm* form = ParentForm();
  if (!form || !form->HandleAllocated() || !Wnd) return false;
  return Wnd == form->Handle() || IsChild(form->Handle(), Wnd);
}

bool TAdvToolBarPager::HookPagerMessage(MSG& Msg) {
  switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = static_cast<WORD>(Msg.wParam);
      if (key == VK_MENU || key == VK_F10) return StartKeyTipWatch(key);
      if (!IsKeyTipModifierKey(key)) FOnlyALT = false;
      return false;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = static_cast<WORD>(Msg.wParam);
      FALTDown = key != VK_MENU && Held(VK_MENU);
      // ALT or F10 that the pager took must not open the window menu.
      if ((key == VK_MENU || key == VK_F10) && (FOnlyALT || FSwallowKeyUp)) {
        FSwallowKeyUp = false;
        return true;
      }
      return false;
    }
    case WM_SYSCHAR:
      FOnlyALT = false;
      return SelectByAccelerator(Msg);
    case WM_MOUSEWHEEL:
      return WheelOverTabs(Msg);
    default:
      return false;
  }
}

void TAdvToolBarPager::HandleHookKeyDown(WORD Key) {
  if (Key != VK_F1 || !Held(VK_CONTROL) || Held(VK_SHIFT) || Held(VK_MENU)) return;
  if (FExpanded)
    Collaps();
  else
    Expand();
}

bool TAdvToolBarPager::StartKeyTipWatch(WORD Key) {
  if (!TabStop() || FIgnoreALT || !ActivePage() || (Key != VK_MENU && Key != VK_F10)) {
    FOnlyALT = false;
    return false;
  }
  if (!FTabShortCutHintShowing && CanFocus()) {
    FFocusCtrlH = GetFocus();
    FALTDown = true;
    FOnlyALT = true;
    FShortCutDelay = 0;
    if (!FShortCutTimer) {
      FShortCutTimer = new TTimer(this);
      FShortCutTimer->SetEnabled(false);
      FShortCutTimer->SetInterval(50);
      FShortCutTimer->SetOnTimer([this](TObject* Sender) { ShortCutTimerTick(Sender); });
    }
    FShortCutTimer->SetEnabled(true);
    return false;
  }
  if (FTabShortCutHintShowing && !FALTDown) {
    // A second, separate press ends the key tips and is swallowed.
    FSwallowKeyUp = true;
    HideTabShortCutHints(false);
    return true;
  }
  return false;
}

void TAdvToolBarPager::ShortCutTimerTick(TObject*) {
  // No key tips for a destroyed pager; none without the timer either.
  if (Destroyed() || !FShortCutTimer) return;
  if (!FOnlyALT) {
    FShortCutTimer->SetEnabled(false);
    FShortCutDelay = 0;
    return;
  }
  bool alt = Held(VK_MENU), f10 = Held(VK_F10);
  if (!alt && !f10) {
    FShortCutDelay = 0;
    FShortCutTimer->SetEnabled(false);
    FOnlyALT = false;
    FALTDown = false;
    OpenTabShortCutHints();
    return;
  }
  FShortCutDelay += 50;
  if (FShortCutDelay >= static_cast<unsigned>(KeyTipDelay) && alt) {
    FShortCutDelay = 0;
    FShortCutTimer->SetEnabled(false);
    FOnlyALT = false;
    // Its release must not open the window menu either.
    FSwallowKeyUp = true;
    OpenTabShortCutHints();
  }
}

void TAdvToolBarPager::OpenTabShortCutHints() {
  // The ALT watch's tick: taking the focus runs the focus handlers, which
  // may free the pager or its form.
  InOwnFrame(this, [&] {
    TCustomForm* form = ParentForm();
    if (form && form->HandleAllocated() && GetActiveWindow() == form->Handle()) {
      if (!Focused()) {
        SetFocus();
        dispatch_frames::Resume();
      }
      ShowTabShortCutHints();
    }
    if (TAdvPage* page = ActivePage(); page && page->ToolBarShortCutShowing()) page->HideShortCutHints();
  });
  dispatch_frames::Resume();
}

namespace {
// The message is the pager's: nobody else sees it, also when the page
// change that follows frees the pager or raises.
void TakeMessage(MSG& Msg) { Msg.message = WM_NULL; }
}  // namespace

bool TAdvToolBarPager::SelectByAccelerator(MSG& Msg) {
  auto ch = static_cast<wchar_t>(Msg.wParam);
  if (!Held(VK_MENU) || !CanFocus()) return false;
  for (int i = 0; i < AdvPageCount(); ++i) {
    if (!GlowButton::IsAccel(ch, AdvPages(i)->Caption()) || !AdvPages(i)->TabVisible()) continue;
    TakeMessage(Msg);
    SetActivePageIndex(i);
    return true;
  }
  return false;
}

bool TAdvToolBarPager::WheelOverTabs(MSG& Msg) {
  if (!FEnableWheel || !FExpanded || !HandleAllocated()) return false;
  POINT p{GET_X_LPARAM(Msg.lParam), GET_Y_LPARAM(Msg.lParam)};
  TPoint c = ScreenToClient(TPoint(p.x, p.y));
  if (!ClientRect().Contains(c)) return false;
  HWND focus = GetFocus();
  if (FNonActiveMouseWheelOnFocus && focus == Handle()) return false;
  if (focus && focus != Handle() && IsChild(Handle(), focus)) return false;
  bool next = static_cast<int32_t>(static_cast<DWORD>(Msg.wParam)) < 1;
  TakeMessage(Msg);
  if (next)
    NextActivePage();
  else
    PrevActivePage();
  return true;
}

void TAdvToolBarPager::PrevActivePage() {
  for (int i = FActivePageIndex - 1; i >= 0; --i)
    if (AdvPages(i)->TabEnabled() && AdvPages(i)->TabVisible()) {
      SetActivePageIndex(i);
      return;
    }
}

void TAdvToolBarPager::NextActivePage() {
  for (int i = FActivePageIndex + 1; i < AdvPageCount(); ++i)
    if (AdvPages(i)->TabEnabled() && AdvPages(i)->TabVisible()) {
      SetActivePageIndex(i);
      return;
    }
}

// ---------------------------------------------------------------------------
// Keys on the focused pager

void TAdvToolBarPager::FocusFirstGroup(TAdvPage* Page) {
  TWinControl* first = nullptr;
  for (int i = 0; i < Page->ControlCount(); ++i)
    if (auto* group = dynamic_cast<TWinControl*>(Page->Controls(i)); group && group->Visible())
      if (!first || group->Left() < first->Left()) first = group;
  if (first && first->CanFocus()) first->SetFocus();
}

bool TAdvToolBarPager::TypeShortCutKey(WORD Key) {
  // Shift, Ctrl and the like type nothing; keys that are no character
  // (F1, the arrows' neighbours) take no part in matching.
  if (IsKeyTipModifierKey(Key)) return true;
  wchar_t ch = KeyTipChar(Key);
  if (!ch) return true;
  // What a matched key tip runs (a tab's change event, a quick access
  // button's or the application button's click) may free the pager, or a
  // page: the key is typed as the pager's own frame, which ends there.
  const bool lives = InOwnFrame(this, [&] {
    TFreeWatch self(this);
    FTabShortCutChars += ch;
    const String& typed = FTabShortCutChars;
    int visible = 0;
    bool handled = false, acted = false;
    for (int i = 0; i < AdvPageCount(); ++i) {
      TAdvPage* page = AdvPages(i);
      if (KeyTipEquals(page->ShortCutHint(), typed)) {
        HideTabShortCutHints(false);
        if (page->TabEnabled() && page->TabVisible()) {
          SetActivePageIndex(i);
          if (self.Freed()) return;
          if (TAdvPage* active = ActivePage()) {
            // On a collapsed ribbon the groups show in the floating ribbon.
            if (!FExpanded) {
              if (!FloatingRibbonShowing()) ShowFloatingRibbon();
              active = active->SelfClone();
            }
            if (active) {
              // The focus change may free the page.
              TFreeWatch activeWatch(active);
              FocusFirstGroup(active);
              if (self.Freed()) return;
              if (!activeWatch.Freed()) {
                active->ShowShortCutHints();
                // A page that its groups' tips freed took the key with it.
                if (activeWatch.Freed()) return;
              }
            }
          }
        }
        handled = acted = true;
        break;
      }
      if (!page->ShortCutHint().empty()) {
        if (!KeyTipStartsWith(page->ShortCutHint(), typed))
          page->HideShortCutHint();
        else
          handled = true;
      }
      if (page->ShortCutHintWindow() && page->ShortCutHintWindow()->Visible()) ++visible;
    }
    IQuickAccessToolBar* qat = QATOf(FQuickAccessToolBar);
    if (!handled && qat && qat->QATHandleKeyTip(typed, visible)) {
      if (self.Freed()) return;
      HideTabShortCutHints(false);
      handled = acted = true;
    }
    if (handled) TellRibbonChildren([](IScenicRibbonControl* Control) { Control->RibbonTabActed(); });
    // One key tip does one thing: the application button is not clicked by a
    // tip that already acted.
    if (!acted) TypeApplicationButtonKeyTip(typed, handled, acted, visible);
    if (self.Freed()) return;
    if (visible == 0 && !acted) HideTabShortCutHints(false);
    if (!handled) MessageBeep(0);
  });
  dispatch_frames::Resume();
  return lives;
}

void TAdvToolBarPager::TypeApplicationButtonKeyTip(const String& Typed, bool& Handled, bool& Acted, int& Visible) {
  TControl* button = FindApplicationButton();
  auto* appTip = dynamic_cast<IApplicationButtonKeyTip*>(button);
  if (!appTip || appTip->AppButtonShortCutHint().empty()) return;
  String tip = appTip->AppButtonShortCutHint();
  if (KeyTipEquals(tip, Typed)) {
    if (button->Enabled()) {
      // The click may free the pager: its key ends there.
      TFreeWatch self(this);
      button->Invalidate();
      appTip->AppButtonKeyTipClick();
      if (self.Freed()) return;
    }
    HideTabShortCutHints(false);
    Handled = Acted = true;
  } else if (KeyTipStartsWith(tip, Typed)) {
    Handled = true;
    ++Visible;
  } else {
    button->Perform(kAppButtonKeyTipMessage, 1, 0);
  }
}

void TAdvToolBarPager::KeyDown(WORD& Key, TShiftState Shift) {
  // A focus change, a page change and a matched key tip run handlers that
  // may free the pager: the key is handled as its own frame, and is taken
  // (nothing more of it reaches the freed pager) when the pager went.
  const bool lives = InOwnFrame(this, [&] {
    switch (Key) {
      case VK_ESCAPE:
        HideTabShortCutHints(false);
        if (Parent()) {
          if (TWinControl* prev = Parent()->FindNextControl(this, false, true, false);
              prev && prev != this && prev->CanFocus())
            prev->SetFocus();
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
        HideTabShortCutHints(false);
        SelectNextPage(Key == VK_RIGHT);
        break;
      case VK_DOWN:
        if (TAdvPage* page = ActivePage(); page && Focused() && page->ControlCount() > 0) {
          FocusFirstGroup(page);
          HideTabShortCutHints(false);
        }
        break;
      case VK_F1:
        break;
      default:
        if (FTabShortCutHintShowing && !TypeShortCutKey(Key)) return;
        break;
    }
    TCustomControl::KeyDown(Key, Shift);
  });
  if (!lives) {
    Key = 0;
    return;
  }
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// Keys that leave a group for the pager

void TAdvToolBarPager::PagerHideFloatingRibbon() {
  if (FloatingRibbonShowing()) HideFloatingRibbon();
}

void TAdvToolBarPager::PagerFocusByKey() {
  FChangeByKeyPress = true;
  if (CanFocus()) SetFocus();
}
