// The ribbon page: its tab data, its list of groups, placing and fitting
// the groups into its width, scrolling them, key tips, parenting and the
// copy that the floating ribbon shows.
#include "ui/toolbar/ribbon/AdvPage.h"

#include <algorithm>
#include <deque>

#include "base/Forms.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/toolbar/bars/AdvDockPanel.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/ribbon/AdvToolBarForm.h"
#include "ui/toolbar/ribbon/MinimizedRibbonWindow.h"
#include "ui/toolbar/ribbon/PageScrollButton.h"

namespace {
int RoundI(long double V) { return static_cast<int>(Round(V)); }
// The floating ribbon's window (the page is then the copy it shows).
bool IsFloatingRibbonWindow(const TWinControl* Control) {
  return dynamic_cast<const TMinimizedRibbonWindow*>(Control) != nullptr;
}
// Beyond any real page: the fitting loops stop after this many steps.
constexpr int kMaxFitSteps = 10000;
// The groups of a list as it is now, each watched: a handler that one of
// them runs may free others, which a walk then passes over.
std::deque<TFreeWatch> WatchGroups(const TDbgList* List) {
  std::deque<TFreeWatch> groups;
  for (int i = 0; i < List->Count(); ++i) groups.emplace_back(static_cast<TAdvToolBar*>(List->Items(i)));
  return groups;
}
// The watched group while it lives and is still one of Page's.
TAdvToolBar* ListedGroup(const TAdvPage* Page, const TFreeWatch& Watch) {
  auto* group = static_cast<TAdvToolBar*>(Watch.Component());
  return group && Page->IndexOfAdvToolBar(group) >= 0 ? group : nullptr;
}
}  // namespace

TAdvPage::TAdvPage(TComponent* AOwner) : TCustomControl(AOwner) {
  TControlStyle style = ControlStyle();
  style.Include(TControlStyleItem::csAcceptsControls);
  style.Exclude(TControlStyleItem::csOpaque);
  SetControlStyle(style);
  SetDoubleBuffered(true);
  FAdvToolBars = new TDbgList();
  FOfficeHint = new TAdvHintInfo();
  FToolBarScroller = new TATBTabScroller();
  FOldWidth = Width();
}

void TAdvPage::Destroy() {
  if (FIsClone) {
    // The floating ribbon's copy going with its window: the page it copies
    // takes its groups back, so that they are not freed with the copy.
    if (FSelfClone) FSelfClone->DetachClone();
  } else {
    // Leaving the pager ends the tab's key tip and glow, and the floating
    // ribbon that shows this page.
    if (FAdvToolBarPager) FAdvToolBarPager->RemoveAdvPage(this);
    DestroyClone();
  }
  StopTabGlow();
  FShortCutHint = nullptr;
  TCustomControl::Destroy();
}

void TAdvPage::Loaded() {
  TCustomControl::Loaded();
  FAdvToolBars->Clear();
  CollectAllToolBarsByLeft(FAdvToolBars);
  // The placing and the fitting run the groups' handlers, which may free
  // the page, its pager or its form: they run as the page's own frame.
  InOwnFrame(this, [&] {
    PositionToolBars();
    UpdateAllToolBars();
  });
}

// ---------------------------------------------------------------------------
// Tab data

void TAdvPage::TabChanged(bool Refit) {
  if (!FAdvToolBarPager) return;
  TAdvToolBarPager* pager = FAdvToolBarPager;
  // The tabs' layout runs the scroll buttons' handlers, which may free the
  // pager: it is laid out as the pager's own frame.
  InOwnFrame(pager, [&] {
    if (Refit) {
      pager->ResetTabLayout();
      pager->FitTabs();
      pager->ResetTabScroll();
    }
    pager->Invalidate();
  });
  // A handler there that freed this page alone ends the page's frame.
  dispatch_frames::Resume();
}

// The tab's setters lay the tabs out again, which may free the pager, and
// the page with it: each runs as the page's own frame.

void TAdvPage::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  InOwnFrame(this, [&] {
    TabChanged(true);
    if (FAdvToolBarPager && FAdvToolBarPager->IsAeroVista() && IsInTabGroup()) {
      if (auto* form = dynamic_cast<TAdvToolBarForm*>(FAdvToolBarPager->Parent())) {
        // The form's resize handlers may free it (and the page with it).
        TFreeWatch formWatch(form);
        form->SetWidth(form->Width() - 1);
        if (formWatch.Freed()) return;
        form->SetWidth(form->Width() + 1);
        if (formWatch.Freed()) return;
      }
    }
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvPage::SetWideCaption(const String& Value) {
  if (FWideCaption == Value) return;
  FWideCaption = Value;
  InOwnFrame(this, [&] {
    TabChanged(true);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvPage::SetImageIndex(int Value) {
  FImageIndex = Value;
  TabChanged(true);
}

void TAdvPage::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  InOwnFrame(this, [&] {
    if (!Value) HideCompactWindowOfAdvToolBars();
    TabChanged(true);
    if (FAdvToolBarPager) {
      FAdvToolBarPager->InvalidateCaptionLayer();
      if (TAdvPage* active = FAdvToolBarPager->ActivePage()) active->Invalidate();
    }
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvPage::SetTabEnabled(bool Value) {
  if (FTabEnabled == Value) return;
  FTabEnabled = Value;
  Invalidate();
  if (FAdvToolBarPager) FAdvToolBarPager->Invalidate();
}

int TAdvPage::PageIndex() const { return FAdvToolBarPager ? FAdvToolBarPager->IndexOfPage(const_cast<TAdvPage*>(this)) : -1; }

void TAdvPage::SetPageIndex(int Value) {
  if (!FAdvToolBarPager || Value < 0 || Value >= FAdvToolBarPager->AdvPageCount()) return;
  Invalidate();
  // The move lays the tabs out, which may free the pager: as its own frame.
  TAdvToolBarPager* pager = FAdvToolBarPager;
  const int from = PageIndex();
  InOwnFrame(pager, [&] {
    pager->MoveAdvPage(from, Value);
    pager->LayoutTabLefts();
    pager->Invalidate();
  });
}

void TAdvPage::SetAdvToolBarPager(TAdvToolBarPager* Value) {
  if (Value == FAdvToolBarPager) return;
  // Leaving the old pager changes its active page, joining the new one
  // parents the page: either runs handlers that may free the page or a
  // pager, so the change runs as the page's own frame.
  InOwnFrame(this, [&] {
    if (TAdvToolBarPager* old = FAdvToolBarPager) {
      TFreeWatch oldWatch(old);
      old->RemoveAdvPage(this);
      if (oldWatch.Freed()) return;
      // The change's handlers may have freed this page alone.
      dispatch_frames::Resume();
    }
    FAdvToolBarPager = nullptr;
    if (!Value) return;
    TFreeWatch pagerWatch(Value);
    if (Parent() != Value) WithFlagSet(this, FUpdatingParent, [&] { SetParent(Value); });
    if (pagerWatch.Freed()) return;
    Value->AddAdvPage(this);
  });
  dispatch_frames::Resume();
}

int TAdvPage::GetTabWidth() const {
  if (!FAdvToolBarPager) return FTabClientWidth;
  TAdvToolBarPager* p = FAdvToolBarPager;
  int group = p->TabGroupOfTab(PageIndex());
  if (group < 0) return FTabClientWidth + p->CurrentTabLeftMargin() + p->CurrentTabRightMargin();
  return FTabClientWidth + p->CurrentGroupTabLeftMargin() + p->CurrentGroupTabRightMargin() +
         2 * p->TabGroups()->Items(group)->TabCurrentExtraXMargin();
}

bool TAdvPage::IsInTabGroup() const { return FAdvToolBarPager && FAdvToolBarPager->TabGroupOfTab(PageIndex()) >= 0; }

int TAdvPage::GetPageInset() const { return FAdvToolBarPager ? FAdvToolBarPager->GetPageInset() : 0; }

// ---------------------------------------------------------------------------
// What the groups ask

IToolBarPager* TAdvPage::PageParentPager() { return dynamic_cast<TAdvToolBarPager*>(Parent()); }

IToolBarPager* TAdvPage::PageMinimizedWindowPager() {
  return IsFloatingRibbonWindow(Parent()) ? FAdvToolBarPager : nullptr;
}

IToolBarPage* TAdvPage::PageCloneSource() {
  return !dynamic_cast<TAdvToolBarPager*>(Parent()) && FSelfClone ? FSelfClone : nullptr;
}

int TAdvPage::PageGroupIndex(TAdvCustomToolBar* Group) { return FAdvToolBars->IndexOf(Group); }

void TAdvPage::PageMoveGroup(TAdvCustomToolBar* Group, int Index) {
  int from = PageGroupIndex(Group);
  if (from < 0 || AdvToolBarCount() == 0) return;
  MoveAdvToolBar(from, Max<int>(0, Min<int>(Index, AdvToolBarCount() - 1)));
}

// ---------------------------------------------------------------------------
// Parent

void TAdvPage::SetParent(TWinControl* AParent) {
  if (dynamic_cast<TAdvDockPanel*>(AParent) || dynamic_cast<TAdvCustomToolBar*>(AParent))
    throw Exception(L"Invalid Parent");
  // Changing pagers and the page's place run handlers that may free the
  // page or a pager: the parenting runs as the page's own frame.
  InOwnFrame(this, [&] {
    auto* pagerParent = dynamic_cast<TAdvToolBarPager*>(AParent);
    auto* pageParent = dynamic_cast<TAdvPage*>(AParent);
    if ((pagerParent || pageParent) && !FUpdatingParent) {
      TAdvToolBarPager* p = pagerParent ? pagerParent : pageParent->FAdvToolBarPager;
      if (FAdvToolBarPager && p) {
        TFreeWatch pagerWatch(p);
        if (p != FAdvToolBarPager) {
          WithFlagSet(this, FUpdatingParent, [&] { SetAdvToolBarPager(p); });
          if (pagerWatch.Freed()) return;
          if (FAdvToolBarPager != p) throw Exception(L"Invalid Parent");
        }
        if (pageParent) {
          int cur = p->IndexOfPage(this), now = p->IndexOfPage(pageParent);
          if (cur < 0 || now < 0)
            throw Exception(L"Invalid Parent " + std::to_wstring(cur) + L":" + std::to_wstring(now));
          p->MoveAdvPage(cur, now);
          if (pagerWatch.Freed()) return;
          dispatch_frames::Resume();
        }
        p->Invalidate();
        Invalidate();
        AParent = p;
      }
    }
    TCustomControl::SetParent(AParent);
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Groups

TAdvToolBar* TAdvPage::AdvToolBars(int Index) const {
  if (Index < 0 || Index >= FAdvToolBars->Count()) return nullptr;
  return static_cast<TAdvToolBar*>(FAdvToolBars->Items(Index));
}

int TAdvPage::IndexOfAdvToolBar(TAdvToolBar* ToolBar) const { return FAdvToolBars->IndexOf(ToolBar); }

TAdvToolBar* TAdvPage::CreateAdvToolBar() {
  auto* tb = new TAdvToolBar(this);
  // On the page first, so that it is a fixed toolbar whose size is free.
  tb->SetParent(this);
  tb->SetAutoSize(false);
  tb->SetShowRightHandle(false);
  tb->SetShowCaption(true);
  tb->SetCaptionPosition(TCaptionPosition::cpBottom);
  tb->SetCaptionAlignment(TAlignment::taCenter);
  tb->SetBounds(tb->Left(), tb->Top(), 120, 26);
  tb->SetToolBarCaption(L"Untitled");
  AddAdvToolBar(tb);
  tb->SetParentStyler(true);
  if (!IsDesigning() && !IsLoading()) tb->MarkPropertiesLoaded();
  return tb;
}

int TAdvPage::AddAdvToolBar(TAdvToolBar* ToolBar) {
  if (!ToolBar || FCloning || IndexOfAdvToolBar(ToolBar) >= 0) return -1;
  bool quiet = IsLoading() || IsDesigning() || ComponentState().Contains(TComponentStateItem::csReading);
  int index = FAdvToolBars->Add(ToolBar);
  // Parented, set up, styled and placed, the group may be freed by its
  // handlers (a resize), or the page with it (it is the page's child from
  // its parenting on): a group that went is no longer the page's.
  TFreeWatch watch(ToolBar);
  if (ToolBar->Parent() != this) ToolBar->SetParent(this);
  if (watch.Freed()) return -1;
  if (!IsLoading() && !IsDesigning()) {
    ToolBar->SetShowRightHandle(false);
    if (watch.Freed()) return -1;
    ToolBar->SetShowCaption(true);
    if (watch.Freed()) return -1;
    ToolBar->SetCaptionPosition(TCaptionPosition::cpBottom);
    if (watch.Freed()) return -1;
    ToolBar->SetCaptionAlignment(TAlignment::taCenter);
  }
  if (!ToolBar->ToolBarStyler() && !IsLoading() && !IsDesigning()) {
    ToolBar->SetParentStyler(true);
    if (watch.Freed()) return -1;
  }
  PositionToolBars();
  if (!quiet && !watch.Freed()) {
    ToolBar->MarkPropertiesLoaded();
    ToolBar->LinkGlowButtons();
  }
  return index;
}

void TAdvPage::RemoveAdvToolBar(TAdvToolBar* ToolBar) {
  if (FCloning) return;
  int i = IndexOfAdvToolBar(ToolBar);
  if (i >= 0) FAdvToolBars->Delete(i);
  // A group that leaves the floating ribbon's copy (freed, or put elsewhere)
  // is no longer lent: the page it belongs to forgets it too.
  if (FIsClone && FSelfClone) {
    int j = FSelfClone->IndexOfAdvToolBar(ToolBar);
    if (j >= 0) FSelfClone->FAdvToolBars->Delete(j);
  }
  // Taken off the page: also off the floating ribbon's copy that borrows
  // it, which would otherwise free it with itself.
  bool onPage = ToolBar && (ToolBar->Parent() == this || (!FIsClone && FSelfClone && ToolBar->Parent() == FSelfClone));
  if (onPage && !ToolBar->IsDestroying() && !ToolBar->ChangingParent()) ToolBar->SetParent(nullptr);
}

void TAdvPage::InsertAdvToolBar(int Index, TAdvToolBar* ToolBar) {
  if (FCloning || !ToolBar || IndexOfAdvToolBar(ToolBar) >= 0) return;
  FAdvToolBars->Insert(Max<int>(0, Min<int>(Index, FAdvToolBars->Count())), ToolBar);
  // The group's parenting runs handlers that may free it or the page: the
  // page places its groups as its own frame.
  InOwnFrame(this, [&] {
    if (ToolBar->Parent() != this) ToolBar->SetParent(this);
    PositionToolBars();
  });
  dispatch_frames::Resume();
}

void TAdvPage::MoveAdvToolBar(int CurIndex, int NewIndex) {
  if (FCloning || CurIndex < 0 || CurIndex >= AdvToolBarCount() || NewIndex < 0 || NewIndex >= AdvToolBarCount())
    return;
  FAdvToolBars->Move(CurIndex, NewIndex);
  PositionToolBars();
}

TAdvToolBar* TAdvPage::GetFirstToolBar(bool VisibleOnly) const {
  for (int i = 0; i < AdvToolBarCount(); ++i)
    if (!VisibleOnly || AdvToolBars(i)->Visible()) return AdvToolBars(i);
  return nullptr;
}

int TAdvPage::GetVisibleToolBarCount() const {
  int n = 0;
  for (int i = 0; i < AdvToolBarCount(); ++i)
    if (AdvToolBars(i)->Visible()) ++n;
  return n;
}

TAdvGlowButton* TAdvPage::FindCompactButton(HWND Handle) const {
  if (IsDesigning()) return nullptr;
  for (int i = 0; i < AdvToolBarCount(); ++i) {
    TAdvGlowButton* b = AdvToolBars(i)->CompactButton();
    if (AdvToolBars(i)->IsCompact() && b && b->HandleAllocated() && b->Handle() == Handle) return b;
  }
  return nullptr;
}

// Each group's change below runs its handlers and its buttons' (a hide, a
// restyle), which may free the group, another one, or the page with its
// pager or form: the walks run as steps of ForEachGroup.

void TAdvPage::HideCompactWindowOfAdvToolBars() {
  if (!Visible() || IsDesigning() || IsLoading()) return;
  ForEachGroup(false, [](TAdvToolBar* Group) { Group->HideCompactWindow(); });
}

void TAdvPage::InvalidateToolBars() {
  if (!Visible()) return;
  for (int i = 0; i < AdvToolBarCount(); ++i) AdvToolBars(i)->Invalidate();
}

void TAdvPage::ApplyColorTones() {
  ForEachGroup(false, [](TAdvToolBar* Group) { Group->ApplyColorTones(); });
}

void TAdvPage::ClearColorTones() {
  ForEachGroup(false, [](TAdvToolBar* Group) { Group->ClearColorTones(); });
}

void TAdvPage::ReapplyParentStylers() {
  // The groups among the page's children (a group lent to the floating
  // ribbon's copy is the copy's now), each watched.
  InOwnFrame(this, [&] {
    std::deque<TFreeWatch> groups;
    for (int i = 0; i < ControlCount(); ++i)
      if (auto* tb = dynamic_cast<TAdvToolBar*>(Controls(i))) groups.emplace_back(tb);
    for (const TFreeWatch& watch : groups) {
      auto* tb = static_cast<TAdvToolBar*>(watch.Component());
      if (!tb || tb->Parent() != this) continue;
      InOwnFrame(tb, [&] { tb->SetParentStyler(tb->ParentStyler()); });
      dispatch_frames::Resume();
    }
  });
  dispatch_frames::Resume();
}

void TAdvPage::PrepareGroupsForScale() {
  ForEachGroup(false, [this](TAdvToolBar* Group) {
    Group->SetParentFont(false);
    Group->Font()->SetSize(Font()->Size());
  });
}

void TAdvPage::ScaleGroups() {
  ForEachGroup(false, [](TAdvToolBar* Group) {
    Group->SetCaptionHeight(ScaledGroupCaptionHeight);
    Group->SetCompactMinWidth(RoundI(45.0L * DPIFactor));
  });
}

void TAdvPage::ExpandCompactGroups() {
  ForEachGroup(true, [](TAdvToolBar* Group) {
    if (Group->IsCompact()) Group->SetCompact(false);
  });
}

void TAdvPage::ForEachGroup(bool Backward, const std::function<void(TAdvToolBar*)>& Step) {
  InOwnFrame(this, [&] {
    std::deque<TFreeWatch> groups = WatchGroups(FAdvToolBars);
    auto one = [&](const TFreeWatch& Watch) {
      if (TAdvToolBar* group = ListedGroup(this, Watch)) {
        InOwnFrame(group, [&] { Step(group); });
        dispatch_frames::Resume();
      }
    };
    if (Backward)
      for (auto w = groups.rbegin(); w != groups.rend(); ++w) one(*w);
    else
      for (const TFreeWatch& w : groups) one(w);
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Placing and fitting

void TAdvPage::SetAutoPosition(bool Value) {
  FAutoPosition = Value;
  PositionToolBars();
}

void TAdvPage::BeginUpdate() {
  if (Visible()) ++FUpdateCount;
}

void TAdvPage::EndUpdate() {
  if (!Visible() || FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) PositionToolBars();
}

void TAdvPage::PositionToolBars() {
  if (!FAutoPosition || FUpdatingATBPosition || IsLoading() || FUpdateCount > 0) return;
  // A group's resize handler may free it, another group, or the page with
  // its pager or form: the placing runs as the page's own frame, each
  // group's part as the group's, and a group that went takes no room.
  InOwnFrame(this, [&] {
    WithFlagSet(this, FUpdatingATBPosition, [&] {
      int x = 3;
      const bool designing = IsDesigning();
      const bool floating = IsFloatingRibbonWindow(Parent());
      std::deque<TFreeWatch> groups = WatchGroups(FAdvToolBars);
      for (const TFreeWatch& watch : groups) {
        TAdvToolBar* tb = ListedGroup(this, watch);
        if (!tb || (!designing && (!tb->Visible() || tb->Width() <= 0))) continue;
        if (!PlaceGroup(tb, x, Height() - 6, floating)) continue;
        x += tb->Width() + 3;
      }
    });
  });
  dispatch_frames::Resume();
}

bool TAdvPage::PlaceGroup(TAdvToolBar* Group, int X, int Height, bool Floating) {
  return InOwnFrame(Group, [&] {
    Group->SetBounds(X, 3, Group->Width(), Height);
    // In the floating ribbon a compact group's button and drop-down copy
    // take the height the group has there.
    if (!Floating) return;
    if (TAdvGlowButton* button = Group->CompactButton()) {
      // Its resize handler may free the button.
      TFreeWatch buttonWatch(button);
      button->SetBounds(button->Left(), button->Top(), button->Width(), Group->Height());
      if (buttonWatch.Freed()) return;
    }
    if (TAdvCustomToolBar* copy = Group->SelfClone())
      copy->SetBounds(copy->Left(), copy->Top(), copy->Width(), Group->Height());
  });
}

void TAdvPage::CollectAllToolBarsByLeft(TDbgList* List) const {
  for (int i = 0; i < ControlCount(); ++i) {
    auto* tb = dynamic_cast<TAdvToolBar*>(Controls(i));
    if (!tb) continue;
    int at = List->Count();
    for (int j = 0; j < List->Count(); ++j)
      if (static_cast<TAdvToolBar*>(List->Items(j))->Left() > tb->Left()) {
        at = j;
        break;
      }
    List->Insert(at, tb);
  }
}

void TAdvPage::CollectToolBarsByLeft(TDbgList* List) const {
  TDbgList all;
  CollectAllToolBarsByLeft(&all);
  for (int i = 0; i < all.Count(); ++i) {
    auto* tb = static_cast<TAdvToolBar*>(all.Items(i));
    if (tb->Visible() || IsDesigning()) List->Add(tb);
  }
}

int TAdvPage::FreeWidth(TDbgList* Ordered) const {
  auto* last = static_cast<TAdvToolBar*>(Ordered->Items(Ordered->Count() - 1));
  return Width() - (last->Left() + last->Width()) - 2;
}

bool TAdvPage::Eligible(TAdvToolBar* ToolBar) const {
  return ((ToolBar->Visible() && ToolBar->Width() > 0) || IsDesigning()) && !ToolBar->IsCompact() &&
         ToolBar->PropertiesLoaded();
}

bool TAdvPage::CanFit() const {
  if (IsDesigning()) return false;
  return !FAdvToolBarPager || FAdvToolBarPager->AutoCompactToolBars();
}

TAdvToolBar* TAdvPage::FirstAutoCompactGroup(TDbgList* Ordered) const {
  for (int i = 0; i < Ordered->Count(); ++i) {
    auto* tb = static_cast<TAdvToolBar*>(Ordered->Items(i));
    if (((tb->Visible() && tb->Width() > 0) || IsDesigning()) && tb->IsCompact() && tb->CanAutoCompact()) return tb;
  }
  return nullptr;
}

TAdvToolBar* TAdvPage::RightmostCompactable(TDbgList* Ordered) const {
  for (int i = Ordered->Count() - 1; i >= 0; --i) {
    auto* tb = static_cast<TAdvToolBar*>(Ordered->Items(i));
    if (Eligible(tb) && tb->CanAutoCompact()) return tb;
  }
  return nullptr;
}

// A group's measure runs its handlers and its buttons', which may free it
// or another group: each group measures as its own frame, over the groups
// watched, and a choice made while a group went is stale (nothing is
// taken, and the fitting measures anew).

TAdvToolBar* TAdvPage::ChooseShrinkStep(TDbgList* Ordered, int Needed, bool KeepLarger, bool& Stale) const {
  std::deque<TFreeWatch> groups = WatchGroups(Ordered);
  const TFreeWatch* taken = nullptr;
  int takenGain = 0, takenKind = -1;
  for (auto w = groups.rbegin(); w != groups.rend(); ++w) {
    auto* tb = static_cast<TAdvToolBar*>(w->Component());
    if (!tb || !Eligible(tb)) continue;
    TButtonSizeState target = TButtonSizeState::bsGlyph;
    int g = 0;
    if (!InOwnFrame(tb, [&] { g = tb->GetShrinkGain(target); })) continue;
    if (g <= 0) continue;
    int k = static_cast<int>(target);
    bool better = k == takenKind && (g < takenGain || (KeepLarger && takenGain < Needed));
    if (!taken || better || (k == 1 && takenKind == 0)) {
      taken = &*w;
      takenGain = g;
      takenKind = k;
    }
  }
  Stale = std::any_of(groups.begin(), groups.end(), [](const TFreeWatch& W) { return W.Freed(); });
  return taken && !Stale ? static_cast<TAdvToolBar*>(taken->Component()) : nullptr;
}

TAdvToolBar* TAdvPage::ChooseGrowStep(TDbgList* Ordered, bool FromLast, int Below, int& Cost, bool& Stale) const {
  // In the order they are weighed.
  std::deque<TFreeWatch> groups;
  for (int i = 0; i < Ordered->Count(); ++i) {
    auto* group = static_cast<TAdvToolBar*>(Ordered->Items(i));
    if (FromLast)
      groups.emplace_front(group);
    else
      groups.emplace_back(group);
  }
  const TFreeWatch* taken = nullptr;
  int takenKind = -1;
  Cost = 0;
  for (const TFreeWatch& w : groups) {
    auto* tb = static_cast<TAdvToolBar*>(w.Component());
    if (!tb || !Eligible(tb)) continue;
    TButtonSizeState target = TButtonSizeState::bsLarge;
    int c = 0;
    if (!InOwnFrame(tb, [&] { c = tb->GetGrowCost(target); })) continue;
    if (c <= 0 || (Below > 0 && c >= Below)) continue;
    int k = static_cast<int>(target);
    if (!taken || (c > Cost && k == takenKind) || (k == 1 && takenKind == 2)) {
      taken = &w;
      Cost = c;
      takenKind = k;
    }
  }
  Stale = std::any_of(groups.begin(), groups.end(), [](const TFreeWatch& W) { return W.Freed(); });
  return taken && !Stale ? static_cast<TAdvToolBar*>(taken->Component()) : nullptr;
}

// The fitting's steps run the groups' handlers and their buttons' (a paint,
// a resize), which may free a group, or the page with its pager or form:
// each fitting runs as the page's own frame, measures the groups anew after
// every step, and ends when the page went.

void TAdvPage::ShrinkToolBars() {
  if (!CanFit()) return;
  InOwnFrame(this, [&] {
    for (int pass = 0; pass < kMaxFitSteps; ++pass)
      if (!ShrinkPass()) return;
  });
  dispatch_frames::Resume();
}

bool TAdvPage::ShrinkPass() {
  bool again = false;
  InOwnFrame(this, [&] {
    TDbgList ordered;
    int f = 0;
    if (!MeasureGroups(&ordered, f) || f > 0) return;
    int n = -f;
    bool stale = false;
    TAdvToolBar* taken = ChooseShrinkStep(&ordered, n, false, stale);
    if (stale) {
      again = true;
      return;
    }
    if (taken) {
      TButtonSizeState target;
      n -= taken->ShrinkButtons(target, true);
      PositionToolBars();
      again = n > 0;
      return;
    }
    // No group can take a step: while room is still wanted, the rightmost
    // one that can still change turns compact. When none can, the groups
    // stay as they are and the page scrolls them.
    again = n > 0 && CompactRightmostGroup(&ordered, true);
  });
  dispatch_frames::Resume();
  return again;
}

// Measuring a compact group and switching it run its handlers and its
// buttons', which may free it: the group's part runs as its own frame, and
// a group that went takes no room, the fitting going on with the others.

bool TAdvPage::ExpandFirstCompactGroup(TDbgList* Ordered, int Free) {
  TAdvToolBar* compact = FirstAutoCompactGroup(Ordered);
  if (!compact) return false;
  bool expanded = false;
  bool lives = InOwnFrame(compact, [&] {
    if (compact->GetFullWidth() - compact->GetCompactWidth() + GetPageInset() > Free) return;
    compact->SwitchCompact(false);
    expanded = !compact->IsCompact();
  });
  if (lives && !expanded) return false;
  PositionToolBars();
  return true;
}

bool TAdvPage::CompactRightmostGroup(TDbgList* Ordered, bool Smallest) {
  TAdvToolBar* rightmost = RightmostCompactable(Ordered);
  if (!rightmost) return false;
  bool compacted = false;
  bool lives = InOwnFrame(rightmost, [&] {
    rightmost->SwitchCompact(true);
    compacted = rightmost->IsCompact();
    if (compacted && Smallest) rightmost->SetCompactSmallest(true);
  });
  if (lives && !compacted) return false;
  PositionToolBars();
  return true;
}

bool TAdvPage::MeasureGroups(TDbgList* Ordered, int& Free) const {
  CollectToolBarsByLeft(Ordered);
  if (Ordered->Count() == 0) return false;
  Free = FreeWidth(Ordered);
  return true;
}

void TAdvPage::GrowToolBars() {
  if (!CanFit()) return;
  InOwnFrame(this, [&] {
    for (int pass = 0; pass < kMaxFitSteps; ++pass)
      if (!GrowPass()) return;
  });
  dispatch_frames::Resume();
}

bool TAdvPage::GrowPass() {
  bool again = false;
  InOwnFrame(this, [&] {
    TDbgList ordered;
    int f = 0;
    if (!MeasureGroups(&ordered, f) || f <= 0) return;
    // The first compact group decides alone.
    if (FirstAutoCompactGroup(&ordered)) {
      again = ExpandFirstCompactGroup(&ordered, f);
      return;
    }
    int cost = 0;
    bool stale = false;
    TAdvToolBar* taken = ChooseGrowStep(&ordered, false, 0, cost, stale);
    if (stale) {
      again = true;
      return;
    }
    if (!taken || cost >= f) return;
    TButtonSizeState target;
    f -= taken->GrowButtons(target, true);
    PositionToolBars();
    again = f > 0;
  });
  dispatch_frames::Resume();
  return again;
}

void TAdvPage::UpdateAllToolBars() {
  if (!CanFit()) return;
  InOwnFrame(this, [&] {
    for (int pass = 0; pass < kMaxFitSteps; ++pass)
      if (!UpdatePass()) return;
  });
  dispatch_frames::Resume();
}

bool TAdvPage::UpdatePass() {
  bool again = false;
  InOwnFrame(this, [&] {
    TDbgList ordered;
    int f = 0;
    if (!MeasureGroups(&ordered, f)) return;
    TButtonSizeState target;
    bool stale = false;
    if (f > 0) {
      if (FirstAutoCompactGroup(&ordered)) {
        again = ExpandFirstCompactGroup(&ordered, f);
        return;
      }
      int cost = 0;
      TAdvToolBar* taken = ChooseGrowStep(&ordered, true, f, cost, stale);
      if (stale) {
        again = true;
        return;
      }
      if (!taken) return;
      taken->GrowButtons(target, true);
      PositionToolBars();
      again = true;
      return;
    }
    int n = -f;
    TAdvToolBar* taken = ChooseShrinkStep(&ordered, n, true, stale);
    if (stale) {
      again = true;
      return;
    }
    if (taken) {
      taken->ShrinkButtons(target, true);
      PositionToolBars();
      again = true;
      return;
    }
    again = n != 0 && CompactRightmostGroup(&ordered, false);
  });
  dispatch_frames::Resume();
  return again;
}

void TAdvPage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth != Width()) FOldWidth = Width();
  // The resize and the placing run handlers that may free the page: both
  // run as its own frame.
  InOwnFrame(this, [&] {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    PositionToolBars();
  });
  dispatch_frames::Resume();
}

void TAdvPage::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  PositionToolBars();
}

void TAdvPage::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      TCustomControl::Dispatch(Message);
      if (Width() != FOldWidth) {
        if (Width() < FOldWidth)
          ShrinkToolBars();
        else
          GrowToolBars();
        FOldWidth = Width();
      }
      ResetToolBarScroll();
      return;
    case CM_CONTROLCHANGE: {
      TCustomControl::Dispatch(Message);
      auto* tb = dynamic_cast<TAdvToolBar*>(reinterpret_cast<TControl*>(Message.WParam));
      if (!tb) return;
      if (Message.LParam)
        AddAdvToolBar(tb);
      else
        RemoveAdvToolBar(tb);
      return;
    }
    default:
      TCustomControl::Dispatch(Message);
  }
}

void TAdvPage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (FToolBarShortCutShowing) HideShortCutHints();
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// Scrolling

int TAdvPage::CountFittingToolBars(int Index, bool Forward) const {
  TDbgList ordered;
  CollectToolBarsByLeft(&ordered);
  if (Index < 0 || Index >= ordered.Count()) return 0;
  int x = 3, n = 0;
  for (int i = Index; Forward ? i < ordered.Count() : i >= 0; i += Forward ? 1 : -1) {
    auto* tb = static_cast<TAdvToolBar*>(ordered.Items(i));
    if (!tb->Visible()) continue;
    x += tb->Width() + 3;
    if (x - 3 >= Width()) break;
    ++n;
  }
  return n;
}

bool TAdvPage::AllVisibleToolBarsCompact() const {
  for (int i = 0; i < AdvToolBarCount(); ++i)
    if (AdvToolBars(i)->Visible() && !AdvToolBars(i)->IsCompact()) return false;
  return true;
}

void TAdvPage::UpdateScrollButtons() {
  if (IsDesigning()) return;
  int first = Max<int>(1, CountFittingToolBars(0, true));
  int visible = GetVisibleToolBarCount();
  int w = RoundI(12.0L * DPIFactor);
  int max = 0;
  if (first < visible && AllVisibleToolBarsCompact()) {
    TDbgList ordered;
    CollectToolBarsByLeft(&ordered);
    int start = 0, counted = 0, windows = 0;
    while (counted < visible && windows <= ordered.Count()) {
      int n = Max<int>(1, CountFittingToolBars(start, true));
      counted += n;
      start += n;
      ++windows;
    }
    max = Min<int>(windows - 1, AdvToolBarCount());
  }
  FToolBarScroller->SetMax(max);
  FToolBarScroller->SetPosition(Min<int>(FToolBarScroller->Position(), FToolBarScroller->Max()));
  TGlowButtonAppearance* appearance =
      FAdvToolBarPager ? FAdvToolBarPager->CurrentToolBarStyler()->CompactGlowButtonAppearance() : nullptr;
  auto button = [&](TAdvPageScrollButton*& B, bool Show, bool Left) {
    if (!Show) {
      if (B) B->SetVisible(false);
      return;
    }
    if (!B) {
      // Made here, it has no handler of its own until it is placed.
      auto* made = new TAdvPageScrollButton(this);
      B = made;
      made->SetParent(this);
      made->SetAlign(Left ? TAlign::alLeft : TAlign::alRight);
      made->SetWidth(w);
      made->SetButtonPosition(Left ? TButtonPosition::bpLeft : TButtonPosition::bpRight);
      made->SetScrollArrow(Left ? TScrollArrow::saLeft : TScrollArrow::saRight);
      made->OnClick = [this, Left](TObject* Sender) {
        if (Left)
          ScrollBackClick(Sender);
        else
          ScrollForwardClick(Sender);
      };
    }
    // Its show may run handlers that free it.
    TAdvPageScrollButton* shown = B;
    TFreeWatch watch(shown);
    shown->SetVisible(true);
    if (watch.Freed()) return;
    shown->BringToFront();
    if (appearance) shown->Appearance()->Assign(appearance);
  };
  // Each button's appearance tells its change, whose handlers may free the
  // page: the buttons are styled as its own frame.
  InOwnFrame(this, [&] {
    TFreeWatch pageWatch(this);
    button(FLeftScrollBtn, FToolBarScroller->CanGoBack(), true);
    if (pageWatch.Freed()) return;
    button(FRightScrollBtn, FToolBarScroller->CanGoForward(), false);
  });
  dispatch_frames::Resume();
}

void TAdvPage::ResetToolBarScroll() {
  FLeftATBIndex = 0;
  FToolBarScroller->SetMin(0);
  FToolBarScroller->SetMax(0);
  FToolBarScroller->SetPosition(0);
  UpdateScrollButtons();
}

void TAdvPage::InvalidateScrollButtons() {
  if (FLeftScrollBtn) FLeftScrollBtn->Invalidate();
  if (FRightScrollBtn) FRightScrollBtn->Invalidate();
}

int TAdvPage::ScrollToolBars(int Steps) {
  if (Steps == 0) return 0;
  int steps = 0;
  // Moving the groups runs their handlers, which may free the page: the
  // scroll runs as its own frame.
  InOwnFrame(this, [&] {
    if (Steps < 0) {
      int n = Min<int>(-Steps, FToolBarScroller->Position() - FToolBarScroller->Min());
      steps = -n;
      if (!FToolBarScroller->CanGoBack() || FLeftATBIndex <= 0) return;
      FToolBarScroller->SetPosition(FToolBarScroller->Position() - n);
      int index = FLeftATBIndex;
      for (int i = 0; i < n && index > 0; ++i) index = Max<int>(0, index - CountFittingToolBars(index - 1, false));
      ScrollToToolBar(index);
      InvalidateScrollButtons();
      return;
    }
    int n = Min<int>(Steps, FToolBarScroller->Max() - FToolBarScroller->Position());
    steps = n;
    if (!FToolBarScroller->CanGoForward() || n <= 0) return;
    FToolBarScroller->SetPosition(FToolBarScroller->Position() + n);
    int index = FLeftATBIndex;
    int visible = GetVisibleToolBarCount();
    for (int i = 0; i < n && index < visible; ++i) index += CountFittingToolBars(index, true);
    ScrollToToolBar(Min<int>(index, visible - 1));
    InvalidateScrollButtons();
  });
  dispatch_frames::Resume();
  return steps;
}

void TAdvPage::ScrollToToolBar(int Index) {
  if (Index < 0 || Index >= GetVisibleToolBarCount() || FUpdatingATBPosition) return;
  TDbgList ordered;
  CollectToolBarsByLeft(&ordered);
  if (Index >= ordered.Count()) return;
  const int m = 3;
  int s = 5;
  auto group = [&](int i) { return static_cast<TAdvToolBar*>(ordered.Items(i)); };
  // The groups move in steps of s until the one at Index or the last one
  // reaches its edge; the steps are summed first, and each group is moved
  // once by the sum.
  int shift = 0;
  if (FLeftATBIndex < Index) {
    while (Index > 0 && CountFittingToolBars(Index - 1, true) > CountFittingToolBars(Index, true)) --Index;
    if (FLeftATBIndex < Index) {
      TAdvToolBar* last = group(ordered.Count() - 1);
      for (bool done = false; !done;) {
        int edge = last->Left() + last->Width() + shift;
        int at = group(Index)->Left() + shift;
        if (edge + m - s <= Width() - m) {
          s = edge - (Width() - m);
          done = true;
        }
        if (at - s <= m) {
          s = at - m;
          done = true;
        }
        shift -= s;
      }
    }
  } else if (Index < FLeftATBIndex) {
    for (bool done = false; !done;) {
      int first = group(0)->Left() + shift;
      int at = group(Index)->Left() + shift;
      if (first + s >= 0) {
        s = m - first;
        done = true;
      }
      if (at + s >= 0) {
        s = m - at;
        done = true;
      }
      shift += s;
    }
  }
  // A group's move runs its handlers, which may free it, another group or
  // the page: the groups move as the page's own frame, each watched, and a
  // group that went is passed over.
  std::deque<TFreeWatch> groups = WatchGroups(&ordered);
  InOwnFrame(this, [&] {
    WithFlagSet(this, FUpdatingATBPosition, [&] {
      if (shift != 0)
        for (const TFreeWatch& watch : groups) {
          auto* tb = static_cast<TAdvToolBar*>(watch.Component());
          if (!tb) continue;
          if (!InOwnFrame(tb, [&] { tb->SetLeft(tb->Left() + shift); })) continue;
        }
      FLeftATBIndex = Index;
      UpdateScrollButtons();
    });
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Key tips

void TAdvPage::ShowShortCutHint() {
  if (!FAdvToolBarPager || !FTabEnabled || !FTabVisible) return;
  TAdvToolBarPager* pager = FAdvToolBarPager;
  if (!FShortCutHint) FShortCutHint = pager->AddShortCutHintWindow();
  // The key tip's caption and place tell their changes, whose handlers may
  // free the window: the tip shows no further then.
  TShortCutHintWindow* hint = FShortCutHint;
  TFreeWatch hintWatch(hint);
  hint->SetVisible(false);
  hint->SetCaption(FShortCutHintText);
  if (hintWatch.Freed()) return;
  hint->SetColor(clWhite);
  if (hintWatch.Freed()) return;
  TGlowButtonAppearance* glow = pager->Office2013() && pager->OwnGlowButtonAppearance()
                                    ? pager->OwnGlowButtonAppearance()
                                    : pager->CurrentToolBarStyler()->GlowButtonAppearance();
  hint->SetColorTo(glow->Color());
  // Placed by its tab only: a tab outside the visible tab row shows none.
  TRect t = pager->GetVisibleTabRect(pager->IndexOfPage(this));
  if (t.left < 0 || !pager->HandleAllocated()) return;
  TPoint p = pager->ClientToScreen(TPoint(t.left, t.top));
  int w = hint->Width(), h = hint->Height();
  int left = hint->Left(), top = hint->Top();
  switch (FShortCutHintPos) {
    case TShortCutHintPos::shpLeft:
      left = p.x - w / 2, top = p.y + (t.Height() - h) / 2;
      break;
    case TShortCutHintPos::shpTop:
      left = p.x + (t.Width() - w) / 2, top = p.y - h / 2;
      break;
    case TShortCutHintPos::shpRight:
      left = p.x + t.Width() - w / 2, top = p.y + (t.Height() - h) / 2;
      break;
    default:  // below the tab's middle
      left = p.x + (t.Width() - w) / 2, top = p.y + t.Height() - h / 2;
      break;
  }
  hint->SetBounds(left, top, w, h);
  if (hintWatch.Freed()) return;
  hint->SetVisible(true);
}

void TAdvPage::HideShortCutHint() {
  if (!FShortCutHint || !FAdvToolBarPager) return;
  FShortCutHint->SetVisible(false);
  FAdvToolBarPager->FreeShortCutHintWindow(FShortCutHint);
  FShortCutHint = nullptr;
}

void TAdvPage::ShowShortCutHints() {
  if (FToolBarShortCutShowing) return;
  if (KeyTipCaptureMouse && HandleAllocated()) SetCapture(Handle());
  // A group's tips run its buttons' handlers, which may free another group
  // or the page: the groups are found first, and each that is still here
  // shows its tips, as the page's own frame.
  if (!InOwnFrame(this, [&] {
        std::deque<TFreeWatch> groups;
        for (int i = 0; i < ControlCount(); ++i)
          if (auto* tb = dynamic_cast<TAdvToolBar*>(Controls(i))) groups.emplace_back(tb);
        for (const TFreeWatch& watch : groups)
          if (auto* tb = static_cast<TAdvToolBar*>(watch.Component());
              tb && tb->Parent() == this && tb->Visible() && tb->Enabled())
            tb->ShowShortCutHints();
      }))
    return;
  FToolBarShortCutShowing = true;
  FShortCutChars.clear();
  dispatch_frames::Resume();
}

void TAdvPage::HideShortCutHints() {
  // The capture of a drag and drop of the page is the drag's.
  if (HandleAllocated() && GetCapture() == Handle() && DraggedControl() != this) ReleaseCapture();
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* tb = dynamic_cast<TAdvToolBar*>(Controls(i)); tb && tb->Visible()) tb->HideShortCutHints();
  FToolBarShortCutShowing = false;
  FShortCutChars.clear();
}

bool TAdvPage::HandleShortCutHintKey(const String& Text) {
  // What a group's matched key tip runs may free a group, or the page with
  // its pager or form: the groups hear the text as the page's own frame,
  // each watched. A page that went ran what a tip set off.
  bool matched = false;
  if (!InOwnFrame(this, [&] {
    std::deque<TFreeWatch> groups;
    for (int i = 0; i < ControlCount(); ++i)
      if (auto* tb = dynamic_cast<TAdvToolBar*>(Controls(i))) groups.emplace_back(tb);
    int partial = 0;
    for (const TFreeWatch& watch : groups) {
      auto* tb = static_cast<TAdvToolBar*>(watch.Component());
      if (!tb || !tb->Visible()) continue;
      if (tb->HandleShortCutHintKey(Text, partial)) {
        matched = true;
        return;
      }
    }
    if (partial == 0) {
      FToolBarShortCutShowing = false;
      MessageBeep(0);
    }
  }))
    return true;
  dispatch_frames::Resume();
  return matched;
}

bool TAdvPage::PageTypeKeyTipChar(wchar_t Ch) {
  FShortCutChars += Ch;
  // A matched tip may free the page: the rest runs as its own frame.
  bool matched = false;
  if (!InOwnFrame(this, [&] {
        if (HandleShortCutHintKey(FShortCutChars)) {
          matched = true;
          return;
        }
        // No tip starts with the text: the tips go with the mode.
        if (!FToolBarShortCutShowing) HideShortCutHints();
      }))
    return true;
  dispatch_frames::Resume();
  return matched;
}

String TAdvPage::PageAddTypedKeyTipChar(wchar_t Ch) {
  // A compact group's copy matches in the page that owns the group.
  TAdvPage* page = this;
  if (IToolBarPage* source = PageCloneSource()) page = static_cast<TAdvPage*>(source->PageControl());
  page->FShortCutChars += Ch;
  return page->FShortCutChars;
}

// ---------------------------------------------------------------------------
// The floating ribbon's copy

TAdvPage* TAdvPage::CreateClone(TWinControl* Window) {
  if (!Window || !FAdvToolBarPager) return nullptr;
  // Lending the groups runs their handlers, which may free a group, the
  // copy or the page: the copy is made as the page's own frame, and there is
  // none when the copy or the page went.
  TAdvPage* made = nullptr;
  if (!InOwnFrame(this, [&] {
        DestroyClone();
        FOldAutoPosition = FAutoPosition;
        FAutoPosition = false;
        auto* clone = new TAdvPage(Window);
        clone->FIsClone = true;
        clone->SetParent(Window);
        FSelfClone = clone;
        clone->FSelfClone = this;
        clone->FAdvToolBarPager = FAdvToolBarPager;
        clone->FAutoPosition = false;
        clone->FCaption = FCaption;
        clone->FWideCaption = FWideCaption;
        clone->Font()->Assign(Font());
        clone->SetShowHint(ShowHint());
        clone->FOfficeHint->Assign(FOfficeHint);
        clone->FShortCutHintPos = FShortCutHintPos;
        TAdvToolBarPager* p = FAdvToolBarPager;
        int h = p->FExpandedHeight - (p->Caption()->Visible() ? p->Caption()->Height() : 0) -
                p->TabSettings()->Height() - GetPageInset() - 1;
        clone->SetBounds(0, 0, Width(), h);
        TFreeWatch cloneWatch(clone);
        WithFlagSet(clone, clone->FCloning, [&] { LendToolBarsToClone(); });
        if (cloneWatch.Freed()) return;
        clone->FAutoPosition = true;
        clone->PositionToolBars();
        if (cloneWatch.Freed()) return;
        // The copy's mouse is the page's once it stands.
        clone->OnMouseDown = OnMouseDown;
        clone->OnMouseMove = OnMouseMove;
        clone->OnMouseUp = OnMouseUp;
        made = clone;
      }))
    return nullptr;
  dispatch_frames::Resume();
  return made;
}

// Each group's parent change runs its handlers, which may free the group,
// another one, the copy or the page: the groups move as steps of
// ForEachGroup.

void TAdvPage::LendToolBarsToClone() {
  if (!FSelfClone) return;
  FSelfClone->FAdvToolBars->AssignList(FAdvToolBars);
  WithFlagSet(this, FCloning, [&] {
    ForEachGroup(false, [this](TAdvToolBar* Group) {
      // A copy that an earlier group's handler freed borrows no more.
      if (TAdvPage* clone = FSelfClone) Group->SetParent(clone);
    });
  });
}

void TAdvPage::TakeBackToolBars() {
  if (!FSelfClone) return;
  // The groups come back to a page that still lists them (they stayed on
  // its list while lent); the copy must not take them off its own list as
  // they leave it. A page in its own teardown takes them back too, and
  // keeps its list right for the groups that then go with it.
  TAdvPage* clone = FSelfClone;
  WithFlagSet(clone, clone->FCloning, [&] {
    ForEachGroup(false, [this](TAdvToolBar* Group) { Group->SetParent(this); });
  });
}

TAdvPage* TAdvPage::DetachClone() {
  if (FIsClone || !FSelfClone) return nullptr;
  // Taking the groups back and the nudge run their handlers, which may free
  // the copy or the page: the page lets its copy go as its own frame. A
  // copy that went meanwhile detached itself; a page that went leaves its
  // copy to the copy's window.
  TAdvPage* clone = nullptr;
  if (!InOwnFrame(this, [&] {
        TakeBackToolBars();
        clone = FSelfClone;
        if (!clone) return;
        FSelfClone = nullptr;
        clone->FSelfClone = nullptr;
        clone->FAdvToolBarPager = nullptr;
        FAutoPosition = FOldAutoPosition;
        if (!IsDestroying()) {
          SetWidth(Width() - 1);
          SetWidth(Width() + 1);
        }
      }))
    return nullptr;
  dispatch_frames::Resume();
  return clone;
}

void TAdvPage::DestroyClone() {
  InOwnFrame(this, [&] {
    if (TAdvPage* clone = DetachClone()) clone->Free();
  });
  dispatch_frames::Resume();
}

bool TAdvPage::PageHoldWindowHide(bool& WasOn) {
  auto* window = dynamic_cast<TMinimizedRibbonWindow*>(Parent());
  if (!window) return false;
  WasOn = window->HideOnDeActivate();
  window->SetHideOnDeActivate(false);
  return true;
}

void TAdvPage::PageRestoreWindowHide(bool WasOn) {
  if (auto* window = dynamic_cast<TMinimizedRibbonWindow*>(Parent())) window->SetHideOnDeActivate(WasOn);
}
