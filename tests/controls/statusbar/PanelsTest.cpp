/*
 * Exercises status bar panels through the shared BarFixture: a new panel's defaults, what Assign,
 * AssignAll, SetItems, SetPanels and FlipChildren carry across, image index lists, and when
 * setters repaint the bar or raise the panels' OnChange. Decorate moves every setting of a panel
 * off its default, and kSettings holds one check per setting. A copy is judged by running each
 * check on the target and comparing the result with whether that copy is expected to carry the
 * setting. Several tests chain their own OnChange handler to the bar's saved one so the bar still
 * repaints, then put the saved one back. Others free panels, or their whole collection, from
 * inside OnChange and check that nothing freed is touched afterwards.
 */
#include <gtest/gtest.h>

#include "base/FormatSettings.h"
#include "base/ImgList.h"
#include "tests/controls/statusbar/StatusBarFixture.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/HeapCheck.h"

using PanelsFixture = BarFixture;

TEST_F(PanelsFixture, ANewPanelHasItsDefaults) {
  // Add returns a panel owned by the bar's collection, so it goes when the fixture's form frees
  // the bar.
  TAdvOfficeStatusPanel* p = Bar->Panels()->Add();
  EXPECT_EQ(p->Width(), 50);
  EXPECT_EQ(p->Style(), PS::psHTML);
  EXPECT_EQ(p->HTMLOffsetX(), 1);
  EXPECT_EQ(p->HTMLOffsetY(), 1);
  EXPECT_EQ(p->ImageIndex(), -1);
  EXPECT_EQ(p->AnimIndex(), 0);
  EXPECT_EQ(p->Alignment(), TAlignment::taLeftJustify);
  EXPECT_TRUE(p->Enabled());
  EXPECT_EQ(p->AppearanceStyle(), TPanelAppearanceStyle::psLight);
  EXPECT_FALSE(p->Button());
  EXPECT_EQ(p->MinWidth(), 20);
  EXPECT_FALSE(p->AutoSize());
  EXPECT_EQ(p->VAlignment(), TVerticalPanelAlignment::vpaCenter);
  EXPECT_EQ(p->Bevel(), TAdvOfficeStatusPanelBevel::pbNone);
  EXPECT_TRUE(p->ParentBiDiMode());
  // Both formats default to the current FormatSettings, so this compares against the locale the
  // test runs under rather than a fixed string.
  EXPECT_EQ(p->TimeFormat(), FormatSettings().LongTimeFormat);
  EXPECT_EQ(p->DateFormat(), FormatSettings().ShortDateFormat);
  TProgressStyle* g = p->Progress();
  EXPECT_EQ(g->Min(), 0);
  EXPECT_EQ(g->Max(), 100);
  EXPECT_EQ(g->Level0Color(), clLime);
  EXPECT_EQ(g->Level3ColorTo(), 0xCACAFF);
  EXPECT_EQ(g->Level1Perc(), 70);
  EXPECT_EQ(g->Level2Perc(), 90);
  EXPECT_EQ(g->BackGround(), clNone);
  EXPECT_TRUE(g->ShowPercentage());
  EXPECT_TRUE(g->ShowGradient());
  EXPECT_FALSE(g->CompletionSmooth());
  // With no text the display name falls back to the class name; once text is set, the display name
  // is the text itself.
  EXPECT_EQ(p->GetDisplayName(), L"TAdvOfficeStatusPanel");
  p->SetText(L"chars: 0 / SMS: 0");
  EXPECT_EQ(p->GetDisplayName(), L"chars: 0 / SMS: 0");
  EXPECT_EQ(Bar->Version(), L"1.6.2.1");
  EXPECT_EQ(Bar->Height(), 19);
  EXPECT_EQ(Bar->Align(), TAlign::alBottom);
}

namespace {
// A panel with every setting away from its default.
void Decorate(TAdvOfficeStatusPanel* p, TCustomImageList* Images) {
  p->SetText(L"source");
  p->SetWidth(77);
  p->SetAlignment(TAlignment::taCenter);
  p->SetStyle(PS::psImage);
  p->SetDateFormat(L"yyyy");
  p->SetTimeFormat(L"hh");
  p->Progress()->SetPosition(33);
  p->Progress()->SetSuffix(L")");
  p->OfficeHint()->SetTitle(L"title");
  p->SetAppearanceStyle(TPanelAppearanceStyle::psDark);
  p->SetMinWidth(31);
  p->SetVAlignment(TVerticalPanelAlignment::vpaBottom);
  p->SetBiDiMode(TBiDiMode::bdRightToLeft);
  p->SetButton(true);
  p->SetEnabled(false);
  p->SetHTMLOffsetX(5);
  p->SetHTMLOffsetY(6);
  p->SetImageIndex(2);
  // Setting slot 1 grows the list to two entries and fills slot 0 with -1, which is why the
  // ImageIndexes row expects a count of 2.
  p->SetImageIndexes(1, 4);
  p->SetAnimationImages(Images);
  p->SetAnimationDelay(3);
  p->SetAnimated(true);
}

// One copyable setting: Name labels failures, Copied is true only for the value Decorate gave it,
// and ByAssign says whether plain Assign must carry it; AssignAll, SetPanels and flipping are
// expected to carry every row.
struct Carried {
  const char* Name;
  std::function<bool(TAdvOfficeStatusPanel*)> Copied;
  bool ByAssign;  // Assign copies it too
};

// The first eleven rows are the settings Assign copies and the last ten are those it must leave at
// their defaults; the BiDiMode row also needs ParentBiDiMode cleared, which setting BiDiMode did
// on the source.
const Carried kSettings[] = {
    {"Text", [](TAdvOfficeStatusPanel* p) { return p->Text() == L"source"; }, true},
    {"Width", [](TAdvOfficeStatusPanel* p) { return p->Width() == 77; }, true},
    {"Alignment", [](TAdvOfficeStatusPanel* p) { return p->Alignment() == TAlignment::taCenter; }, true},
    {"Style", [](TAdvOfficeStatusPanel* p) { return p->Style() == PS::psImage; }, true},
    {"DateFormat", [](TAdvOfficeStatusPanel* p) { return p->DateFormat() == L"yyyy"; }, true},
    {"TimeFormat", [](TAdvOfficeStatusPanel* p) { return p->TimeFormat() == L"hh"; }, true},
    {"Progress", [](TAdvOfficeStatusPanel* p) { return p->Progress()->Position() == 33 && p->Progress()->Suffix() == L")"; }, true},
    {"OfficeHint", [](TAdvOfficeStatusPanel* p) { return p->OfficeHint()->Title() == L"title"; }, true},
    {"AppearanceStyle", [](TAdvOfficeStatusPanel* p) { return p->AppearanceStyle() == TPanelAppearanceStyle::psDark; }, true},
    {"MinWidth", [](TAdvOfficeStatusPanel* p) { return p->MinWidth() == 31; }, true},
    {"VAlignment", [](TAdvOfficeStatusPanel* p) { return p->VAlignment() == TVerticalPanelAlignment::vpaBottom; }, true},
    {"BiDiMode", [](TAdvOfficeStatusPanel* p) { return p->BiDiMode() == TBiDiMode::bdRightToLeft && !p->ParentBiDiMode(); }, false},
    {"Button", [](TAdvOfficeStatusPanel* p) { return p->Button(); }, false},
    {"Enabled", [](TAdvOfficeStatusPanel* p) { return !p->Enabled(); }, false},
    {"HTMLOffsetX", [](TAdvOfficeStatusPanel* p) { return p->HTMLOffsetX() == 5; }, false},
    {"HTMLOffsetY", [](TAdvOfficeStatusPanel* p) { return p->HTMLOffsetY() == 6; }, false},
    {"ImageIndex", [](TAdvOfficeStatusPanel* p) { return p->ImageIndex() == 2; }, false},
    {"ImageIndexes", [](TAdvOfficeStatusPanel* p) { return p->ImageCount() == 2 && p->ImageIndexes(1) == 4; }, false},
    {"AnimationImages", [](TAdvOfficeStatusPanel* p) { return p->AnimationImages() != nullptr; }, false},
    {"AnimationDelay", [](TAdvOfficeStatusPanel* p) { return p->AnimationDelay() == 3; }, false},
    {"Animated", [](TAdvOfficeStatusPanel* p) { return p->Animated(); }, false},
};
}  // namespace

TEST_F(PanelsFixture, AssignCopiesItsSettingsAndLeavesTheOthers) {
  TImageList* images = MakeImages(Form, {clRed});
  TAdvOfficeStatusPanel* src = Bar->Panels()->Add();
  Decorate(src, images);
  TAdvOfficeStatusPanel* dst = Bar->Panels()->Add();
  dst->Assign(src);
  // Comparing with ByAssign checks both directions: the rows Assign must copy read true, and the
  // rows it must skip still read false because the target kept its defaults.
  for (const Carried& c : kSettings) EXPECT_EQ(c.Copied(dst), c.ByAssign) << c.Name;
  TAdvOfficeStatusPanel* viaItems = Bar->Panels()->Add();
  // SetItems(2, src) assigns src into the third panel, viaItems, so it must give exactly the same
  // result as Assign.
  Bar->Panels()->SetItems(2, src);
  for (const Carried& c : kSettings) EXPECT_EQ(c.Copied(viaItems), c.ByAssign) << c.Name;
  // Assign accepts only a matching source: an image list given to a panel raises EConvertError,
  // and an office hint given to a progress style raises EInvalidCast.
  EXPECT_THROW(dst->Assign(images), EConvertError);
  EXPECT_THROW(src->Progress()->Assign(src->OfficeHint()), EInvalidCast);
}

// A panel's copy sets its values as one run: the panels are updated once,
// at the end, with every value in; a handler of that update that frees the
// panel finds the copy done, and the panel is touched no more.
TEST_F(PanelsFixture, AssignUpdatesThePanelsOnceAndAHandlerMayFreeThePanel) {
  TImageList* images = MakeImages(Form, {clRed});
  TAdvOfficeStatusPanel* src = Bar->Panels()->Add();
  Decorate(src, images);
  // The bar's own handler is saved so the test handlers can chain to it, keeping the bar's
  // repaint, and so it can be restored at the end.
  TNotifyEvent barsOwn = Bar->Panels()->OnChange;
  const std::pair<const char*, bool> copies[] = {{"Assign", false}, {"AssignAll", true}};
  // Each pass adds a fresh target; for Assign the handler checks the eleven Assign rows, and for
  // AssignAll it checks all twenty-one.
  for (const auto& [name, all] : copies) {
    SCOPED_TRACE(name);
    TAdvOfficeStatusPanel* dst = Bar->Panels()->Add();
    int told = 0;
    bool sawAll = false;
    // sawAll is recomputed on each call, so with exactly one call it proves every value was
    // already in place before the panels were told.
    Bar->Panels()->OnChange = [&](TObject* Sender) {
      ++told;
      sawAll = true;
      for (const Carried& c : kSettings)
        if (c.ByAssign || all) sawAll = sawAll && c.Copied(dst);
      barsOwn(Sender);
    };
    if (all)
      dst->AssignAll(src);
    else
      dst->Assign(src);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(sawAll);

    // kept joins the bar's panels like any other panel and is freed from inside the handler
    // installed below.
    TAdvOfficeStatusPanel* kept = new TFreedKept<TAdvOfficeStatusPanel>(Bar->Panels());
    TAdvOfficeStatusPanel* freeing = kept;
    told = 0;
    Bar->Panels()->OnChange = [&](TObject* Sender) {
      ++told;
      // freeing is cleared before Free, so the second OnChange, raised when the freed panel leaves
      // the collection, does not free it again.
      if (TAdvOfficeStatusPanel* k = freeing) {
        freeing = nullptr;
        k->Free();
      }
      barsOwn(Sender);
    };
    TFreedAfter after = WatchFreed([&] {
      if (all)
        kept->AssignAll(src);
      else
        kept->Assign(src);
    });
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    // The copy's update, and the one its leaving the panels makes.
    EXPECT_EQ(told, 2);
  }
  // The lambdas installed above capture this test's locals, so the bar's own handler must be back
  // in place before they go out of scope.
  Bar->Panels()->OnChange = barsOwn;
}

TEST_F(PanelsFixture, ReplacingAndFlippingPanelsCarriesEverySetting) {
  TImageList* images = MakeImages(Form, {clRed});
  auto* other = new TAdvOfficeStatusBar(Form);
  Decorate(other->Panels()->Add(), images);
  other->Panels()->Add()->SetText(L"second");
  // SetPanels copies the other bar's collection, so row 0 must carry every setting, including the
  // ones plain Assign skips.
  Bar->SetPanels(other->Panels());
  ASSERT_EQ(Bar->Panels()->Count(), 2);
  for (const Carried& c : kSettings) EXPECT_TRUE(c.Copied(Bar->Panels()->Items(0))) << c.Name;

  // Flipped, the decorated panel comes last with all its settings; the
  // widths swap: the first takes the last's displayed width.
  Bar->Panels()->Items(1)->SetWidth(100);
  Bar->FlipChildren(true);
  EXPECT_EQ(Bar->Panels()->Items(0)->Text(), L"second");
  TAdvOfficeStatusPanel* last = Bar->Panels()->Items(1);
  for (const Carried& c : kSettings)
    if (std::string(c.Name) != "Width") { EXPECT_TRUE(c.Copied(last)) << c.Name; }
  EXPECT_EQ(last->Width(), 77);
  // The new first panel is sized from the bar's ClientWidth rather than from the 100 it was given;
  // for example, on a bar 400 wide it would be 400 - 77 = 323.
  EXPECT_EQ(Bar->Panels()->Items(0)->Width(), Bar->ClientWidth() - 77);
  // Button was set only on the decorated panel, which is now last, so the panel now first must not
  // have picked it up.
  EXPECT_FALSE(Bar->Panels()->Items(0)->Button());
  // Nothing flips in simple mode.
  Bar->SetSimplePanel(true);
  Bar->FlipChildren(true);
  EXPECT_EQ(Bar->Panels()->Items(0)->Text(), L"second");
}

TEST_F(PanelsFixture, ImageIndexesFillGapsAndReadMinusOnePastTheEnd) {
  TAdvOfficeStatusPanel* p = Bar->Panels()->Add();
  p->SetImageIndexes(3, 7);
  // Writing slot 3 of an empty list grows it to four entries, with slots 0 to 2 reading -1;
  // reading slot 4, past the end, also returns -1 instead of raising.
  ASSERT_EQ(p->ImageCount(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p->ImageIndexes(i), -1);
  EXPECT_EQ(p->ImageIndexes(3), 7);
  EXPECT_EQ(p->ImageIndexes(4), -1);
  // A negative slot raises EListError instead of growing the list.
  EXPECT_THROW(p->SetImageIndexes(-1, 1), EListError);
  p->ClearImageIndexes();
  EXPECT_EQ(p->ImageCount(), 0);
  p->SetAnimationDelay(2);
  // A negative delay is ignored, so the earlier 2 stays.
  p->SetAnimationDelay(-1);
  EXPECT_EQ(p->AnimationDelay(), 2);
  // Items range-checks both ends; only index 0 exists here.
  EXPECT_THROW(Bar->Panels()->Items(1), EListError);
  EXPECT_THROW(Bar->Panels()->Items(-1), EListError);
}

TEST_F(PanelsFixture, TextRepaintsTheWholeBarOnlyWhenItChanges) {
  AddPanel(100, PS::psText, L"a");
  AddPanel(100, PS::psText, L"b");
  // Validate clears any pending repaint, so Invalid sees only what the following setters ask for.
  Validate();
  // Setting the text a panel already has is a no-op and leaves nothing to repaint.
  Bar->Panels()->Items(1)->SetText(L"b");
  EXPECT_FALSE(Invalid());
  Bar->Panels()->Items(1)->SetText(L"c");
  TRect r;
  ASSERT_TRUE(Invalid(&r));
  // A text change invalidates the whole client area, not only the second panel's 100-pixel
  // rectangle.
  EXPECT_EQ(r, Bar->ClientRect());
}

TEST_F(PanelsFixture, RepaintingSettersPaintAtOnceOutsideAnUpdate) {
  TAdvOfficeStatusPanel* p = AddPanel(100);
  Validate();
  int changes = 0;
  TNotifyEvent barHandler = Bar->Panels()->OnChange;
  Bar->Panels()->OnChange = [&](TObject* s) {
    ++changes;
    barHandler(s);
  };
  // Between BeginUpdate and EndUpdate the setters neither raise OnChange nor invalidate; EndUpdate
  // raises a single OnChange for both changes, and that repaints through the bar's handler.
  Bar->Panels()->BeginUpdate();
  p->SetStyle(PS::psDate);
  p->SetButton(true);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(Invalid());
  Bar->Panels()->EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(Invalid());
  p->SetButton(true);  // the same value: nothing
  EXPECT_EQ(changes, 1);
}

// Panels held by no bar still tell OnChange of a panel that comes or goes,
// with the panels as they are after it.
TEST_F(PanelsFixture, PanelsOfNoBarTellOnChangeOfAPanelThatComesOrGoes) {
  // Each pass builds a collection with no bar, so OnChange is the only report; it starts from two
  // panels and is freed at the end of the pass.
  for (bool add : {true, false}) {
    SCOPED_TRACE(add ? "a panel comes" : "a panel goes");
    auto* panels = new TAdvOfficeStatusPanels(nullptr);
    panels->Add();
    panels->Add();
    std::vector<std::pair<TObject*, int>> told;
    // Count is read inside the handler, so the recorded value is the count after the change: 3
    // after Add, 1 after a panel is freed.
    panels->OnChange = [&](TObject* Sender) { told.emplace_back(Sender, panels->Count()); };
    if (add)
      panels->Add();
    else
      panels->Items(0)->Free();
    EXPECT_EQ(told, (std::vector<std::pair<TObject*, int>>{{panels, add ? 3 : 1}}));
    panels->Free();
  }
}

// Panels held by no bar whose OnChange handler frees them: the change
// that told it (a panel freed, added, put in, taken out or changed) ends
// there, and nothing of the freed panels is touched afterwards (the heap
// check finds a write into them, a read of them calls through poisoned
// memory). A new panel that went with them is not answered.
TEST_F(PanelsFixture, PanelsOfNoBarFreedByTheirOnChangeAreLeftAlone) {
  enum class TChange { FreeItem, Add, Insert, Delete, SetWidth };
  // Each kind of change runs on a fresh two-panel collection whose handler frees that collection
  // during the notification.
  for (TChange change : {TChange::FreeItem, TChange::Add, TChange::Insert, TChange::Delete, TChange::SetWidth}) {
    SCOPED_TRACE(static_cast<int>(change));
    auto* panels = new TAdvOfficeStatusPanels(nullptr);
    panels->Add();
    panels->Add();
    int changes = 0;
    panels->OnChange = [&](TObject*) {
      ++changes;
      panels->Free();
    };
    // answered stays null for FreeItem, Delete and SetWidth; Add and Insert must themselves return
    // nullptr once the collection is gone.
    TAdvOfficeStatusPanel* answered = nullptr;
    switch (change) {
      case TChange::FreeItem: panels->Items(0)->Free(); break;
      case TChange::Add: answered = panels->Add(); break;
      case TChange::Insert: answered = panels->Insert(1); break;
      // Delete reports false when the collection was freed during its own notification.
      case TChange::Delete: EXPECT_FALSE(panels->Delete(0)); break;
      case TChange::SetWidth: panels->Items(1)->SetWidth(77); break;
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(answered, nullptr);
    EXPECT_EQ(CheckHeapNow(), 0);
  }
}

TEST_F(PanelsFixture, StepItStopsAtMax) {
  TAdvOfficeStatusPanel* p = AddPanel(100, PS::psProgress);
  p->Progress()->SetMax(2);
  // With Max 2, three StepIt calls end at 2, so the last step is held at Max rather than passing
  // it.
  p->StepIt();
  p->StepIt();
  p->StepIt();
  EXPECT_EQ(p->Progress()->Position(), 2);
  p->Progress()->SetPosition(500);  // stored as it is
  EXPECT_EQ(p->Progress()->Position(), 500);
}

// What a progress panel shows: whenever that changes, the panel is
// invalidated (and only the panel).
TEST_F(PanelsFixture, AProgressPanelRepaintsWheneverWhatItShowsChanges) {
  // A 60-pixel panel comes first, so the progress panel's rectangle does not start at the bar's
  // left edge and a whole-bar invalidation would not match it.
  AddPanel(60);
  TAdvOfficeStatusPanel* p = AddPanel(120, PS::psProgress);
  TProgressStyle* g = p->Progress();
  struct Case {
    const char* Name;
    int Min, Max;
    TProgressIndication Indication;
    int From, To;
    bool Repaints;
  };
  // Percentage rows: in 10..110, moving 10 to 11 goes from 0% to 1% and repaints, while in 0..1000
  // both 10 and 11 round to 1% and do not. Absolute and piNone rows repaint on any move. With the
  // empty range 5..5 only the absolute number changes.
  const Case cases[] = {
      {"percentage moves", 10, 110, TProgressIndication::piPercentage, 10, 11, true},
      {"same rounded percentage", 0, 1000, TProgressIndication::piPercentage, 10, 11, false},
      {"absolute number moves", 0, 1000, TProgressIndication::piAbsolute, 10, 11, true},
      {"number without indication", 0, 1000, TProgressIndication::piNone, 20, 21, true},
      {"absolute with an empty range", 5, 5, TProgressIndication::piAbsolute, 6, 7, true},
      {"percentage with an empty range", 5, 5, TProgressIndication::piPercentage, 6, 7, false},
  };
  for (const Case& c : cases) {
    g->SetMin(c.Min);
    g->SetMax(c.Max);
    g->SetIndication(c.Indication);
    g->SetPosition(c.From);
    // The start values are validated, so only the final SetPosition can leave an invalid area.
    Validate();
    g->SetPosition(c.To);
    TRect r;
    EXPECT_EQ(Invalid(&r), c.Repaints) << c.Name;
    // A repaint must cover exactly the progress panel, the second one, and nothing of the bar
    // around it.
    if (c.Repaints) { EXPECT_EQ(r, Bar->GetPanelRect(1)) << c.Name; }
  }
  // A number hidden behind the panel's text: only the bar counts.
  g->SetMin(0);
  g->SetMax(1000);
  // Indication is still piPercentage from the last row; with ShowPercentage off, the move from 100
  // to 101 in 0..1000 must not repaint.
  g->SetShowPercentage(false);
  g->SetPosition(100);
  Validate();
  g->SetPosition(101);
  EXPECT_FALSE(Invalid());
}
