// The update wizard and the component's dialogs, driven as the user does
// against the HTTP server. Every wizard page is saved as a picture to
// <build>/screens/.
#include <gtest/gtest.h>

#include "app/SmsImages.h"
#include "base/Button.h"
#include "base/CheckListBox.h"
#include "base/FileStreams.h"
#include "base/FileUtils.h"
#include "base/Menus.h"
#include "base/PageControl.h"
#include "base/ProgressBar.h"
#include "base/RadioButton.h"
#include "base/RichEdit.h"
#include "base/ScrollBox.h"
#include "base/Shell.h"
#include "base/StdCtrls.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "tests/update/UpdateServers.h"
#include "tests/update/UpdateTestSupport.h"
#include "ui/controls/labels/HTMLabel.h"
#include "update/NetUpdateWizard.h"
#include "update/UpdateDialogs.h"
#include "update/UpdatePictures.h"
#include "update/common/UpdatePaths.h"

namespace {

String ScreensFolder() {
  String dir = BuildFolder() + L"\\screens";
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir + L"\\";
}

// What the screen shows of the window, saved under Name.
void SaveScreen(TCustomForm* Form, const wchar_t* Name) {
  HWND h = Form->Handle();
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpFor(150);
  RECT r;
  GetWindowRect(h, &r);
  TBitmap bmp(r.right - r.left, r.bottom - r.top, TPixelFormat::pf32bit);
  HDC screen = GetDC(nullptr);
  BitBlt(bmp.Canvas()->Handle(), 0, 0, bmp.Width(), bmp.Height(), screen, r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  TFileStream out(ScreensFolder() + Name, fmCreate);
  EXPECT_TRUE(SaveBitmapAsPng(&bmp, &out));
}

class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Servers().Ready());
    Work = TestWorkFolder(L"wizard");
    U = new TNetUpdate(nullptr);
    U->SetUseWinTempDir(false);
    U->SetTempDirectory(Work);
    U->SetURL(Servers().Http(L"/files/wizard.inf"));
    W = new TNetUpdateWizard(nullptr);
    W->SetNetUpdate(U);
    W->SetCaption(L"Vantrel update");
    DrawUpdateBillboard(W->BillBoard(), 116, 201, L"Vantrel update");
    SetShellExecuteHook([this](HWND, const String& Verb, const String& File, const String& Params, const String&,
                               int) -> INT_PTR {
      Shell.push_back(Verb + L" " + File + L" " + Params);
      return 42;
    });
  }
  void TearDown() override {
    SetShellExecuteHook(nullptr);
    if (W) W->Free();
    if (U) U->Free();
  }
  static TUpdateServers& Servers() { return TUpdateServers::Get(); }
  String Url(const String& Name) { return Servers().Http(L"/files/" + Name); }
  void Control(const String& Text) { Servers().PutFile(L"wizard.inf", Text); }
  // A step that waits for the wizard to show Page.
  static bool On(TTabSheet* TWUWIZ::*Page) {
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    return f && f->PageControl1->ActivePage() == f->*Page;
  }
  // A step: "Get update" on the version page, once the check is done.
  static bool ClickGetUpdate() {
    if (!On(&TWUWIZ::VersionPage)) return false;
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    if (!f->ControlButton->Enabled()) return false;
    f->ControlButton->Click();
    return true;
  }

  // A step: the completed page's button (restart or exit).
  static bool ClickRestart() {
    if (!On(&TWUWIZ::CompletedPage)) return false;
    ShowingForm<TWUWIZ>()->RestartButton->Click();
    return true;
  }

  String Work;
  TNetUpdate* U = nullptr;
  TNetUpdateWizard* W = nullptr;
  std::vector<String> Shell;
};

const String kNewer = L"[update]\r\nnewversion=9.1\r\nlocalversion=";

// Puts a copy of the window's control *Field in its place, on the same
// parent and bounds, with its caption, state and click, whose memory is
// kept once it is freed (TFreedGuarded); the original goes.
template <class C>
C* KeptInPlace(TWUWIZ* Form, C* TWUWIZ::*Field) {
  C* old = Form->*Field;
  C* kept = new TFreedGuarded<C>(Form);
  kept->SetParent(old->Parent());
  kept->SetBoundsRect(old->BoundsRect());
  kept->SetCaption(old->Caption());
  kept->SetEnabled(old->Enabled());
  kept->OnClick = old->OnClick;
  Form->*Field = kept;
  old->Free();
  return kept;
}

// Puts an empty page, whose memory is kept once it is freed
// (TFreedGuarded), in the place of the window's page *Field; the original
// stays out of sight with its controls.
TTabSheet* KeptPageInPlace(TWUWIZ* Form, TTabSheet* TWUWIZ::*Field) {
  auto* kept = new TFreedGuarded<TTabSheet>(Form);
  kept->SetPageControl(Form->PageControl1);
  Form->*Field = kept;
  return kept;
}

// Runs Gone (a handler's free) at Control's next change that the message
// Msg tells (CM_TEXTCHANGED: its caption; CM_ENABLEDCHANGED: its state).
void AtChange(TControl* Control, UINT Msg, std::function<void()> Gone) {
  auto saved = Control->WindowProc;
  Control->WindowProc = [saved, Msg, Gone](TMessage& M) {
    saved(M);
    if (M.Msg == Msg) Gone();
  };
}

TEST_F(Wizard, WithoutComponentItRefuses) {
  W->SetNetUpdate(nullptr);
  try {
    W->Execute(false);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"No NetUpdate component assigned");
  }
}

TEST_F(Wizard, EveryPageFromStartToRestart) {
  Servers().PutFile(L"whatsnew.txt", std::string("Faster start\r\nFewer clicks\r\n"));
  Servers().PutFile(L"eula.txt", std::string("Use it kindly.\r\n"));
  Servers().PutFile(L"core.exe_NEW", std::string(20000, 'c'));
  Servers().PutFile(L"extras.txt", std::string(5000, 'e'));
  Control(kNewer + Fixture(L"versioned_1_2_0_0.exe") +
          L"\r\ndescr=Quicker and smaller\r\n[application]\r\nappupdate=1\r\nappname=app.exe\r\n"
          L"appcomps=core.exe_NEW\r\n[whatsnew]\r\nfile=" + Url(L"whatsnew.txt") + L"\r\n[eula]\r\nfile=" +
          Url(L"eula.txt") + L"\r\n[files]\r\ncount=2\r\n[file1]\r\nurl=" +
          // Sent slowly (in 1 KiB pieces), so that the download page stays
          // on the screen for its picture.
          Servers().Http(L"/trickle/core.exe_NEW") +
          L"\r\ndescr=Program\r\nmandatory=1\r\nfilesize=20000\r\n[file2]\r\nurl=" + Url(L"extras.txt") +
          L"\r\ndescr=Extras\r\ntargetdir={TMP}\\extras\r\nfilesize=5000\r\n");
  bool restarted = false;
  U->OnAppRestart = [&](TObject*, bool& Allow) { restarted = Allow = true; };
  U->OnAppDoClose = [](TObject*) {};
  // A failed download says so in a message box, which would wait here.
  TMessageBoxScript boxes;
  bool downloadShot = false;
  W->OnFormCreated = [&](TWUWIZ* Form) {
    // The download page as it shows in the middle of a download (the
    // control file and the texts come before, on other pages).
    U->OnFileProgress = [Form, &downloadShot](TObject* Sender, const String& File, int Pos, int Size) {
      Form->NetUpdateFileProgress(Sender, File, Pos, Size);
      if (!downloadShot && Form->PageControl1->ActivePage() == Form->DownloadPage && Pos > 0 && Pos < Size) {
        downloadShot = true;
        EXPECT_EQ(Form->FileLabel->Caption(), L"core.exe_NEW");
        EXPECT_EQ(Form->FileProgress->Position(), Pos);
        EXPECT_GT(Form->TotalProgress->Position(), 0);
        EXPECT_TRUE(Form->CancelButton->Enabled());
        SaveScreen(Form, L"update_wizard_5_download.png");
      }
    };
  };
  TModalDriver d;
  TWUWIZ* f = nullptr;
  d.Then([&] {
    f = ShowingForm<TWUWIZ>();
    if (!f || !On(&TWUWIZ::WelcomePage)) return false;
    EXPECT_EQ(f->Caption(), L"Vantrel update");
    EXPECT_EQ(f->WelcomeLabel->Caption(), L"Press start to start checking for available application updates ...");
    SaveScreen(f, L"update_wizard_1_welcome.png");
    f->StartButton->Click();
    return true;
  });
  d.Then([&] {
    EXPECT_TRUE(On(&TWUWIZ::VersionPage));
    EXPECT_EQ(f->VersionInfoLabel->Caption(),
              L"New version found :\rCurrent version : 1.2.0.0\rNew version : 9.1.0.0\r\rQuicker and smaller");
    EXPECT_EQ(f->ControlButton->Caption(), L"Get update");
    SaveScreen(f, L"update_wizard_2_version.png");
    f->ControlButton->Click();
    return true;
  });
  d.Then([&] {
    EXPECT_TRUE(On(&TWUWIZ::WhatsNewPage));
    EXPECT_EQ(f->WhatsNewMemo->Text(), L"Faster start\r\nFewer clicks\r\n");
    SaveScreen(f, L"update_wizard_3_whatsnew.png");
    // "View in Notepad" opens the text from a file of its own.
    EXPECT_EQ(f->ViewinNotepad1->Caption(), L"View in Notepad");
    f->ViewinNotepad1->Click();
    EXPECT_EQ(ReadFileBytes(Work + L"whatsnew.txt"), "Faster start\r\nFewer clicks\r\n");
    EXPECT_EQ(Shell.empty() ? String() : Shell.back(), L"open " + Work + L"whatsnew.txt ");
    f->NewButton->Click();
    return true;
  });
  d.Then([&] {
    EXPECT_TRUE(On(&TWUWIZ::EULAPage));
    EXPECT_FALSE(f->RAccept->Checked());
    EXPECT_FALSE(f->RNoAccept->Checked());
    EXPECT_FALSE(f->EULAButton->Enabled());
    f->RAccept->SetChecked(true);
    EXPECT_TRUE(f->EULAButton->Enabled());
    SaveScreen(f, L"update_wizard_4_licence.png");
    f->EULAButton->Click();
    return true;
  });
  d.Then([&] {
    EXPECT_TRUE(On(&TWUWIZ::FilesPage));
    TCheckListBox* list = f->CheckListBox1;
    EXPECT_EQ(list->Items()->Count(), 2);
    EXPECT_FALSE(list->ItemEnabled(0));
    EXPECT_TRUE(list->Checked(0));
    SaveScreen(f, L"update_wizard_5_components.png");
    f->FilesButton->Click();
    return true;
  });
  d.Then([&] {
    if (!On(&TWUWIZ::CompletedPage)) return false;
    EXPECT_TRUE(f->RestartButton->Enabled());
    EXPECT_EQ(f->RestartButton->Caption(), L"Restart");
    SaveScreen(f, L"update_wizard_6_completed.png");
    f->RestartButton->Click();
    return true;
  });
  W->Execute(false);
  EXPECT_TRUE(d.Done());
  EXPECT_TRUE(boxes.Texts().empty()) << WideToAnsi(boxes.Texts().front());
  EXPECT_TRUE(downloadShot);
  EXPECT_TRUE(restarted);
  EXPECT_EQ(ReadFileBytes(Work + L"extras\\extras.txt").size(), 5000u);
  EXPECT_TRUE(FileExists(Work + L"core.exe_NEW"));
  // The component keeps the wizard's silence, and gets its own events
  // back (it had none).
  EXPECT_EQ(U->UpdateUpdate(), TNetUpdateUpdate::wuuSilent);
  EXPECT_FALSE(static_cast<bool>(U->OnFileProgress));
  EXPECT_FALSE(static_cast<bool>(U->OnProgressCancel));
  DeleteFileW((UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI").c_str());
}

TEST_F(Wizard, UntickedOptionalFilesAreNotDownloaded) {
  Servers().PutFile(L"must.txt", std::string("m"));
  Servers().PutFile(L"may.txt", std::string("o"));
  Control(kNewer + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n[files]\r\ncount=2\r\n[file1]\r\nurl=" + Url(L"must.txt") +
          L"\r\ntargetdir={TMP}\\w\r\nmandatory=1\r\n[file2]\r\nurl=" + Url(L"may.txt") + L"\r\ntargetdir={TMP}\\w\r\n");
  W->SetAutoStart(true);
  TModalDriver d;
  d.Then(ClickGetUpdate);
  d.Then([&] {
    if (!On(&TWUWIZ::FilesPage)) return false;
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    TCheckListBox* list = f->CheckListBox1;
    // Without descriptions the items say "Application".
    EXPECT_EQ(list->Items()->Strings(0), L"Application");
    // Clicking a box toggles it, except a mandatory one's.
    for (int i = 0; i < 2; ++i) {
      TRect box = list->CheckRect(i);
      list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.left + 3, box.top + 3));
      list->Perform(WM_LBUTTONUP, 0, MAKELPARAM(box.left + 3, box.top + 3));
    }
    EXPECT_TRUE(list->Checked(0));
    EXPECT_FALSE(list->Checked(1));
    f->FilesButton->Click();
    return true;
  });
  d.Then([&] {
    if (!On(&TWUWIZ::CompletedPage)) return false;
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    // Nothing to restart: the button exits.
    EXPECT_EQ(f->RestartButton->Caption(), L"Exit");
    EXPECT_EQ(f->Label8->Caption(), L"");
    f->RestartButton->Click();
    return true;
  });
  W->Execute(false);
  EXPECT_TRUE(d.Done());
  EXPECT_TRUE(FileExists(Work + L"w\\must.txt"));
  EXPECT_FALSE(FileExists(Work + L"w\\may.txt"));
}

TEST_F(Wizard, AutoRunWaitsOnlyForTheLicenceChoice) {
  Servers().PutFile(L"eula.txt", std::string("Terms.\r\n"));
  Servers().PutFile(L"auto.txt", std::string("a"));
  Control(kNewer + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n[eula]\r\nfile=" + Url(L"eula.txt") +
          L"\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"auto.txt") + L"\r\ntargetdir={TMP}\\auto\r\nhidden=1\r\n");
  W->SetAutoStart(true);
  W->SetAutoRun(true);
  TModalDriver d;
  d.Then([&] {
    if (!On(&TWUWIZ::EULAPage)) return false;
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    f->RAccept->SetChecked(true);
    f->EULAButton->Click();
    return true;
  });
  W->Execute(false);
  EXPECT_TRUE(d.Done());
  // All files hidden: downloaded without the components page; AutoRun
  // closed the wizard at the end.
  EXPECT_TRUE(FileExists(Work + L"auto\\auto.txt"));
}

TEST_F(Wizard, NothingNewEndsWithExit) {
  Control(L"[update]\r\nnewversion=1.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n");
  W->SetLanguage(nullptr);
  TModalDriver d;
  d.Then([&] {
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    if (!f) return false;
    f->StartButton->Click();
    EXPECT_EQ(f->VersionInfoLabel->Caption(), L"No new version available.");
    EXPECT_EQ(f->ControlButton->Caption(), L"Exit");
    f->ControlButton->Click();
    return true;
  });
  W->Execute(false);
  EXPECT_TRUE(d.Done());
  EXPECT_FALSE(U->InProgress());
}

TEST_F(Wizard, LeftoversOfAnEarlierRunGoOnItsWay) {
  // An old file that an earlier run put aside below the download folder
  // while a program still ran from it: the wizard's check removes it, as
  // DoUpdate's does, even one that finds nothing new.
  String cab = Work + L"cab\\";
  ForceDirectories(cab);
  String left = LeaveRunningProgram(cab);
  ASSERT_FALSE(left.empty());
  // The same below a user's folder that a cabinet may fill ({LAD}), in
  // the user's profile: the program removes it too.
  String lad = UserFolder(TUserFolder::ufLocalAppData) + L"\\vantrel_leftover_test\\";
  ForceDirectories(lad);
  String ladLeft = LeaveRunningProgram(lad);
  ASSERT_FALSE(ladLeft.empty());
  Control(L"[update]\r\nnewversion=1.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n");
  TModalDriver d;
  d.Then([&] {
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    if (!f) return false;
    f->StartButton->Click();
    f->ControlButton->Click();
    return true;
  });
  W->Execute(false);
  EXPECT_TRUE(d.Done());
  EXPECT_EQ(TempFilesIn(cab), 0);
  EXPECT_EQ(TempFilesIn(lad), 0);
  ForgetPendingDeletion(left);
  ForgetPendingDeletion(ladLeft);
  for (const String& name : NamesIn(lad)) DeleteFileW((lad + name).c_str());
  RemoveDirectoryW(lad.c_str());
}

// The wizard freed while it runs (from its form's creation handler, or by
// a handler while its page shows): its form goes with it, its loop ends
// there without touching either, and the update gets its own handlers back.
TEST_F(Wizard, AWizardFreedWhileItRunsTouchesNothingOfItAfterwards) {
  Control(L"[update]\r\nnewversion=1.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n");
  for (bool whileShowing : {false, true}) {
    SCOPED_TRACE(whileShowing ? "while its page shows" : "from OnFormCreated");
    if (!W) {
      W = new TNetUpdateWizard(nullptr);
      W->SetNetUpdate(U);
    }
    int progressBefore = U->OnFileProgress ? 1 : 0;
    TFreeWatch watch(W);
    TModalDriver d;
    if (whileShowing) {
      d.Then([&] {
        if (!ShowingForm<TWUWIZ>()) return false;
        W->Free();
        return true;
      });
    } else {
      W->OnFormCreated = [&](TWUWIZ*) { W->Free(); };
    }
    W->Execute(false);
    EXPECT_TRUE(watch.Freed());
    W = nullptr;
    EXPECT_EQ(ShowingForm<TWUWIZ>(), nullptr);
    EXPECT_EQ(U->OnFileProgress ? 1 : 0, progressBefore);
    PumpFor(20);
  }
}

// OnFormCreated that frees the form it was given: nothing shows, the wizard
// forgets the form and the update gets its handlers back, and the wizard
// runs again as usual. One that frees the update instead: the window
// shows, and Start closes it without touching the update.
TEST_F(Wizard, OnFormCreatedThatFreesTheFormOrTheUpdate) {
  Control(kNewer + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n");
  int progress = 0;
  U->OnFileProgress = [&](TObject*, const String&, int, int) { ++progress; };
  int shown = 0;
  auto cancelOnSight = [&] {
    TCustomForm* f = ShowingForm<TWUWIZ>();
    if (!f) return false;
    ++shown;
    f->SetModalResult(mrCancel);
    return true;
  };
  {
    TModalDriver d;
    d.Then(cancelOnSight);
    W->OnFormCreated = [](TWUWIZ* Form) { Form->Free(); };
    TFaultWatch faults;
    W->Execute(false);
    EXPECT_EQ(faults.Faults(), 0);
  }
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(W->Form(), nullptr);
  ASSERT_TRUE(static_cast<bool>(U->OnFileProgress));
  InOwnFrame(U, [&] { U->OnFileProgress(U, L"file", 1, 2); });
  EXPECT_EQ(progress, 1);
  {
    TModalDriver d;
    d.Then(cancelOnSight);
    W->OnFormCreated = nullptr;
    W->Execute(false);
    EXPECT_TRUE(d.Done());
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(W->Form(), nullptr);
  // The update freed from OnFormCreated.
  TFreeWatch update(U);
  bool closed = false;
  {
    TModalDriver d;
    d.Then([&] {
      TWUWIZ* f = ShowingForm<TWUWIZ>();
      if (!f) return false;
      f->StartButton->Click();
      closed = f->ModalResult() != mrNone;
      if (!closed) f->SetModalResult(mrCancel);
      return true;
    });
    W->OnFormCreated = [&](TWUWIZ*) {
      U->Free();
      U = nullptr;
    };
    TFaultWatch faults;
    W->Execute(false);
    EXPECT_EQ(faults.Faults(), 0);
    EXPECT_TRUE(d.Done());
  }
  EXPECT_TRUE(update.Freed());
  EXPECT_TRUE(closed);
  EXPECT_EQ(W->NetUpdate(), nullptr);
}

// The update's events that the wizard fires (the what's-new and licence
// texts that arrived, the success of the download) with handlers that free
// the update: the window closes by itself, and nothing of the update is
// touched after.
TEST_F(Wizard, HandlersThatFreeTheUpdateCloseTheWindow) {
  Servers().PutFile(L"whatsnew.txt", std::string("New\r\n"));
  Servers().PutFile(L"eula.txt", std::string("Kindly\r\n"));
  Servers().PutFile(L"small.txt", std::string("small"));
  const String newer = kNewer + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n";
  enum TEventKind { WhatsNew, Licence, Success };
  struct {
    TEventKind Event;
    const char* Name;
    String Control;
  } cases[] = {
      {WhatsNew, "OnDownloadedWhatsNew", newer + L"[whatsnew]\r\nfile=" + Url(L"whatsnew.txt") + L"\r\n"},
      {Licence, "OnDownloadedEULA", newer + L"[eula]\r\nfile=" + Url(L"eula.txt") + L"\r\n"},
      // A hidden file: the download follows Get update at once.
      {Success, "OnSuccess",
       newer + L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"small.txt") + L"\r\ntargetdir={TMP}\\small\r\nhidden=1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Control(c.Control);
    TNetUpdate* u = new TFreedKept<TNetUpdate>(nullptr);
    u->SetUseWinTempDir(false);
    u->SetTempDirectory(Work);
    u->SetURL(Url(L"wizard.inf"));
    W->SetNetUpdate(u);
    int frees = 0;
    auto freeUpdate = [&] {
      ++frees;
      u->Free();
    };
    if (c.Event == WhatsNew) u->OnDownloadedWhatsNew = [&](TObject*, TStrings*, int&) { freeUpdate(); };
    if (c.Event == Licence) u->OnDownloadedEULA = [&](TObject*, TStrings*, int&) { freeUpdate(); };
    if (c.Event == Success) u->OnSuccess = [&](TObject*) { freeUpdate(); };
    TMessageBoxScript boxes;
    bool closed = false;
    TModalDriver d;
    d.Then([] {
      TWUWIZ* f = ShowingForm<TWUWIZ>();
      if (!f || !On(&TWUWIZ::WelcomePage)) return false;
      f->StartButton->Click();
      return true;
    });
    d.Then([&] {
      if (!On(&TWUWIZ::VersionPage)) return false;
      TWUWIZ* f = ShowingForm<TWUWIZ>();
      f->ControlButton->Click();
      closed = f->ModalResult() != mrNone;
      if (!closed) f->SetModalResult(mrCancel);
      return true;
    });
    TFreedAfter after = WatchFreed([&] { W->Execute(false); });
    EXPECT_TRUE(d.Done());
    EXPECT_EQ(frees, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(W->NetUpdate(), nullptr);
    EXPECT_TRUE(boxes.Texts().empty());
  }
}

// A step goes no further with a control of the window that a change it
// makes frees (a handler of the caption's, state's or showing's change, or
// of the focus): the get-update button enabled once the control file came,
// the version text, the licence button at the user's refusal, the
// completed page's exit button, the cancel button that the download
// focuses when it runs by itself, and the completed page as it shows. The
// window stays until it is closed.
TEST_F(Wizard, AControlThatAStepsChangeFreesIsTouchedNoMore) {
  Servers().PutFile(L"eula.txt", std::string("Terms.\r\n"));
  Servers().PutFile(L"exit.txt", std::string("x"));
  const String newer = kNewer + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n";
  // A file without a components page: the download follows at once.
  const String hidden =
      L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"exit.txt") + L"\r\ntargetdir={TMP}\\exit\r\nhidden=1\r\n";
  struct {
    const char* Name;
    String Control;
    std::function<TControl*(TWUWIZ*)> Keep;
    UINT At = CM_TEXTCHANGED;  // the change that frees it; 0: its focus
    bool Auto = false;         // the run starts and goes on by itself
    bool GetUpdate = false;    // the version page's button, then
    bool Choose = false;       // the licence refused, then
  } cases[] = {
      {"the get-update button", newer, [](TWUWIZ* F) { return KeptInPlace(F, &TWUWIZ::ControlButton); },
       CM_ENABLEDCHANGED},
      {"the version text", newer, [](TWUWIZ* F) { return KeptInPlace(F, &TWUWIZ::VersionInfoLabel); }},
      {"the licence button", newer + L"[eula]\r\nfile=" + Url(L"eula.txt") + L"\r\n",
       [](TWUWIZ* F) { return KeptInPlace(F, &TWUWIZ::EULAButton); }, CM_TEXTCHANGED, false, true, true},
      {"the exit button", newer + hidden, [](TWUWIZ* F) { return KeptInPlace(F, &TWUWIZ::RestartButton); },
       CM_TEXTCHANGED, false, true},
      {"the cancel button", newer + hidden, [](TWUWIZ* F) { return KeptInPlace(F, &TWUWIZ::CancelButton); }, 0, true},
      // Freed as it shows: the window's other controls go on.
      {"the completed page", newer + hidden, [](TWUWIZ* F) { return KeptPageInPlace(F, &TWUWIZ::CompletedPage); },
       CM_VISIBLECHANGED, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Control(c.Control);
    W->SetAutoStart(c.Auto);
    W->SetAutoRun(c.Auto);
    bool freed = false;
    W->OnFormCreated = [&](TWUWIZ* Form) {
      TControl* kept = c.Keep(Form);
      auto gone = [&freed, kept] {
        if (freed) return;
        freed = true;
        kept->Free();
      };
      if (c.At == 0)
        static_cast<TWinControl*>(kept)->OnEnter = [gone](TObject*) { gone(); };
      else
        AtChange(kept, c.At, gone);
    };
    TMessageBoxScript boxes;
    TModalDriver d;
    if (!c.Auto)
      d.Then([] {
        TWUWIZ* f = ShowingForm<TWUWIZ>();
        if (!f || !On(&TWUWIZ::WelcomePage)) return false;
        f->StartButton->Click();
        return true;
      });
    if (c.GetUpdate) d.Then(ClickGetUpdate);
    if (c.Choose)
      d.Then([] {
        if (!On(&TWUWIZ::EULAPage)) return false;
        ShowingForm<TWUWIZ>()->RNoAccept->SetChecked(true);
        return true;
      });
    d.Then([&] {
      if (!freed) return false;
      ShowingForm<TWUWIZ>()->SetModalResult(mrCancel);
      return true;
    });
    TFreedAfter after = WatchFreed([&] { W->Execute(false); });
    EXPECT_TRUE(d.Done());
    EXPECT_TRUE(freed);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  }
}

// The language's texts go on over the window's controls when the change
// of one caption frees another control: that one is passed over, and the
// others get their texts.
TEST_F(Wizard, TheTextsPassOverAControlThatAnEarlierCaptionsChangeFreed) {
  TOwned<TNetUpdateWizardPolish> pl(new TNetUpdateWizardPolish(nullptr));
  auto* form = new TWUWIZ(nullptr);
  TButton* start = KeptInPlace(form, &TWUWIZ::StartButton);
  AtChange(form->WelcomeLabel, CM_TEXTCHANGED, [&start] {
    if (TButton* s = start) {
      start = nullptr;
      s->Free();
    }
  });
  TFreedAfter after = WatchFreed([&] { TNetUpdateWizard::InitLanguage(form, pl); });
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(form->WelcomeLabel->Caption(), pl->Welcome());
  EXPECT_EQ(form->TotalProgressLabel->Caption(), pl->TotalProgress());
  EXPECT_EQ(form->Label8->Caption(), pl->RestartInfo());
  EXPECT_EQ(form->StrLicensePopup, pl->LicensePopup());
  form->Free();
}

// The window's first activation starts the check by itself (AutoStart)
// and focuses the start button: a handler of the focus that frees the
// window leaves nothing of it behind (no window made anew for it).
TEST_F(Wizard, AFocusAtTheFirstActivationThatFreesTheWindowIsItsLastAct) {
  TWUWIZ* form = new TFreedGuarded<TWUWIZ>(nullptr);
  form->SetAutoStart(true);
  int enters = 0;
  form->StartButton->OnEnter = [form, &enters](TObject*) {
    if (enters++ == 0) form->Free();
  };
  TFreedAfter after = WatchFreed([&] {
    form->Show();
    EXPECT_EQ(FindWindowW(TWUWIZ::StaticClassName(), nullptr), nullptr);
    PumpFor(50);
  });
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}

// The same events with handlers that free nothing: each is told once, with
// the update as its sender; the texts as they arrived, and what the
// handler made of them is what the page shows; the success once the file
// is in place, before the completed page shows.
TEST_F(Wizard, TheUpdatesEventsAreToldOnceAndThePagesShowWhatTheHandlersLeft) {
  Servers().PutFile(L"whatsnew.txt", std::string("New\r\n"));
  Servers().PutFile(L"eula.txt", std::string("Kindly\r\n"));
  Servers().PutFile(L"small.txt", std::string("small"));
  const String newer = kNewer + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n";
  enum TEventKind { WhatsNew, Licence, Success };
  struct {
    TEventKind Event;
    const char* Name;
    String Control;
  } cases[] = {
      {WhatsNew, "OnDownloadedWhatsNew", newer + L"[whatsnew]\r\nfile=" + Url(L"whatsnew.txt") + L"\r\n"},
      {Licence, "OnDownloadedEULA", newer + L"[eula]\r\nfile=" + Url(L"eula.txt") + L"\r\n"},
      // A hidden file: the download follows Get update at once.
      {Success, "OnSuccess",
       newer + L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"small.txt") + L"\r\ntargetdir={TMP}\\told\r\nhidden=1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Control(c.Control);
    DeleteFileW((Work + L"told\\small.txt").c_str());
    auto* u = new TNetUpdate(nullptr);
    u->SetUseWinTempDir(false);
    u->SetTempDirectory(Work);
    u->SetURL(Url(L"wizard.inf"));
    W->SetNetUpdate(u);
    std::vector<String> told;
    auto whose = [u](TObject* Sender) { return String(Sender == u ? L"the update" : L"another"); };
    // A text's handler hears it as it came and adds a line of its own.
    auto text = [&](const wchar_t* Event) {
      return [&, Event](TObject* Sender, TStrings* Lines, int&) {
        told.push_back(String(Event) + L", " + whose(Sender) + L": " + Lines->CommaText());
        Lines->Add(L"Added");
      };
    };
    if (c.Event == WhatsNew) u->OnDownloadedWhatsNew = text(L"what's new");
    if (c.Event == Licence) u->OnDownloadedEULA = text(L"licence");
    if (c.Event == Success)
      u->OnSuccess = [&](TObject* Sender) {
        TWUWIZ* f = ShowingForm<TWUWIZ>();
        told.push_back(L"success, " + whose(Sender) +
                       (ReadFileBytes(Work + L"told\\small.txt") == "small" ? L", the file in place" : L"") +
                       (f && f->PageControl1->ActivePage() == f->CompletedPage ? L", completed shown" : L""));
      };
    TMessageBoxScript boxes;
    String shown;
    TModalDriver d;
    d.Then([] {
      TWUWIZ* f = ShowingForm<TWUWIZ>();
      if (!f || !On(&TWUWIZ::WelcomePage)) return false;
      f->StartButton->Click();
      return true;
    });
    d.Then([&] {
      if (!On(&TWUWIZ::VersionPage)) return false;
      ShowingForm<TWUWIZ>()->ControlButton->Click();
      return true;
    });
    d.Then([&] {
      TWUWIZ* f = ShowingForm<TWUWIZ>();
      if (c.Event == WhatsNew) {
        if (!On(&TWUWIZ::WhatsNewPage)) return false;
        shown = f->WhatsNewMemo->Text();
      } else if (c.Event == Licence) {
        if (!On(&TWUWIZ::EULAPage)) return false;
        shown = f->EULAMemo->Text();
      } else {
        if (!On(&TWUWIZ::CompletedPage)) return false;
        f->RestartButton->Click();
        return true;
      }
      f->SetModalResult(mrCancel);
      return true;
    });
    W->Execute(false);
    EXPECT_TRUE(d.Done());
    if (c.Event == WhatsNew) {
      EXPECT_EQ(told, std::vector<String>{L"what's new, the update: New"});
      EXPECT_EQ(shown, L"New\r\nAdded\r\n");
    } else if (c.Event == Licence) {
      EXPECT_EQ(told, std::vector<String>{L"licence, the update: Kindly"});
      EXPECT_EQ(shown, L"Kindly\r\nAdded\r\n");
    } else {
      EXPECT_EQ(told, std::vector<String>{L"success, the update, the file in place"});
    }
    EXPECT_TRUE(boxes.Texts().empty());
    W->SetNetUpdate(U);
    u->Free();
  }
}

// The control file's texts are shown safely: control characters as codes,
// and a long description cut with a mark.
TEST_F(Wizard, ControlFileTextsAreShownSafely) {
  Servers().PutFile(L"safe.txt", std::string("s"));
  Control(kNewer + Fixture(L"versioned_1_2_0_0.exe") + L"\r\ndescr=Bell\x07here\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" +
          Url(L"safe.txt") + L"\r\ntargetdir={TMP}\\safe\r\ndescr=" + String(300, L'x') + L"\x1b\r\n");
  W->SetAutoStart(true);
  TModalDriver d;
  d.Then([&] {
    if (!On(&TWUWIZ::VersionPage)) return false;
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    if (!f->ControlButton->Enabled()) return false;  // the check is still running
    const String caption = f->VersionInfoLabel->Caption();
    EXPECT_EQ(caption.find(L'\x07'), String::npos);
    EXPECT_NE(caption.find(L"Bell<07>here"), String::npos) << WideToAnsi(caption);
    return ClickGetUpdate();
  });
  d.Then([&] {
    if (!On(&TWUWIZ::FilesPage)) return false;
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    const String item = f->CheckListBox1->Items()->Strings(0);
    EXPECT_LE(item.size(), 300u);
    EXPECT_EQ(item.find(L'\x1b'), String::npos);
    EXPECT_NE(item.find(L"more characters]"), String::npos) << WideToAnsi(item);
    f->FilesButton->Click();
    return true;
  });
  d.Then(ClickRestart);
  W->Execute(false);
  EXPECT_TRUE(d.Done());
}

TEST_F(Wizard, MissingControlFileAndPolishTexts) {
  U->SetURL(Servers().Http(L"/files/none.inf"));
  TOwned<TNetUpdateWizardPolish> pl(new TNetUpdateWizardPolish(nullptr));
  W->SetLanguage(pl);
  TModalDriver d;
  d.Then([&] {
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    if (!f) return false;
    EXPECT_EQ(f->StartButton->Caption(), L"Start");
    EXPECT_EQ(f->TotalProgressLabel->Caption(), L"\u0141\u0105czny post\u0119p");
    f->StartButton->Click();
    EXPECT_EQ(f->VersionInfoLabel->Caption(),
              L"Brak po\u0142\u0105czenia z serwerem lub\rbrak aktualizacji na serwerze!");
    EXPECT_EQ(f->ControlButton->Caption(), L"Wyj\u015Bcie");
    f->ControlButton->Click();
    return true;
  });
  W->Execute(false);
  EXPECT_TRUE(d.Done());
  W->SetLanguage(nullptr);
}

TEST_F(Wizard, SilentRestartNeedsNoClick) {
  Servers().PutFile(L"silent.exe_NEW", std::string("s"));
  Control(kNewer + Fixture(L"versioned_1_2_0_0.exe") +
          L"\r\n[application]\r\nappupdate=1\r\nappname=app.exe\r\nsilentrestart=1\r\nappcomps=silent.exe_NEW\r\n"
          L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"silent.exe_NEW") + L"\r\nhidden=1\r\n");
  int closes = 0;
  U->OnAppDoClose = [&](TObject*) { ++closes; };
  W->SetAutoStart(true);
  TModalDriver d;
  d.Then(ClickGetUpdate);
  W->Execute(false);
  EXPECT_TRUE(d.Done());
  EXPECT_EQ(closes, 1);
  ASSERT_EQ(Shell.size(), 1u);
  EXPECT_NE(Shell[0].find(L"wusetup.exe"), String::npos);
  DeleteFileW((UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI").c_str());
}

TEST_F(Wizard, UpdaterThatDoesNotStartIsToldAndCleared) {
  Servers().PutFile(L"core.exe_NEW", std::string("c"));
  Control(kNewer + Fixture(L"versioned_1_2_0_0.exe") +
          L"\r\n[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=core.exe_NEW\r\n"
          L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"core.exe_NEW") + L"\r\nhidden=1\r\n");
  // The system cannot start the updater.
  SetShellExecuteHook([](HWND, const String&, const String&, const String&, const String&, int) -> INT_PTR {
    return SE_ERR_ACCESSDENIED;
  });
  // As the program allows every restart.
  U->OnAppRestart = [](TObject*, bool& Allow) { Allow = true; };
  int closes = 0;
  U->OnAppDoClose = [&](TObject*) { ++closes; };
  TMessageBoxScript boxes;
  W->SetAutoStart(true);
  TModalDriver d;
  d.Then(ClickGetUpdate);
  d.Then(ClickRestart);
  W->Execute(false);
  EXPECT_TRUE(d.Done());
  // The old program runs on, the user knows why, and nothing of the
  // update waits for a later hand-over.
  EXPECT_EQ(closes, 0);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], StatusTemplate(UpdateStatus::HandOverFailed));
  EXPECT_FALSE(FileExists(Work + L"core.exe_NEW"));
  EXPECT_FALSE(FileExists(UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI"));
}

// --- The component's own dialogs

class Dialogs : public Wizard {};

TMemoryStream* StreamOf(const std::string& Text) {
  auto* s = new TMemoryStream();
  s->WriteBuffer(Text.data(), static_cast<int>(Text.size()));
  s->SetPosition(0);
  return s;
}

TEST_F(Dialogs, WhatsNewShowsRtfHtmlOrPlainText) {
  struct Case {
    std::string Text;
    const wchar_t* Kind;
  };
  const Case cases[] = {{"{\\rtf1 Rich text}", L"TRichEdit"},
                        {"<b>Bold</b> news", L"TScrollBox"},
                        {"Just a < sign", L"TMemo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    std::unique_ptr<TMemoryStream> text(StreamOf(c.Text));
    String seen;
    TModalDriver d;
    d.Then([&] {
      TCustomForm* f = ModalForm();
      if (!f) return false;
      EXPECT_EQ(f->Caption(), L"What's new");
      for (int i = 0; i < f->ControlCount(); ++i)
        if (!dynamic_cast<TButton*>(f->Controls(i))) seen = f->Controls(i)->ClassName();
      f->SetModalResult(mrOk);
      return true;
    });
    EXPECT_EQ(U->WhatsNewDialog(text.get()), 0);
    EXPECT_EQ(seen, c.Kind);
  }
}

TEST_F(Dialogs, WhatsNewEventAndRefusal) {
  TStatusRecorder status(U);
  int calls = 0;
  U->OnDownloadedWhatsNew = [&](TObject*, TStrings* Text, int& Res) {
    ++calls;
    EXPECT_EQ(Text->Strings(0), L"plain");
    Res = 0;
  };
  std::unique_ptr<TMemoryStream> plain(StreamOf("plain"));
  EXPECT_EQ(U->WhatsNewDialog(plain.get()), -1);
  EXPECT_EQ(calls, 1);
  // An RTF text still shows the dialog and leaves the event alone.
  std::unique_ptr<TMemoryStream> rtf(StreamOf("{\\RTF1 x}"));
  TModalDriver d;
  d.Then([&] {
    TCustomForm* f = ModalForm();
    if (f) f->SetModalResult(mrCancel);
    return f != nullptr;
  });
  EXPECT_EQ(U->WhatsNewDialog(rtf.get()), -1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(status.Has(L"Whatsnew not accepted", 14, 0));
}

TEST_F(Dialogs, LicenceStartsRefusedAndTheEventDecidesRtf) {
  std::unique_ptr<TMemoryStream> plain(StreamOf("Terms"));
  TModalDriver d;
  d.Then([&] {
    if (TCustomForm* f = ModalForm()) {
      int checked = 0;
      for (int k = 0; k < f->ControlCount(); ++k)
        if (auto* r = dynamic_cast<TRadioButton*>(f->Controls(k)); r && r->Checked()) {
          ++checked;
          EXPECT_EQ(r->Caption(), L"I do not accept");
        }
      EXPECT_EQ(checked, 1);
      f->SetModalResult(mrOk);
      return true;
    }
    return false;
  });
  EXPECT_EQ(U->EULADialog(plain.get()), -1);
  int calls = 0;
  U->OnDownloadedEULA = [&](TObject*, TStrings*, int& Res) { ++calls; };
  std::unique_ptr<TMemoryStream> rtf(StreamOf("{\\rtf1 Terms}"));
  EXPECT_EQ(U->EULADialog(rtf.get()), 0);  // no dialog
  EXPECT_EQ(calls, 1);
}

TEST_F(Dialogs, MarkupLinksFollowTheWebRules) {
  for (const char* href : {"file:///C:/windows/system32/calc.exe", "https://www.vantrel.com/news"}) {
    SCOPED_TRACE(href);
    Shell.clear();
    std::unique_ptr<TMemoryStream> text(StreamOf(std::string("<a href=\"") + href + "\">link</a> more</p>"));
    TModalDriver d;
    d.Then([&] {
      if (TCustomForm* f = ModalForm()) {
        for (int k = 0; k < f->ControlCount(); ++k)
          if (auto* box = dynamic_cast<TScrollBox*>(f->Controls(k))) {
            box->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
            box->Perform(WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
          }
        f->SetModalResult(mrOk);
        return true;
      }
      return false;
    });
    U->WhatsNewDialog(text.get());
    if (std::string(href).compare(0, 5, "https") == 0) {
      ASSERT_EQ(Shell.size(), 1u);
      EXPECT_EQ(Shell[0], L"open https://www.vantrel.com/news ");
    } else {
      EXPECT_TRUE(Shell.empty());
    }
  }
}

TEST_F(Dialogs, ProgressWindowShowsTheFileName) {
  TProgressForm* f = CreateProgressForm(U);
  UpdateProgressForm(f, L"C:\\some\\folder\\file.bin", 30, 120);
  EXPECT_EQ(f->FileLabel->Caption(), L"Downloading : file.bin");
  EXPECT_EQ(f->Caption(), L"Downloading...");
  // Its look once shown: a dialog with the label and the bar in place.
  ShowProgressForm(f, true);
  EXPECT_EQ(f->BorderStyle(), TFormBorderStyle::bsDialog);
  EXPECT_EQ(f->FileLabel->Left(), 10);
  EXPECT_EQ(f->FileLabel->Top(), 10);
  EXPECT_EQ(f->ProgressBar->Left(), 10);
  EXPECT_EQ(f->ProgressBar->Top(), 40);
  EXPECT_EQ(f->ProgressBar->Width(), 264);
  ShowProgressForm(f, false);
  FreeProgressForm(f);
  EXPECT_EQ(f, nullptr);
}

// The progress window's showing and its file name: a handler there that
// frees the window (its showing, the label's change) leaves it alone.
TEST_F(Dialogs, AProgressWindowThatAHandlerFreesIsTouchedNoMore) {
  for (bool showing : {true, false}) {
    SCOPED_TRACE(showing ? "showing" : "the file name");
    TProgressForm* f = new TFreedGuarded<TProgressForm>(nullptr, 0);
    if (showing)
      f->OnShow = [f](TObject*) { f->Free(); };
    else
      AtChange(f->FileLabel, CM_TEXTCHANGED, [f] { f->Free(); });
    TFreedAfter after = WatchFreed([&] {
      if (showing)
        ShowProgressForm(f, true);
      else
        UpdateProgressForm(f, L"C:\\some\\file.bin", 30, 120);
    });
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  }
}

}  // namespace
