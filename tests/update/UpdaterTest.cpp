// The updater program end to end: an application hands over to it, ends,
// is replaced and started again; and the updater's kinds of components,
// its log and its restart, run on their own.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>

#include "base/FileUtils.h"
#include "base/IniFiles.h"
#include "tests/support/FileLinks.h"
#include "tests/update/UpdateServers.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/VersionCheck.h"
#include "update/updater/Updater.h"
#include "update/common/FileReplace.h"
#include "update/common/Leftovers.h"
#include "tools/wine/StartProgram.h"
#include "update/common/RunProgram.h"
#include "update/common/UpdatePaths.h"

namespace {

String Updater() { return BuildFolder() + L"\\update\\updater\\wusetup.exe"; }
String HandOverFile() { return UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI"; }

// Waits (bounded) until File holds Text.
bool WaitForText(const String& File, const std::string& Text, DWORD TimeoutMs = 60000) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < TimeoutMs) {
    if (ReadFileBytes(File).find(Text) != std::string::npos) return true;
    Sleep(100);
  }
  return false;
}

// What RunIn gives for a program that did not run to its end.
constexpr DWORD kNoEnd = 0xFFFFFFFF;

// Runs CommandLine in Folder and waits, at most TimeoutMs, for its end; its
// exit code. A start that the platform fails is made once more
// (StartProgram). A start that fails again, and a program that runs past
// the bound (it is ended then), fail the test with what happened, and give
// kNoEnd.
DWORD RunIn(const String& CommandLine, const String& Folder, DWORD TimeoutMs = 60000) {
  PROCESS_INFORMATION pi;
  if (!StartProgram(CommandLine, pi, Folder.c_str())) {
    const DWORD error = GetLastError();
    ADD_FAILURE() << "could not start (twice) " << WideToAnsi(CommandLine) << ": error " << error << ", "
                  << WideToAnsi(SysErrorMessage(error));
    return kNoEnd;
  }
  DWORD code = kNoEnd;
  if (WaitForSingleObject(pi.hProcess, TimeoutMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "still running after " << TimeoutMs << " ms, ended: " << WideToAnsi(CommandLine);
    TerminateProcess(pi.hProcess, kNoEnd);
    WaitForSingleObject(pi.hProcess, 10000);
  } else if (!GetExitCodeProcess(pi.hProcess, &code)) {
    ADD_FAILURE() << "no exit code: error " << GetLastError();
    code = kNoEnd;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(UpdaterProgram, ApplicationIsReplacedAndStartedAgain) {
  TUpdateServers& servers = TUpdateServers::Get();
  ASSERT_TRUE(servers.Ready());
  String work = TestWorkFolder(L"handover");
  // A folder with a blank: the restart keeps the path whole.
  String app = work + L"my app\\";
  String temp = work + L"temp\\";
  ForceDirectories(app);
  ForceDirectories(temp);
  ASSERT_TRUE(CopyFileW(Fixture(L"handover_app_v1.exe").c_str(), (app + L"handover_app.exe").c_str(), FALSE));
  servers.PutFile(L"handover_app.exe_NEW", ReadFileBytes(Fixture(L"handover_app_v2.exe")));
  servers.PutFile(L"handover.inf",
                  L"[update]\r\nnewversion=2.0.0.0\r\nlocalversion={APP}\\handover_app.exe\r\n"
                  L"[application]\r\nappupdate=1\r\nappname=handover_app.exe\r\nappparam=--second run\r\n"
                  L"appcomps=handover_app.exe_NEW\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" +
                      servers.Http(L"/files/handover_app.exe_NEW") + L"\r\n");
  String command = L"\"" + app + L"handover_app.exe\" --update " + servers.Http(L"/files/handover.inf") + L" \"" +
                   ExcludeTrailingPathDelimiter(temp) + L"\"";
  EXPECT_EQ(RunIn(command, work), 0u);
  String log = app + L"handover.log";
  ASSERT_TRUE(WaitForText(log, "started 2 --second run")) << ReadFileBytes(log) << ReadFileBytes(app + L"update.log");
  std::string lines = ReadFileBytes(log);
  EXPECT_LT(lines.find("started 1 --update"), lines.find("handed over"));
  EXPECT_LT(lines.find("handed over"), lines.find("started 2 --second run"));
  EXPECT_EQ(VersionToStr(GetFileVersion(app + L"handover_app.exe")), L"2.0.0.0");
  // The updater's own lines, in the log that the application named.
  std::string updateLog = ReadFileBytes(app + L"update.log");
  ASSERT_TRUE(WaitForText(app + L"update.log", "UPD has EXE restarted"));
  updateLog = ReadFileBytes(app + L"update.log");
  for (const char* text : {"[000] UPD v2.0.4.0 started", "[000] UPD current directory: ", "for application close",
                           "[000] Upd copying file : ", "[000] UPD restart "})
    EXPECT_NE(updateLog.find(text), std::string::npos) << text;
  EXPECT_FALSE(FileExists(HandOverFile()));
}

class UpdaterKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    Work = TestWorkFolder(L"kinds");
    App = Work + L"app\\";
    Comps = Work + L"comps\\";
    ForceDirectories(App);
    ForceDirectories(Comps);
  }
  void TearDown() override { DeleteFileW(HandOverFile().c_str()); }
  // The hand-over file names the log beside the application, as
  // "{APP}\upd.log"; the updater reads and deletes it.
  DWORD RunUpdater(const String& Args) {
    TIniFile ini(HandOverFile());
    ini.WriteString(L"CONFIG", L"LOGFILENAME", L"{APP}\\upd.log");
    ini.UpdateFile();
    return RunIn(L"\"" + Updater() + L"\" " + Args, App);
  }
  std::string Log() { return ReadFileBytes(App + L"upd.log"); }
  String Work, App, Comps;
};

TEST_F(UpdaterKinds, EachKindGoesInPlace) {
  WriteFileBytes(Comps + L"a.txt_new", "new a");
  CopyFileW(Fixture(L"notes.tx_").c_str(), (Comps + L"notes.tx_").c_str(), FALSE);
  CopyFileW(Fixture(L"files.cab").c_str(), (Comps + L"files.cab").c_str(), FALSE);
  CopyFileW(Fixture(L"notes.tx_").c_str(), (Comps + L"listed.tx_").c_str(), FALSE);
  CopyFileW(Fixture(L"zipped.cab").c_str(), (Comps + L"listed.cab").c_str(), FALSE);
  CopyFileW(Fixture(L"versioned_1_2_0_0.exe").c_str(), (Comps + L"runme.exe").c_str(), FALSE);
  WriteFileBytes(Comps + L"list.inf",
                 "[FILES]\r\nCOUNT=3\r\nFILE1=listed.tx_\r\nTARGET1={APP}\\t1\r\nFILE2=listed.cab\r\nTARGET2={APP}\\t2\r\n"
                 "FILE3=a.txt_NEW\r\nTARGET3={APP}\\..\\outside\r\n");
  // A file of the application's folder with a component's name stays.
  WriteFileBytes(App + L"files.cab", "the application's own");
  WriteFileBytes(App + L"runme.exe", "the application's own");
  EXPECT_EQ(RunUpdater(L"99999999 L null \" \" \"" + Comps + L"\" a.txt_NEW notes.tx_ files.cab list.inf runme.exe "
                                                                    L"..\\up.txt"),
            0u);
  EXPECT_EQ(ReadFileBytes(App + L"a.txt"), "new a");
  EXPECT_EQ(ReadFileBytes(App + L"notes.txt"), ReadFileBytes(Fixture(L"notes.txt.expected")));
  EXPECT_EQ(ReadFileBytes(App + L"sub\\inner.txt"), "A file in a folder of the cabinet.\r\n");
  EXPECT_EQ(ReadFileBytes(App + L"t1\\listed.txt"), ReadFileBytes(Fixture(L"notes.txt.expected")));
  EXPECT_EQ(ReadFileBytes(App + L"t2\\big.bin").size(), 256u * 400);
  // Used-up cabinets and programs go from the components folder only.
  EXPECT_FALSE(FileExists(Comps + L"files.cab"));
  EXPECT_FALSE(FileExists(Comps + L"runme.exe"));
  EXPECT_EQ(ReadFileBytes(App + L"files.cab"), "the application's own");
  EXPECT_EQ(ReadFileBytes(App + L"runme.exe"), "the application's own");
  std::string log = Log();
  for (const char* text : {"UPD v2.0.4.0 started", "Upd copying file : ", "Upd inf file: ", "upd inf 1 : listed.tx_",
                           "upd inf 2 : listed.cab", "Upd cab extract files.cab", "Upd execute runme.exe",
                           "Upd lzexpand notes.tx_", "Upd lzexpand dest. filename ", "Upd refused target ",
                           "Upd refused component ..\\up.txt"})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  // "null": nothing is started.
  EXPECT_EQ(log.find("UPD restart"), std::string::npos);
  EXPECT_EQ(log.find("UPD has EXE restarted"), std::string::npos);
  EXPECT_FALSE(FileExists(HandOverFile()));
}

TEST_F(UpdaterKinds, ListTargetsBelowThePrefixFolders) {
  WriteFileBytes(Comps + L"w.txt_new", "for the Windows folder");
  WriteFileBytes(Comps + L"t.txt_new", "for the temp folder");
  WriteFileBytes(Comps + L"e.txt_new", "escaping");
  WriteFileBytes(Comps + L"list.inf",
                 "[FILES]\r\nCOUNT=4\r\nFILE1=w.txt_NEW\r\nTARGET1={WIN}\\vantrel_list_test\r\n"
                 "FILE2=t.txt_NEW\r\nTARGET2={tmp}\\vantrel_list_test\r\n"
                 "FILE3=e.txt_NEW\r\nTARGET3={SYS}\\..\\vantrel_list_escape\r\n"
                 "FILE4=e.txt_NEW\r\nTARGET4={WIN}\\\\?\\C:\\vantrel_list_escape\r\n");
  EXPECT_EQ(RunUpdater(L"99999999 L null \" \" \"" + Comps + L"\" list.inf"), 0u);
  String windows = WindowsFolder() + L"\\vantrel_list_test\\";
  String temp = GetTempDir() + L"vantrel_list_test\\";
  EXPECT_EQ(ReadFileBytes(windows + L"w.txt"), "for the Windows folder") << Log();
  EXPECT_EQ(ReadFileBytes(temp + L"t.txt"), "for the temp folder");
  EXPECT_FALSE(FileExists(WindowsFolder() + L"\\vantrel_list_escape\\e.txt"));
  EXPECT_FALSE(FileExists(L"C:\\vantrel_list_escape\\e.txt"));
  std::string log = Log();
  size_t refused = 0;
  for (size_t p = 0; (p = log.find("Upd refused target ", p)) != std::string::npos; ++p) ++refused;
  EXPECT_EQ(refused, 2u) << log;
  for (const String& f : {windows + L"w.txt", temp + L"t.txt"}) DeleteFileW(f.c_str());
  RemoveDirectoryW(windows.c_str());
  RemoveDirectoryW(temp.c_str());
}

TEST_F(UpdaterKinds, NoProcessNumberDoesNothing) {
  WriteFileBytes(Comps + L"a.txt_new", "new a");
  EXPECT_NE(RunUpdater(L"notanumber L null \" \" \"" + Comps + L"\" a.txt_NEW"), 0u);
  EXPECT_FALSE(FileExists(App + L"a.txt"));
  EXPECT_FALSE(FileExists(App + L"upd.log"));
  EXPECT_TRUE(FileExists(HandOverFile()));
}

TEST_F(UpdaterKinds, RestartKeepsThePathWhole) {
  String tools = Work + L"my tools\\";
  ForceDirectories(tools);
  CopyFileW(Fixture(L"handover_app_v2.exe").c_str(), (tools + L"handover_app.exe").c_str(), FALSE);
  // A program of the first part of the path must not be what runs.
  CopyFileW(Fixture(L"handover_app_v1.exe").c_str(), (Work + L"my.exe").c_str(), FALSE);
  EXPECT_EQ(RunUpdater(L"99999999 X \"" + tools + L"handover_app.exe\" \" \" \"" + Comps + L"\""), 0u);
  ASSERT_TRUE(WaitForText(tools + L"handover.log", "started 2\r\n"));
  EXPECT_FALSE(FileExists(Work + L"handover.log"));
  // Logging off: only the restart line.
  std::string log = Log();
  EXPECT_EQ(log.find("UPD v2.0.4.0 started"), std::string::npos);
  EXPECT_NE(log.find("UPD has EXE restarted"), std::string::npos);
  // Parameters go along.
  EXPECT_EQ(RunUpdater(L"99999999 L \"" + tools + L"handover_app.exe\" \"-a -b\" \"" + Comps + L"\""), 0u);
  ASSERT_TRUE(WaitForText(tools + L"handover.log", "started 2 -a -b"));
  EXPECT_NE(Log().find("UPD restart " + WideToAnsi(tools) + "handover_app.exe -a -b"), std::string::npos);
}

TEST_F(UpdaterKinds, TwoRunsOverOneComponentsFolder) {
  // The first run puts the component in place and removes it from the
  // components folder.
  WriteFileBytes(Comps + L"a.txt_new", "version 2");
  const String args = L"99999999 L null \" \" \"" + Comps + L"\" a.txt_NEW";
  EXPECT_EQ(RunUpdater(args), 0u);
  EXPECT_EQ(ReadFileBytes(App + L"a.txt"), "version 2");
  EXPECT_FALSE(FileExists(Comps + L"a.txt_new"));
  // A later version is installed meanwhile; a second run that names the
  // component again finds nothing stale to put over it.
  WriteFileBytes(App + L"a.txt", "version 3");
  EXPECT_EQ(RunUpdater(args), 0u);
  EXPECT_EQ(ReadFileBytes(App + L"a.txt"), "version 3");
}

TEST_F(UpdaterKinds, ListPrefixesExpandAsTheComponentsOrAreRefused) {
  const String dir = L"vantrel_updater_prefix";
  struct Case {
    const wchar_t* Prefix;
    String Folder;
  };
  const Case cases[] = {{L"DOC", UserFolder(TUserFolder::ufDocuments)},
                        {L"LAD", UserFolder(TUserFolder::ufLocalAppData)},
                        {L"APPDATA", UserFolder(TUserFolder::ufCommonAppData)}};
  std::string list = "[FILES]\r\nCOUNT=4\r\n";
  int n = 0;
  for (const Case& c : cases) {
    ASSERT_FALSE(c.Folder.empty());
    String name = String(c.Prefix) + L".txt";
    WriteFileBytes(Comps + name + L"_new", WideToAnsi(c.Prefix));
    ++n;
    list += "FILE" + std::to_string(n) + "=" + WideToAnsi(name) + "_NEW\r\nTARGET" + std::to_string(n) + "={" +
            WideToAnsi(c.Prefix) + "}\\" + WideToAnsi(dir) + "\r\n";
  }
  WriteFileBytes(Comps + L"u.txt_new", "unknown");
  list += "FILE4=u.txt_NEW\r\nTARGET4={NOSUCH}\\" + WideToAnsi(dir) + "\r\n";
  WriteFileBytes(Comps + L"list.inf", list);
  EXPECT_EQ(RunUpdater(L"99999999 L null \" \" \"" + Comps + L"\" list.inf"), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.Prefix));
    String folder = c.Folder + L"\\" + dir + L"\\";
    EXPECT_EQ(ReadFileBytes(folder + c.Prefix + L".txt"), WideToAnsi(c.Prefix)) << Log();
    DeleteFileW((folder + c.Prefix + L".txt").c_str());
    RemoveDirectoryW(folder.c_str());
  }
  // No folder is made of a prefix.
  EXPECT_FALSE(DirectoryExists(App + L"{NOSUCH}"));
  EXPECT_FALSE(DirectoryExists(App + L"{DOC}"));
  EXPECT_FALSE(FileExists(App + L"u.txt"));
  EXPECT_NE(Log().find("Upd refused target "), std::string::npos) << Log();
}

TEST_F(UpdaterKinds, FailedComponentsAreLoggedAndLeaveTheProgram) {
  // A patch on which the patcher breaks off after writing a part; a
  // program that ends with exit code 2 (the tests' patcher without
  // arguments); a compressed file cut in half.
  WriteFileBytes(App + L"prog.exe", "the old program");
  CopyFileW(Fixture(L"patcher.exe").c_str(), (Comps + L"patcher.exe").c_str(), FALSE);
  CopyFileW(Fixture(L"half.pat").c_str(), (Comps + L"prog.pat").c_str(), FALSE);
  CopyFileW(Fixture(L"patcher.exe").c_str(), (Comps + L"failing.exe").c_str(), FALSE);
  std::string lz = ReadFileBytes(Fixture(L"notes.tx_"));
  WriteFileBytes(App + L"notes.txt", "the old notes");
  WriteFileBytes(Comps + L"notes.tx_", lz.substr(0, lz.size() / 2));
  EXPECT_EQ(RunUpdater(L"99999999 L null \" \" \"" + Comps + L"\" prog.pat failing.exe notes.tx_"), 0u);
  EXPECT_EQ(ReadFileBytes(App + L"prog.exe"), "the old program");
  EXPECT_EQ(ReadFileBytes(App + L"notes.txt"), "the old notes");
  std::string log = Log();
  for (const char* text : {"Upd patch failed prog.pat ", "(exit code 5)", "Upd execute failed failing.exe (exit code 2)",
                           "Upd lzexpand failed notes.tx_"})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  // The program ran and goes; what did not go in place stays, logged.
  EXPECT_FALSE(FileExists(Comps + L"failing.exe"));
  for (const wchar_t* name : {L"prog.pat", L"notes.tx_"}) EXPECT_TRUE(FileExists(Comps + name));
  EXPECT_EQ(TempFilesIn(App), 0);
}

TEST_F(UpdaterKinds, ListGoesOnceEveryEntryIsInPlace) {
  // One list whose entries all go in place, one with an entry that fails
  // (a compressed file cut in half), one that is not there.
  WriteFileBytes(Comps + L"a.txt_new", "new a");
  WriteFileBytes(Comps + L"b.txt_new", "new b");
  std::string lz = ReadFileBytes(Fixture(L"notes.tx_"));
  WriteFileBytes(Comps + L"cut.tx_", lz.substr(0, lz.size() / 2));
  WriteFileBytes(Comps + L"whole.inf", "[FILES]\r\nCOUNT=1\r\nFILE1=a.txt_NEW\r\nTARGET1={APP}\\t1\r\n");
  WriteFileBytes(Comps + L"broken.inf",
                 "[FILES]\r\nCOUNT=2\r\nFILE1=b.txt_NEW\r\nTARGET1={APP}\\t2\r\n"
                 "FILE2=cut.tx_\r\nTARGET2={APP}\\t2\r\n");
  EXPECT_EQ(RunUpdater(L"99999999 L null \" \" \"" + Comps + L"\" whole.inf broken.inf missing.inf"), 0u);
  EXPECT_EQ(ReadFileBytes(App + L"t1\\a.txt"), "new a") << Log();
  EXPECT_EQ(ReadFileBytes(App + L"t2\\b.txt"), "new b");
  EXPECT_FALSE(FileExists(Comps + L"whole.inf"));
  EXPECT_FALSE(FileExists(Comps + L"b.txt_new"));
  for (const wchar_t* name : {L"broken.inf", L"cut.tx_"}) EXPECT_TRUE(FileExists(Comps + name)) << WideToAnsi(name);
  std::string log = Log();
  for (const char* text : {"Upd lzexpand failed cut.tx_", "Upd inf failed missing.inf"})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
}

TEST_F(UpdaterKinds, ProgramThatCannotStartStays) {
  // Not a program at all; beside it one that runs and ends with exit code
  // 2 (the tests' patcher without arguments), which goes all the same.
  WriteFileBytes(Comps + L"broken.exe", "no program at all");
  CopyFileW(Fixture(L"patcher.exe").c_str(), (Comps + L"failing.exe").c_str(), FALSE);
  EXPECT_EQ(RunUpdater(L"99999999 L null \" \" \"" + Comps + L"\" broken.exe failing.exe"), 0u);
  std::string log = Log();
  for (const char* text : {"Upd execute broken.exe", "Upd execute failed broken.exe (not started, error ",
                           "Upd execute failed failing.exe (exit code 2)"})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  EXPECT_TRUE(FileExists(Comps + L"broken.exe"));
  EXPECT_FALSE(FileExists(Comps + L"failing.exe"));
}

TEST_F(UpdaterKinds, LeftoversOfAnEarlierRunGo) {
  // An old file that an earlier run put aside while a program still ran
  // from it: once the program has ended, the updater removes it.
  String left = LeaveRunningProgram(App);
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(RunUpdater(L"99999999 L null \" \" \"" + Comps + L"\""), 0u);
  EXPECT_EQ(TempFilesIn(App), 0);
  ForgetPendingDeletion(left);
}

TEST_F(UpdaterKinds, ListLinesBeyondItsFoldersDeleteNothing) {
  // The list lies in the user's own folder, where any program of the user
  // writes; the updater runs with administrator rights. Beside genuine
  // leftovers (in a folder that a cabinet stores below the application's
  // folder, and in the components folder), lines that someone else wrote
  // aim at files the updater must leave.
  String other = Work + L"other\\";
  ForceDirectories(App + L"sub");
  ForceDirectories(other);
  String cabinetLeft = NewLeftoverFile(App + L"sub\\"), componentLeft = NewTempFile(Comps);
  String outside = NewTempFile(other), keep = App + L"keep.txt";
  for (const String& f : {cabinetLeft, componentLeft, outside}) WriteFileBytes(f, "left");
  WriteFileBytes(keep, "the application's own");
  ASSERT_TRUE(MakeFolderLink(App + L"link", other)) << "no folder link can be made here";
  const String name = ExtractFileName(outside);
  std::string list;
  for (const String& line : {cabinetLeft, componentLeft, outside, keep + String(1, L'\0') + L"\\" + name,
                             App + L"..\\other\\" + name, App + L"link\\" + name}) {
    list += LeftoverLine(line);
    ASSERT_FALSE(LeftoverLine(line).empty()) << WideToAnsi(line);
  }
  WriteFileBytes(LeftoverRecord(), list);
  EXPECT_EQ(RunUpdater(L"99999999 L null \" \" \"" + Comps + L"\""), 0u);
  EXPECT_FALSE(FileExists(cabinetLeft));
  EXPECT_FALSE(FileExists(componentLeft));
  EXPECT_EQ(ReadFileBytes(outside), "left");
  EXPECT_EQ(ReadFileBytes(keep), "the application's own");
  // It never writes the list.
  EXPECT_EQ(ReadFileBytes(LeftoverRecord()), list);
  DeleteFileW(LeftoverRecord().c_str());
}

TEST_F(UpdaterKinds, AComponentsFolderReachedByALinkLetsNoLineDeleteThroughIt) {
  // The components folder (a temp folder any program of the user can
  // replace) is a link to another folder: a temp-named file there stays,
  // while a genuine leftover of the application's folder goes.
  String other = Work + L"elsewhere\\", linked = Work + L"linkedcomps";
  ForceDirectories(other);
  ASSERT_TRUE(MakeFolderLink(linked, other)) << "no folder link can be made here";
  String outside = NewTempFile(other), genuine = NewTempFile(App);
  for (const String& f : {outside, genuine}) WriteFileBytes(f, "left");
  std::string list = LeftoverLine(linked + L"\\" + ExtractFileName(outside)) + LeftoverLine(genuine);
  WriteFileBytes(LeftoverRecord(), list);
  EXPECT_EQ(RunUpdater(L"99999999 L null \" \" \"" + linked + L"\\\""), 0u);
  EXPECT_EQ(ReadFileBytes(outside), "left");
  EXPECT_FALSE(FileExists(genuine));
  RemoveFolderLink(linked);
  DeleteFileW(LeftoverRecord().c_str());
}

TEST_F(UpdaterKinds, RestartThatDoesNotStartIsLoggedSo) {
  EXPECT_EQ(RunUpdater(L"99999999 X \"" + Work + L"missing.exe\" \" \" \"" + Comps + L"\""), 0u);
  std::string log = Log();
  EXPECT_NE(log.find("UPD restart failed "), std::string::npos) << log;
  EXPECT_EQ(log.find("UPD has EXE restarted"), std::string::npos) << log;
}

// The updater's log. It runs with administrator rights and takes the log's
// name from the hand-over file in the user's Documents folder, which any
// program of the user can write, and it writes at least its restart line
// whether logging is on or off.
class UpdaterLog : public UpdaterKinds {
 protected:
  void SetUp() override {
    UpdaterKinds::SetUp();
    Documents = UserFolder(TUserFolder::ufDocuments) + L"\\";
    Other = Work + L"other\\";
    Victim = Other + L"victim.log";
    ForceDirectories(Other);
    WriteFileBytes(Victim, "precious\r\n");
    // A link left by an earlier run goes itself, never what it leads to.
    RemoveDocumentsFiles();
  }
  void TearDown() override {
    RemoveDocumentsFiles();
    for (const String& link : Links) RemoveFileLink(link);
    UpdaterKinds::TearDown();
  }
  void RemoveDocumentsFiles() {
    for (const String& name : {String(L"WUPDATE.LOG"), String(L"WUPDATE.INI")})
      if (GetFileAttributesW((Documents + name).c_str()) != INVALID_FILE_ATTRIBUTES) RemoveFileLink(Documents + name);
  }
  // Runs the updater with Bytes as the hand-over file ("" for none),
  // logging, restarting nothing.
  DWORD RunWith(const std::string& Bytes) {
    if (!Bytes.empty()) WriteFileBytes(HandOverFile(), Bytes);
    return RunIn(L"\"" + Updater() + L"\" 99999999 L null \" \" \"" + Comps + L"\"", App);
  }
  // The hand-over file as the component writes it.
  static std::string HandOver(const String& LogName) {
    return "[CONFIG]\r\nLOGFILENAME=" + WideToAnsi(LogName) + "\r\n";
  }
  String DocumentsLog() const { return Documents + L"WUPDATE.LOG"; }
  // The file link Link to Target, removed at the end of the test.
  bool FileLink(const String& Link, const String& Target) {
    Links.push_back(Link);
    return MakeFileLink(Link, Target);
  }
  String Documents, Other, Victim;
  std::vector<String> Links;
};

TEST_F(UpdaterLog, CraftedNamesLogToTheDocumentsFolderAlone) {
  struct Case {
    String Name;       // LOGFILENAME
    String MustStay;   // a file or folder that must not come to be
  };
  const Case cases[] = {
      {Victim, L""},                                        // a file of an unrelated folder
      {App + L"..\\other\\made1.log", Other + L"made1.log"},  // ".." from the application's folder
      {L"{APP}\\..\\other\\made2.log", Other + L"made2.log"},
      {L"..\\other\\made3.log", Other + L"made3.log"},        // relative, upwards
      {Work + L"missing\\deep\\made4.log", Work + L"missing"},  // a folder that does not exist
      {L"{APP}\\missing\\made5.log", App + L"missing"},     // the same below the application's folder
      {L"\\\\?\\" + Other + L"made6.log", Other + L"made6.log"},
      {Victim + L":stream", L""},                           // a stream of another file
      {L"CON", L""},                                        // a device
      {String(L"vantrel\x01.log"), Documents + L"vantrel\x01.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.Name));
    DeleteFileW(DocumentsLog().c_str());
    EXPECT_EQ(RunWith(HandOver(c.Name)), 0u);
    EXPECT_EQ(ReadFileBytes(Victim), "precious\r\n");
    if (!c.MustStay.empty()) {
      EXPECT_EQ(GetFileAttributesW(c.MustStay.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(NamesIn(Other), std::vector<String>{L"victim.log"});
    // The log went to the default file in the Documents folder.
    EXPECT_NE(ReadFileBytes(DocumentsLog()).find("[000] UPD v2.0.4.0 started"), std::string::npos);
    EXPECT_FALSE(FileExists(HandOverFile()));
  }
}

TEST_F(UpdaterLog, LegitimateNamesLogWhereTheyDid) {
  ForceDirectories(App + L"logs");
  const struct {
    String Name, File;
  } cases[] = {
      {L"WUPDATE.LOG", Documents + L"WUPDATE.LOG"},
      {L"vantrel_updater_bare.log", Documents + L"vantrel_updater_bare.log"},
      {Documents + L"vantrel_updater_full.log", Documents + L"vantrel_updater_full.log"},
      {L"{APP}\\upd_app.log", App + L"upd_app.log"},
      {L"{app}logs\\\\upd_sub.log", App + L"logs\\upd_sub.log"},
      {App + L"upd_full.log", App + L"upd_full.log"},
      {L"logs\\upd_relative.log", App + L"logs\\upd_relative.log"},
      {L"{APP}/logs/upd_slashes.log", App + L"logs\\upd_slashes.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.Name));
    // Appended to, not replaced.
    WriteFileBytes(c.File, "earlier line\r\n");
    WriteFileBytes(HandOverFile(), HandOver(c.Name));
    EXPECT_EQ(RunIn(L"\"" + Updater() + L"\" 99999999 L \"" + Work + L"missing.exe\" \" \" \"" + Comps + L"\"", App),
              0u);
    std::string log = ReadFileBytes(c.File);
    EXPECT_EQ(log.find("earlier line\r\n"), 0u) << log;
    EXPECT_NE(log.find("[000] UPD v2.0.4.0 started"), std::string::npos) << log;
    EXPECT_NE(log.find("[000] UPD restart failed "), std::string::npos) << log;
    EXPECT_FALSE(FileExists(HandOverFile()));
    if (StartsText(Documents, c.File)) DeleteFileW(c.File.c_str());
  }
}

TEST_F(UpdaterLog, LinksAtTheLogLeadToNoOtherFile) {
  // The default log in the Documents folder is a link to another file.
  ASSERT_TRUE(FileLink(DocumentsLog(), Victim)) << "no file link can be made here";
  EXPECT_EQ(RunWith(""), 0u);
  EXPECT_EQ(ReadFileBytes(Victim), "precious\r\n");
  // A link at a name below the application's folder, and a folder link on
  // the way there, to a file that is and one that is not.
  ASSERT_TRUE(FileLink(App + L"linked.log", Victim));
  ASSERT_TRUE(MakeFolderLink(App + L"linked", Other)) << "no folder link can be made here";
  for (const String& name : {String(L"{APP}\\linked.log"), String(L"{APP}\\linked\\victim.log"),
                             String(L"{APP}\\linked\\new.log")}) {
    SCOPED_TRACE(WideToAnsi(name));
    EXPECT_EQ(RunWith(HandOver(name)), 0u);
    EXPECT_EQ(ReadFileBytes(Victim), "precious\r\n");
    EXPECT_EQ(NamesIn(Other), std::vector<String>{L"victim.log"});
    EXPECT_FALSE(FileExists(HandOverFile()));
  }
  RemoveFolderLink(App + L"linked");
}

TEST_F(UpdaterLog, HandOverIsReadOnlyWhenItIsASmallFileOfItsOwn) {
  // Beyond 64 KiB: not read at all.
  DeleteFileW((Documents + L"vantrel_beyond.log").c_str());
  std::string big = "[CONFIG]\r\n;" + std::string(70 * 1024, 'x') + "\r\nLOGFILENAME=vantrel_beyond.log\r\n";
  EXPECT_EQ(RunWith(big), 0u);
  EXPECT_FALSE(FileExists(Documents + L"vantrel_beyond.log"));
  EXPECT_NE(ReadFileBytes(DocumentsLog()).find("[000] UPD v2.0.4.0 started"), std::string::npos);
  EXPECT_FALSE(FileExists(HandOverFile()));
  // A link to another file: neither read nor what it leads to deleted.
  String elsewhere = Other + L"handover.ini";
  WriteFileBytes(elsewhere, HandOver(L"vantrel_linked.log"));
  ASSERT_TRUE(FileLink(HandOverFile(), elsewhere)) << "no file link can be made here";
  EXPECT_EQ(RunWith(""), 0u);
  EXPECT_EQ(ReadFileBytes(elsewhere), HandOver(L"vantrel_linked.log"));
  EXPECT_FALSE(FileExists(Documents + L"vantrel_linked.log"));
  DeleteFileW((Documents + L"vantrel_linked.log").c_str());
}

TEST(UpdaterArguments, QuotesAndBackslashes) {
  std::vector<String> args =
      SplitUpdaterArguments(L"\"C:\\t\\wusetup.exe\" 12 L \"C:\\a b\\x.exe\" \" \" \"C:\\t\\\" n1  n2");
  std::vector<String> expected{L"C:\\t\\wusetup.exe", L"12", L"L", L"C:\\a b\\x.exe", L" ", L"C:\\t\\", L"n1", L"n2"};
  EXPECT_EQ(args, expected);
}

// The starts of the updater that these tests make: a start that the
// platform fails once is made again; one that fails for good, and an
// updater that does not end, are told as such (and the updater ended).
class UpdaterStarts : public UpdaterKinds {
 protected:
  // Fails the next Failures starts of a program by this test program.
  static BOOL WINAPI FailingStart(LPCWSTR Application, LPWSTR CommandLine, LPSECURITY_ATTRIBUTES Process,
                                  LPSECURITY_ATTRIBUTES Thread, BOOL Inherit, DWORD Flags, LPVOID Environment,
                                  LPCWSTR Folder, LPSTARTUPINFOW Startup, LPPROCESS_INFORMATION Info) {
    ++Starts;
    if (Failures > 0) {
      --Failures;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    return Original(Application, CommandLine, Process, Thread, Inherit, Flags, Environment, Folder, Startup, Info);
  }
  // The updaters that this test program started and that still run.
  static int RunningUpdaters() {
    int n = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{sizeof entry};
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
      if (entry.th32ParentProcessID == GetCurrentProcessId() && SameText(entry.szExeFile, L"wusetup.exe")) ++n;
    CloseHandle(snapshot);
    return n;
  }
  static inline int Failures = 0, Starts = 0;
  static inline decltype(&CreateProcessW) Original = nullptr;
};

TEST_F(UpdaterStarts, AStartThePlatformFailsOnceIsMadeAgain) {
  TImportHook hook("kernel32.dll", "CreateProcessW", reinterpret_cast<void*>(&FailingStart));
  ASSERT_TRUE(hook.Installed());
  Original = reinterpret_cast<decltype(Original)>(hook.Original());
  Failures = 1;
  Starts = 0;
  WriteFileBytes(Comps + L"a.txt_new", "new a");
  EXPECT_EQ(RunUpdater(L"99999999 L null \" \" \"" + Comps + L"\" a.txt_NEW"), 0u);
  EXPECT_EQ(Starts, 2);
  EXPECT_EQ(ReadFileBytes(App + L"a.txt"), "new a");
  EXPECT_NE(Log().find("UPD v2.0.4.0 started"), std::string::npos);
}

TEST_F(UpdaterStarts, AFailedStartAndATimeOutAreToldAsSuch) {
  {
    TImportHook hook("kernel32.dll", "CreateProcessW", reinterpret_cast<void*>(&FailingStart));
    ASSERT_TRUE(hook.Installed());
    Original = reinterpret_cast<decltype(Original)>(hook.Original());
    Failures = 2;
    Starts = 0;
    DWORD code = 0;
    EXPECT_NONFATAL_FAILURE(code = RunIn(L"\"" + Updater() + L"\" 99999999 L null \" \" \"" + Comps + L"\"", App),
                            "could not start (twice)");
    EXPECT_EQ(code, kNoEnd);
    EXPECT_EQ(Starts, 2);
  }
  // An updater that waits for a program that goes on running (this one).
  const String waiting = L"\"" + Updater() + L"\" " + IntToStr(static_cast<int>(GetCurrentProcessId())) +
                         L" L null \" \" \"" + Comps + L"\"";
  DWORD code = 0;
  EXPECT_NONFATAL_FAILURE(code = RunIn(waiting, App, 2000), "still running after 2000 ms, ended");
  EXPECT_EQ(code, kNoEnd);
  EXPECT_EQ(RunningUpdaters(), 0);
}

// A program of the host (the test servers, a shell) has no process under
// wine, and the thread handle wine leaves for it is none: the start gives
// neither, so that the caller's closing closes no other handle of this
// process.
// (The stack below is filled first, so that what wine leaves there is not
// a null by chance.)
[[gnu::noinline]] void FillStackBelow() {
  volatile unsigned char fill[128 * 1024];
  for (size_t i = 0; i < sizeof fill; ++i) fill[i] = 0x1e;
}

TEST(ProgramStarts, AProgramOfTheHostGivesNoHandleToClose) {
  PROCESS_INFORMATION pi;
  FillStackBelow();
  ASSERT_TRUE(StartProgram(L"/bin/true", pi));
  EXPECT_EQ(pi.hProcess, nullptr);
  EXPECT_EQ(pi.hThread, nullptr);
}

}  // namespace

// The Documents folder comes from the user's registry, which any program of
// the user can point anywhere, and can be made a link while the updater
// runs. With its administrator rights the updater takes it only where it
// truly lies inside the user's profile.
class UpdaterDocuments : public UpdaterLog {
 protected:
  void TearDown() override {
    SetEnvironmentVariableW(L"VANTREL_SWAP_FOLDER", nullptr);
    SetEnvironmentVariableW(L"VANTREL_SWAP_LINK_TO", nullptr);
    UpdaterLog::TearDown();
  }
  // Points the user's Documents folder at Folder.
  void PointDocuments(const String& Folder) {
    ASSERT_TRUE(Pointed.PointAt(Folder));
    ASSERT_TRUE(SameText(IncludeTrailingPathDelimiter(UserFolder(TUserFolder::ufDocuments)), Folder))
        << "the Documents folder does not follow the registry here";
  }
  // Runs the updater, logging, restarting nothing.
  DWORD Run(const String& Components = L"") {
    return RunIn(L"\"" + Updater() + L"\" 99999999 L null \" \" \"" + Comps + L"\"" + Components, App);
  }
  TPointedShellFolder Pointed{L"Personal"};
};

TEST_F(UpdaterDocuments, PointedAtAFolderOfTheProfileItTakesOnlyALogName) {
  // Pointed elsewhere in the profile, the Documents folder holds only a log
  // (a text file) by its bare name.
  String docs = ProfileTestFolder(L"docs_names");
  PointDocuments(docs);
  for (const String& name : {String(L"winmm.dll"), String(L"Vantrel.exe"), String(L"notes")}) {
    SCOPED_TRACE(WideToAnsi(name));
    WriteFileBytes(docs + L"WUPDATE.INI", HandOver(name));
    EXPECT_EQ(Run(), 0u);
    EXPECT_FALSE(FileExists(docs + name));
    EXPECT_NE(ReadFileBytes(docs + L"WUPDATE.LOG").find("[000] UPD v2.0.4.0 started"), std::string::npos);
    EXPECT_FALSE(FileExists(docs + L"WUPDATE.INI"));
  }
  RemoveTree(ExcludeTrailingPathDelimiter(docs));
}

TEST_F(UpdaterDocuments, OutsideTheProfileItIsNotTakenAndTheLogGoesBesideTheProgram) {
  // Another program's folder below the common application data folder,
  // which every user can write to, with that program's log; a hand-over
  // file there names it.
  const String shared = UserFolder(TUserFolder::ufCommonAppData) + L"\\vantrel_other_program\\";
  const std::string others = "another program's line\r\n";
  RemoveTree(ExcludeTrailingPathDelimiter(shared));
  ForceDirectories(shared);
  // A folder of the profile that is a link there, made before the updater
  // starts.
  String link = ProfileTestFolder(L"docs_link");
  RemoveTree(ExcludeTrailingPathDelimiter(link));
  ASSERT_TRUE(MakeFolderLink(ExcludeTrailingPathDelimiter(link), shared)) << "no folder link can be made here";
  const struct {
    const char* What;
    String Documents;
  } cases[] = {{"pointed there by the registry", shared}, {"a link in the profile that leads there", link}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    PointDocuments(c.Documents);
    WriteFileBytes(shared + L"other.log", others);
    WriteFileBytes(shared + L"WUPDATE.INI", HandOver(L"other.log"));
    DeleteFileW((App + L"WUPDATE.LOG").c_str());
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(ReadFileBytes(shared + L"other.log"), others);
    // The folder is not taken at all: the hand-over there is neither read
    // nor deleted, and the log goes beside the program.
    std::vector<String> names = NamesIn(shared);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<String>{L"WUPDATE.INI", L"other.log"}));
    EXPECT_NE(ReadFileBytes(App + L"WUPDATE.LOG").find("[000] UPD v2.0.4.0 started"), std::string::npos);
  }
  RemoveFolderLink(ExcludeTrailingPathDelimiter(link));
  RemoveTree(ExcludeTrailingPathDelimiter(shared));
}

TEST_F(UpdaterDocuments, MadeALinkDuringTheRunItGetsNoLaterLine) {
  String docs = ProfileTestFolder(L"swap_docs");
  String moved = ExcludeTrailingPathDelimiter(docs) + L".moved\\";
  RemoveTree(ExcludeTrailingPathDelimiter(moved));
  PointDocuments(docs);
  WriteFileBytes(docs + L"WUPDATE.INI", HandOver(L"vantrel_swap.log"));
  // A component that the updater runs moves the folder aside and leaves a
  // link to another folder in its place.
  ASSERT_TRUE(CopyFileW(Fixture(L"folder_swap.exe").c_str(), (Comps + L"swap.exe").c_str(), FALSE));
  SetEnvironmentVariableW(L"VANTREL_SWAP_FOLDER", docs.c_str());
  SetEnvironmentVariableW(L"VANTREL_SWAP_LINK_TO", Other.c_str());
  EXPECT_EQ(RunIn(L"\"" + Updater() + L"\" 99999999 L \"" + Work + L"missing.exe\" \" \" \"" + Comps + L"\" swap.exe",
                  App),
            0u);
  ASSERT_TRUE(DirectoryExists(moved)) << "the component did not run";
  bool linked = RemoveFolderLink(ExcludeTrailingPathDelimiter(docs));
  EXPECT_TRUE(linked) << "the component made no link";
  // The lines before the move went into the folder fixed at the hand-over;
  // none after it went anywhere: the link's folder got no file.
  std::string log = ReadFileBytes(moved + L"vantrel_swap.log");
  EXPECT_NE(log.find("[000] Upd execute swap.exe"), std::string::npos) << log;
  EXPECT_EQ(log.find("UPD restart"), std::string::npos) << log;
  EXPECT_EQ(NamesIn(Other), std::vector<String>{L"victim.log"});
  EXPECT_EQ(ReadFileBytes(Victim), "precious\r\n");
  RemoveTree(ExcludeTrailingPathDelimiter(moved));
}
