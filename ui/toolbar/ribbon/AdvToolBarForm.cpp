// The ribbon form's model: construction and loading, its properties, the
// glass mode and its tests, the flat tone mode, the drop shadow, swapping
// a dock panel and a ribbon, and its link with the status bar.
#include "ui/toolbar/ribbon/AdvToolBarForm.h"

#include "ui/controls/statusbar/AdvOfficeStatusBar.h"
#include "ui/draw/OfficeTheme.h"
#include "ui/toolbar/bars/AdvDockPanel.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"
#include "ui/runtime/ThemeBinding.h"
#include "ui/runtime/ToolBarRuntime.h"

namespace {

// A status bar on a ribbon form draws its corners in the caption text
// colour of the pager's styler: the bar learns of ribbon forms through this
// link.
bool IsRibbonFormLink(TWinControl* Form) { return dynamic_cast<TAdvToolBarForm*>(Form) != nullptr; }

bool PagerCaptionTextColorLink(TControl* Control, TColor& Color) {
  auto* pager = dynamic_cast<TAdvToolBarPager*>(Control);
  if (!pager || !pager->CurrentToolBarStyler()) return false;
  Color = pager->CurrentToolBarStyler()->CaptionAppearance()->CaptionTextColor();
  return true;
}

void LinkStatusBar() {
  if (StatusBarRibbonLink().IsRibbonForm) return;
  TStatusBarRibbonLink link;
  link.IsRibbonForm = IsRibbonFormLink;
  link.PagerCaptionTextColor = PagerCaptionTextColorLink;
  SetStatusBarRibbonLink(link);
}

// The place a control leaves for when another takes its room on the form:
// its owner when that is a windowed control other than the form, else
// nowhere (off the form).
TWinControl* AwayFrom(TControl* Control, TWinControl* Form) {
  auto* owner = dynamic_cast<TWinControl*>(Control->Owner());
  return owner == Form ? nullptr : owner;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and loading

TAdvToolBarForm::TAdvToolBarForm(TComponent* AOwner) : TForm(AOwner) { Init(2); }

TAdvToolBarForm* TAdvToolBarForm::CreateNew(TComponent* AOwner) {
  auto* form = new TAdvToolBarForm(AOwner);
  form->FBorderWidth = 0;
  return form;
}

void TAdvToolBarForm::Init(int BorderWidth) {
  LinkStatusBar();
  FCanvas = new TCanvas();
  FSubClassAsRibbon = true;
  FSwitchingOnXP = false;
  FDoNotSizeWindow = false;
  FIsAeroVista = IsAeroAvailable(this) && !IsDesigning();
  if (FIsAeroVista) SetDoubleBuffered(true);
  OSVERSIONINFOW version = GetVersionExInfo();
  FIsWin7 = version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion > 0);
  FOldWndState = TWindowState::wsNormal;
  FCreated = true;
  FMaxX = FMaxY = 0;
  FBorderWidth = BorderWidth;
  FNoDropShadow = false;
  FSizeGripColor = 0xF2BC00;
  // The border and the tones are set as the form's own frame: a form with
  // a window makes it anew for the border, whose handlers may free it.
  InOwnFrame(this, [&] {
    // Without glass the form draws its caption and answers its edges itself.
    if (!FIsAeroVista) SetBorderStyle(TFormBorderStyle::bsSingle);
    if (!ColorTonesEmpty(MetroTones) && !FOffice2013) SetColorTones(MetroTones);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarForm::ApplyFrameBorderStyle() {
  // The ribbon without glass has a single border (a sizing one while a dock
  // panel and a ribbon are swapped), an MDI child on glass has none, and a
  // form whose ribbon gave way to a dock panel is sizeable.
  if (FItones || IsSingleBorderActive()) return;
  if (FSubClassAsRibbon && !FIsAeroVista)
    SetBorderStyle(FSwitchingOnXP ? TFormBorderStyle::bsSizeable : TFormBorderStyle::bsSingle);
  else if (FSubClassAsRibbon && FormStyle() == TFormStyle::fsMDIChild)
    SetBorderStyle(TFormBorderStyle::bsNone);
  else if (!FSubClassAsRibbon && FSwitchingOnXP)
    SetBorderStyle(TFormBorderStyle::bsSizeable);
}

void TAdvToolBarForm::CreateWnd() {
  // The window's first messages run handlers that may free the form: the
  // making runs as its own frame.
  InOwnFrame(this, [&] {
    // The frame decides the border style each time the window is made,
    // before its style is made from it.
    ApplyFrameBorderStyle();
    WithFlagSet(this, FMakingWindow, [&] { TForm::CreateWnd(); });
    // The MDI client gives its children a caption and a sizing frame
    // whatever they ask for: the child on glass takes them off again.
    if (FSubClassAsRibbon && FIsAeroVista && !FItones && FormStyle() == TFormStyle::fsMDIChild &&
        HandleAllocated()) {
      HWND h = Handle();
      LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
      const LONG_PTR frame = WS_CAPTION | WS_THICKFRAME;
      if (style & frame) {
        SetWindowLongPtrW(h, GWL_STYLE, style & ~frame);
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
      }
    }
  });
  dispatch_frames::Resume();
}

void TAdvToolBarForm::CreateParams(TCreateParams& Params) {
  const bool single = IsSingleBorderActive();
  TForm::CreateParams(Params);
  // The class style counts only for a window being made (the frame's size
  // asks for the parameters too, and the task bar's state is a question to
  // the shell).
  if (FMakingWindow && WantsDropShadow()) Params.WindowClass.style |= CS_DROPSHADOW;
  if (FItones) {
    Params.Style |= WS_MINIMIZEBOX;
    return;
  }
  if (!FSubClassAsRibbon || single) return;
  if (FIsAeroVista) {
    if (FormStyle() == TFormStyle::fsMDIChild) Params.Style &= ~static_cast<DWORD>(WS_CAPTION);
    return;
  }
  // No caption of the system's: the pager shows the caption, and the
  // form's hit tests (or its sizing frame) give its edges.
  if (!FOffice2013) {
    Params.Style &= ~static_cast<DWORD>(WS_CAPTION);
    Params.Style |= WS_POPUP | WS_SYSMENU;
  }
  Params.Style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
}

void TAdvToolBarForm::Destroy() {
  FDestroying = true;
  // A paint handler that frees the form leaves the painting's DC with the
  // objects it came with: the canvas lets go of it here, and gives back its
  // font's, pen's and brush's handles.
  FCanvas->EndAsPart();
  TForm::Destroy();
}

void TAdvToolBarForm::Loaded() {
  TForm::Loaded();
  FInitBorderStyle = BorderStyle();
  if (FIsAeroVista && (BorderStyle() == TFormBorderStyle::bsNone || FormStyle() == TFormStyle::fsMDIChild))
    UpdateAeroVista();
  if (FIsAeroVista) {
    // The stored height counts the caption, which the client covers now.
    SetHeight(Height() - ScaledCaptionHeight);
    SetWidth(Width() - 1);
    SetWidth(Width() + 1);
  }
  // The system may give these forms another size than the stored one: the
  // pager takes its region and caption layer for the size it has.
  if (BorderStyle() == TFormBorderStyle::bsSizeToolWin || Position() == TPosition::poDefault ||
      Position() == TPosition::poDefaultSizeOnly)
    ResizeFirstPager();
  // The activation held back while loading is told now. Its handler may
  // free the form: the loading runs as the form's own frame (EndLoading),
  // which then ends here.
  if (FActivated && OnActivate) OnActivate(this);
  FActivated = false;
  if (FDoSetMetro) PostMessageW(Handle(), WM_TBSETMETRO, 1, 0);
}

TAdvToolBarPager* TAdvToolBarForm::FirstPager() {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* pager = dynamic_cast<TAdvToolBarPager*>(Controls(i))) return pager;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Tests of the modes

namespace {
bool IsWindowsXP(bool IsWin7) { return IsXPOrLater() && !IsVistaOrLater() && !IsWin7; }
}  // namespace

bool TAdvToolBarForm::IsMaximizedGlass() {
  return FIsAeroVista && WindowState() == TWindowState::wsMaximized && GetGlobalTabGlass() &&
         GetGlobalWin7ScenicRibbon() && FIsWin7;
}

bool TAdvToolBarForm::IsSingleBorderActive() { return FSingleBorder && !FIsAeroVista && !IsWindowsXP(FIsWin7); }

TRect TAdvToolBarForm::WorkAreaOfParent() {
  RECT area{};
  if (Parent() && Parent()->HandleAllocated()) {
    TPoint origin = Parent()->ClientOrigin();
    MONITORINFO info{sizeof(info)};
    if (HMONITOR m = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONULL);
        m && GetMonitorInfoW(m, &info))
      return TRect(info.rcWork);
  }
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return TRect(area);
}

bool TAdvToolBarForm::IsFullyMaximized() {
  if (WindowState() != TWindowState::wsMaximized) return false;
  if (Constraints()->MaxWidth() == 0 && Constraints()->MaxHeight() == 0) return true;
  TRect area = WorkAreaOfParent();
  return Width() >= area.Width() - 10 && Height() >= area.Height() - 30;
}

int TAdvToolBarForm::GetTabGlassExtra() {
  bool maximized = WindowState() == TWindowState::wsMaximized;
  if (!FIsAeroVista || IsDesigning() || (maximized && !IsMaximizedGlass())) return -1;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* pager = dynamic_cast<TAdvToolBarPager*>(Controls(i)); pager && pager->IsGlassActive(true))
      return pager->TabSettings()->Height() - 1;
  return -1;
}

int TAdvToolBarForm::GlassTopHeight() {
  if (WindowState() == TWindowState::wsMaximized && !IsMaximizedGlass()) return ScaledCaptionHeight + 9;
  return GetTabGlassExtra() + ScaledCaptionHeight + 3;
}

// ---------------------------------------------------------------------------
// Properties

void TAdvToolBarForm::SetSubclassAsRibbon(bool Value) {
  FSubClassAsRibbon = Value;
  // The glass frame and the pager tell their changes, whose handlers may
  // free the form: the rest runs as its own frame.
  InOwnFrame(this, [&] {
    GlassFrame()->SetEnabled(Value);
    if (Value) {
      UpdateAeroVista();
    } else {
      FIsAeroVista = false;
      if (TAdvToolBarPager* pager = FirstPager()) pager->SetAeroVista(false);
    }
    SetWidth(Width() + 1);
    SetWidth(Width() - 1);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarForm::SetSingleBorder(bool Value) {
  FSingleBorder = Value;
  ApplySingleBorder();
}

void TAdvToolBarForm::ResizeFirstPager() {
  // Its resize runs as its own frame: one that frees the form ends the
  // form's frame too.
  if (TAdvToolBarPager* pager = FirstPager()) pager->Resize();
}

void TAdvToolBarForm::SetThickBorder(bool Value) {
  if (FThickBorder == Value) return;
  FThickBorder = Value;
  Invalidate();
}

void TAdvToolBarForm::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  // The client room changes with the grip: a re-layout at the same size, as
  // the form's own frame (its resize handlers may free it).
  InOwnFrame(this, [&] {
    Invalidate();
    SetWidth(Width() - 1);
    SetWidth(Width() + 1);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarForm::SetSizeGripColor(TColor Value) {
  if (FSizeGripColor == Value) return;
  FSizeGripColor = Value;
  Invalidate();
}

void TAdvToolBarForm::SetAutoScale(bool Value) {
  if (FAutoScale == Value) return;
  FAutoScale = Value;
  if (!Value || IsDesigning() || IsLoading() || ComponentState().Contains(TComponentStateItem::csReading)) return;
  SetScaled(false);
  int screen = Screen ? Screen->PixelsPerInch() : 96;
  int own = PixelsPerInch();
  if (own <= 0 || screen == own) return;
  // The form's contents and client area at the screen's resolution; the
  // form keeps its place. A child's rescale runs handlers (a pager's caption
  // and resize handlers) that may free the form or another child: the
  // rescale runs as the form's own frame, and a child that is no longer
  // one is passed over.
  InOwnFrame(this, [&] {
    int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    std::vector<TControl*> children;
    for (int i = 0; i < ControlCount(); ++i) children.push_back(Controls(i));
    TFreeWatch formWatch(this);
    for (TControl* c : children) {
      if (ControlIndex(c) < 0) continue;
      TFreeWatch watch(c);
      c->ChangeScale(screen, own);
      if (watch.Freed()) {
        if (formWatch.Freed()) return;
        continue;
      }
    }
    SetClientWidth(MulDiv(clientWidth, screen, own));
    SetClientHeight(MulDiv(clientHeight, screen, own));
    SetPixelsPerInch(screen);
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Glass

void TAdvToolBarForm::ApplySingleBorder() {
  if (FIsAeroVista)
    SetBorderStyle(TFormBorderStyle::bsSizeable);
  else if (FSingleBorder && !IsWindowsXP(FIsWin7))
    SetBorderStyle(TFormBorderStyle::bsNone);
}

void TAdvToolBarForm::UpdateAeroVista() {
  if (IsDesigning() || !FSubClassAsRibbon) return;
  // The glass frame and the pager tell their changes, whose handlers may
  // free the form: the rest runs as its own frame.
  InOwnFrame(this, [&] {
    bool old = FIsAeroVista;
    FIsAeroVista = IsAeroAvailable(this) && FormStyle() != TFormStyle::fsMDIChild;
    ApplySingleBorder();
    if (BorderStyle() == TFormBorderStyle::bsNone) FIsAeroVista = false;
    if (old != FIsAeroVista) {
      SetDoubleBuffered(FIsAeroVista);
      GlassFrame()->SetEnabled(FIsAeroVista);
    }
    if (TAdvToolBarPager* pager = FirstPager()) pager->SetAeroVista(FIsAeroVista);
    if (!old && FIsAeroVista && GlassFrame()->Enabled() && HandleAllocated() && IsWindowVisible(Handle())) {
      // The frame is built anew when the window comes back from the task bar.
      TWindowState state = WindowState();
      SetWindowState(TWindowState::wsMinimized);
      if (Application) Application->ProcessMessages();
      SetWindowState(state);
    }
  });
  dispatch_frames::Resume();
}

void TAdvToolBarForm::ExtendGlass() {
  FActivated = true;
  if (!FIsAeroVista || !IsDwmCompositionEnabled()) return;
  TGlassFrame* glass = GlassFrame();
  ChangeOnce(glass, [&] {
    glass->Reset();
    glass->SetLeft(1);
    glass->SetTop(GlassTopHeight());
    glass->SetRight(1);
    glass->SetBottom(1);
    glass->SetEnabled(true);
  });
}

void TAdvToolBarForm::GlassFrameChanged() {
  TGlassFrame* glass = GlassFrame();
  if (HandleAllocated() && FIsAeroVista && glass->Enabled() && IsDwmCompositionEnabled()) {
    MARGINS m{glass->Left(), glass->Right(), glass->Top(), glass->Bottom()};
    if (glass->SheetOfGlass()) m = MARGINS{-1, -1, -1, -1};
    DwmBinding::DwmExtendFrameIntoClientArea(Handle(), m);
  }
  ProgramDoor({this});
}

void TAdvToolBarForm::Activate() {
  // The glass frame tells its change, whose handlers may free the form:
  // the activation runs as its own frame.
  const bool lives = InOwnFrame(this, [&] {
    if (FormStyle() != TFormStyle::fsMDIForm && FSubClassAsRibbon) ExtendGlass();
    if (!FInternalActivate) TForm::Activate();
    UpdateShadowOrder();
  });
  if (!lives) return;
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// Tones

void TAdvToolBarForm::SetColorTones(const TColorTones& ATones) {
  if (FItonesBeingSet) return;
  FOffice2013 = false;
  bool deferred = false;
  // The flat mode and the pager's tones run handlers that may free the
  // form: the tones are taken as its own frame.
  InOwnFrame(this, [&] {
    WithFlagSet(this, FItonesBeingSet, [&] {
      MetroTones = ATones;
      FBorderClr = ATones.Selected.BrushColor;
      FSizeGripColor = ATones.Selected.BrushColor;
      if (IsLoading() || FDoSetMetro) {
        // Applied by "TBSetMetro" once the form has loaded.
        FDoSetMetro = deferred = true;
        return;
      }
      SetMetroMode();
      if (TAdvToolBarPager* pager = FirstPager()) pager->SetColorTones(ATones);
      Invalidate();
    });
    if (!deferred && FActivated && HandleAllocated()) BringToFront();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarForm::SetMetroMode() {
  if (FItones) return;
  // The glass frame and the border tell their changes, whose handlers may
  // free the form: the rest runs as its own frame.
  InOwnFrame(this, [&] {
    FOldAeroVista = FIsAeroVista;
    FIsAeroVista = false;
    FItones = true;
    FOldGlassFrameEnble = GlassFrame()->Enabled();
    GlassFrame()->SetEnabled(false);
    FOldBorderStyle = BorderStyle();
    SetBorderStyle(TFormBorderStyle::bsNone);
    UpdateDropShadow();
    if (!HandleAllocated()) return;
    HWND h = Handle();
    SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) | WS_MINIMIZEBOX);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarForm::RevertMetroMode() {
  if (!FItones) return;
  FItones = false;
  FIsAeroVista = FOldAeroVista;
  // The new border and the resize run the form's handlers, which may free
  // it: the rest runs in its own frame.
  InOwnFrame(this, [this] {
    GlassFrame()->SetEnabled(FOldGlassFrameEnble);
    SetBorderStyle(FOldBorderStyle);
    UpdateAeroVista();
    UpdateDropShadow();
    Resize();
    if (HandleAllocated()) {
      PostMessageW(Handle(), WM_ACTIVATE, 0, 0);
      PostMessageW(Handle(), WM_ACTIVATE, 1, 1);
    }
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Drop shadow

namespace {
bool IsNT51OrLater() {
  OSVERSIONINFOW v = GetVersionExInfo();
  return v.dwPlatformId == VER_PLATFORM_WIN32_NT &&
         (v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion >= 1));
}
}  // namespace

bool TAdvToolBarForm::WantsDropShadow() {
  if (FNoDropShadow || NoFormDropShadow || IsDesigning()) return false;
  if (FItones) return true;
  // The borderless ribbon frame without glass, unless the task bar hides
  // itself (a shadow would cover it).
  return FSubClassAsRibbon && !FIsAeroVista && !IsSingleBorderActive() && IsNT51OrLater() && !IsTaskBarAutoHide();
}

void TAdvToolBarForm::SetNoDropShadow(bool Value) {
  if (FNoDropShadow == Value) return;
  FNoDropShadow = Value;
  UpdateDropShadow();
}

// The shadow is the window class's: windows with one have a class of their
// own (base/WinControl.cpp), so a form whose shadow changes takes a window
// of the other class, and no other form's window changes with it.
void TAdvToolBarForm::UpdateDropShadow() {
  if (!HandleAllocated()) return;
  bool has = (GetClassLongPtrW(Handle(), GCL_STYLE) & CS_DROPSHADOW) != 0;
  if (has != WantsDropShadow()) RecreateWnd();
}

namespace {
struct TShadowSearch {
  RECT Form;
  HWND Found = nullptr;
};

BOOL CALLBACK FindShadow(HWND Wnd, LPARAM Data) {
  auto* s = reinterpret_cast<TShadowSearch*>(Data);
  if (!IsWindowVisible(Wnd)) return TRUE;
  wchar_t name[64] = {};
  GetClassNameW(Wnd, name, 63);
  if (CompareStringW(LOCALE_USER_DEFAULT, 0, name, -1, L"SysShadow", -1) != CSTR_EQUAL) return TRUE;
  RECT r;
  GetWindowRect(Wnd, &r);
  if (r.left != s->Form.left || r.top != s->Form.top) return TRUE;
  s->Found = Wnd;
  return FALSE;
}
}  // namespace

void TAdvToolBarForm::UpdateShadowOrder() {
  if (!FItones || IsDesigning() || !HandleAllocated()) return;
  HWND h = Handle();
  if (!(GetClassLongPtrW(h, GCL_STYLE) & CS_DROPSHADOW) || !IsWindowVisible(h)) return;
  if (FSysShadowHandle && !IsWindow(FSysShadowHandle)) FSysShadowHandle = nullptr;
  if (!FSysShadowHandle) {
    TShadowSearch search;
    GetWindowRect(h, &search.Form);
    EnumThreadWindows(GetCurrentThreadId(), FindShadow, reinterpret_cast<LPARAM>(&search));
    FSysShadowHandle = search.Found;
  }
  if (FSysShadowHandle)
    SetWindowPos(FSysShadowHandle, h, 0, 0, 0, 0, SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// ---------------------------------------------------------------------------
// Ribbon and dock panel

// Moving the panel and the ribbon runs their handlers and the form's, which
// may free either or the form: the switch runs as the form's own frame,
// and leaves alone what went.

void TAdvToolBarForm::SwitchFromDockPanelToRibbon(TAdvDockPanel* ADockPanel, TAdvToolBarPager* ARibbon) {
  InOwnFrame(this, [&] {
    TFreeWatch ribbonWatch(ARibbon);
    if (ADockPanel) ADockPanel->SetParent(AwayFrom(ADockPanel, this));
    FDoNotSizeWindow = false;
    if (ARibbon && !ribbonWatch.Freed()) ARibbon->SetParent(this);
    SetSubclassAsRibbon(true);
    if (FSwitchingOnXP) RecreateWnd();
    if (ARibbon && !ribbonWatch.Freed()) ARibbon->Update();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarForm::SwitchFromRibbonToDockPanel(TAdvToolBarPager* ARibbon, TAdvDockPanel* ADockPanel) {
  InOwnFrame(this, [&] {
    TFreeWatch panelWatch(ADockPanel);
    if (ARibbon) ARibbon->SetParent(AwayFrom(ARibbon, this));
    FDoNotSizeWindow = true;
    SetSubclassAsRibbon(false);
    if (FSwitchingOnXP) RecreateWnd();
    if (ADockPanel && !panelWatch.Freed()) ADockPanel->SetParent(this);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarForm::InitRibbonAndDockPanel(TAdvToolBarPager* ARibbon, TAdvDockPanel* ADockPanel) {
  FSwitchingOnXP = IsWindowsXP(FIsWin7) || !FIsAeroVista;
  SwitchFromDockPanelToRibbon(ADockPanel, ARibbon);
  if (Application) Application->ProcessMessages();
}

void TAdvToolBarForm::InitDockPanelAndRibbon(TAdvDockPanel* ADockPanel, TAdvToolBarPager* ARibbon) {
  // Each switch runs handlers that may free the form: the two run as its
  // own frame.
  InOwnFrame(this, [&] {
    InitRibbonAndDockPanel(ARibbon, ADockPanel);
    SwitchFromRibbonToDockPanel(ARibbon, ADockPanel);
  });
  dispatch_frames::Resume();
}
