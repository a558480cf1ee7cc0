/*
 * Implements an owner-painted status bar whose panels run left to right, with an optional stretch
 * panel and a last panel that fills what is left, coloured through a styler (an assigned one, else
 * an internal one the bar owns). A 100 ms window timer drives UpdateStatusBar, which refreshes
 * clock, date, lock-key, blinking HTML and animation panels; FTimerCount cycles through 0 to 10
 * and paces the blinking and the animation. Calls whose handlers may free the bar run inside
 * InOwnFrame, and dispatch_frames::Resume follows once the bar has survived. GetPanelRect serves
 * hit-testing, splitters and invalidation, while PaintLayout serves painting, and the two differ
 * at the edges.
 */
#include "ui/controls/statusbar/AdvOfficeStatusBar.h"

#include <windowsx.h>

#include "base/FormatSettings.h"
#include "base/Forms.h"
#include "base/ImgList.h"
#include "ui/controls/statusbar/AdvOfficeStatusBarPaint.h"
#include "ui/draw/HtmlRender.h"
#include "ui/draw/PictureContainer.h"

using OfficeStatusBar::TVistaBackground;
using PS = TAdvOfficeStatusPanelStyle;

namespace {
// One link for the whole process: SetStatusBarRibbonLink replaces it by copy and
// StatusBarRibbonLink reads it.
TStatusBarRibbonLink gRibbonLink;
// The id given to SetTimer; the WM_TIMER case in Dispatch does not compare it.
constexpr UINT_PTR kTimerId = 111;
}  // namespace

void SetStatusBarRibbonLink(const TStatusBarRibbonLink& Link) { gRibbonLink = Link; }
const TStatusBarRibbonLink& StatusBarRibbonLink() { return gRibbonLink; }

// A hidden control holding the bar's office hint info; the carrier call made here pairs with the
// one in Destroy.
TDummyHintControl::TDummyHintControl(TComponent* AOwner) : TControl(AOwner), FOfficeHint(new TAdvHintInfo) {
  SetVisible(false);
  OfficeHintCarrierMade(this, this);
}

void TDummyHintControl::Destroy() {
  OfficeHintCarrierGone(this);
  TControl::Destroy();
}

// ---------------------------------------------------------------------------
// Life

TAdvOfficeStatusBar::TAdvOfficeStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
  using CS = TControlStyleItem;
  // csOpaque together with WM_ERASEBKGND answering 1 means the system never erases the background;
  // the paint covers it.
  FControlStyle = {CS::csCaptureMouse, CS::csClickEvents, CS::csDoubleClicks, CS::csAcceptsControls, CS::csOpaque};
  // Owned by the bar, named and marked as a subcomponent; it stays the current styler until
  // another one is assigned.
  FInternalOfficeStatusBarStyler = new TCustomAdvOfficeStatusBarStyler(this);
  FInternalOfficeStatusBarStyler->SetName(L"InternalStyler");
  FInternalOfficeStatusBarStyler->SetSubComponent(true);
  FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
  FInternalOfficeStatusBarStyler->AddControl(this);
  SetColor(clBtnFace);
  SetHeight(19);
  // The design height that Loaded scales by the monitor's pixels per inch.
  FDTHeight = 19;
  SetAlign(TAlign::alBottom);
  FPanels = new TAdvOfficeStatusPanels(this);
  // Changes reach PanelsChanged, which repaints unless the panel list is inside an update.
  FPanels->OnChange = [this](TObject* s) { PanelsChanged(s); };
  SetParentFont(false);
  FDummyHintControl = new TDummyHintControl(this);
  SetDoubleBuffered(true);
  // A bar made in code is never loaded: it takes the system's font now.
  ApplySystemFont();
}

void TAdvOfficeStatusBar::Destroy() {
  // The panels stay, empty and apart from the bar, until the memory goes:
  // code that still holds the destroyed bar reads them.
  FPanels->OnChange = nullptr;
  FPanels->FStatusBar = nullptr;
  FPanels->Clear();
  // Errors from the assigned styler are swallowed, so the bar's own destruction goes on.
  if (TCustomAdvOfficeStatusBarStyler* s = FOfficeStatusBarStyler) {
    FOfficeStatusBarStyler = nullptr;
    try {
      s->RemoveControl(this);
      s->RemoveFreeNotification(this);
    } catch (...) {
    }
  }
  FCurrentOfficeStatusBarStyler = nullptr;
  if (TCustomAdvOfficeStatusBarStyler* s = FInternalOfficeStatusBarStyler) {
    // Reachable, destroyed, while its memory is kept with the bar's.
    s->Free();
    // Otherwise the field is cleared, so nothing points at the freed styler.
    if (!dispatch_frames::Kept(s)) FInternalOfficeStatusBarStyler = nullptr;
  }
  TCustomControl::Destroy();
}

void TAdvOfficeStatusBar::CreateWnd() {
  TCustomControl::CreateWnd();
  // Only a designed bar without panels gets the defaults: widths 80, 100 and 130, then a last
  // panel with the default width.
  if (IsDesigning() && FPanels->Count() == 0) {
    // Each panel tells its change: a handler that frees the bar ends the
    // rest.
    if (!InOwnFrame(this, [&] {
          FPanels->Add()->SetWidth(80);
          FPanels->Add()->SetWidth(100);
          FPanels->Add()->SetWidth(130);
          FPanels->Add();
        }))
      return;
  }
  // The timer lives only while the window does; DestroyWnd kills it, so a recreated window starts
  // it again.
  FTimerID = SetTimer(FHandle, kTimerId, 100, nullptr);
  dispatch_frames::Resume();
}

void TAdvOfficeStatusBar::DestroyWnd() {
  // FTimerID is zero when no timer was started, and KillTimer needs the window it was set on.
  if (FTimerID && FHandle) KillTimer(FHandle, FTimerID);
  FTimerID = 0;
  TCustomControl::DestroyWnd();
}

void TAdvOfficeStatusBar::Loaded() {
  TCustomControl::Loaded();
  // The new height and the panels' widths run handlers (OnResize, the
  // panels' OnChange) that may free the bar: the rest runs as its frame.
  InOwnFrame(this, [this] {
    FDTHeight = Height();
    FOldCursor = Cursor();
    // Only a direct parent form is scaled for; a bar on any other parent keeps its design sizes.
    auto* form = dynamic_cast<TCustomForm*>(Parent());
    if (form && form->Scaled()) {
      // The factor is the monitor's pixels per inch over 96: at 120 it is 1.25, so a height of 19
      // becomes 24 and a width of 80 becomes 100.
      float s = static_cast<float>(MonitorPixelsPerInch(form->HandleAllocated() ? form->Handle() : nullptr)) / 96.0f;
      SetHeight(static_cast<int>(Round(static_cast<double>(FDTHeight * s))));
      ScalePanelWidths(s);
    }
    // An even height gains one pixel, so 24 becomes 25, while 19 stays 19.
    if (Height() % 2 == 0) SetHeight(Height() + 1);
    UpdateStatusBar();
    ApplySystemFont();
    AutoSizePanels();
  });
}

void TAdvOfficeStatusBar::ChangeScale(int M, int D) {
  auto* form = dynamic_cast<TCustomForm*>(Parent());
  // Skipped while loading, because Loaded scales from the monitor instead; D of zero is guarded.
  // With M 144 and D 96, a width of 100 becomes 150.
  if (!IsLoading() && form && form->Scaled() && D != 0) {
    // Each panel tells its change: a handler that frees the bar ends the
    // scaling.
    if (!InOwnFrame(this, [&] {
          for (int i = 0; i < FPanels->Count(); ++i) {
            TAdvOfficeStatusPanel* p = FPanels->Items(i);
            p->SetWidth(static_cast<int>(Round(static_cast<double>(M) * p->Width() / D)));
          }
        }))
      return;
    dispatch_frames::Resume();
  }
  // With the system font only the top is scaled; the inherited scaling, which would scale the font
  // too, is skipped.
  if (FUseSystemFont) {
    if (D != 0) SetTop(MulDiv(Top(), M, D));
    return;
  }
  TCustomControl::ChangeScale(M, D);
}

void TAdvOfficeStatusBar::ScalePanelWidths(float Factor) {
  TAdvOfficeStatusPanels* panels = FPanels;
  // The loop runs as one change of the panels rather than one per width.
  ChangeOnce(panels, [&] {
    for (int i = 0; i < panels->Count(); ++i)
      panels->Items(i)->SetWidth(static_cast<int>(Round(static_cast<double>(Factor * panels->Items(i)->Width()))));
  });
}

void TAdvOfficeStatusBar::Notification(TComponent* AComponent, TOperation Operation) {
  // The control's part, and a panel that lets go of its images (it tells
  // its change), run handlers that may free the bar: the whole runs as the
  // bar's own frame.
  InOwnFrame(this, [&] {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove) return;
    // Each freed component the bar refers to is forgotten; a freed assigned styler falls back to
    // the internal one.
    if (AComponent == FImages) {
      FImages = nullptr;
      Invalidate();
    }
    if (AComponent == FDisabledImages) {
      FDisabledImages = nullptr;
      Invalidate();
    }
    if (AComponent == FOfficeStatusBarStyler) {
      FOfficeStatusBarStyler = nullptr;
      FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
      Invalidate();
    }
    if (FContainer && AComponent == FContainer) FContainer = nullptr;
    if (FPanels)
      for (int i = 0; i < FPanels->Count(); ++i)
        if (FPanels->Items(i)->AnimationImages() == AComponent) FPanels->Items(i)->SetAnimationImages(nullptr);
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Properties

void TAdvOfficeStatusBar::SetPanels(TAdvOfficeStatusPanels* Value) {
  // The panels of Value are copied into the bar's own list; nullptr, or the bar's own list,
  // changes nothing, and Value is not adopted.
  if (!Value || Value == FPanels) return;
  // The panels tell one change at the update's end, on every way out while
  // the bar lives; a bar that a handler freed meanwhile is left alone.
  TAdvOfficeStatusPanels* panels = FPanels;
  InListUpdate(panels, [&] {
    panels->Clear();
    for (int i = 0; i < Value->Count(); ++i) panels->Add()->AssignAll(Value->Items(i));
  });
}

void TAdvOfficeStatusBar::SetSimpleText(const String& Value) {
  if (FSimpleText == Value) return;
  FSimpleText = Value;
  Invalidate();
}

void TAdvOfficeStatusBar::SetSimplePanel(bool Value) {
  if (FSimplePanel == Value) return;
  FSimplePanel = Value;
  Invalidate();
}

void TAdvOfficeStatusBar::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  // Recreating the window also restarts the timer, through DestroyWnd and CreateWnd.
  RecreateWnd();
}

void TAdvOfficeStatusBar::SetShowSplitter(bool Value) {
  if (FShowSplitter == Value) return;
  FShowSplitter = Value;
  Invalidate();
}

void TAdvOfficeStatusBar::SetStretchPanel(int Value) {
  // The valid range is -1 (no stretch panel) to Count-1; with three panels, 3 is rejected and the
  // old value stays.
  if (Value < -1 || Value >= FPanels->Count()) return;
  FStretchPanel = Value;
  Invalidate();
}

void TAdvOfficeStatusBar::SetAntiAlias(TAntiAlias Value) {
  // There is no equality check, so each call repaints.
  FAntiAlias = Value;
  Invalidate();
}

void TAdvOfficeStatusBar::SetImages(TCustomImageList* Value) {
  FImages = Value;
  // Freeing the list reaches Notification, which clears the field.
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TAdvOfficeStatusBar::SetDisabledImages(TCustomImageList* Value) {
  FDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TAdvOfficeStatusBar::SetPictureContainer(TPictureContainer* Value) {
  // Unlike the image lists, setting the container does not repaint.
  FContainer = Value;
  if (Value) Value->FreeNotification(this);
}

void TAdvOfficeStatusBar::SetUseSystemFont(bool Value) {
  FUseSystemFont = Value;
  // Turning the flag off keeps whatever font is current.
  if (!Value) return;
  // The font's change runs handlers that may free the bar: the system font
  // follows as its own frame.
  InOwnFrame(this, [&] {
    SetParentFont(false);
    ApplySystemFont();
  });
  dispatch_frames::Resume();
}

void TAdvOfficeStatusBar::ApplySystemFont() {
  // The font comes from the screen's hint font, only when the flag is set, the bar is not loading
  // and Screen exists; Loaded applies it after loading.
  if (!FUseSystemFont || IsLoading() || !Screen) return;
  Font()->Assign(Screen->HintFont());
}

// ---------------------------------------------------------------------------
// Styling

void TAdvOfficeStatusBar::SetStyler(TCustomAdvOfficeStatusBarStyler* Value) {
  // Assigning the same styler again is a no-op; nullptr returns to the internal styler.
  if (Value && Value == FOfficeStatusBarStyler) return;
  // The internal styler is never detached here, since the bar stays registered with it.
  if (FOfficeStatusBarStyler && FOfficeStatusBarStyler != FInternalOfficeStatusBarStyler) {
    FOfficeStatusBarStyler->RemoveControl(this);
    FOfficeStatusBarStyler->RemoveFreeNotification(this);
  }
  FOfficeStatusBarStyler = Value;
  if (Value) {
    FCurrentOfficeStatusBarStyler = Value;
    Value->AddControl(this);
    Value->FreeNotification(this);
  } else {
    FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
  }
  Invalidate();
}

void TAdvOfficeStatusBar::RemoveStyler() {
  // FOfficeStatusBarStyler is left as it was; only the current styler and the registration change.
  FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
  FInternalOfficeStatusBarStyler->AddControl(this);
  Invalidate();
}

// Kind is not read: any change repaints the whole bar.
void TAdvOfficeStatusBar::StylerChanged(int Kind) { Invalidate(); }

namespace {

// The hot and down colours of a panel appearance from a set of tones, as
// one run of the appearance.
VANTREL_LAST_ACT void SetStateTones(TVistaBackground* a, const TColorTones& ATones) {
  ChangeOnce(a, [&] {
    // The normal border goes to clNone, and all four hot and down gradient colours take one brush
    // colour, so the fills are flat.
    a->SetBorderColor(clNone);
    a->SetColorHot(ATones.Hover.BrushColor);
    a->SetColorHotTo(ATones.Hover.BrushColor);
    a->SetColorMirrorHot(ATones.Hover.BrushColor);
    a->SetColorMirrorHotTo(ATones.Hover.BrushColor);
    a->SetBorderColorHot(ATones.Hover.BorderColor);
    a->SetTextColorHot(ATones.Hover.TextColor);
    a->SetColorDown(ATones.Selected.BrushColor);
    a->SetColorDownTo(ATones.Selected.BrushColor);
    a->SetColorMirrorDown(ATones.Selected.BrushColor);
    a->SetColorMirrorDownTo(ATones.Selected.BrushColor);
    a->SetBorderColorDown(ATones.Selected.BorderColor);
    a->SetTextColorDown(ATones.Selected.TextColor);
  });
}

// The normal colours of a panel appearance from one tone.
VANTREL_LAST_ACT void SetNormalTone(TVistaBackground* a, const TColorTone& T) {
  ChangeOnce(a, [&] {
    a->SetColor(T.BrushColor);
    a->SetColorTo(T.BrushColor);
    a->SetColorMirror(T.BrushColor);
    a->SetColorMirrorTo(T.BrushColor);
    a->SetTextColor(T.TextColor);
  });
}

}  // namespace

void TAdvOfficeStatusBar::SetColorTones(const TColorTones& ATones) {
  // FMetro follows the tones even without a styler; HitTest reads it to leave out the size grip.
  FMetro = !ColorTonesEmpty(ATones);
  TCustomAdvOfficeStatusBarStyler* s = FCurrentOfficeStatusBarStyler;
  if (!s) return;
  Invalidate();
  // The appearances' notices reach the styler's change, which the run
  // holds: the bars repaint once.
  ChangeOnce(s, [&] {
    s->SetBorderColor(ATones.Background.BorderColor);
    SetStateTones(s->PanelAppearanceLight(), ATones);
    SetStateTones(s->PanelAppearanceDark(), ATones);
    // Both appearances share the hot and down tones; the light one's normal colours come from
    // Background and the dark one's from Foreground.
    SetNormalTone(s->PanelAppearanceLight(), ATones.Background);
    SetNormalTone(s->PanelAppearanceDark(), ATones.Foreground);
  });
}

// ---------------------------------------------------------------------------
// Layout

int TAdvOfficeStatusBar::IndexOfPanel(TAdvOfficeStatusPanel* Panel) const {
  // -1 for nullptr or for a panel of another collection.
  if (!Panel || !FPanels || Panel->Collection() != FPanels) return -1;
  return Panel->Index();
}

bool TAdvOfficeStatusBar::IsLastPanel(TAdvOfficeStatusPanel* Panel) const {
  int i = IndexOfPanel(Panel);
  return i >= 0 && i == FPanels->Count() - 1;
}

// With FStretchPanel at -1 every width is summed.
int TAdvOfficeStatusBar::OtherPanelsWidth() const {
  int others = 0;
  for (int i = 0; i < FPanels->Count(); ++i)
    if (i != FStretchPanel) others += FPanels->Items(i)->Width();
  return others;
}

// For width 400 and panels 80, 100, 130 and 50 with panel 1 stretching: others is 260, so the
// panels span 0-80, 80-220, 220-350 and 350-399. The last panel always runs to Width-1, and Max
// keeps right at or beyond left on a narrow bar.
TRect TAdvOfficeStatusBar::GetPanelRect(int Index) {
  if (!FPanels || Index < 0 || Index >= FPanels->Count()) return TRect(-1, -1, -1, -1);
  const int n = FPanels->Count();
  const int others = OtherPanelsWidth();
  int L = 0;
  for (int i = 0; i < n; ++i) {
    int right;
    if (i == FStretchPanel)
      right = Max(L, Width() - others + L);
    else if (i == n - 1)
      right = Max(L, Width() - 1);
    else
      right = L + FPanels->Items(i)->Width();
    if (i == Index) return TRect(L, 1, right, Height() - 1);
    L = right;
  }
  return TRect(-1, -1, -1, -1);
}

// Here the last panel fills to Width only without a stretch panel, the top is 0, a left edge of 0
// moves to 1, and a right edge at Width-1 moves to Width-2.
void TAdvOfficeStatusBar::PaintLayout(std::vector<TRect>& Rects) {
  Rects.clear();
  if (!FPanels) return;
  const int n = FPanels->Count();
  const int others = OtherPanelsWidth();
  int L = 0;
  for (int i = 0; i < n; ++i) {
    int right;
    if (i == FStretchPanel)
      right = Max(L, Width() - others + L);
    else if (i == n - 1 && FStretchPanel == -1)
      right = Max(L, Width());
    else
      right = L + FPanels->Items(i)->Width();
    TRect r(L, 0, right, Height() - 1);
    if (r.left == 0) r.left = 1;
    if (r.right == Width() - 1) r.right = Width() - 2;
    Rects.push_back(r);
    L = right;
  }
}

TRect TAdvOfficeStatusBar::GetPanelPaintRect(int Index) {
  std::vector<TRect> rects;
  PaintLayout(rects);
  if (Index < 0 || Index >= static_cast<int>(rects.size())) return TRect(-1, -1, -1, -1);
  return rects[static_cast<size_t>(Index)];
}

int TAdvOfficeStatusBar::GetPanel(int X) {
  if (!FPanels) return -1;
  for (int i = 0; i < FPanels->Count(); ++i) {
    TRect r = GetPanelRect(i);
    // Both edges count, so an x on a shared edge, such as 80, goes to the left panel.
    if (r.left <= X && X <= r.right) return i;
  }
  return -1;
}

int TAdvOfficeStatusBar::GetSplitterAt(int X) {
  if (!FPanels) return -1;
  for (int i = 0; i < FPanels->Count(); ++i) {
    int r = GetPanelRect(i).right;
    // It matches within one pixel of a panel's right edge, the last panel's included.
    if (r - 2 < X && X < r + 2) return i;
  }
  return -1;
}

void TAdvOfficeStatusBar::InvalidatePanel(int Index) {
  if (!HandleAllocated()) return;
  // An index out of range, or a bar without panels, repaints the whole bar; FALSE asks for no
  // erase.
  if (FPanels && Index >= 0 && Index < FPanels->Count()) {
    TRect r = GetPanelRect(Index);
    InvalidateRect(FHandle, &r, FALSE);
  } else {
    Invalidate();
  }
}

void TAdvOfficeStatusBar::PanelsChanged(TObject*) {
  // Changes made inside an update are skipped; the change told at the update's end repaints.
  if (FPanels && FPanels->UpdateCount() != 0) return;
  Invalidate();
}

void TAdvOfficeStatusBar::Resize() {
  const bool lives = InOwnFrame(this, [this] {
    // OnResize is not raised while loading, but the bar still repaints at once.
    if (!IsLoading()) TCustomControl::Resize();
    Repaint();
  });
  if (!lives) return;
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// Size grip and form

bool TAdvOfficeStatusBar::IsFormSizeable() {
  // Sizeable means the parent form holds a control of the class named here, supports
  // ISizeableFrameForm, or has a sizeable border.
  auto* form = dynamic_cast<TCustomForm*>(Parent());
  if (!form) return false;
  for (int i = 0; i < form->ControlCount(); ++i)
    if (form->Controls(i)->ClassName() == L"TAdvToolBarPager") return true;
  ISizeableFrameForm* frame = nullptr;
  if (Supports(form, frame)) return true;
  return form->BorderStyle() == TFormBorderStyle::bsSizeable || form->BorderStyle() == TFormBorderStyle::bsSizeToolWin;
}

bool TAdvOfficeStatusBar::IsSizeGripVisible() {
  if (!FSizeGrip || !IsFormSizeable()) return false;
  if (auto* form = dynamic_cast<TCustomForm*>(Parent())) {
    // A maximized form hides the grip; its window placement is asked when it has a handle, else
    // WindowState.
    if (form->HandleAllocated()) {
      WINDOWPLACEMENT wp{};
      wp.length = sizeof(wp);
      if (GetWindowPlacement(form->Handle(), &wp) && wp.showCmd == SW_SHOWMAXIMIZED) return false;
    } else if (form->WindowState() == TWindowState::wsMaximized) {
      return false;
    }
  }
  return true;
}

void TAdvOfficeStatusBar::HitTest(TMessage& Message) {
  // The default result comes first; the rest only overrides it.
  DefaultHandler(Message);
  if (IsDesigning()) return;
  TPoint p = ScreenToClient(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
  auto* form = dynamic_cast<TCustomForm*>(Parent());
  const int w = Width(), h = Height();
  ISizeableFrameForm* frame = nullptr;
  // In a sizeable frame form the bar counts as client, except a 4-pixel strip at the bottom and
  // the right, which falls through to the form.
  if (form && Supports(form, frame)) {
    Message.Result = HTCLIENT;
    if (p.y > h - 4 || p.x > w - 4) Message.Result = HTTRANSPARENT;
    return;
  }
  // A form with a fixed border, or a bar with tones set, keeps the default result.
  if (form && ((form->BorderStyle() != TFormBorderStyle::bsSizeable &&
                form->BorderStyle() != TFormBorderStyle::bsSizeToolWin) ||
               FMetro))
    return;
  // The corner as large as a scroll bar's sizes resizes the form, and the bar is brought to the
  // top of its siblings first.
  if (p.y > h - GetSystemMetrics(SM_CYHSCROLL) && p.x > w - GetSystemMetrics(SM_CXHSCROLL) &&
      Message.Result == HTCLIENT && IsSizeGripVisible()) {
    SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Message.Result = HTBOTTOMRIGHT;
    return;
  }
  // Without a form this is the only change made.
  if (p.y > h - 4 || p.x > w - 4) Message.Result = HTTRANSPARENT;
}

// ---------------------------------------------------------------------------
// Timer

void TAdvOfficeStatusBar::UpdateStatusBar() {
  if (IsDestroying() || !FPanels) return;
  // Each text change tells the panels' change (the bar's repaint, their
  // OnChange), whose handlers may free the bar or take panels out: the walk
  // runs as the bar's own frame, and a panel taken out is left alone.
  InOwnFrame(this, [&] {
    for (int i = 0; i < FPanels->Count(); ++i) {
      TAdvOfficeStatusPanel* p = FPanels->Items(i);
      switch (p->Style()) {
        case PS::psHTML:
          // At counts 5 and 10 the text is cleared and put back, and the tag test ignores case, so
          // blinking text flashes twice per cycle.
          if ((FTimerCount == 5 || FTimerCount == 10) && AnsiUpperCase(p->Text()).find(L"<BLINK") != String::npos) {
            String s = p->Text();
            p->SetText(L"");
            // A handler of the cleared text may have removed the panel; it is refilled only while
            // it still belongs.
            if (HoldsPanel(p)) p->SetText(s);
          }
          break;
        case PS::psTime: p->SetText(FormatDateTime(p->TimeFormat(), Now())); break;
        case PS::psDate: p->SetText(FormatDateTime(p->DateFormat(), Now())); break;
        case PS::psNumLock: p->SetText(IsKeyToggled(VK_NUMLOCK) ? L"NUM" : L""); break;
        case PS::psCapsLock: p->SetText(IsKeyToggled(VK_CAPITAL) ? L"CAP" : L""); break;
        case PS::psScrollLock: p->SetText(IsKeyToggled(VK_SCROLL) ? L"SCRL" : L""); break;
        case PS::psAnimation:
          if (TCustomImageList* il = p->AnimationImages()) {
            // A delay of 2 steps the frame at counts 0, 3, 6 and 9; the index wraps to 0 at the
            // image count.
            if (FTimerCount % (p->AnimationDelay() + 1) == 0) {
              int next = p->AnimIndex() + 1;
              p->SetAnimIndex(next >= il->Count() ? 0 : next);
              if (!HoldsPanel(p)) break;
              String s = p->Text();
              // Making and undoing a text change makes the panels tell their change, so the new
              // frame is painted.
              p->SetText(L"*");
              if (HoldsPanel(p)) p->SetText(s);
            }
          }
          break;
        default: break;
      }
    }
  });
  dispatch_frames::Resume();
}

bool TAdvOfficeStatusBar::HoldsPanel(const TAdvOfficeStatusPanel* Panel) const {
  // It compares pointers one by one and needs FPanels to exist.
  for (int i = 0; i < FPanels->Count(); ++i)
    if (FPanels->Items(i) == Panel) return true;
  return false;
}

int TAdvOfficeStatusBar::PanelIndex(const TObjectRef<TAdvOfficeStatusPanel>& Panel) const {
  if (!FPanels) return -1;
  return Panel.IndexIn(FPanels->Count(), [this](int i) { return FPanels->Items(i); });
}

bool TAdvOfficeStatusBar::DoHint() {
  // False only when there is no handler; a bar freed by its handler still answers true.
  if (!OnHint) return false;
  // The caller learns only that the handler ran.
  const bool lives = InOwnFrame(this, [this] { OnHint(this); });
  if (!lives) return true;
  ProgramDoor({this});
  return true;
}

// ---------------------------------------------------------------------------
// Flipping and automatic widths

void TAdvOfficeStatusBar::FlipChildren(bool AllLevels) {
  if (!HandleAllocated() || FSimplePanel || FPanels->Count() == 0) return;
  const int n = FPanels->Count();
  int others = 0;
  for (int i = 0; i < n - 1; ++i) others += FPanels->Items(i)->Width();
  // The first panel will take the client width left after all but the last: for 400 and 80, 100,
  // 130, 50 that is 90.
  const int lastWidth = ClientWidth() - others;
  const int firstWidth = FPanels->Items(0)->Width();
  TAdvOfficeStatusPanels copy(nullptr);
  // A copy is taken first, because assigning in place would overwrite panels not yet read.
  for (int i = 0; i < n; ++i) copy.Add()->AssignAll(FPanels->Items(i));
  // The panels tell one change at the update's end.
  InListUpdate(FPanels, [&] {
    for (int i = 0; i < n; ++i) FPanels->Items(i)->AssignAll(copy.Items(n - 1 - i));
    // One panel is only assigned onto itself; its width stays.
    if (n > 1) {
      FPanels->Items(n - 1)->SetWidth(firstWidth);
      FPanels->Items(0)->SetWidth(lastWidth);
    }
  });
}

void TAdvOfficeStatusBar::AutoSizePanels() {
  // Each panel tells its change: a handler that frees the bar ends the
  // sizing there.
  InOwnFrame(this, [&] {
    // Only panels with AutoSize change, and one with empty text keeps its width.
    if (!FPanels) return;
    // Outside a window the text is measured on a memory canvas.
    TOwned<TBitmap> scratch;
    TCanvas* canvas = Canvas();
    if (!HandleAllocated()) {
      // A 1 by 1 bitmap is enough, as only the measuring is needed.
      scratch = NewScratch<TBitmap>(1, 1);
      canvas = scratch->Canvas();
    }
    canvas->Font()->Assign(Font());
    const int n = FPanels->Count();
    for (int i = 0; i < n; ++i) {
      TAdvOfficeStatusPanel* p = FPanels->Items(i);
      if (!p->AutoSize()) continue;
      String text;
      int imageWidth = 0;
      switch (p->Style()) {
        case PS::psHTML: {
          THtmlRenderParams hp;
          hp.Canvas = canvas;
          hp.Cache = &FHtmlCache;
          hp.HTML = p->Text();
          // HTML is measured in a 1000 by 100 box; the width is the larger of MinWidth and the
          // measured width plus 10.
          hp.R = TRect(0, 0, 1000, 100);
          hp.Images = FImages;
          hp.CheckHeight = true;
          hp.PictureContainer = FContainer;
          hp.URLColor = FURLColor;
          THtmlRenderResult hr;
          RenderHtml(hp, hr);
          p->SetWidth(Max(p->MinWidth(), hr.XSize + 10));
          continue;
        }
        case PS::psText:
        case PS::psTime:
        case PS::psDate: text = p->Text(); break;
        // Lock panels are sized for their label whatever the key's state.
        case PS::psNumLock: text = L"NUM"; break;
        case PS::psCapsLock: text = L"CAP"; break;
        case PS::psScrollLock: text = L"SCRL"; break;
        case PS::psImage:
          text = p->Text();
          if (FImages && p->ImageIndex() >= 0) imageWidth = FImages->Width();
          break;
        default: continue;
      }
      if (text.empty()) continue;
      TRect tr;
      OfficeStatusBar::DrawGDIPText(canvas, p->Alignment(), DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS,
                                    TRect(0, 0, 1000, 100), text, canvas->Font(), Enabled(), false, FAntiAlias, true,
                                    tr);
      // Text 50 wide with a 16-wide image gives 78; with MinWidth 100 that becomes 100, and the
      // last panel, with a size grip, gets 116.
      int w = tr.right - tr.left + imageWidth + 12;
      if (i == n - 1 && FSizeGrip)
        p->SetWidth(Max(p->MinWidth(), w) + 16);
      else
        p->SetWidth(Max(p->MinWidth(), w));
    }
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Messages

void TAdvOfficeStatusBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case WM_TIMER:
      // The update runs before the count advances, so the first tick sees 0.
      UpdateStatusBar();
      if (++FTimerCount > 10) FTimerCount = 0;
      return;
    case WM_GETTEXTLENGTH:
      // Answers with the simple text's length, whatever the panels show.
      Message.Result = static_cast<LRESULT>(FSimpleText.size());
      return;
    case WM_NCHITTEST:
      HitTest(Message);
      return;
    case CM_HINTSHOW:
      DoHintShow(Message);
      return;
    case WM_LBUTTONDBLCLK: {
      TCustomControl::Dispatch(Message);
      int x = GET_X_LPARAM(Message.LParam);
      // It runs after the default handling; the index is -1 when no panel is under x.
      if (OnPanelDblClick) OnPanelDblClick(this, GetPanel(x));
      return;
    }
    case CM_MOUSELEAVE:
      SetDownPanel(-1, 0);
      SetHotPanel(-1);
      TCustomControl::Dispatch(Message);
      return;
    case CM_DESIGNHITTEST: {
      // The point is kept for WM_SETCURSOR; at design time the bar takes the mouse over a splitter
      // or while FSizePanel is 0 or more.
      FHitTest = TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      Message.Result = GetSplitterAt(FHitTest.x) >= 0 || FSizePanel >= 0 ? 1 : 0;
      return;
    }
    case WM_SETCURSOR:
      if (IsDesigning() && GetSplitterAt(FHitTest.x) >= 0) {
        ::SetCursor(CursorHandle(crHSplit));
        Message.Result = 1;
        return;
      }
      break;
    case CM_BIDIMODECHANGED:
      TCustomControl::Dispatch(Message);
      if (FPanels)
        for (int i = 0; i < FPanels->Count(); ++i) FPanels->Items(i)->ParentBiDiModeChanged();
      return;
    case CM_PARENTFONTCHANGED:
      // Following the parent's font ends the use of the system font.
      if (FParentFont) FUseSystemFont = false;
      break;
    case WM_SETTINGCHANGE:
    case CM_WININICHANGE:
      TCustomControl::Dispatch(Message);
      // A WParam of zero or a change of the non-client metrics reapplies the system font.
      if (Message.WParam == 0 || Message.WParam == SPI_SETNONCLIENTMETRICS) ApplySystemFont();
      return;
    case CM_SYSFONTCHANGED:
      ApplySystemFont();
      return;
    case CM_COLORCHANGED:
      TCustomControl::Dispatch(Message);
      // Colour changes recreate the window, which restarts the timer too.
      RecreateWnd();
      return;
    case WM_SYSCOLORCHANGE:
    case CM_SYSCOLORCHANGE:
      TCustomControl::Dispatch(Message);
      RecreateWnd();
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}
