// The update's rules that need no server: versions and checksums, URL
// texts, path prefixes and path rules, the memory INI, status texts and the
// log, cabinets, LZ files and the wizard's texts.
#include <gtest/gtest.h>

#include "base/FileUtils.h"
#include "base/FormatSettings.h"
#include "base/Lists.h"
#include "base/MemIniFile.h"
#include "tests/support/FileLinks.h"
#include "tests/update/UpdateServers.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/NetUpdateWizardLanguage.h"
#include "update/UpdateStatus.h"
#include "update/VersionCheck.h"
#include "update/common/Cabinet.h"
#include "update/common/FileReplace.h"
#include "update/common/Leftovers.h"
#include "update/common/LzExpand.h"
#include "update/common/UpdateLog.h"
#include "update/common/UpdatePaths.h"
#include "update/common/UserProfile.h"

namespace {

TEST(UpdateVersion, ParseVersionTexts) {
  struct Case {
    const wchar_t* Text;
    int32_t MS, LS;
  };
  const Case cases[] = {
      {L"1.2.3.4", 0x00010002, 0x00030004},
      {L"1,2,3,4", 0x00010002, 0x00030004},
      {L"1.2", 0x00010002, 0},
      {L"1.2.3", 0x00010002, 0x00030000},
      {L"7", 0x00070000, 0},
      {L"x", -1, -1},
      {L"", -1, -1},
      // A fourth part that is no number leaves no build word.
      {L"1.2.3.x", 0x00010002, -1},
      // Commas win over points.
      {L"1,2.5,3", 0x00010002, 0x00030000},
      // A first part that is no number: the rest is the second part.
      {L"1a.2.3.4", 0x00010002, 0},
      // A second part that is no number: the rest is the third.
      {L"1.2b.3.4", 0x00010002, 0x00030000},
      {L"$10.0x1F", 0x0010001F, 0},
      {L" 3.4", 0x00030004, 0},
      // Only the low 16 bits of each part count.
      {L"65537.1", 0x00010001, 0},
      {L"40000.0.0.0", static_cast<int32_t>(0x9C400000u), 0},
  };
  for (const Case& c : cases) {
    TVersionWords w = ParseVersion(c.Text);
    EXPECT_EQ(w.MS, c.MS) << WideToAnsi(c.Text);
    EXPECT_EQ(w.LS, c.LS) << WideToAnsi(c.Text);
  }
  EXPECT_EQ(VersionToStr(ParseVersion(L"1.2.3.4")), L"1.2.3.4");
  EXPECT_EQ(VersionToStr(TVersionWords{}), L"65535.65535.65535.65535");
}

TEST(UpdateVersion, ChecksumsOfAFile) {
  String work = TestWorkFolder(L"sums");
  WriteFileBytes(work + L"abc", "abc");
  WriteFileBytes(work + L"empty", "");
  EXPECT_EQ(FileByteSum(work + L"abc"), 293);
  EXPECT_EQ(static_cast<uint32_t>(FileChecksum(work + L"abc")), 0x6C8D9D41u);
  EXPECT_EQ(FileSizeOf(work + L"abc"), 3);
  EXPECT_EQ(FileByteSum(work + L"empty"), -1);
  EXPECT_EQ(FileChecksum(work + L"empty"), 0);
  bool opened = true;
  EXPECT_EQ(FileByteSum(work + L"missing", &opened), -1);
  EXPECT_FALSE(opened);
  EXPECT_EQ(FileChecksum(work + L"missing", &opened), 0);
  EXPECT_FALSE(opened);
  // A file larger than one block adds up across blocks.
  std::string big(10000, '\x01');
  WriteFileBytes(work + L"big", big);
  EXPECT_EQ(FileByteSum(work + L"big"), 10000 - 1);
}

TEST(UpdateVersion, FileVersionOfAProgram) {
  TVersionWords w = GetFileVersion(Fixture(L"versioned_1_2_0_0.exe"));
  EXPECT_EQ(VersionToStr(w), L"1.2.0.0");
  EXPECT_FALSE(GetFileVersion(Fixture(L"patcher.exe")).Valid());
  EXPECT_FALSE(GetFileVersion(Fixture(L"missing.exe")).Valid());
}

class Compare : public ::testing::Test {
 protected:
  void SetUp() override {
    U = new TNetUpdate(nullptr);
    Status = std::make_unique<TStatusRecorder>(U);
    Work = TestWorkFolder(L"compare");
  }
  void TearDown() override { U->Free(); }
  bool Newer(String NewVersion, String Local, int Size = 0, int Checksum = -1) {
    return U->CompareVersions(NewVersion, Local, Size, Checksum);
  }
  TNetUpdate* U = nullptr;
  std::unique_ptr<TStatusRecorder> Status;
  String Work;
};

TEST_F(Compare, VersionCriterion) {
  String v12 = Fixture(L"versioned_1_2_0_0.exe");
  EXPECT_FALSE(Newer(L"1.2", v12));
  EXPECT_TRUE(Newer(L"1.2.0.1", v12));
  EXPECT_TRUE(Newer(L"1,3", v12));
  EXPECT_FALSE(Newer(L"1.1.9.9", v12));
  // No version information: not newer while only updating, newer always.
  String none = Fixture(L"patcher.exe");
  EXPECT_FALSE(Newer(L"9.0", none));
  U->SetVersionCheck(TNetUpdateVersionCheck::vcAlways);
  EXPECT_TRUE(Newer(L"9.0", none));
  // A major part of 32768 or more counts as negative.
  EXPECT_FALSE(Newer(L"40000.0", v12));
  // The texts come back in version form.
  String nv = L"1,2,0,1", lv = v12;
  EXPECT_TRUE(U->CompareVersions(nv, lv, 0, -1));
  EXPECT_EQ(nv, L"1.2.0.1");
  EXPECT_EQ(lv, L"1.2.0.0");
  EXPECT_TRUE(Status->Has(L"Version check : Version compare of " + v12 + L":1.2.0.0 with 1,2,0,1:1.2.0.1", 3, 0));
}

TEST_F(Compare, MissingFilesAndNoCriterion) {
  EXPECT_TRUE(Newer(L"", Work + L"x"));  // no criterion
  EXPECT_TRUE(Newer(L"1.0", L""));       // no local file named
  EXPECT_FALSE(Newer(L"1.0", Work + L"missing.exe"));
  U->SetVersionCheck(TNetUpdateVersionCheck::vcAlways);
  EXPECT_TRUE(Newer(L"1.0", Work + L"missing.exe"));
  EXPECT_TRUE(Status->Has(L"Check versions", 3, 0));
}

TEST_F(Compare, ChecksumAndSizeCriteria) {
  WriteFileBytes(Work + L"abc", "abc");
  EXPECT_FALSE(Newer(L"", Work + L"abc", 0, 293));
  EXPECT_TRUE(Newer(L"", Work + L"abc", 0, 294));
  EXPECT_TRUE(Status->Has(L"Version check : Checksum compare of " + Work + L"abc:293:294", 3, 0));
  U->SetUseCRC32(true);
  EXPECT_FALSE(Newer(L"", Work + L"abc", 0, 0x6C8D9D41));
  // An empty file's CRC variant is 0, which counts as equal.
  WriteFileBytes(Work + L"empty", "");
  EXPECT_FALSE(Newer(L"", Work + L"empty", 0, 12345));
  U->SetUseCRC32(false);
  EXPECT_FALSE(Newer(L"", Work + L"abc", 3));
  EXPECT_TRUE(Newer(L"", Work + L"abc", 4));
  // A local file of size 0: nothing new while only updating.
  EXPECT_FALSE(Newer(L"", Work + L"empty", 10));
  U->SetVersionCheck(TNetUpdateVersionCheck::vcAlways);
  EXPECT_TRUE(Newer(L"", Work + L"empty", 10));
}

TEST_F(Compare, LockedFileIsNeverUpToDate) {
  WriteFileBytes(Work + L"locked", "abc");
  HANDLE lock = CreateFileW((Work + L"locked").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  U->SetUseCRC32(true);
  EXPECT_TRUE(Newer(L"", Work + L"locked", 0, 0));
  U->SetUseCRC32(false);
  EXPECT_TRUE(Newer(L"", Work + L"locked", 0, 293));
  EXPECT_TRUE(Newer(L"", Work + L"locked", 3));
  CloseHandle(lock);
  EXPECT_FALSE(Newer(L"", Work + L"locked", 3));
}

TEST(UpdateUrls, Texts) {
  TNetUpdate* u = new TNetUpdate(nullptr);
  EXPECT_EQ(u->URLtoFile(L"http://host/dir/file.exe"), L"file.exe");
  EXPECT_EQ(u->URLtoFile(L"http://host/get?name.bin"), L"name.bin");
  EXPECT_EQ(u->URLtoFile(L"C:\\folder\\file.txt"), L"file.txt");
  u->OnFileNameFromURL = [](TObject*, const String&, String& Name) { Name = L"renamed_" + Name; };
  EXPECT_EQ(u->URLtoFile(L"http://host/a.txt"), L"renamed_a.txt");
  u->Free();
  EXPECT_EQ(TNetUpdate::URLToDomain(L"http://host:8080/a/b"), L"host:8080");
  EXPECT_EQ(TNetUpdate::URLToDomain(L"host\\path\\x"), L"host");
  EXPECT_EQ(TNetUpdate::URLToDomain(L"ftp://user@site/x"), L"user@site");
  EXPECT_EQ(TNetUpdate::MakeProxyUrl(L"HTTP://site/x", L"me", L"pw"), L"http://me:pw@site/x");
  EXPECT_EQ(TNetUpdate::MakeProxyUrl(L"https://site/x", L"me", L"pw"), L"https://site/x");
  EXPECT_EQ(TNetUpdate::MakeProxyUrl(L"http://site/x", L"", L"pw"), L"http://site/x");
  EXPECT_EQ(TNetUpdate::EncodeBase64(L"upd:secret"), L"dXBkOnNlY3JldA==");
  EXPECT_EQ(TNetUpdate::EncodeBase64(L"ab"), L"YWI=");
  EXPECT_EQ(TNetUpdate::EncodeBase64(L"abc"), L"YWJj");
  EXPECT_EQ(TNetUpdate::EncodeBase64(L""), L"");
  // Only the low 8 bits of a character count: U+0161 is 0x61, "a".
  EXPECT_EQ(TNetUpdate::EncodeBase64(L"\u0161"), L"YQ==");
}

TEST(UpdatePaths, DirectoryFormAndPrefixes) {
  EXPECT_EQ(DirectoryForm(L"C:\\App"), L"C:\\App");
  EXPECT_EQ(DirectoryForm(L"C:\\App\\"), L"C:\\App");
  EXPECT_EQ(DirectoryForm(L""), L".");
  EXPECT_EQ(DirectoryForm(L"\\\\h\\s"), L"\\\\h\\s\\.");
  auto convert = [](const String& p) { return p == L"APP" ? String(L"C:\\App") : String(); };
  EXPECT_EQ(ExpandPathPrefixes(L"{app}\\x.exe", convert), L"C:\\App\\x.exe");
  EXPECT_EQ(ExpandPathPrefixes(L"plain\\path", convert), L"plain\\path");
  EXPECT_EQ(ExpandPathPrefixes(L"{NONE}\\x", convert), L"{NONE}\\x");
  // A folder whose name holds a token expands once, and the scan ends.
  auto loop = [](const String& p) { return p == L"APP" ? String(L"C:\\{APP}") : String(); };
  EXPECT_EQ(ExpandPathPrefixes(L"{APP}\\x", loop), L"C:\\{APP}\\x");

  TNetUpdate* u = new TNetUpdate(nullptr);
  String app = ExtractFilePath(GetModuleName(nullptr));
  EXPECT_EQ(u->ExpandPrefixes(L"{APP}\\file.exe"), DirectoryForm(app) + L"\\file.exe");
  EXPECT_EQ(u->ExpandPrefixes(L"{unknown}\\name"), L".\\name");
  EXPECT_EQ(u->ExpandPrefixes(L"no braces"), L"no braces");
  u->SetUseWinTempDir(false);
  u->SetTempDirectory(L"D:\\Temp");
  EXPECT_EQ(u->ExpandPrefixes(L"{TMP}\\a"), L"D:\\Temp\\a");
  u->OnConvertPrefix = [](TObject*, String& Path) { Path = L"{APP}\\changed"; };
  EXPECT_EQ(u->ExpandPrefixes(L"anything"), DirectoryForm(app) + L"\\changed");
  u->Free();
}

TEST(UpdatePaths, NamesAndFolders) {
  for (const wchar_t* ok : {L"a.exe", L"Vantrel.exe_NEW", L"x", L"name with blank.txt"})
    EXPECT_TRUE(IsPlainFileName(ok)) << WideToAnsi(ok);
  for (const wchar_t* bad : {L"", L".", L"..", L"a\\b", L"a/b", L"C:x", L"CON", L"con.txt", L"NUL", L"com1.log",
                             L"LPT9", L"a*b", L"...", L" . "})
    EXPECT_FALSE(IsPlainFileName(bad)) << WideToAnsi(bad);
  EXPECT_TRUE(IsSafeRelativePath(L"sub\\inner.txt"));
  EXPECT_FALSE(IsSafeRelativePath(L"..\\up.txt"));
  EXPECT_FALSE(IsSafeRelativePath(L"\\root.txt"));
  EXPECT_FALSE(IsSafeRelativePath(L"C:\\abs.txt"));
  EXPECT_TRUE(PathInside(L"C:\\App\\sub\\x", L"C:\\App"));
  EXPECT_TRUE(PathInside(L"C:\\App", L"C:\\App\\"));
  EXPECT_FALSE(PathInside(L"C:\\App\\..\\Other", L"C:\\App"));
  EXPECT_FALSE(PathInside(L"C:\\Application", L"C:\\App"));
  EXPECT_FALSE(PathInside(L"C:\\App\\CON", L"C:\\App"));
  EXPECT_FALSE(PathInside(L"D:\\App", L"C:\\App"));
}

// Folders that stand for the prefixes in the rule's tests (they need not
// exist: the rule works on the paths' text).
String FakePrefixFolder(const String& Prefix) {
  if (Prefix == L"WIN") return L"C:\\Win";
  if (Prefix == L"SYS") return L"C:\\Win\\System32";
  if (Prefix == L"PF") return L"C:\\Program Files";
  if (Prefix == L"DOC") return L"C:\\Users\\me\\Documents";
  if (Prefix == L"NET") return DirectoryForm(L"\\\\host\\share");
  if (Prefix == L"UNKNOWN") return L".";  // as the component gives an unknown prefix
  return String();
}

TEST(UpdatePaths, PrefixedTargetsStayBelowTheirFolder) {
  const std::vector<String> roots{L"C:\\App\\", L"C:\\Temp\\"};
  struct Case {
    const wchar_t* Path;
    bool Allowed;
    const wchar_t* Resolved;
  };
  const Case cases[] = {
      {L"{WIN}", true, L"C:\\Win"},
      {L"{win}\\", true, L"C:\\Win\\"},
      {L"{WIN}\\Fonts\\sub", true, L"C:\\Win\\Fonts\\sub"},
      {L"{SYS}\\drivers\\", true, L"C:\\Win\\System32\\drivers\\"},
      {L"{PF}\\Vantrel", true, L"C:\\Program Files\\Vantrel"},
      {L"{DOC}/notes", true, L"C:\\Users\\me\\Documents/notes"},
      {L"{NET}\\x", true, L"\\\\host\\share\\.\\x"},
      // Climbing out, also through a folder that exists and back.
      {L"{WIN}\\..\\App", false, nullptr},
      {L"{DOC}\\sub\\..\\..\\x", false, nullptr},
      {L"{WIN}\\.\\x", false, nullptr},
      // Absolute, drive-relative, root, UNC, \\?\ and device forms after the
      // prefix.
      {L"{WIN}C:\\x", false, nullptr},
      {L"{WIN}\\D:x", false, nullptr},
      {L"{WIN}\\\\server\\share", false, nullptr},
      {L"{WIN}\\\\?\\C:\\x", false, nullptr},
      {L"{WIN}\\CON", false, nullptr},
      {L"{WIN}\\sub\\nul.txt", false, nullptr},
      {L"{WIN}\\a:stream", false, nullptr},
      {L"{WIN}\\sub\\\\x", false, nullptr},
      {L"{WIN}x", false, nullptr},
      // A second prefix does not lead elsewhere.
      {L"{WIN}\\{PF}", false, nullptr},
      // Without a prefix, or with one that names no folder: the
      // application's and the temp folders only.
      {L"C:\\App\\sub", true, L"C:\\App\\sub"},
      {L"C:\\Temp", true, L"C:\\Temp"},
      {L"C:\\Win\\x", false, nullptr},
      {L"\\Win", false, nullptr},
      {L"D:x", false, nullptr},
      {L"\\\\?\\C:\\App\\x", false, nullptr},
      {L"\\\\server\\share\\x", false, nullptr},
      {L"C:\\App\\..\\Win", false, nullptr},
      {L"{NONE}\\x", false, nullptr},
      {L"x{WIN}", false, nullptr},
      {L"", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.Path));
    String resolved;
    EXPECT_EQ(InstallPathAllowed(c.Path, FakePrefixFolder, roots, &resolved), c.Allowed);
    if (c.Resolved) {
      EXPECT_EQ(resolved, c.Resolved);
    }
  }
  // A prefix that names no folder keeps the rule of the roots.
  String resolved;
  EXPECT_FALSE(InstallPathAllowed(L"{UNKNOWN}\\x", FakePrefixFolder, roots, &resolved));
  EXPECT_EQ(resolved, L".\\x");
  EXPECT_TRUE(InstallPathAllowed(L"{UNKNOWN}\\x", FakePrefixFolder, {GetCurrentDir()}));
}

TEST(UpdateUrls, ContentLengthTexts) {
  struct Case {
    const wchar_t* Text;
    bool Valid;
    int64_t Length;
  };
  const Case cases[] = {
      {L"0", true, 0},
      {L"1000", true, 1000},
      {L" 42 ", true, 42},
      {L"4294967301", true, 4294967301LL},
      {L"9223372036854775807", true, INT64_MAX},
      {L"9223372036854775808", false, 0},
      {L"18446744073709551621", false, 0},
      {L"", false, 0},
      {L"  ", false, 0},
      {L"-1", false, 0},
      {L"+5", false, 0},
      {L"12a", false, 0},
      {L"1 2", false, 0},
      {L"0x10", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.Text));
    int64_t length = -7;
    EXPECT_EQ(TNetUpdate::ContentLength(c.Text, length), c.Valid);
    if (c.Valid) {
      EXPECT_EQ(length, c.Length);
    }
  }
}

TEST(UpdateIni, MemoryIniReads) {
  TMemIniFile ini;
  ini.SetText(L"; comment\r\n[Update]\r\nNewVersion = 1.2 \r\nnewversion=9\n[files]\rcount=2\r\n"
              L"[FILE1]\nurl=http://x/a\nflag=1\nnotbool=2\nbad=12a\n[update]\nlater=yes\nnoequals\n");
  EXPECT_EQ(ini.ReadString(L"update", L"newversion", L"-"), L"1.2");
  EXPECT_EQ(ini.ReadString(L"UPDATE", L"LATER", L"-"), L"yes");
  EXPECT_EQ(ini.ReadInteger(L"Files", L"Count", 0), 2);
  EXPECT_EQ(ini.ReadInteger(L"file1", L"bad", 7), 7);
  EXPECT_TRUE(ini.ReadBool(L"file1", L"flag", false));
  EXPECT_FALSE(ini.ReadBool(L"file1", L"notbool", true));
  EXPECT_TRUE(ini.ReadBool(L"file1", L"bad", true));
  EXPECT_EQ(ini.ReadString(L"missing", L"x", L"default"), L"default");
  EXPECT_FALSE(ini.ValueExists(L"update", L"noequals"));
  EXPECT_TRUE(ini.SectionExists(L"FILES"));
  TStringList keys;
  ini.ReadSection(L"update", &keys);
  EXPECT_EQ(keys.Count(), 2);
}

TEST(UpdateStatusTexts, TemplatesAndLogLines) {
  EXPECT_EQ(StatusText(929, L"1.2"), L"New version found : 1.2");
  EXPECT_EQ(StatusText(979, L"ignored detail"), L"Check versions");
  EXPECT_EQ(StatusText(915, L"100%s"), L"Download : 100%s");
  EXPECT_EQ(StatusTemplate(1), L"");

  String work = TestWorkFolder(L"log");
  TNetUpdate* u = new TNetUpdate(nullptr);
  u->SetLogFileName(work + L"update.log");
  u->DoStatus(927, L"", 11, 4);  // logging off: nothing
  EXPECT_FALSE(FileExists(work + L"update.log"));
  u->SetLogging(true);
  u->DoStatus(927, L"", 11, 4);
  u->DoStatus(979, L"ignored", 3, 0);
  u->SetLogging(false);
  u->AddToLog(L"raw line");
  TStringList lines;
  lines.LoadFromFile(work + L"update.log");
  ASSERT_EQ(lines.Count(), 3);
  String first = lines.Strings(0);
  EXPECT_NE(first.find(L" : [927] Invalid signature in update control file (Status:11) (Error:4)"), String::npos)
      << WideToAnsi(first);
  // "dd/mm/yyyy hh:nn:ss" with the user's separators, then the rest.
  TDateTime stamp = 0;
  EXPECT_TRUE(TryStrToDateTimeFmt(first.substr(0, 19), L"dd/mm/yyyy hh:nn:ss", stamp));
  EXPECT_NE(lines.Strings(1).find(L"[979] Check versions (Status:3)"), String::npos);
  EXPECT_EQ(lines.Strings(2), L"raw line");
  u->Free();
}

TEST(UpdateStatusTexts, LogFilePlaces) {
  String documents = UserFolder(TUserFolder::ufDocuments);
  EXPECT_EQ(PlaceLogFile(L"WUPDATE.LOG", L"C:\\App"), documents + L"\\WUPDATE.LOG");
  EXPECT_EQ(PlaceLogFile(L"{APP}\\up.log", L"C:\\App\\"), L"C:\\App\\up.log");
  EXPECT_EQ(PlaceLogFile(L"{app}up.log", L"C:\\App"), L"C:\\App\\up.log");
  EXPECT_EQ(PlaceLogFile(L"\\\\server\\share\\\\x.log", L"C:\\App"), L"\\\\server\\share\\x.log");
  // A folder that does not exist yet is made.
  String work = TestWorkFolder(L"logplace");
  AppendLogLine(work + L"deep\\er\\x.log", L"line");
  EXPECT_EQ(ReadFileBytes(work + L"deep\\er\\x.log"), "line\r\n");
}

TEST(UpdateStatusTexts, UpdaterLogPlaces) {
  // The updater takes the log's name from a file any program of the user
  // can write: only a bare name in the Documents folder or a name in the
  // application's folder (or a folder below it that exists) is a place of
  // its own; any other name gives the default.
  String work = TestWorkFolder(L"updaterlog");
  String app = work + L"app\\", docs = work + L"docs\\", other = work + L"other\\";
  for (const String& f : {app + L"logs", docs + L"logs", other}) ForceDirectories(f);
  const String fallback = docs + L"WUPDATE.LOG";
  const struct {
    String Name, File;
  } cases[] = {
      {L"WUPDATE.LOG", fallback},
      {L"x.log", docs + L"x.log"},
      {docs + L"x.log", docs + L"x.log"},
      {L"{APP}\\x.log", app + L"x.log"},
      {L"{app}logs\\\\x.log", app + L"logs\\x.log"},
      {L"logs/x.log", app + L"logs\\x.log"},
      {L"{APP}//logs\\\\\\x.log", app + L"logs\\x.log"},
      {app + L"x.log", app + L"x.log"},
      {L"{APP}\\x.TXT", app + L"x.TXT"},
      {L"{APP}\\logs\\x.Log", app + L"logs\\x.Log"},
      {L"x.txt", docs + L"x.txt"},
      {L"x.dll", fallback},  // a library in a folder the registry may point anywhere
      {L"x", fallback},
      {L"{APP}\\winmm.dll", fallback},
      {L"{APP}\\Vantrel.exe", fallback},
      {L"{APP}\\x.log.dll", fallback},
      {L"{APP}\\x", fallback},
      {L"logs\\x.ini", fallback},
      {docs + L"logs\\x.log", fallback},
      {other + L"x.log", fallback},
      {L"{APP}\\..\\other\\x.log", fallback},
      {L"..\\other\\x.log", fallback},
      {L"logs\\..\\x.log", fallback},
      {L"{APP}\\.\\x.log", fallback},
      {L"{APP}\\missing\\x.log", fallback},
      {L"\\\\server\\share\\x.log", fallback},
      {L"//server/share/x.log", fallback},
      {L"\\\\?\\" + app + L"x.log", fallback},
      {L"\\\\.\\pipe\\x.log", fallback},
      {L"\\x.log", fallback},
      {L"C:x.log", fallback},
      {L"CON", fallback},
      {L"nul.txt", fallback},
      {L"{APP}\\COM1", fallback},
      {L"x.log:stream", fallback},
      {L"{APP}\\x.log:stream", fallback},
      {String(L"x\x01.log"), fallback},
      {String(L"x.log\n"), fallback},
      {L"x.log.", fallback},
      {L"{APP}\\x.log ", fallback},
      {L"x*.log", fallback},
      {L"{APP}\\logs\\", fallback},
      {L"{APP}", fallback},
      {L"", fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.Name));
    EXPECT_EQ(TUpdaterLog(c.Name, app, docs).FileName(), c.File);
  }
  // No folder is made for the log. Without a Documents folder (none, or
  // one the updater does not take) a bare name has no place, and the log
  // goes beside the program.
  for (const String& name : {String(L"x.log"), String(L"WUPDATE.LOG"), String(L"{APP}\\..\\x.log")}) {
    SCOPED_TRACE(WideToAnsi(name));
    DeleteFileW((app + L"WUPDATE.LOG").c_str());
    TUpdaterLog beside(name, app, work + L"nodocs");
    EXPECT_EQ(beside.FileName(), app + L"WUPDATE.LOG");
    EXPECT_TRUE(beside.Append(L"line"));
    EXPECT_EQ(ReadFileBytes(app + L"WUPDATE.LOG"), "line\r\n");
    EXPECT_FALSE(DirectoryExists(work + L"nodocs"));
  }
  // A name of its own there stays its own.
  EXPECT_EQ(TUpdaterLog(L"{APP}\\x.log", app, work + L"nodocs").FileName(), app + L"x.log");
  // A file of its own is made and appended to.
  TUpdaterLog log(L"{APP}\\logs\\x.log", app, docs);
  EXPECT_TRUE(log.Append(L"one"));
  EXPECT_TRUE(log.Append(L"two"));
  EXPECT_EQ(ReadFileBytes(app + L"logs\\x.log"), "one\r\ntwo\r\n");
}

// The component writes its log with the program's rights, which are
// administrator rights on the first start after an update (the updater
// starts the program with its own) and whenever it runs as administrator;
// under wine always. A bare log name lies in the Documents folder, which
// the user's registry can point anywhere: with administrator rights the
// log goes there only where the folder truly lies in the user's profile,
// and otherwise beside the program as the updater's does, with the raw
// lines written even with logging off. No folder is made for it.
TEST(UpdateStatusTexts, WithAdministratorRightsABareLogNameStaysInTheProfile) {
  ASSERT_TRUE(HasAdministratorRights()) << "this test needs administrator rights, which wine gives every process";
  const String work = TestWorkFolder(L"adminlog");
  // Another program's folder below the common application data folder,
  // which every user can write to.
  const String shared = UserFolder(TUserFolder::ufCommonAppData) + L"\\vantrel_other_program_log\\";
  RemoveTree(ExcludeTrailingPathDelimiter(shared));
  ForceDirectories(shared);
  const String inside = ProfileTestFolder(L"docs_log");
  const String link = ProfileTestFolder(L"docs_log_link");
  RemoveTree(ExcludeTrailingPathDelimiter(link));
  ASSERT_TRUE(MakeFolderLink(ExcludeTrailingPathDelimiter(link), shared)) << "no folder link can be made here";
  const String beside = ExeFolder() + L"WUPDATE.LOG";
  const struct {
    const char* What;
    String Documents;
    bool Taken;
  } cases[] = {
      {"pointed outside the profile", work + L"docs\\", false},
      {"pointed at another program's folder of all users", shared, false},
      {"a link in the profile that leads outside", link, false},
      {"pointed elsewhere in the profile", inside, true},
  };
  ForceDirectories(work + L"docs");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TPointedShellFolder documents(L"Personal");
    ASSERT_TRUE(documents.PointAt(c.Documents));
    ASSERT_TRUE(SameText(UserFolder(TUserFolder::ufDocuments) + L"\\", c.Documents)) << "Documents does not follow";
    DeleteFileW(beside.c_str());
    TNetUpdate* u = new TNetUpdate(nullptr);
    u->SetLogFileName(L"vantrel_admin.log");
    u->SetLogging(true);
    u->DoStatus(979, L"", 3, 0);
    // A transfer's raw line comes with logging off too.
    u->SetLogging(false);
    u->AddToLog(L"Unable to delete file x");
    u->Free();
    const std::string lines = c.Taken ? ReadFileBytes(c.Documents + L"vantrel_admin.log") : ReadFileBytes(beside);
    EXPECT_NE(lines.find("[979] Check versions (Status:3) (Error:0)\r\nUnable to delete file x\r\n"),
              std::string::npos)
        << lines;
    if (c.Taken) {
      EXPECT_FALSE(FileExists(beside));
    } else {
      // Nothing there.
      if (DirectoryExists(c.Documents)) EXPECT_EQ(NamesIn(c.Documents), std::vector<String>{});
    }
  }
  DeleteFileW(beside.c_str());
  RemoveFolderLink(ExcludeTrailingPathDelimiter(link));
  RemoveTree(ExcludeTrailingPathDelimiter(inside));
  RemoveTree(ExcludeTrailingPathDelimiter(shared));
}

TEST(UpdateStatusTexts, ErrorReportsTheLastError) {
  TNetUpdate* u = new TNetUpdate(nullptr);
  TStatusRecorder status(u);
  TMessageBoxScript boxes;
  SetLastError(0);
  u->Error();
  EXPECT_TRUE(status.Lines().empty());
  SetLastError(12007);  // the name could not be resolved
  u->Error();
  ASSERT_EQ(status.Lines().size(), 1u);
  EXPECT_EQ(status.Lines()[0].Status, 1);
  EXPECT_EQ(status.Lines()[0].Error, 12007);
  EXPECT_EQ(status.Lines()[0].Text.compare(0, 15, L"System error : "), 0);
  // OnStatus assigned: no message box.
  EXPECT_TRUE(boxes.Texts().empty());
  u->OnStatus = nullptr;
  SetLastError(12007);
  u->Error();
  EXPECT_EQ(boxes.Texts().size(), 1u);
  u->SetUpdateUpdate(TNetUpdateUpdate::wuuSilent);
  SetLastError(12007);
  u->Error();
  EXPECT_EQ(boxes.Texts().size(), 1u);
  u->Free();
}

TEST(UpdateComponent, VersionAndDefaults) {
  TNetUpdate* u = new TNetUpdate(nullptr);
  EXPECT_EQ(u->Version(), L"2.4.2.0");
  u->SetVersion(L"9.9");
  EXPECT_EQ(u->Version(), L"2.4.2.0");
  EXPECT_EQ(u->Agent(), L"TNetUpdate");
  EXPECT_EQ(u->Port(), 21);
  EXPECT_EQ(u->Signature(), L"NetUpdate");
  EXPECT_EQ(u->TempDirectory(), L".");
  EXPECT_TRUE(u->UseWinTempDir());
  EXPECT_TRUE(u->AutoRestart());
  EXPECT_FALSE(u->PostUpdateInfo()->Enabled());
  EXPECT_EQ(UpdateLogFileName(), L"WUPDATE.LOG");
  EXPECT_EQ(u->WinTempDir(), GetTempDir());
  u->SetUseWinTempDir(false);
  u->SetTempDirectory(L"C:\\t");
  EXPECT_EQ(u->WinTempDir(), L"C:\\t\\");
  u->Free();
}

TEST(UpdateFileList, SizesFollowTheActiveItem) {
  TFileList list;
  for (int size : {10, 20, 30}) list.Add()->SetFileSize(size);
  EXPECT_EQ(list.TotalSize(), 60);
  list.SetActiveItem(2);
  EXPECT_EQ(list.CompletedSize(), 30);
  TFileDescription* d = list.Add();
  EXPECT_TRUE(d->Preselect());
  EXPECT_EQ(d->NewCheckSum(), -1);
}

TEST(UpdateCabinet, ExtractsFilesFoldersAndDates) {
  String work = TestWorkFolder(L"cab");
  for (const wchar_t* cab : {L"files.cab", L"zipped.cab"}) {
    SCOPED_TRACE(WideToAnsi(cab));
    String target = work + ChangeFileExt(cab, L"") + L"\\";
    ForceDirectories(target);
    TDateTime before = Now();
    ASSERT_EQ(ExtractCabinet(Fixture(cab), target), 0);
    EXPECT_EQ(ReadFileBytes(target + L"readme.txt"), "The readme of the cabinet.\r\n");
    EXPECT_EQ(ReadFileBytes(target + L"sub\\inner.txt"), "A file in a folder of the cabinet.\r\n");
    TDateTime age = 0;
    ASSERT_TRUE(FileAge(target + L"readme.txt", age));
    EXPECT_EQ(FormatDateTime(L"yyyy-mm-dd hh:nn", age), L"2020-05-17 10:30");
    // No stored date: the time of extraction.
    ASSERT_TRUE(FileAge(target + L"zero.txt", age));
    EXPECT_GE(age, before - 1.0 / 86400 * 5);
  }
  EXPECT_EQ(ReadFileBytes(work + L"zipped\\big.bin").size(), 256u * 400);
}

TEST(UpdateCabinet, RefusesWhatIsNoCabinetOrLeavesItsFolder) {
  String work = TestWorkFolder(L"cabbad");
  String target = work + L"inside\\";
  ForceDirectories(target);
  EXPECT_EQ(ExtractCabinet(Fixture(L"notcab.cab"), target), -1);
  EXPECT_EQ(ExtractCabinet(work + L"missing.cab", target), -1);
  EXPECT_EQ(ExtractCabinet(Fixture(L"escape.cab"), target), -1);
  EXPECT_FALSE(FileExists(work + L"escaped.txt"));
  // Its other file goes in with it or not at all: not at all.
  EXPECT_FALSE(FileExists(target + L"kept.txt"));
  EXPECT_EQ(TempFilesIn(target), 0);
  // An empty target extracts below the current folder.
  String saved = GetCurrentDir();
  SetCurrentDir(work);
  EXPECT_EQ(ExtractCabinet(Fixture(L"files.cab"), L""), 0);
  SetCurrentDir(saved);
  EXPECT_TRUE(FileExists(work + L"sub\\inner.txt"));
}

TEST(UpdateLz, ExpandsInPlaceAndDeletesOnlyAfterSuccess) {
  String work = TestWorkFolder(L"lz");
  CopyFileW(Fixture(L"notes.tx_").c_str(), (work + L"notes.tx_").c_str(), FALSE);
  EXPECT_EQ(LZExpandFile(work + L"notes.tx_"), work + L"notes.txt");
  EXPECT_EQ(ReadFileBytes(work + L"notes.txt"), ReadFileBytes(Fixture(L"notes.txt.expected")));
  EXPECT_FALSE(FileExists(work + L"notes.tx_"));
  // A plain file stays as it is.
  WriteFileBytes(work + L"plain.txt", "plain");
  EXPECT_EQ(LZExpandFile(work + L"plain.txt"), work + L"plain.txt");
  EXPECT_EQ(ReadFileBytes(work + L"plain.txt"), "plain");
  // The expanded file cannot be written (a folder of its name is in the
  // way): the compressed file is kept.
  String blocked = work + L"blocked\\";
  ForceDirectories(blocked + L"notes.txt");
  CopyFileW(Fixture(L"notes.tx_").c_str(), (blocked + L"notes.tx_").c_str(), FALSE);
  EXPECT_EQ(LZExpandFile(blocked + L"notes.tx_"), L"");
  EXPECT_TRUE(FileExists(blocked + L"notes.tx_"));
}

TEST(UpdateLz, CutOrCorruptFilesLeaveTheOldFileAndThemselves) {
  std::string whole = ReadFileBytes(Fixture(L"notes.tx_"));
  ASSERT_GT(whole.size(), 40u);
  std::string longer = whole;
  longer[10] = static_cast<char>(longer[10] + 1);  // one byte more stated than comes
  std::string shorter = whole;
  shorter[10] = static_cast<char>(shorter[10] - 1);  // one byte less stated
  struct Case {
    const char* What;
    std::string Bytes;
  };
  const Case cases[] = {
      {"cut after three bytes of data", whole.substr(0, 17)},
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
      {"the header alone", whole.substr(0, 14)},
      {"a header that states more", longer},
      {"a header that states less", shorter},
  };
  String work = TestWorkFolder(L"lzcut");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFileBytes(work + L"notes.txt", "the old notes");
    WriteFileBytes(work + L"notes.tx_", c.Bytes);
    EXPECT_EQ(LZExpandFile(work + L"notes.tx_"), L"");
    EXPECT_EQ(ReadFileBytes(work + L"notes.txt"), "the old notes");
    EXPECT_EQ(ReadFileBytes(work + L"notes.tx_"), c.Bytes);
    EXPECT_EQ(TempFilesIn(work), 0);
  }
  // The whole file replaces the old one and goes; kept when asked.
  WriteFileBytes(work + L"notes.tx_", whole);
  EXPECT_EQ(LZExpandFile(work + L"notes.tx_", true), work + L"notes.txt");
  EXPECT_EQ(ReadFileBytes(work + L"notes.txt"), ReadFileBytes(Fixture(L"notes.txt.expected")));
  EXPECT_EQ(ReadFileBytes(work + L"notes.tx_"), whole);
  EXPECT_EQ(TempFilesIn(work), 0);
}

TEST(UpdateLz, TargetInUseLeavesBothFiles) {
  String work = TestWorkFolder(L"lzbusy");
  std::string packed = ReadFileBytes(Fixture(L"notes.tx_"));
  WriteFileBytes(work + L"notes.tx_", packed);
  WriteFileBytes(work + L"notes.txt", "the old notes");
  HANDLE busy = CreateFileW((work + L"notes.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  EXPECT_EQ(LZExpandFile(work + L"notes.tx_"), L"");
  CloseHandle(busy);
  EXPECT_EQ(ReadFileBytes(work + L"notes.txt"), "the old notes");
  EXPECT_EQ(ReadFileBytes(work + L"notes.tx_"), packed);
  EXPECT_EQ(TempFilesIn(work), 0);
}

TEST(UpdateCabinet, BrokenCabinetLeavesTheFilesItWouldReplace) {
  String work = TestWorkFolder(L"cabcut");
  for (const wchar_t* cab : {L"files.cab", L"zipped.cab"}) {
    for (bool matched : {false, true}) {
      SCOPED_TRACE(WideToAnsi(cab) + (matched ? " with the stated length made to match" : ""));
      std::string bytes = ReadFileBytes(Fixture(cab));
      // The header and the folder and file entries stay; the data is cut
      // (in the MSZIP cabinet within its third block, after the small
      // files came whole). With its stated length made to match the cut,
      // the header holds together and the system's library starts.
      std::string cut = bytes.substr(0, bytes.size() * 2 / 3);
      if (matched)
        for (int i = 0; i < 4; ++i) cut[8 + i] = static_cast<char>(cut.size() >> (8 * i) & 0xFF);
      String target = work + ChangeFileExt(cab, L"") + L"\\";
      ForceDirectories(target + L"sub");
      for (const wchar_t* name : {L"readme.txt", L"sub\\inner.txt", L"zero.txt", L"big.bin"})
        WriteFileBytes(target + name, "old");
      WriteFileBytes(work + L"cut.cab", cut);
      EXPECT_EQ(ExtractCabinet(work + L"cut.cab", target), -1);
      // Not even the files that came whole before the cut replace theirs:
      // the cabinet's files go in together or not at all.
      for (const wchar_t* name : {L"readme.txt", L"sub\\inner.txt", L"zero.txt", L"big.bin"}) {
        SCOPED_TRACE(WideToAnsi(name));
        EXPECT_EQ(ReadFileBytes(target + name), "old");
      }
      EXPECT_EQ(TempFilesIn(target), 0);
      EXPECT_EQ(TempFilesIn(target + L"sub\\"), 0);
    }
  }
}

TEST(UpdateCabinet, RefusedNameLeavesTheWholeSetAsItWas) {
  // A cabinet that stores one name climbing out of the target beside a
  // file of its own: the refused name fails the cabinet, and its other
  // file does not replace the old one either.
  String target = TestWorkFolder(L"cabrefused") + L"inside\\";
  ForceDirectories(target);
  WriteFileBytes(target + L"kept.txt", "old");
  EXPECT_EQ(ExtractCabinet(Fixture(L"escape.cab"), target), -1);
  EXPECT_EQ(ReadFileBytes(target + L"kept.txt"), "old");
  EXPECT_EQ(TempFilesIn(target), 0);
}

// Every temp file name that the update deletes is taken at once by
// another program's file of the same name, while a TTempNameTaker lives:
// a second delete of that name would remove the other program's file.
class TTempNameTaker {
 public:
  static constexpr const char* kOthers = "another program's file";
  TTempNameTaker() : FHook("kernel32.dll", "DeleteFileW", reinterpret_cast<void*>(&Delete)) {
    gTaker = this;
    FOriginal = reinterpret_cast<decltype(FOriginal)>(FHook.Original());
  }
  ~TTempNameTaker() { gTaker = nullptr; }
  bool Installed() const { return FHook.Installed(); }
  // The files made under freed temp names.
  const std::vector<String>& Taken() const { return FTaken; }

 private:
  static BOOL WINAPI Delete(LPCWSTR Name) {
    BOOL ok = gTaker->FOriginal(Name);
    if (ok && IsUpdateTempName(ExtractFileName(Name))) {
      WriteFileBytes(Name, kOthers);
      gTaker->FTaken.push_back(Name);
    }
    return ok;
  }
  static inline TTempNameTaker* gTaker = nullptr;
  TImportHook FHook;
  BOOL(WINAPI* FOriginal)(LPCWSTR) = nullptr;
  std::vector<String> FTaken;
};

TEST(UpdateCabinet, TargetInUseLeavesTheWholeSetAsItWas) {
  String work = TestWorkFolder(L"cabbusy");
  String target = work + L"out\\";
  // The cabinet's files in order: readme.txt, sub\inner.txt, zero.txt. The
  // second is held open by another program without delete sharing, so it
  // cannot be replaced once the first already could; the first had an old
  // file, or none.
  for (bool firstExisted : {true, false}) {
    SCOPED_TRACE(firstExisted ? "first file replaced" : "first file new");
    ForceDirectories(target + L"sub");
    DeleteFileW((target + L"readme.txt").c_str());
    if (firstExisted) WriteFileBytes(target + L"readme.txt", "old");
    for (const wchar_t* name : {L"sub\\inner.txt", L"zero.txt"}) WriteFileBytes(target + name, "old");
    HANDLE busy = CreateFileW((target + L"sub\\inner.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    std::vector<String> taken;
    {
      // Each temp file is deleted once: what another program makes under
      // a freed temp name meanwhile stays.
      TTempNameTaker taker;
      ASSERT_TRUE(taker.Installed());
      EXPECT_EQ(ExtractCabinet(Fixture(L"files.cab"), target), -1);
      taken = taker.Taken();
    }
    CloseHandle(busy);
    if (firstExisted)
      EXPECT_EQ(ReadFileBytes(target + L"readme.txt"), "old");
    else
      EXPECT_FALSE(FileExists(target + L"readme.txt"));
    EXPECT_EQ(ReadFileBytes(target + L"sub\\inner.txt"), "old");
    EXPECT_EQ(ReadFileBytes(target + L"zero.txt"), "old");
    EXPECT_FALSE(taken.empty());
    for (const String& other : taken) {
      EXPECT_EQ(ReadFileBytes(other), TTempNameTaker::kOthers) << WideToAnsi(other);
      DeleteFileW(other.c_str());
    }
    EXPECT_EQ(TempFilesIn(target), 0);
    EXPECT_EQ(TempFilesIn(target + L"sub\\"), 0);
  }
  // Once free, the whole set goes in.
  EXPECT_EQ(ExtractCabinet(Fixture(L"files.cab"), target), 0);
  EXPECT_EQ(ReadFileBytes(target + L"readme.txt"), "The readme of the cabinet.\r\n");
  EXPECT_EQ(ReadFileBytes(target + L"sub\\inner.txt"), "A file in a folder of the cabinet.\r\n");
  EXPECT_EQ(TempFilesIn(target), 0);
}

// The list of files left for later, as text.
std::string LeftoverList() { return ReadFileBytes(LeftoverRecord()); }

TEST(UpdateCabinet, RunningProgramUnderTheTargetGoesLater) {
  // A program still runs from a file that the cabinet replaces: the old
  // file can be renamed aside, not deleted, so it waits under its temp
  // name until the system next starts or the next run.
  String target = TestWorkFolder(L"cabrunning") + L"out\\";
  ForceDirectories(target);
  ASSERT_TRUE(CopyFileW(Fixture(L"versioned_1_2_0_0.exe").c_str(), (target + L"readme.txt").c_str(), FALSE));
  TProgramInUse running(target + L"readme.txt");
  ASSERT_TRUE(running.Holds());
  ASSERT_EQ(ExtractCabinet(Fixture(L"files.cab"), target), 0);
  EXPECT_EQ(ReadFileBytes(target + L"readme.txt"), "The readme of the cabinet.\r\n");
  std::vector<String> left = TempFileNamesIn(target);
  ASSERT_EQ(left.size(), 1u);
  String old = target + left[0];
  EXPECT_EQ(ReadFileBytes(old), ReadFileBytes(Fixture(L"versioned_1_2_0_0.exe")));
  EXPECT_TRUE(DeletionPendingAtStart(old));
  EXPECT_NE(LeftoverList().find(WideToAnsi(old, CP_UTF8)), std::string::npos) << LeftoverList();
  // While the program runs, the next run leaves it.
  RemoveLeftovers({target});
  EXPECT_TRUE(FileExists(old));
  running.Release();
  RemoveLeftovers({target});
  EXPECT_FALSE(FileExists(old));
  EXPECT_EQ(TempFilesIn(target), 0);
  EXPECT_EQ(LeftoverList().find(WideToAnsi(old, CP_UTF8)), std::string::npos);
  ForgetPendingDeletion(old);
}

TEST(UpdateFileReplace, BackupGoesBackOverARunningProgram) {
  // A change to a program that then runs from it (the patcher made it, or
  // put a program where none was): putting it back renames the running
  // file aside, which goes later.
  const std::string before = ReadFileBytes(Fixture(L"versioned_1_2_0_0.exe"));
  const std::string changed = ReadFileBytes(Fixture(L"versioned_2_0_0_0.exe"));
  for (bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "a program changed" : "a program made");
    String work = TestWorkFolder(L"backuprunning");
    String prog = work + L"prog.exe";
    if (existed) {
      ASSERT_TRUE(CopyFileW(Fixture(L"versioned_1_2_0_0.exe").c_str(), prog.c_str(), FALSE));
    }
    TFileBackup backup;
    ASSERT_TRUE(backup.Save(prog));
    ASSERT_TRUE(CopyFileW(Fixture(L"versioned_2_0_0_0.exe").c_str(), prog.c_str(), FALSE));
    TProgramInUse running(prog);
    ASSERT_TRUE(running.Holds());
    EXPECT_TRUE(backup.Restore());
    if (existed)
      EXPECT_EQ(ReadFileBytes(prog), before);
    else
      EXPECT_FALSE(FileExists(prog));
    std::vector<String> left = TempFileNamesIn(work);
    ASSERT_EQ(left.size(), 1u);
    String aside = work + left[0];
    EXPECT_EQ(ReadFileBytes(aside), changed);
    EXPECT_TRUE(DeletionPendingAtStart(aside));
    running.Release();
    RemoveLeftovers({work});
    EXPECT_EQ(TempFilesIn(work), 0);
    ForgetPendingDeletion(aside);
  }
}

TEST(UpdateFileReplace, LeftoverGoesOnlyWhileItIsTheSameFile) {
  String work = TestWorkFolder(L"leftover");
  String left = LeaveRunningProgram(work);
  ASSERT_FALSE(left.empty());
  EXPECT_TRUE(DeletionPendingAtStart(left));
  // Gone meanwhile (the system started again), and another program made a
  // file of its own under the name: that file stays, and the name is
  // forgotten.
  ASSERT_TRUE(DeleteFileW(left.c_str()));
  WriteFileBytes(left, "another program's file");
  RemoveLeftovers({work});
  EXPECT_EQ(ReadFileBytes(left), "another program's file");
  EXPECT_EQ(LeftoverList().find(WideToAnsi(left, CP_UTF8)), std::string::npos);
  // A file that is no temp file of a replacement is never left for later.
  String named = work + L"named.exe";
  ASSERT_TRUE(CopyFileW(Fixture(L"versioned_1_2_0_0.exe").c_str(), named.c_str(), FALSE));
  {
    TProgramInUse running(named);
    ASSERT_TRUE(running.Holds());
    EXPECT_FALSE(DeleteOrLeave(named));
  }
  EXPECT_FALSE(DeletionPendingAtStart(named));
  EXPECT_EQ(LeftoverList().find(WideToAnsi(named, CP_UTF8)), std::string::npos);
  ForgetPendingDeletion(left);
}

TEST(UpdateFileReplace, LeftoverIsLeftUnderANameNoTempFileTakes) {
  // The system's delete at the next start is made by name and never
  // withdrawn: the leftover is renamed first to a name that no temp file
  // of a replacement takes, and only that name is handed over.
  String work = TestWorkFolder(L"leftname");
  String temp;
  String left = LeaveRunningProgram(work, &temp);
  ASSERT_FALSE(left.empty());
  EXPECT_TRUE(IsLeftoverName(ExtractFileName(left))) << WideToAnsi(left);
  EXPECT_FALSE(IsUpdateTempName(ExtractFileName(left))) << WideToAnsi(left);
  EXPECT_EQ(ReadFileBytes(left), ReadFileBytes(Fixture(L"versioned_1_2_0_0.exe")));
  EXPECT_TRUE(DeletionPendingAtStart(left));
  EXPECT_NE(LeftoverList().find(WideToAnsi(left, CP_UTF8)), std::string::npos) << LeftoverList();
  // The temp name is free again: a later temp file made under it is not
  // deleted when the system next starts.
  EXPECT_FALSE(FileExists(temp));
  EXPECT_FALSE(DeletionPendingAtStart(temp));
  WriteFileBytes(temp, "a later temp file");
  EXPECT_FALSE(DeletionPendingAtStart(temp));
  RemoveLeftovers({work});
  EXPECT_FALSE(FileExists(left));
  EXPECT_EQ(ReadFileBytes(temp), "a later temp file");
  ForgetPendingDeletion(left);
  ForgetPendingDeletion(temp);
}

// The program writes the list with its own rights, which are administrator
// rights on the first start after an update (the updater starts the
// program with its own) and whenever it runs as administrator; under wine
// always. The list lies in the local application data folder, which the
// user's registry can point anywhere: with administrator rights it is
// written (and its folder made) only where that folder truly lies in the
// user's profile. Elsewhere nothing is written, made or deleted there, and
// what cannot be deleted waits for the system's delete at the next start.
TEST(UpdateFileReplace, WithAdministratorRightsTheListIsWrittenOnlyInTheProfile) {
  ASSERT_TRUE(HasAdministratorRights()) << "this test needs administrator rights, which wine gives every process";
  const String work = TestWorkFolder(L"adminlist");
  const String files = work + L"files\\";
  ForceDirectories(files);
  // Another program's folder below the common application data folder,
  // which every user can write to.
  const String shared = UserFolder(TUserFolder::ufCommonAppData) + L"\\vantrel_other_program_list\\";
  RemoveTree(ExcludeTrailingPathDelimiter(shared));
  ForceDirectories(shared);
  const String inside = ProfileTestFolder(L"lad_list");
  const String link = ProfileTestFolder(L"lad_list_link");
  RemoveTree(ExcludeTrailingPathDelimiter(link));
  ASSERT_TRUE(MakeFolderLink(ExcludeTrailingPathDelimiter(link), shared)) << "no folder link can be made here";
  const struct {
    const char* What;
    String Folder;
    bool Written;
  } cases[] = {
      {"pointed outside the profile", work + L"lad\\", false},
      {"pointed at another program's folder of all users", shared, false},
      {"a link in the profile that leads outside", link, false},
      {"pointed elsewhere in the profile", inside, true},
  };
  ForceDirectories(work + L"lad");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TPointedShellFolder localAppData(L"Local AppData");
    ASSERT_TRUE(localAppData.PointAt(c.Folder));
    ASSERT_TRUE(SameText(UserFolder(TUserFolder::ufLocalAppData) + L"\\", c.Folder)) << "the folder does not follow";
    ASSERT_TRUE(SameText(LeftoverRecord(), c.Folder + L"WUPDLEFT.TXT"));
    // A program still ran from an old file: it is left for later, and the
    // system deletes it at its next start in any case.
    String left = LeaveRunningProgram(files);
    ASSERT_FALSE(left.empty());
    EXPECT_TRUE(DeletionPendingAtStart(left));
    if (c.Written) {
      EXPECT_NE(LeftoverList().find(WideToAnsi(left, CP_UTF8)), std::string::npos) << LeftoverList();
    } else {
      // No list and no temp file of it.
      if (DirectoryExists(c.Folder)) EXPECT_EQ(NamesIn(c.Folder), std::vector<String>{});
      // A list there that another program wrote is read, but neither
      // written anew nor deleted when its file goes.
      if (DirectoryExists(c.Folder)) WriteFileBytes(LeftoverRecord(), LeftoverLine(left));
    }
    if (DirectoryExists(c.Folder)) {
      const std::string before = LeftoverList();
      RemoveLeftovers({files});
      EXPECT_FALSE(FileExists(left));
      if (c.Written)
        EXPECT_FALSE(FileExists(LeftoverRecord()));
      else
        EXPECT_EQ(LeftoverList(), before);
      DeleteFileW(LeftoverRecord().c_str());
    }
    DeleteFileW(left.c_str());
    ForgetPendingDeletion(left);
  }
  RemoveFolderLink(ExcludeTrailingPathDelimiter(link));
  RemoveTree(ExcludeTrailingPathDelimiter(inside));
  RemoveTree(ExcludeTrailingPathDelimiter(shared));
}

// A list of leftovers of the test's own, and the folders of an update
// beside an unrelated one.
class Leftovers : public ::testing::Test {
 protected:
  void SetUp() override {
    Work = TestWorkFolder(L"leftlist");
    App = Work + L"app\\";
    Comps = Work + L"comps\\";
    Other = Work + L"other\\";
    for (const String& f : {App + L"sub\\", Comps, Other}) ForceDirectories(f);
    // The list lies in the user's profile, where a program with
    // administrator rights writes it.
    Record = ProfileTestFolder(L"leftlist") + L"WUPDLEFT.TXT";
  }
  void TearDown() override { RemoveTree(ExcludeTrailingPathDelimiter(ExtractFilePath(Record))); }
  // A new file of Bytes under a leftover name in Folder.
  static String NewLeftover(const String& Folder, const std::string& Bytes = "left") {
    String name = NewLeftoverFile(Folder);
    WriteFileBytes(name, Bytes);
    return name;
  }
  // Writes the lines down as the list, each with the figures of the file
  // that the system opens for its path.
  void List(const std::vector<String>& Paths) {
    std::string text;
    for (const String& p : Paths) {
      std::string line = LeftoverLine(p);
      EXPECT_FALSE(line.empty()) << "nothing opens for " << WideToAnsi(p);
      text += line;
    }
    WriteFileBytes(Record, text);
  }
  // The list's removal with the update's folders (and, to show that a
  // volume's root counts for none, the root of the work folder's volume).
  void Remove() { RemoveLeftovers(Record, {App, Comps, Work.substr(0, 3)}); }
  String Work, App, Comps, Other, Record;
};

TEST_F(Leftovers, CraftedLinesDeleteNothingButGenuineLeftovers) {
  // Genuine leftovers in the application's folder, the components folder
  // and a folder that a cabinet stores below the application's: they go.
  const std::vector<String> genuine{App + L"WUL1.tmp", Comps + L"WUP2.tmp", App + L"sub\\WUL3.tmp"};
  // Files that a line of someone else's may aim at: they stay.
  const String keep = App + L"keep.txt", outside = Other + L"WUP4.tmp", outsideLeft = Other + L"WUL5.tmp";
  const String precious = Other + L"precious.txt", linked = App + L"WUP6.tmp";
  const String stream = App + L"keep.txt:WUP7.tmp";
  const std::vector<std::pair<String, std::string>> kept{{keep, "the application's own"},
                                                         {outside, "temp"},
                                                         {outsideLeft, "left"},
                                                         {precious, "precious"},
                                                         {linked, "precious"},
                                                         {stream, "a stream of the application's file"}};
  // Every file as it was before a run.
  auto make = [&] {
    for (const String& g : genuine) WriteFileBytes(g, "genuine");
    for (const auto& [file, bytes] : kept)
      if (file != linked) WriteFileBytes(file, bytes);
    if (!FileExists(linked)) ASSERT_TRUE(CreateHardLinkW(linked.c_str(), precious.c_str(), nullptr));
  };
  auto unchanged = [&] {
    for (const auto& [file, bytes] : kept) EXPECT_EQ(ReadFileBytes(file), bytes) << WideToAnsi(file);
  };
  ASSERT_TRUE(MakeFolderLink(App + L"link", Other)) << "no folder link can be made here";
  struct Case {
    const char* What;
    String Line;
  };
  const String nul(1, L'\0');
  const Case cases[] = {
      {"a NUL before a temp name", keep + nul + L"\\WUP2.tmp"},
      {"a temp name in an unrelated folder", outside},
      {"a leftover name in an unrelated folder", outsideLeft},
      {"a path through a folder link", App + L"link\\WUP4.tmp"},
      {"\"..\" out of the application's folder", App + L"..\\other\\WUP4.tmp"},
      {"\"..\" after a control character", App + L"x\x01\\..\\..\\other\\WUP4.tmp"},
      {"\"..\" after a tab", App + L"\t\\..\\..\\other\\WUP4.tmp"},
      {"\"..\" after an escape", App + L"sub\\\x1b\\..\\..\\..\\other\\WUP4.tmp"},
      {"a forward slash", App + L"sub/../../other/WUP4.tmp"},
      {"a name that is no temp name", keep},
      {"a stream named like a temp file", stream},
      {"a file of several names", linked},
      {"the \\\\?\\ form of a path", L"\\\\?\\" + outside},
      {"the \\\\.\\ form of a path", L"\\\\.\\" + outside},
      {"a trailing dot", genuine[0] + L"."},
      {"a trailing blank", genuine[0] + L" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    make();
    List({c.Line});
    Remove();
    // A line of these alone deletes nothing at all.
    for (const String& g : genuine) EXPECT_TRUE(FileExists(g)) << WideToAnsi(g);
    unchanged();
  }
  // All of them beside the genuine ones, which still go (a line's case
  // aside).
  make();
  std::vector<String> lines{UpperCase(genuine[0]), genuine[1], genuine[2]};
  for (const Case& c : cases) lines.push_back(c.Line);
  List(lines);
  Remove();
  for (const String& g : genuine) EXPECT_FALSE(FileExists(g)) << WideToAnsi(g);
  unchanged();
}

TEST_F(Leftovers, WhatIsNotTheUpdatesIsForgottenAndWhatLiesElsewhereStays) {
  String gone = NewLeftover(App), other = NewLeftover(Other), changed = NewLeftover(App);
  List({gone, other, App + L"x\x01\\..\\" + ExtractFileName(changed), changed});
  // A file made meanwhile under the name of one is another file.
  ASSERT_TRUE(DeleteFileW(changed.c_str()));
  WriteFileBytes(changed, "made meanwhile");
  Remove();
  EXPECT_FALSE(FileExists(gone));
  EXPECT_EQ(ReadFileBytes(changed), "made meanwhile");
  // Only the line of the unrelated folder stays written down: another
  // run's folders may hold it.
  std::string list = ReadFileBytes(Record);
  EXPECT_EQ(list, LeftoverLine(other)) << list;
  EXPECT_EQ(ReadFileBytes(other), "left");
}

TEST(UpdateCabinet, DamagedDataIsRefusedBeforeAnythingIsWritten) {
  String work = TestWorkFolder(L"cabdamaged");
  const std::string whole = ReadFileBytes(Fixture(L"zipped.cab"));
  // The first data block's header lies at 150 (after the header, the
  // folder and the file entries); the folder's kind of compression at 42.
  auto damaged = [&](size_t At, const std::string& Bytes) {
    std::string b = whole;
    b.replace(At, Bytes.size(), Bytes);
    return b;
  };
  struct Case {
    const char* What;
    std::string Bytes;
  };
  const Case cases[] = {
      {"MSZIP data overwritten", damaged(400, std::string(40, '\xFF'))},
      {"MSZIP data without its signature", damaged(158, "XX")},
      {"a block that states more than 32 KiB", damaged(156, std::string("\x00\xDF", 2))},
      {"a block that states nothing", damaged(156, std::string("\x00\x00", 2))},
      {"Quantum data", damaged(42, std::string("\x02\x0F", 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    String target = work + L"out\\";
    ForceDirectories(target + L"sub");
    for (const wchar_t* name : {L"readme.txt", L"sub\\inner.txt", L"zero.txt", L"big.bin"})
      WriteFileBytes(target + name, "old");
    WriteFileBytes(work + L"damaged.cab", c.Bytes);
    EXPECT_EQ(ExtractCabinet(work + L"damaged.cab", target), -1);
    for (const wchar_t* name : {L"readme.txt", L"sub\\inner.txt", L"zero.txt", L"big.bin"})
      EXPECT_EQ(ReadFileBytes(target + name), "old") << WideToAnsi(name);
    EXPECT_EQ(TempFilesIn(target), 0);
  }
  // The cabinet itself, as a control.
  WriteFileBytes(work + L"damaged.cab", whole);
  EXPECT_EQ(ExtractCabinet(work + L"damaged.cab", work + L"out\\"), 0);
  EXPECT_EQ(ReadFileBytes(work + L"out\\readme.txt"), "The readme of the cabinet.\r\n");
}

TEST(UpdateWizardTexts, EnglishPolishAndAssign) {
  TOwned<TNetUpdateWizardEnglish> en(new TNetUpdateWizardEnglish(nullptr));
  TOwned<TNetUpdateWizardPolish> pl(new TNetUpdateWizardPolish(nullptr));
  EXPECT_EQ(en->Welcome(), L"Press start to start checking for available application updates ...");
  EXPECT_EQ(en->TotalProgress(), L"Total file progress");
  EXPECT_EQ(pl->NextButton(), L"Dalej");
  EXPECT_EQ(pl->TotalProgress(), L"\u0141\u0105czny post\u0119p");
  EXPECT_EQ(pl->WhatsNewPopup(), L"View in Notepad");
  TOwned<TNetUpdateWizardLanguage> plain(new TNetUpdateWizardLanguage(nullptr));
  plain->SetWhatsNewPopup(L"x");
  plain->Assign(pl);
  EXPECT_EQ(plain->RestartButton(), L"Zako\u0144cz");
  EXPECT_EQ(plain->WhatsNewPopup(), L"View in Notepad");
  TStringList other;
  plain->Assign(&other);  // ignored
  EXPECT_EQ(plain->NextButton(), L"Dalej");
}

}  // namespace
