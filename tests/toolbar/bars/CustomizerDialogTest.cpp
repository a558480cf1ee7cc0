// The customizer dialogs driven by their controls: filling the lists, the
// enabled buttons, moves, inserts, deletes and clear, the button dialog,
// the user's section that OK writes and what the customizer does with each
// result; modal runs are ended from timers. Rows and commands dragged onto
// the item list by real mouse input. Saves a picture of a form with a
// menu bar, a toolbar and the open dialog to <build>/screens/customizer.png.
#include <algorithm>
#include <functional>
#include <memory>

#include "base/Dialogs.h"
#include "base/ExtCtrls.h"
#include "base/ImgList.h"
#include "base/MemIniFile.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "tests/support/Screens.h"
#include "tests/toolbar/bars/CustomizerFixture.h"
#include "tests/toolbar/bars/MenuBarForm.h"
#include "ui/toolbar/bars/CustomizerBtnForm.h"
#include "ui/toolbar/bars/ControlSelectorPanel.h"
#include "ui/toolbar/bars/CustomizerForm.h"
#include "ui/toolbar/bars/OptionSelectorWindow.h"

namespace {

const TColor kImageColors[] = {clRed, clGreen, clBlue, clYellow, clTeal, clPurple};

struct Dialogs : CustomizerFixture {
  TCustomImageList* Images = nullptr;
  std::vector<String> Asked;
  int Answer = IDYES;

  void SetUp() override {
    DockFixture::SetUp();
    InitCustomizerDialogsUnit();
    SetMessageBoxHook([this](const String& Text, const String&, UINT) {
      Asked.push_back(Text);
      return Answer;
    });
    Images = new TCustomImageList(Form, 16, 16);
    for (TColor c : kImageColors) {
      TBitmap bmp(16, 16, TPixelFormat::pf24bit);
      bmp.Canvas()->Brush()->SetColor(c);
      bmp.Canvas()->FillRect(TRect(0, 0, 16, 16));
      Images->Add(&bmp, nullptr);
    }
    SetUpBar(L"vantrel-customizer-dialog-test.ini", Images);
    Open->SetHint(L"Open");
    for (const wchar_t* name : {L"Print All", L"Mail"}) C->Commands()->Add()->SetCaption(name);
    C->Commands()->Items(0)->SetItemIndex(5);
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    FiniCustomizerDialogsUnit();
    CustomizerFixture::TearDown();
  }
  // A dialog filled as the customizer fills it, not shown.
  TCustomizerForm* NewDialog() {
    auto* f = new TCustomizerForm(Form, C);
    PrepareCustomizerDialog(f, C);
    return f;
  }
  // The item list's answer to a drag from Source.
  static bool Accepts(TCustomizerForm* F, TObject* Source) {
    bool accept = true;
    F->LstBxToolBarItemsDragOver(F->LstBxToolBarItems, Source, 0, 0, TDragState::dsDragMove, accept);
    return accept;
  }
  std::vector<String> Rows(TCustomizerForm* F) {
    std::vector<String> out;
    for (int i = 0; i < F->LstBxToolBarItems->Items()->Count(); ++i)
      out.push_back(F->LstBxToolBarItems->Items()->Strings(i));
    return out;
  }
  // Opens the customizer as the toolbar does; Act runs from a timer once
  // the dialog shows and must end it. Returns whether Act ran.
  bool RunCustomizer(const std::function<void(TCustomizerForm*)>& Act, TAdvCustomToolBar* ToolBar = nullptr) {
    if (!ToolBar) ToolBar = Bar;
    return WhenDialogShows(Act, [&] { ToolBar->Customizer()->ShowCustomizer(ToolBar); });
  }
  // Runs Open, which opens the dialog; Act runs from a timer once the
  // dialog shows and must end it. Returns whether Act ran.
  static bool WhenDialogShows(const std::function<void(TCustomizerForm*)>& Act, const std::function<void()>& Open) {
    bool ran = false;
    TOwned<TTimer> timer(new TTimer(nullptr));
    timer->SetInterval(10);
    timer->SetOnTimer([&](TObject*) {
      TCustomizerForm* f = CustomizerForm();
      if (!f || !f->Visible() || ran) return;
      timer->SetEnabled(false);
      ran = true;
      Act(f);
    });
    Open();
    return ran;
  }
  // Runs the button dialog of the selected row; Act ends it.
  bool RunButtonDialog(TCustomizerForm* F, const std::function<void(TCusBtnForm*)>& Act) {
    bool ran = false;
    TOwned<TTimer> timer(new TTimer(nullptr));
    timer->SetInterval(10);
    timer->SetOnTimer([&](TObject*) {
      TCusBtnForm* b = CusBtnForm();
      if (!b || !b->Visible() || ran) return;
      timer->SetEnabled(false);
      ran = true;
      Act(b);
    });
    F->BtnEditClick(F->BtnEdit);
    return ran;
  }
  std::vector<std::string> Section(const std::string& Name) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : FileLines(Ini)) {
      if (!line.empty() && line[0] == '[') in = line == "[" + Name + "]";
      else if (in) out.push_back(line);
    }
    return out;
  }
};

TEST_F(Dialogs, TheListsShowTheToolBarItemsAndTheCommands) {
  TOwned<TCustomizerForm> f(NewDialog());
  EXPECT_EQ(Rows(f), (std::vector<String>{L"Open", L"Separator", L"Save"}));
  ASSERT_NE(f->Row(0), nullptr);
  EXPECT_EQ(f->Row(0)->ATBItem, Open);
  EXPECT_EQ(f->Row(0)->ImageIndex, 3);
  EXPECT_EQ(f->Row(1)->ATBItem, Sep);
  EXPECT_EQ(f->LstBxCommand->Items()->Strings(0), L"Print_All");
  // Rows are as high as the images and 3 pixels.
  EXPECT_EQ(f->LstBxToolBarItems->ItemHeight(), 19);
  // One entry per image, then "None"; the first command's icon is selected.
  EXPECT_EQ(f->CmBxIcon->Items()->Count(), 7);
  EXPECT_EQ(f->CmBxIcon->Items()->Strings(6), L"None");
  EXPECT_EQ(f->CmBxIcon->ItemIndex(), 5);
  // A command without icon selects "None".
  f->LstBxCommand->SetItemIndex(1);
  f->LstBxCommandClick(f->LstBxCommand);
  EXPECT_EQ(f->CmBxIcon->ItemIndex(), 6);
  EXPECT_TRUE(f->CmBxIcon->Visible());
  EXPECT_EQ(f->LstBxCommand->Height(), 193);
  EXPECT_EQ(f->EdtCaption->Text(), L"Standard");
  EXPECT_EQ(f->LstBxToolBarItems->ItemIndex(), 0);
  EXPECT_FALSE(f->Modified());
}

TEST_F(Dialogs, ButtonsAreEnabledByTheSelectionAndTheOptions) {
  struct Case {
    int Selected;
    bool ReOrder;
    bool TopUp, DownBottom, Delete, Edit;
  } cases[] = {
      {0, true, false, true, true, true},     {1, true, true, true, true, false},
      {2, true, true, false, true, true},     {-1, true, false, false, false, false},
      {1, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    C->Options()->SetReOrder(c.ReOrder);
    TOwned<TCustomizerForm> f(NewDialog());
    f->LstBxToolBarItems->SetItemIndex(c.Selected);
    f->UpdateButtons();
    EXPECT_EQ(f->TopButton->Enabled(), c.TopUp) << c.Selected;
    EXPECT_EQ(f->UpButton->Enabled(), c.TopUp) << c.Selected;
    EXPECT_EQ(f->DownButton->Enabled(), c.DownBottom) << c.Selected;
    EXPECT_EQ(f->BottomButton->Enabled(), c.DownBottom) << c.Selected;
    EXPECT_EQ(f->DeleteButton->Enabled(), c.Delete) << c.Selected;
    EXPECT_EQ(f->BtnEdit->Enabled(), c.Edit) << c.Selected;
    EXPECT_TRUE(f->ClearButton->Enabled());
    EXPECT_TRUE(f->AddButton->Enabled());
  }
}

TEST_F(Dialogs, MovesReorderTheRowsAndKeepTheSelection) {
  using Click = void (TCustomizerForm::*)(TObject*);
  struct Case {
    Click Move;
    int From;
    std::vector<String> Rows;
    int Selected;
  } cases[] = {
      {&TCustomizerForm::TopButtonClick, 2, {L"Save", L"Open", L"Separator"}, 0},
      {&TCustomizerForm::UpButtonClick, 1, {L"Separator", L"Open", L"Save"}, 0},
      {&TCustomizerForm::DownButtonClick, 0, {L"Separator", L"Open", L"Save"}, 1},
      {&TCustomizerForm::BottomButtonClick, 0, {L"Separator", L"Save", L"Open"}, 2},
  };
  for (const Case& c : cases) {
    TOwned<TCustomizerForm> f(NewDialog());
    f->LstBxToolBarItems->SetItemIndex(c.From);
    (f.Get()->*c.Move)(nullptr);
    EXPECT_EQ(Rows(f), c.Rows) << c.From;
    EXPECT_EQ(f->LstBxToolBarItems->ItemIndex(), c.Selected) << c.From;
    EXPECT_TRUE(f->Modified());
  }
  // A row dropped on another row moves there.
  TOwned<TCustomizerForm> f(NewDialog());
  f->Show();
  TRect last = f->LstBxToolBarItems->ItemRect(2);
  f->LstBxToolBarItems->SetItemIndex(0);
  EXPECT_TRUE(Accepts(f, f->LstBxToolBarItems));
  f->LstBxToolBarItemsDragDrop(f->LstBxToolBarItems, f->LstBxToolBarItems, last.left + 3, last.top + 3);
  EXPECT_EQ(Rows(f), (std::vector<String>{L"Separator", L"Save", L"Open"}));
  // Without reordering only commands may be dropped.
  C->Options()->SetReOrder(false);
  EXPECT_FALSE(Accepts(f, f->LstBxToolBarItems));
  EXPECT_TRUE(Accepts(f, f->LstBxCommand));
  f->LstBxToolBarItemsDragDrop(f->LstBxToolBarItems, f->LstBxCommand, 0, 0);
  EXPECT_EQ(f->LstBxToolBarItems->Items()->Count(), 4);
  f->Hide();
}

TEST_F(Dialogs, InsertedRowsGoAfterTheSelectionOrAtTheEnd) {
  struct Case {
    int Selected;
    int At;
  } cases[] = {{-1, 3}, {2, 3}, {0, 1}, {1, 2}};
  for (const Case& c : cases) {
    TOwned<TCustomizerForm> f(NewDialog());
    f->LstBxToolBarItems->SetItemIndex(c.Selected);
    f->AddButtonClick(nullptr);
    ASSERT_EQ(f->LstBxToolBarItems->Items()->Count(), 4);
    TATBItemProp* p = f->Row(c.At);
    ASSERT_NE(p, nullptr) << c.Selected;
    EXPECT_TRUE(p->IsATBButton);
    EXPECT_TRUE(p->CustomizerCreated);
    EXPECT_EQ(p->CommandID, 0);
    EXPECT_EQ(p->ImageIndex, 5);
    EXPECT_EQ(p->Caption, L"Print_All");
    EXPECT_EQ(f->LstBxToolBarItems->ItemIndex(), c.At);
  }
  // "None" gives no image; separators get names no item has.
  TOwned<TCustomizerForm> f(NewDialog());
  f->CmBxIcon->SetItemIndex(6);
  f->AddGlowButtonClick(nullptr);
  EXPECT_EQ(f->Row(1)->ImageIndex, -1);
  EXPECT_TRUE(f->Row(1)->IsGlowButton);
  f->SeparatorButtonClick(nullptr);
  f->SeparatorButtonClick(nullptr);
  EXPECT_EQ(f->Row(2)->Caption, L"AdvToolBarSeparator1");
  EXPECT_EQ(f->Row(3)->Caption, L"AdvToolBarSeparator2");
}

TEST_F(Dialogs, DeletingAndClearingRows) {
  TOwned<TCustomizerForm> f(NewDialog());
  f->LstBxToolBarItems->SetItemIndex(2);
  f->DeleteButtonClick(nullptr);
  EXPECT_EQ(Rows(f), (std::vector<String>{L"Open", L"Separator"}));
  EXPECT_EQ(f->LstBxToolBarItems->ItemIndex(), 1);
  f->LstBxToolBarItems->SetItemIndex(0);
  f->DeleteButtonClick(nullptr);
  EXPECT_EQ(f->LstBxToolBarItems->ItemIndex(), 0);
  f->DeleteButtonClick(nullptr);
  EXPECT_EQ(f->LstBxToolBarItems->ItemIndex(), -1);
  EXPECT_FALSE(f->DeleteButton->Enabled());

  TOwned<TCustomizerForm> g(NewDialog());
  Answer = IDNO;
  g->ClearButtonClick(nullptr);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], L"Are you sure that you want to clear ToolBar?");
  EXPECT_EQ(g->LstBxToolBarItems->Items()->Count(), 3);
  EXPECT_FALSE(g->Modified());
  Answer = IDYES;
  g->ClearButtonClick(nullptr);
  EXPECT_EQ(g->LstBxToolBarItems->Items()->Count(), 0);
  EXPECT_TRUE(g->Modified());
  EXPECT_FALSE(g->ClearButton->Enabled());
}

TEST_F(Dialogs, TheButtonDialogEditsTheSelectedRow) {
  C->ButtonProperties()->SetVisible(true);
  TOwned<TCustomizerForm> f(NewDialog());
  f->LstBxToolBarItems->SetItemIndex(0);
  bool ran = RunButtonDialog(f, [&](TCusBtnForm* b) {
    EXPECT_EQ(b->EdtBtnCaption->Text(), L"Open");
    EXPECT_EQ(b->CmBxGlyph->ItemIndex(), 3);
    EXPECT_TRUE(b->CmBxGlyph->Enabled());
    EXPECT_EQ(b->CmBxGlyph->Items()->Count(), 7);
    b->EdtBtnCaption->SetText(L"Open file");
    b->EdtBtnHint->SetText(L"Opens a file");
    b->ChkBtnVis->SetChecked(false);
    b->CmBxGlyph->SetItemIndex(6);
    b->BtnOk->Click();
  });
  ASSERT_TRUE(ran);
  TATBItemProp* p = f->Row(0);
  EXPECT_EQ(p->Caption, L"Open file");
  EXPECT_EQ(p->Hint, L"Opens a file");
  EXPECT_FALSE(p->Visible);
  EXPECT_EQ(p->ImageIndex, -1);
  EXPECT_TRUE(p->ForceImageIndex);
  EXPECT_EQ(f->LstBxToolBarItems->Items()->Strings(0), L"Open file");
  EXPECT_TRUE(f->Modified());
  EXPECT_EQ(CusBtnForm(), nullptr);

  // Cancel changes nothing.
  ran = RunButtonDialog(f, [&](TCusBtnForm* b) {
    b->EdtBtnCaption->SetText(L"Other");
    b->BtnCancel->Click();
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(f->Row(0)->Caption, L"Open file");

  // A glow button the customizer did not make keeps its image.
  auto* glow = new TAdvGlowButton(Bar);
  glow->SetName(L"GlowBtn");
  glow->SetImageIndex(2);
  Bar->AddToolBarControl(glow);
  TOwned<TCustomizerForm> g(NewDialog());
  g->LstBxToolBarItems->SetItemIndex(3);
  ran = RunButtonDialog(g, [&](TCusBtnForm* b) {
    EXPECT_FALSE(b->CmBxGlyph->Enabled());
    EXPECT_EQ(b->CmBxGlyph->ItemIndex(), -1);
    b->BtnOk->Click();
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(g->Row(3)->ImageIndex, 2);
  EXPECT_FALSE(g->Row(3)->ForceImageIndex);
}

// The button dialog freed while it runs, with the customizer's dialog that
// opened it or alone (a timer, as any handler run meanwhile could): the
// code after its loop touches neither, nothing is freed twice, and no error
// reaches the application.
TEST_F(Dialogs, TheButtonDialogOrItsOwnerFreedWhileItRunsIsLeftAlone) {
  C->ButtonProperties()->SetVisible(true);
  std::vector<String> reported;
  TExceptionEvent saved = Application->OnException;
  Application->OnException = [&](TObject*, const Exception& E) { reported.push_back(E.Message()); };
  for (bool owner : {false, true}) {
    SCOPED_TRACE(owner ? "the customizer's dialog" : "the button dialog");
    TCustomizerForm* f = NewDialog();
    TFreeWatch watch(f);
    f->LstBxToolBarItems->SetItemIndex(0);
    bool ran = RunButtonDialog(f, [&](TCusBtnForm* b) {
      if (owner)
        f->Free();
      else
        b->Free();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(CusBtnForm(), nullptr);
    EXPECT_EQ(watch.Freed(), owner);
    if (!owner) f->Free();
    PumpFor(20);
  }
  // The customizer's own dialog freed with its customizer as it runs.
  bool ran = RunCustomizer([&](TCustomizerForm*) { C->Free(); });
  C = nullptr;
  EXPECT_TRUE(ran);
  EXPECT_EQ(CustomizerForm(), nullptr);
  Application->OnException = saved;
  EXPECT_TRUE(reported.empty()) << WideToAnsi(reported.empty() ? String() : reported[0]);
}

TEST_F(Dialogs, OkWritesTheUsersSectionLineByLine) {
  Open->SetShowCaption(true);
  Open->SetHint(L"Open");
  Bar->AddToolBarControl(Sep);  // Sep and Save leave: OpenBtn alone
  while (Bar->ToolBarControlCount() > 1) Bar->ToolBarControls(1)->Free();
  TOwned<TCustomizerForm> f(NewDialog());
  f->AddButtonClick(nullptr);
  f->SaveCustomizedLayout();
  std::vector<std::string> expected = {"ATBCaption=Standard",      "GlyphPosition=0",
                                       "ToolBarItemCount=2",       "Name0=OpenBtn",
                                       "Name0.ClassName=ADVTOOLBARBUTTON", "Name0.ImageIndex=3",
                                       "Name0.ForceImageIndex=0",  "Name0.ShowCaption=1",
                                       "Name0.Caption=Open",       "Name0.Hint=Open",
                                       "Name1=ADVTOOLBARBUTTON1",  "Name1.ClassName=ADVTOOLBARBUTTON",
                                       "Name1.CommandID=0",        "Name1.ImageIndex=5",
                                       "Name1.ForceImageIndex=1",  "Name1.ShowCaption=0",
                                       "Name1.Caption=Print_All",  "Name1.Hint=Print_All"};
  EXPECT_EQ(Section("TB1Customizer"), expected);
}

TEST_F(Dialogs, TwoNewItemsOfOneKindAndCommandBothComeBack) {
  bool ran = RunCustomizer([&](TCustomizerForm* f) {
    f->LstBxToolBarItems->SetItemIndex(2);
    f->AddGlowButtonClick(nullptr);
    f->AddGlowButtonClick(nullptr);
    f->AddButtonClick(nullptr);
    f->AddButtonClick(nullptr);
    f->SeparatorButtonClick(nullptr);
    f->SeparatorButtonClick(nullptr);
    f->BtnOk->Click();
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(CustomizerForm(), nullptr);
  std::vector<String> applied = Items();
  ASSERT_EQ(applied.size(), 9u);
  for (size_t i = 0; i < applied.size(); ++i)
    for (size_t k = i + 1; k < applied.size(); ++k) EXPECT_FALSE(SameText(applied[i], applied[k])) << applied[i];

  // A new start: a toolbar as designed reads the file and gets all of them.
  TAdvToolBar* again = NewToolBar(L"Again", 0);
  again->SetParent(Form);
  for (const wchar_t* n : {L"OpenBtn2", L"SaveBtn2"}) AddButton(again, n);
  auto* c2 = new TAdvToolBarCustomizer(Form);
  c2->SetName(L"TB2Customizer");
  c2->SetAdvToolBar(again);
  for (const wchar_t* name : {L"Print All", L"Mail"}) c2->Commands()->Add()->SetCaption(name);
  WritePrivateProfileStringW(L"TB2Customizer", nullptr, nullptr, Ini.c_str());
  std::vector<std::string> lines = Section("TB1Customizer");
  for (const std::string& line : lines) {
    size_t eq = line.find('=');
    String key(line.begin(), line.begin() + static_cast<long>(eq));
    String value(line.begin() + static_cast<long>(eq) + 1, line.end());
    WritePrivateProfileStringW(L"TB2Customizer", key.c_str(), value.c_str(), Ini.c_str());
  }
  c2->SetFileName(Ini);
  int glow = 0, buttons = 0, seps = 0;
  for (int i = 0; i < again->ToolBarControlCount(); ++i) {
    TControl* c = again->ToolBarControls(i);
    glow += dynamic_cast<TAdvGlowButton*>(c) != nullptr;
    buttons += c->ClassName() == String(L"TAdvToolBarButton") && SameText(c->Name().substr(0, 16), L"ADVTOOLBARBUTTON");
    seps += dynamic_cast<TAdvToolBarSeparator*>(c) != nullptr && c->Name() != L"Sep1";
  }
  EXPECT_EQ(glow, 2);
  EXPECT_EQ(buttons, 2);
  EXPECT_GE(seps, 2);
}

// The rows stand for toolbar items that may be freed while the dialog
// runs: by OnCanShow or OnBeforeDisplay (both run after the rows were
// filled) or by anything that runs while it shows (a timer here), one item
// at a time or the whole toolbar. The items and the toolbar are kept when
// freed, so that a touch is counted: painting the rows, a click on a freed
// item's row and OK touch none of them, and OK writes only the items that
// live.
TEST_F(Dialogs, ItemsOrTheirToolBarFreedWhileTheDialogRunsAreNeitherTouchedNorWritten) {
  enum class When { CanShow, BeforeDisplay, Shown };
  struct Case {
    const char* Name;
    When At;
    bool WholeBar;
  } cases[] = {
      {"an item, by OnCanShow", When::CanShow, false},
      {"an item, by OnBeforeDisplay", When::BeforeDisplay, false},
      {"an item, while the dialog shows", When::Shown, false},
      {"the toolbar, by OnCanShow", When::CanShow, true},
      {"the toolbar, by OnBeforeDisplay", When::BeforeDisplay, true},
      {"the toolbar, while the dialog shows", When::Shown, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* bar = new TFreedKept<TAdvToolBar>(Form);
    bar->SetName(L"KeptBar");
    bar->SetParent(Form);
    bar->SetBounds(0, 60, 400, 26);
    bar->SetImages(Images);
    auto button = [&](const wchar_t* Name, int Image) {
      auto* b = new TFreedKept<TAdvToolBarButton>(Form);
      b->SetName(Name);
      b->SetCaption(Name);
      b->SetImageIndex(Image);
      b->SetAdvToolBar(bar);
      return b;
    };
    button(L"KeepBtn", 1);
    TAdvToolBarButton* gone = button(L"GoneBtn", 2);
    auto* sep = new TFreedKept<TAdvToolBarSeparator>(Form);
    sep->SetName(L"GoneSep");
    sep->SetAdvToolBar(bar);
    auto* cz = new TAdvToolBarCustomizer(Form);
    cz->SetName(L"KeptCustomizer");
    cz->SetFileName(Ini);
    cz->SetAdvToolBar(bar);
    auto freeNow = [&] {
      if (c.WholeBar) {
        bar->Free();
      } else {
        gone->Free();
        sep->Free();
      }
    };
    cz->OnCanShow = [&](TObject*, int& X, int& Y, bool&) {
      X = 40;
      Y = 40;
      if (c.At == When::CanShow) freeNow();
    };
    cz->OnBeforeDisplay = [&](TObject*) {
      if (c.At == When::BeforeDisplay) freeNow();
    };
    TFreeWatch barWatch(bar);
    TFreedAfter after = WatchFreed([&] {
      bool ran = WhenDialogShows(
          [&](TCustomizerForm* f) {
            if (c.At == When::Shown) freeNow();
            TListBox* list = f->LstBxToolBarItems;
            EXPECT_EQ(list->Items()->Count(), 3);
            // Every row painted now, then the freed button's row clicked.
            RedrawWindow(list->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            TRect row = list->ItemRect(1);
            EXPECT_TRUE(PlayInput(ClickInput(list->ClientToScreen(TPoint(row.left + 30, (row.top + row.bottom) / 2)))));
            EXPECT_EQ(list->ItemIndex(), 1);
            EXPECT_FALSE(f->BtnEdit->Enabled());
            TButton* ok = f->BtnOk;
            EXPECT_TRUE(PlayInput(ClickInput(ok->ClientToScreen(TPoint(ok->Width() / 2, ok->Height() / 2)))));
          },
          [&] { cz->ShowCustomizer(bar); });
      EXPECT_TRUE(ran);
      EXPECT_EQ(CustomizerForm(), nullptr);
      if (!barWatch.Freed()) bar->Free();
      cz->Free();
    });
    EXPECT_EQ(after, (TFreedAfter{4, 0, 0}));
    std::vector<std::string> written = Section("KeptCustomizer");
    auto has = [&](const std::string& Line) { return std::find(written.begin(), written.end(), Line) != written.end(); };
    EXPECT_TRUE(has(c.WholeBar ? "ToolBarItemCount=0" : "ToolBarItemCount=1"));
    EXPECT_EQ(has("Name0=KeepBtn"), !c.WholeBar);
    for (const std::string& line : written) EXPECT_EQ(line.find("Gone"), std::string::npos) << line;
  }
}

TEST_F(Dialogs, ResultsOfTheDialogReachTheToolBarOnlyThroughTheFile) {
  int posted = 0;
  C->OnAfterPost = [&](TObject*) { ++posted; };
  // OK without changes rewrites the section but applies nothing.
  ASSERT_TRUE(RunCustomizer([](TCustomizerForm* f) { f->BtnOk->Click(); }));
  EXPECT_EQ(posted, 0);
  EXPECT_FALSE(Section("TB1Customizer").empty());
  // Cancel after an edit changes nothing.
  ASSERT_TRUE(RunCustomizer([](TCustomizerForm* f) {
    f->DeleteButtonClick(nullptr);
    f->BtnCancel->Click();
  }));
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn"}));
  // OK after an edit applies it.
  C->SaveDesignedLayout();
  ASSERT_TRUE(RunCustomizer([](TCustomizerForm* f) {
    f->LstBxToolBarItems->SetItemIndex(0);
    f->DeleteButtonClick(nullptr);
    f->EdtCaption->SetText(L"Mine");
    f->BtnOk->Click();
  }));
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(Items(), (std::vector<String>{L"Sep1", L"SaveBtn"}));
  EXPECT_EQ(Bar->ToolBarCaption(), L"Mine");
  // Reset restores the designed layout and empties the user's section.
  ASSERT_TRUE(RunCustomizer([](TCustomizerForm* f) { f->BtnReset->Click(); }));
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn"}));
  EXPECT_EQ(Bar->ToolBarCaption(), L"Standard");
  EXPECT_TRUE(Section("TB1Customizer").empty());
  // A handler may cancel the dialog.
  C->OnCanShow = [](TObject*, int&, int&, bool& CanShow) { CanShow = false; };
  EXPECT_FALSE(RunCustomizer([](TCustomizerForm* f) { f->BtnCancel->Click(); }));
}

// OK names the toolbar's unnamed items before it writes; a program whose
// item frees the dialog as it is named, or a dialog that was destroyed
// while code still holds it, leaves the user's section as it was.
TEST_F(Dialogs, ADialogFreedBeforeItWritesLeavesTheUsersSectionAsItWas) {
  struct TNamedFrees : TAdvToolBarButton {
    using TAdvToolBarButton::TAdvToolBarButton;
    std::function<void()> Named;
    void SetName(const String& NewName) override {
      TAdvToolBarButton::SetName(NewName);
      if (Named) Named();
    }
  };
  {
    TOwned<TCustomizerForm> first(NewDialog());
    first->SaveCustomizedLayout();
  }
  const std::vector<std::string> before = Section("TB1Customizer");
  ASSERT_FALSE(before.empty());
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed before the write" : "freed by the naming");
    auto* f = new TFreedKept<TCustomizerForm>(Form, C);
    ASSERT_TRUE(PrepareCustomizerDialog(f, C));
    auto* plain = new TNamedFrees(Form);
    plain->SetAdvToolBar(Bar);
    int named = 0;
    if (!destroyed)
      plain->Named = [&named, f] {
        if (named++ == 0) f->Free();
      };
    TFreedAfter after = WatchFreed([&] {
      if (!destroyed) {
        f->BtnOk->Click();
        return;
      }
      TReleaseDeferred deferred;
      {
        TDispatchBoundary library;
        f->Free();
        f->SaveCustomizedLayout();
      }
      Application->ProcessMessages();
    });
    EXPECT_EQ(named, destroyed ? 0 : 1);
    EXPECT_EQ(Section("TB1Customizer"), before);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    plain->Free();
  }
}

TEST_F(Dialogs, AnItemAddedWithoutANameStaysOnTheToolBarAfterOk) {
  auto* plain = new TAdvToolBarButton(Form);
  plain->SetCaption(L"Plain");
  plain->SetAdvToolBar(Bar);
  ASSERT_TRUE(RunCustomizer([](TCustomizerForm* f) {
    f->LstBxToolBarItems->SetItemIndex(0);
    f->DeleteButtonClick(nullptr);
    f->BtnOk->Click();
  }));
  ASSERT_FALSE(plain->Name().empty());
  EXPECT_EQ(Items(), (std::vector<String>{L"Sep1", L"SaveBtn", plain->Name()}));
  EXPECT_EQ(plain->Parent(), Bar);
  std::vector<std::string> lines = Section("TB1Customizer");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Name2=" + Narrow(plain->Name())), lines.end());
}

TEST_F(Dialogs, AFileThatCannotBeWrittenKeepsTheDialogOpen) {
  C->SetFileName(TempFileName(L"vantrel-no-such-folder\\layout.ini"));
  bool raised = false;
  ASSERT_TRUE(RunCustomizer([&](TCustomizerForm* f) {
    f->DeleteButtonClick(nullptr);
    try {
      f->BtnOk->Click();
    } catch (const Exception&) {
      raised = true;
    }
    EXPECT_EQ(f->ModalResult(), mrNone);
    f->BtnCancel->Click();
  }));
  EXPECT_TRUE(raised);
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn"}));
}

TEST_F(Dialogs, OptionsShowAndStackTheButtonsAndTheLowerGroup) {
  C->Options()->SetReOrder(false);
  C->Options()->SetDeleteAll(true);
  C->DialogSettings()->SetEditCaption(false);
  C->DialogSettings()->SetEditGlyphPosition(false);
  ASSERT_TRUE(RunCustomizer([](TCustomizerForm* f) {
    EXPECT_FALSE(f->TopButton->Visible());
    EXPECT_TRUE(f->ClearButton->Visible());
    // Stacked from the top button's place.
    int top = 26;
    for (TControl* c : {static_cast<TControl*>(f->AddButton), static_cast<TControl*>(f->AddGlowButton),
                        static_cast<TControl*>(f->SeparatorButton), static_cast<TControl*>(f->DeleteButton),
                        static_cast<TControl*>(f->ClearButton), static_cast<TControl*>(f->BtnEdit)}) {
      EXPECT_EQ(c->Top(), top) << c->Name();
      top += 22;
    }
    // No option of the whole toolbar shows: the group goes, the form is
    // shorter by its height.
    EXPECT_FALSE(f->GroupBox2->Visible());
    EXPECT_EQ(f->ClientHeight(), 363 - 65);
    EXPECT_EQ(f->BtnOk->Top(), 333 - 65);
    EXPECT_EQ(f->BtnReset->Top(), f->BtnOk->Top());
    f->BtnCancel->Click();
  }));
}

// Filling and arranging the dialog run its controls' handlers and its own
// OnResize, which may free the dialog: the preparing touches it no more
// (its memory stays, so that any later use of it counts).
TEST_F(Dialogs, ADialogThatAHandlerFreesWhileItIsPreparedIsTouchedNoMore) {
  struct Case {
    const char* Name;
    std::function<void(TCustomizerForm*, std::function<void()>)> Hook;
  } cases[] = {
      {"the caption edit's change",
       [](TCustomizerForm* F, std::function<void()> FreeIt) {
         F->EdtCaption->OnChange = [FreeIt](TObject*) { FreeIt(); };
       }},
      {"the dialog's resize as the lower group goes",
       [this](TCustomizerForm* F, std::function<void()> FreeIt) {
         C->DialogSettings()->SetEditCaption(false);
         C->DialogSettings()->SetEditGlyphPosition(false);
         C->DialogSettings()->SetLargeIcon(false);
         F->OnResize = [FreeIt](TObject*) { FreeIt(); };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    C->DialogSettings()->SetEditCaption(true);
    C->DialogSettings()->SetEditGlyphPosition(true);
    auto* f = new TFreedKept<TCustomizerForm>(Form, C);
    int runs = 0;
    c.Hook(f, [&runs, f] {
      if (runs++ == 0) f->Free();
    });
    bool prepared = true;
    TFreedAfter after = WatchFreed([&] {
      TReleaseAtOnce once;
      prepared = PrepareCustomizerDialog(f, C);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(prepared);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  }
  // A dialog that lives is prepared whole.
  TCustomizerForm* f = NewDialog();
  EXPECT_EQ(f->EdtCaption->Text(), L"Standard");
  f->Free();
}

TEST_F(Dialogs, ThePictureOfAFormWithAMenuBarAndTheOpenDialog) {
  TMenuBarForm mf = MakeMenuBarForm(20, 20, 560, 470);
  TOwned<TForm> own(mf.Form);
  mf.Form->SetCaption(L"Customizer");
  mf.Tools->SetImages(Images);
  static_cast<TAdvToolBarButton*>(mf.Tools->ToolBarControls(0))->SetImageIndex(3);
  auto* c = new TAdvToolBarCustomizer(mf.Form);
  c->SetName(L"ToolsCustomizer");
  c->SetFileName(Ini);
  c->SetAdvToolBar(mf.Tools);
  for (const wchar_t* name : {L"Print All", L"Mail"}) c->Commands()->Add()->SetCaption(name);
  c->Commands()->Items(0)->SetItemIndex(5);
  c->OnCanShow = [&](TObject*, int& X, int& Y, bool&) {
    TPoint p = mf.Form->ClientToScreen(TPoint(120, 40));
    X = p.x;
    Y = p.y;
  };
  ASSERT_TRUE(RunCustomizer(
      [&](TCustomizerForm* f) {
        f->LstBxToolBarItems->SetItemIndex(1);
        f->UpdateButtons();
        // The form's place on the screen, with the dialog raised above it.
        auto bmp = CaptureWindow(mf.Form);
        SetWindowPos(f->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(300);
        RECT r;
        GetWindowRect(mf.Form->Handle(), &r);
        HDC screen = GetDC(nullptr);
        BitBlt(bmp->Canvas()->Handle(), 0, 0, bmp->Width(), bmp->Height(), screen, r.left, r.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
        EXPECT_TRUE(SaveScreenshot(bmp.get(), L"customizer.png"));
        // The first row shows the button's image (index 3, yellow) at its
        // left; the second, a button without image, shows none.
        TRect row = f->LstBxToolBarItems->ItemRect(0);
        TPoint at = InPicture(mf.Form, f->LstBxToolBarItems, row.left + 2 + 8, row.top + 2 + 8);
        EXPECT_EQ(PixelAt(bmp.get(), at.x, at.y), clYellow);
        TRect next = f->LstBxToolBarItems->ItemRect(1);
        TPoint n = InPicture(mf.Form, f->LstBxToolBarItems, next.left + 2 + 8, next.top + 2 + 8);
        EXPECT_NE(PixelAt(bmp.get(), n.x, n.y), clYellow);
        f->BtnCancel->Click();
      },
      mf.Tools));
}

// ---------------------------------------------------------------------------
// Dragging with the mouse

// The dialog shown at a fixed place, its item list's drag-over answers
// recorded (the source asked about and the answer).
struct DialogDrag : Dialogs {
  TCustomizerForm* F = nullptr;
  std::vector<std::pair<TObject*, bool>> Overs;

  void ShowDialog() {
    F = NewDialog();
    F->SetBounds(40, 40, F->Width(), F->Height());
    auto asked = F->LstBxToolBarItems->OnDragOver;
    ASSERT_TRUE(asked);
    F->LstBxToolBarItems->OnDragOver = [this, asked](TObject* S, TObject* Source, int X, int Y, TDragState State,
                                                      bool& Accept) {
      asked(S, Source, X, Y, State, Accept);
      Overs.push_back({Source, Accept});
    };
    F->Show();
    ASSERT_TRUE(FocusForInput(F, F->LstBxToolBarItems));
  }
  void TearDown() override {
    if (F) F->Free();
    Dialogs::TearDown();
  }
  // The middle of a row of a list, on the screen, Dy pixels lower.
  static TPoint RowAt(TListBox* L, int Row, int Dy = 0) {
    TRect r = L->ItemRect(Row);
    return L->ClientToScreen(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 + Dy));
  }
  // Where the item list has no row.
  TPoint Blank() { return F->LstBxToolBarItems->ClientToScreen(TPoint(40, F->LstBxToolBarItems->ClientHeight() - 20)); }
  // Whether every drag-over answer was about Source and a yes.
  bool AllAccepted(TObject* Source) {
    return !Overs.empty() &&
           std::all_of(Overs.begin(), Overs.end(), [&](const auto& o) { return o.first == Source && o.second; });
  }
};

TEST_F(DialogDrag, ARowDraggedOntoAnotherRowMovesThereAndTheDialogIsModified) {
  ShowDialog();
  TListBox* list = F->LstBxToolBarItems;
  ASSERT_EQ(list->ItemIndex(), 0);
  std::vector<TInputStep> steps = DragInput(RowAt(list, 2), {RowAt(list, 1), RowAt(list, 0), RowAt(list, 0, 2)});
  steps[1].Then = [&] {
    // The press selects the row it drags.
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(DraggedControl(), list);
  };
  steps[2].Then = [&] {
    // While dragged the row stays selected; the list takes it.
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(GetCursor(), Screen->Cursors(crDrag));
  };
  ASSERT_TRUE(PlayInput(steps));
  EXPECT_TRUE(AllAccepted(list));
  EXPECT_EQ(Rows(F), (std::vector<String>{L"Save", L"Open", L"Separator"}));
  EXPECT_EQ(F->Row(0)->ATBItem, Save);
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_TRUE(F->Modified());
  EXPECT_EQ(DraggedControl(), nullptr);
}

TEST_F(DialogDrag, ACommandDroppedOnTheItemListGoesAfterTheSelectedRow) {
  ShowDialog();
  TListBox* list = F->LstBxToolBarItems;
  TListBox* commands = F->LstBxCommand;
  ASSERT_EQ(list->ItemIndex(), 0);
  ASSERT_EQ(commands->ItemIndex(), 0);
  struct Case {
    int Command;
    std::function<TPoint()> DropAt;
    int Row;  // where the new button goes: after the selected row
    int Image;
  };
  const Case cases[] = {
      {1, [&] { return RowAt(list, 2); }, 1, -1},  // Mail has no icon: "None"
      {0, [&] { return Blank(); }, 2, 5},           // Print_All's icon; dropped where no row is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Command);
    Overs.clear();
    int count = list->Items()->Count();
    TPoint at = c.DropAt();
    std::vector<TInputStep> steps = DragInput(RowAt(commands, c.Command), {at, TPoint(at.x + 2, at.y + 1)});
    steps[1].Then = [&] {
      // The press selects the command it drags.
      EXPECT_EQ(commands->ItemIndex(), c.Command);
      EXPECT_EQ(DraggedControl(), commands);
    };
    steps[2].Then = [&] { EXPECT_EQ(GetCursor(), Screen->Cursors(crDrag)); };
    ASSERT_TRUE(PlayInput(steps));
    EXPECT_TRUE(AllAccepted(commands));
    ASSERT_EQ(list->Items()->Count(), count + 1);
    TATBItemProp* p = F->Row(c.Row);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsATBButton);
    EXPECT_EQ(p->CommandID, c.Command);
    EXPECT_EQ(p->Caption, commands->Items()->Strings(c.Command));
    EXPECT_EQ(p->ImageIndex, c.Image);
    EXPECT_EQ(list->ItemIndex(), c.Row);
    EXPECT_TRUE(F->Modified());
  }
  EXPECT_EQ(Rows(F), (std::vector<String>{L"Open", L"Mail", L"Print_All", L"Separator", L"Save"}));
}

TEST_F(DialogDrag, WithoutReorderingRowsDoNotDragButCommandsStillDrop) {
  C->Options()->SetReOrder(false);
  ShowDialog();
  TListBox* list = F->LstBxToolBarItems;
  EXPECT_EQ(list->DragMode(), TDragMode::dmManual);
  std::vector<TInputStep> steps = DragInput(RowAt(list, 2), {RowAt(list, 1), RowAt(list, 0), RowAt(list, 0, 2)});
  steps[3].Then = [&] { EXPECT_EQ(DraggedControl(), nullptr); };
  ASSERT_TRUE(PlayInput(steps));
  EXPECT_TRUE(Overs.empty());
  EXPECT_EQ(Rows(F), (std::vector<String>{L"Open", L"Separator", L"Save"}));
  EXPECT_FALSE(F->Modified());

  list->SetItemIndex(2);
  ASSERT_TRUE(PlayInput(DragInput(RowAt(F->LstBxCommand, 1), {RowAt(list, 0), RowAt(list, 0, 2)})));
  EXPECT_TRUE(AllAccepted(F->LstBxCommand));
  EXPECT_EQ(Rows(F), (std::vector<String>{L"Open", L"Separator", L"Save", L"Mail"}));
  EXPECT_TRUE(F->Modified());
}

TEST_F(DialogDrag, AClickSelectsARowAndADoubleClickEditsIt) {
  ShowDialog();
  TListBox* list = F->LstBxToolBarItems;
  ASSERT_TRUE(F->BtnEdit->Enabled());
  TPoint sep = RowAt(list, 1);
  std::vector<TInputStep> click{{sep}, {sep, MOUSEEVENTF_LEFTDOWN}, {sep, MOUSEEVENTF_LEFTUP}};
  click[1].Then = [&] {
    // Selected at the press, with a drag waiting for the pointer to move.
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(DraggedControl(), list);
  };
  ASSERT_TRUE(PlayInput(click));
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_FALSE(F->BtnEdit->Enabled());  // a separator: the buttons follow the selection
  EXPECT_TRUE(F->UpButton->Enabled());
  EXPECT_EQ(DraggedControl(), nullptr);

  // A double click on a button's row opens the button dialog for it.
  String edited;
  TOwned<TTimer> closer(new TTimer(nullptr));
  closer->SetInterval(10);
  closer->SetOnTimer([&](TObject*) {
    TCusBtnForm* b = CusBtnForm();
    if (!b || !b->Visible() || !edited.empty()) return;
    edited = b->EdtBtnCaption->Text();
    b->BtnCancel->Click();
  });
  TPoint open = RowAt(list, 0);
  ASSERT_TRUE(PlayInput({{open},
                         {open, MOUSEEVENTF_LEFTDOWN},
                         {open, MOUSEEVENTF_LEFTUP},
                         {open, MOUSEEVENTF_LEFTDOWN},
                         {open, MOUSEEVENTF_LEFTUP}}));
  ASSERT_TRUE(PumpUntil([&] { return !edited.empty() && !CusBtnForm(); }));
  closer->SetEnabled(false);
  EXPECT_EQ(edited, L"Open");
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_TRUE(Overs.empty());
  EXPECT_EQ(Rows(F), (std::vector<String>{L"Open", L"Separator", L"Save"}));
  EXPECT_FALSE(F->Modified());
  EXPECT_EQ(DraggedControl(), nullptr);
}

// A drag whose drop target's handler frees one of the dialog's buttons
// (the move-to-top button, the control after the row list): the buttons
// that follow the selected row pass over the freed one at the drop and at
// every later change of the row, and touch nothing of it.
TEST_F(DialogDrag, AButtonThatADropTargetsHandlerFreesIsPassedOverAsTheButtonsFollowTheRow) {
  ShowDialog();
  TListBox* list = F->LstBxToolBarItems;
  // The button, in a block that tells a touch of it once freed.
  TAdvGlowButton* old = F->TopButton;
  TAdvGlowButton* top = new TFreedGuarded<TAdvGlowButton>(F);
  top->SetParent(old->Parent());
  top->SetBounds(old->Left(), old->Top(), old->Width(), old->Height());
  F->TopButton = top;
  old->Free();
  auto over = list->OnDragOver;
  int frees = 0;
  list->OnDragOver = [&, over](TObject* S, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    over(S, Source, X, Y, State, Accept);
    if (top && frees++ == 0) FreeAndNil(top);
  };
  bool played = false;
  TFreedAfter after = WatchFreed([&] {
    played = PlayInput(DragInput(RowAt(list, 2), {RowAt(list, 1), RowAt(list, 0), RowAt(list, 0, 2)}));
    // A later change of the row.
    list->SetItemIndex(1);
    F->UpdateButtons();
  });
  EXPECT_TRUE(played);
  EXPECT_EQ(frees, 1);
  EXPECT_EQ(F->TopButton, nullptr);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(Rows(F), (std::vector<String>{L"Save", L"Open", L"Separator"}));
  // The other buttons still follow the row.
  EXPECT_TRUE(F->UpButton->Enabled());
  EXPECT_TRUE(F->DownButton->Enabled());
}

TEST_F(DialogDrag, ARowDroppedWhereNoRowIsChangesNothing) {
  ShowDialog();
  TListBox* list = F->LstBxToolBarItems;
  ASSERT_TRUE(F->BtnEdit->Enabled());
  struct Case {
    const char* Where;
    std::function<TPoint()> At;
    int Press;  // the row dragged
    TCursor Cursor;
    bool Edit;  // the edit button for the dragged row
  };
  const Case cases[] = {
      {"below the rows", [&] { return Blank(); }, 1, crDrag, false},
      {"on the command list", [&] { return RowAt(F->LstBxCommand, 0); }, 2, crNoDrop, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Where);
    Overs.clear();
    TPoint at = c.At();
    std::vector<TInputStep> steps = DragInput(RowAt(list, c.Press), {RowAt(list, 0), at, TPoint(at.x + 2, at.y + 2)});
    steps[4].Then = [&] {
      EXPECT_EQ(DraggedControl(), list);
      EXPECT_EQ(GetCursor(), Screen->Cursors(c.Cursor));
    };
    ASSERT_TRUE(PlayInput(steps));
    EXPECT_TRUE(AllAccepted(list));  // dragged over the list on the way
    EXPECT_EQ(Rows(F), (std::vector<String>{L"Open", L"Separator", L"Save"}));
    // The press selected the row, and the buttons follow it.
    EXPECT_EQ(list->ItemIndex(), c.Press);
    EXPECT_EQ(F->BtnEdit->Enabled(), c.Edit);
    EXPECT_FALSE(F->Modified());
    EXPECT_EQ(F->LstBxCommand->Items()->Count(), 2);
  }
  // A press where no row is drags no row onto another.
  Overs.clear();
  ASSERT_TRUE(PlayInput(DragInput(Blank(), {RowAt(list, 0), RowAt(list, 0, 2)})));
  EXPECT_TRUE(Overs.empty());
  EXPECT_EQ(Rows(F), (std::vector<String>{L"Open", L"Separator", L"Save"}));
  EXPECT_FALSE(F->Modified());
}

// ---------------------------------------------------------------------------
// Items the chevron has shown

// The toolbar docked at the top of the form, its designed section written
// as it loaded. An item the chevron drop-down has shown stays in the
// drop-down's panel after it closes; every layout that takes items off must
// take such an item off the toolbar itself, or its loop would never end:
// each test runs under a hang watch, so that such a loop fails it.
struct ChevronCustomizer : Dialogs {
  TAdvDockPanel* Panel = nullptr;
  int FullWidth = 0;

  void SetUp() override {
    Dialogs::SetUp();
    Panel = NewPanel(TDockAlign::daTop);
    Bar->SetParent(Panel);
    FullWidth = Bar->Width();
    C->ToolBarLoaded();
  }
  void TearDown() override {
    HideChevron(Bar);
    Dialogs::TearDown();
  }
  // The form as wide as the toolbar with its designed items needs, less
  // Short pixels.
  void FitForm(int Short) { Form->SetWidth(FullWidth + 6 - Short); }
  static TPoint Middle(TControl* Control, const TRect& R) {
    return Control->ClientToScreen(TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2));
  }
  static TPoint Middle(TControl* Control) { return Middle(Control, Control->ClientRect()); }
  static bool Click(TPoint At) { return PlayInput(ClickInput(At)); }
  // The user drops the chevron: a click on the right handle.
  bool DropChevron() { return ClickRightHandle(Bar); }
  // ... and closes it with a click beside it, on the form.
  bool CloseChevron() {
    return Click(Form->ClientToScreen(TPoint(300, 300))) && PumpUntil([&] { return !Bar->OptionWindow()->Visible(); });
  }
  // The user opens the customizer from the chevron: the pointer on
  // "Options" drops the customize entry, a click on it opens the dialog.
  // Act runs once the dialog shows and must end it; the result tells
  // whether it ran.
  bool CustomizeFromChevron(const std::function<void(TCustomizerForm*)>& Act) {
    if (!DropChevron()) return false;
    TControlSelectorPanel* panel = Bar->OptionWindowPanel();
    TPoint options = Middle(panel, panel->OptionsItem().BRect());
    if (!PlayInput({{TPoint(options.x - 6, options.y)}, {options}})) return false;
    if (!PumpUntil([&] { return panel->CustomizeOptionWindow() && panel->CustomizeOptionWindow()->Visible(); }))
      return false;
    TCustomizeOption* entry = panel->CustomizeOptionPanel();
    bool clicked = false;
    bool ran = WhenDialogShows(Act, [&] { clicked = Click(Middle(entry, entry->GetButtonRect())); });
    return clicked && ran && !CustomizerForm();
  }
  // In the dialog: a click on one of the buttons that end it (the dialog
  // ends all the same should the click miss, failing the test).
  static void ClickToEnd(TCustomizerForm* F, TButton* Button) {
    EXPECT_TRUE(Click(Middle(Button)));
    EXPECT_NE(F->ModalResult(), mrNone);
    if (F->ModalResult() == mrNone) Button->Click();
  }
  static void ClickReset(TCustomizerForm* F) { ClickToEnd(F, F->BtnReset); }
  // The item lies in the closed drop-down's panel, still the toolbar's.
  ::testing::AssertionResult BehindTheChevron(TControl* Item) {
    if (Item->Parent() != Bar->OptionWindowPanel()) return ::testing::AssertionFailure() << "not in the panel";
    if (Bar->IndexOfToolBarControl(Item) < 0) return ::testing::AssertionFailure() << "not listed";
    return ::testing::AssertionSuccess();
  }
  // The item is off the toolbar and kept: no parent, in none of its lists.
  ::testing::AssertionResult TakenOff(TControl* Item) {
    if (Item->Parent()) return ::testing::AssertionFailure() << "still has a parent";
    if (Bar->IndexOfToolBarControl(Item) >= 0) return ::testing::AssertionFailure() << "still listed";
    for (int i = 0; i < Bar->PriorityCount(); ++i)
      if (Bar->PriorityControls(i) == Item) return ::testing::AssertionFailure() << "still has a priority";
    if (Bar->IsHiddenControl(Item)) return ::testing::AssertionFailure() << "still hidden";
    if (Bar->OptionWindowPanel() && Bar->OptionWindowPanel()->ListedCount() > 0)
      return ::testing::AssertionFailure() << "the drop-down still lists items";
    return ::testing::AssertionSuccess();
  }
  // Every designed item on the toolbar, shown once the form is wide
  // enough; Kept items taken off are kept.
  void ExpectDesignedAndShown(int Kept = 0) {
    EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn"}));
    EXPECT_EQ(Bar->PriorityCount(), 3);
    EXPECT_EQ(C->DeletedItemCount(), Kept);
    FitForm(0);
    EXPECT_TRUE(HiddenItems(Bar).empty());
    for (TControl* item : {static_cast<TControl*>(Open), static_cast<TControl*>(Sep), static_cast<TControl*>(Save)})
      EXPECT_EQ(item->Parent(), Bar) << Narrow(item->Name());
  }
};

// The user drops the chevron, which shows SaveBtn, opens the customizer
// from its Options, deletes SaveBtn's row and presses OK: SaveBtn leaves
// the toolbar and is kept. A later Reset brings it back.
TEST_F(ChevronCustomizer, ADeletedButtonThatWasBehindTheChevronGoesAndResetBringsItBack) {
  THangWatch watch(20);
  FitForm(1);
  ASSERT_EQ(HiddenItems(Bar), (std::vector<String>{L"Sep1", L"SaveBtn"}));
  ASSERT_TRUE(CustomizeFromChevron([&](TCustomizerForm* f) {
    // The drop-down closed as the dialog opened; SaveBtn stayed in it.
    EXPECT_TRUE(BehindTheChevron(Save));
    EXPECT_EQ(Rows(f), (std::vector<String>{L"Open", L"Separator", L"Save"}));
    TRect row = f->LstBxToolBarItems->ItemRect(2);
    EXPECT_TRUE(Click(Middle(f->LstBxToolBarItems, row)));
    EXPECT_EQ(f->LstBxToolBarItems->ItemIndex(), 2);
    EXPECT_TRUE(Click(Middle(f->DeleteButton)));
    EXPECT_EQ(Rows(f), (std::vector<String>{L"Open", L"Separator"}));
    ClickToEnd(f, f->BtnOk);
  }));
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1"}));
  EXPECT_TRUE(TakenOff(Save));
  EXPECT_EQ(C->DeletedItemCount(), 1);
  EXPECT_EQ(Bar->PriorityCount(), 2);

  ASSERT_TRUE(CustomizeFromChevron(ClickReset));
  EXPECT_EQ(Bar->IndexOfToolBarControl(Save), 2);
  EXPECT_EQ(HiddenItems(Bar), (std::vector<String>{L"Sep1", L"SaveBtn"}));  // the form is still short
  ExpectDesignedAndShown();
}

// A button the program added after the toolbar loaded went behind the
// chevron; the user presses Reset in the customizer opened from the
// chevron: the button, outside the designed layout, is taken off and kept,
// and a later Reset keeps it off.
TEST_F(ChevronCustomizer, ResetTakesOffTheProgramsButtonThatWentBehindTheChevron) {
  THangWatch watch(20);
  FitForm(0);
  auto* mine = new TAdvToolBarButton(Form);
  mine->SetName(L"MineBtn");
  mine->SetAutoSize(false);
  mine->SetBounds(0, 0, 20, 22);
  ASSERT_EQ(Bar->AddToolBarControl(mine), 3);
  FitForm(1);
  FitForm(0);
  ASSERT_EQ(HiddenItems(Bar), (std::vector<String>{L"MineBtn"}));
  ASSERT_TRUE(DropChevron());
  ASSERT_TRUE(CloseChevron());
  ASSERT_TRUE(BehindTheChevron(mine));

  ASSERT_TRUE(CustomizeFromChevron(ClickReset));
  EXPECT_TRUE(TakenOff(mine));
  EXPECT_EQ(C->DeletedItemCount(), 1);
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn"}));
  ASSERT_TRUE(CustomizeFromChevron(ClickReset));
  EXPECT_TRUE(TakenOff(mine));
  EXPECT_EQ(Items(), (std::vector<String>{L"OpenBtn", L"Sep1", L"SaveBtn"}));
  // The program puts its button back itself.
  ASSERT_EQ(Bar->AddToolBarControl(mine), 3);
  C->RestoreDesignedLayout();
  EXPECT_TRUE(TakenOff(mine));
  ExpectDesignedAndShown(1);
}

// Other layouts applied after the chevron showed an item: a new FileName at
// run time, a stored section that keeps no item, and Reset when the item
// behind the chevron is one the customizer made (it is freed). Each takes
// the item off; a later Reset, from the chevron, brings the designed items
// back.
TEST_F(ChevronCustomizer, LayoutsAppliedAfterTheChevronShowedAnItemTakeItOff) {
  const String other = TempFileName(L"vantrel-customizer-chevron-other.ini");
  struct Case {
    const char* Name;
    std::function<TControl*()> Prepare;  // the item that goes behind the chevron
    std::function<void()> Apply;
    std::vector<String> Items;
  };
  TFreeWatch* made = nullptr;
  const Case cases[] = {
      {"a new file name at run time",
       [&]() -> TControl* {
         CopyFileW(Ini.c_str(), other.c_str(), FALSE);
         TIniFile ini(other);
         ini.WriteInteger(L"TB1Customizer", L"ToolBarItemCount", 2);
         ini.WriteString(L"TB1Customizer", L"Name0", L"OpenBtn");
         ini.WriteString(L"TB1Customizer", L"Name0.ClassName", L"ADVTOOLBARBUTTON");
         ini.WriteString(L"TB1Customizer", L"Name1", L"Sep1");
         ini.WriteString(L"TB1Customizer", L"Name1.ClassName", L"ADVTOOLBARSEPARATOR");
         return Save;
       },
       [&] { C->SetFileName(other); },
       {L"OpenBtn", L"Sep1"}},
      {"a stored section with no item",
       [&]() -> TControl* {
         TIniFile(Ini).WriteInteger(L"TB1Customizer", L"ToolBarItemCount", 0);
         return Save;
       },
       [&] { C->LoadCustomizedLayout(); },
       {}},
      {"Reset of a button the customizer made",
       [&]() -> TControl* {
         TMemIniFile ini;
         ini.SetText(L"[TB1Customizer]\nToolBarItemCount=4\nName0=OpenBtn\nName0.ClassName=ADVTOOLBARBUTTON\n"
                     L"Name1=Sep1\nName1.ClassName=ADVTOOLBARSEPARATOR\nName2=SaveBtn\n"
                     L"Name2.ClassName=ADVTOOLBARBUTTON\nName3=ADVTOOLBARBUTTON1\nName3.ClassName=ADVTOOLBARBUTTON\n");
         C->LoadCustomizedLayout(ini);
         TControl* b = C->FindToolBarControl(L"ADVTOOLBARBUTTON1");
         made = new TFreeWatch(b);
         return b;
       },
       [&] { C->RestoreDesignedLayout(); },
       {L"OpenBtn", L"Sep1", L"SaveBtn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THangWatch watch(20);
    TControl* item = c.Prepare();
    ASSERT_NE(item, nullptr);
    FitForm(1);
    ASSERT_TRUE(Bar->IsHiddenControl(item));
    ASSERT_TRUE(DropChevron());
    ASSERT_TRUE(CloseChevron());
    ASSERT_TRUE(BehindTheChevron(item));
    c.Apply();
    EXPECT_EQ(Items(), c.Items);
    if (made) {
      EXPECT_TRUE(made->Freed());
      EXPECT_EQ(C->CreatedItemCount(), 0);
      delete made;
      made = nullptr;
    } else {
      EXPECT_TRUE(TakenOff(item));
    }
    ASSERT_TRUE(CustomizeFromChevron(ClickReset));
    ExpectDesignedAndShown();
    C->SetFileName(Ini);
  }
  DeleteFileW(other.c_str());
}

}  // namespace
