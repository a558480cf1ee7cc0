// Transfers of the update against real servers on loopback: HTTP with its
// failures and authentication, HTTPS with the test certificate authority,
// FTP with both accounts and modes, local copies and the update report.
#include <gtest/gtest.h>

#include "base/Button.h"
#include "base/FileUtils.h"
#include "base/StdCtrls.h"
#include "tests/update/UpdateServers.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/UpdateDialogs.h"

namespace {

// Ten thousand bytes cycling through 'a' to 'z', so a download of it has a known size (10000) that
// progress reports and truncation checks can be compared against.
const std::string kPayload = [] {
  std::string s;
  for (int i = 0; i < 10000; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}();

// Each test gets a freshly emptied work folder, a target subfolder inside it, a new TNetUpdate
// whose temp files go to the work folder, and a status recorder bound to that component.
class Transfer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ready() is false when the servers did not start or the test authority could not be trusted,
    // so the test stops here instead of failing later for an unrelated reason.
    ASSERT_TRUE(Servers().Ready());
    Work = TestWorkFolder(L"transfer");
    Target = Work + L"target\\";
    ForceDirectories(Target);
    // U is a raw pointer released with Free() in TearDown; one test frees it itself and sets it to
    // nullptr, which is why TearDown checks it.
    U = new TNetUpdate(nullptr);
    // Temp files go to Work instead of the system temp folder, so LeftTempFiles can count what a
    // transfer leaves behind.
    U->SetUseWinTempDir(false);
    U->SetTempDirectory(Work);
    Status = std::make_unique<TStatusRecorder>(U);
    // Written again for every test so each one starts with the same payload.bin on the server.
    Servers().PutFile(L"payload.bin", kPayload);
  }
  void TearDown() override {
    // U can be null here when a test freed the component from inside a handler.
    if (U) {
      U->StopConnection();
      U->Free();
    }
  }
  static TUpdateServers& Servers() { return TUpdateServers::Get(); }
  // A connection is started only when none is in progress and the type is not a local file copy,
  // so repeated calls in one test reuse the open session and copies never open one; the file lands
  // in Target under its own name.
  bool Get(const String& Url, bool Uncompress = false) {
    if (!U->InProgress() && U->UpdateType() != TNetUpdateType::fileUpdate) {
      // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
      // returning void.
      EXPECT_EQ(U->StartConnection(), 0);
    }
    return U->URLGetFile(U->HintConnect(), Url, Target, Uncompress);
  }
  // Temp files of transfers left in the download folder.
  int LeftTempFiles() { return TempFilesIn(Work); }

  String Work, Target;
  TNetUpdate* U = nullptr;
  std::unique_ptr<TStatusRecorder> Status;
};

TEST_F(Transfer, HttpDownloadArrivesWhole) {
  int progress = 0, lastPos = 0, lastSize = 0;
  // Records how many progress events arrive and the last position and size; the file named in each
  // event must be the payload.
  U->OnFileProgress = [&](TObject*, const String& File, int Pos, int Size) {
    ++progress;
    lastPos = Pos;
    lastSize = Size;
    EXPECT_EQ(ExtractFileName(File), L"payload.bin");
  };
  ASSERT_TRUE(Get(Servers().Http(L"/files/payload.bin"))) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
  EXPECT_GT(progress, 0);
  // The last event must report the whole file: position and size both 10000.
  EXPECT_EQ(lastPos, static_cast<int>(kPayload.size()));
  EXPECT_EQ(lastSize, static_cast<int>(kPayload.size()));
  EXPECT_TRUE(Status->Has(L"Download : " + Servers().Http(L"/files/payload.bin"), 3, 0));
  EXPECT_EQ(LeftTempFiles(), 0);
}

// Each case first writes "previous" into the target; the download must fail and leave those bytes,
// so a failed transfer never replaces the target.
TEST_F(Transfer, HttpFailuresLeaveTheTargetUntouched) {
  struct Case {
    const wchar_t* Path;
    const wchar_t* Name;
    String Report;
    int StatusCode, ErrorCode;
  };
  // An empty Report means no status entry is checked for that case, only the untouched target and
  // the absence of temp files.
  const Case cases[] = {
      {L"/status/404", L"404", L"Http status : 404", 6, 404},
      {L"/status/500", L"500", L"Http status : 500", 6, 500},
      // A body of zero bytes is no file.
      {L"/empty", L"empty", L"", 0, 0},
      {L"/short/payload.bin", L"payload.bin", L"Incomplete download : " + Servers().Http(L"/short/payload.bin"), 20,
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.Path));
    WriteFileBytes(Target + c.Name, "previous");
    // Cleared per case so Has and Dump only see entries of this case.
    Status->Clear();
    EXPECT_FALSE(Get(Servers().Http(c.Path)));
    EXPECT_EQ(ReadFileBytes(Target + c.Name), "previous");
    if (!c.Report.empty()) {
      EXPECT_TRUE(Status->Has(c.Report, c.StatusCode, c.ErrorCode)) << WideToAnsi(Status->Dump());
    }
    EXPECT_EQ(LeftTempFiles(), 0);
  }
}

TEST_F(Transfer, BodiesWhoseEndCannotBeCheckedAreBroken) {
  const String half = L"Incomplete download : ";
  // A server that sends chunks whatever was asked, and stops before the
  // last one; lengths that the transfer's counter cannot hold (2^32 + 5
  // bytes, whose low 32 bits are 5; 2^64 + 5); a length that is no number.
  Servers().PutFile(L"five.bin", std::string("12345"));
  struct Case {
    String Path;
    const wchar_t* Name;
  };
  const Case cases[] = {
      {L"/chunkedcut/payload.bin", L"payload.bin"},
      {L"/length/4294967301/five.bin", L"five.bin"},
      {L"/length/18446744073709551621/five.bin", L"five.bin"},
      {L"/length/5x/five.bin", L"five.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.Path));
    WriteFileBytes(Target + c.Name, "previous");
    Status->Clear();
    int arrived = 0;
    // Reassigned per case and counted; it must stay at zero because a broken body is never handed
    // on as a downloaded file.
    U->OnFileDownloaded = [&](TObject*, const String&) { ++arrived; };
    EXPECT_FALSE(Get(Servers().Http(c.Path)));
    EXPECT_TRUE(Status->Has(half + Servers().Http(c.Path), 20, 10)) << WideToAnsi(Status->Dump());
    EXPECT_EQ(arrived, 0);
    EXPECT_EQ(ReadFileBytes(Target + c.Name), "previous");
    EXPECT_EQ(LeftTempFiles(), 0);
  }
  // A length that fits, as a control.
  EXPECT_TRUE(Get(Servers().Http(L"/length/5/five.bin")));
  EXPECT_EQ(ReadFileBytes(Target + L"five.bin"), "12345");
}

// The chunked route is fetched both over plain HTTP and over HTTPS through the trusted authority.
TEST_F(Transfer, ServerThatChunksUnknownLengthsSendsTheWholeBody) {
  ASSERT_TRUE(Get(Servers().Http(L"/chunked/payload.bin"))) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
  ASSERT_TRUE(Get(Servers().Https(L"/chunked/payload.bin"))) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
}

TEST_F(Transfer, TargetInUseFailsAndKeepsTheOldFile) {
  WriteFileBytes(Target + L"payload.bin", "old");
  // Opening with a share mode of 0 stops anyone else from opening or deleting the file while the
  // handle is held, so replacing the target fails.
  HANDLE busy = CreateFileW((Target + L"payload.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Get(Servers().Http(L"/files/payload.bin")));
  // The handle is closed before the checks so ReadFileBytes can open the file.
  CloseHandle(busy);
  EXPECT_TRUE(Status->Has(L"Cannot delete file : " + Target + L"payload.bin", 19, 6)) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), "old");
  EXPECT_EQ(LeftTempFiles(), 0);
}

TEST_F(Transfer, HttpBodyWithoutLengthArrives) {
  // Without a length the body ends when the server closes the connection, and the whole payload
  // must still arrive.
  ASSERT_TRUE(Get(Servers().Http(L"/nolength/payload.bin")));
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
}

TEST_F(Transfer, CancelStopsAtTheNextBlockAndKeepsTheTarget) {
  // 64 KiB sent slowly by the trickle route, so there are several blocks and several chances to
  // ask about cancelling.
  std::string big(64 * 1024, 'x');
  Servers().PutFile(L"slow.bin", big);
  WriteFileBytes(Target + L"slow.bin", "previous");
  int asked = 0;
  // The first ask gives asked = 1 and no cancel; the second gives 2 and cancels; asked staying at
  // 2 shows the transfer stops asking once cancelled.
  U->OnProgressCancel = [&](TObject*, bool& Cancel) { Cancel = ++asked >= 2; };
  EXPECT_FALSE(Get(Servers().Http(L"/trickle/slow.bin")));
  EXPECT_TRUE(U->Cancelled());
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(Status->Has(L"NetUpdate process cancelled", 0, 0));
  EXPECT_EQ(ReadFileBytes(Target + L"slow.bin"), "previous");
  EXPECT_EQ(LeftTempFiles(), 0);
}

TEST_F(Transfer, NamesThatLeaveTheFolderAreRefused) {
  // None of these names a plain file inside the target folder on Windows: "..", the device names
  // CON and nul.txt, a colon, and an empty name after the trailing slash.
  for (const wchar_t* url : {L"/files/..", L"/files/CON", L"/files/nul.txt", L"/files/a:b", L"/files/"}) {
    SCOPED_TRACE(WideToAnsi(url));
    Status->Clear();
    EXPECT_FALSE(Get(Servers().Http(url)));
    EXPECT_TRUE(Status->HasPrefix(L"Refused path outside")) << WideToAnsi(Status->Dump());
  }
  // The server's log must not show CON, so the refused name is rejected before any request goes
  // out.
  EXPECT_EQ(Servers().Fetch(L"/log").find("CON"), std::string::npos);
}

// Fills the login dialog when it shows, or cancels it.
void AnswerLogin(TModalDriver& Driver, const String& User, const String& Password, bool Ok, String* Caption) {
  // The step answers false while no login form is showing, and true once it has filled the form
  // and pressed a button; it captures by value because it runs after AnswerLogin has returned, so
  // a Caption pointer must outlive the driver.
  Driver.Then([=] {
    TKelLoginForm* f = ShowingForm<TKelLoginForm>();
    if (!f) return false;
    if (Caption) *Caption = f->Caption();
    // The form must open with an empty user field and a masked password field.
    EXPECT_EQ(f->Edit1->Text(), L"");
    EXPECT_EQ(f->Edit2->PasswordChar(), L'*');
    f->Edit1->SetText(User);
    f->Edit2->SetText(Password);
    (Ok ? f->Button1 : f->Button2)->Click();
    return true;
  });
}

TEST_F(Transfer, Http401AsksForLoginAndRepeatsWithIt) {
  // With waAuto the login is asked for only after the server answers 401, and the request is then
  // repeated with the entered credentials.
  U->SetAuthenticate(TNetUpdateAuthentication::waAuto);
  TModalDriver driver;
  String caption;
  AnswerLogin(driver, L"upd", L"secret", true, &caption);
  ASSERT_TRUE(Get(Servers().Http(L"/auth/payload.bin"))) << WideToAnsi(Status->Dump());
  EXPECT_TRUE(driver.Done());
  // The dialog's caption names the host and port being connected to.
  EXPECT_EQ(caption, L"Connect to 127.0.0.1:" + IntToStr(Servers().HttpPort()));
  // The user name typed into the dialog is kept on the component.
  EXPECT_EQ(U->UserID(), L"upd");
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
}

TEST_F(Transfer, CancelledLoginReportsAndFails) {
  for (auto mode : {TNetUpdateAuthentication::waAuto, TNetUpdateAuthentication::waAlways}) {
    U->SetAuthenticate(mode);
    // Credentials are cleared at the start of each round so the second mode starts without the
    // first round's values.
    U->SetUserID(L"");
    U->SetPassword(L"");
    Status->Clear();
    TModalDriver driver;
    AnswerLogin(driver, L"", L"", false, nullptr);
    EXPECT_FALSE(Get(Servers().Http(L"/auth/payload.bin")));
    EXPECT_TRUE(driver.Done());
    // A cancelled login is reported, the transfer fails, and no target file is created.
    EXPECT_TRUE(Status->Has(L"Authentication cancelled", 0, 0));
    EXPECT_FALSE(FileExists(Target + L"payload.bin"));
  }
}

TEST_F(Transfer, AlwaysAuthenticateAsksBeforeTheRequest) {
  // With waAlways the dialog appears before the first request, without waiting for a 401.
  U->SetAuthenticate(TNetUpdateAuthentication::waAlways);
  TModalDriver driver;
  AnswerLogin(driver, L"upd", L"secret", true, nullptr);
  ASSERT_TRUE(Get(Servers().Http(L"/auth/payload.bin")));
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
}

TEST_F(Transfer, HttpsChecksCertificatesUnlessDisabled) {
  // A certificate of an unknown authority fails while checking is on.
  EXPECT_FALSE(Get(Servers().UntrustedHttps(L"/files/payload.bin")));
  EXPECT_FALSE(FileExists(Target + L"payload.bin"));
  // One of a trusted authority passes.
  ASSERT_TRUE(Get(Servers().Https(L"/files/payload.bin"))) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
}

TEST_F(Transfer, HttpsWithCheckingDisabledTakesAnUnknownAuthority) {
  // With checking disabled the same server that failed in the previous test is accepted.
  U->SetCertCheck(TNetUpdateCertCheck::ccDisable);
  ASSERT_TRUE(Get(Servers().UntrustedHttps(L"/files/payload.bin"))) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
}

TEST_F(Transfer, FtpAccountsAndModes) {
  struct Case {
    const wchar_t* User;
    const wchar_t* Password;
    bool Passive;
  };
  // Three rounds: anonymous passive, the account passive and the account active, each on a
  // connection of its own.
  for (const Case& c : {Case{L"", L"", true}, Case{L"upd", L"secret", true}, Case{L"upd", L"secret", false}}) {
    SCOPED_TRACE(std::string(WideToAnsi(c.User)) + (c.Passive ? " passive" : " active"));
    U->SetUpdateType(TNetUpdateType::ftpUpdate);
    U->SetHost(L"127.0.0.1");
    U->SetPort(Servers().FtpPort());
    U->SetUserID(c.User);
    U->SetPassword(c.Password);
    U->SetFTPPassive(c.Passive);
    ASSERT_EQ(U->StartConnection(), 0);
    ASSERT_EQ(U->FTPConnect(), 0);
    // The previous round's copy is deleted so the check below cannot pass on an old file.
    DeleteFileW((Target + L"payload.bin").c_str());
    ASSERT_TRUE(U->URLGetFile(U->HintConnect(), L"ftp://127.0.0.1/payload.bin", Target, false))
        << WideToAnsi(Status->Dump());
    EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
    U->StopConnection();
    // StopConnection reports closing the FTP session.
    EXPECT_TRUE(Status->Has(L"Closed FTP connection"));
  }
}

TEST_F(Transfer, FtpFolderAndMissingFile) {
  CreateDirectoryW((Servers().Root() + L"sub").c_str(), nullptr);
  WriteFileBytes(Servers().Root() + L"sub\\inner.txt", "inner");
  U->SetUpdateType(TNetUpdateType::ftpUpdate);
  U->SetHost(L"127.0.0.1");
  U->SetPort(Servers().FtpPort());
  U->SetFTPPassive(true);
  // The directory is set before connecting; a bare file name is then fetched from that folder.
  U->SetFTPDirectory(L"sub");
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->FTPConnect(), 0);
  ASSERT_TRUE(U->URLGetFile(U->HintConnect(), L"inner.txt", Target, false)) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Target + L"inner.txt"), "inner");
  EXPECT_TRUE(Status->Has(L"Change FTP directory to : sub", 3, 0));
  // A missing file fails on the same session and is reported with that prefix.
  EXPECT_FALSE(U->URLGetFile(U->HintConnect(), L"missing.txt", Target, false));
  EXPECT_TRUE(Status->HasPrefix(L"Cannot download update file : "));
  U->StopConnection();
  // A folder that does not exist.
  U->SetFTPDirectory(L"nowhere");
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->FTPConnect(), 0);
  EXPECT_FALSE(U->URLGetFile(U->HintConnect(), L"inner.txt", Target, false));
  EXPECT_TRUE(Status->Has(L"Cannot change FTP directory to : nowhere", 3, 8));
}

TEST_F(Transfer, FtpFileCutShortOrBrokenOffLeavesTheTarget) {
  // The server lists each whole and sends only its first half: "cut_"
  // ends the data connection in order, "broken_" resets it. The system
  // reports neither; the size the listing showed tells.
  U->SetUpdateType(TNetUpdateType::ftpUpdate);
  U->SetHost(L"127.0.0.1");
  U->SetPort(Servers().FtpPort());
  U->SetFTPPassive(true);
  // Counted across both names and checked after the loop; neither cut file may be handed on as
  // downloaded.
  int arrived = 0;
  U->OnFileDownloaded = [&](TObject*, const String&) { ++arrived; };
  ASSERT_EQ(U->StartConnection(), 0);
  ASSERT_EQ(U->FTPConnect(), 0);
  for (const wchar_t* name : {L"cut_payload.bin", L"broken_payload.bin"}) {
    SCOPED_TRACE(WideToAnsi(name));
    // The server's behaviour depends on the name's prefix, so each file is put under the name that
    // selects it.
    Servers().PutFile(name, kPayload);
    WriteFileBytes(Target + name, "previous");
    Status->Clear();
    String url = String(L"ftp://127.0.0.1/") + name;
    EXPECT_FALSE(U->URLGetFile(U->HintConnect(), url, Target, false));
    EXPECT_TRUE(Status->Has(L"Incomplete download : " + url, 20, 10)) << WideToAnsi(Status->Dump());
    EXPECT_EQ(ReadFileBytes(Target + name), "previous");
    EXPECT_EQ(LeftTempFiles(), 0);
  }
  EXPECT_EQ(arrived, 0);
  // The whole file, as a control.
  ASSERT_TRUE(U->URLGetFile(U->HintConnect(), L"ftp://127.0.0.1/payload.bin", Target, false))
      << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
}

TEST_F(Transfer, FailedExpansionAnswersFalse) {
  // A compressed file cut in half comes whole as a file but does not
  // expand: by HTTP, by a local copy and through a handler of its own.
  std::string lz = ReadFileBytes(Fixture(L"notes.tx_"));
  // Only the first half of the compressed fixture is offered, both on the server and in a local
  // source folder.
  Servers().PutFile(L"notes.tx_", lz.substr(0, lz.size() / 2));
  String source = Work + L"source\\";
  ForceDirectories(source);
  WriteFileBytes(source + L"notes.tx_", lz.substr(0, lz.size() / 2));
  enum class Way { Http, Copy, Handler };
  for (Way way : {Way::Http, Way::Copy, Way::Handler}) {
    // The way is traced as its number: 0 HTTP, 1 local copy, 2 handler.
    SCOPED_TRACE(static_cast<int>(way));
    WriteFileBytes(Target + L"notes.txt", "the old notes");
    // The compressed file from the previous round is deleted so each round downloads it anew.
    DeleteFileW((Target + L"notes.tx_").c_str());
    Status->Clear();
    String url = way == Way::Copy ? source + L"notes.tx_" : Servers().Http(L"/files/notes.tx_");
    // The copy round uses fileUpdate so Get starts no connection.
    U->SetUpdateType(way == Way::Copy ? TNetUpdateType::fileUpdate : TNetUpdateType::httpUpdate);
    // Cleared every round so only the handler round bypasses the transfer.
    U->OnBeforeUrlToFile = nullptr;
    if (way == Way::Handler)
      U->OnBeforeUrlToFile = [&](void*, const String&, const String& Tgt, bool&, bool& Handled, bool& Success) {
        // The handler copies the cut file into the target folder itself and sets both Handled and
        // Success to whether that copy worked, so the expansion still runs on the result.
        Handled = Success = CopyFileW((source + L"notes.tx_").c_str(), (Tgt + L"notes.tx_").c_str(), FALSE) != 0;
      };
    // Uncompress is true: the file arrives whole but its expansion fails, and the call answers
    // false.
    EXPECT_FALSE(Get(url, true));
    EXPECT_TRUE(Status->Has(L"Error decompressing CAB file : " + Target + L"notes.tx_", 8, 0))
        << WideToAnsi(Status->Dump());
    // The expanded name keeps its old contents when expansion fails.
    EXPECT_EQ(ReadFileBytes(Target + L"notes.txt"), "the old notes");
    // Ends whatever connection the round opened so the next round's Get starts a new one.
    U->StopConnection();
  }
  // The whole file expands and answers True.
  U->SetUpdateType(TNetUpdateType::httpUpdate);
  U->OnBeforeUrlToFile = nullptr;
  // The whole compressed file replaces the cut one, and its expansion must equal the expected
  // fixture.
  Servers().PutFile(L"notes.tx_", lz);
  EXPECT_TRUE(Get(Servers().Http(L"/files/notes.tx_"), true)) << WideToAnsi(Status->Dump());
  EXPECT_EQ(ReadFileBytes(Target + L"notes.txt"), ReadFileBytes(Fixture(L"notes.txt.expected")));
}

TEST_F(Transfer, EmptyFtpHostClosesTheSession) {
  // An FTP update with no host set must throw, leave nothing in progress and no connection handle,
  // and report the Internet connection closed.
  U->SetUpdateType(TNetUpdateType::ftpUpdate);
  U->SetURL(L"control.inf");
  EXPECT_THROW(U->NewVersionAvailable(false), Exception);
  EXPECT_FALSE(U->InProgress());
  EXPECT_EQ(U->HintConnect(), nullptr);
  EXPECT_TRUE(Status->Has(L"Closed Internet connection"));
  // DoUpdate fails the same way and also leaves no session open.
  EXPECT_THROW(U->DoUpdate(false), Exception);
  EXPECT_FALSE(U->InProgress());
}

TEST_F(Transfer, LocalCopies) {
  U->SetUpdateType(TNetUpdateType::fileUpdate);
  String source = Work + L"source.bin";
  WriteFileBytes(source, kPayload);
  // With a folder as target the copy keeps the source's file name.
  ASSERT_TRUE(Get(source));
  EXPECT_EQ(ReadFileBytes(Target + L"source.bin"), kPayload);
  // A full target path names the file itself.
  ASSERT_TRUE(U->URLGetFile(nullptr, source, Target + L"renamed.bin", false));
  EXPECT_EQ(ReadFileBytes(Target + L"renamed.bin"), kPayload);
  // Copying a file onto itself is refused and reported.
  EXPECT_FALSE(U->URLGetFile(nullptr, source, source, false));
  EXPECT_TRUE(Status->Has(L"Equal source and target files : " + source, 10, 3));
  EXPECT_FALSE(Get(Work + L"missing.bin"));
  EXPECT_TRUE(Status->Has(L"File not found : " + Work + L"missing.bin", 2, 1));
  EXPECT_EQ(LeftTempFiles(), 0);
}

TEST_F(Transfer, LocalSourceCutDuringTheCopyLeavesTheTarget) {
  // Another program cuts the source after the first block has been copied:
  // what is left of it is not the file the copy began with.
  U->SetUpdateType(TNetUpdateType::fileUpdate);
  String source = Work + L"source\\changing.bin";
  ForceDirectories(Work + L"source");
  // 100000 bytes; the handler below cuts the source to 40000 once the copy has started.
  WriteFileBytes(source, std::string(100000, 'b'));
  WriteFileBytes(Target + L"changing.bin", "previous");
  bool cut = false;
  U->OnFileProgress = [&](TObject*, const String&, int, int) {
    // Only the first progress event cuts the file.
    if (cut) return;
    cut = true;
    // Read and write sharing are granted so the file can be opened while the copy still holds it
    // open for reading.
    HANDLE h = CreateFileW(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at{};
    at.QuadPart = 40000;
    EXPECT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h));
    CloseHandle(h);
  };
  EXPECT_FALSE(Get(source));
  EXPECT_TRUE(cut);
  EXPECT_TRUE(Status->Has(L"Incomplete download : " + source, 20, 10)) << WideToAnsi(Status->Dump());
  // 8 is the length of "previous": the target was not replaced.
  EXPECT_EQ(FileSize(Target + L"changing.bin"), 8);
  EXPECT_EQ(LeftTempFiles(), 0);
  // Whole, it is copied.
  cut = true;
  WriteFileBytes(source, std::string(100000, 'b'));
  EXPECT_TRUE(Get(source));
  EXPECT_EQ(FileSize(Target + L"changing.bin"), 100000);
}

// A transfer that a handler ends while its temp file is open and partly
// written: the handler raises, or frees the component. Over HTTP, FTP and
// as a local copy. The temp file's handle closes on the way out (no open
// handle keeps the name from being had exclusively right after), the part
// of the download is gone, and the target stays as it was.
TEST_F(Transfer, ATransferEndedByAHandlerClosesAndRemovesItsTempFile) {
  // 200000 bytes, so the transfer is still writing its temp file when the first progress event
  // arrives.
  const std::string big(200000, 'p');
  Servers().PutFile(L"partial.bin", big);
  const String source = Work + L"source\\partial.bin";
  ForceDirectories(Work + L"source");
  WriteFileBytes(source, big);
  enum class Way { Http, Ftp, Copy };
  enum class End { Raises, FreesTheComponent };
  // Counts the six cases, giving folders case1 to case6.
  int n = 0;
  for (Way way : {Way::Http, Way::Ftp, Way::Copy}) {
    for (End end : {End::Raises, End::FreesTheComponent}) {
      SCOPED_TRACE(testing::Message() << (way == Way::Http ? "HTTP" : way == Way::Ftp ? "FTP" : "a local copy")
                                      << (end == End::Raises ? ", the handler raises" : ", the handler frees it"));
      // The previous case may have freed the component, so a new one is made with the same
      // settings as in SetUp.
      if (!U) {
        U = new TNetUpdate(nullptr);
        U->SetUseWinTempDir(false);
        U->SetTempDirectory(Work);
        Status = std::make_unique<TStatusRecorder>(U);
      }
      // The handler sets U to nullptr during the call, so the call goes through this copy of the
      // pointer.
      TNetUpdate* u = U;
      // A download folder of the case's own.
      const String folder = Work + L"case" + IntToStr(++n) + L"\\";
      ForceDirectories(folder);
      // A fresh download folder per case, so the temp file found and counted belongs to this case
      // alone.
      u->SetTempDirectory(folder);
      String url = Servers().Http(L"/files/partial.bin");
      if (way == Way::Ftp) {
        u->SetUpdateType(TNetUpdateType::ftpUpdate);
        u->SetHost(L"127.0.0.1");
        u->SetPort(Servers().FtpPort());
        u->SetFTPPassive(true);
        ASSERT_EQ(u->StartConnection(), 0);
        ASSERT_EQ(u->FTPConnect(), 0);
        url = L"ftp://127.0.0.1/partial.bin";
      } else if (way == Way::Copy) {
        u->SetUpdateType(TNetUpdateType::fileUpdate);
        url = source;
      } else {
        u->SetUpdateType(TNetUpdateType::httpUpdate);
        ASSERT_EQ(u->StartConnection(), 0);
      }
      WriteFileBytes(Target + L"partial.bin", "previous");
      String temp;
      bool ended = false;
      u->OnFileProgress = [&](TObject*, const String&, int Pos, int) {
        // Events with no bytes yet are skipped so the temp file is already partly written when the
        // transfer is ended.
        if (ended || Pos <= 0) return;
        ended = true;
        // The part written so far lies in the download folder.
        std::vector<String> names = TempFileNamesIn(folder);
        EXPECT_EQ(names.size(), 1u);
        if (!names.empty()) temp = folder + names[0];
        // The raising case ends here; the other frees the component from inside its own event,
        // after which the call answers false.
        if (end == End::Raises) throw Exception(L"stopped by the handler");
        U->Free();
        U = nullptr;
      };
      if (end == End::Raises)
        EXPECT_THROW(u->URLGetFile(u->HintConnect(), url, Target, false), Exception);
      else
        EXPECT_FALSE(u->URLGetFile(u->HintConnect(), url, Target, false));
      EXPECT_TRUE(ended);
      ASSERT_FALSE(temp.empty());
      EXPECT_FALSE(FileExists(temp));
      EXPECT_EQ(TempFilesIn(folder), 0);
      // Opening with share mode 0 succeeds only if no other handle is open on the name;
      // OPEN_ALWAYS creates the file if needed and delete-on-close removes it again.
      HANDLE h = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the temp file is still open: " << GetLastError();
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      EXPECT_EQ(ReadFileBytes(Target + L"partial.bin"), "previous");
      // U survives only in the raising cases; its handler is cleared because it refers to this
      // iteration's locals, which end with the loop body.
      if (U) {
        U->OnFileProgress = nullptr;
        U->StopConnection();
      }
    }
  }
}

TEST_F(Transfer, ReadOnlyTargetIsReplaced) {
  WriteFileBytes(Target + L"payload.bin", "old");
  // The read-only attribute does not stop the downloaded file from replacing the target.
  SetFileAttributesW((Target + L"payload.bin").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(Get(Servers().Http(L"/files/payload.bin")));
  EXPECT_EQ(ReadFileBytes(Target + L"payload.bin"), kPayload);
}

TEST_F(Transfer, UpdateReportIsPosted) {
  U->PostUpdateInfo()->SetServer(L"127.0.0.1:" + IntToStr(Servers().HttpPort()));
  U->PostUpdateInfo()->SetAction(L"/post");
  // The test server answers "OK " followed by the posted data and records the content type and
  // body under /posted.
  U->PostUpdateInfo()->SetData("app=vantrel&ver=1.2");
  U->DoPostUpdateInfo();
  EXPECT_EQ(U->PostUpdateInfo()->PostResult, "OK app=vantrel&ver=1.2");
  EXPECT_NE(Servers().Fetch(L"/posted").find("application/x-www-form-urlencoded|app=vantrel&ver=1.2"),
            std::string::npos);
  // Nothing listens on this port: no connection, reported.
  U->PostUpdateInfo()->SetServer(L"127.0.0.1:1");
  U->DoPostUpdateInfo();
  EXPECT_TRUE(U->PostUpdateInfo()->PostResult.empty());
}

}  // namespace
