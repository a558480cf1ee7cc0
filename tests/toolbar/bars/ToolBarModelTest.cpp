// The toolbar's model: its start values, the styler it follows, its item
// lists, its reactions to styler changes and to a pager's tones.
#include "tests/support/FreedMemory.h"
#include "tests/toolbar/bars/BarsTestSupport.h"
#include "base/Hints.h"
#include "ui/controls/buttons/DBAdvGlowButton.h"
#include "ui/toolbar/bars/AdvToolBarContainer.h"
#include "ui/toolbar/bars/FloatingWindow.h"
#include "ui/toolbar/stylers/ToolBarOfficeStyler.h"

namespace {

struct ToolBarModel : DockFixture {
  TTestPager* Pager = nullptr;
  // A group "G" on a page of a new test pager (Pager), with tones whose
  // background is green (0x00AA00), not yet switched on.
  TAdvToolBar* GroupWithTones() {
    Pager = new TTestPager(Form);
    Pager->SetParent(Form);
    auto* page = new TTestPage(Form);
    page->SetParent(Pager);
    TAdvToolBar* t = NewToolBar(L"G", 0);
    t->SetParent(page);
    MetroTones.Background.BrushColor = 0x00AA00;
    MetroTones.Background.BorderColor = 0x005500;
    MetroTones.Background.TextColor = clBlack;
    return t;
  }
};

// How often the styler lists the control.
int Registrations(TCustomAdvToolBarStyler* S, TControl* C) {
  int n = 0;
  for (int i = 0; i < S->ControlList()->Count(); ++i)
    if (S->ControlList()->Items(i) == C) ++n;
  return n;
}

TEST_F(ToolBarModel, StartsAsADockedToolBarWithItsInternalStyler) {
  auto* t = new TAdvToolBar(Form);
  EXPECT_EQ(t->Height(), 26);
  EXPECT_EQ(t->Width(), 60);
  EXPECT_EQ(t->Constraints()->MinWidth(), 60);
  EXPECT_EQ(t->Constraints()->MaxWidth(), 60);
  EXPECT_EQ(t->CaptionHeight(), 16);
  EXPECT_EQ(t->Version(), L"6.5.1.3");
  EXPECT_EQ(t->GetToolBarState(), TToolBarState::tsDocked);
  EXPECT_EQ(t->AdvDockPanel(), nullptr);
  EXPECT_EQ(t->Row(), -1);
  EXPECT_EQ(t->CurrentToolBarStyler(), t->InternalToolBarStyler());
  EXPECT_EQ(t->InternalToolBarStyler()->Name(), L"InternalStyler");
  EXPECT_TRUE(t->ParentStyler());
  EXPECT_EQ(t->Persistence()->Section(), L"UnDockedAdvToolBars");
  EXPECT_EQ(t->TextAutoOptionMenu(), L"Add or Remove Buttons");
  EXPECT_EQ(t->TextOptionMenu(), L"Options");
  EXPECT_EQ(Registrations(t->InternalToolBarStyler(), t), 1);
  // The caption height follows the screen's scale at creation.
  ScaledGroupCaptionHeight = 20;
  auto* u = new TAdvToolBar(Form);
  EXPECT_EQ(u->CaptionHeight(), 20);
}

TEST_F(ToolBarModel, WhereItLivesFollowsItsParent) {
  TAdvDockPanel* p = NewPanel(TDockAlign::daTop);
  TAdvToolBar* t = NewToolBar(L"T", 1);
  int docked = 0;
  t->OnDocked = [&](TObject*, TAdvDockPanel* Panel) { docked += Panel == p; };
  t->SetParent(p);
  EXPECT_EQ(t->GetToolBarState(), TToolBarState::tsDocked);
  EXPECT_EQ(t->LastDock(), p);
  EXPECT_EQ(docked, 1);
  t->SetParent(Form);
  EXPECT_EQ(t->GetToolBarState(), TToolBarState::tsFixed);
  EXPECT_EQ(t->AdvDockPanel(), nullptr);
  EXPECT_EQ(p->AdvToolBarCount(), 0);
  EXPECT_FALSE(t->ParentStyler());  // a plain parent gives no styler
  t->Dock(p);
  EXPECT_EQ(t->GetToolBarState(), TToolBarState::tsDocked);
  EXPECT_EQ(docked, 2);
}

TEST_F(ToolBarModel, TheStylerComesFromTheToolBarOrItsDockPanel) {
  TAdvDockPanel* p = NewPanel(TDockAlign::daTop);
  auto* s = new TAdvToolBarOfficeStyler(Form);
  s->SetName(L"Styler1");
  TAdvToolBar* t = NewToolBar(L"T", 1);
  t->SetParent(p);
  EXPECT_EQ(t->CurrentToolBarStyler(), p->CurrentToolBarStyler());
  p->SetToolBarStyler(s);
  EXPECT_EQ(t->CurrentToolBarStyler(), s);
  int before = Registrations(s, t);
  t->SetToolBarStyler(s);  // the same again: nothing happens
  EXPECT_EQ(Registrations(s, t), before);
  t->SetParentStyler(true);  // re-resolved: still one registration
  EXPECT_EQ(Registrations(s, t), before);
  t->SetToolBarStyler(nullptr);  // nil: the dock panel's styler again
  EXPECT_EQ(t->CurrentToolBarStyler(), s);
  // Without ParentStyler the toolbar keeps its own.
  auto* own = new TAdvToolBarOfficeStyler(Form);
  own->SetName(L"Styler2");
  t->SetParentStyler(false);
  t->SetToolBarStyler(own);
  EXPECT_EQ(t->CurrentToolBarStyler(), own);
  EXPECT_EQ(Registrations(s, t), 0);
  t->SetParentStyler(false);  // already off: nothing happens
  EXPECT_EQ(t->CurrentToolBarStyler(), own);
  own->Free();
  EXPECT_EQ(t->CurrentToolBarStyler(), t->InternalToolBarStyler());
}

TEST_F(ToolBarModel, AGroupTakesItsPagersStylerOrItsInternalOneWhenThatGoes) {
  auto* pager = new TTestPager(Form);
  pager->SetParent(Form);
  auto* page = new TTestPage(Form);
  page->SetParent(pager);
  auto* s = new TAdvToolBarOfficeStyler(Form);
  s->SetName(L"Styler1");
  pager->Styler = s;
  TAdvToolBar* t = NewToolBar(L"G", 1);
  t->SetParent(page);
  EXPECT_EQ(t->GetToolBarState(), TToolBarState::tsFixed);
  EXPECT_TRUE(t->ParentStyler());  // a page of a pager keeps it
  t->SetParentStyler(true);
  EXPECT_EQ(t->CurrentToolBarStyler(), s);
  s->Destroying();  // the pager's styler is on its way out
  t->SetParentStyler(true);
  EXPECT_EQ(t->CurrentToolBarStyler(), pager->Internal);
}

TEST_F(ToolBarModel, AnItemGoesByItsPositionOrLastAtZero) {
  auto* t = new TAdvToolBar(Form);
  t->SetParent(Form);
  auto add = [&](const wchar_t* Name, int Left) {
    auto* b = new TAdvToolBarButton(Form);
    b->SetName(Name);
    b->SetAutoSize(false);
    b->SetBounds(Left, 5, 20, 22);
    b->SetParent(t);
    return b;
  };
  add(L"A", 0);
  add(L"B", 0);   // at 0: appended
  add(L"C", 20);  // before the first item not left of it (A is at 9, B at 29)
  std::vector<String> names;
  for (int i = 0; i < t->ToolBarControlCount(); ++i) names.push_back(t->ToolBarControls(i)->Name());
  EXPECT_EQ(names, (std::vector<String>{L"A", L"C", L"B"}));
  // Placed in that order, left to right after the grip.
  EXPECT_EQ(t->ToolBarControls(0)->Left(), 9);
  EXPECT_EQ(t->ToolBarControls(1)->Left(), 29);
  EXPECT_EQ(t->ToolBarControls(2)->Left(), 49);
  EXPECT_EQ(t->ToolBarControls(3), nullptr);
  EXPECT_EQ(t->PriorityCount(), 3);
  // Added through the toolbar: always last; a listed one is refused.
  auto* d = new TAdvToolBarButton(Form);
  d->SetBounds(1, 1, 20, 22);
  EXPECT_EQ(t->AddToolBarControl(d), 3);
  EXPECT_EQ(t->AddToolBarControl(d), -1);
  EXPECT_EQ(t->AddToolBarControl(nullptr), -1);
  t->MoveToolBarControl(3, 0);
  EXPECT_EQ(t->ToolBarControls(0), d);
  EXPECT_EQ(d->Left(), 9);
  // Taking one out takes it off every list.
  d->SetParent(nullptr);
  EXPECT_EQ(t->IndexOfToolBarControl(d), -1);
  EXPECT_EQ(d->AdvToolBar(), nullptr);
  d->Free();
}

TEST_F(ToolBarModel, ToolBarIndexIsItsPlaceAmongThePagesGroups) {
  TAdvToolBar* off = NewToolBar(L"Off", 1);
  off->SetParent(Form);
  EXPECT_EQ(off->ToolBarIndex(), -1);
  off->SetToolBarIndex(3);
  EXPECT_EQ(off->ToolBarIndex(), -1);
  auto* page = new TTestPage(Form);
  page->SetParent(Form);
  std::vector<TAdvToolBar*> groups;
  for (const wchar_t* n : {L"G1", L"G2", L"G3"}) {
    groups.push_back(NewToolBar(n, 1));
    groups.back()->SetParent(page);
    page->Groups.push_back(groups.back());
  }
  EXPECT_EQ(groups[0]->ToolBarIndex(), 0);
  groups[0]->SetToolBarIndex(99);
  EXPECT_EQ(groups[0]->ToolBarIndex(), 2);
  EXPECT_EQ(page->Groups, (std::vector<TAdvCustomToolBar*>{groups[1], groups[2], groups[0]}));
}

TEST_F(ToolBarModel, TheGripStyleIsTheSharedStylers) {
  TAdvDockPanel* p = NewPanel(TDockAlign::daTop);
  TAdvToolBar* a = Docked(L"A", p);
  TAdvToolBar* b = Docked(L"B", p);
  int w = a->Width();
  a->SetDragGripStyle(TDragGripStyle::dsNone);
  EXPECT_EQ(b->DragGripStyle(), TDragGripStyle::dsNone);
  EXPECT_EQ(p->CurrentToolBarStyler()->DragGripStyle(), TDragGripStyle::dsNone);
  // Without the grip the items move in and the toolbar shortens.
  EXPECT_EQ(a->ToolBarControls(0)->Left(), 2);
  EXPECT_EQ(a->Width(), w - a->DragGripWidth());
}

// A fixed toolbar leaving AutoSize drops every size limit as one run: its
// limits tell their change once, all of them gone by then.
TEST_F(ToolBarModel, AFixedToolBarLeavingAutoSizeDropsItsLimitsWithOneChange) {
  TAdvToolBar* t = NewToolBar(L"T", 2);
  t->SetParent(Form);
  ASSERT_EQ(t->GetToolBarState(), TToolBarState::tsFixed);
  TSizeConstraints* k = t->Constraints();
  ASSERT_NE(k->MinWidth(), 0);
  TNotifyEvent own = k->OnChange;
  int told = 0;
  bool sawAll = false;
  k->OnChange = [&](TObject* Sender) {
    ++told;
    sawAll = k->MinWidth() == 0 && k->MaxWidth() == 0 && k->MinHeight() == 0 && k->MaxHeight() == 0;
    own(Sender);
  };
  t->SetAutoSize(false);
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(sawAll);
  k->OnChange = own;
}

TEST_F(ToolBarModel, ALargerImageListMakesTheToolBarThickerFirst) {
  auto* t = new TAdvToolBar(Form);
  t->SetParent(Form);
  t->SetAutoSize(false);
  t->SetHeight(40);
  auto* small = new TImageList(Form, 16, 16);
  auto* large = new TImageList(Form, 24, 24);
  t->SetImages(small);
  EXPECT_EQ(t->Height(), 40);  // none before: nothing to compare
  t->SetImages(large);
  EXPECT_EQ(t->Height(), 48);
  t->SetImages(nullptr);
  EXPECT_EQ(t->Height(), 24);
  large->Free();
}

// A 20 x 22 button more on T, named after it.
void AddButtonTo(TAdvToolBar* T, int I) {
  auto* b = new TAdvToolBarButton(T->Owner());
  b->SetName(T->Name() + L"More" + IntToStr(I));
  b->SetAutoSize(false);
  b->SetBounds(0, 0, 20, 22);
  b->SetAdvToolBar(T);
}

// A setter whose placing or sizing of the toolbar runs the toolbar's
// resize handler, which frees it: the setter ends there and touches nothing
// of it (each way on a toolbar of its own, kept when freed).
TEST_F(ToolBarModel, ASetterWhoseResizeFreesTheToolBarEndsThere) {
  ReleaseFreedKept();
  struct Way {
    const char* Name;
    bool Docked;
    std::function<void(TAdvToolBar*)> Before, Act;
  };
  auto* small = new TImageList(Form, 16, 16);
  auto* large = new TImageList(Form, 24, 24);
  TAdvDockPanel* p = NewPanel(TDockAlign::daTop);
  const std::vector<Way> ways = {
      {"larger images", false,
       [&](TAdvToolBar* t) {
         t->SetAutoSize(false);
         t->SetHeight(40);
         t->SetImages(small);
       },
       [&](TAdvToolBar* t) { t->SetImages(large); }},
      {"the update's end", true, [&](TAdvToolBar* t) { t->BeginUpdate(); },
       [&](TAdvToolBar* t) {
         AddButton(t, (t->Name() + L"More").c_str(), 30);
         t->EndUpdate();
       }},
      {"no right handle", true, nullptr, [](TAdvToolBar* t) { t->SetShowRightHandle(false); }},
      {"full size", true, nullptr, [](TAdvToolBar* t) { t->SetFullSize(true); }},
      {"caption shown", true, nullptr, [](TAdvToolBar* t) { t->SetShowCaption(!t->ShowCaption()); }},
      {"floating rows", true,
       [](TAdvToolBar* t) {
         for (int i = 0; i < 5; ++i) AddButtonTo(t, i);
         t->SetToolBarFloating(TPoint(300, 250));
       },
       [](TAdvToolBar* t) { t->SetFloatingRows(2); }},
  };
  int n = 0;
  for (const Way& w : ways) {
    SCOPED_TRACE(w.Name);
    auto* t = new TFreedGuarded<TAdvToolBar>(Form);
    t->SetName(L"S" + IntToStr(n++));
    AddButton(t, (t->Name() + L"B").c_str(), 20);
    t->SetParent(w.Docked ? static_cast<TWinControl*>(p) : Form);
    if (w.Before) w.Before(t);
    int resized = 0;
    t->OnResize = [&](TObject*) {
      if (++resized == 1) t->Free();
    };
    TFreedAfter after = WatchFreed([&] {
      TReleaseAtOnce once;
      w.Act(t);
    });
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(after, (TFreedAfter{resized, 0, 0}));
  }
}

// A walk over the toolbar's items (their new sizes for larger images)
// whose item's resize handler frees the toolbar: the walk ends there and
// touches nothing of it; a toolbar that lives ends with every item sized.
TEST_F(ToolBarModel, AnItemsResizeThatFreesTheToolBarEndsTheWalkOverItsItems) {
  ReleaseFreedKept();
  auto* small = new TImageList(Form, 16, 16);
  auto* large = new TImageList(Form, 24, 24);
  for (bool freeIt : {false, true}) {
    SCOPED_TRACE(freeIt ? "freed" : "kept");
    auto* t = new TFreedGuarded<TAdvToolBar>(Form);
    t->SetName(freeIt ? L"Walked1" : L"Walked0");
    t->SetParent(Form);
    t->SetImages(small);
    std::vector<TAdvToolBarButton*> items;
    for (int i = 0; i < 3; ++i) {
      TAdvToolBarButton* b = AddButton(t, (t->Name() + L"B" + IntToStr(i)).c_str());
      b->SetImageIndex(0);
      items.push_back(b);
    }
    const int before = items[2]->Height();
    int resized = 0;
    items[0]->OnResize = [&](TObject*) {
      if (++resized == 1 && freeIt) t->Free();
    };
    TFreedAfter after = WatchFreed([&] {
      TReleaseAtOnce once;
      t->SetImages(large);
    });
    EXPECT_GE(resized, 1);
    EXPECT_EQ(after, (TFreedAfter{freeIt ? 1 : 0, 0, 0}));
    if (!freeIt) {
      EXPECT_GT(items[2]->Height(), before);
      items[0]->OnResize = nullptr;
    }
  }
}

// A toolbar turned to another side turns each item, whose new size runs its
// OnResize, which may free that item or another: every item that lives is
// turned all the same, and none that went is touched.
TEST_F(ToolBarModel, ATurnOfTheToolBarTurnsEveryItemThatLivesWhenAnItemsResizeFreesOne) {
  ReleaseFreedKept();
  const struct {
    const char* Name;
    int Frees;  // the item the first item's resize frees
  } cases[] = {{"frees itself", 0}, {"frees the next", 1}, {"frees the last", 2}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvToolBar* t = NewToolBar((L"Turned" + IntToStr(n++)).c_str(), 0);
    t->SetParent(Form);
    std::vector<TAdvToolBarButton*> items;
    for (int i = 0; i < 4; ++i) {
      auto* b = new TFreedGuarded<TAdvToolBarButton>(Form);
      b->SetName(t->Name() + L"B" + IntToStr(i));
      b->SetAdvToolBar(t);
      b->SetCaption(L"Text");
      b->SetShowCaption(true);
      items.push_back(b);
    }
    int resized = 0;
    TAdvToolBarButton* doomed = items[static_cast<size_t>(c.Frees)];
    items[0]->OnResize = [&resized, doomed](TObject*) {
      if (++resized == 1) doomed->Free();
    };
    TFreedAfter after = WatchFreed([&] {
      TReleaseAtOnce once;
      t->SetPosition(TDockAlign::daLeft);
    });
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] != doomed) EXPECT_EQ(items[i]->Position(), TDockAlign::daLeft) << "item " << i;
    if (c.Frees != 0) items[0]->OnResize = nullptr;
  }
}

TEST_F(ToolBarModel, StylerChangesReachOnlyNamedToolBars) {
  TAdvDockPanel* p = NewPanel(TDockAlign::daTop);
  auto* s = new TAdvToolBarOfficeStyler(Form);
  s->SetName(L"Styler1");
  p->SetToolBarStyler(s);
  TAdvToolBar* named = NewToolBar(L"Named", 0);
  auto* unnamed = new TAdvToolBar(Form);
  named->SetParent(p);
  unnamed->SetParent(p);
  auto* glow = new TAdvGlowButton(Form);
  glow->SetParent(named);
  TColor before = unnamed->Color();
  s->Color()->SetColor(0x224466);
  EXPECT_EQ(named->Color(), 0x224466);
  EXPECT_EQ(unnamed->Color(), before);
  s->GlowButtonAppearance()->SetColor(0x102030);
  EXPECT_EQ(glow->Appearance()->Color(), 0x102030);
  // A menu-styler change while loading only colours the toolbar.
  named->BeginLoading();
  s->Color()->SetColor(0x336699);
  named->ApplyStylerChange(StylerChange::MenuStyler);
  EXPECT_EQ(named->Color(), 0x336699);
  named->EndLoading();
}

TEST_F(ToolBarModel, APagersTonesColourTheGlowItemsAndClearingLeavesThemSeeThrough) {
  TAdvToolBar* t = GroupWithTones();
  auto* glow = new TAdvGlowButton(Form);
  glow->SetParent(t);
  EXPECT_EQ(t->GetOwnerPager(), Pager);
  t->ApplyColorTones();  // tones off: nothing
  EXPECT_NE(glow->Appearance()->Color(), 0x00AA00);
  Pager->Tones = true;
  t->ApplyColorTones();
  EXPECT_EQ(glow->Appearance()->Color(), 0x00AA00);
  EXPECT_TRUE(t->PagerTonesActive());
  glow->SetTransparent(false);
  t->ClearColorTones();
  EXPECT_TRUE(glow->Transparent());
}

// Classes derived from the floating window, the glow items and the
// container: the toolbar takes them for what they derive from.
class TMyFloatingWindow : public TFloatingWindow {
  VANTREL_CLASS(TMyFloatingWindow)
 public:
  using TFloatingWindow::TFloatingWindow;
};
class TMyGlowButton : public TAdvGlowButton {
  VANTREL_CLASS(TMyGlowButton)
 public:
  using TAdvGlowButton::TAdvGlowButton;
};
class TMyDBGlowButton : public TDBAdvGlowButton {
  VANTREL_CLASS(TMyDBGlowButton)
 public:
  using TDBAdvGlowButton::TDBAdvGlowButton;
};
class TMyGlowMenuButton : public TAdvGlowMenuButton {
  VANTREL_CLASS(TMyGlowMenuButton)
 public:
  using TAdvGlowMenuButton::TAdvGlowMenuButton;
};
class TMyContainer : public TAdvToolBarContainer {
  VANTREL_CLASS(TMyContainer)
 public:
  using TAdvToolBarContainer::TAdvToolBarContainer;
};

TEST_F(ToolBarModel, AToolBarOnAWindowDerivedFromTheFloatingWindowFloats) {
  TAdvToolBar* t = NewToolBar(L"T", 1);
  int undocked = 0;
  t->OnUnDocked = [&](TObject*) { ++undocked; };
  auto* w = new TMyFloatingWindow(Form);
  t->SetParent(w);
  EXPECT_EQ(t->GetToolBarState(), TToolBarState::tsFloating);
  EXPECT_EQ(undocked, 1);
  // Under the caption strip of a floating toolbar.
  EXPECT_EQ(t->Height(), 26 + t->CaptionHeight());
  EXPECT_EQ(t->ToolBarControls(0)->Top(), t->CaptionHeight() + 2);
}

TEST_F(ToolBarModel, GlowButtonsOfDerivedClassesTakeTheStylersGlowLookAsTheyJoin) {
  auto* s = new TAdvToolBarOfficeStyler(Form);
  s->SetName(L"Styler1");
  s->GlowButtonAppearance()->SetColor(0x102030);
  TAdvToolBar* t = NewToolBar(L"T", 0);
  t->SetParent(Form);
  t->SetToolBarStyler(s);
  struct Case {
    const char* Name;
    TAdvCustomGlowButton* Button;
  } cases[] = {
      {"glow button", new TAdvGlowButton(Form)},
      {"derived glow button", new TMyGlowButton(Form)},
      {"derived data-aware glow button", new TMyDBGlowButton(Form)},
      {"derived glow menu button", new TMyGlowMenuButton(Form)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NE(c.Button->Appearance()->Color(), 0x102030);
    c.Button->SetParent(t);
    EXPECT_EQ(c.Button->Appearance()->Color(), 0x102030);
  }
}

// A container of a derived class passes a pager's tones on to its glow
// buttons, and the arrow keys pass over it.
TEST_F(ToolBarModel, AContainerOfADerivedClassIsAContainer) {
  TAdvToolBar* t = GroupWithTones();
  auto* box = new TMyContainer(Form);
  box->SetBounds(2, 2, 60, 40);
  box->SetParent(t);
  auto* inside = new TAdvGlowButton(Form);
  inside->SetBounds(4, 4, 30, 20);
  inside->SetParent(box);
  auto* after = new TAdvGlowButton(Form);
  after->SetBounds(80, 2, 30, 20);
  after->SetParent(t);
  ASSERT_EQ(t->ToolBarControls(0), box);
  Pager->Tones = true;
  t->ApplyColorTones();
  EXPECT_EQ(inside->Appearance()->Color(), 0x00AA00);
  inside->SetTransparent(false);
  t->ClearColorTones();
  EXPECT_TRUE(inside->Transparent());
  // The first item the arrow keys reach is no container.
  EXPECT_NE(t->FirstFocusControl(false), box);
}

TEST_F(ToolBarModel, TheUpdateBracketCountsAlsoWhileHidden) {
  auto* t = new TAdvToolBar(Form);
  t->SetParent(Form);
  t->Hide();
  t->BeginUpdate();
  EXPECT_EQ(t->UpdateCount(), 1);
  t->Show();
  t->EndUpdate();
  EXPECT_EQ(t->UpdateCount(), 0);
  t->EndUpdate();  // never below 0
  EXPECT_EQ(t->UpdateCount(), 0);
}

TEST_F(ToolBarModel, EnableAllControlsLeavesSeparatorsAlone) {
  TAdvToolBar* t = NewToolBar(L"T", 2);
  TAdvToolBarSeparator* sep = AddSeparator(t, L"Sep");
  t->SetParent(Form);
  t->EnableAllControls(false);
  EXPECT_FALSE(t->ToolBarControls(0)->Enabled());
  EXPECT_FALSE(t->ToolBarControls(1)->Enabled());
  EXPECT_TRUE(sep->Enabled());
}

TEST_F(ToolBarModel, AGroupsGlowButtonsAskItForTheirHeightAndKeyTipPlace) {
  auto* pager = new TTestPager(Form);
  pager->SetParent(Form);
  auto* page = new TTestPage(Form);
  page->SetParent(pager);
  page->SetBounds(0, 0, 500, 100);
  auto* g = new TAdvToolBar(Form);
  g->SetParent(page);
  g->SetAutoSize(false);
  g->SetBounds(0, 0, 200, 86);
  auto small = [&](int Top) {
    auto* b = new TAdvGlowButton(Form);
    b->SetButtonSizeState(TButtonSizeState::bsLabel);
    b->SetBounds(0, Top, 40, 20);
    b->SetParent(g);
    return b;
  };
  auto* large = new TAdvGlowButton(Form);
  large->SetBounds(0, 0, 40, 60);
  large->SetParent(g);
  TAdvGlowButton* rows[] = {small(2), small(22), small(42)};
  // A large button fills the group below its caption.
  ASSERT_TRUE(large->FOnSetButtonSize);
  int w = 40, h = 10;
  // As the button's own handling asks.
  InDispatchFrame(large, [&] { large->FOnSetButtonSize(large, w, h); });
  EXPECT_EQ(h, 86 - 16 - 5);
  EXPECT_EQ(w, 40);
  g->UpdateButtonRows();
  EXPECT_EQ(g->ButtonRow(0), 2);
  EXPECT_EQ(g->ButtonRow(1), 22);
  EXPECT_EQ(g->ButtonRow(2), 42);
  auto where = [&](TAdvGlowButton* B) {
    TShortCutHintPos p = TShortCutHintPos::shpAuto;
    InDispatchFrame(B, [&] { B->FOnGetShortCutHintPos(B, TButtonSizeState::bsLabel, p); });
    return p;
  };
  EXPECT_EQ(where(large), TShortCutHintPos::shpBottom);
  EXPECT_EQ(where(rows[0]), TShortCutHintPos::shpTopLeft);
  EXPECT_EQ(where(rows[1]), TShortCutHintPos::shpLeft);
  EXPECT_EQ(where(rows[2]), TShortCutHintPos::shpBottomLeft);
  rows[2]->Hide();  // two rows: the tips go above and below
  g->UpdateButtonRows();
  EXPECT_EQ(g->ButtonRow(2), -100);
  EXPECT_EQ(where(rows[0]), TShortCutHintPos::shpAboveTopLeft);
  EXPECT_EQ(where(rows[1]), TShortCutHintPos::shpBelowBottomLeft);
  TShortCutHintPos fixed = TShortCutHintPos::shpRight;  // chosen by the button: kept
  InDispatchFrame(rows[0], [&] { rows[0]->FOnGetShortCutHintPos(rows[0], TButtonSizeState::bsLabel, fixed); });
  EXPECT_EQ(fixed, TShortCutHintPos::shpRight);
}

TEST_F(ToolBarModel, TheOptionHintShowsOverTheRightHandle) {
  TAdvDockPanel* p = NewPanel(TDockAlign::daTop);
  TAdvToolBar* t = NewToolBar(L"T", 2);
  t->SetParent(p);
  t->SetHintOptionButton(L"More buttons");
  THintInfo hi;
  hi.CursorPos = TPoint(t->Width() - 5, 10);
  hi.HintStr = L"";
  t->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(hi.HintStr, L"More buttons");
  THintInfo elsewhere;
  elsewhere.CursorPos = TPoint(12, 10);
  t->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&elsewhere));
  EXPECT_EQ(elsewhere.HintStr, L"");
}

TEST_F(ToolBarModel, AClosedDropDownRedrawsTheFormsMenuByResizingItTwice) {
  auto* menu = new TMainMenu(Form);
  menu->Items()->Add(new TMenuItem(menu));
  Form->SetBorderStyle(TFormBorderStyle::bsSingle);
  Form->SetMenu(menu);
  TAdvToolBar* t = NewToolBar(L"T", 1);
  t->SetParent(Form);
  int h = Form->Height(), resizes = 0;
  Form->OnResize = [&](TObject*) { ++resizes; };
  PostMessageW(t->Handle(), WM_TBCOMPACTWINHIDE, 0, 0);
  PumpUntil([&] { return resizes >= 2; }, 2000);
  EXPECT_EQ(resizes, 2);
  EXPECT_EQ(Form->Height(), h);
}

}  // namespace
