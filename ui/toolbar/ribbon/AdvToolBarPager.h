// TAdvToolBarPager: the ribbon. Docked at the top of its form it shows an
// optional caption bar, a row of tabs (one per page, grouped under
// tab-group strips where wanted) and the active page below them, which
// holds toolbars as ribbon groups. The pager keeps the list of its pages
// (it does not own them), exactly one active page, the fitting of the tabs
// into its width with scrolling when even cut tabs do not fit, and its
// binding to a toolbar styler, through which it paints.
//
// Sources: AdvToolBarPager.cpp (model, pages, life cycle, styler binding,
// scaling), AdvPagerLayout.cpp (rectangles, measuring, fitting and
// scrolling of the tabs), AdvPagerPaint.cpp (caption bar, tab strip, tabs),
// AdvPagerGeometry.cpp (the caption-button, quick-access, MDI, help and
// expand areas, the glass tests and the window region), AdvPagerMouse.cpp
// (hover, presses, double clicks, the caption bar's menu and moves),
// AdvPagerState.cpp (collapsing and expanding), AdvPagerButtons.cpp (the
// caption, MDI, help and expand/collapse buttons and the saved state),
// AdvPagerTones.cpp (colour and Office tones) and AdvPagerWindow.cpp (window
// creation, resizing with the glass region and caption layer, hit test, tab
// hints).
#pragma once

#include <memory>

#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "base/ImgList.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/draw/GdiPlus.h"
#include "ui/draw/GdipPicture.h"
#include "ui/draw/HintInfo.h"
#include "ui/toolbar/bars/ToolBarHosts.h"
#include "ui/toolbar/ribbon/AdvPagerSettings.h"
#include "ui/runtime/ToolBarRuntime.h"
#include "ui/toolbar/stylers/ToolBarStyler.h"

class TAdvPage;
class TAdvPageScrollButton;
class TAdvToolBarOfficeStyler;
class TAdvGlowButton;
class TTabAppearance;
class TShortCutHintWindow;
class TMinimizedRibbonWindow;
class TPagerHints;
class TCaptionLayer;
struct THintInfo;

enum class TCaptionButton { cbClose, cbMinimize, cbMaximize };
using TCaptionButtons = Set<TCaptionButton>;

using TTabChangingEvent = TEvent<void(TObject* Sender, int FromPage, int ToPage, bool& AllowChange)>;
using TTabClickEvent = TEvent<void(TObject* Sender, int Page)>;
using TTabGroupClickEvent = TEvent<void(TObject* Sender, int TabGroup)>;
using TRibbonHideEvent = TEvent<void(TObject* Sender, bool& CanHide)>;

// What the pager asks of an application button among its children (a
// control of the class "TAdvShapeButton"): its key tip and a click.
class IApplicationButtonKeyTip {
 public:
  virtual String AppButtonShortCutHint() = 0;
  virtual void AppButtonKeyTipClick() = 0;

 protected:
  ~IApplicationButtonKeyTip() = default;
};

// A child control of the pager that follows the ribbon: the pager tells it
// the scenic flag and the style code last given to pagers by its styler
// (-1 without an assigned styler), that the pager's form is about to move
// or be sized or was sized, and that a tab was pressed or a typed key tip
// matched. What the control does then is its own.
class IScenicRibbonControl {
 public:
  virtual void ScenicRibbonChanged(bool Scenic, int Style) = 0;
  VANTREL_LAST_ACT virtual void RibbonFormPlaced() { ProgramDoor({dynamic_cast<const TObject*>(this)}); }
  VANTREL_LAST_ACT virtual void RibbonTabActed() { ProgramDoor({dynamic_cast<const TObject*>(this)}); }

 protected:
  ~IScenicRibbonControl() = default;
};

class TAdvToolBarPager : public TCustomControl,
                         public IToolBarStylerPager,
                         public IKelTones,
                         public IToolBarPager {
  VANTREL_CLASS(TAdvToolBarPager)
 public:
  explicit TAdvToolBarPager(TComponent* AOwner);

  // -------------------------------------------------------------------------
  // Pages

  // The page's index, appending it when absent; the pager becomes its
  // parent and places it; a page that is not active stays hidden.
  VANTREL_OWN_FRAME int AddAdvPage(TAdvPage* AdvPage);
  // A new page owned by the pager with that caption.
  int AddAdvPage(const String& PageCaption);
  // Takes the page out; when it was active the next selectable page (or
  // none) becomes active, and the active index always stays a valid page
  // or -1.
  VANTREL_OWN_FRAME void RemoveAdvPage(TAdvPage* AdvPage);
  // Moves a page in the list; the active page stays the same object.
  VANTREL_OWN_FRAME void MoveAdvPage(int CurIndex, int NewIndex);
  int IndexOfPage(TAdvPage* AdvPage) const;
  // Raises "Index out of bounds in list read access" for a bad index.
  TAdvPage* AdvPages(int Index) const;
  int AdvPageCount() const { return FAdvPages->Count(); }
  TAdvPage* ActivePage() const;
  VANTREL_OWN_FRAME void SetActivePage(TAdvPage* Value);
  int ActivePageIndex() const { return FActivePageIndex; }
  // Changes the page (OnChanging may refuse), repaints the tabs and fires
  // OnTabChanged when the index asked for differs from the old one.
  VANTREL_OWN_FRAME void SetActivePageIndex(int Value);
  // Nothing for a bad index or the active one; else OnChanging, the old
  // page hides, the new one shows, OnChange.
  VANTREL_OWN_FRAME void ChangeActivePage(int Index);
  // From CurPage one page on (or back), wrapping, at most count - 1 steps;
  // with CheckTabVisible the first with a visible tab. nullptr for none.
  TAdvPage* FindNextPage(TAdvPage* CurPage, bool GoForward, bool CheckTabVisible) const;
  // The next page with a visible, enabled tab becomes active (wrapping).
  VANTREL_OWN_FRAME void SelectNextPage(bool GoForward);
  bool PageInTabGroup(TAdvPage* AdvPage) const { return PageTabGroupIndex(AdvPage) >= 0; }
  int PageTabGroupIndex(TAdvPage* AdvPage) const;
  int HotPageIndex() const { return FHotPageIndex; }
  void SetHotPageIndex(int Value) { FHotPageIndex = Value; }
  int DownPageIndex() const { return FDownPageIndex; }
  void SetDownPageIndex(int Value) { FDownPageIndex = Value; }

  // -------------------------------------------------------------------------
  // Settings and properties

  TAdvPageCaption* Caption() const { return FCaption; }
  VANTREL_LAST_ACT void SetCaption(TAdvPageCaption* Value) { FCaption->Assign(Value); }
  TATBTabSettings* TabSettings() const { return FTabSettings; }
  VANTREL_LAST_ACT void SetTabSettings(TATBTabSettings* Value) { FTabSettings->Assign(Value); }
  TTabGroups* TabGroups() const { return FTabGroups; }
  VANTREL_LAST_ACT void SetTabGroups(TTabGroups* Value) { FTabGroups->Assign(Value); }
  TATBTabScroller* TabScroller() const { return FTabScroller; }
  TPersistence* Persistence() const { return FPersistence; }
  void SetPersistence(TPersistence* Value) { FPersistence->Assign(Value); }
  TAdvHintInfo* OfficeHint() const { return FOfficeHint; }
  VANTREL_LAST_ACT void SetOfficeHint(TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  TGDIPPicture* OptionPicture() const { return FIOptionPicture; }
  VANTREL_LAST_ACT void SetOptionPicture(TGDIPPicture* Value) { FIOptionPicture->Assign(Value); }
  TGDIPPicture* OptionDisabledPicture() const { return FIOptionDisabledPicture; }
  VANTREL_LAST_ACT void SetOptionDisabledPicture(TGDIPPicture* Value) { FIOptionDisabledPicture->Assign(Value); }
  TGDIPPicture* HelpButtonPicture() const { return FHelpButtonPicture; }
  VANTREL_LAST_ACT void SetHelpButtonPicture(TGDIPPicture* Value) { FHelpButtonPicture->Assign(Value); }
  TGDIPPicture* BrandingPicture() const { return FIBrandingPicture; }
  VANTREL_OWN_FRAME void SetBrandingPicture(TGDIPPicture* Value);

  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value);
  bool AutoMDIButtons() const { return FAutoMDIButtons; }
  // On: the parent form's window procedure is replaced (one pager per
  // process) so that the pager hears the form's moves; off, or the pager
  // freed: the form gets its procedure back.
  VANTREL_OWN_FRAME void SetAutoMDIButtons(bool Value);
  bool CanMove() const { return FCanMove; }
  void SetCanMove(bool Value) { FCanMove = Value; }
  TCaptionButtons CaptionButtons() const { return FCaptionButtons; }
  VANTREL_OWN_FRAME void SetCaptionButtons(TCaptionButtons Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  bool HidePagesOnDblClick() const { return FHidePagesOnDblClick; }
  void SetHidePagesOnDblClick(bool Value) { FHidePagesOnDblClick = Value; }
  bool EnableWheel() const { return FEnableWheel; }
  void SetEnableWheel(bool Value) { FEnableWheel = Value; }
  bool ShowDisabledControlsHint() const { return FShowDisabledControlsHint; }
  void SetShowDisabledControlsHint(bool Value) { FShowDisabledControlsHint = Value; }
  bool ShowHelpButton() const { return FShowHelpButton; }
  VANTREL_OWN_FRAME void SetShowHelpButton(bool Value);
  bool ShowExpandCollapsButton() const { return FShowExpandCollapsButton; }
  VANTREL_OWN_FRAME void SetShowExpandCollapsButton(bool Value);
  bool ShowNonSelectedTabs() const { return FShowNonSelectedTabs; }
  void SetShowNonSelectedTabs(bool Value);
  bool ShowTabHint() const { return FShowTabHint; }
  void SetShowTabHint(bool Value) { FShowTabHint = Value; }
  // "6.5.1.3"; assigning does nothing.
  String Version() const;
  void SetVersion(const String&) {}
  static int GetVersionNr();
  int PageLeftMargin() const { return FPageLeftMargin; }
  // Ignored when negative or unchanged; else every page is placed again.
  VANTREL_OWN_FRAME void SetPageLeftMargin(int Value);
  int PageRightMargin() const { return FPageRightMargin; }
  VANTREL_OWN_FRAME void SetPageRightMargin(int Value);
  // The process-wide scenic flag.
  bool Win7ScenicRibbon() const;
  VANTREL_OWN_FRAME void SetWin7ScenicRibbon(bool Value);
  bool AutoCompactToolBars() const { return FAutoCompactToolBars; }
  // Turned on: every page places and fits its groups again.
  VANTREL_OWN_FRAME void SetAutoCompactToolBars(bool Value);
  bool IsAeroVista() const { return FIsAeroVista; }
  // Called by the ribbon form.
  VANTREL_OWN_FRAME void SetAeroVista(bool Value);
  bool BlockHide() const { return FBlockHide; }
  void SetBlockHide(bool Value) { FBlockHide = Value; }
  int DefTabHeight() const { return FDefTabHeight; }
  int DefTabMargin() const { return FDefTabMargin; }
  bool Expanded() const { return FExpanded; }
  bool MinimizeApp() const { return FMinimizeApp; }
  void SetMinimizeApp(bool Value) { FMinimizeApp = Value; }
  bool NonActiveMouseWheelOnFocus() const { return FNonActiveMouseWheelOnFocus; }
  void SetNonActiveMouseWheelOnFocus(bool Value) { FNonActiveMouseWheelOnFocus = Value; }
  // There is a quick access toolbar, shown as the band below the ribbon.
  bool ShowQATBelow() const;
  // Moves the quick access toolbar below the ribbon or back into the
  // caption; the pager grows or shrinks by its height while it is shown.
  // Ignored without a quick access toolbar.
  VANTREL_OWN_FRAME void SetShowQATBelow(bool Value);
  // The quick access toolbar (in its full-size form) was shown or hidden:
  // the pager grows or shrinks by its height.
  VANTREL_OWN_FRAME void QATVisibleChanged();
  // The quick access toolbar among the children (nullptr for none).
  TWinControl* QuickAccessToolBar() const { return FQuickAccessToolBar; }
  bool Itones() const { return FItones; }
  TGroupStyle GroupStyle() const { return FGroupStyle; }
  bool Office2013() const { return FOffice2013; }
  bool TabRoundEdges() const { return FTabRoundEdges; }
  void SetTabRoundEdges(bool Value) { FTabRoundEdges = Value; }
  void SetShadow(bool Value) { FShadow = Value; }
  void SetShow3D(bool Value) { FShow3D = Value; }
  bool PropertiesLoaded() const { return FPropertiesLoaded; }
  bool MenuFrameShown() const { return FMenuFrameShown; }
  bool HideState() const { return FHideState; }
  // The floating ribbon exists, shows and the ribbon is collapsed.
  bool FloatingRibbonShowing() const;
  TMinimizedRibbonWindow* FloatingRibbonWindow() const { return FMinimizedRibbonWindow; }
  // The caption-only state of a narrow ribbon form: on, the pager keeps
  // only its caption (the quick access toolbar and the application button
  // hidden); off, what it had comes back.
  VANTREL_OWN_FRAME void SetHideState(bool Value);
  // The application button among the children (class "TADVSHAPEBUTTON").
  TControl* FindApplicationButton() const;
  // Control is an application button (its class name, upper-cased, is
  // "TADVSHAPEBUTTON").
  static bool IsApplicationButton(const TControl* Control);
  void SetGlowSpeed(int Speed);
  // The key-tip windows the pager made for its tabs; it owns them.
  TShortCutHintWindow* AddShortCutHintWindow();
  void FreeShortCutHintWindow(TShortCutHintWindow* Window);
  int ShortCutHintWindowCount() const { return FShortCutHintWinList->Count(); }

  // The pager's own appearances: there once a tone set was applied.
  TVistaPageBackground* OwnPageAppearance() const { return FPageAppearance; }
  TTabAppearance* OwnTabAppearance() const { return FTabAppearance; }
  TGlowButtonAppearance* OwnGlowButtonAppearance() const { return FGlowButtonAppearance; }
  TGroupAppearance* OwnGroupAppearance() const { return FGroupAppearance; }
  TCaptionAppearance* OwnCaptionAppearance() const { return FCaptionAppearance; }
  // Copies the styler's page and tab appearances into the pager's own
  // (made when missing).
  VANTREL_OWN_FRAME void UpdateAppearance();

  // -------------------------------------------------------------------------
  // Styler

  TCustomAdvToolBarStyler* ToolBarStyler() const override { return FToolBarStyler; }
  VANTREL_OWN_FRAME void SetToolBarStyler(TCustomAdvToolBarStyler* Value) override;
  // The styler in effect: the assigned one, else the pager's own.
  TCustomAdvToolBarStyler* CurrentToolBarStyler() const { return FCurrentToolBarStyler; }
  TCustomAdvToolBarStyler* InternalToolBarStyler() const { return FInternalToolBarStyler; }
  // The tab appearance tabs are painted and measured with: the pager's own
  // while tones are on and the styler's tab font is the system's, else the
  // styler's.
  TCustomTabAppearance* CurrentTabAppearance() const;
  VANTREL_OWN_FRAME void ApplyStylerChange(int Kind) override;
  VANTREL_OWN_FRAME void ApplyPagerGlass(const TPagerGlass& Glass) override;
  void ClearOfficeTones() override;
  VANTREL_OWN_FRAME void SetOfficeTones(const TOfficeTones& Tones, TGroupStyle GroupStyle) override;
  VANTREL_OWN_FRAME void UpdateQAT() override;
  // The flat look in the tones' colours (AdvPagerTones.cpp).
  VANTREL_OWN_FRAME void SetColorTones(const TColorTones& ATones) override;
  bool Metro() const { return FMetro; }
  VANTREL_OWN_FRAME void SetMetroMode();
  VANTREL_OWN_FRAME void RevertMetroMode();

  // -------------------------------------------------------------------------
  // What the groups on the pages ask of their pager

  TWinControl* PagerControl() override { return this; }
  TCustomAdvToolBarStyler* PagerCurrentStyler() override { return FCurrentToolBarStyler; }
  TCustomAdvToolBarStyler* PagerInternalStyler() override { return FInternalToolBarStyler; }
  bool PagerTonesActive() override { return FItones; }
  TToolBarAppearance* PagerToolBarAppearance() override { return FItones ? FToolBarAppearance.Get() : nullptr; }
  TColor PagerToolBarCaptionTextColor() override { return FToolBarCaptionTextColor; }
  TGlowButtonAppearance* PagerGlowButtonAppearance() override { return FGlowButtonAppearance; }
  bool PagerOffice2013() override { return FOffice2013; }
  bool PagerGlassActive() override { return IsGlassActive(true); }
  TGDIPPicture* PagerOptionPicture() override { return FIOptionPicture; }
  TGDIPPicture* PagerOptionDisabledPicture() override { return FIOptionDisabledPicture; }
  bool PagerShowsDisabledControlsHint() override { return FShowDisabledControlsHint; }
  bool PagerTabRoundEdges() override { return FTabRoundEdges; }
  TWinControl* PagerActivePage() override;
  TGroupAppearance* PagerTabGroupAppearance(TWinControl* Page) override;
  VANTREL_LAST_ACT void PagerCompactClosed(TAdvGlowButton* Button) override;
  void PagerRestoreFocus() override { RestoreFocus(); }
  VANTREL_OWN_FRAME void PagerShowTabKeyTips() override { ShowTabShortCutHints(); }
  VANTREL_OWN_FRAME void PagerHideFloatingRibbon() override;
  VANTREL_LAST_ACT void PagerFocusByKey() override;
  // After a compact window closed: a compact button of the active page under
  // the cursor, other than the one that dropped last, is clicked (unless the
  // window closed for a key).
  VANTREL_LAST_ACT void ClickButtonUnderCursor();
  // The focus goes back to the window that had it when key tips started.
  void RestoreFocus();
  bool ChangeByKeyPress() const { return FChangeByKeyPress; }
  void SetChangeByKeyPress(bool Value) { FChangeByKeyPress = Value; }

  // -------------------------------------------------------------------------
  // Tab layout (AdvPagerLayout.cpp). Rectangles are in client coordinates;
  // (-1, -1, -1, -1) stands for none.

  TRect GetCaptionRect();
  TRect GetTabsArea();
  // Where the tabs go: the row without its start and end margins, ending
  // before the help and expand/collapse buttons.
  TRect GetTabsRect();
  TRect GetTabRect(int Index);
  TRect GetTabRect(TAdvPage* Page) { return GetTabRect(IndexOfPage(Page)); }
  // The tab rectangle cut to the tabs rectangle; none when wholly outside.
  TRect GetVisibleTabRect(int Index);
  TRect GetPageRect();
  VANTREL_LAST_ACT void PlacePage(TAdvPage* Page);
  VANTREL_OWN_FRAME void PlaceAllPages();
  // The strip of tab group Index; Visible and Complete come back False when
  // there is none or it is cut.
  TRect GetTabGroupRect(int Index, bool& Visible, bool& Complete);
  int TabAtPos(int X, int Y);
  int TabGroupOfTab(int Index) const;
  int TabGroupAtPos(int X, int Y);
  int FirstVisibleTab() const;
  int LastVisibleTab() const;
  int CountVisibleTabs(int From, int To) const;
  int TabGroupTabCount(int Group) const;
  void InvalidateTab(int Index);
  void InvalidateTabsArea();
  // 4 pixels between page and pager edge; 0 with tones or on the scenic
  // ribbon.
  int GetPageInset() const;
  static int GetMinTabWidth() { return 24; }
  // The full width of tab Index (0 for a bad index) and its caption part.
  int MeasureTabWidth(int Index, int& ClientWidth);
  void UpdateTabWidth(int Index);
  VANTREL_OWN_FRAME void ResetTabLayout();
  void ComputeTabGroupMargins();
  void FitTabs();
  VANTREL_OWN_FRAME void UpdateLayout();
  void LayoutTabLefts();
  void RelayoutTabs(int From, int To);
  void RelayoutTabs() { RelayoutTabs(0, AdvPageCount() - 1); }
  int GetTabsWidth(int From, int To) const;
  int GetTotalTabsWidth() const { return GetTabsWidth(0, AdvPageCount() - 1); }
  int CountFittingTabs(int From, bool Forward, int& Last);
  VANTREL_OWN_FRAME void ResetTabScroll();
  VANTREL_OWN_FRAME void UpdateTabScrollButtons();
  // The signed number of steps taken.
  VANTREL_OWN_FRAME int ScrollTabs(int N);
  VANTREL_OWN_FRAME void ScrollToTab(int Index);
  void InvalidatePageTop();
  int StartTabIndex() const { return FStartTabIndex; }
  int CurrentTabSpacing() const { return FCurrentTabSpacing; }
  int CurrentTabLeftMargin() const { return FCurrentTabLeftMargin; }
  int CurrentTabRightMargin() const { return FCurrentTabRightMargin; }
  int CurrentGroupTabLeftMargin() const { return FCurrentGroupTabLeftMargin; }
  int CurrentGroupTabRightMargin() const { return FCurrentGroupTabRightMargin; }
  TAdvPageScrollButton* LeftScrollButton() const { return FLeftScrollBtn; }
  TAdvPageScrollButton* RightScrollButton() const { return FRightScrollBtn; }

  // -------------------------------------------------------------------------
  // Areas of the caption bar and the tab row (AdvPagerGeometry.cpp)

  TRect GetCaptionButtonsRect();
  TRect GetQATRect();
  int GetQATHeight();
  TRect GetMDIButtonsRect();
  TRect GetHelpButtonRect();
  TRect GetExpandCollapseButtonRect();

  // Glass: tab glass on, Aero mode, the scenic flag, not designed and not
  // gsWindows8; with CheckMaximized also a parent form that is not
  // maximized (unless the tabs are shaded glass on a maximized form).
  bool IsGlassActive(bool CheckMaximized);
  bool IsMaximizedShadedGlass();
  // The pager's own 3D and shadow flags while tones are on, else the
  // styler's.
  bool GetShow3D() const;
  bool GetShowShadow() const;
  // In Aero mode: the window region without the system caption-button
  // corner.
  void SetAeroRegion();
  void RemoveWindowRegion();

  // -------------------------------------------------------------------------
  // Glass, window and hint reactions (AdvPagerWindow.cpp)

  // The layer over the caption bar on glass: made once in Aero mode outside
  // design time, placed over the caption rectangle, shown while the caption
  // layer is in use (not in the flat mode).
  TCaptionLayer* CaptionLayer() const { return FCaptionLayer; }
  VANTREL_LAST_ACT void CreateCaptionLayer();
  VANTREL_LAST_ACT void PlaceCaptionLayer();
  // In Aero mode the caption layer paints again (its tab-group strips follow
  // the tabs).
  void InvalidateCaptionLayer();
  bool UseCaptionLayer() const { return FUseCaptionLayer; }
  bool RegionSet() const { return FRegionSet; }
  bool TabBackGroundShaded() const { return FTabBackGroundShaded; }
  // Repaints the application button; in Aero mode it takes the colour of
  // the tab background (the pager's own while tones are on).
  void UpdateApplicationButtonColor();
  TColor ApplicationButtonColor() const;

  // -------------------------------------------------------------------------
  // Painting (AdvPagerPaint.cpp)

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  void Invalidate() override;
  // Loads a pager not loaded yet; else rebuilds the caption, help and
  // expand/collapse buttons, fits the tabs again, places the caption layer
  // and repaints.
  VANTREL_OWN_FRAME void Update() override;
  bool ShowTabSeparator(int Index);
  TRect GetCaptionTextRect(TAlignment& Alignment);

  // Tab glow: starts the glow timer of a page (owned by the pager) unless it
  // runs already, with tones off and a glow interval above 0, then sets the
  // page's step and state.
  void StartTabGlow(TAdvPage* Page, int Increment, TGlowState State);

  // -------------------------------------------------------------------------
  // Mouse (AdvPagerMouse.cpp)

  // Clicks counted on the already active tab within the double-click time
  // (-1 right after a click that changed the page).
  int ClickCount() const { return FClickCount; }
  TTimer* DblClickTimer() const { return FDblClickTimer; }
  // The double-click time is over: the count starts again.
  void DblClickTimerTick(TObject* Sender);
  // The point of a press on the caption bar of a maximized form, (-1, -1)
  // otherwise.
  TPoint CaptionClickXY() const { return FCaptionClickXY; }
  bool ChangeActiveTab() const { return FChangeActiveTab; }
  // The window's system menu at a screen point; the chosen command goes to
  // the form. Tests replace the menu's tracking (nullptr: the real one).
  using TSystemMenuTracker = std::function<UINT(HMENU Menu, int X, int Y, HWND Owner)>;
  static void SetSystemMenuTracker(TSystemMenuTracker Tracker);

  // -------------------------------------------------------------------------
  // Key tips (AdvPagerKeys.cpp)

  // The tab key tips, those of the quick access toolbar and the
  // application button's.
  VANTREL_OWN_FRAME void ShowShortCutHint() { ShowTabShortCutHints(); }
  // Every key tip of the pager, its pages' groups included.
  VANTREL_OWN_FRAME void HideShortCutHint() { HideTabShortCutHints(true); }
  VANTREL_OWN_FRAME void ShowTabShortCutHints();
  VANTREL_OWN_FRAME void HideTabShortCutHints(bool AlsoGroups);
  bool TabShortCutHintShowing() const { return FTabShortCutHintShowing; }
  const String& TabShortCutChars() const { return FTabShortCutChars; }
  // The ALT watch: started by ALT or F10 pressed alone, it opens the tab key
  // tips when the key is released alone or ALT was held for the key-tip
  // delay.
  TTimer* ShortCutTimer() const { return FShortCutTimer; }
  VANTREL_OWN_FRAME void ShortCutTimerTick(TObject* Sender);
  bool IgnoreALT() const { return FIgnoreALT; }
  // One step back or on to a page with an enabled, visible tab; no wrap.
  VANTREL_OWN_FRAME void PrevActivePage();
  VANTREL_OWN_FRAME void NextActivePage();
  // The thread's key watch (one hook per process, serving every pager
  // loaded): ALT and F10 start key tips, ALT+letter selects the tab with
  // that accelerator and the wheel over the tabs steps through them, each
  // for the pager on the form the message is for; CTRL+F1 collapses or
  // expands the first pager loaded (HookPager, while it lives).
  static TAdvToolBarPager* HookPager();
  // A message the thread retrieves; true: a pager took it.
  VANTREL_LAST_ACT static bool HookMessage(MSG& Msg);
  // How many times the hook has looked for the pager a message is for (it
  // looks only for keys, system characters and the wheel).
  static int HookPagerLookups();
  VANTREL_OWN_FRAME void HandleHookKeyDown(WORD Key);
  // A message its form handled (the pager stands in the form's message
  // chain while it has a window on the form, from loading on): a resize, a
  // move, a press on the form, minimize or maximize hide every key tip; a
  // coming change of position or size and a resize are told to the
  // children following the ribbon.
  VANTREL_OWN_FRAME void FormMessage(const TMessage& Message);
  // A message for a window of the pager's form; true: the pager took it.
  VANTREL_OWN_FRAME bool HookPagerMessage(MSG& Msg);
  // The window is the pager's form or lies in it.
  bool ContainsWindow(HWND Wnd) const;

  // -------------------------------------------------------------------------
  // Collapse and expand (AdvPagerState.cpp)

  VANTREL_OWN_FRAME void Collaps() { SetExpanded(false); }
  VANTREL_OWN_FRAME void Expand() { SetExpanded(true); }
  VANTREL_OWN_FRAME void SetExpanded(bool Value);
  // The active page in a window of its own under the tabs of the collapsed
  // ribbon (nothing without an active page). False when a handler freed
  // the pager meanwhile.
  VANTREL_OWN_FRAME bool CreateFloatingRibbon();
  VANTREL_OWN_FRAME void ShowFloatingRibbon();
  // Asks OnFloatingRibbonHide; when it allows, the window goes.
  VANTREL_OWN_FRAME void HideFloatingRibbon();
  // The page takes its groups back, the window is freed.
  VANTREL_LAST_ACT void DestroyFloatingRibbon();
  // OnFloatingRibbonHide's answer (true without a handler), asked with
  // Sender: the pager when it hides the window, the window when it hides
  // itself. While the handler runs it is not asked again: the answer is
  // then no.
  bool AskFloatingRibbonHide(TObject* Sender);
  // The page whose groups the floating ribbon shows (nullptr for none).
  TAdvPage* FloatingRibbonSource() const;
  static TAdvPage* FloatingRibbonSourceOf(TMinimizedRibbonWindow* Window);

  // -------------------------------------------------------------------------
  // The pager's own buttons and its saved state (AdvPagerButtons.cpp): the
  // caption buttons standing in for the form's (hidden in Aero mode), the
  // active MDI child's buttons while it is maximized, the help button and
  // the expand/collapse button. All are transparent glow buttons without
  // text, styled like the styler's glow buttons (the pager's own look while
  // tones are on); a missing one is nullptr.

  TPagerHints* Hints() const { return FHints; }
  VANTREL_LAST_ACT void SetHints(TPagerHints* Value);
  TAdvGlowButton* CaptionCloseButton() const { return FCaptionCloseBtn; }
  TAdvGlowButton* CaptionMinButton() const { return FCaptionMinBtn; }
  TAdvGlowButton* CaptionMaxButton() const { return FCaptionMaxBtn; }
  TAdvGlowButton* MDICloseButton() const { return FMDICloseBtn; }
  TAdvGlowButton* MDIMinButton() const { return FMDIMinBtn; }
  TAdvGlowButton* MDIMaxButton() const { return FMDIMaxBtn; }
  TAdvGlowButton* HelpButton() const { return FHelpBtn; }
  TAdvGlowButton* ExpandCollapsButton() const { return FExpCollapsBtn; }
  bool MDIButtonsVisible() const { return FMDIButtonsVisible; }
  // Made, styled, placed, shown or freed as the settings say; with
  // RefreshPictures the glyphs are drawn again in the styler's colours.
  VANTREL_OWN_FRAME void UpdateCaptionButtons(bool RefreshPictures);
  VANTREL_OWN_FRAME void UpdateMDIButtons(bool RefreshPictures);
  // The active MDI child's maximized state changed: the MDI, help and
  // expand/collapse buttons follow.
  VANTREL_OWN_FRAME void CheckMDIChild();
  // The parent form's window state changed since the last paint (by any
  // way: the system menu, a double click on a caption, the taskbar, code):
  // the caption buttons are made again, so that the maximize button shows
  // the restore glyph whenever the form is not normal.
  VANTREL_OWN_FRAME void CheckFormWindowState();
  VANTREL_OWN_FRAME void UpdateHelpButton();
  VANTREL_OWN_FRAME void UpdateExpandCollapseButton();
  // Up while expanded, down while collapsed, a pin while the floating
  // ribbon shows.
  void UpdateExpandCollapseButtonPicture();
  VANTREL_LAST_ACT void SetCloseButtonHotColors(TAdvGlowButton* Button);
  // One of the pager's own glow buttons in the tone set's look (nothing
  // without a tone set).
  VANTREL_LAST_ACT void ApplyGlowAppearance(TAdvGlowButton* Button);
  // "Minimized" and "ShowQATBelow" in the layout store, while Persistence
  // is enabled with a key and a section. LoadState answers false when a
  // handler it ran (OnCollaps) freed the pager.
  void SaveState();
  VANTREL_OWN_FRAME bool LoadState();

  // A styled popup menu (TAdvPopupMenu) takes the current styler's menu
  // styler, and takes it again whenever the styler changes.
  void SetPopupMenu(TComponent* Value);
  VANTREL_LAST_ACT void Dispatch(TMessage& Message) override;
  VANTREL_OWN_FRAME void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  VANTREL_OWN_FRAME void SetParent(TWinControl* AParent) override;
  VANTREL_OWN_FRAME void ChangeScale(int M, int D) override;
  VANTREL_FRAME_ONLY void Loaded() override;
  VANTREL_OWN_FRAME void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnCloseButtonClick;
  TNotifyEvent OnMinButtonClick;
  TNotifyEvent OnMaxButtonClick;
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TTabClickEvent OnTabClick;
  TTabClickEvent OnTabDblClick;
  TTabGroupClickEvent OnTabGroupClick;
  TNotifyEvent OnExpand;
  TNotifyEvent OnCollaps;
  TRibbonHideEvent OnFloatingRibbonHide;
  TNotifyEvent OnHelpClick;
  TNotifyEvent OnTabChanged;

 protected:
  void Destroy() override;
  VANTREL_OWN_FRAME void Paint() override;
  VANTREL_FRAME_ONLY void AlignControls(TControl* AControl, TRect& Rect) override;
  VANTREL_FRAME_ONLY void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  VANTREL_FRAME_ONLY void MouseMove(TShiftState Shift, int X, int Y) override;
  VANTREL_FRAME_ONLY void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  VANTREL_OWN_FRAME void CreateWnd() override;
  VANTREL_OWN_FRAME void Resize() override;

 private:
  friend class TAdvPage;
  friend class TAdvToolBarForm;
  // Window parts (AdvPagerWindow.cpp).
  void CaptionLayerTextPaint(TObject* Sender, String& Text, TRect& TxtR, TAlignment& Algn);
  bool TransparentAt(int X, int Y) const;
  void TabHintShow(THintInfo& Info);
  VANTREL_OWN_FRAME void TellScenicControls();
  // Tell runs for every child control following the ribbon.
  VANTREL_OWN_FRAME void TellRibbonChildren(const std::function<void(IScenicRibbonControl*)>& Tell);
  VANTREL_OWN_FRAME void AddDefaultPages();
  TCustomTabAppearance* TabAppearanceFor(int Index, bool& Own) const;
  void DoTabChanged();
  VANTREL_OWN_FRAME void TabSettingsChanged(TObject* Sender);
  VANTREL_OWN_FRAME void TabGlassChanged(TObject* Sender);
  VANTREL_OWN_FRAME void CaptionChanged(TObject* Sender);
  VANTREL_OWN_FRAME void InvalidateAndNudgeForm(TObject* Sender);
  void OptionPictureChanged(TObject* Sender);
  VANTREL_LAST_ACT void SyncCaptionHeight();
  TCustomForm* ParentForm() const;
  bool ParentIsRibbonForm() const;
  void UnsubclassMDIForm();
  VANTREL_OWN_FRAME void InitDPIFromForm();
  // The tabs rectangle before the help and expand/collapse buttons take
  // their room (the MDI buttons follow its right edge).
  TRect GetTabsRowRect();
  // ChangeScale's work on an expanded ribbon.
  VANTREL_OWN_FRAME void RescaleExpanded(int M, int D);
  // Runs Step for each page of the list as it is now, as that page's own
  // frame: a page that an earlier step freed or took away is passed over.
  VANTREL_FRAME_ONLY void ForEachPage(const std::function<void(TAdvPage*)>& Step);
  // Each page's groups at the new scale (ForEachPage).
  VANTREL_FRAME_ONLY void ScalePagesGroups();
  // The rescale's steps between undoing the tab height's old factor and
  // giving it the new one, as one run of the tab settings: they tell
  // their change once, at the end. Runs only as the pager's frame
  // (ChangeScale's).
  VANTREL_FRAME_ONLY void RescaleTabs();
  // On glass, the ribbon form's glass frame for the caption (and the tabs
  // on glass) at the current scale.
  VANTREL_LAST_ACT void ExtendFormGlass();
  // With a styler of the XP, Whidbey, Vista or a later look, the
  // application button is as high as a tab (DefTabHeight).
  VANTREL_LAST_ACT void SizeApplicationButton();
  // Painting parts.
  // The caption text's box: after the indent, the quick access toolbar and
  // the tab-group strips (Groups: there are some).
  TRect CaptionTextBox(bool& Groups);
  void DrawCaptionBar();
  void DrawCaptionBarFlat();
  void DrawTabsBackground();
  void DrawTabGroupStrips();
  // The caption text, tab-group strips and group captions on glass, drawn
  // into Layer (the caption layer) or, without it, into the pager's caption
  // rectangle.
  void DrawGlassCaptionText(TCustomControl* Layer);
  // Where the image of a tab group's caption goes in its strip F (the text
  // box starting at Left): its left edge, the list, and whether it is
  // drawn greyed; false when the group shows no image.
  bool TabGroupImagePlace(TTabGroupItem* Item, TFont* Font, const TRect& F, int Left, int& X,
                          TCustomImageList*& List, bool& Greyed);
  void DrawTab(int Index);
  void DrawPageShadow();
  void DrawBackGroundPicture();
  void FillTabBackground(TCanvas* Canvas, const TRect& R);
  // Layout parts.
  void ShrinkTabs(int Avail);
  void GrowTabs(int Avail);
  int CutWidth(bool Grouped) const;
  VANTREL_LAST_ACT void UpdateScrollButton(TAdvPageScrollButton*& Button, bool Show, bool Left);
  void MakeOwnAppearances();
  VANTREL_OWN_FRAME void AfterTonesSet();
  // Sets the own toolbar appearance from a tone; runs only as the pager's
  // frame (the tones' setters).
  VANTREL_FRAME_ONLY void ToneToolBarAppearance(TColor Color, TColor Border);
  // Mouse parts.
  bool CaptionMenuHit(int X, int Y, bool GroupsBlock);
  void TrackSystemMenu(int X, int Y, HWND Owner);
  // The system moves the form (a maximized form as wide as its work area
  // stays); RememberClick keeps the point of a press on a maximized form in
  // Office tones, from which a drag restores it.
  bool MoveFormFromCaption(int X, int Y, TCustomForm* Form, bool RememberClick);
  // What the caption layer hears on glass, at the pager's coordinates: a
  // right press opens the system menu (not on a tab-group strip), a left
  // press moves the form, a release of any button selects a tab group, a
  // double click restores or maximizes the form through the system.
  VANTREL_OWN_FRAME void CaptionLayerMouseDown(TMouseButton Button, int X, int Y);
  VANTREL_OWN_FRAME void CaptionLayerMouseUp(TMouseButton Button, int X, int Y);
  VANTREL_OWN_FRAME void CaptionLayerDblClick(int X, int Y);
  void FadeOutHotTab();
  void ReleaseDownTab();
  VANTREL_OWN_FRAME void SelectTabGroup(int Group);
  VANTREL_OWN_FRAME void LButtonDblClick(int X, int Y);
  void PagerMouseLeave();
  // The application button among the children (if any) hears Msg, or is
  // sent it through its window.
  VANTREL_LAST_ACT void TellApplicationButton(UINT Msg, WPARAM WParam, LPARAM LParam);
  void SendToApplicationButton(UINT Msg, WPARAM WParam, LPARAM LParam);
  void InvalidateActivePage();
  // The assigned styler's glass flags and menu styler, taken again.
  VANTREL_LAST_ACT void FollowStylerGlassAndMenu();
  // Key parts.
  void InstallGetMessageHook();
  void RemoveGetMessageHook();
  void SubclassParentForm();
  void UnsubclassParentForm();
  VANTREL_OWN_FRAME bool StartKeyTipWatch(WORD Key);
  VANTREL_OWN_FRAME void OpenTabShortCutHints();
  // Types Key into the tab key tips; False when what a matched tip ran
  // freed the pager.
  VANTREL_OWN_FRAME bool TypeShortCutKey(WORD Key);
  // The ALT+letter of a tab's caption and the wheel over the tabs: the
  // message is taken (made WM_NULL) before the page changes; true when the
  // pager took it.
  VANTREL_OWN_FRAME bool SelectByAccelerator(MSG& Msg);
  VANTREL_OWN_FRAME bool WheelOverTabs(MSG& Msg);
  VANTREL_LAST_ACT void FocusFirstGroup(TAdvPage* Page);
  // The application button's key tip matched against Typed, unless a tip
  // acted already: its click, or its tip kept or hidden.
  VANTREL_OWN_FRAME void TypeApplicationButtonKeyTip(const String& Typed, bool& Handled, bool& Acted, int& Visible);
  VANTREL_OWN_FRAME void KeyDown(WORD& Key, TShiftState Shift) override;
  // Own-button parts.
  TAdvGlowButton* MakeOwnButton(int Size, const String& Hint, TNotifyEvent Click);
  VANTREL_LAST_ACT void StyleOwnButton(TAdvGlowButton* Button);
  VANTREL_OWN_FRAME void RestyleOwnButtons(int Kind);
  VANTREL_OWN_FRAME void UpdateOwnButtons(bool RefreshPictures);
  // UpdateCaptionButtons' work, with its guard set; runs only as the
  // pager's frame.
  VANTREL_FRAME_ONLY void RebuildCaptionButtons(bool RefreshPictures);
  // The colour the caption glyphs are drawn in now: the styler's
  // system-button colour, or the tabs' text colour in the tones.
  TColor CaptionGlyphColor();
  VANTREL_LAST_ACT void HintsChanged(TObject* Sender);
  VANTREL_LAST_ACT void CaptionCloseClick(TObject* Sender);
  VANTREL_LAST_ACT void CaptionMinClick(TObject* Sender);
  VANTREL_OWN_FRAME void CaptionMaxClick(TObject* Sender);
  VANTREL_OWN_FRAME void MDICloseClick(TObject* Sender);
  void MDIMinClick(TObject* Sender);
  VANTREL_OWN_FRAME void MDIMaxClick(TObject* Sender);
  VANTREL_OWN_FRAME void ExpandCollapseBtnMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

  TCustomAdvToolBarStyler* FInternalToolBarStyler = nullptr;  // owned as a component
  TCustomAdvToolBarStyler* FToolBarStyler = nullptr;
  TCustomAdvToolBarStyler* FCurrentToolBarStyler = nullptr;
  TAdvToolBarOfficeStyler* FOfficeToolBarStyler = nullptr;  // owned as a component
  TOwned<TDbgList> FAdvPages;
  bool FPropertiesLoaded = false;
  bool FShowNonSelectedTabs = false;
  TOwned<TATBTabSettings> FTabSettings;
  TOwned<TAdvPageCaption> FCaption;
  TOwned<TATBTabScroller> FTabScroller;
  int FActivePageIndex = -1;
  int FHotPageIndex = -1;
  int FDownPageIndex = -1;
  int FOldHotPageIndex = -1;
  int FHintPageIndex = -1;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  bool FShowTabHint = false;
  TOwned<TTabGroups> FTabGroups;
  bool FCanMove = true;
  TCaptionButtons FCaptionButtons{TCaptionButton::cbClose, TCaptionButton::cbMinimize, TCaptionButton::cbMaximize};
  TOwned<TAdvHintInfo> FOfficeHint;
  TAntiAlias FAntiAlias = TAntiAlias::aaClearType;
  int FPageRightMargin = 0;
  int FPageLeftMargin = 0;
  TOwned<TGDIPPicture> FIOptionPicture;
  TOwned<TGDIPPicture> FIOptionDisabledPicture;
  TOwned<TGDIPPicture> FHelpButtonPicture;
  TOwned<TGDIPPicture> FIBrandingPicture;
  bool FAutoMDIButtons = false;
  bool FMDIButtonsVisible = false;
  int FMDIButtonsWidth = 16;
  int FMDIButtonsSpace = 2;
  bool FExpanded = true;
  int FExpandedHeight = 0;
  TWindowState FFormWindowState = TWindowState::wsNormal;
  int FCurrentTabSpacing = 4;
  int FCurrentTabLeftMargin = 4;
  int FCurrentTabRightMargin = 4;
  int FCurrentGroupTabLeftMargin = 4;
  int FCurrentGroupTabRightMargin = 4;
  TAdvPageScrollButton* FLeftScrollBtn = nullptr;   // owned as components
  TAdvPageScrollButton* FRightScrollBtn = nullptr;
  int FStartTabIndex = 0;
  TWinControl* FQuickAccessToolBar = nullptr;
  bool FShowQATBelow = false;
  bool FEnableWheel = true;
  TOwned<TPersistence> FPersistence;
  bool FHideState = false;
  TMinimizedRibbonWindow* FMinimizedRibbonWindow = nullptr;  // owned as a component
  bool FAskingRibbonHide = false;
  int FOldHeight = 0;
  // Visibility (0 or 1) before the caption-only state; -1: not recorded.
  int FQATOldVisible = -1;
  int FShapeBtnOldVisible = -1;
  bool FNonActiveMouseWheelOnFocus = false;
  bool FHidePagesOnDblClick = true;
  bool FIsAeroVista = false;
  bool FFirstRun = true;
  bool FRegionSet = false;
  bool FMinimizeApp = true;
  bool FShowHelpButton = true;
  bool FShowExpandCollapsButton = false;
  bool FTabBackGroundShaded = false;
  bool FIsWin7 = false;
  bool FIsWin8 = false;
  bool FIsWin10 = false;
  bool FUseCaptionLayer = true;
  TCaptionLayer* FCaptionLayer = nullptr;  // owned as a component
  // Newly placed in a designer (not read from a stream).
  bool FDesignTime = false;
  bool FAutoCompactToolBars = true;
  bool FShowDisabledControlsHint = false;
  bool FTabRoundEdges = true;
  bool FShadow = true;
  bool FShow3D = true;
  bool FItones = false;
  bool FMetro = false;
  bool FOffice2013 = false;
  TGroupStyle FGroupStyle = TGroupStyle::gsClassic;
  TOwned<TVistaPageBackground> FPageAppearance;
  TOwned<TTabAppearance> FTabAppearance;
  TOwned<TGlowButtonAppearance> FGlowButtonAppearance;
  TOwned<TGlowButtonAppearance> FPageGlowButtonAppearance;
  TOwned<TToolBarAppearance> FToolBarAppearance;
  TColor FToolBarCaptionTextColor = clNone;
  bool FItonesBeingSet = false;
  bool FOldAeroVista = false;
  TOwned<TCaptionAppearance> FCaptionAppearance;
  TOwned<TGroupAppearance> FGroupAppearance;
  bool FMenuFrameShown = false;
  int FUpdateCount = 0;
  int FDesignedHeight = 149;
  bool FBlockHide = false;
  int FDefTabHeight = 26;
  int FDefTabMargin = 60;
  // The factor the tab height was last scaled with.
  float FTabScaleFactor = 1.0f;
  bool FChangeByKeyPress = false;
  TAdvGlowButton* FLastDroppedCompactBtn = nullptr;
  TOwned<TDbgList> FShortCutHintWinList;
  HWND FFocusCtrlH = nullptr;
  bool FTabShortCutHintShowing = false;
  String FTabShortCutChars;
  TTimer* FShortCutTimer = nullptr;  // owned as a component
  unsigned FShortCutDelay = 0;
  bool FOnlyALT = false;
  bool FALTDown = false;
  bool FIgnoreALT = false;
  bool FSwallowKeyUp = false;
  int FClickCount = 0;
  TTimer* FDblClickTimer = nullptr;  // owned as a component
  TPoint FCaptionClickXY{-1, -1};
  bool FChangeActiveTab = false;
  // The own buttons (owned as components).
  TOwned<TPagerHints> FHints;
  // Set while the pager stands in its form's message chain.
  std::shared_ptr<TAdvToolBarPager*> FFormProcLink;
  TAdvGlowButton* FCaptionCloseBtn = nullptr;
  TAdvGlowButton* FCaptionMinBtn = nullptr;
  TAdvGlowButton* FCaptionMaxBtn = nullptr;
  int FOldCapRightIndent = 0;
  bool FUpdatingCaptionButtons = false;
  // The colours the caption glyph pictures were drawn in (normal, hot).
  TColor FCaptionGlyphDrawn = clNone, FCaptionGlyphHotDrawn = clNone;
  TAdvGlowButton* FMDICloseBtn = nullptr;
  TAdvGlowButton* FMDIMinBtn = nullptr;
  TAdvGlowButton* FMDIMaxBtn = nullptr;
  TCustomForm* FMDIChildForm = nullptr;
  TImageList* FMDIBtnImages = nullptr;
  TAdvGlowButton* FHelpBtn = nullptr;
  TAdvGlowButton* FExpCollapsBtn = nullptr;
};
