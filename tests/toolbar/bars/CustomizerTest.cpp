// The toolbar customizer and its INI layout: the designed section line by
// line, the user's layout applied from a file, restoring the designed
// layout, and files that hold bad or clashing names or cannot be written.
#include <functional>
#include <memory>

#include "base/IniFiles.h"
#include "base/MemIniFile.h"
#include "tests/support/FreedMemory.h"
#include "tests/toolbar/bars/CustomizerFixture.h"
#include "ui/toolbar/bars/OptionSelectorWindow.h"

namespace {


struct Customizer : CustomizerFixture {
  void SetUp() override {
    DockFixture::SetUp();
    SetUpBar(L"vantrel-customizer-test.ini");
  }
  void Load(const String& Text) {
    TMemIniFile ini;
    ini.SetText(L"[TB1Customizer]\n" + Text);
    C->LoadCustomizedLayout(ini);
  }
};

TEST_F(Customizer, TheDesignedSectionHoldsTheToolBarLineByLine) {
  C->SaveDesignedLayout();
  std::vector<std::string> expected = {"[TB1CustomizerOrg]", "ATBCaption=Standard", "GlyphPosition=0",
                                       "LargeIcon=1", "ToolBarItemCount=3"};
  int i = 0;
  for (TControl* c : {static_cast<TControl*>(Open), static_cast<TControl*>(Sep), static_cast<TControl*>(Save)}) {
    std::string k = "Name" + std::to_string(i++);
    expected.push_back(k + "=" + Narrow(c->Name()));
    auto* b = dynamic_cast<TAdvToolBarButton*>(c);
    expected.push_back(k + ".ClassName=" + (b ? "ADVTOOLBARBUTTON" : "ADVTOOLBARSEPARATOR"));
    if (!b) continue;
    expected.push_back(k + ".ImageIndex=" + std::to_string(b->ImageIndex()));
    expected.push_back(k + ".Visible=" + std::string(b->Visible() ? "1" : "0"));
    expected.push_back(k + ".ShowCaption=" + std::string(b->ShowCaption() ? "1" : "0"));
    expected.push_back(k + ".Caption=" + Narrow(b->Caption()));
    expected.push_back(k + ".Hint=" + Narrow(b->Hint()));
  }
  EXPECT_EQ(FileLines(Ini), expected);
}

TEST_F(Customizer, TheUsersLayoutOrdersKeepsAndTakesOffItems) {
  C->ButtonProperties()->SetVisible(true);
  struct Case {
    const wchar_t* Text;
    std::vector<String> Items;
  } cases[] = {
      {L"ATBCaption=Mine\n", {L"OpenBtn", L"Sep1", L"SaveBtn"}},
      {L"ToolBarItemCount=0\n", {}},
      {L"ToolBarItemCount=2\nName0=savebtn\nName0.ClassName=advtoolbarbutton\nName1=OpenBtn\nName1.ClassName=-1\n",
       {L"SaveBtn", L"OpenBtn"}},
      // No class: skipped, and so taken off.
      {L"ToolBarItemCount=2\nName0=Sep1\nName1=OpenBtn\nName1.ClassName=-1\n", {L"OpenBtn"}},
      // "-1" for a name that matches nothing is ignored.
      {L"ToolBarItemCount=2\nName0=Nothing\nName0.ClassName=-1\nName1=Sep1\nName1.ClassName=ADVTOOLBARSEPARATOR\n",
       {L"Sep1"}},
      // A new separator is made under its name.
      {L"ToolBarItemCount=2\nName0=AdvToolBarSeparator1\nName0.ClassName=ADVTOOLBARSEPARATOR\n"
       L"Name1=OpenBtn\nName1.ClassName=ADVTOOLBARBUTTON\n",
       {L"AdvToolBarSeparator1", L"OpenBtn"}},
  };
  for (const Case& c : cases) {
    C->RestoreDesignedLayout();  // nothing stored: the items stay as they are
    for (TControl* item : {static_cast<TControl*>(Open), static_cast<TControl*>(Sep), static_cast<TControl*>(Save)})
      if (item->Parent() != Bar) Bar->AddToolBarControl(item);
    while (Bar->ToolBarControlCount() > 3) Bar->ToolBarControls(Bar->ToolBarControlCount() - 1)->Free();
    for (int k = 0; k < 3; ++k) {
      TControl* want = k == 0 ? static_cast<TControl*>(Open) : k == 1 ? static_cast<TControl*>(Sep) : Save;
      int at = Bar->IndexOfToolBarControl(want);
      if (at != k) Bar->MoveToolBarControl(at, k);
    }
    Load(c.Text);
    EXPECT_EQ(Items(), c.Items) << c.Text;
    // Items taken off live on without a parent.
    for (TControl* item : {static_cast<TControl*>(Open), static_cast<TControl*>(Save)})
      EXPECT_TRUE(item->Parent() == Bar || item->Parent() == nullptr);
  }
  // The caption edit is on: the first case's caption was taken.
  EXPECT_EQ(Bar->ToolBarCaption(), L"Mine");
}

// The customizer's button properties and options tell their OnChange when
// a switch really changes, the new value in place.
TEST_F(Customizer, ItsPropertiesAndOptionsTellOnChangeOfEachSwitchThatChanges) {
  struct Case {
    const char* Name;
    TPersistent* Object;
    TNotifyEvent* OnChange;
    std::function<void(bool)> Set;
    std::function<bool()> Get;
  } cases[] = {
      {"button properties' Visible", C->ButtonProperties(), &C->ButtonProperties()->OnChange,
       [this](bool v) { C->ButtonProperties()->SetVisible(v); }, [this] { return C->ButtonProperties()->Visible(); }},
      {"options' ReOrder", C->Options(), &C->Options()->OnChange, [this](bool v) { C->Options()->SetReOrder(v); },
       [this] { return C->Options()->ReOrder(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool now = c.Get();
    std::vector<std::pair<TObject*, bool>> told;
    *c.OnChange = [&](TObject* Sender) { told.emplace_back(Sender, c.Get()); };
    c.Set(now);  // the same value: nothing
    c.Set(!now);
    EXPECT_EQ(told, (std::vector<std::pair<TObject*, bool>>{{c.Object, !now}}));
    *c.OnChange = nullptr;
  }
}

TEST_F(Customizer, ButtonValuesFollowTheSwitchesAndTheirOwnRules) {
  C->ButtonProperties()->SetVisible(true);
  struct Case {
    const wchar_t* Text;
    bool Visible, ShowCaption;
    int Image;
  } cases[] = {
      {L"Name0.Visible=2\nName0.ShowCaption=2\nName0.ImageIndex=7\n", true, false, 7},
      {L"Name0.Visible=0\nName0.ShowCaption=1\nName0.ImageIndex=x\n", false, true, 7},
  };
  for (const Case& c : cases) {
    Load(String(L"ToolBarItemCount=1\nName0=OpenBtn\nName0.ClassName=ADVTOOLBARBUTTON\n") + c.Text);
    EXPECT_EQ(Open->Visible(), c.Visible) << c.Text;
    EXPECT_EQ(Open->ShowCaption(), c.ShowCaption) << c.Text;
    EXPECT_EQ(Open->ImageIndex(), c.Image) << c.Text;
  }
}

TEST_F(Customizer, CommandCaptionsBecomeNamesAndBadOrRepeatedEntriesAreSkippedAlone) {
  struct Names {
    const wchar_t* Caption;
    const wchar_t* Name;
  } names[] = {{L"Print All", L"Print_All"}, {L"Save As...", L"Save_As___"}, {L"3D view", L"_3D_view"}};
  for (const Names& n : names) {
    TATBCommand* cmd = C->Commands()->Add();
    cmd->SetCaption(n.Caption);
    EXPECT_EQ(cmd->Caption(), n.Name);
    EXPECT_TRUE(IsValidIdent(cmd->Caption()));
  }
  int clicks = 0;
  C->Commands()->Items(0)->OnExecute = [&](TObject*) { ++clicks; };
  (new TPanel(Form))->SetName(L"Taken");
  Load(L"ToolBarItemCount=5\n"
       L"Name0=Save As...\nName0.ClassName=ADVTOOLBARBUTTON\n"
       L"Name1=ADVTOOLBARBUTTON1\nName1.ClassName=ADVTOOLBARBUTTON\nName1.CommandID=0\nName1.Caption=Print_All\n"
       L"Name2=ADVTOOLBARBUTTON1\nName2.ClassName=ADVTOOLBARBUTTON\nName2.CommandID=1\n"
       L"Name3=Taken\nName3.ClassName=ADVTOOLBARBUTTON\n"
       L"Name4=OpenBtn\nName4.ClassName=ADVTOOLBARBUTTON\nName4.CommandID=2\n");
  EXPECT_EQ(Items(), (std::vector<String>{L"ADVTOOLBARBUTTON1", L"OpenBtn"}));
  auto* made = static_cast<TAdvToolBarButton*>(C->FindToolBarControl(L"advtoolbarbutton1"));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->FCustomizerCreated);
  EXPECT_EQ(made->FCommandID, 0);
  EXPECT_EQ(made->Caption(), L"Print_All");
  InDispatchFrame(made, [&] { made->OnClick(made); });
  EXPECT_EQ(clicks, 1);
  // A designed item keeps having no command.
  EXPECT_EQ(Open->FCommandID, -1);
  // New names never clash with the toolbar's items, the form's components
  // or names given before.
  EXPECT_EQ(UniqueItemName(Bar, L"ADVTOOLBARBUTTON", {}), L"ADVTOOLBARBUTTON2");
  EXPECT_EQ(UniqueItemName(Bar, L"ADVTOOLBARBUTTON", {L"advtoolbarbutton2"}), L"ADVTOOLBARBUTTON3");
}

TEST_F(Customizer, RestoringBringsTheDesignedLayoutBackAndEmptiesTheUsersSection) {
  C->SaveDesignedLayout();
  TIniFile ini(Ini);
  ini.WriteString(L"TB1Customizer", L"ATBCaption", L"Mine");
  ini.WriteString(L"TB1Customizer", L"ToolBarItemCount", L"2");
  ini.WriteString(L"TB1Customizer", L"Name0", L"SaveBtn");
  ini.WriteString(L"TB1Customizer", L"Name0.ClassName", L"ADVTOOLBARBUTTON");
  ini.WriteString(L"TB1Customizer", L"Name0.Caption", L"Keep");
  ini.WriteString(L"TB1Customizer", L"Name1", L"NewOne");
  ini.WriteString(L"TB1Customizer", L"Name1.ClassName", L"ADVTOOLBARBUTTON");
  C->LoadCustomizedLayout();
  EXPECT_EQ(Items(), (std::vector<String>{L"SaveBtn", L"NewOne"}));
  EXPECT_EQ(Bar->ToolBarCaption(), L"Mine");
  EXPECT_EQ(C->DeletedItemCount(), 2);
  C->RestoreDesignedLayout();
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn"}));
  EXPECT_EQ(Bar->ToolBarCaption(), L"Standard");
  EXPECT_EQ(Save->Caption(), L"Save");
  EXPECT_EQ(C->DeletedItemCount(), 0);
  EXPECT_FALSE(ini.SectionExists(L"TB1Customizer"));
}

// The user's layout read at start and the designed layout brought back by
// Reset move the items into their order; each keeps its place among the
// items that stay visible longest, so a docked toolbar grown too short
// still hides the least used one behind the chevron, wherever it stands,
// and the chevron lists it.
TEST_F(Customizer, ItemsTheLayoutsReorderStillGoBehindTheChevron) {
  TAdvDockPanel* panel = NewPanel(TDockAlign::daTop);
  Bar->SetParent(panel);
  const int full = Bar->Width();
  {
    TIniFile ini(Ini);
    ini.WriteString(L"TB1Customizer", L"ToolBarItemCount", L"3");
    const wchar_t* names[] = {L"SaveBtn", L"Sep1", L"OpenBtn"};
    const wchar_t* classes[] = {L"ADVTOOLBARBUTTON", L"ADVTOOLBARSEPARATOR", L"ADVTOOLBARBUTTON"};
    for (int i = 0; i < 3; ++i) {
      ini.WriteString(L"TB1Customizer", L"Name" + IntToStr(i), names[i]);
      ini.WriteString(L"TB1Customizer", L"Name" + IntToStr(i) + L".ClassName", classes[i]);
    }
  }
  struct Stage {
    const char* Name;
    std::function<void()> Run;
    std::vector<String> Order, Hidden;
  } stages[] = {
      // SaveBtn, the least used, now first: it goes, and Sep1 with it.
      {"user's layout at start", [&] { C->ToolBarLoaded(); }, {L"SaveBtn", L"Sep1", L"OpenBtn"}, {L"SaveBtn", L"Sep1"}},
      {"Reset", [&] { C->RestoreDesignedLayout(); }, {L"OpenBtn", L"Sep1", L"SaveBtn"}, {L"Sep1", L"SaveBtn"}},
  };
  for (const Stage& st : stages) {
    SCOPED_TRACE(st.Name);
    st.Run();
    ASSERT_EQ(Items(), st.Order);
    EXPECT_EQ(Bar->PriorityCount(), Bar->ToolBarControlCount());
    Form->SetWidth(full + 6 - 1);
    EXPECT_EQ(HiddenItems(Bar), st.Hidden);
    PressRightHandle(Bar);
    ASSERT_TRUE(Bar->OptionWindow()->Visible());
    EXPECT_EQ(ChevronListed(Bar), std::vector<String>{L"SaveBtn"});
    HideChevron(Bar);
    Form->SetWidth(full + 6);
    EXPECT_TRUE(HiddenItems(Bar).empty());
  }
}

// Reset frees only what the customizer made. A button the program added in
// code after the toolbar loaded (so outside the designed layout) is taken
// off and kept, as the user's layout does, and the program goes on using
// it; the customizer's own button and separator are freed.
TEST_F(Customizer, RestoringFreesOnlyTheItemsTheCustomizerMade) {
  C->SaveDesignedLayout();
  Load(L"ToolBarItemCount=4\nName0=OpenBtn\nName0.ClassName=ADVTOOLBARBUTTON\n"
       L"Name1=ADVTOOLBARBUTTON1\nName1.ClassName=ADVTOOLBARBUTTON\n"
       L"Name2=AdvToolBarSeparator1\nName2.ClassName=ADVTOOLBARSEPARATOR\n"
       L"Name3=SaveBtn\nName3.ClassName=ADVTOOLBARBUTTON\n");
  ASSERT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"ADVTOOLBARBUTTON1", L"AdvToolBarSeparator1", L"SaveBtn"}));
  EXPECT_EQ(C->CreatedItemCount(), 2);
  TControl* madeButton = C->FindToolBarControl(L"ADVTOOLBARBUTTON1");
  TControl* madeSeparator = C->FindToolBarControl(L"AdvToolBarSeparator1");
  // The program's own button, made and added in code.
  auto* mine = new TFreedKept<TAdvToolBarButton>(Form);
  mine->SetName(L"MineBtn");
  mine->SetCaption(L"Mine");
  mine->SetAdvToolBar(Bar);
  ASSERT_EQ(Bar->ToolBarControlCount(), 5);
  TFreeWatch mineWatch(mine), buttonWatch(madeButton), separatorWatch(madeSeparator);

  C->RestoreDesignedLayout();
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn"}));
  EXPECT_TRUE(buttonWatch.Freed());
  EXPECT_TRUE(separatorWatch.Freed());
  EXPECT_EQ(C->CreatedItemCount(), 0);
  ASSERT_FALSE(mineWatch.Freed());
  EXPECT_EQ(mine->Parent(), nullptr);
  EXPECT_EQ(C->DeletedItemCount(), 1);
  // The program still holds its button and puts it back itself.
  mine->SetCaption(L"Still mine");
  mine->SetAdvToolBar(Bar);
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn", L"MineBtn"}));
  // A second Reset takes it off again and still keeps it.
  C->RestoreDesignedLayout();
  EXPECT_FALSE(mineWatch.Freed());
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn"}));
  EXPECT_EQ(FreedKeptCount(), 0);
  mine->Free();
  EXPECT_EQ(C->DeletedItemCount(), 0);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
}

TEST_F(Customizer, AnItemWithoutANameIsNamedOnceAndKeptBySavingLoadingAndRestoring) {
  auto* plain = new TAdvToolBarButton(Form);
  plain->SetCaption(L"Plain");
  plain->SetAdvToolBar(Bar);
  auto* other = new TAdvToolBarButton(Form);
  other->SetAdvToolBar(Bar);
  C->SaveDesignedLayout();
  TIniFile ini(Ini);
  const String name = ini.ReadString(L"TB1CustomizerOrg", L"Name3", L"");
  const String second = ini.ReadString(L"TB1CustomizerOrg", L"Name4", L"");
  EXPECT_EQ(name, Bar->Name() + L"Item1");
  EXPECT_EQ(second, Bar->Name() + L"Item2");
  EXPECT_EQ(C->FindToolBarControl(name), plain);
  EXPECT_EQ(C->FindToolBarControl(second), other);
  // Saving again keeps the names.
  C->SaveDesignedLayout();
  EXPECT_EQ(ini.ReadString(L"TB1CustomizerOrg", L"Name3", L""), name);
  Load(L"ToolBarItemCount=2\nName0=" + name + L"\nName0.ClassName=ADVTOOLBARBUTTON\nName0.Caption=Mine\n"
       L"Name1=SaveBtn\nName1.ClassName=ADVTOOLBARBUTTON\n");
  EXPECT_EQ(Items(), (std::vector<String>{name, L"SaveBtn"}));
  EXPECT_EQ(plain->Caption(), L"Mine");
  C->RestoreDesignedLayout();
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn", name, second}));
  EXPECT_EQ(plain->Caption(), L"Plain");
}

TEST_F(Customizer, ANewFileNameAtRunTimeAppliesItsLayoutButNeverRewritesTheDesignedSection) {
  C->SaveDesignedLayout();
  Bar->SetToolBarCaption(L"Changed");
  Bar->MoveToolBarControl(2, 0);
  C->SetFileName(L"");
  C->SetFileName(Ini);
  TIniFile ini(Ini);
  EXPECT_EQ(ini.ReadString(L"TB1CustomizerOrg", L"ATBCaption", L""), L"Standard");
  EXPECT_EQ(ini.ReadString(L"TB1CustomizerOrg", L"Name0", L""), L"OpenBtn");
}

TEST_F(Customizer, ADesignedSectionThatCannotBeWrittenIsReportedAndTheLayoutStillLoads) {
  std::vector<String> errors;
  C->OnError = [&](TObject* Sender, const String& Message) {
    EXPECT_EQ(Sender, C);
    errors.push_back(Message);
  };
  auto* small = new TImageList(Form);
  C->SetSmallImages(small);
  C->SetFileName(L"Z:\\no-such-folder-for-vantrel\\layout.ini");
  EXPECT_NO_THROW(C->ToolBarLoaded());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(L"layout.ini"), String::npos);
  // The user's layout ran: the small images went to the toolbar.
  EXPECT_EQ(Bar->Images(), small);
  EXPECT_THROW(C->SaveDesignedLayout(), EIniFileException);
}

TEST_F(Customizer, TheToolBarOpensTheDialogOfItsCustomizerOnly) {
  struct TRunnerBack {
    TCustomizerDialogRunner Saved = CustomizerDialogRunner();
    ~TRunnerBack() { SetCustomizerDialogRunner(Saved); }
  } back;
  std::vector<TAdvToolBarCustomizer*> shown;
  SetCustomizerDialogRunner([&](TAdvToolBarCustomizer* Customizer) { shown.push_back(Customizer); });
  Bar->ShowCustomizer();
  EXPECT_EQ(shown, std::vector<TAdvToolBarCustomizer*>{C});
  C->SetAdvToolBar(nullptr);
  Bar->ShowCustomizer();
  EXPECT_EQ(shown.size(), 1u);
}

// A customizer that writes, into a place outside itself, the toolbar it
// still names as its Destroy begins.
class TNamingCustomizer : public TAdvToolBarCustomizer {
 public:
  TNamingCustomizer(TComponent* AOwner, TAdvCustomToolBar** Named) : TAdvToolBarCustomizer(AOwner), FNamed(Named) {}

 protected:
  void Destroy() override {
    *FNamed = AdvToolBar();
    TAdvToolBarCustomizer::Destroy();
  }

 private:
  TAdvCustomToolBar** FNamed;
};

// A form that owns a toolbar and its customizer frees the toolbar first
// (a form frees its controls before its other components), while the
// customizer is already being freed too: the customizer lets the toolbar
// go all the same, and its own end reaches nothing of it. The toolbar's
// memory is kept, so that a touch of it is counted.
TEST_F(Customizer, AFormFreedWithItsToolBarAndCustomizerFreesTheToolBarFirstAndNothingTouchesIt) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed with caFree" : "freed");
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 100);
    auto* bar = new TFreedKept<TAdvToolBar>(form);
    bar->SetName(L"Kept");
    bar->SetParent(form);
    AddButton(bar, L"KeptBtn");
    TAdvCustomToolBar* named = bar;
    auto* c = new TNamingCustomizer(form, &named);
    c->SetName(L"KeptCustomizer");
    c->SetEnablePersistence(false);
    c->SetAdvToolBar(bar);
    form->Show();
    TFreeWatch formWatch(form);
    TFreedAfter after = WatchFreed([&] {
      if (!closed) {
        form->Free();
        return;
      }
      form->OnClose = [](TObject*, TCloseAction& Action) { Action = TCloseAction::caFree; };
      PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
      EXPECT_TRUE(PumpUntil([&] { return formWatch.Freed(); }));
    });
    EXPECT_EQ(named, nullptr);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  }
}

// A layout sets each button's properties, whose handlers (a resize) may free
// the toolbar with its items: the loading stops there and touches neither
// again (their memory stays, so that any later use counts), and the
// customizer lets go of the toolbar.
TEST_F(Customizer, AToolBarThatAButtonsChangeFreesWhileALayoutLoadsIsTouchedNoMore) {
  C->ButtonProperties()->SetShowCaption(true);
  C->ButtonProperties()->SetCaption(true);
  auto* bar = new TFreedKept<TAdvToolBar>(Form);
  bar->SetName(L"Other");
  bar->SetParent(Form);
  bar->SetBounds(0, 40, 400, 26);
  auto* wide = new TFreedKept<TAdvToolBarButton>(Form);
  wide->SetName(L"WideBtn");
  wide->SetAdvToolBar(bar);
  TAdvToolBarButton* next = AddButton(bar, L"NextBtn");
  C->SetAdvToolBar(bar);
  int resizes = 0;
  wide->OnResize = [&resizes, bar](TObject*) {
    if (resizes++ == 0) bar->Free();
  };
  int nextResizes = 0;
  next->OnResize = [&nextResizes](TObject*) { ++nextResizes; };
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce once;
    Load(L"ToolBarItemCount=2\nName0=WideBtn\nName0.ClassName=ADVTOOLBARBUTTON\nName0.ShowCaption=1\n"
         L"Name0.Caption=A much wider caption\nName1=NextBtn\nName1.ClassName=ADVTOOLBARBUTTON\n"
         L"Name1.ShowCaption=1\nName1.Caption=Next\n");
  });
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(nextResizes, 0);
  EXPECT_EQ(after, (TFreedAfter{2, 0, 0}));
  EXPECT_EQ(C->AdvToolBar(), nullptr);
}

// A layout's caption is the toolbar's first change, and its handlers may
// free the toolbar: the user's layout and the designed one both stop there
// and give the toolbar nothing more (no image list: its memory is kept, so
// that any later use counts), and the customizer lets go of it.
TEST_F(Customizer, AToolBarThatItsNewCaptionFreesWhileALayoutAppliesIsTouchedNoMore) {
  ReleaseFreedKept();
  const struct {
    const char* Name;
    std::function<void()> Apply;
  } layouts[] = {
      {"the user's layout", [&] { Load(L"ATBCaption=Renamed\n"); }},
      {"the designed layout",
       [&] {
         TIniFile ini(Ini);
         ini.WriteString(L"TB1CustomizerOrg", L"ATBCaption", L"Designed");
         ini.WriteInteger(L"TB1CustomizerOrg", L"ToolBarItemCount", 0);
         C->RestoreDesignedLayout();
       }},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.Name);
    auto* small = new TImageList(Form, 16, 16);
    C->SetSmallImages(small);
    auto* bar = new TFreedKept<TAdvToolBar>(Form);
    bar->SetName(L"Captioned");
    bar->SetParent(Form);
    bar->SetToolBarCaption(L"Before");
    C->SetAdvToolBar(bar);
    int renamed = 0;
    bar->WindowProc = [&renamed, bar, saved = bar->WindowProc](TMessage& m) {
      if (m.Msg == CM_TEXTCHANGED && renamed++ == 0) {
        bar->Free();
        return;
      }
      saved(m);
    };
    TFreedAfter after = WatchFreed([&] {
      TReleaseAtOnce once;
      layout.Apply();
      // The image list goes while the toolbar's memory is kept: a toolbar
      // that was given it would hear of it.
      small->Free();
    });
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(C->AdvToolBar(), nullptr);
  }
}

TEST_F(Customizer, TheToolBarKnowsItsCustomizerUntilEitherGoes) {
  EXPECT_EQ(Bar->Customizer(), C);
  EXPECT_EQ(C->CustomizeText(), L"Customize");
  C->SetAdvToolBar(nullptr);
  EXPECT_EQ(Bar->Customizer(), nullptr);
  C->SetAdvToolBar(Bar);
  C->Free();
  EXPECT_EQ(Bar->Customizer(), nullptr);
}

}  // namespace
