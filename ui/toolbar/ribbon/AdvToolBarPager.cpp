// The pager's model: construction, loading, scaling, destruction, the page
// list and page selection, its settings' reactions and the styler binding.
#include "ui/toolbar/ribbon/AdvToolBarPager.h"

#include <windowsx.h>

#include <deque>

#include "base/EndParts.h"
#include "base/GlassFrame.h"
#include "base/Hints.h"

#include "ui/controls/buttons/GlowButtonHelpers.h"
#include "ui/controls/buttons/ShortCutHint.h"
#include "ui/controls/menus/AdvMenus.h"
#include "ui/toolbar/bars/AdvDockPanel.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/ribbon/AdvPage.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"
#include "ui/toolbar/ribbon/AdvToolBarForm.h"
#include "ui/toolbar/ribbon/CaptionLayer.h"
#include "ui/toolbar/ribbon/MinimizedRibbonWindow.h"
#include "ui/toolbar/ribbon/PageScrollButton.h"
#include "ui/toolbar/ribbon/PagerHints.h"
#include "ui/toolbar/ribbon/RibbonBitmaps.h"
#include "ui/runtime/ThemeBinding.h"
#include "ui/toolbar/stylers/ToolBarOfficeStyler.h"

namespace {

// The pager that replaced its form's window procedure for the MDI buttons
// (one per process), the form's window and the procedure it had.
TAdvToolBarPager* gMDIPager = nullptr;
HWND gMDIForm = nullptr;
WNDPROC gMDIOldProc = nullptr;

LRESULT CALLBACK PagerMDIFormWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TDispatchBoundary boundary;  // called by the platform: no control's code ends here
  WNDPROC old = gMDIOldProc;
  if (Msg == WM_WINDOWPOSCHANGED && gMDIPager) gMDIPager->Invalidate();
  return old ? CallWindowProcW(old, Wnd, Msg, WParam, LParam) : DefWindowProcW(Wnd, Msg, WParam, LParam);
}

TAdvCustomQuickAccessToolBar* AsQAT(TWinControl* Control) {
  return dynamic_cast<TAdvCustomQuickAccessToolBar*>(Control);
}

int RoundI(long double V) { return static_cast<int>(Round(V)); }

}  // namespace

// For the tests: the pager that holds the MDI form's window procedure.
TAdvToolBarPager* PagerHoldingMDIForm() { return gMDIPager; }

// ---------------------------------------------------------------------------
// Construction and destruction

TAdvToolBarPager::TAdvToolBarPager(TComponent* AOwner) : TCustomControl(AOwner) {
  FIsAeroVista = IsAeroAvailable(this) && !IsDesigning();
  OSVERSIONINFOW version = GetVersionExInfo();
  DWORD major = version.dwMajorVersion, minor = version.dwMinorVersion;
  FIsWin7 = major > 6 || (major == 6 && minor > 0);
  FIsWin8 = major > 6 || (major == 6 && minor > 1);
  int rtlMajor = 0, rtlMinor = 0;
  GetWindowsVersion(rtlMajor, rtlMinor);
  FIsWin10 = rtlMajor == 10;
  SetGlobalIsWin8(FIsWin8);
  SetGlobalIsWin10(FIsWin10);

  TControlStyle style = ControlStyle();
  style.Include(TControlStyleItem::csAcceptsControls);
  style.Exclude(TControlStyleItem::csOpaque);
  if (FIsAeroVista) style.Include(TControlStyleItem::csParentBackground);
  SetControlStyle(style);
  SetAlign(TAlign::alTop);

  FInternalToolBarStyler = new TCustomAdvToolBarStyler(this);
  FInternalToolBarStyler->SetName(L"InternalStyler");
  FInternalToolBarStyler->SetSubComponent(true);
  FInternalToolBarStyler->AddControl(this);
  FCurrentToolBarStyler = FInternalToolBarStyler;
  FAdvPages = new TDbgList();
  FTabScroller = new TATBTabScroller();
  FIOptionPicture = new TGDIPPicture();
  LoadRibbonPicture(FIOptionPicture, L"OPTIONIND_PIC");
  FIOptionPicture->OnChange = [this](TObject* Sender) { OptionPictureChanged(Sender); };
  FIOptionDisabledPicture = new TGDIPPicture();
  LoadRibbonPicture(FIOptionDisabledPicture, L"OPTIONIND_PICD");
  FIOptionDisabledPicture->OnChange = [this](TObject* Sender) { OptionPictureChanged(Sender); };
  FHelpButtonPicture = new TGDIPPicture();
  FHelpButtonPicture->OnChange = [this](TObject*) { UpdateHelpButton(); };
  FHints = new TPagerHints();
  FHints->OnChange = [this](TObject* Sender) { HintsChanged(Sender); };
  FTabSettings = new TATBTabSettings();
  FTabSettings->OnChange = [this](TObject* Sender) { TabSettingsChanged(Sender); };
  FTabSettings->OnGlassChange = [this](TObject* Sender) { TabGlassChanged(Sender); };
  FCurrentTabSpacing = FTabSettings->Spacing();
  FCurrentTabLeftMargin = FCurrentGroupTabLeftMargin = FTabSettings->LeftMargin();
  FCurrentTabRightMargin = FCurrentGroupTabRightMargin = FTabSettings->RightMargin();
  FCaption = new TAdvPageCaption();
  FCaption->OnChange = [this](TObject* Sender) { CaptionChanged(Sender); };
  FTabGroups = new TTabGroups(this);
  FTabGroups->OnChange = [this](TObject* Sender) { InvalidateAndNudgeForm(Sender); };
  FPersistence = new TPersistence(this);
  FOfficeHint = new TAdvHintInfo();
  FShortCutHintWinList = new TDbgList();
  FOfficeToolBarStyler = new TAdvToolBarOfficeStyler(this);
  FOfficeToolBarStyler->SetStyle(TToolBarStyle::bsOffice2007Luna);
  FCurrentToolBarStyler = FOfficeToolBarStyler;
  FIBrandingPicture = new TGDIPPicture();
  FIBrandingPicture->OnChange = [this](TObject*) { Invalidate(); };

  SetShowHint(false);
  FExpandedHeight = Height();
  SetDoubleBuffered(true);
  SetHeight(149);
  FExpandedHeight = 149;
  FTabScaleFactor = DPIFactor;
  SetTabStop(true);
  FDesignTime = IsDesigning() && !ComponentState().Contains(TComponentStateItem::csReading);
  CreateCaptionLayer();
}

void TAdvToolBarPager::Destroy() {
  if (!IsDesigning() && FToolBarStyler && FToolBarStyler != FInternalToolBarStyler)
    FToolBarStyler->RemoveControl(this);
  FToolBarStyler = nullptr;
  // The form keeps no window procedure of a pager that is gone.
  UnsubclassMDIForm();
  RemoveGetMessageHook();
  UnsubclassParentForm();
  if (!IsDesigning()) SaveState();
  DestroyFloatingRibbon();
  // The pages outlive the pager: the glow timers and key-tip windows the
  // pager made for them go now.
  for (int i = 0; i < AdvPageCount(); ++i) {
    TAdvPage* page = AdvPages(i);
    page->StopTabGlow();
    page->FShortCutHint = nullptr;
    page->FAdvToolBarPager = nullptr;
  }
  for (int i = 0; i < FShortCutHintWinList->Count(); ++i)
    if (auto* w = static_cast<TShortCutHintWindow*>(FShortCutHintWinList->Items(i))) w->Free();
  FShortCutHintWinList->Clear();
  FCurrentToolBarStyler = FInternalToolBarStyler;
  // The appearances, the tab groups' among them, stay for whoever still
  // reads them, holding nothing.
  EndParts(FTabAppearance, FGroupAppearance);
  for (int i = 0; i < FTabGroups->Count(); ++i) EndPart(FTabGroups->Items(i)->GroupAppearance());
  TCustomControl::Destroy();
}

// ---------------------------------------------------------------------------
// Loading, bounds, parent and scale

void TAdvToolBarPager::Loaded() {
  TCustomControl::Loaded();
  // The caption's height and the restored state tell their changes, whose
  // handlers may free the pager: the rest runs as its own frame.
  InOwnFrame(this, [&] {
    FDefTabHeight = RoundI(FTabSettings->Height() * static_cast<long double>(DPIFactor));
    if (FDefTabHeight % 2) ++FDefTabHeight;
    FDefTabMargin = RoundI(FTabSettings->StartMargin() * static_cast<long double>(DPIFactor));
    FTabScaleFactor = DPIFactor;
    FDesignedHeight = Height();
    UpdateCaptionButtons(true);
    if (FAutoMDIButtons) {
      FAutoMDIButtons = false;
      SetAutoMDIButtons(true);
    }
    UpdateHelpButton();
    UpdateExpandCollapseButton();
    FPropertiesLoaded = true;
    if (!IsDesigning()) {
      SyncCaptionHeight();
      // A handler of the restored state may free the pager.
      if (!LoadState()) return;
      InstallGetMessageHook();
      SubclassParentForm();
    }
    ResetTabLayout();
    FitTabs();
    ResetTabScroll();
    PlaceCaptionLayer();
    if (FToolBarStyler) FToolBarStyler->ReapplyStyle();
  });
}

void TAdvToolBarPager::InitDPIFromForm() {
  TCustomForm* form = ParentForm();
  if (!form || !HandleAllocated()) return;
  if (!DPIInitialized) {
    DPIScaleEnabled = form->Scaled();
    InitDPIScaling(MonitorPixelsPerInch(form->Handle()));
    if (!ParentIsRibbonForm()) ScaledCaptionHeight = FindApplicationButton() ? 34 : FCaption->Height();
  }
  // The tab height tells its change: the button is sized as the pager's own
  // frame.
  InOwnFrame(this, [&] {
    if (!IsLoading()) FTabSettings->SetHeight(FDefTabHeight);
    SizeApplicationButton();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The resize runs handlers that may free the pager: the DPI is taken as
  // the rest of its own frame.
  InOwnFrame(this, [&] {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    InitDPIFromForm();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetParent(TWinControl* AParent) {
  // Each kind counts with its subclasses.
  if (dynamic_cast<TAdvDockPanel*>(AParent) || dynamic_cast<TAdvCustomToolBar*>(AParent) ||
      dynamic_cast<TAdvToolBarPager*>(AParent) || dynamic_cast<TAdvPage*>(AParent))
    throw Exception(L"Invalid Parent");
  if (FIsAeroVista && !IsDesigning() && AParent && !dynamic_cast<TAdvToolBarForm*>(AParent)) {
    FIsAeroVista = false;
    TControlStyle style = ControlStyle();
    style.Exclude(TControlStyleItem::csParentBackground);
    SetControlStyle(style);
  }
  TCustomControl::SetParent(AParent);
}

void TAdvToolBarPager::ChangeScale(int M, int D) {
  // A collapsed ribbon is rescaled expanded, so that the height it comes
  // back to is scaled with the rest, and collapsed again after.
  bool collapsed = !FExpanded;
  // The steps run handlers that may free the pager: they run as its frame.
  InOwnFrame(this, [&] {
    if (collapsed) Expand();
    RescaleExpanded(M, D);
    if (collapsed) Collaps();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::RescaleExpanded(int M, int D) {
  // Runs resize handlers (the pages', the form's) that may free the pager:
  // the rescale runs as its frame.
  InOwnFrame(this, [&] {
    if (!IsLoading()) ForEachPage([](TAdvPage* Page) { Page->PrepareGroupsForScale(); });
    TCustomControl::ChangeScale(M, D);
    if (IsLoading() || M == D) return;
    RescaleTabs();
    SizeApplicationButton();
    SetAeroRegion();
    ForEachPage([](TAdvPage* Page) { Page->ExpandCompactGroups(); });
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::RescaleTabs() {
  TATBTabSettings* tabs = FTabSettings;
  ChangeOnce(tabs, [&] {
    // The factor comes from the display the form is on, so that every pager
    // that rescales arrives at the same value instead of compounding it; each
    // pager undoes the factor its own tab height was scaled with.
    tabs->SetHeight(RoundI(tabs->Height() / static_cast<long double>(FTabScaleFactor)));
    TCustomForm* form = ParentForm();
    DPIPixelsPerInch = MonitorPixelsPerInch(form && form->HandleAllocated() ? form->Handle() : nullptr);
    DPIFactor = GetDPIFactor(DPIPixelsPerInch);
    FTabScaleFactor = DPIFactor;
    ScaledGroupCaptionHeight = RoundI(16.0L * DPIFactor);
    ScaledCaptionHeight = RoundI(26.0L * DPIFactor);
    FDefTabHeight = RoundI(tabs->Height() * static_cast<long double>(DPIFactor));
    if (FDefTabHeight % 2) ++FDefTabHeight;
    FDefTabMargin = RoundI(tabs->StartMargin() * static_cast<long double>(DPIFactor));
    FCaption->SetHeight(ScaledCaptionHeight);
    ExtendFormGlass();
    ScalePagesGroups();
    for (int i = 0; i < AdvPageCount(); ++i) UpdateTabWidth(i);
    UpdateHelpButton();
    UpdateExpandCollapseButtonPicture();
    tabs->SetHeight(FDefTabHeight);
  });
}

void TAdvToolBarPager::ForEachPage(const std::function<void(TAdvPage*)>& Step) {
  std::deque<TFreeWatch> pages;
  for (int i = 0; i < AdvPageCount(); ++i) pages.emplace_back(AdvPages(i));
  for (const TFreeWatch& watch : pages) {
    auto* page = static_cast<TAdvPage*>(watch.Component());
    if (page && IndexOfPage(page) >= 0) InOwnFrame(page, [&] { Step(page); });
  }
}

void TAdvToolBarPager::ScalePagesGroups() {
  ForEachPage([](TAdvPage* Page) { Page->ScaleGroups(); });
}

void TAdvToolBarPager::ExtendFormGlass() {
  auto* form = dynamic_cast<TAdvToolBarForm*>(ParentForm());
  if (!FIsAeroVista || !form || !IsDwmCompositionEnabled()) return;
  // The glass reaches down over the caption at its new height, and over the
  // tabs too while they are on glass.
  int top = ScaledCaptionHeight + 2;
  if (form->WindowState() == TWindowState::wsMaximized && !IsMaximizedShadedGlass())
    top = ScaledCaptionHeight + 9;
  else if (form->GetTabGlassExtra() >= 0)
    top += FDefTabHeight;
  TGlassFrame* glass = form->GlassFrame();
  ChangeOnce(glass, [&] {
    glass->SetLeft(1);
    glass->SetRight(1);
    glass->SetBottom(1);
    glass->SetTop(top);
    glass->SetEnabled(true);
  });
}

void TAdvToolBarPager::SizeApplicationButton() {
  if (!FCurrentToolBarStyler) return;
  // The flat and later looks draw the application button as high as a tab.
  TKelStyle style = FCurrentToolBarStyler->KelStyle();
  if (style != TKelStyle::tsWindowsXP && style != TKelStyle::tsWhidbey && style < TKelStyle::tsWindowsVista) return;
  if (TControl* button = FindApplicationButton()) button->SetHeight(FDefTabHeight);
}

void TAdvToolBarPager::Notification(TComponent* AComponent, TOperation Operation) {
  // An own button, timer, caption layer or floating ribbon that went (a
  // program's code may free any component it can reach) is forgotten before
  // any handler runs, and made again when the pager next needs it.
  if (Operation == TOperation::opRemove) {
    for (TAdvGlowButton** own : {&FCaptionCloseBtn, &FCaptionMinBtn, &FCaptionMaxBtn, &FMDICloseBtn, &FMDIMinBtn,
                                 &FMDIMaxBtn, &FHelpBtn, &FExpCollapsBtn})
      if (*own == AComponent) *own = nullptr;
    for (TTimer** own : {&FShortCutTimer, &FDblClickTimer})
      if (*own == AComponent) *own = nullptr;
    if (AComponent == FCaptionLayer) FCaptionLayer = nullptr;
    if (AComponent == FMinimizedRibbonWindow) FMinimizedRibbonWindow = nullptr;
  }
  // The owned components hear it first, whose handlers may free the pager:
  // the pager forgets what went as its own frame.
  InOwnFrame(this, [&] {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove) return;
    if (IsDestroying()) {
      // Freed with the pager's owner before the pager (the owner frees its
      // components one by one): the teardown must not reach it.
      if (AComponent == FToolBarStyler) {
        FToolBarStyler = nullptr;
        FCurrentToolBarStyler = FInternalToolBarStyler;
      }
      if (AComponent == FImages) FImages = nullptr;
      if (AComponent == FDisabledImages) FDisabledImages = nullptr;
      return;
    }
    if (AComponent == FToolBarStyler) SetToolBarStyler(nullptr);
    if (AComponent == PopupMenu()) SetPopupMenu(nullptr);
    if (AComponent == FImages) SetImages(nullptr);
    if (AComponent == FDisabledImages) SetDisabledImages(nullptr);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::AlignControls(TControl* AControl, TRect& Rect) {
  // The align runs the children's resize handlers, which may free the one
  // it is for: a page that went is placed no more.
  TFreeWatch watch(AControl);
  TCustomControl::AlignControls(AControl, Rect);
  if (watch.Freed()) return;
  if (auto* page = dynamic_cast<TAdvPage*>(AControl)) PlacePage(page);
}

void TAdvToolBarPager::Update() {
  // Loading and the buttons run handlers that may free the pager: the
  // update runs as its own frame.
  InOwnFrame(this, [&] {
    TCustomControl::Update();
    if (IsLoading() || ComponentState().Contains(TComponentStateItem::csReading)) return;
    if (!FPropertiesLoaded) {
      Loaded();
    } else {
      UpdateCaptionButtons(true);
      UpdateHelpButton();
      UpdateExpandCollapseButton();
      FitTabs();
      ResetTabScroll();
      PlaceCaptionLayer();
    }
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::Invalidate() {
  if (IsDestroying()) return;
  if (!FIsAeroVista || IsDesigning() || IsLoading() || !FPropertiesLoaded || !HandleAllocated()) {
    TCustomControl::Invalidate();
    return;
  }
  TRect r = ClientRect();
  r.top -= ScaledCaptionHeight;
  InvalidateRect(Handle(), &r, TRUE);
}

void TAdvToolBarPager::EndUpdate() {
  if (FUpdateCount < 1) return;
  if (--FUpdateCount == 0) Invalidate();
}

// ---------------------------------------------------------------------------
// Messages

void TAdvToolBarPager::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      TCustomControl::Dispatch(Message);
      UpdateLayout();
      return;
    case WM_ERASEBKGND:
      if (FIsAeroVista) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_DESTROY:
      // The form gets its procedure back when the pager's window goes (the
      // pager leaving the form, or its window made anew).
      if (!IsDesigning()) UnsubclassParentForm();
      break;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_NCHITTEST: {
      // The pager's outer rows and columns belong to the form's frame.
      TPoint p = ScreenToClient(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
      if (TransparentAt(p.x, p.y)) {
        Message.Result = HTTRANSPARENT;
        return;
      }
      break;
    }
    case CM_HINTSHOW:
      TCustomControl::Dispatch(Message);
      if (Message.LParam) TabHintShow(*reinterpret_cast<THintInfo*>(Message.LParam));
      return;
    case CM_FOCUSCHANGED: {
      TCustomControl::Dispatch(Message);
      auto* focused = reinterpret_cast<TWinControl*>(Message.LParam);
      bool inside = focused && HandleAllocated() && focused->HandleAllocated() &&
                    (focused->Handle() == Handle() || IsChild(Handle(), focused->Handle()));
      if (!inside && !IsDesigning()) {
        HideTabShortCutHints(false);
        if (TAdvPage* page = ActivePage()) page->HideShortCutHints();
      }
      InvalidateTabsArea();
      return;
    }
    case WM_LBUTTONDBLCLK:
      TCustomControl::Dispatch(Message);
      LButtonDblClick(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      return;
    case CM_MOUSELEAVE:
      TCustomControl::Dispatch(Message);
      PagerMouseLeave();
      return;
    case CM_CONTROLCHANGE: {
      TCustomControl::Dispatch(Message);
      auto* control = reinterpret_cast<TControl*>(Message.WParam);
      bool inserting = Message.LParam != 0;
      if (auto* qat = dynamic_cast<TAdvQuickAccessToolBar*>(control)) {
        if (inserting)
          FQuickAccessToolBar = qat;
        else if (FQuickAccessToolBar == qat)
          FQuickAccessToolBar = nullptr;
      }
      // An application button on glass wears the tabs' background at once.
      if (inserting && FIsAeroVista && IsApplicationButton(control)) control->SetColor(ApplicationButtonColor());
      return;
    }
    default:
      if (Message.Msg == WM_TBPSETIGNOREALT && WM_TBPSETIGNOREALT) FIgnoreALT = Message.WParam != 0;
      break;
  }
  TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Pages

TAdvPage* TAdvToolBarPager::AdvPages(int Index) const { return static_cast<TAdvPage*>(FAdvPages->GetItemsEx(Index)); }

int TAdvToolBarPager::IndexOfPage(TAdvPage* AdvPage) const { return AdvPage ? FAdvPages->IndexOf(AdvPage) : -1; }

TAdvPage* TAdvToolBarPager::ActivePage() const {
  return FActivePageIndex >= 0 && FActivePageIndex < AdvPageCount() ? AdvPages(FActivePageIndex) : nullptr;
}

void TAdvToolBarPager::SetActivePage(TAdvPage* Value) {
  int i = IndexOfPage(Value);
  if (i >= 0) SetActivePageIndex(i);
}

int TAdvToolBarPager::AddAdvPage(TAdvPage* AdvPage) {
  int index = -1;
  // The page's parenting, placing and hiding run its handlers and the
  // pager's, which may free the page or the pager: the pager adds it as its
  // own frame, and a page that went is no longer listed (-1).
  InOwnFrame(this, [&] {
    index = IndexOfPage(AdvPage);
    if (index < 0) index = FAdvPages->Add(AdvPage);
    // The list's entry: a page freed before it knew its pager did not take
    // itself off the list.
    void* entry = AdvPage;
    TFreeWatch page(AdvPage);
    if (AdvPage->Parent() != this) AdvPage->SetParent(this);
    if (page.Freed()) {
      FAdvPages->Remove(entry);
      index = -1;
      return;
    }
    AdvPage->FAdvToolBarPager = this;
    PlacePage(AdvPage);
    if (page.Freed()) {
      index = -1;
      return;
    }
    if (index != FActivePageIndex) AdvPage->SetVisible(false);
    if (page.Freed()) {
      index = -1;
      return;
    }
    InvalidateTabsArea();
    if (TAdvPage* active = ActivePage()) active->BringToFront();
    ResetTabLayout();
    RelayoutTabs();
    ResetTabScroll();
  });
  dispatch_frames::Resume();
  return index;
}

int TAdvToolBarPager::AddAdvPage(const String& PageCaption) {
  auto* page = new TAdvPage(this);
  page->SetCaption(PageCaption);
  return AddAdvPage(page);
}

void TAdvToolBarPager::RemoveAdvPage(TAdvPage* AdvPage) {
  // The change to the next page runs OnChanging, OnChange and OnTabChanged:
  // one that frees the pager or its form ends the removal there.
  InOwnFrame(this, [&] {
    int index = IndexOfPage(AdvPage);
    if (index < 0) return;
    // What the pager does for the page ends with its place in the list: its
    // tab's key tip and glow, and the floating ribbon that shows it.
    AdvPage->HideShortCutHint();
    AdvPage->StopTabGlow();
    if (FMinimizedRibbonWindow && FloatingRibbonSource() == AdvPage) DestroyFloatingRibbon();
    // The page that stays active: the next selectable one when the removed
    // page was active (none when there is no other), else the active one.
    // The index then follows that page, so it is a valid page or -1.
    TAdvPage* keep = nullptr;
    if (index == FActivePageIndex) {
      SelectNextPage(true);
      if (FActivePageIndex != index) keep = ActivePage();
    } else {
      keep = ActivePage();
    }
    // The page's place may have moved meanwhile (a handler of the change).
    index = IndexOfPage(AdvPage);
    if (index < 0) return;
    FAdvPages->Delete(index);
    AdvPage->FAdvToolBarPager = nullptr;
    int old = FActivePageIndex;
    FActivePageIndex = IndexOfPage(keep);
    if (FHotPageIndex >= AdvPageCount()) FHotPageIndex = -1;
    if (FDownPageIndex >= AdvPageCount()) FDownPageIndex = -1;
    if (!IsDestroying()) {
      ResetTabLayout();
      FitTabs();
      InvalidateTabsArea();
      if (old != FActivePageIndex && index != old) DoTabChanged();
    }
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::MoveAdvPage(int CurIndex, int NewIndex) {
  if (CurIndex < 0 || CurIndex >= AdvPageCount() || NewIndex < 0 || NewIndex >= AdvPageCount()) return;
  TAdvPage* active = ActivePage();
  FAdvPages->Move(CurIndex, NewIndex);
  FActivePageIndex = IndexOfPage(active);
  // The scroll buttons' styling runs their handlers, which may free the
  // pager: the tabs are laid out as its own frame.
  InOwnFrame(this, [&] {
    UpdateTabScrollButtons();
    RelayoutTabs();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::ChangeActivePage(int Index) {
  // OnChanging and OnChange may free the pager or its form, also when the
  // program changes the page. OnChanging, and the old page's hide, may take
  // pages out or put some in: the page asked for is kept by what it is,
  // shown where it stands then, and none is once it went.
  InOwnFrame(this, [&] {
    if (Index < 0 || Index >= AdvPageCount() || Index == FActivePageIndex) return;
    TAdvPage* target = AdvPages(Index);
    TFreeWatch targetWatch(target);
    bool allow = true;
    if (OnChanging) OnChanging(this, FActivePageIndex, Index, allow);
    if (!allow || targetWatch.Freed()) return;
    Index = IndexOfPage(target);
    if (Index < 0 || Index == FActivePageIndex) return;
    // The floating ribbon holds the old page's groups: they go back first.
    DestroyFloatingRibbon();
    if (TAdvPage* old = ActivePage()) {
      // The old page's hide runs its handlers and its groups', which may
      // free it: its freeing changed the page already.
      TFreeWatch oldWatch(old);
      old->HideCompactWindowOfAdvToolBars();
      if (oldWatch.Freed()) return;
      old->SetVisible(false);
      if (oldWatch.Freed()) return;
    }
    // So may the old page's hide.
    Index = targetWatch.Freed() ? -1 : IndexOfPage(target);
    if (Index < 0) return;
    FActivePageIndex = Index;
    target->SetVisible(true);
    if (targetWatch.Freed()) return;
    target->BringToFront();
    if (OnChange) OnChange(this);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetActivePageIndex(int Value) {
  // OnChanging, OnChange and OnTabChanged run inside: one that frees the
  // pager or its form ends the setter there.
  InOwnFrame(this, [&] {
    int old = FActivePageIndex;
    ChangeActivePage(Value);
    InvalidateTabsArea();
    if (Value != old) DoTabChanged();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::DoTabChanged() {
  if (OnTabChanged) OnTabChanged(this);
}

void TAdvToolBarPager::SelectNextPage(bool GoForward) {
  int count = AdvPageCount();
  if (FActivePageIndex < 0 || FActivePageIndex >= count) return;
  int i = FActivePageIndex;
  for (int step = 0; step < count - 1; ++step) {
    i = GoForward ? (i + 1) % count : (i + count - 1) % count;
    TAdvPage* page = AdvPages(i);
    if (i != FActivePageIndex && page->TabVisible() && page->TabEnabled()) {
      SetActivePageIndex(i);
      return;
    }
  }
}

TAdvPage* TAdvToolBarPager::FindNextPage(TAdvPage* CurPage, bool GoForward, bool CheckTabVisible) const {
  int i = IndexOfPage(CurPage);
  int count = AdvPageCount();
  if (i < 0) return nullptr;
  for (int step = 0; step < count - 1; ++step) {
    i = GoForward ? (i + 1) % count : (i + count - 1) % count;
    TAdvPage* page = AdvPages(i);
    if (!CheckTabVisible || page->TabVisible()) return page;
  }
  return nullptr;
}

int TAdvToolBarPager::PageTabGroupIndex(TAdvPage* AdvPage) const { return TabGroupOfTab(IndexOfPage(AdvPage)); }

bool TAdvToolBarPager::IsApplicationButton(const TControl* Control) {
  if (!Control) return false;
  String name = Control->ClassName();
  CharUpperW(name.data());
  return name == L"TADVSHAPEBUTTON";
}

TControl* TAdvToolBarPager::FindApplicationButton() const {
  for (int i = 0; i < ControlCount(); ++i)
    if (IsApplicationButton(Controls(i))) return Controls(i);
  return nullptr;
}

TCustomForm* TAdvToolBarPager::ParentForm() const { return GetParentForm(const_cast<TAdvToolBarPager*>(this)); }

bool TAdvToolBarPager::ParentIsRibbonForm() const { return dynamic_cast<TAdvToolBarForm*>(Parent()) != nullptr; }

// ---------------------------------------------------------------------------
// Properties

String TAdvToolBarPager::Version() const {
  int v = GetVersionNr();
  return std::to_wstring((v >> 24) & 0xFF) + L"." + std::to_wstring((v >> 16) & 0xFF) + L"." +
         std::to_wstring((v >> 8) & 0xFF) + L"." + std::to_wstring(v & 0xFF);
}

int TAdvToolBarPager::GetVersionNr() { return (6 << 24) | (5 << 16) | (1 << 8) | 3; }

void TAdvToolBarPager::SetAntiAlias(TAntiAlias Value) {
  FAntiAlias = Value;
  Invalidate();
}

void TAdvToolBarPager::SetBrandingPicture(TGDIPPicture* Value) {
  InOwnFrame(this, [&] {
    FIBrandingPicture->Assign(Value);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetCaptionButtons(TCaptionButtons Value) {
  if (FCaptionButtons == Value) return;
  FCaptionButtons = Value;
  // The buttons' making runs handlers that may free the pager.
  InOwnFrame(this, [&] {
    UpdateCaptionButtons(true);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetImages(TCustomImageList* Value) {
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  Invalidate();
}

void TAdvToolBarPager::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDisabledImages = Value;
  if (FDisabledImages) FDisabledImages->FreeNotification(this);
  Invalidate();
}

void TAdvToolBarPager::SetShowHelpButton(bool Value) {
  if (FShowHelpButton == Value) return;
  FShowHelpButton = Value;
  // The buttons' making runs handlers that may free the pager.
  InOwnFrame(this, [&] {
    UpdateHelpButton();
    if (FShowExpandCollapsButton) UpdateExpandCollapseButton();
    // The tabs end before the button: their room changed.
    FitTabs();
    ResetTabScroll();
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetShowExpandCollapsButton(bool Value) {
  if (FShowExpandCollapsButton == Value) return;
  FShowExpandCollapsButton = Value;
  // The button's making runs handlers that may free the pager.
  InOwnFrame(this, [&] {
    UpdateExpandCollapseButton();
    FitTabs();
    ResetTabScroll();
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetShowNonSelectedTabs(bool Value) {
  FShowNonSelectedTabs = Value;
  InvalidateTabsArea();
}

bool TAdvToolBarPager::ShowQATBelow() const {
  TAdvCustomQuickAccessToolBar* qat = AsQAT(FQuickAccessToolBar);
  return qat && qat->FullSize() && qat->Visible();
}

void TAdvToolBarPager::SetShowQATBelow(bool Value) {
  TAdvCustomQuickAccessToolBar* qat = AsQAT(FQuickAccessToolBar);
  if (!qat || Value == ShowQATBelow()) return;
  int qh = GetQATHeight();
  FShowQATBelow = Value;
  // The resizes run handlers that may free the toolbar, the pager or its
  // form: the move runs as the pager's own frame and stops when the
  // toolbar or the form went.
  InOwnFrame(this, [&] {
    TFreeWatch qatWatch(qat);
    if (qat->Visible()) SetHeight(Height() + (Value ? qh : -qh));
    if (qatWatch.Freed()) return;
    qat->SetFullSize(Value);
    if (qatWatch.Freed()) return;
    PlaceAllPages();
    if (TWinControl* parent = Parent(); FIsAeroVista && parent && !IsDesigning()) {
      TFreeWatch parentWatch(parent);
      parent->SetWidth(parent->Width() - 1);
      if (parentWatch.Freed()) return;
      parent->SetWidth(parent->Width() + 1);
      if (parentWatch.Freed()) return;
      // The parent's resize handlers may have freed the pager alone.
      dispatch_frames::Resume();
    }
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetHideState(bool Value) {
  if (FHideState == Value) return;
  // The toolbar's, the pager's and the button's changes run handlers that
  // may free them: the pager changes as its own frame, stops when the
  // toolbar or the button went, and finds the button after the resize.
  InOwnFrame(this, [&] {
    TWinControl* qat = FQuickAccessToolBar;
    TFreeWatch qatWatch(qat);
    if (Value) {
      FOldHeight = Height();
      if (qat) {
        FQATOldVisible = qat->Visible() ? 1 : 0;
        qat->SetVisible(false);
        if (qatWatch.Freed()) return;
      }
      FHideState = true;
      SetHeight(FCaption->Height());
      if (TControl* shapeButton = FindApplicationButton()) {
        FShapeBtnOldVisible = shapeButton->Visible() ? 1 : 0;
        TFreeWatch buttonWatch(shapeButton);
        shapeButton->SetVisible(false);
        if (buttonWatch.Freed()) return;
      }
    } else {
      FHideState = false;
      if (qat && (FQATOldVisible == 0 || FQATOldVisible == 1)) {
        qat->SetVisible(FQATOldVisible == 1);
        if (qatWatch.Freed()) return;
      }
      SetHeight(FOldHeight);
      if (TControl* shapeButton = FindApplicationButton();
          shapeButton && (FShapeBtnOldVisible == 0 || FShapeBtnOldVisible == 1)) {
        TFreeWatch buttonWatch(shapeButton);
        shapeButton->SetVisible(FShapeBtnOldVisible == 1);
        if (buttonWatch.Freed()) return;
      }
    }
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::QATVisibleChanged() {
  TAdvCustomQuickAccessToolBar* qat = AsQAT(FQuickAccessToolBar);
  if (IsDesigning() || IsLoading() || !qat || !qat->FullSize()) return;
  int qh = GetQATHeight();
  // The resize runs handlers that may free the pager.
  InOwnFrame(this, [&] {
    SetHeight(Height() + (qat->Visible() ? qh : -qh));
    PlaceAllPages();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetPageLeftMargin(int Value) {
  if (Value < 0 || Value == FPageLeftMargin) return;
  FPageLeftMargin = Value;
  // The pages' resizes run handlers that may free the pager.
  InOwnFrame(this, [&] {
    PlaceAllPages();
    InvalidateActivePage();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetPageRightMargin(int Value) {
  if (Value < 0 || Value == FPageRightMargin) return;
  FPageRightMargin = Value;
  // The pages' resizes run handlers that may free the pager.
  InOwnFrame(this, [&] {
    PlaceAllPages();
    InvalidateActivePage();
  });
  dispatch_frames::Resume();
}

bool TAdvToolBarPager::Win7ScenicRibbon() const { return GetGlobalWin7ScenicRibbon(); }

void TAdvToolBarPager::SetWin7ScenicRibbon(bool Value) {
  SetGlobalWin7ScenicRibbon(Value);
  // The resizes run handlers that may free the pager or its form: the rest
  // runs in the pager's own frame.
  InOwnFrame(this, [&] {
    TellScenicControls();
    ApplyStylerChange(StylerChange::PagerCaption);
    if (FTabSettings->Glass() && FIsAeroVista && Value && !IsDesigning() && !IsLoading() && Parent() &&
        Parent()->HandleAllocated()) {
      Resize();
      PostMessageW(Parent()->Handle(), WM_ACTIVATE, 0, 0);
      PostMessageW(Parent()->Handle(), WM_ACTIVATE, 1, 1);
    }
    // A re-layout at the same size.
    SetWidth(Width() + 1);
    SetWidth(Width() - 1);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetAutoCompactToolBars(bool Value) {
  if (FAutoCompactToolBars == Value) return;
  FAutoCompactToolBars = Value;
  if (!Value) return;
  // The pages' fitting runs their groups' handlers (a button's paint or
  // resize), which may free a group, a page, the pager or its form: it runs
  // as the pager's own frame, each page's part as the page's.
  InOwnFrame(this, [&] {
    ForEachPage([](TAdvPage* Page) {
      Page->PositionToolBars();
      Page->UpdateAllToolBars();
    });
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetAeroVista(bool Value) {
  if ((IsDesigning() && Value) || Value == FIsAeroVista) return;
  FIsAeroVista = Value;
  // The resize runs the pager's handler, which may free it: the rest runs
  // in its own frame.
  InOwnFrame(this, [&] {
    TControlStyle style = ControlStyle();
    if (Value) {
      style.Include(TControlStyleItem::csParentBackground);
      SetControlStyle(style);
      CreateCaptionLayer();
      Resize();
    } else {
      style.Exclude(TControlStyleItem::csParentBackground);
      SetControlStyle(style);
      if (TCaptionLayer* layer = FCaptionLayer) {
        TFreeWatch layerWatch(layer);
        layer->SetVisible(false);
        if (layerWatch.Freed()) return;
      }
      RemoveWindowRegion();
    }
    if (TAdvCustomQuickAccessToolBar* qat = AsQAT(FQuickAccessToolBar)) qat->SetAeroVista(Value);
    if (TControl* button = FindApplicationButton()) {
      if (auto* w = dynamic_cast<TWinControl*>(button); w && w->HandleAllocated())
        PostMessageW(w->Handle(), WM_TBSETAEROVISTA, Value ? 1 : 0, 0);
      button->Invalidate();
    }
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetGlowSpeed(int Speed) { GlowButton::SetGlowInterval(Speed); }

void TAdvToolBarPager::SetAutoMDIButtons(bool Value) {
  if (Value == FAutoMDIButtons) return;
  FAutoMDIButtons = Value;
  if (IsDesigning() || IsLoading()) return;
  TCustomForm* form = ParentForm();
  if (Value) {
    if (form && !gMDIPager) {
      HWND wnd = form->Handle();
      if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)) != PagerMDIFormWndProc) {
        gMDIPager = this;
        gMDIForm = wnd;
        gMDIOldProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PagerMDIFormWndProc)));
      }
    }
  } else {
    UnsubclassMDIForm();
  }
  // The buttons' making runs handlers that may free the pager.
  InOwnFrame(this, [&] {
    UpdateMDIButtons(true);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::UnsubclassMDIForm() {
  if (gMDIPager != this) return;
  if (gMDIForm && IsWindow(gMDIForm) &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrW(gMDIForm, GWLP_WNDPROC)) == PagerMDIFormWndProc) {
    SetWindowRgn(gMDIForm, nullptr, TRUE);
    SetWindowLongPtrW(gMDIForm, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gMDIOldProc));
  }
  gMDIPager = nullptr;
  gMDIForm = nullptr;
  gMDIOldProc = nullptr;
  FMDIButtonsVisible = false;
}

TShortCutHintWindow* TAdvToolBarPager::AddShortCutHintWindow() {
  auto* w = new TShortCutHintWindow(this);
  w->SetParentWindow(HandleAllocated() ? Handle() : nullptr);
  w->SetColor(clWhite);
  w->SetColorTo(FCurrentToolBarStyler->ButtonAppearance()->Color());
  FShortCutHintWinList->Add(w);
  return w;
}

void TAdvToolBarPager::FreeShortCutHintWindow(TShortCutHintWindow* Window) {
  int i = FShortCutHintWinList->IndexOf(Window);
  if (i < 0) return;
  FShortCutHintWinList->Delete(i);
  Window->Free();
}

// ---------------------------------------------------------------------------
// Settings' reactions

void TAdvToolBarPager::SyncCaptionHeight() {
  if (IsDesigning() || FCaption->Height() == ScaledCaptionHeight) return;
  FCaption->SetHeight(ScaledCaptionHeight);
}

void TAdvToolBarPager::CaptionChanged(TObject*) {
  // The layout runs resize handlers that may free the pager: it runs as
  // the pager's frame.
  InOwnFrame(this, [&] {
    if (!IsDesigning() && FCaption->Height() != ScaledCaptionHeight) {
      SyncCaptionHeight();
      return;  // the height's own notice does the rest
    }
    PlaceAllPages();
    UpdateCaptionButtons(true);
    if (FIsAeroVista && !IsDesigning() && !IsLoading()) {
      PlaceCaptionLayer();
      if (FCaptionLayer) FCaptionLayer->Invalidate();
    }
    // The quick access toolbar lays itself out again at the same place.
    if (TWinControl* qat = FQuickAccessToolBar; qat && !IsLoading()) {
      TFreeWatch qatWatch(qat);
      qat->SetLeft(qat->Left() + 1);
      if (qatWatch.Freed()) return;
      qat->SetLeft(qat->Left() - 1);
    }
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::TabSettingsChanged(TObject*) {
  // The layout runs resize handlers that may free the pager: it runs as
  // the pager's frame.
  InOwnFrame(this, [&] {
    FDefTabMargin = RoundI(FTabSettings->StartMargin() * static_cast<long double>(DPIFactor));
    if (FTabSettings->Glass() && FIsAeroVista) FTabBackGroundShaded = true;
    PlaceAllPages();
    ResetTabLayout();
    if (TAdvCustomQuickAccessToolBar* qat = AsQAT(FQuickAccessToolBar)) {
      InOwnFrame(qat, [&] {
        qat->UpdateSize();
        qat->Invalidate();
      });
      dispatch_frames::Resume();
    }
    Invalidate();
    InvalidateActivePage();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::TabGlassChanged(TObject*) {
  // The resize and the activation run handlers that may free the pager
  // or its form: this runs as the pager's frame.
  InOwnFrame(this, [&] {
    if (IsDesigning() || IsLoading()) return;
    if (FTabSettings->Glass() && FIsAeroVista) FTabBackGroundShaded = true;
    Invalidate();
    if (Parent() && Parent()->HandleAllocated()) {
      Resize();
      SendMessageW(Parent()->Handle(), WM_ACTIVATE, 0, 0);
      SendMessageW(Parent()->Handle(), WM_ACTIVATE, 1, 1);
    }
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::InvalidateAndNudgeForm(TObject*) {
  // The form's resize handlers may free it and the pager: this runs as
  // the pager's frame.
  InOwnFrame(this, [&] {
    Invalidate();
    if (TWinControl* form = Parent(); FIsAeroVista && ParentIsRibbonForm()) {
      // The form's resize handlers may free it, and the pager with it.
      TFreeWatch formWatch(form);
      form->SetWidth(form->Width() - 1);
      if (formWatch.Freed()) return;
      form->SetWidth(form->Width() + 1);
    }
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::OptionPictureChanged(TObject*) {
  Invalidate();
  if (TAdvPage* page = ActivePage()) {
    page->Invalidate();
    page->InvalidateToolBars();
  }
}

// ---------------------------------------------------------------------------
// Styler

void TAdvToolBarPager::SetToolBarStyler(TCustomAdvToolBarStyler* Value) {
  if (Value && Value == FToolBarStyler) return;
  if (FToolBarStyler && FToolBarStyler != FInternalToolBarStyler) {
    FToolBarStyler->RemoveControl(this);
    FToolBarStyler->RemoveFreeNotification(this);
  }
  FToolBarStyler = Value;
  // The tones, the pages' groups and the restyling run handlers that may
  // free the pager: the new styler is taken as its own frame.
  InOwnFrame(this, [&] {
    if (Value) {
      FCurrentToolBarStyler = Value;
      Value->AddControl(this);
      Value->FreeNotification(this);
      // A styler given at run time colours the pager as its style does.
      if (!IsLoading() && !IsDestroying()) {
        // The tones run handlers that may free the styler: its free told
        // the pager already (Notification), which took its own styler again.
        TFreeWatch stylerWatch(Value);
        Value->TonePager(this);
        if (stylerWatch.Freed()) return;
        dispatch_frames::Resume();
      }
    } else {
      FCurrentToolBarStyler = FInternalToolBarStyler;
    }
    if (!IsDestroying() && !IsLoading())
      ForEachPage([](TAdvPage* Page) {
        Page->ReapplyParentStylers();
        Page->Invalidate();
      });
    ApplyStylerChange(0);
    FollowStylerGlassAndMenu();
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::FollowStylerGlassAndMenu() {
  // A styled popup menu follows the new styler's menu styler.
  SetPopupMenu(PopupMenu());
  // The styler's glass runs its pagers' handlers, which may free this one
  // or the styler: the last act.
  if (FToolBarStyler) FToolBarStyler->UpdatePagerGlass(FToolBarStyler->KelStyle());
}

void TAdvToolBarPager::SetPopupMenu(TComponent* Value) {
  TCustomControl::SetPopupMenu(Value);
  if (auto* menu = dynamic_cast<TAdvPopupMenu*>(Value); menu && FCurrentToolBarStyler)
    menu->SetMenuStyler(FCurrentToolBarStyler->CurrentAdvMenuStyler());
}

TCustomTabAppearance* TAdvToolBarPager::CurrentTabAppearance() const {
  TTabAppearance* styler = FCurrentToolBarStyler->TabAppearance();
  if (FTabAppearance && FItones && styler->SystemFont()) return FTabAppearance;
  return styler;
}

void TAdvToolBarPager::ApplyStylerChange(int Kind) {
  // The buttons' and the quick access toolbar's restyling run handlers that
  // may free them or the pager: the change runs as the pager's own frame,
  // the toolbar's part as the toolbar's.
  InOwnFrame(this, [&] {
    Invalidate();
    if (TAdvPage* page = ActivePage()) page->Invalidate();
    if (TControl* button = FindApplicationButton()) button->Invalidate();
    RestyleOwnButtons(Kind);
    UpdateApplicationButtonColor();
    if (TAdvCustomQuickAccessToolBar* qat = AsQAT(FQuickAccessToolBar)) {
      InOwnFrame(qat, [&] {
        qat->ApplyStylerChange(Kind);
        qat->UpdateAppButton();
        qat->UpdateSize();
        qat->UpdateControlsPos(false);
        qat->ArrangeQATControls();
      });
      dispatch_frames::Resume();
    }
    if (!FItones) RevertMetroMode();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::ApplyPagerGlass(const TPagerGlass& Glass) {
  // The settings' notices run resize handlers that may free the pager:
  // this runs as its frame.
  InOwnFrame(this, [&] {
    if (Glass.SetFlags) {
      FTabSettings->SetGlass(Glass.Glass);
      SetWin7ScenicRibbon(Glass.Win7ScenicRibbon);
    }
    FTabBackGroundShaded = FTabSettings->Glass() && FIsAeroVista;
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::ClearOfficeTones() {
  FOffice2013 = false;
  FGroupStyle = TGroupStyle::gsClassic;
  FItones = false;
  if (auto* w = dynamic_cast<TWinControl*>(FindApplicationButton()); w && w->HandleAllocated())
    SendMessageW(w->Handle(), WM_TBSETOFFICE2013, 0, 0);
}

void TAdvToolBarPager::UpdateAppearance() {
  if (!FPageAppearance) FPageAppearance = new TVistaPageBackground();
  if (!FTabAppearance) FTabAppearance = new TTabAppearance();
  // Each appearance tells its change: they take the styler's as the
  // pager's own frame.
  InOwnFrame(this, [&] {
    FPageAppearance->Assign(FCurrentToolBarStyler->PageAppearance());
    FTabAppearance->Assign(FCurrentToolBarStyler->TabAppearance());
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::UpdateQAT() { UpdateLayout(); }

// ---------------------------------------------------------------------------
// What the groups ask

TWinControl* TAdvToolBarPager::PagerActivePage() { return ActivePage(); }

TGroupAppearance* TAdvToolBarPager::PagerTabGroupAppearance(TWinControl* Page) {
  int group = TabGroupOfTab(IndexOfPage(dynamic_cast<TAdvPage*>(Page)));
  if (group < 0) return nullptr;
  TTabGroupItem* item = FTabGroups->Items(group);
  return item->DefaultAppearance() ? FCurrentToolBarStyler->GroupAppearance() : item->GroupAppearance();
}

void TAdvToolBarPager::PagerCompactClosed(TAdvGlowButton* Button) {
  FLastDroppedCompactBtn = Button;
  ClickButtonUnderCursor();
}

void TAdvToolBarPager::ClickButtonUnderCursor() {
  TAdvPage* page = ActivePage();
  if (IsDesigning() || !page || FChangeByKeyPress) {
    FChangeByKeyPress = false;
    FLastDroppedCompactBtn = nullptr;
    return;
  }
  FChangeByKeyPress = false;
  POINT p;
  GetCursorPos(&p);
  HWND wnd = WindowFromPoint(p);
  wchar_t name[64] = {};
  GetClassNameW(wnd, name, 63);
  CharUpperW(name);
  if (String(name) != L"TADVGLOWBUTTON") return;
  TAdvGlowButton* button = page->FindCompactButton(wnd);
  if (!button || button == FLastDroppedCompactBtn) return;
  // The focus handlers may free the button (with its page, the pager or
  // the form): it is clicked only while it lives, as the last act.
  TFreeWatch watch(button);
  button->SetFocus();
  if (watch.Freed()) return;
  button->Invalidate();
  button->InvokeClick();
}

void TAdvToolBarPager::RestoreFocus() {
  if (IsDesigning() || !FFocusCtrlH) return;
  if (HandleAllocated() && (FFocusCtrlH == Handle() || IsChild(Handle(), FFocusCtrlH))) return;
  TCustomForm* form = ParentForm();
  HWND focus = GetFocus();
  if (form && form->HandleAllocated() && focus && IsChild(form->Handle(), focus)) ::SetFocus(FFocusCtrlH);
}

// ---------------------------------------------------------------------------
// Tab glow

void TAdvToolBarPager::StartTabGlow(TAdvPage* Page, int Increment, TGlowState State) {
  // A destroyed pager makes no glow timer: none would free it.
  if (Destroyed()) return;
  if (!Page->FTimer && !FItones && GlowButton::GetGlowInterval() > 0) {
    Page->FTimer = new TTimer(this);
    Page->FTimer->SetInterval(static_cast<unsigned>(GlowButton::GetGlowInterval()));
    Page->FTimer->SetOnTimer([Page](TObject* Sender) { Page->GlowTimerTick(Sender); });
    Page->FTimer->SetEnabled(true);
  }
  Page->FTimeInc = Increment;
  Page->FGlowState = State;
}
