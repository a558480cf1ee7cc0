// The pager's handlers that free the pager or its form: a click on a tab
// group's strip in the caption layer, a double click there that maximizes
// the form, the caption's maximize button, the active page taken out of
// the pager, the collapsed state restored while the pager loads, and
// settings copied in whose layout resizes a page. The
// pager keeps its memory when it is freed (TFreedKept), so that a touch of
// it afterwards is counted; the check of event calls must find every event
// of the ribbon's code covered. And a styler that the pager's owner frees
// before the pager, while both go.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/EventCallCheck.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/runtime/ThemeBinding.h"
#include "ui/runtime/ToolBarRuntime.h"
#include "ui/toolbar/ribbon/AdvToolBarForm.h"
#include "ui/toolbar/ribbon/CaptionLayer.h"
#include "ui/toolbar/ribbon/PagerHints.h"
#include "ui/toolbar/stylers/ToolBarOfficeStyler.h"

namespace {

HRESULT ComposedYes(BOOL& Enabled) {
  Enabled = TRUE;
  return S_OK;
}
HRESULT ExtendOk(HWND, const MARGINS&) { return S_OK; }

// The places of the ribbon's own code where the check found an event
// called uncovered since the last call; faults at other places fail the
// test as the check's own report would.
std::vector<std::string> RibbonPlacesUncovered() {
  std::vector<std::string> ours;
  for (const std::string& place : TakeEventCallFaults()) {
    if (place.rfind("ui/toolbar/ribbon/", 0) == 0)
      ours.push_back(place);
    else
      ADD_FAILURE() << "an event was called where no frame covers it, at " << place;
  }
  return ours;
}

TAdvToolBarPager* KeptPager(TComponent* Owner) { return new TFreedKept<TAdvToolBarPager>(Owner); }
// A pager any touch of which is counted once it is freed, reads too.
TAdvToolBarPager* GuardedPager(TComponent* Owner) { return new TFreedGuarded<TAdvToolBarPager>(Owner); }

// What a handler of the test does when it runs.
enum class TFrees { Nothing, Pager, Form };

const char* Name(TFrees F) {
  switch (F) {
    case TFrees::Nothing: return "frees nothing";
    case TFrees::Pager: return "frees the pager";
    case TFrees::Form: return "frees the form";
  }
  return "";
}

// A ribbon form (its caption on glass, forced through the composition
// stand-ins, when asked) with a kept pager of three pages, the last two
// under a tab group.
struct HandlerFrees : ::testing::Test {
  TAdvToolBarForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;

  void SetUp() override { ResetRibbonGlobals(); }
  void TearDown() override {
    FreeForm();
    SetDwmCompositionSource(nullptr);
    SetDwmExtendFrameSink(nullptr);
    ReleaseFreedKept();
    ResetRibbonGlobals();
  }
  void FreeForm() {
    if (Form) Form->Free();
    Form = nullptr;
    Pager = nullptr;
    PumpFor(5);
  }
  // Watched: the form's memory is kept too, and every touch of the
  // pager's counted, once they are freed.
  void Make(bool Glass, bool Watched = false) {
    if (Glass) {
      SetIsAeroAvailableSource([](TComponent*) { return true; });
      SetDwmCompositionSource(ComposedYes);
      SetDwmExtendFrameSink(ExtendOk);
    }
    Form = Watched ? new TFreedKept<TAdvToolBarForm>(nullptr) : new TAdvToolBarForm(nullptr);
    Pager = BuildPagerOn(Form, 60, 60, 640, 360, Watched ? GuardedPager : KeptPager);
    for (const wchar_t* c : {L"Home", L"Insert", L"Layout"}) {
      auto* page = new TAdvPage(Form);
      page->SetCaption(c);
      Pager->AddAdvPage(page);
    }
    Pager->SetActivePageIndex(0);
    TTabGroupItem* group = Pager->TabGroups()->Add();
    group->SetTabIndexStart(1);
    group->SetTabIndexEnd(2);
    group->SetCaption(L"Tools");
    PumpFor(10);
    // The set-up runs covered, as every step of the tests does.
    EXPECT_EQ(TakeEventCallFaults(), std::vector<std::string>{});
  }
  // Frees what the case says, once.
  void Free(TFrees What) {
    if (What == TFrees::Pager) {
      Pager->Free();
      Pager = nullptr;
    } else if (What == TFrees::Form) {
      TAdvToolBarForm* form = Form;
      Form = nullptr;
      Pager = nullptr;
      form->Free();
    }
  }
};

}  // namespace

// A click on a tab group's strip in the caption layer selects the group's
// first page, then tells OnTabGroupClick; a handler of the page change that
// frees the pager or its form ends the click there, and OnTabGroupClick
// runs only while the pager lives, in a frame of the pager. Real input.
TEST_F(HandlerFrees, AClickOnATabGroupStripInTheCaptionLayerEndsWhereAHandlerFreesThePager) {
  enum class TWhere { TabChanged, Change, GroupClick };
  struct Case {
    TWhere Where;
    TFrees Frees;
  } cases[] = {
      {TWhere::GroupClick, TFrees::Nothing}, {TWhere::TabChanged, TFrees::Pager}, {TWhere::TabChanged, TFrees::Form},
      {TWhere::Change, TFrees::Pager},       {TWhere::GroupClick, TFrees::Form},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Where == TWhere::TabChanged ? "OnTabChanged " : c.Where == TWhere::Change ? "OnChange "
                                                                                                       : "OnTabGroupClick ") +
                 Name(c.Frees));
    Make(true);
    ASSERT_NE(Pager->CaptionLayer(), nullptr);
    bool visible = false, complete = false;
    TRect strip = Pager->GetTabGroupRect(0, visible, complete);
    ASSERT_TRUE(visible);
    const TPoint onStrip((strip.left + strip.right) / 2, Pager->GetCaptionRect().bottom - 4);
    ASSERT_EQ(Pager->TabGroupAtPos(onStrip.x, onStrip.y), 0);
    const TPoint at = Pager->ClientToScreen(onStrip);
    int groupClicks = 0, runs = 0;
    auto run = [&, c] {
      ++runs;
      Free(c.Frees);
    };
    Pager->OnTabGroupClick = [&, c](TObject*, int) {
      ++groupClicks;
      if (c.Where == TWhere::GroupClick) run();
    };
    if (c.Where == TWhere::TabChanged) Pager->OnTabChanged = [&](TObject*) { run(); };
    if (c.Where == TWhere::Change) Pager->OnChange = [&](TObject*) { run(); };
    ASSERT_TRUE(FocusForInput(Form, Pager));
    TFreedAfter after = WatchFreed([&] {
      ASSERT_TRUE(PlayInput({{at, MOUSEEVENTF_LEFTDOWN}, {at, MOUSEEVENTF_LEFTUP}}));
      PumpFor(20);
    });
    EXPECT_EQ(runs, 1);
    // Told only while the pager lives.
    EXPECT_EQ(groupClicks, c.Where == TWhere::GroupClick ? 1 : 0);
    EXPECT_EQ(after, (TFreedAfter{c.Frees == TFrees::Nothing ? 0 : 1, 0, 0}));
    EXPECT_EQ(RibbonPlacesUncovered(), std::vector<std::string>{});
    if (Pager) EXPECT_EQ(Pager->ActivePageIndex(), 1);
    FreeForm();
    ReleaseFreedKept();
  }
}

// A double click on the caption layer maximizes the form through the
// system; the form's resize handler that frees the form (the pager with
// it) ends the double click before the caption buttons are made again.
// Real input.
TEST_F(HandlerFrees, ADoubleClickOnTheCaptionLayerWhoseMaximizeFreesTheFormEndsThere) {
  Make(true);
  TCaptionLayer* layer = Pager->CaptionLayer();
  ASSERT_NE(layer, nullptr);
  // A press would start the system's move loop.
  Pager->SetCanMove(false);
  int resizes = 0;
  Form->OnResize = [&](TObject*) {
    if (!IsZoomed(Form->Handle()) || resizes++) return;
    Free(TFrees::Form);
  };
  ASSERT_TRUE(FocusForInput(Form, Pager));
  TPoint p = layer->ClientToScreen(TPoint(40, layer->Height() - 4));
  TFreedAfter after = WatchFreed([&] {
    ASSERT_TRUE(PlayInput({{p, MOUSEEVENTF_LEFTDOWN}, {p, MOUSEEVENTF_LEFTUP}, {p, MOUSEEVENTF_LEFTDOWN},
                           {p, MOUSEEVENTF_LEFTUP}}));
    PumpFor(20);
  });
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(RibbonPlacesUncovered(), std::vector<std::string>{});
}

// The caption's maximize button maximizes the form and draws its glyph
// again; a resize handler that frees the form ends the click before that.
// Real input.
TEST_F(HandlerFrees, TheCaptionMaximizeButtonWhoseResizeFreesTheFormEndsThere) {
  Make(false);
  TAdvGlowButton* max = Pager->CaptionMaxButton();
  ASSERT_NE(max, nullptr);
  ASSERT_TRUE(max->Visible());
  int resizes = 0;
  Form->OnResize = [&](TObject*) {
    if (!IsZoomed(Form->Handle()) || resizes++) return;
    Free(TFrees::Form);
  };
  ASSERT_TRUE(FocusForInput(Form, Pager));
  TFreedAfter after = WatchFreed([&] {
    ClickOnScreen(max->ClientToScreen(Centre(max->ClientRect())));
    PumpUntil([&] { return Form == nullptr; }, 3000);
    PumpFor(20);
  });
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(RibbonPlacesUncovered(), std::vector<std::string>{});
}

// The active page taken out of the pager by the program: the next page
// becomes active (OnChanging, OnChange, OnTabChanged in a frame of the
// pager), and a handler that frees the pager or its form ends the removal
// there.
TEST_F(HandlerFrees, TheActivePageTakenOutEndsWhereAChangeHandlerFreesThePager) {
  enum class TWhere { Changing, Change, TabChanged };
  struct Case {
    TWhere Where;
    TFrees Frees;
  } cases[] = {
      {TWhere::TabChanged, TFrees::Nothing}, {TWhere::TabChanged, TFrees::Pager}, {TWhere::TabChanged, TFrees::Form},
      {TWhere::Change, TFrees::Pager},       {TWhere::Changing, TFrees::Form},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Where == TWhere::Changing ? "OnChanging " : c.Where == TWhere::Change ? "OnChange "
                                                                                                   : "OnTabChanged ") +
                 Name(c.Frees));
    Make(false);
    TAdvPage* home = Pager->AdvPages(0);
    TAdvPage* insert = Pager->AdvPages(1);
    int runs = 0;
    auto run = [&, c] {
      ++runs;
      Free(c.Frees);
    };
    if (c.Where == TWhere::Changing) Pager->OnChanging = [&](TObject*, int, int, bool&) { run(); };
    if (c.Where == TWhere::Change) Pager->OnChange = [&](TObject*) { run(); };
    if (c.Where == TWhere::TabChanged) Pager->OnTabChanged = [&](TObject*) { run(); };
    TFreedAfter after = WatchFreed([&] { Pager->RemoveAdvPage(home); });
    // OnTabChanged tells of the change, and again of the active index that
    // follows the shortened list; a handler that frees ends it at the first.
    EXPECT_EQ(runs, c.Frees == TFrees::Nothing ? 2 : 1);
    EXPECT_EQ(after, (TFreedAfter{c.Frees == TFrees::Nothing ? 0 : 1, 0, 0}));
    EXPECT_EQ(RibbonPlacesUncovered(), std::vector<std::string>{});
    if (c.Frees == TFrees::Nothing) {
      EXPECT_EQ(Pager->AdvPageCount(), 2);
      EXPECT_EQ(Pager->ActivePage(), insert);
      EXPECT_EQ(home->AdvToolBarPager(), nullptr);
    }
    FreeForm();
    ReleaseFreedKept();
  }
}

// The collapsed state kept in the layout store is restored as the pager
// loads; OnCollaps that frees the pager ends the loading of the pager
// there: the pager is not touched again, and it takes no part in the
// thread's key watch.
TEST_F(HandlerFrees, TheStoredStateWhoseOnCollapsFreesThePagerEndsItsLoading) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const String file = String(dir) + L"vantrel_pager_frees_" + std::to_wstring(GetCurrentProcessId()) + L".ini";
  DeleteFileW(file.c_str());
  WritePrivateProfileStringW(L"Ribbon", L"Minimized", L"1", file.c_str());
  WritePrivateProfileStringW(L"Ribbon", L"ShowQATBelow", L"1", file.c_str());
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
  int collapses = 0;
  TForm* form = new TForm(nullptr);
  TFreedAfter after = WatchFreed([&] {
    form->BeginLoading();
    form->SetBounds(40, 40, 700, 320);
    TAdvToolBarPager* pager = KeptPager(form);
    pager->SetName(L"Pager");
    pager->SetParent(form);
    pager->Persistence()->SetLocation(TPersistenceLocation::plIniFile);
    pager->Persistence()->SetKey(file);
    pager->Persistence()->SetSection(L"Ribbon");
    pager->Persistence()->SetEnabled(true);
    pager->AddAdvPage(L"Home");
    pager->SetActivePageIndex(0);
    pager->OnCollaps = [&, pager](TObject*) {
      ++collapses;
      pager->Free();
    };
    form->EndLoading();
    form->Show();
    PumpFor(20);
  });
  EXPECT_EQ(collapses, 1);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(TAdvToolBarPager::HookPager(), nullptr);
  EXPECT_EQ(form->ControlCount(), 0);
  EXPECT_EQ(RibbonPlacesUncovered(), std::vector<std::string>{});
  form->Free();
  PumpFor(5);
  DeleteFileW(file.c_str());
}

// The program copies settings into the pager's: the tab settings and the
// caption tell their change once, at the end of the copy, and the layout
// that follows resizes the active page, whose resize handler frees the
// form (the pager and its settings with it). The copy was whole by then,
// and nothing of the pager or its settings is touched afterwards.
TEST_F(HandlerFrees, ASettingsCopyWhosePageResizeFreesTheFormEndsThere) {
  TOwned<TATBTabSettings> tabs(new TATBTabSettings());
  tabs->SetHeight(40);
  tabs->SetStartMargin(80);
  tabs->SetEndMargin(9);
  TOwned<TAdvPageCaption> caption(new TAdvPageCaption());
  caption->SetVisible(false);
  caption->SetIndent(12);
  caption->SetMinWidth(34);
  const std::pair<const char*, std::function<void(TAdvToolBarPager*)>> copies[] = {
      {"tab settings", [&](TAdvToolBarPager* p) { p->TabSettings()->Assign(tabs); }},
      {"caption", [&](TAdvToolBarPager* p) { p->Caption()->Assign(caption); }},
  };
  for (const auto& [name, copy] : copies) {
    SCOPED_TRACE(name);
    Make(false);
    TAdvPage* page = Pager->ActivePage();
    ASSERT_NE(page, nullptr);
    int runs = 0;
    page->OnResize = [&](TObject*) {
      if (runs++ == 0) Free(TFrees::Form);
    };
    TAdvToolBarPager* pager = Pager;
    TFreedAfter after = WatchFreed([&] { copy(pager); });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Form, nullptr);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(RibbonPlacesUncovered(), std::vector<std::string>{});
    FreeForm();
    ReleaseFreedKept();
  }
}

// A setter of the ribbon's controls whose layout resizes a page or the
// form, where the resize handler frees the form (the pager and its pages
// with it): the setter goes no further, and nothing of the form or the
// pager is touched afterwards (their memory goes at once, as in a sweep).
TEST_F(HandlerFrees, ASetterWhoseLayoutFreesTheFormGoesNoFurther) {
  struct Case {
    const char* What;
    bool Glass;
    std::function<void(TAdvToolBarForm*, TAdvToolBarPager*)> Set;
  } cases[] = {
      {"the pages' left margin", false, [](TAdvToolBarForm*, TAdvToolBarPager* P) { P->SetPageLeftMargin(9); }},
      {"the pages' right margin", false, [](TAdvToolBarForm*, TAdvToolBarPager* P) { P->SetPageRightMargin(9); }},
      {"the caption-only state", false, [](TAdvToolBarForm*, TAdvToolBarPager* P) { P->SetHideState(true); }},
      {"the form's size grip", false, [](TAdvToolBarForm* F, TAdvToolBarPager*) { F->SetSizeGrip(!F->SizeGrip()); }},
      {"a grouped tab's caption on glass", true,
       [](TAdvToolBarForm*, TAdvToolBarPager* P) { P->AdvPages(1)->SetCaption(L"Review"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Make(c.Glass, true);
    int runs = 0;
    auto freeForm = [&](TObject*) {
      if (runs++ == 0) Free(TFrees::Form);
    };
    for (int i = 0; i < Pager->AdvPageCount(); ++i) Pager->AdvPages(i)->OnResize = freeForm;
    Form->OnResize = freeForm;
    TAdvToolBarForm* form = Form;
    TAdvToolBarPager* pager = Pager;
    TFreedAfter after = WatchFreed([&] {
      TReleaseAtOnce once;
      c.Set(form, pager);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Form, nullptr);
    EXPECT_EQ(after, (TFreedAfter{2, 0, 0}));
    EXPECT_EQ(RibbonPlacesUncovered(), std::vector<std::string>{});
    FreeForm();
    ReleaseFreedKept();
  }
}

// The page leaves its pager, whose change to the next page runs OnChange;
// a handler there that frees the page ends the leaving: the page is not
// touched again, and the pager goes on with its other pages.
TEST_F(HandlerFrees, APageThatThePagersChangeFreesAsItLeavesIsNotTouchedAgain) {
  Make(false);
  auto* page = new TFreedGuarded<TAdvPage>(Form);
  page->SetCaption(L"Contextual");
  Pager->AddAdvPage(page);
  Pager->SetActivePage(page);
  PumpFor(5);
  TAdvPage* leaving = page;
  int changes = 0;
  Pager->OnChange = [&](TObject*) {
    ++changes;
    if (TAdvPage* p = leaving) {
      leaving = nullptr;
      p->Free();
    }
  };
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce once;
    page->SetAdvToolBarPager(nullptr);
  });
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(RibbonPlacesUncovered(), std::vector<std::string>{});
  ASSERT_EQ(Pager->AdvPageCount(), 3);
  ASSERT_NE(Pager->ActivePage(), nullptr);
  EXPECT_EQ(Pager->ActivePage()->Caption(), L"Home");
}

// ---------------------------------------------------------------------------
// A styler freed before the pager while both go

namespace {

// A pager that notes, as its teardown begins, the styler it still holds.
class TTeardownPager : public TAdvToolBarPager {
 public:
  using TAdvToolBarPager::TAdvToolBarPager;
  TCustomAdvToolBarStyler** Assigned = nullptr;
  TCustomAdvToolBarStyler** Current = nullptr;

 protected:
  void Destroy() override {
    *Assigned = ToolBarStyler();
    *Current = CurrentToolBarStyler();
    TAdvToolBarPager::Destroy();
  }
};

}  // namespace

// An owner that frees its components one by one frees the styler (made
// after the pager) first: the pager is being freed already when it hears
// of it, forgets it all the same and takes its internal styler, so that
// its own teardown never reaches the styler that went.
TEST(PagerTeardown, AStylerFreedFirstByTheOwnerTheyShareIsNotReachedByThePagersEnd) {
  ResetRibbonGlobals();
  TForm* form = new TForm(nullptr);
  form->SetBounds(40, 40, 640, 300);
  form->Show();
  TComponent* owner = new TComponent(nullptr);
  TCustomAdvToolBarStyler* assigned = nullptr;
  TCustomAdvToolBarStyler* current = nullptr;
  auto* pager = new TTeardownPager(owner);
  pager->Assigned = &assigned;
  pager->Current = &current;
  pager->SetName(L"Pager");
  pager->SetParent(form);
  pager->AddAdvPage(L"Home");
  auto* styler = new TFreedKept<TAdvToolBarOfficeStyler>(owner);
  styler->SetName(L"Styler");
  pager->SetToolBarStyler(styler);
  ASSERT_EQ(pager->CurrentToolBarStyler(), styler);
  TCustomAdvToolBarStyler* internal = pager->InternalToolBarStyler();
  PumpFor(10);
  TFreedAfter after = WatchFreed([&] {
    owner->Free();
    PumpFor(10);
  });
  EXPECT_EQ(assigned, nullptr);
  EXPECT_EQ(current, internal);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(form->ControlCount(), 0);
  form->Free();
  PumpFor(5);
  ResetRibbonGlobals();
}
