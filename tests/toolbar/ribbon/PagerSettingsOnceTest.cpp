// The pager's settings copy and colour themselves as one run of setters:
// the caption, the tab settings and a tab group tell their change once, at
// the end, with every value in; a handler of that notice may free what
// changed, which is touched no more.
#include <functional>

#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/runtime/ToolBarRuntime.h"
#include "ui/toolbar/ribbon/AdvPagerSettings.h"
#include "ui/toolbar/stylers/ToolBarStyler.h"

namespace {

// An Assign into T from a source whose notifying values all differ from a
// new T's (Differ): one notice with every value in (Copied), none for the
// same values again, and a target whose handler frees it touched no more.
template <class T>
void CheckAssignTellsOnce(const char* Name, const std::function<void(T*)>& Differ,
                          const std::function<bool(T*)>& Copied) {
  SCOPED_TRACE(Name);
  TOwned<T> source(new T()), target(new T());
  Differ(source);
  int told = 0;
  bool sawAll = false;
  target->OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, target.Get());
    ++told;
    sawAll = Copied(target);
  };
  target->Assign(source);
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(sawAll);
  told = 0;
  target->Assign(source);
  EXPECT_EQ(told, 0);

  auto* kept = new TFreedKept<T>();
  int keptTold = 0;
  kept->OnChange = [&](TObject*) {
    ++keptTold;
    kept->Free();
  };
  EXPECT_EQ(WatchFreed([&] { kept->Assign(source); }), (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(keptTold, 1);
}

}  // namespace

TEST(PagerSettingsOnce, TheCaptionAndTheTabSettingsTellTheirCopyOnce) {
  ResetRibbonGlobals();
  CheckAssignTellsOnce<TAdvPageCaption>(
      "TAdvPageCaption",
      [](TAdvPageCaption* s) {
        s->SetCaption(L"Doc - App");
        s->SetVisible(false);
        s->SetIndent(12);
        s->SetMinWidth(34);
      },
      [](TAdvPageCaption* t) {
        return t->Caption() == L"Doc - App" && !t->Visible() && t->Indent() == 12 && t->MinWidth() == 34;
      });
  CheckAssignTellsOnce<TATBTabSettings>(
      "TATBTabSettings",
      [](TATBTabSettings* s) {
        s->SetLeftMargin(5);
        s->SetRightMargin(6);
        s->SetHeight(30);
        s->SetStartMargin(70);
        s->SetEndMargin(8);
      },
      [](TATBTabSettings* t) {
        return t->LeftMargin() == 5 && t->RightMargin() == 6 && t->Height() == 30 && t->StartMargin() == 70 &&
               t->EndMargin() == 8;
      });
}

namespace {

// A pager whose tab groups count their notices.
struct TabGroupOnce : PagerFixture {
  int Told = 0;
  void SetUp() override {
    PagerFixture::SetUp();
    for (const wchar_t* c : {L"A", L"B", L"C", L"D", L"E"}) AddPage(c);
    Pager->TabGroups()->OnChange = [this](TObject*) { ++Told; };
  }
  void TearDown() override {
    Pager->TabGroups()->OnChange = nullptr;
    PagerFixture::TearDown();
    ReleaseFreedKept();
  }
  // A tab group over tabs 1 to 3 named "Tools".
  TTabGroupItem* Source() {
    TTabGroupItem* g = Pager->TabGroups()->Add();
    g->SetCaption(L"Tools");
    g->SetImageIndex(2);
    g->SetTabIndexStart(1);
    g->SetTabIndexEnd(3);
    return g;
  }
};

}  // namespace

TEST_F(TabGroupOnce, ATabGroupsAssignUpdatesTheGroupsOnceWithEveryValueIn) {
  TTabGroupItem* source = Source();
  TTabGroupItem* target = Pager->TabGroups()->Add();
  bool sawAll = false;
  Pager->TabGroups()->OnChange = [&](TObject*) {
    ++Told;
    sawAll = target->Caption() == L"Tools" && target->ImageIndex() == 2 && target->TabIndexStart() == 1 &&
             target->TabIndexEnd() == 3;
  };
  Told = 0;
  target->Assign(source);
  EXPECT_EQ(Told, 1);
  EXPECT_TRUE(sawAll);
  EXPECT_EQ(Pager->TabGroupOfTab(2), 0);
}

TEST_F(TabGroupOnce, ACustomColourUpdatesTheGroupsOnce) {
  TTabGroupItem* g = Source();
  TGroupAppearance* styler = Pager->CurrentToolBarStyler()->GroupAppearance();
  for (bool scenic : {false, true}) {
    SCOPED_TRACE(scenic ? "scenic" : "plain");
    SetGlobalWin7ScenicRibbon(scenic);
    Told = 0;
    const TColor colour = scenic ? 0x654321 : 0x123456;
    g->SetCustomColor(colour);
    EXPECT_EQ(Told, 1);
    EXPECT_FALSE(g->DefaultAppearance());
    EXPECT_EQ(g->GroupAppearance()->BorderColor(), colour);
    EXPECT_EQ(g->GroupAppearance()->Color(), scenic ? colour : styler->Color());
    EXPECT_EQ(g->GroupAppearance()->TabAppearance()->BorderColorDown(), colour);
  }
}

// A handler of the groups' notice that frees the group it was told of: the
// group's run is over by then, and nothing of it is touched again.
TEST_F(TabGroupOnce, AGroupFreedByTheGroupsHandlerIsTouchedNoMore) {
  TTabGroupItem* source = Source();
  const std::pair<const char*, std::function<void(TTabGroupItem*)>> runs[] = {
      {"Assign", [&](TTabGroupItem* g) { g->Assign(source); }},
      {"SetCustomColor", [&](TTabGroupItem* g) { g->SetCustomColor(0x345678); }},
  };
  for (const auto& [name, run] : runs) {
    SCOPED_TRACE(name);
    TTabGroupItem* kept = new TFreedKept<TTabGroupItem>(Pager->TabGroups());
    TTabGroupItem* group = kept;
    Pager->TabGroups()->OnChange = [&](TObject*) {
      ++Told;
      if (TTabGroupItem* k = kept) {
        kept = nullptr;
        k->Free();
      }
    };
    Told = 0;
    EXPECT_EQ(WatchFreed([&] { run(group); }), (TFreedAfter{1, 0, 0}));
    // Its own notice, and the one its leaving the groups makes.
    EXPECT_EQ(Told, 2);
    Pager->TabGroups()->OnChange = nullptr;
    EXPECT_EQ(Pager->TabGroups()->Count(), 1);
  }
}

// A rescale undoes the tab height's old factor and gives it the new one as
// one run: the tab settings tell their change once, the height scaled by
// then.
TEST_F(PagerFixture, ARescaleTellsTheTabSettingsOnce) {
  SetMonitorPixelsPerInchSource([](HWND) { return 144; });
  TATBTabSettings* tabs = Pager->TabSettings();
  TNotifyEvent pagersOwn = tabs->OnChange;
  int told = 0, heightSeen = 0;
  tabs->OnChange = [&](TObject* Sender) {
    ++told;
    heightSeen = tabs->Height();
    pagersOwn(Sender);
  };
  Pager->ChangeScale(144, 96);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(heightSeen, Pager->DefTabHeight());
  EXPECT_GT(heightSeen, 26);
  tabs->OnChange = pagersOwn;
}
