// TAdvPage: one page of the ribbon. It holds toolbars as ribbon groups,
// lines them up from the left, fits them into its width (shrinking the
// layouts of their glow buttons step by step, then turning whole groups
// compact, and undoing both as room comes back), scrolls them with two
// buttons when even the compact groups do not fit, and paints its
// background from the styler's page colours or its tab group's. It also
// carries the data of its tab (caption, image, key tip, glow levels) that
// the pager lays out and paints.
//
// Sources: AdvPage.cpp (list of groups, fitting, scrolling, key tips,
// parenting, clone) and AdvPagePaint.cpp (background and tab glow).
#pragma once

#include "base/ExtCtrls.h"
#include "ui/controls/buttons/ShortCutHint.h"
#include "ui/draw/HintInfo.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"

class TAdvToolBar;
class TAdvCustomToolBar;
class TAdvGlowButton;

class TAdvPage : public TCustomControl, public IToolBarPage {
  VANTREL_CLASS(TAdvPage)
 public:
  explicit TAdvPage(TComponent* AOwner);

  // -------------------------------------------------------------------------
  // Tab data

  const String& Caption() const { return FCaption; }
  VANTREL_OWN_FRAME void SetCaption(const String& Value);
  const String& WideCaption() const { return FWideCaption; }
  VANTREL_OWN_FRAME void SetWideCaption(const String& Value);
  // The caption shown: Caption, else WideCaption.
  const String& TabText() const { return FCaption.empty() ? FWideCaption : FCaption; }
  int ImageIndex() const { return FImageIndex; }
  VANTREL_LAST_ACT void SetImageIndex(int Value);
  const String& TabHint() const { return FTabHint; }
  void SetTabHint(const String& Value) { FTabHint = Value; }
  bool TabVisible() const { return FTabVisible; }
  VANTREL_OWN_FRAME void SetTabVisible(bool Value);
  bool TabEnabled() const { return FTabEnabled; }
  void SetTabEnabled(bool Value);
  TAdvHintInfo* OfficeHint() const { return FOfficeHint; }
  VANTREL_LAST_ACT void SetOfficeHint(TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  const String& ShortCutHint() const { return FShortCutHintText; }
  void SetShortCutHint(const String& Value) { FShortCutHintText = Value; }
  TShortCutHintPos ShortCutHintPos() const { return FShortCutHintPos; }
  void SetShortCutHintPos(TShortCutHintPos Value) { FShortCutHintPos = Value; }
  // The page's index in its pager; -1 without one.
  int PageIndex() const;
  // Moves the page to Value in its pager's list (nothing for a bad index).
  VANTREL_LAST_ACT void SetPageIndex(int Value);

  TAdvToolBarPager* AdvToolBarPager() const { return FAdvToolBarPager; }
  // Leaves the old pager's list and joins the new one as its child.
  VANTREL_OWN_FRAME void SetAdvToolBarPager(TAdvToolBarPager* Value);

  // Written and read by the pager's tab layout.
  int TabLeft() const { return FTabLeft; }
  void SetTabLeft(int X) { FTabLeft = X; }
  int TabClientWidth() const { return FTabClientWidth; }
  void SetTabClientWidth(int Value) { FTabClientWidth = Value; }
  int TabRealClientWidth() const { return FTabRealClientWidth; }
  void SetTabRealClientWidth(int Value) { FTabRealClientWidth = Value; }
  // The full tab width: the fitted caption part and the pager's current
  // margins (a grouped tab: the group tab margins and twice its group's
  // extra margin).
  int GetTabWidth() const;
  bool IsInTabGroup() const;
  int GetPageInset() const;

  // The tab's glow, stepped by GlowTimerTick (AdvPagePaint.cpp).
  TTimer* GlowTimer() const { return FTimer; }
  int TimeInc() const { return FTimeInc; }
  int StepHover() const { return FStepHover; }
  int StepPush() const { return FStepPush; }
  TGlowState GlowState() const { return FGlowState; }
  void GlowTimerTick(TObject* Sender);
  // Ends the glow at once: the pager's timer for this page goes.
  void StopTabGlow();

  // -------------------------------------------------------------------------
  // Groups

  bool AutoPosition() const { return FAutoPosition; }
  VANTREL_OWN_FRAME void SetAutoPosition(bool Value);
  // nullptr for an index outside the list.
  TAdvToolBar* AdvToolBars(int Index) const;
  int AdvToolBarCount() const { return FAdvToolBars->Count(); }
  // A new group "Untitled", 120 x 26, caption at the bottom and centred.
  TAdvToolBar* CreateAdvToolBar();
  // The group's index, -1 for nullptr, while cloning or when listed.
  int AddAdvToolBar(TAdvToolBar* ToolBar);
  VANTREL_LAST_ACT void RemoveAdvToolBar(TAdvToolBar* ToolBar);
  VANTREL_OWN_FRAME void InsertAdvToolBar(int Index, TAdvToolBar* ToolBar);
  VANTREL_OWN_FRAME void MoveAdvToolBar(int CurIndex, int NewIndex);
  int IndexOfAdvToolBar(TAdvToolBar* ToolBar) const;
  TAdvToolBar* GetFirstToolBar(bool VisibleOnly) const;
  int GetVisibleToolBarCount() const;
  // The compact button of a compact group whose window is Handle.
  TAdvGlowButton* FindCompactButton(HWND Handle) const;
  VANTREL_OWN_FRAME void HideCompactWindowOfAdvToolBars();
  void InvalidateToolBars();
  VANTREL_OWN_FRAME void ApplyColorTones();
  VANTREL_OWN_FRAME void ClearColorTones();
  // Groups that follow their parent's styler take the pager's again.
  VANTREL_OWN_FRAME void ReapplyParentStylers();
  // Rescaling: before it, the groups stop following their parent's font and
  // keep the page's size; after it, they take the scaled caption height and
  // compact width, and compact groups are whole again.
  VANTREL_OWN_FRAME void PrepareGroupsForScale();
  VANTREL_OWN_FRAME void ScaleGroups();
  VANTREL_OWN_FRAME void ExpandCompactGroups();

  // Layout of the groups: left to right from 3 (AutoPosition), and fitting
  // them to the width (only while the pager's AutoCompactToolBars is on).
  VANTREL_OWN_FRAME void PositionToolBars();
  VANTREL_OWN_FRAME void ShrinkToolBars();
  VANTREL_OWN_FRAME void GrowToolBars();
  VANTREL_OWN_FRAME void UpdateAllToolBars();
  void BeginUpdate();
  VANTREL_OWN_FRAME void EndUpdate();

  // -------------------------------------------------------------------------
  // Scrolling of the groups, when every visible group is compact and they
  // still do not fit.

  VANTREL_OWN_FRAME void UpdateScrollButtons();
  VANTREL_OWN_FRAME void ResetToolBarScroll();
  // The signed number of steps taken.
  VANTREL_OWN_FRAME int ScrollToolBars(int Steps);
  VANTREL_OWN_FRAME void ScrollToToolBar(int Index);
  int CountFittingToolBars(int Index, bool Forward) const;
  bool AllVisibleToolBarsCompact() const;
  void InvalidateScrollButtons();
  TATBTabScroller* ToolBarScroller() const { return FToolBarScroller; }
  int LeftATBIndex() const { return FLeftATBIndex; }
  TAdvPageScrollButton* LeftScrollButton() const { return FLeftScrollBtn; }
  TAdvPageScrollButton* RightScrollButton() const { return FRightScrollBtn; }

  // -------------------------------------------------------------------------
  // Key tips

  // The key tip of the tab (not for a hidden or disabled tab).
  void ShowShortCutHint();
  void HideShortCutHint();
  TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHint; }
  // The key tips of the groups; typed text goes to the groups until one
  // takes it (a key nobody knows, even in part, beeps and ends the mode).
  VANTREL_OWN_FRAME void ShowShortCutHints();
  void HideShortCutHints();
  VANTREL_OWN_FRAME bool HandleShortCutHintKey(const String& Text);
  bool ToolBarShortCutShowing() const { return FToolBarShortCutShowing; }
  String& ShortCutChars() { return FShortCutChars; }

  // -------------------------------------------------------------------------
  // The copy shown by the floating ribbon, which borrows the groups.

  VANTREL_OWN_FRAME TAdvPage* CreateClone(TWinControl* Window);
  // On a page: its copy gives the groups back and is freed (nothing on a
  // copy).
  VANTREL_OWN_FRAME void DestroyClone();
  TAdvPage* SelfClone() const { return FSelfClone; }
  // The page is the floating ribbon's copy of another.
  bool IsClone() const { return FIsClone; }

  // What its groups ask of the page.
  TWinControl* PageControl() override { return this; }
  IToolBarPager* PageParentPager() override;
  IToolBarPager* PageMinimizedWindowPager() override;
  IToolBarPage* PageCloneSource() override;
  int PageGroupCount() override { return AdvToolBarCount(); }
  int PageGroupIndex(TAdvCustomToolBar* Group) override;
  VANTREL_OWN_FRAME void PageMoveGroup(TAdvCustomToolBar* Group, int Index) override;
  VANTREL_OWN_FRAME void PageGroupsChanged() override { UpdateAllToolBars(); }
  bool PageGroupKeyTipsShowing() override { return FToolBarShortCutShowing; }
  VANTREL_OWN_FRAME bool PageTypeKeyTipChar(wchar_t Ch) override;
  void PageHideGroupKeyTips() override { HideShortCutHints(); }
  bool PageTabKeyTipShown() override { return FShortCutHint != nullptr; }
  String PageAddTypedKeyTipChar(wchar_t Ch) override;
  VANTREL_OWN_FRAME void PageShowGroupKeyTips() override { ShowShortCutHints(); }
  bool PageHoldWindowHide(bool& WasOn) override;
  void PageRestoreWindowHide(bool WasOn) override;

  void Dispatch(TMessage& Message) override;
  VANTREL_OWN_FRAME void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  VANTREL_OWN_FRAME void SetParent(TWinControl* AParent) override;
  VANTREL_FRAME_ONLY void Loaded() override;

 protected:
  void Destroy() override;
  VANTREL_OWN_FRAME void Paint() override;
  VANTREL_FRAME_ONLY void AlignControls(TControl* AControl, TRect& Rect) override;
  VANTREL_FRAME_ONLY void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  friend class TAdvToolBarPager;
  // Runs Step for each group of the list as it is now (from the last with
  // Backward), as the page's own frame and each step as the group's: a
  // group that an earlier step freed or took away is passed over, and a
  // page freed meanwhile ends the walk.
  VANTREL_OWN_FRAME void ForEachGroup(bool Backward, const std::function<void(TAdvToolBar*)>& Step);
  // The toolbar children ordered by Left (equal Left keeps child order):
  // all of them, or the visible ones (all at design time).
  void CollectAllToolBarsByLeft(TDbgList* List) const;
  void CollectToolBarsByLeft(TDbgList* List) const;
  int FreeWidth(TDbgList* Ordered) const;
  bool Eligible(TAdvToolBar* ToolBar) const;
  // The fitting's choices among the ordered groups: the first compact group
  // that may be expanded; the rightmost group that may turn compact; the
  // shrink step to take (a large-to-label step before a label-to-glyph one,
  // the smallest gain of a kind, on equal gains the rightmost; KeepLarger
  // also takes a smaller gain while the taken one does not cover Needed);
  // the grow step (glyph-to-label before label-to-large, the largest cost of
  // a kind; costs at or above Below left out when Below is above 0).
  TAdvToolBar* FirstAutoCompactGroup(TDbgList* Ordered) const;
  TAdvToolBar* RightmostCompactable(TDbgList* Ordered) const;
  // The steps are measured as each group's own frame; Stale comes back true
  // (and nothing is taken) when a group went meanwhile. Both run only as
  // the page's frame (the fitting's).
  VANTREL_FRAME_ONLY TAdvToolBar* ChooseShrinkStep(TDbgList* Ordered, int Needed, bool KeepLarger, bool& Stale) const;
  VANTREL_FRAME_ONLY TAdvToolBar* ChooseGrowStep(TDbgList* Ordered, bool FromLast, int Below, int& Cost,
                                                 bool& Stale) const;
  // Expands the first compact group when it fits into Free; false when it
  // does not (or it stayed compact). Runs only as the page's frame.
  VANTREL_FRAME_ONLY bool ExpandFirstCompactGroup(TDbgList* Ordered, int Free);
  // Turns the rightmost group that can still change compact (with Smallest
  // its clone keeps the smallest layout); false when none can. Runs only as
  // the page's frame.
  VANTREL_FRAME_ONLY bool CompactRightmostGroup(TDbgList* Ordered, bool Smallest);
  // One pass of each fitting, as the page's own frame: true while another
  // pass is wanted (false also once the page went).
  VANTREL_OWN_FRAME bool ShrinkPass();
  VANTREL_OWN_FRAME bool GrowPass();
  VANTREL_OWN_FRAME bool UpdatePass();
  // Places Group at X, Height high (in the floating ribbon its compact
  // button and drop-down copy too), as the group's own frame; false when a
  // handler freed it.
  VANTREL_LAST_ACT bool PlaceGroup(TAdvToolBar* Group, int X, int Height, bool Floating);
  // A fitting pass's view: the groups by Left and the room left on the
  // page; false when the page has no groups.
  bool MeasureGroups(TDbgList* Ordered, int& Free) const;
  bool CanFit() const;
  VANTREL_LAST_ACT void TabChanged(bool Refit);
  VANTREL_OWN_FRAME void ScrollBackClick(TObject* Sender) { ScrollToolBars(-1); }
  VANTREL_OWN_FRAME void ScrollForwardClick(TObject* Sender) { ScrollToolBars(1); }
  VANTREL_OWN_FRAME void LendToolBarsToClone();
  VANTREL_OWN_FRAME void TakeBackToolBars();
  // The page takes its groups back from its copy and forgets it; the copy
  // is left to its caller.
  VANTREL_OWN_FRAME TAdvPage* DetachClone();
  // Runs only as the page's frame (Paint's): the page takes the colour.
  VANTREL_FRAME_ONLY void PaintBackground(TCanvas* Canvas, const TRect& R);

  TOwned<TDbgList> FAdvToolBars;
  bool FTabVisible = true;
  TAdvToolBarPager* FAdvToolBarPager = nullptr;
  String FCaption;
  String FWideCaption;
  bool FTabEnabled = true;
  int FImageIndex = -1;
  bool FAutoPosition = true;
  bool FUpdatingATBPosition = false;
  TTimer* FTimer = nullptr;  // owned by the pager
  int FTimeInc = 0;
  int FStepHover = 0;
  int FStepPush = 0;
  TGlowState FGlowState = TGlowState::gsNone;
  String FTabHint;
  TOwned<TAdvHintInfo> FOfficeHint;
  bool FUpdatingParent = false;
  TShortCutHintWindow* FShortCutHint = nullptr;  // in the pager's list
  TShortCutHintPos FShortCutHintPos = TShortCutHintPos::shpBottom;
  String FShortCutHintText;
  bool FToolBarShortCutShowing = false;
  String FShortCutChars;
  TOwned<TATBTabScroller> FToolBarScroller;
  int FLeftATBIndex = 0;
  TAdvPageScrollButton* FLeftScrollBtn = nullptr;  // owned as components
  TAdvPageScrollButton* FRightScrollBtn = nullptr;
  int FTabLeft = 0;
  int FTabClientWidth = 0;
  int FTabRealClientWidth = 0;
  int FOldWidth = 0;
  TAdvPage* FSelfClone = nullptr;
  bool FIsClone = false;
  bool FCloning = false;
  bool FOldAutoPosition = true;
  int FUpdateCount = 0;
};
