// The update's runs against the HTTP server: the control file, the version
// check, the actions, installation of the listed files and the hand-over,
// and the check on a worker thread.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "base/Dialogs.h"
#include "base/FileUtils.h"
#include "base/Threads.h"
#include "base/IniFiles.h"
#include "base/Registry.h"
#include "base/Shell.h"
#include "tests/support/FileLinks.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/ProgramWay.h"
#include "tests/support/Gui.h"
#include "tests/support/Settings.h"
#include "tests/update/UpdateServers.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/UpdateDialogs.h"
#include "update/UpdateStatus.h"
#include "update/VersionCheck.h"
#include "update/common/FileReplace.h"
#include "update/common/Leftovers.h"
#include "update/common/UpdatePaths.h"
#include "update/common/UserProfile.h"

namespace {

struct TShellCall {
  String Verb, File, Parameters;
};

class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Servers().Ready());
    Work = TestWorkFolder(L"run");
    U = new TNetUpdate(nullptr);
    U->SetUseWinTempDir(false);
    U->SetTempDirectory(Work);
    U->SetUpdateUpdate(TNetUpdateUpdate::wuuSilent);
    U->SetURL(Servers().Http(L"/files/control.inf"));
    Status = std::make_unique<TStatusRecorder>(U);
    SetShellExecuteHook([this](HWND, const String& Verb, const String& File, const String& Params, const String&,
                               int) -> INT_PTR {
      Shell.push_back({Verb, File, Params});
      return ShellAnswer;
    });
  }
  void TearDown() override {
    SetShellExecuteHook(nullptr);
    if (U) U->Free();
  }
  static TUpdateServers& Servers() { return TUpdateServers::Get(); }
  void Control(const String& Text) { Servers().PutFile(L"control.inf", Text); }
  // Requests of the server log that name Path.
  size_t Requests(const std::string& Path) {
    std::string log = Servers().Fetch(L"/log");
    size_t n = 0;
    for (size_t p = 0; (p = log.find(Path, p)) != std::string::npos; p += Path.size()) ++n;
    return n;
  }
  String Url(const String& Name) { return Servers().Http(L"/files/" + Name); }

  String Work;
  TNetUpdate* U = nullptr;
  std::unique_ptr<TStatusRecorder> Status;
  std::vector<TShellCall> Shell;
  INT_PTR ShellAnswer = 42;
};

TEST_F(Run, VersionBasedCheck) {
  String local = Fixture(L"versioned_1_2_0_0.exe");
  Control(L"[update]\r\nnewversion=1.3\r\nlocalversion=" + local + L"\r\ndescr=Better\\nfaster\r\n");
  EXPECT_TRUE(U->NewVersionAvailable(false)) << WideToAnsi(Status->Dump());
  EXPECT_EQ(U->NewVersionInfo(), L"1.3.0.0");
  EXPECT_EQ(U->CurVersionInfo(), L"1.2.0.0");
  EXPECT_EQ(U->UpdateDescription(), L"Better\rfaster");
  EXPECT_TRUE(Status->Has(L"Version based update found", 3, 0));
  EXPECT_TRUE(Status->Has(L"New version found : 1.3.0.0", 5, 0));
  // The control file is gone with the connection.
  EXPECT_FALSE(FileExists(U->ControlFileName()));
  EXPECT_FALSE(U->InProgress());
  Control(L"[update]\r\nnewversion=1.2\r\nlocalversion=" + local + L"\r\n[action]\r\nmsg=never\r\n"
          L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"never.bin") + L"\r\n");
  EXPECT_FALSE(U->NewVersionAvailable(false));
  EXPECT_TRUE(Status->Has(L"No new version found", 4, 0));
  TMessageBoxScript boxes;
  U->DoUpdate(false);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(Requests("never.bin"), 0u);
}

// A check that finds something new hands the what's-new text to
// OnDownloadedWhatsNew; OnBeforeFileDownload may first point the text's
// download elsewhere. A check that finds nothing new fetches no text.
TEST_F(Run, CheckHandsTheWhatsNewTextToItsEvent) {
  Servers().PutFile(L"news_listed.txt", std::string("Listed\r\n"));
  Servers().PutFile(L"news_other.txt", std::string("Elsewhere\r\n"));
  const String newer = L"[update]\r\nnewversion=9.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") +
                       L"\r\n[whatsnew]\r\nfile=" + Url(L"news_listed.txt") + L"\r\n";
  Control(newer);
  std::vector<String> texts;
  U->OnDownloadedWhatsNew = [&](TObject* Sender, TStrings* Text, int&) {
    EXPECT_EQ(Sender, U);
    texts.push_back(Text->Count() == 1 ? Text->Strings(0) : L"?");
  };
  EXPECT_TRUE(U->NewVersionAvailable(false));
  EXPECT_EQ(texts, std::vector<String>{L"Listed"});
  std::vector<String> asked;
  U->OnBeforeFileDownload = [&](TObject* Sender, int Index, const String&, String& Address) {
    EXPECT_EQ(Sender, U);
    EXPECT_EQ(Index, 0);
    asked.push_back(Address);
    Address = Url(L"news_other.txt");
  };
  EXPECT_TRUE(U->NewVersionAvailable(false));
  EXPECT_EQ(U->NewVersionInfo(), L"9.0.0.0");
  EXPECT_EQ(asked, std::vector<String>{Url(L"news_listed.txt")});
  EXPECT_EQ(texts, (std::vector<String>{L"Listed", L"Elsewhere"}));
  Control(L"[update]\r\nnewversion=1.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") +
          L"\r\n[whatsnew]\r\nfile=" + Url(L"news_listed.txt") + L"\r\n");
  EXPECT_FALSE(U->NewVersionAvailable(false));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(texts.size(), 2u);
}

// NewWhatsNew without its dialog hands the text to OnDownloadedWhatsNew
// and answers it as the handler left it.
TEST_F(Run, WhatsNewAnswersTheTextAsItsEventLeftIt) {
  Servers().PutFile(L"news_plain.txt", std::string("Faster\r\n"));
  Control(L"[update]\r\nnewversion=9.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") +
          L"\r\n[whatsnew]\r\nfile=" + Url(L"news_plain.txt") + L"\r\n");
  int calls = 0;
  U->OnDownloadedWhatsNew = [&](TObject* Sender, TStrings* Text, int&) {
    ++calls;
    EXPECT_EQ(Sender, U);
    EXPECT_EQ(Text->Count(), 1);
    EXPECT_EQ(Text->Strings(0), L"Faster");
    Text->Add(L"Added by the program");
  };
  std::unique_ptr<TStringList> text(U->NewWhatsNew(false));
  EXPECT_EQ(calls, 1);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->Count(), 2);
  EXPECT_EQ(text->Strings(0), L"Faster");
  EXPECT_EQ(text->Strings(1), L"Added by the program");
}

// NewWhatsNew of a component on a form asks OnBeforeFileDownload once,
// with the component, index 0 and the text's address, before it downloads
// the text, and fetches the text from where the handler pointed it.
TEST_F(Run, WhatsNewAsksOnBeforeFileDownloadOnceBeforeItFetchesTheText) {
  Servers().PutFile(L"news_asked.txt", std::string("Listed\r\n"));
  Servers().PutFile(L"news_moved.txt", std::string("Moved\r\n"));
  Control(L"[update]\r\nnewversion=9.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") +
          L"\r\n[whatsnew]\r\nfile=" + Url(L"news_asked.txt") + L"\r\n");
  auto* owner = new TForm(nullptr);
  auto* u = new TNetUpdate(owner);
  u->SetUseWinTempDir(false);
  u->SetTempDirectory(Work);
  u->SetUpdateUpdate(TNetUpdateUpdate::wuuSilent);
  u->SetURL(Url(L"control.inf"));
  std::vector<String> told;
  const size_t before = Requests("news_moved.txt");
  u->OnBeforeFileDownload = [&](TObject* Sender, int Index, const String&, String& Address) {
    told.push_back(String(Sender == u ? L"the component " : L"another ") + IntToStr(Index) + L" " + Address +
                   (Requests("news_moved.txt") == before ? L"" : L", fetched already"));
    Address = Url(L"news_moved.txt");
  };
  std::unique_ptr<TStringList> text(u->NewWhatsNew(false));
  EXPECT_EQ(told, std::vector<String>{L"the component 0 " + Url(L"news_asked.txt")});
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), L"Moved\r\n");
  owner->Free();
}

// OnCustomValidate hears the control file's custom words and what the
// check found, and its answer decides the check.
TEST_F(Run, CustomValidateDecidesTheCheck) {
  struct {
    const char* Name;
    String NewVersion;
    bool Found, Allow;
  } cases[] = {
      {"newer, refused", L"9.0", true, false},
      {"newer, allowed", L"9.0", true, true},
      {"not newer, allowed", L"1.0", false, true},
      {"not newer, refused", L"1.0", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Control(L"[update]\r\nnewversion=" + c.NewVersion + L"\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") +
            L"\r\n[custom]\r\nvalidatemsg=Ask me\r\nvalidateparam=42\r\n");
    int calls = 0;
    U->OnCustomValidate = [&](TObject* Sender, const String& Msg, const String& Param, bool& Allow) {
      ++calls;
      EXPECT_EQ(Sender, U);
      EXPECT_EQ(Msg, L"Ask me");
      EXPECT_EQ(Param, L"42");
      EXPECT_EQ(Allow, c.Found);
      Allow = c.Allow;
    };
    EXPECT_EQ(U->NewVersionAvailable(false), c.Allow);
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(Run, UnconditionalNeedsFiles) {
  Control(L"[update]\r\nunconditional=yes\r\n");
  EXPECT_FALSE(U->NewVersionAvailable(false));
  Control(L"[update]\r\nunconditional=yes\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"a.bin") + L"\r\n");
  EXPECT_TRUE(U->NewVersionAvailable(false));
}

TEST_F(Run, DateBasedCheck) {
  // No registry date and no local file: compared with 1 January 1980.
  Control(L"[update]\r\ndate=01/01/2999\r\ntime=10:00\r\nnewversion=0.1\r\nlocalversion=" + Work +
          L"missing.exe\r\n");
  EXPECT_TRUE(U->NewVersionAvailable(false));
  EXPECT_TRUE(Status->Has(L"Date based update found", 3, 0));
  // A newer date skips the other criteria.
  EXPECT_FALSE(Status->Has(L"Version based update found"));
  EXPECT_EQ(U->CurVersionDate(), EncodeDate(1980, 1, 1));
  EXPECT_DOUBLE_EQ(U->NewVersionDate(), EncodeDate(2999, 1, 1) + EncodeTime(10, 0, 0, 0));
  // Without a registry key the local file's age counts.
  Control(L"[update]\r\ndate=01/01/2000\r\nlocalversion=" + Fixture(L"versioned_2_0_0_0.exe") + L"\r\n");
  EXPECT_FALSE(U->NewVersionAvailable(false));
  EXPECT_GT(U->CurVersionDate(), EncodeDate(2020, 1, 1));
  // The last update date in the registry is later: nothing new by date,
  // and the version criterion decides.
  Control(L"[update]\r\ndate=01/01/2999\r\ntime=10:00\r\nnewversion=0.1\r\nlocalversion=" +
          Fixture(L"versioned_2_0_0_0.exe") + L"\r\n");
  U->LastURLEntry()->SetKey(ProgramSettingsKey());
  U->LastURLEntry()->SetSection(L"Update");
  U->LastURLEntry()->SetSave(true);
  U->UpdateDatePut(EncodeDate(2999, 6, 1));
  Status->Clear();
  EXPECT_FALSE(U->NewVersionAvailable(false));
  EXPECT_TRUE(Status->Has(L"No new version found", 4, 0));
  EXPECT_TRUE(Status->Has(L"Version based update found", 3, 0));
  // A date that does not match the format counts from 1 January 1980.
  EXPECT_EQ(U->StrToUpdateDate(L"2999-01-01", L""), EncodeDate(1980, 1, 1));
  DeleteProgramSettings();
}

TEST_F(Run, SignatureAndMissingControlFile) {
  U->SetSignatureCheck(true);
  Control(L"[update]\r\nsignature=Other\r\nunconditional=1\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"x") +
          L"\r\n");
  ASSERT_EQ(U->StartConnection(), 0);
  EXPECT_EQ(U->GetControlFile(), 5);
  U->StopConnection();
  EXPECT_TRUE(Status->Has(L"Invalid signature in update control file", 11, 4));
  U->SetURL(Servers().Http(L"/files/missing.inf"));
  EXPECT_FALSE(U->NewVersionAvailable(false));
  EXPECT_TRUE(Status->Has(L"Update control file not found", 2, 0));
}

TEST_F(Run, ApplicationSectionAndFileList) {
  Control(L"[application]\r\nappupdate=1\r\n[files]\r\ncount=2\r\n[file1]\r\nurl={TMP}\\a.bin\r\n"
          L"targetdir={TMP}\\t\r\nmandatory=1\r\npreselect=0\r\n");
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->GetControlFile(), 0);
  EXPECT_EQ(U->AppParams(), L" ");
  EXPECT_FALSE(U->AppNeedsRestart());
  EXPECT_EQ(U->GetFileDetails(), 2);
  TFileDescription* f1 = U->FileList()->Items(0);
  EXPECT_EQ(f1->URL(), Work + L"a.bin");
  EXPECT_EQ(f1->TargetDir(), Work + L"t\\");
  EXPECT_TRUE(f1->Mandatory());
  EXPECT_FALSE(f1->Preselect());
  TFileDescription* f2 = U->FileList()->Items(1);
  EXPECT_TRUE(f2->Preselect());
  EXPECT_EQ(f2->NewCheckSum(), -1);
  EXPECT_EQ(f2->URL(), L"");
  U->StopConnection();
  // A count beyond reason is not followed.
  Control(L"[files]\r\ncount=2000000000\r\n");
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->GetControlFile(), 0);
  EXPECT_EQ(U->GetFileDetails(), 1000);
  U->StopConnection();
}

// OnSetAppParams gets the control file's application parameters and may
// change them; parameters it empties become a single space.
TEST_F(Run, AppParamsEventSetsTheParameters) {
  Control(L"[application]\r\nappupdate=1\r\nappname={TMP}\\app.exe\r\nappparam=-a\r\n");
  for (const String& answer : {String(L"-a -b"), String()}) {
    std::vector<String> heard;
    U->OnSetAppParams = [&](TObject* Sender, String& Params) {
      EXPECT_EQ(Sender, U);
      heard.push_back(Params);
      Params = answer;
    };
    ASSERT_EQ(U->StartConnection(), 0);
    ASSERT_EQ(U->GetControlFile(), 0);
    U->StopConnection();
    EXPECT_EQ(heard, std::vector<String>{L"-a"});
    EXPECT_EQ(U->AppParams(), answer.empty() ? String(L" ") : answer);
  }
}

// OnCustomProcess gets the control file's custom process words among the
// actions before the files.
TEST_F(Run, CustomProcessEventGetsTheControlFilesWords) {
  Control(L"[custom]\r\nprocessmsg=Do it\r\nprocessparam=7\r\n");
  std::vector<String> heard;
  U->OnCustomProcess = [&](TObject* Sender, const String& Msg, const String& Param) {
    EXPECT_EQ(Sender, U);
    heard.push_back(Msg + L"|" + Param);
  };
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->GetControlFile(), 0);
  EXPECT_EQ(U->HandleActions(), 0);
  U->StopConnection();
  EXPECT_EQ(heard, std::vector<String>{L"Do it|7"});
}

TEST_F(Run, ActionsBeforeTheFiles) {
  U->SetProxyUserID(L"proxyuser");
  U->SetProxyPassword(L"proxysecret");
  Control(L"[action]\r\nmsg=Hello\\nthere\r\nrunbefore=prep.exe\r\nrunbeforeparam=-x\r\n"
          L"showURL=http://example.invalid/news\r\nhtmldlg=http://example.invalid/page\r\nquery=Go on?\r\n");
  TMessageBoxScript boxes(IDNO);
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->GetControlFile(), 0);
  bool before = false;
  U->OnSetAppParamBefore = [&](TObject*, String& P) {
    before = true;
    P += L" -y";
  };
  EXPECT_EQ(U->HandleActions(), -1);
  U->StopConnection();
  ASSERT_EQ(boxes.Texts().size(), 2u);
  EXPECT_EQ(boxes.Texts()[0], L"Hello\rthere");
  EXPECT_EQ(boxes.Texts()[1], L"Go on?");
  EXPECT_TRUE(before);
  ASSERT_GE(Shell.size(), 2u);
  EXPECT_EQ(Shell[0].File, L"prep.exe");
  EXPECT_EQ(Shell[0].Parameters, L"-x -y");
  // The page is opened as the file names it, without the proxy's
  // credentials.
  EXPECT_EQ(Shell[1].File, L"iexplore.exe");
  EXPECT_EQ(Shell[1].Parameters, L"-new http://example.invalid/news");
  for (const auto& c : Shell) EXPECT_EQ(c.Parameters.find(L"proxysecret"), String::npos);
  EXPECT_TRUE(Status->Has(L"Found HTML dialog instruction", 7, 0));
  EXPECT_TRUE(Status->Has(L"Found query instruction", 3, 0));
  EXPECT_FALSE(U->AppNeedsRestart());
  // Only web pages are shown.
  Shell.clear();
  Control(L"[action]\r\nshowURL=C:\\windows\\system32\\calc.exe\r\n");
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->GetControlFile(), 0);
  EXPECT_EQ(U->HandleActions(), 0);
  U->StopConnection();
  EXPECT_TRUE(Shell.empty());
}

TEST_F(Run, FileListEventKeepsMandatoryFiles) {
  Control(L"[files]\r\ncount=3\r\n[file1]\r\nurl=" + Url(L"1") + L"\r\ndescr=one\r\nmandatory=1\r\n[file2]\r\nurl=" +
          Url(L"2") + L"\r\ndescr=two\r\n[file3]\r\nurl=" + Url(L"3") + L"\r\ndescr=three\r\n");
  U->OnGetFileList = [](TObject*, TStringList* List) {
    ASSERT_EQ(List->Count(), 3);
    List->SetStrings(0, L"");
    List->SetStrings(2, L"");
  };
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->GetControlFile(), 0);
  ASSERT_EQ(U->GetFileDetails(), 3);
  EXPECT_EQ(U->ProcessFileDetails(), 0);
  U->StopConnection();
  ASSERT_EQ(U->FileList()->Count(), 2);
  EXPECT_EQ(U->FileList()->Items(0)->Description(), L"one");
  EXPECT_EQ(U->FileList()->Items(1)->Description(), L"two");
}

// A listed file with a custom version that is newer by its version asks
// OnFileVersionCheck, whose answer keeps or drops it.
TEST_F(Run, FileVersionEventDecidesFilesWithACustomVersion) {
  const String local = Fixture(L"versioned_1_2_0_0.exe");
  Control(L"[files]\r\ncount=3\r\n[file1]\r\nurl=" + Url(L"1") + L"\r\nnewversion=9.0\r\nlocalversion=" + local +
          L"\r\ncustomversion=keep\r\ndescr=one\r\n[file2]\r\nurl=" + Url(L"2") + L"\r\nnewversion=9.0\r\nlocalversion=" +
          local + L"\r\ncustomversion=drop\r\ndescr=two\r\n[file3]\r\nurl=" + Url(L"3") +
          L"\r\nnewversion=9.0\r\nlocalversion=" + local + L"\r\ndescr=three\r\n");
  std::vector<String> heard;
  U->OnFileVersionCheck = [&](TObject* Sender, const String& Custom, const String& LocalVersion, bool& IsNew) {
    EXPECT_EQ(Sender, U);
    EXPECT_TRUE(IsNew);
    heard.push_back(Custom + L"|" + LocalVersion);
    IsNew = Custom == L"keep";
  };
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->GetControlFile(), 0);
  ASSERT_EQ(U->GetFileDetails(), 3);
  EXPECT_EQ(U->ProcessFileDetails(), 0);
  U->StopConnection();
  EXPECT_EQ(heard, (std::vector<String>{L"keep|1.2.0.0", L"drop|1.2.0.0"}));
  ASSERT_EQ(U->FileList()->Count(), 2);
  EXPECT_EQ(U->FileList()->Items(0)->Description(), L"one");
  EXPECT_EQ(U->FileList()->Items(1)->Description(), L"three");
}

TEST_F(Run, FilesAreInstalledByKind) {
  Servers().PutFile(L"plain.txt", std::string("plain file"));
  Servers().PutFile(L"notes.tx_", ReadFileBytes(Fixture(L"notes.tx_")));
  Servers().PutFile(L"files.cab", ReadFileBytes(Fixture(L"files.cab")));
  Servers().PutFile(L"app.pat", ReadFileBytes(Fixture(L"app.pat")));
  WriteFileBytes(Work + L"app.txt", "before the patch");
  Control(L"[files]\r\ncount=4\r\n"
          L"[file1]\r\nurl=" + Url(L"plain.txt") + L"\r\ntargetdir={TMP}\\plain\r\n"
          L"[file2]\r\nurl=" + Url(L"notes.tx_") + L"\r\ntargetdir={TMP}\\lz\r\ncompressed=1\r\n"
          L"[file3]\r\nurl=" + Url(L"files.cab") + L"\r\ntargetdir={TMP}\\cab\r\ncompressed=1\r\n"
          L"[file4]\r\nurl=" + Url(L"app.pat") + L"\r\ntargetdir={TMP}\r\nlocalversion={TMP}\\app.txt\r\n");
  // Each file downloads into its target folder; the patcher goes to the
  // current folder.
  String saved = GetCurrentDir();
  SetCurrentDir(Work);
  U->SetExtractCAB(true);
  U->SetApplyPatch(true);
  TNetUpdateUtility* utility = new TNetUpdateUtility(nullptr);
  utility->SetShowWindow(false);
  U->SetUtility(utility);
  int successes = 0;
  U->OnSuccess = [&](TObject*) { ++successes; };
  U->SetForceUpdate(true);
  U->DoUpdate(false);
  SetCurrentDir(saved);
  EXPECT_EQ(successes, 1) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Work + L"plain\\plain.txt"), "plain file");
  EXPECT_EQ(ReadFileBytes(Work + L"lz\\notes.txt"), ReadFileBytes(Fixture(L"notes.txt.expected")));
  EXPECT_FALSE(FileExists(Work + L"lz\\notes.tx_"));
  EXPECT_EQ(ReadFileBytes(Work + L"cab\\sub\\inner.txt"), "A file in a folder of the cabinet.\r\n");
  EXPECT_FALSE(FileExists(Work + L"cab\\files.cab"));
  EXPECT_EQ(ReadFileBytes(Work + L"app.txt"), ReadFileBytes(Fixture(L"app.txt.expected")));
  EXPECT_FALSE(FileExists(Work + L"app.pat"));
  EXPECT_TRUE(FileExists(Work + L"patcher.exe"));
  EXPECT_TRUE(Status->HasPrefix(L"Exec: "));
  utility->Free();
  EXPECT_EQ(U->Utility(), nullptr);
}

TEST_F(Run, CabinetOverARunningProgramLeavesItsOldFileToTheNextRun) {
  // A program still runs from a file that the cabinet replaces: the run
  // succeeds, and the old file, which cannot be deleted yet, waits under
  // its temp name until the next run.
  Servers().PutFile(L"files.cab", ReadFileBytes(Fixture(L"files.cab")));
  String cab = Work + L"cab\\";
  ForceDirectories(cab);
  ASSERT_TRUE(CopyFileW(Fixture(L"versioned_1_2_0_0.exe").c_str(), (cab + L"readme.txt").c_str(), FALSE));
  Control(L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"files.cab") +
          L"\r\ntargetdir={TMP}\\cab\r\ncompressed=1\r\n");
  U->SetExtractCAB(true);
  U->SetForceUpdate(true);
  int successes = 0;
  U->OnSuccess = [&](TObject*) { ++successes; };
  std::vector<String> left;
  {
    TProgramInUse running(cab + L"readme.txt");
    ASSERT_TRUE(running.Holds());
    U->DoUpdate(false);
    left = TempFileNamesIn(cab);
  }
  EXPECT_EQ(successes, 1) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(cab + L"readme.txt"), "The readme of the cabinet.\r\n");
  ASSERT_EQ(left.size(), 1u);
  // The next run removes it, even one that finds no control file.
  U->SetURL(Servers().Http(L"/files/missing.inf"));
  U->DoUpdate(false);
  EXPECT_EQ(TempFilesIn(cab), 0);
  ForgetPendingDeletion(cab + left[0]);
}

// The check's own pass over the files that earlier runs left for later
// runs with administrator rights on the first start after an update (the
// updater starts the program with its own rights) and whenever the program
// runs as administrator; under wine always. The user can point the
// Documents and local application data folders (the registry) and the temp
// folder (the environment) anywhere: then a file there goes only where the
// folder truly lies in the user's profile, and one of the common
// application data folder, a folder of all users, never.
TEST_F(Run, WithAdministratorRightsTheCheckTakesTheUserFoldersOnlyInTheProfile) {
  ASSERT_TRUE(HasAdministratorRights()) << "this test needs administrator rights, which wine gives every process";
  Control(L"[update]\r\nnewversion=1.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n");
  // The download folder is the system's temp folder.
  U->SetUseWinTempDir(true);
  const String outside = Work + L"pointed\\";
  const String inside = ProfileTestFolder(L"pointed");
  String link = ProfileTestFolder(L"pointed_link");
  RemoveTree(ExcludeTrailingPathDelimiter(link));
  // A file of its own keeps the folder there when the link goes (wine
  // removes an empty folder that a link of the host leads to in its place).
  ForceDirectories(outside + L"linked");
  WriteFileBytes(outside + L"linked\\keep.txt", "kept");
  ASSERT_TRUE(MakeFolderLink(ExcludeTrailingPathDelimiter(link), outside + L"linked")) << "no folder link here";
  const String common = UserFolder(TUserFolder::ufCommonAppData) + L"\\vantrel_leftover_test\\";
  const String savedTemp = GetTempDir();
  // Gives the temp folder back at the end of a case, however it ends.
  struct TTempBack {
    String Saved;
    ~TTempBack() { SetEnvironmentVariableW(L"TMP", ExcludeTrailingPathDelimiter(Saved).c_str()); }
  };
  enum class TPoint { None, Documents, LocalAppData, Temp };
  const struct {
    const char* What;
    TPoint Point;
    String Folder;  // the folder, pointed there or as it is, where the file lies
    bool Goes;
  } cases[] = {
      {"Documents outside the profile", TPoint::Documents, outside + L"docs\\", false},
      {"local application data outside the profile", TPoint::LocalAppData, outside + L"lad\\", false},
      {"the temp folder outside the profile", TPoint::Temp, outside + L"temp\\", false},
      {"Documents through a link of the profile that leads outside", TPoint::Documents, link, false},
      {"the temp folder through a link of the profile that leads outside", TPoint::Temp, link, false},
      {"the common application data folder", TPoint::None, common, false},
      {"Documents pointed elsewhere in the profile", TPoint::Documents, inside + L"docs\\", true},
      {"the temp folder pointed elsewhere in the profile", TPoint::Temp, inside + L"temp\\", true},
      {"Documents as it is", TPoint::None, UserFolder(TUserFolder::ufDocuments) + L"\\", true},
      {"local application data as it is", TPoint::None, UserFolder(TUserFolder::ufLocalAppData) + L"\\", true},
      {"the temp folder as it is", TPoint::None, savedTemp, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TPointedShellFolder documents(L"Personal"), localAppData(L"Local AppData");
    ForceDirectories(c.Folder);
    TTempBack tempBack{savedTemp};
    if (c.Point == TPoint::Documents) {
      ASSERT_TRUE(documents.PointAt(c.Folder));
      ASSERT_TRUE(SameText(UserFolder(TUserFolder::ufDocuments) + L"\\", c.Folder)) << "Documents does not follow";
    } else if (c.Point == TPoint::LocalAppData) {
      ASSERT_TRUE(localAppData.PointAt(c.Folder));
      ASSERT_TRUE(SameText(UserFolder(TUserFolder::ufLocalAppData) + L"\\", c.Folder)) << "the folder does not follow";
    } else if (c.Point == TPoint::Temp) {
      SetEnvironmentVariableW(L"TMP", ExcludeTrailingPathDelimiter(c.Folder).c_str());
      ASSERT_TRUE(SameText(GetTempDir(), c.Folder)) << WideToAnsi(GetTempDir());
    }
    // A file under a leftover name there, written down as one (the list
    // lies in the local application data folder as it is now).
    String left = NewLeftoverFile(c.Folder);
    WriteFileBytes(left, "left");
    WriteFileBytes(LeftoverRecord(), LeftoverLine(left));
    EXPECT_FALSE(U->NewVersionAvailable(false)) << WideToAnsi(Status->Dump());
    EXPECT_EQ(FileExists(left), !c.Goes);
    DeleteFileW(left.c_str());
    DeleteFileW(LeftoverRecord().c_str());
  }
  RemoveFolderLink(ExcludeTrailingPathDelimiter(link));
  RemoveTree(ExcludeTrailingPathDelimiter(inside));
  RemoveTree(ExcludeTrailingPathDelimiter(common));
}

// Counts, while it lives, the folders that this program's code opens
// (CreateFileW with backup semantics, the way a folder opens).
class TFolderOpens {
 public:
  TFolderOpens() : FHook("kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&Open)) {
    gOpens = this;
    FOriginal = reinterpret_cast<decltype(FOriginal)>(FHook.Original());
  }
  ~TFolderOpens() { gOpens = nullptr; }
  bool Installed() const { return FHook.Installed(); }
  int Count() const { return FCount; }

 private:
  static HANDLE WINAPI Open(LPCWSTR Name, DWORD Access, DWORD Share, LPSECURITY_ATTRIBUTES Security, DWORD Creation,
                            DWORD Flags, HANDLE Template) {
    if (Flags & FILE_FLAG_BACKUP_SEMANTICS) ++gOpens->FCount;
    return gOpens->FOriginal(Name, Access, Share, Security, Creation, Flags, Template);
  }
  static inline TFolderOpens* gOpens = nullptr;
  TImportHook FHook;
  HANDLE(WINAPI* FOriginal)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = nullptr;
  int FCount = 0;
};

TEST_F(Run, ACheckWithNothingToRemoveOpensNoFolder) {
  Control(L"[update]\r\nnewversion=1.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n");
  DeleteFileW(LeftoverRecord().c_str());
  {
    TFolderOpens opens;
    ASSERT_TRUE(opens.Installed());
    EXPECT_FALSE(U->NewVersionAvailable(false)) << WideToAnsi(Status->Dump());
    EXPECT_EQ(opens.Count(), 0);
  }
  // With a file written down, the folders are opened to see where it lies.
  String left = NewLeftoverFile(Work);
  WriteFileBytes(left, "left");
  WriteFileBytes(LeftoverRecord(), LeftoverLine(left));
  {
    TFolderOpens opens;
    EXPECT_FALSE(U->NewVersionAvailable(false));
    EXPECT_GT(opens.Count(), 0);
  }
  EXPECT_FALSE(FileExists(left));
  DeleteFileW(LeftoverRecord().c_str());
}

TEST_F(Run, TargetsOutsideTheAppAndTempFoldersAreRefused) {
  Servers().PutFile(L"plain.txt", std::string("plain file"));
  String outside = TestWorkFolder(L"outside");
  Control(L"[files]\r\ncount=2\r\n[file1]\r\nurl=" + Url(L"plain.txt") + L"\r\ntargetdir={TMP}\\..\\outside\r\n"
          L"[file2]\r\nurl=" + Url(L"plain.txt") + L"\r\ntargetdir=" + outside + L"\r\n");
  U->SetForceUpdate(true);
  U->DoUpdate(false);
  EXPECT_FALSE(FileExists(outside + L"plain.txt"));
  EXPECT_TRUE(Status->HasPrefix(L"Refused path outside the application and temp folders"));
  EXPECT_TRUE(Status->HasPrefix(L"Cannot download update file"));
}

TEST_F(Run, TargetsBelowEveryPrefixFolderAreInstalled) {
  Servers().PutFile(L"prefix.txt", std::string("under a prefix"));
  const wchar_t* prefixes[] = {L"WIN", L"SYS", L"PF", L"DOC", L"LAD", L"APPDATA", L"TMP", L"APP"};
  String control = L"[files]\r\ncount=8\r\n";
  int n = 0;
  for (const wchar_t* p : prefixes)
    control += L"[file" + IntToStr(++n) + L"]\r\nurl=" + Url(L"prefix.txt") + L"\r\ntargetdir={" + p +
               L"}\\vantrel_prefix_test\\" + p + L"\r\n";
  Control(control);
  U->SetForceUpdate(true);
  int successes = 0;
  U->OnSuccess = [&](TObject*) { ++successes; };
  U->DoUpdate(false);
  EXPECT_EQ(successes, 1) << WideToAnsi(Status->Dump());
  EXPECT_FALSE(Status->HasPrefix(L"Refused path"));
  for (const wchar_t* p : prefixes) {
    SCOPED_TRACE(WideToAnsi(p));
    String base = U->ExpandPrefixes(String(L"{") + p + L"}\\vantrel_prefix_test");
    ASSERT_NE(base.find(L":\\"), String::npos);
    EXPECT_EQ(ReadFileBytes(base + L"\\" + p + L"\\prefix.txt"), "under a prefix");
    DeleteFileW((base + L"\\" + p + L"\\prefix.txt").c_str());
    RemoveDirectoryW((base + L"\\" + p).c_str());
    RemoveDirectoryW(base.c_str());
  }
}

TEST_F(Run, PrefixedTargetsThatLeaveTheirFolderAreRefused) {
  Servers().PutFile(L"escape.txt", std::string("escaped"));
  String windows = U->ExpandPrefixes(L"{WIN}");
  const String targets[] = {
      L"{WIN}\\..\\vantrel_escape",
      L"{DOC}\\sub\\..\\..\\..\\vantrel_escape",
      L"{WIN}\\\\?\\" + windows + L"\\vantrel_escape",
      L"{SYS}\\" + windows + L"\\vantrel_escape",
      L"{PF}\\\\127.0.0.1\\c$\\vantrel_escape",
      L"{APPDATA}\\NUL",
  };
  String control = L"[files]\r\ncount=" + IntToStr(static_cast<int>(std::size(targets))) + L"\r\n";
  int n = 0;
  for (const String& t : targets)
    control += L"[file" + IntToStr(++n) + L"]\r\nurl=" + Url(L"escape.txt") + L"\r\ntargetdir=" + t + L"\r\n";
  Control(control);
  U->SetForceUpdate(true);
  int successes = 0;
  U->OnSuccess = [&](TObject*) { ++successes; };
  U->DoUpdate(false);
  EXPECT_EQ(successes, 0);
  int refused = 0;
  for (const TStatusLine& l : Status->Lines())
    if (l.Text.compare(0, 12, L"Refused path") == 0 && l.Status == 19 && l.Error == 11) ++refused;
  EXPECT_EQ(refused, n) << WideToAnsi(Status->Dump());
  EXPECT_FALSE(FileExists(ExtractFilePath(ExcludeTrailingPathDelimiter(windows)) + L"vantrel_escape\\escape.txt"));
  EXPECT_EQ(Requests("escape.txt"), 0u);
}

TEST_F(Run, PatchOfAFileBelowAPrefixFolder) {
  Servers().PutFile(L"app.pat", ReadFileBytes(Fixture(L"app.pat")));
  String documents = UserFolder(TUserFolder::ufDocuments) + L"\\vantrel_patch_test\\";
  ForceDirectories(documents);
  WriteFileBytes(documents + L"app.txt", "before the patch");
  Control(L"[files]\r\ncount=2\r\n[file1]\r\nurl=" + Url(L"app.pat") +
          L"\r\ntargetdir={TMP}\r\nlocalversion={DOC}\\vantrel_patch_test\\app.txt\r\n"
          L"[file2]\r\nurl=" + Url(L"app.pat") + L"\r\ntargetdir={TMP}\r\nlocalversion={DOC}\\..\\app.txt\r\n");
  String saved = GetCurrentDir();
  SetCurrentDir(Work);
  U->SetApplyPatch(true);
  TNetUpdateUtility* utility = new TNetUpdateUtility(nullptr);
  utility->SetShowWindow(false);
  U->SetUtility(utility);
  U->SetForceUpdate(true);
  U->DoUpdate(false);
  SetCurrentDir(saved);
  U->SetUtility(nullptr);
  utility->Free();
  EXPECT_EQ(ReadFileBytes(documents + L"app.txt"), ReadFileBytes(Fixture(L"app.txt.expected")))
      << WideToAnsi(Status->Dump());
  // The second climbs out of the Documents folder: not patched.
  int execs = 0;
  for (const TStatusLine& l : Status->Lines())
    if (l.Text.compare(0, 6, L"Exec: ") == 0) ++execs;
  EXPECT_EQ(execs, 1);
  EXPECT_TRUE(Status->HasPrefix(L"Refused path"));
  DeleteFileW((documents + L"app.txt").c_str());
  RemoveDirectoryW(documents.c_str());
}

TEST_F(Run, PatchThatIsNotAppliedFailsItsFileAndKeepsTheTarget) {
  // No patcher to be found; a file by its name that is no program; the
  // tests' patcher breaking off after writing a part (exit code 5).
  enum class Patcher { Missing, NoProgram, BreaksOff };
  for (Patcher p : {Patcher::Missing, Patcher::NoProgram, Patcher::BreaksOff}) {
    SCOPED_TRACE(static_cast<int>(p));
    Work = TestWorkFolder(L"run");
    U->SetTempDirectory(Work);
    Servers().PutFile(L"app.pat", ReadFileBytes(Fixture(p == Patcher::BreaksOff ? L"half.pat" : L"app.pat")));
    WriteFileBytes(Work + L"app.txt", "before the patch");
    if (p == Patcher::NoProgram) WriteFileBytes(Work + L"patcher.exe", "no program at all");
    Control(L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"app.pat") +
            L"\r\ntargetdir={TMP}\r\nlocalversion={TMP}\\app.txt\r\n");
    String saved = GetCurrentDir();
    SetCurrentDir(Work);
    U->SetApplyPatch(true);
    TOwned<TNetUpdateUtility> utility(new TNetUpdateUtility(nullptr));
    utility->SetShowWindow(false);
    U->SetUtility(p == Patcher::BreaksOff ? utility.Get() : nullptr);
    U->SetLogFileName(Work + L"update.log");
    U->SetLogging(true);
    U->SetForceUpdate(true);
    int successes = 0;
    U->OnSuccess = [&](TObject*) { ++successes; };
    Status->Clear();
    U->DoUpdate(false);
    SetCurrentDir(saved);
    U->SetUtility(nullptr);
    EXPECT_EQ(successes, 0) << WideToAnsi(Status->Dump());
    EXPECT_EQ(ReadFileBytes(Work + L"app.txt"), "before the patch");
    EXPECT_TRUE(Status->HasPrefix(L"Exec: "));
    EXPECT_TRUE(Status->Has(L"Patch not applied : " + Work + L"app.pat to " + Work + L"app.txt"))
        << WideToAnsi(Status->Dump());
    EXPECT_TRUE(Status->Has(L"Cannot download update file : " + Url(L"app.pat"), 2, 9));
    if (p == Patcher::BreaksOff) {
      EXPECT_TRUE(Status->Has(L"Patch not applied : " + Work + L"app.pat to " + Work + L"app.txt", 19, 8192 + 5));
    }
    EXPECT_NE(ReadFileBytes(Work + L"update.log").find("[981] Patch not applied : "), std::string::npos);
    EXPECT_EQ(TempFilesIn(Work), 0);
  }
}

TEST_F(Run, TargetInUseFailsTheUpdateAndKeepsTheOldFile) {
  // Downloaded to the system's temp folder, then moved to its folder.
  U->SetUseWinTempDir(true);
  const String name = L"vantrel_in_use_test.txt";
  Servers().PutFile(name, std::string("new content"));
  String folder = GetTempDir() + L"vantrel_in_use\\";
  ForceDirectories(folder);
  WriteFileBytes(folder + name, "old content");
  Control(L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(name) + L"\r\ntargetdir={TMP}\\vantrel_in_use\r\n");
  U->SetForceUpdate(true);
  int successes = 0;
  U->OnSuccess = [&](TObject*) { ++successes; };
  HANDLE busy = CreateFileW((folder + name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  U->DoUpdate(false);
  CloseHandle(busy);
  EXPECT_EQ(successes, 0);
  EXPECT_TRUE(Status->Has(L"Cannot delete file : " + folder + name, 19, 6)) << WideToAnsi(Status->Dump());
  EXPECT_TRUE(Status->Has(L"Cannot download update file : " + Url(name), 2, 9));
  EXPECT_EQ(ReadFileBytes(folder + name), "old content");
  // The download is not left behind in the temp folder.
  EXPECT_FALSE(FileExists(GetTempDir() + name));
  DeleteFileW((folder + name).c_str());
  RemoveDirectoryW(folder.c_str());
}

TEST_F(Run, BrokenCompressedFilesFailTheUpdateAndReplaceNothing) {
  std::string lz = ReadFileBytes(Fixture(L"notes.tx_"));
  std::string cab = ReadFileBytes(Fixture(L"zipped.cab"));
  Servers().PutFile(L"cut.tx_", lz.substr(0, lz.size() / 2));
  // Cut after its small files, its stated length made to match the cut.
  std::string cutCab = cab.substr(0, cab.size() * 2 / 3);
  for (int i = 0; i < 4; ++i) cutCab[8 + i] = static_cast<char>(cutCab.size() >> (8 * i) & 0xFF);
  Servers().PutFile(L"cut.cab", cutCab);
  ForceDirectories(Work + L"lz");
  ForceDirectories(Work + L"cab\\sub");
  WriteFileBytes(Work + L"lz\\cut.txt", "old notes");
  for (const wchar_t* f : {L"readme.txt", L"sub\\inner.txt", L"zero.txt", L"big.bin"})
    WriteFileBytes(Work + L"cab\\" + f, "old");
  Control(L"[files]\r\ncount=2\r\n"
          L"[file1]\r\nurl=" + Url(L"cut.tx_") + L"\r\ntargetdir={TMP}\\lz\r\ncompressed=1\r\n"
          L"[file2]\r\nurl=" + Url(L"cut.cab") + L"\r\ntargetdir={TMP}\\cab\r\ncompressed=1\r\n");
  U->SetExtractCAB(true);
  U->SetForceUpdate(true);
  int successes = 0;
  U->OnSuccess = [&](TObject*) { ++successes; };
  U->DoUpdate(false);
  EXPECT_EQ(successes, 0);
  EXPECT_TRUE(Status->Has(L"Error decompressing CAB file : " + Work + L"lz\\cut.tx_", 8, 0))
      << WideToAnsi(Status->Dump());
  EXPECT_TRUE(Status->Has(L"Error decompressing CAB file : " + Work + L"cab\\cut.cab", 8, 0));
  EXPECT_TRUE(Status->Has(L"Cannot download update file : " + Url(L"cut.tx_"), 2, 9));
  EXPECT_EQ(ReadFileBytes(Work + L"lz\\cut.txt"), "old notes");
  EXPECT_EQ(ReadFileBytes(Work + L"lz\\cut.tx_"), lz.substr(0, lz.size() / 2));
  for (const wchar_t* f : {L"readme.txt", L"sub\\inner.txt", L"zero.txt", L"big.bin"})
    EXPECT_EQ(ReadFileBytes(Work + L"cab\\" + f), "old") << WideToAnsi(f);
  EXPECT_TRUE(FileExists(Work + L"cab\\cut.cab"));
}

TEST_F(Run, FilesWithoutATargetFolderKeepThePathRule) {
  // Without a folder of their own a plain file (downloaded beside the
  // program when the temp folder is not used) and a cabinet land in the
  // current folder: here one outside the application and download folders.
  Servers().PutFile(L"plain.txt", std::string("plain file"));
  Servers().PutFile(L"files.cab", ReadFileBytes(Fixture(L"files.cab")));
  String outside = TestWorkFolder(L"current");
  String saved = GetCurrentDir();
  U->SetExtractCAB(true);
  U->SetForceUpdate(true);
  int successes = 0;
  U->OnSuccess = [&](TObject*) { ++successes; };
  struct Case {
    const wchar_t* Entry;
    bool WinTemp;
  };
  for (const Case& c : {Case{L"url=plain.txt", false}, Case{L"url=files.cab\r\ncompressed=1", true}}) {
    SCOPED_TRACE(WideToAnsi(c.Entry));
    Control(L"[files]\r\ncount=1\r\n[file1]\r\n" + StringReplaceAll(c.Entry, L"url=", L"url=" + Url(L"")) + L"\r\n");
    U->SetUseWinTempDir(c.WinTemp);
    Status->Clear();
    SetCurrentDir(outside);
    U->DoUpdate(false);
    SetCurrentDir(saved);
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(Status->Has(L"Refused path outside the application and temp folders : " + outside +
                                (c.WinTemp ? L"" : L"plain.txt"),
                            19, 11))
        << WideToAnsi(Status->Dump());
    EXPECT_FALSE(FileExists(outside + L"plain.txt"));
    EXPECT_FALSE(FileExists(outside + L"readme.txt"));
    EXPECT_FALSE(FileExists(GetTempDir() + L"files.cab"));
  }
  // In the download folder the same plain file is taken.
  U->SetUseWinTempDir(false);
  Control(L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"plain.txt") + L"\r\n");
  SetCurrentDir(Work);
  U->DoUpdate(false);
  SetCurrentDir(saved);
  EXPECT_EQ(successes, 1) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Work + L"plain.txt"), "plain file");
}

TEST_F(Run, DownloadsMustMatchTheListedSizeAndChecksum) {
  // A body ended by the connection's close tells nothing of its length:
  // this one lost its second half on the way.
  std::string whole(10000, 'w');
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<char>('a' + i % 26);
  Servers().PutFile(L"lost.bin", whole.substr(0, whole.size() / 2));
  // One of the right size whose bytes changed.
  std::string changed = whole;
  changed[100] = 'X';
  Servers().PutFile(L"changed.bin", changed);
  Servers().PutFile(L"whole.bin", whole);
  WriteFileBytes(Work + L"sum.bin", whole);
  const int sum = FileByteSum(Work + L"sum.bin");
  ForceDirectories(Work + L"t");
  for (const wchar_t* n : {L"lost.bin", L"changed.bin", L"whole.bin"}) WriteFileBytes(Work + L"t\\" + n, "old");
  auto entry = [&](int N, const String& Path, const String& Figures) {
    return L"[file" + IntToStr(N) + L"]\r\nurl=" + Servers().Http(Path) + L"\r\ntargetdir={TMP}\\t\r\n" + Figures +
           L"\r\n";
  };
  Control(L"[files]\r\ncount=3\r\n" + entry(1, L"/nolength/lost.bin", L"newsize=10000") +
          entry(2, L"/files/changed.bin", L"newsize=10000\r\nnewchecksum=" + IntToStr(sum)) +
          entry(3, L"/files/whole.bin", L"newsize=10000\r\nnewchecksum=" + IntToStr(sum)));
  U->SetForceUpdate(true);
  int successes = 0;
  U->OnSuccess = [&](TObject*) { ++successes; };
  U->DoUpdate(false);
  EXPECT_EQ(successes, 0);
  for (const wchar_t* path : {L"/nolength/lost.bin", L"/files/changed.bin"}) {
    EXPECT_TRUE(Status->Has(L"Download does not match the listed size or checksum : " + Servers().Http(path), 20, 10))
        << WideToAnsi(Status->Dump());
    EXPECT_TRUE(Status->Has(L"Cannot download update file : " + Servers().Http(path), 2, 9));
  }
  EXPECT_EQ(ReadFileBytes(Work + L"t\\lost.bin"), "old");
  EXPECT_EQ(ReadFileBytes(Work + L"t\\changed.bin"), "old");
  EXPECT_EQ(ReadFileBytes(Work + L"t\\whole.bin"), whole);
  EXPECT_EQ(TempFilesIn(Work), 0);
  // With the checksum of the CRC variant.
  U->SetUseCRC32(true);
  Control(L"[files]\r\ncount=1\r\n" +
          entry(1, L"/files/whole.bin", L"newchecksum=" + IntToStr(FileChecksum(Work + L"sum.bin"))));
  U->DoUpdate(false);
  EXPECT_EQ(successes, 1) << WideToAnsi(Status->Dump());
}

TEST_F(Run, ListedFiguresOfAComponentTheUpdaterExpandsAreThoseOfItsExpansion) {
  // The updater expands a compressed component (one neither a copy, a
  // program, a list, a cabinet nor a patch): the size and checksum that the
  // control file lists for it are those of the file it expands to.
  const std::string packed = ReadFileBytes(Fixture(L"notes.tx_"));
  Servers().PutFile(L"notes.tx_", packed);
  WriteFileBytes(Work + L"expanded.txt", ReadFileBytes(Fixture(L"notes.txt.expected")));
  const String figures = L"newsize=" + IntToStr(static_cast<int>(FileSize(Work + L"expanded.txt"))) +
                         L"\r\nnewchecksum=" + IntToStr(FileByteSum(Work + L"expanded.txt"));
  Control(L"[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=notes.tx_\r\n[files]\r\ncount=1\r\n"
          L"[file1]\r\nurl=" + Url(L"notes.tx_") + L"\r\n" + figures + L"\r\n");
  U->SetForceUpdate(true);
  U->OnAppRestart = [](TObject*, bool& Allow) { Allow = true; };
  U->OnAppDoClose = [](TObject*) {};
  int successes = 0;
  U->OnSuccess = [&](TObject*) { ++successes; };
  U->DoUpdate(false);
  EXPECT_EQ(successes, 1) << WideToAnsi(Status->Dump());
  EXPECT_FALSE(Status->HasPrefix(L"Download does not match"));
  ASSERT_EQ(Shell.size(), 1u);
  EXPECT_EQ(Shell[0].Parameters.substr(Shell[0].Parameters.size() - 10), L" notes.tx_");
  EXPECT_EQ(ReadFileBytes(Work + L"notes.tx_"), packed);
  // A "_NEW" component is copied as it came: its download is held to them.
  Servers().PutFile(L"notes.txt_NEW", packed);
  Control(L"[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=notes.txt_NEW\r\n[files]\r\ncount=1\r\n"
          L"[file1]\r\nurl=" + Url(L"notes.txt_NEW") + L"\r\n" + figures + L"\r\n");
  Status->Clear();
  U->DoUpdate(false);
  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(Status->Has(L"Download does not match the listed size or checksum : " + Url(L"notes.txt_NEW"), 20, 10))
      << WideToAnsi(Status->Dump());
  EXPECT_EQ(Shell.size(), 1u);
  DeleteFileW((UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI").c_str());
}

TEST_F(Run, KeepIntermediateFilesKeepsTheCompressedFile) {
  Servers().PutFile(L"notes.tx_", ReadFileBytes(Fixture(L"notes.tx_")));
  Control(L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"notes.tx_") +
          L"\r\ntargetdir={TMP}\\kept\r\ncompressed=1\r\n");
  U->SetExtractCAB(true);
  U->SetKeepIntermediateFiles(true);
  U->SetForceUpdate(true);
  U->DoUpdate(false);
  EXPECT_EQ(ReadFileBytes(Work + L"kept\\notes.txt"), ReadFileBytes(Fixture(L"notes.txt.expected")));
  EXPECT_EQ(ReadFileBytes(Work + L"kept\\notes.tx_"), ReadFileBytes(Fixture(L"notes.tx_")));
}

TEST_F(Run, PromptsDecideTheDownloads) {
  for (const wchar_t* n : {L"p1.txt", L"p2.txt"}) Servers().PutFile(n, std::string("p"));
  String list = L"[files]\r\ncount=2\r\n[file1]\r\nurl=" + Url(L"p1.txt") + L"\r\ntargetdir={TMP}\\p\r\n[file2]\r\nurl=" +
                Url(L"p2.txt") + L"\r\ntargetdir={TMP}\\p\r\n";
  Control(list);
  U->SetForceUpdate(true);
  U->SetUpdateUpdate(TNetUpdateUpdate::wuuPromptOnce);
  {
    TMessageBoxScript boxes(IDNO);
    U->DoUpdate(false);
    EXPECT_EQ(boxes.Texts(), std::vector<String>{L"Download update files ?"});
  }
  EXPECT_FALSE(FileExists(Work + L"p\\p1.txt"));
  U->SetUpdateUpdate(TNetUpdateUpdate::wuuPromptAll);
  {
    int asked = 0;
    SetMessageBoxHook([&](const String& Text, const String&, UINT) {
      ++asked;
      return Text == L"Download update file : p1.txt" ? IDNO : IDYES;
    });
    U->DoUpdate(false);
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(asked, 2);
  }
  EXPECT_FALSE(FileExists(Work + L"p\\p1.txt"));
  EXPECT_TRUE(FileExists(Work + L"p\\p2.txt"));
}

TEST_F(Run, ComponentsAreMatchedByWholeName) {
  for (const wchar_t* n : {L"A.EXE", L"DATA.EXE"}) Servers().PutFile(n, std::string("exe"));
  Control(L"[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=DATA.EXE other.dll\r\n[files]\r\ncount=1\r\n"
          L"[file1]\r\nurl=" + Url(L"A.EXE") + L"\r\ntargetdir={TMP}\\a\r\n");
  U->SetForceUpdate(true);
  U->OnAppRestart = [](TObject*, bool& Allow) { Allow = false; };
  U->DoUpdate(false);
  EXPECT_FALSE(Status->HasPrefix(L"Found application component"));
  EXPECT_TRUE(FileExists(Work + L"a\\A.EXE"));
  EXPECT_FALSE(U->AppNeedsRestart());
  Control(L"[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=DATA.EXE other.dll\r\n[files]\r\ncount=1\r\n"
          L"[file1]\r\nurl=" + Url(L"DATA.EXE") + L"\r\ntargetdir={TMP}\\a\r\n");
  U->DoUpdate(false);
  EXPECT_TRUE(Status->Has(L"Found application component : DATA.EXE", 0, 0));
  // Left in the download folder for the updater.
  EXPECT_TRUE(FileExists(Work + L"DATA.EXE"));
  EXPECT_FALSE(FileExists(Work + L"a\\DATA.EXE"));
  EXPECT_TRUE(U->AppNeedsRestart());
}

TEST_F(Run, OnlyThisRunsComponentsAreHandedOver) {
  Servers().PutFile(L"one.exe_NEW", std::string("one"));
  Servers().PutFile(L"two.dll_NEW", std::string("two"));
  // An earlier run's copy of the second waits in the download folder.
  WriteFileBytes(Work + L"two.dll_NEW", "stale");
  Control(L"[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=one.exe_NEW two.dll_NEW\r\n"
          L"[files]\r\ncount=2\r\n[file1]\r\nurl=" + Url(L"one.exe_NEW") + L"\r\n[file2]\r\nurl=" +
          Url(L"two.dll_NEW") + L"\r\n");
  U->SetForceUpdate(true);
  U->SetUpdateUpdate(TNetUpdateUpdate::wuuPromptAll);
  U->OnAppRestart = [](TObject*, bool& Allow) { Allow = true; };
  U->OnAppDoClose = [](TObject*) {};
  SetMessageBoxHook([](const String& Text, const String&, UINT) {
    return Text == L"Download update file : two.dll_NEW" ? IDNO : IDYES;
  });
  String cwd = GetCurrentDir();
  U->DoUpdate(false);
  SetMessageBoxHook(nullptr);
  ASSERT_EQ(Shell.size(), 1u) << WideToAnsi(Status->Dump());
  EXPECT_EQ(Shell[0].Parameters, IntToStr(GetCurrentProcessId()) + L" X " + IncludeTrailingPathDelimiter(cwd) +
                                     L"app.exe \" \" \"" + Work + L"\" one.exe_NEW");
  EXPECT_EQ(ReadFileBytes(Work + L"two.dll_NEW"), "stale");
  DeleteFileW((UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI").c_str());
}

TEST_F(Run, FailedDownloadStopsTheRestart) {
  Control(L"[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=gone.exe\r\n[files]\r\ncount=1\r\n"
          L"[file1]\r\nurl=" + Url(L"gone.exe") + L"\r\n");
  U->SetForceUpdate(true);
  int successes = 0, restarts = 0;
  U->OnSuccess = [&](TObject*) { ++successes; };
  U->OnAppRestart = [&](TObject*, bool&) { ++restarts; };
  U->DoUpdate(false);
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(U->AppNeedsRestart());
  EXPECT_TRUE(Status->Has(L"Cannot download update file : " + Url(L"gone.exe"), 2, 9));
}

TEST_F(Run, FailedRunRemovesTheComponentsItBrought) {
  // No hand-over follows a run in which a file failed: the component it
  // brought for the updater goes rather than wait in the download folder.
  Servers().PutFile(L"one.exe_NEW", std::string("one"));
  Control(L"[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=one.exe_NEW\r\n[files]\r\ncount=2\r\n"
          L"[file1]\r\nurl=" + Url(L"one.exe_NEW") + L"\r\n[file2]\r\nurl=" + Url(L"gone.txt") + L"\r\n");
  U->SetForceUpdate(true);
  int restarts = 0;
  U->OnAppRestart = [&](TObject*, bool&) { ++restarts; };
  U->DoUpdate(false);
  EXPECT_TRUE(Status->Has(L"Found application component : one.exe_NEW", 0, 0)) << WideToAnsi(Status->Dump());
  EXPECT_TRUE(Status->Has(L"Cannot download update file : " + Url(L"gone.txt"), 2, 9));
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(U->AppNeedsRestart());
  EXPECT_FALSE(FileExists(Work + L"one.exe_NEW"));
}

TEST_F(Run, HandOverToTheUpdater) {
  Servers().PutFile(L"app.exe_NEW", std::string("new program"));
  Control(L"[application]\r\nappupdate=1\r\nappname=my app.exe\r\nappparam=--after update\r\n"
          L"appcomps=app.exe_NEW\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"app.exe_NEW") + L"\r\n");
  U->SetForceUpdate(true);
  U->SetLogFileName(Work + L"update.log");
  U->SetLogging(true);
  bool allowed = false, closed = false;
  U->OnAppRestart = [&](TObject*, bool& Allow) { allowed = Allow = true; };
  U->OnAppDoClose = [&](TObject*) { closed = true; };
  String cwd = GetCurrentDir();
  U->DoUpdate(false);
  EXPECT_TRUE(allowed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(Shell.size(), 1u);
  EXPECT_EQ(Shell[0].File, Work + L"wusetup.exe");
  EXPECT_EQ(Shell[0].Parameters, IntToStr(GetCurrentProcessId()) + L" L \"" + IncludeTrailingPathDelimiter(cwd) +
                                     L"my app.exe\" \"--after update\" \"" + Work + L"\" app.exe_NEW");
  // The updater is the real program, expanded from the resource.
  EXPECT_EQ(ReadFileBytes(Work + L"wusetup.exe"),
            ReadFileBytes(BuildFolder() + L"\\update\\updater\\wusetup.exe"));
  TIniFile handOver(UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI");
  EXPECT_EQ(handOver.ReadString(L"CONFIG", L"LOGFILENAME", L""), Work + L"update.log");
  DeleteFileW((UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI").c_str());
  EXPECT_NE(ReadFileBytes(Work + L"update.log").find("[958] Spawn "), std::string::npos);
}

TEST_F(Run, UpdaterThatDoesNotStartKeepsTheApplication) {
  Servers().PutFile(L"app.exe_NEW", std::string("new program"));
  Control(L"[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=app.exe_NEW\r\nsilentrestart=1\r\n"
          L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"app.exe_NEW") + L"\r\n");
  U->SetForceUpdate(true);
  U->SetAutoRestart(false);
  ShellAnswer = 2;  // file not found
  bool closed = false;
  U->OnAppDoClose = [&](TObject*) { closed = true; };
  U->DoUpdate(false);
  ASSERT_EQ(Shell.size(), 1u);
  EXPECT_EQ(Shell[0].Parameters, IntToStr(GetCurrentProcessId()) + L" X null \" \" \"" + Work + L"\" app.exe_NEW");
  EXPECT_FALSE(closed);
  EXPECT_TRUE(Status->HasPrefix(L"Failed to spawn updater process"));
  // What was downloaded for the updater goes with the hand-over file.
  EXPECT_TRUE(U->HandOverFailed());
  EXPECT_FALSE(FileExists(Work + L"app.exe_NEW"));
  EXPECT_FALSE(FileExists(UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI"));
  EXPECT_FALSE(U->AppNeedsRestart());
}

TEST_F(Run, UpdaterThatDoesNotStartIsToldToTheUser) {
  Servers().PutFile(L"app.exe_NEW", std::string("new program"));
  Control(L"[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=app.exe_NEW\r\nsilentrestart=1\r\n"
          L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"app.exe_NEW") + L"\r\n");
  U->SetForceUpdate(true);
  // No one listens to the reports: the user is asked and told.
  U->OnStatus = nullptr;
  U->SetUpdateUpdate(TNetUpdateUpdate::wuuPromptOnce);
  ShellAnswer = 2;
  TMessageBoxScript boxes(IDYES);
  U->DoUpdate(false);
  ASSERT_EQ(boxes.Texts().size(), 2u);
  EXPECT_EQ(boxes.Texts()[0], L"Download update files ?");
  EXPECT_EQ(boxes.Texts()[1], StatusTemplate(UpdateStatus::HandOverFailed));
  EXPECT_FALSE(FileExists(Work + L"app.exe_NEW"));
}

// The hand-over file lies in the Documents folder, which the user's
// registry can point anywhere, and the program hands over with its own
// rights, which are administrator rights on the first start after an
// update and whenever it runs as administrator; under wine always. Then
// the file is made, rewritten or deleted only where Documents truly lies
// in the user's profile, the one folder the updater reads it from. A
// Documents folder pointed elsewhere, or led there by a link, keeps what
// lies in it (here another program's file of that name), and the restart
// goes on without a hand-over file, as the updater expects it.
TEST_F(Run, WithAdministratorRightsTheHandOverFileIsMadeOnlyInTheProfile) {
  ASSERT_TRUE(HasAdministratorRights()) << "this test needs administrator rights, which wine gives every process";
  Servers().PutFile(L"app.exe_NEW", std::string("new program"));
  Control(L"[application]\r\nappupdate=1\r\nappname=app.exe\r\nappcomps=app.exe_NEW\r\nsilentrestart=1\r\n"
          L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"app.exe_NEW") + L"\r\n");
  U->SetForceUpdate(true);
  U->SetLogFileName(L"vantrel_handover.log");
  int closes = 0;
  U->OnAppDoClose = [&](TObject*) { ++closes; };
  // Another program's folder below the common application data folder,
  // which every user can write to.
  const String shared = UserFolder(TUserFolder::ufCommonAppData) + L"\\vantrel_other_program_handover\\";
  RemoveTree(ExcludeTrailingPathDelimiter(shared));
  ForceDirectories(shared);
  const String inside = ProfileTestFolder(L"docs_handover");
  const String link = ProfileTestFolder(L"docs_handover_link");
  RemoveTree(ExcludeTrailingPathDelimiter(link));
  ASSERT_TRUE(MakeFolderLink(ExcludeTrailingPathDelimiter(link), shared)) << "no folder link can be made here";
  ForceDirectories(Work + L"docs");
  const std::string others = "[CONFIG]\r\nLOGFILENAME=another program's.log\r\n";
  const struct {
    const char* What;
    String Documents;
    bool Taken;
  } cases[] = {
      {"pointed outside the profile", Work + L"docs\\", false},
      {"pointed at another program's folder of all users", shared, false},
      {"a link in the profile that leads outside", link, false},
      {"pointed elsewhere in the profile", inside, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TPointedShellFolder documents(L"Personal");
    ASSERT_TRUE(documents.PointAt(c.Documents));
    ASSERT_TRUE(SameText(UserFolder(TUserFolder::ufDocuments) + L"\\", c.Documents)) << "Documents does not follow";
    const String handOver = c.Documents + L"WUPDATE.INI";
    for (bool starts : {true, false}) {
      SCOPED_TRACE(starts ? "the updater starts" : "the updater does not start");
      WriteFileBytes(handOver, others);
      Shell.clear();
      closes = 0;
      ShellAnswer = starts ? 42 : 2;
      U->DoUpdate(false);
      // The restart goes on as ever.
      ASSERT_EQ(Shell.size(), 1u) << WideToAnsi(Status->Dump());
      EXPECT_EQ(Shell[0].File, Work + L"wusetup.exe");
      EXPECT_EQ(closes, starts ? 1 : 0);
      EXPECT_EQ(U->HandOverFailed(), !starts);
      if (!c.Taken) {
        EXPECT_EQ(ReadFileBytes(handOver), others);
      } else if (starts) {
        TIniFile ini(handOver);
        EXPECT_EQ(ini.ReadString(L"CONFIG", L"LOGFILENAME", L""), L"vantrel_handover.log");
      } else {
        EXPECT_FALSE(FileExists(handOver));
      }
      DeleteFileW(handOver.c_str());
    }
  }
  // A link takes the place of the Documents folder in the profile after the
  // hand-over file was made there, and the updater does not start: the
  // file is not deleted through the link.
  {
    SCOPED_TRACE("a link takes the folder's place before a failed hand-over");
    const String swapped = ExcludeTrailingPathDelimiter(ProfileTestFolder(L"docs_handover_swapped"));
    const String moved = ExcludeTrailingPathDelimiter(ProfileTestFolder(L"docs_handover_swapped_away"));
    RemoveTree(moved);
    TPointedShellFolder documents(L"Personal");
    ASSERT_TRUE(documents.PointAt(swapped + L"\\"));
    WriteFileBytes(shared + L"WUPDATE.INI", others);
    const TNetUpdateStatusEvent record = U->OnStatus;
    bool swappedNow = false;
    U->OnStatus = [&, record](TObject* Sender, const String& Text, int Code, int Error) {
      record(Sender, Text, Code, Error);
      if (swappedNow || !StartsText(L"Spawn ", Text)) return;
      swappedNow = true;
      // Made in the profile, where the folder lay then.
      EXPECT_TRUE(FileExists(swapped + L"\\WUPDATE.INI"));
      EXPECT_TRUE(MoveFileW(swapped.c_str(), moved.c_str()));
      EXPECT_TRUE(MakeFolderLink(swapped, shared));
    };
    Shell.clear();
    ShellAnswer = 2;
    U->DoUpdate(false);
    U->OnStatus = record;
    EXPECT_TRUE(swappedNow);
    EXPECT_TRUE(U->HandOverFailed());
    EXPECT_EQ(ReadFileBytes(shared + L"WUPDATE.INI"), others);
    RemoveFolderLink(swapped);
    RemoveTree(moved);
  }
  RemoveFolderLink(ExcludeTrailingPathDelimiter(link));
  RemoveTree(ExcludeTrailingPathDelimiter(inside));
  RemoveTree(ExcludeTrailingPathDelimiter(shared));
}

TEST_F(Run, UpdateActionsAfterTheFiles) {
  // No redirection left by an earlier run that ended before its clean-up.
  DeleteProgramSettings();
  U->LastURLEntry()->SetKey(ProgramSettingsKey());
  U->LastURLEntry()->SetSection(L"Update");
  U->LastURLEntry()->SetSave(true);
  U->PostUpdateInfo()->SetEnabled(true);
  U->PostUpdateInfo()->SetServer(L"127.0.0.1:" + IntToStr(Servers().HttpPort()));
  U->PostUpdateInfo()->SetAction(L"/post");
  U->PostUpdateInfo()->SetData("done=1");
  Control(L"[action]\r\nupdateURL=" + Servers().Http(L"/files/next.inf") +
          L"\r\nrunafter=after.exe\r\nrunafterparam=-x\r\n");
  // The program adds to the parameters of the program run after the files.
  std::vector<String> heard;
  U->OnSetAppParamAfter = [&](TObject* Sender, String& Params) {
    EXPECT_EQ(Sender, U);
    heard.push_back(Params);
    Params += L" -z";
  };
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->GetControlFile(), 0);
  EXPECT_EQ(U->UpdateActions(), 0);
  EXPECT_EQ(U->PostUpdateInfo()->PostResult, "OK done=1");
  EXPECT_EQ(U->URLGet(), Servers().Http(L"/files/next.inf"));
  EXPECT_EQ(U->GetControlFileURL(), Servers().Http(L"/files/next.inf"));
  ASSERT_EQ(Shell.size(), 1u);
  EXPECT_EQ(Shell[0].File, L"after.exe");
  EXPECT_EQ(heard, std::vector<String>{L"-x"});
  EXPECT_EQ(Shell[0].Parameters, L"-x -z");
  U->OnProcessPostResult = [](TObject*, bool& Allow) { Allow = false; };
  EXPECT_EQ(U->UpdateActions(), -1);
  // OnBeforePost refuses the post: none is made, and the actions go on.
  U->OnProcessPostResult = nullptr;
  U->PostUpdateInfo()->PostResult.clear();
  const size_t posts = Requests("POST /post");
  EXPECT_GE(posts, 1u);
  int asked = 0;
  U->OnBeforePost = [&](TObject* Sender, bool& Allow) {
    ++asked;
    EXPECT_EQ(Sender, U);
    EXPECT_TRUE(Allow);
    Allow = false;
  };
  Shell.clear();
  EXPECT_EQ(U->UpdateActions(), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(U->PostUpdateInfo()->PostResult, "");
  EXPECT_EQ(Requests("POST /post"), posts);
  ASSERT_EQ(Shell.size(), 1u);
  EXPECT_EQ(Shell[0].File, L"after.exe");
  U->StopConnection();
  DeleteProgramSettings();
}

TEST_F(Run, CheckOnAWorkerThread) {
  Control(L"[update]\r\nnewversion=9.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n");
  int done = 0;
  bool answer = false;
  U->CheckNewVersionInThread(false, [&](bool Available) {
    ++done;
    answer = Available;
    EXPECT_EQ(GetCurrentThreadId(), MainThreadID());
  });
  EXPECT_TRUE(U->CheckRunning());
  ASSERT_TRUE(PumpUntil([&] { return done > 0; }, 20000));
  EXPECT_TRUE(answer);
  EXPECT_EQ(U->NewVersionInfo(), L"9.0.0.0");
  EXPECT_FALSE(U->CheckRunning());
  // Its reports came on the GUI thread too.
  EXPECT_TRUE(Status->Has(L"New version found : 9.0.0.0", 5, 0));
}

// A check on a worker thread brings each event of its run to the component
// that asked, on the GUI thread, and the handlers' answers decide the check
// as they do in a check on the GUI thread: the control file's transfer (its
// local name, the program's own fetch, its progress, the cancel query, its
// arrival), the application parameters and path prefixes, the custom
// validation and the what's-new text when something new was found, and the
// custom versions and the file list of an unconditional update.
TEST_F(Run, ACheckOnAWorkerThreadBringsEachEventToTheComponent) {
  Servers().PutFile(L"news_threaded.txt", std::string("Threaded news\r\n"));
  const String local = Fixture(L"versioned_1_2_0_0.exe");
  const String newer = L"[update]\r\nnewversion=9.0\r\nlocalversion=" + local +
                       L"\r\n[application]\r\nappparam=-a\r\n[custom]\r\nvalidatemsg=Ask\r\nvalidateparam=1\r\n"
                       L"[whatsnew]\r\nfile=" + Url(L"news_threaded.txt") + L"\r\n";
  const String files = L"[update]\r\nunconditional=1\r\n[files]\r\ncount=2\r\n[file1]\r\nurl=" + Url(L"1") +
                       L"\r\nnewversion=9.0\r\nlocalversion=" + local + L"\r\ncustomversion=keep\r\ndescr=one\r\n"
                       L"[file2]\r\nurl=" + Url(L"2") + L"\r\nnewversion=9.0\r\nlocalversion=" + local +
                       L"\r\ncustomversion=drop\r\ndescr=two\r\n";
  struct {
    const char* Name;
    String Control;
    bool Validate;  // a handler for OnCustomValidate, which answers Allow
    bool Allow;
    bool EmptyList;  // OnGetFileList empties every entry
    bool Available;
  } cases[] = {
      {"validation allows", newer, true, true, false, true},
      {"validation refuses", newer, true, false, false, false},
      {"a custom version kept", files, false, false, false, true},
      {"the file list emptied", files, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Control(c.Control);
    std::map<std::string, std::vector<String>> heard;
    auto hear = [&](const char* Event, TObject* Sender, const String& What) {
      EXPECT_EQ(GetCurrentThreadId(), MainThreadID()) << Event;
      if (Sender) EXPECT_EQ(Sender, U) << Event;
      heard[Event].push_back(What);
    };
    auto heardOf = [&](const char* Event, const String& What) {
      const std::vector<String>& v = heard[Event];
      return std::find(v.begin(), v.end(), What) != v.end();
    };
    U->OnFileNameFromURL = [&](TObject* Sender, const String& Address, String& Name) {
      hear("OnFileNameFromURL", Sender, Address);
      if (Name == L"control.inf") Name = L"renamed_control.inf";
    };
    U->OnBeforeUrlToFile = [&](void*, const String& Address, const String& Target, bool&, bool& Handled, bool&) {
      hear("OnBeforeUrlToFile", nullptr, Address + L"|" + Target);
      EXPECT_FALSE(Handled);
    };
    U->OnFileProgress = [&](TObject* Sender, const String& File, int, int) {
      hear("OnFileProgress", Sender, ExtractFileName(File));
    };
    U->OnProgressCancel = [&](TObject* Sender, bool& Cancel) {
      hear("OnProgressCancel", Sender, L"");
      EXPECT_FALSE(Cancel);
    };
    U->OnFileDownloaded = [&](TObject* Sender, const String& File) {
      hear("OnFileDownloaded", Sender, ExtractFileName(File));
    };
    U->OnSetAppParams = [&](TObject* Sender, String& Params) { hear("OnSetAppParams", Sender, Params); };
    U->OnConvertPrefix = [&](TObject* Sender, String& Path) { hear("OnConvertPrefix", Sender, Path); };
    U->OnCustomValidate = nullptr;
    if (c.Validate)
      U->OnCustomValidate = [&](TObject* Sender, const String& Msg, const String& Param, bool& Allow) {
        hear("OnCustomValidate", Sender, Msg + L"|" + Param + (Allow ? L"|found" : L"|nothing"));
        Allow = c.Allow;
      };
    U->OnFileVersionCheck = [&](TObject* Sender, const String& Custom, const String&, bool& IsNew) {
      hear("OnFileVersionCheck", Sender, Custom);
      IsNew = Custom == L"keep";
    };
    U->OnGetFileList = [&](TObject* Sender, TStringList* List) {
      hear("OnGetFileList", Sender, List->CommaText());
      if (c.EmptyList)
        for (int i = 0; i < List->Count(); ++i) List->SetStrings(i, L"");
    };
    U->OnBeforeFileDownload = [&](TObject* Sender, int Index, const String&, String& Address) {
      hear("OnBeforeFileDownload", Sender, IntToStr(Index) + L"|" + Address);
    };
    U->OnDownloadedWhatsNew = [&](TObject* Sender, TStrings* Text, int&) {
      hear("OnDownloadedWhatsNew", Sender, Text->CommaText());
    };
    int done = 0;
    bool available = !c.Available;
    U->CheckNewVersionInThread(false, [&](bool Available) {
      ++done;
      available = Available;
    });
    ASSERT_TRUE(PumpUntil([&] { return done > 0; }, 20000));
    EXPECT_EQ(available, c.Available);
    // The control file came under the name that OnFileNameFromURL gave it.
    EXPECT_TRUE(heardOf("OnFileNameFromURL", Url(L"control.inf")));
    EXPECT_TRUE(heardOf("OnBeforeUrlToFile", Url(L"control.inf") + L"|" + IncludeTrailingPathDelimiter(Work)));
    EXPECT_TRUE(heardOf("OnFileProgress", L"renamed_control.inf"));
    EXPECT_FALSE(heard["OnProgressCancel"].empty());
    ASSERT_FALSE(heard["OnFileDownloaded"].empty());
    EXPECT_EQ(heard["OnFileDownloaded"][0], L"renamed_control.inf");
    EXPECT_EQ(heard["OnSetAppParams"], std::vector<String>{c.Control == newer ? L"-a" : L""});
    EXPECT_TRUE(heardOf("OnConvertPrefix", local));
    if (c.Control == newer) {
      EXPECT_EQ(heard["OnCustomValidate"], std::vector<String>{L"Ask|1|found"});
      EXPECT_TRUE(heard["OnFileVersionCheck"].empty());
      // The what's-new text only when the check answers that something
      // new is there.
      if (c.Available) {
        EXPECT_EQ(heard["OnBeforeFileDownload"], std::vector<String>{L"0|" + Url(L"news_threaded.txt")});
        EXPECT_EQ(heard["OnDownloadedWhatsNew"], std::vector<String>{L"\"Threaded news\""});
        EXPECT_EQ(heard["OnFileDownloaded"], (std::vector<String>{L"renamed_control.inf", L"news_threaded.txt"}));
      } else {
        EXPECT_TRUE(heard["OnBeforeFileDownload"].empty());
        EXPECT_TRUE(heard["OnDownloadedWhatsNew"].empty());
      }
    } else {
      EXPECT_EQ(heard["OnFileVersionCheck"], (std::vector<String>{L"keep", L"drop"}));
      EXPECT_EQ(heard["OnGetFileList"], std::vector<String>{L"one"});
    }
  }
}

TEST_F(Run, SilentServerHoldsNoWindowAndIsAbandoned) {
  U->SetURL(L"http://127.0.0.1:" + IntToStr(Servers().SilentPort()) + L"/control.inf");
  TForm* window = new TForm(nullptr);
  window->Show();
  int done = 0;
  U->CheckNewVersionInThread(false, [&](bool) { ++done; });
  // The window answers while the server keeps the check waiting.
  for (int i = 0; i < 20; ++i) {
    PumpFor(25);
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(window->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result), 0);
  }
  EXPECT_TRUE(U->CheckRunning());
  // Freeing the component abandons the check: nothing of it runs later.
  U->Free();
  U = nullptr;
  PumpFor(100);
  EXPECT_EQ(done, 0);
  window->Free();
}

TEST_F(Run, ThreadedUpdateEndsOnTheGuiThread) {
  Servers().PutFile(L"t.txt", std::string("threaded"));
  Control(L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"t.txt") + L"\r\ntargetdir={TMP}\\t\r\n");
  U->SetForceUpdate(true);
  int done = 0;
  U->OnThreadUpdateDone = [&](TObject*) {
    ++done;
    EXPECT_EQ(GetCurrentThreadId(), MainThreadID());
  };
  U->DoThreadUpdate(false);
  ASSERT_TRUE(PumpUntil([&] { return done > 0; }, 20000));
  EXPECT_TRUE(Status->Has(L"Start update : Threaded update ---------------------------", 0, 0));
  EXPECT_TRUE(Status->Has(L"Threaded update execution done", 0, 0));
  EXPECT_EQ(ReadFileBytes(Work + L"t\\t.txt"), "threaded");
}

// ---------------------------------------------------------------------------
// Runs whose component a handler frees

// Ends the test program with a failure when what it watches has not ended
// in time: a wait that would never end fails instead of holding the run.
class THangWatchdog {
 public:
  THangWatchdog(DWORD Ms, const char* What) : FEnded(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    FThread = std::thread([this, Ms, What] {
      if (WaitForSingleObject(FEnded, Ms) == WAIT_OBJECT_0) return;
      const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
      std::fprintf(stdout, "\n%s:%d: Failure\n%s did not end within %lu ms\n[  FAILED  ] %s.%s\n", __FILE__,
                   __LINE__, What, static_cast<unsigned long>(Ms), test ? test->test_suite_name() : "?",
                   test ? test->name() : "?");
      std::fflush(stdout);
      TerminateProcess(GetCurrentProcess(), 3);
    });
  }
  ~THangWatchdog() {
    SetEvent(FEnded);
    FThread.join();
    CloseHandle(FEnded);
  }
  THangWatchdog(const THangWatchdog&) = delete;
  THangWatchdog& operator=(const THangWatchdog&) = delete;

 private:
  HANDLE FEnded;
  std::thread FThread;
};

// The ids of this process's threads.
std::vector<DWORD> ThreadIds() {
  std::vector<DWORD> ids;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 e{};
  e.dwSize = sizeof e;
  for (BOOL more = Thread32First(snap, &e); more; more = Thread32Next(snap, &e))
    if (e.th32OwnerProcessID == GetCurrentProcessId()) ids.push_back(e.th32ThreadID);
  CloseHandle(snap);
  return ids;
}

// Handles of the threads that are not among Before.
std::vector<HANDLE> NewThreads(const std::vector<DWORD>& Before) {
  std::vector<HANDLE> threads;
  for (DWORD id : ThreadIds())
    if (std::find(Before.begin(), Before.end(), id) == Before.end())
      if (HANDLE h = OpenThread(SYNCHRONIZE, FALSE, id)) threads.push_back(h);
  return threads;
}

bool AllEnded(const std::vector<HANDLE>& Threads) {
  for (HANDLE h : Threads)
    if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return false;
  return true;
}

enum class TRunKind { Update, Check, WhatsNew };
// Where the run is called from: the program's code, or the window
// handling of the form that owns the component.
enum class TCaller { Program, OwnersFrame };

const char* Name(TRunKind Kind) {
  return Kind == TRunKind::Update ? "DoUpdate" : Kind == TRunKind::Check ? "NewVersionAvailable" : "NewWhatsNew";
}

// A handler frees the form that owns the component in the middle of each
// of its runs: during the download of DoUpdate (with its progress window),
// when NewVersionAvailable finds the control file, and before NewWhatsNew
// downloads its text. The run ends there: nothing of the freed component
// is touched, no window of it is left, and a run called from the form's
// own message handling ends that too.
TEST_F(Run, ARunWhoseOwnerAHandlerFreesTouchesNothingOfItAfterwards) {
  Servers().PutFile(L"whatsnew.txt", std::string("Faster\r\n"));
  Servers().PutFile(L"big.bin", std::string(300000, 'b'));
  Control(L"[update]\r\nnewversion=9.0\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") +
          L"\r\n[whatsnew]\r\nfile=" + Url(L"whatsnew.txt") + L"\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" +
          Url(L"big.bin") + L"\r\ntargetdir={TMP}\\freed\r\n");
  for (TRunKind kind : {TRunKind::Update, TRunKind::Check, TRunKind::WhatsNew}) {
    for (TCaller caller : {TCaller::Program, TCaller::OwnersFrame}) {
      SCOPED_TRACE(testing::Message() << Name(kind) << (caller == TCaller::Program ? "" : " in its owner's frame"));
      TForm* owner = new TForm(nullptr);
      TNetUpdate* u = new TFreedKept<TNetUpdate>(owner);
      u->SetUseWinTempDir(false);
      u->SetTempDirectory(Work);
      u->SetUpdateUpdate(TNetUpdateUpdate::wuuSilent);
      u->SetURL(Url(L"control.inf"));
      u->SetForceUpdate(true);
      u->SetShowDownloadProgress(true);
      int frees = 0, reportsAfter = 0;
      bool freed = false;
      auto freeOwner = [&] {
        ++frees;
        freed = true;
        owner->Free();
      };
      u->OnStatus = [&](TObject*, const String& Text, int, int) {
        if (freed) ++reportsAfter;
        if (kind == TRunKind::Check && Text == L"Update control file found") freeOwner();
      };
      if (kind == TRunKind::Update)
        u->OnFileProgress = [&](TObject*, const String&, int Pos, int) {
          if (Pos > 0 && !freed) freeOwner();
        };
      if (kind == TRunKind::WhatsNew)
        u->OnBeforeFileDownload = [&](TObject*, int Index, const String&, String&) {
          if (Index == 0) freeOwner();
        };
      u->OnDownloadedWhatsNew = [](TObject*, TStrings*, int&) {};
      bool available = true;
      TStringList* text = nullptr;
      bool ownerLives = true;
      TFreedAfter after = WatchFreed([&] {
        auto run = [&] {
          if (kind == TRunKind::Update) u->DoUpdate(false);
          if (kind == TRunKind::Check) available = u->NewVersionAvailable(false);
          if (kind == TRunKind::WhatsNew) text = u->NewWhatsNew(false);
        };
        if (caller == TCaller::Program)
          run();
        else
          ownerLives = InDispatchFrame(owner, run);
      });
      EXPECT_EQ(frees, 1);
      EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
      EXPECT_EQ(reportsAfter, 0);
      // Freed in its own frame, the owner keeps its memory until the loop's
      // top the program's way (InDispatchFrame's answer), and loses it at
      // once the tests' way.
      EXPECT_EQ(ownerLives, caller == TCaller::Program || program_way::Active());
      // A run called from the owner's frame ends with that frame: it answers
      // nobody.
      if (kind == TRunKind::Check && caller == TCaller::Program) EXPECT_FALSE(available);
      EXPECT_EQ(text, nullptr);
      delete text;
      EXPECT_EQ(ShowingForm<TProgressForm>(), nullptr);
      PumpFor(20);
    }
  }
}

// A handler that frees the download's progress window while it shows, in
// a run on the GUI thread and in a threaded one: the run goes on without
// the window (the file comes), touching it no more and freeing it no
// second time.
TEST_F(Run, AProgressWindowThatAHandlerFreesIsLeftAlone) {
  Servers().PutFile(L"big.bin", std::string(300000, 'p'));
  Control(L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"big.bin") + L"\r\ntargetdir={TMP}\\progress\r\n");
  U->SetForceUpdate(true);
  U->SetShowDownloadProgress(true);
  for (bool threaded : {false, true}) {
    SCOPED_TRACE(threaded ? "a threaded run" : "a run on the GUI thread");
    DeleteFileW((Work + L"progress\\big.bin").c_str());
    int frees = 0;
    U->OnFileProgress = [&frees](TObject*, const String&, int Pos, int) {
      if (Pos == 0 || frees > 0) return;
      if (TProgressForm* f = ShowingForm<TProgressForm>()) {
        ++frees;
        f->Free();
      }
    };
    int done = 0;
    U->OnThreadUpdateDone = [&done](TObject*) { ++done; };
    TFaultWatch faults;
    if (threaded) {
      U->DoThreadUpdate(false);
      ASSERT_TRUE(PumpUntil([&] { return done > 0; }, 20000));
    } else {
      U->DoUpdate(false);
    }
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(faults.Faults(), 0);
    EXPECT_EQ(ReadFileBytes(Work + L"progress\\big.bin").size(), 300000u);
    EXPECT_EQ(ShowingForm<TProgressForm>(), nullptr);
  }
}

// A threaded run whose handler (served on the GUI thread) frees the
// component: the freeing does not wait for the worker, which waits for
// that very call; the worker then ends touching nothing of the component,
// and the run's end reports nothing. The handler frees it at the first
// report, and while a file downloads under its progress window.
TEST_F(Run, AThreadedRunWhoseHandlerFreesTheComponentEndsWithoutIt) {
  Servers().PutFile(L"big.bin", std::string(300000, 't'));
  Control(L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Url(L"big.bin") + L"\r\ntargetdir={TMP}\\threaded\r\n");
  for (bool whileDownloading : {false, true}) {
    SCOPED_TRACE(whileDownloading ? "while downloading" : "at the first report");
    TNetUpdate* u = new TFreedKept<TNetUpdate>(nullptr);
    u->SetUseWinTempDir(false);
    u->SetTempDirectory(Work);
    u->SetUpdateUpdate(TNetUpdateUpdate::wuuSilent);
    u->SetURL(Url(L"control.inf"));
    u->SetForceUpdate(true);
    u->SetShowDownloadProgress(whileDownloading);
    std::atomic<int> frees{0}, gui{0}, reportsAfter{0}, done{0};
    u->OnStatus = [&](TObject*, const String&, int, int) {
      if (GetCurrentThreadId() == MainThreadID()) ++gui;
      if (frees > 0) ++reportsAfter;
      if (!whileDownloading && frees == 0) {
        ++frees;
        u->Free();
      }
    };
    u->OnFileProgress = [&](TObject*, const String&, int Pos, int) {
      if (whileDownloading && Pos > 0 && frees == 0) {
        ++frees;
        u->Free();
      }
    };
    u->OnThreadUpdateDone = [&](TObject*) { ++done; };
    TFreedAfter after = WatchFreed([&] {
      THangWatchdog watchdog(30000, "A threaded update whose handler frees the component");
      const std::vector<DWORD> threadsBefore = ThreadIds();
      u->DoThreadUpdate(false);
      // The worker waits for its first call to this thread.
      std::vector<HANDLE> worker = NewThreads(threadsBefore);
      EXPECT_EQ(worker.size(), 1u);
      EXPECT_TRUE(PumpUntil([&] { return frees > 0; }, 20000));
      // The worker ends, and its thread object goes.
      EXPECT_TRUE(PumpUntil([&] { return AllEnded(worker); }, 20000));
      PumpFor(50);
      for (HANDLE h : worker) CloseHandle(h);
    });
    EXPECT_EQ(frees, 1);
    EXPECT_GT(gui, 0);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(reportsAfter, 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(ShowingForm<TProgressForm>(), nullptr);
  }
}

// A component that a handler destroyed (its memory kept until the loop's
// top, as the program keeps it) starts no worker when the code that ran
// the handler goes on to ask it for a threaded run: the worker would go on
// with the component once its memory went back. The component's handler
// stays set, so that a worker started all the same waits for its first
// call to this thread.
TEST_F(Run, ADestroyedComponentStartsNoThreadedRun) {
  Control(L"[files]\r\ncount=0\r\n");
  int frees = 0, done = 0;
  bool destroyed = false;
  std::vector<HANDLE> worker;
  TFreedAfter after = WatchFreed([&] {
    THangWatchdog watchdog(30000, "A destroyed component asked for a worker");
    TReleaseDeferred deferred;
    TNetUpdate* u = new TFreedKept<TNetUpdate>(nullptr);
    u->SetUseWinTempDir(false);
    u->SetTempDirectory(Work);
    u->SetUpdateUpdate(TNetUpdateUpdate::wuuSilent);
    u->SetURL(Url(L"control.inf"));
    u->OnStatus = [&](TObject*, const String&, int, int) {
      if (frees++ == 0) u->Free();
    };
    u->OnThreadUpdateDone = [&](TObject*) { ++done; };
    u->DoUpdate(false);
    destroyed = u->Destroyed();
    const std::vector<DWORD> threadsBefore = ThreadIds();
    u->DoThreadUpdate(false);
    worker = NewThreads(threadsBefore);
    EXPECT_TRUE(PumpUntil([&] { return AllEnded(worker); }, 20000));
    for (HANDLE h : worker) CloseHandle(h);
    // The loop's top: the component's memory goes.
    dispatch_frames::ReleaseAtLoopTop();
  });
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(worker.size(), 0u);
  EXPECT_EQ(frees, 1);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}

// How a handler frees a run's component: itself, or the form that owns it
// released and the release taken at once by a message pump of the
// handler's (a window closed while OnFileProgress pumps messages).
enum class TFreeBy { Component, ReleasedOwner };

// What a run that a handler freed at one of its steps left behind.
struct TStepRun {
  // The event calls the run made (all of them when nothing was freed).
  std::vector<std::string> Steps;
  bool Freed = false;
  int CallsAfter = 0;
  TFreedAfter After;
  bool WorkerEnded = true;
};

// A run of U's settings with its progress window on, on the GUI thread
// (DoUpdate) or on a worker (DoThreadUpdate), whose handler frees the
// component at its event call number At (1 the first; 0: none, and the
// component goes with its owner at the end). Every event of the run
// counts: its reports, the file name and prefix events, the progress and
// cancel queries of each transfer and the end of a threaded run.
TStepRun RunFreedAtStep(const String& Work, const String& Url, bool Threaded, TFreeBy By, int At) {
  TStepRun run;
  TForm* owner = new TForm(nullptr);
  TNetUpdate* u = new TFreedKept<TNetUpdate>(owner);
  u->SetUseWinTempDir(false);
  u->SetTempDirectory(Work);
  u->SetUpdateUpdate(TNetUpdateUpdate::wuuSilent);
  u->SetURL(Url);
  u->SetForceUpdate(true);
  u->SetShowDownloadProgress(true);
  bool done = false;
  auto step = [&](std::string What) {
    if (run.Freed) {
      ++run.CallsAfter;
      return;
    }
    run.Steps.push_back(std::move(What));
    if (static_cast<int>(run.Steps.size()) != At) return;
    run.Freed = true;
    if (By == TFreeBy::Component) {
      u->Free();
    } else {
      owner->Release();
      Application->ProcessMessages();
    }
  };
  u->OnStatus = [&](TObject*, const String& Text, int, int) { step("OnStatus " + WideToAnsi(Text)); };
  u->OnFileProgress = [&](TObject*, const String& File, int Pos, int) {
    step("OnFileProgress " + WideToAnsi(ExtractFileName(File)) + " " + std::to_string(Pos));
  };
  u->OnProgressCancel = [&](TObject*, bool&) { step("OnProgressCancel"); };
  u->OnBeforeFileDownload = [&](TObject*, int Index, const String&, String&) {
    step("OnBeforeFileDownload " + std::to_string(Index));
  };
  u->OnFileDownloaded = [&](TObject*, const String& File) {
    step("OnFileDownloaded " + WideToAnsi(ExtractFileName(File)));
  };
  u->OnConvertPrefix = [&](TObject*, String& Path) { step("OnConvertPrefix " + WideToAnsi(Path)); };
  u->OnThreadUpdateDone = [&](TObject*) {
    done = true;
    step("OnThreadUpdateDone");
  };
  run.After = WatchFreed([&] {
    if (!Threaded) {
      u->DoUpdate(false);
    } else {
      THangWatchdog watchdog(30000, "A threaded update freed at one of its steps");
      const std::vector<DWORD> threadsBefore = ThreadIds();
      u->DoThreadUpdate(false);
      std::vector<HANDLE> worker = NewThreads(threadsBefore);
      EXPECT_EQ(worker.size(), 1u);
      EXPECT_TRUE(PumpUntil([&] { return done || run.Freed; }, 20000));
      run.WorkerEnded = PumpUntil([&] { return AllEnded(worker); }, 20000);
      for (HANDLE h : worker) CloseHandle(h);
    }
    PumpFor(20);
    // A run that nothing freed: the component goes with its owner.
    if (!run.Freed) owner->Free();
  });
  if (run.Freed && By == TFreeBy::Component) owner->Free();
  return run;
}

// A handler frees the component (or its owner form) at each step of a run
// in turn, with the progress window on, in a run on the GUI thread and in a
// threaded one: also while a file that the control file lists downloads,
// and after. The run ends there: nothing of the freed component is
// touched afterwards, no handler of it runs again, no progress window
// stays and a threaded run's worker ends.
TEST_F(Run, ARunFreedAtAnyOfItsStepsTouchesNothingOfItAfterwards) {
  Servers().PutFile(L"step1.bin", std::string(100000, '1'));
  Servers().PutFile(L"step2.bin", std::string(100000, '2'));
  Control(L"[files]\r\ncount=2\r\n[file1]\r\nurl=" + Url(L"step1.bin") +
          L"\r\nnewsize=100000\r\ntargetdir={TMP}\\steps\r\n[file2]\r\nurl=" + Url(L"step2.bin") +
          L"\r\nnewsize=100000\r\ntargetdir={TMP}\\steps\r\n");
  for (bool threaded : {false, true}) {
    for (TFreeBy by : {TFreeBy::Component, TFreeBy::ReleasedOwner}) {
      SCOPED_TRACE(testing::Message() << (threaded ? "threaded" : "on the GUI thread")
                                      << (by == TFreeBy::Component ? ", the component freed" : ", its owner released"));
      // The steps of a whole run.
      RemoveTree(Work + L"steps");
      const TStepRun whole = RunFreedAtStep(Work, Url(L"control.inf"), threaded, by, 0);
      ASSERT_FALSE(whole.Freed);
      EXPECT_EQ(whole.After, (TFreedAfter{1, 0, 0}));
      EXPECT_EQ(ReadFileBytes(Work + L"steps\\step2.bin"), std::string(100000, '2'));
      // The listed files' transfers are among them.
      const auto listed = std::count_if(whole.Steps.begin(), whole.Steps.end(), [](const std::string& s) {
        return s.rfind("OnFileProgress step", 0) == 0;
      });
      EXPECT_GE(listed, 2);
      for (int at = 1; at <= static_cast<int>(whole.Steps.size()); ++at) {
        SCOPED_TRACE(testing::Message() << "freed at step " << at << ": " << whole.Steps[at - 1]);
        RemoveTree(Work + L"steps");
        const TStepRun run = RunFreedAtStep(Work, Url(L"control.inf"), threaded, by, at);
        ASSERT_TRUE(run.Freed);
        EXPECT_EQ(run.After, (TFreedAfter{1, 0, 0}));
        EXPECT_EQ(run.CallsAfter, 0);
        EXPECT_TRUE(run.WorkerEnded);
        EXPECT_EQ(ShowingForm<TProgressForm>(), nullptr);
        // No part of a download stays.
        EXPECT_EQ(TempFilesIn(Work), 0);
        if (HasFailure()) return;
      }
    }
  }
}

// A threaded run whose component the program frees while a listed file
// downloads, outside any call of the run: the freeing waits for the
// worker, which ends at its next call to the GUI thread touching nothing
// of the component. The file's transfer ends there with its temp file
// closed and gone, and its target is not made.
TEST_F(Run, AThreadedRunThatTheProgramAbandonsLeavesNoPartOfItsDownload) {
  Servers().PutFile(L"slow.bin", std::string(100000, 's'));
  Control(L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + Servers().Http(L"/trickle/slow.bin") +
          L"\r\ntargetdir={TMP}\\abandoned\r\n");
  TNetUpdate* u = new TFreedKept<TNetUpdate>(nullptr);
  u->SetUseWinTempDir(false);
  u->SetTempDirectory(Work);
  u->SetUpdateUpdate(TNetUpdateUpdate::wuuSilent);
  u->SetURL(Url(L"control.inf"));
  u->SetForceUpdate(true);
  u->SetShowDownloadProgress(true);
  bool downloading = false, freed = false;
  int callsAfter = 0;
  u->OnFileProgress = [&](TObject*, const String& File, int Pos, int) {
    if (freed) ++callsAfter;
    if (ExtractFileName(File) == L"slow.bin" && Pos > 0) downloading = true;
  };
  u->OnStatus = [&](TObject*, const String&, int, int) {
    if (freed) ++callsAfter;
  };
  String temp;
  TFreedAfter after = WatchFreed([&] {
    THangWatchdog watchdog(30000, "A threaded update that the program abandons");
    u->DoThreadUpdate(false);
    EXPECT_TRUE(PumpUntil([&] { return downloading; }, 20000));
    // The part that has come lies in the download folder.
    std::vector<String> names = TempFileNamesIn(Work);
    EXPECT_EQ(names.size(), 1u);
    if (!names.empty()) temp = Work + names[0];
    freed = true;
    u->Free();
    PumpFor(50);
  });
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(callsAfter, 0);
  ASSERT_FALSE(temp.empty());
  EXPECT_FALSE(FileExists(temp));
  EXPECT_EQ(TempFilesIn(Work), 0);
  // No handle of the worker's holds it.
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the temp file is still open: " << GetLastError();
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  EXPECT_FALSE(FileExists(Work + L"abandoned\\slow.bin"));
  EXPECT_EQ(ShowingForm<TProgressForm>(), nullptr);
}

}  // namespace
