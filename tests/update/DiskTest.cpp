// The update on a full disk: the updater's copy of a new program, a
// download moved to its folder on another volume, LZ expansion and cabinet
// extraction. The test runs with a small file system of its own
// (tools/update/small_disk.sh), which lies in the test program's folder;
// each test fills it up to a few KiB and checks that the old files stay
// whole and no temp file is left.
#include <gtest/gtest.h>

#include "base/FileUtils.h"
#include "base/IniFiles.h"
#include "tests/update/UpdateServers.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/common/Cabinet.h"
#include "update/common/LzExpand.h"
#include "tools/wine/StartProgram.h"
#include "update/common/UpdatePaths.h"

namespace {

String SmallDisk() {
  wchar_t buf[1024];
  DWORD n = GetEnvironmentVariableW(L"VANTREL_SMALL_DISK", buf, 1024);
  return n && n < 1024 ? String(buf, n) : String();
}

std::string Repeat(const std::string& Text, size_t Bytes) {
  std::string s;
  while (s.size() < Bytes) s += Text;
  s.resize(Bytes);
  return s;
}

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    Disk = SmallDisk();
    ASSERT_FALSE(Disk.empty()) << "run through tools/update/small_disk.sh (ctest does)";
    Disk = IncludeTrailingPathDelimiter(Disk);
    Folder = Disk + L"case\\";
    RemoveTree(ExcludeTrailingPathDelimiter(Folder));
    ASSERT_TRUE(ForceDirectories(Folder));
  }
  void TearDown() override {
    DeleteFileW(Filler().c_str());
    RemoveTree(ExcludeTrailingPathDelimiter(Folder));
  }
  String Filler() const { return Disk + L"filler.bin"; }
  // Fills the disk so that about Free bytes stay free.
  void FillLeaving(int64_t Free) {
    HANDLE h = CreateFileW(Filler().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string block(4096, 'f');
    int64_t written = 0;
    for (int i = 0; i < 1 << 20; ++i) {
      DWORD put = 0;
      if (!WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &put, nullptr) || put != block.size()) break;
      written += put;
    }
    ASSERT_GT(written, Free) << "the small disk is smaller than the room the test leaves";
    LARGE_INTEGER end{};
    end.QuadPart = written - Free;
    SetFilePointerEx(h, end, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
  }

  String Disk, Folder;
};

TEST_F(FullDisk, UpdaterKeepsTheOldProgram) {
  String comps = TestWorkFolder(L"disk_comps");
  std::string old = Repeat("the old program ", 4096);
  WriteFileBytes(Folder + L"app.exe", old);
  const std::string fresh = Repeat("the new program ", 96 * 1024);
  WriteFileBytes(comps + L"app.exe_new", fresh);
  // The log by a bare name in the Documents folder (the application's
  // folder, where it may go too, is on the full disk).
  const String logName = L"vantrel_disk_upd.log";
  String log = UserFolder(TUserFolder::ufDocuments) + L"\\" + logName;
  DeleteFileW(log.c_str());
  TIniFile ini(UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI");
  ini.WriteString(L"CONFIG", L"LOGFILENAME", logName);
  ini.UpdateFile();
  FillLeaving(16 * 1024);
  String command = L"\"" + BuildFolder() + L"\\update\\updater\\wusetup.exe\" 99999999 L null \" \" \"" + comps +
                   L"\" app.exe_NEW";
  // (It started and ended; what it did is read from the files.)
  ASSERT_NE(RunProgramToEnd(command, 60000, Folder.c_str()), kProgramNotRun);
  EXPECT_EQ(ReadFileBytes(Folder + L"app.exe"), old);
  EXPECT_EQ(TempFilesIn(Folder), 0);
  EXPECT_NE(ReadFileBytes(log).find("Upd copy error "), std::string::npos) << ReadFileBytes(log);
  // With room the copy goes through.
  DeleteFileW(Filler().c_str());
  TIniFile again(UserFolder(TUserFolder::ufDocuments) + L"\\WUPDATE.INI");
  again.WriteString(L"CONFIG", L"LOGFILENAME", logName);
  again.UpdateFile();
  ASSERT_NE(RunProgramToEnd(command, 60000, Folder.c_str()), kProgramNotRun);
  EXPECT_EQ(ReadFileBytes(Folder + L"app.exe"), fresh);
  // Once in place the component goes: no later hand-over meets it again.
  EXPECT_FALSE(FileExists(comps + L"app.exe_new"));
  DeleteFileW(log.c_str());
}

TEST_F(FullDisk, DownloadMovedToAnotherVolumeKeepsTheOldFile) {
  TUpdateServers& servers = TUpdateServers::Get();
  ASSERT_TRUE(servers.Ready());
  const String name = L"vantrel_full_disk_test.bin";
  servers.PutFile(name, Repeat("new content ", 96 * 1024));
  WriteFileBytes(Folder + name, "old content");
  // The small disk lies in the program's folder: "{APP}\<disk>\case".
  String disk = ExtractFileName(ExcludeTrailingPathDelimiter(Disk));
  servers.PutFile(L"disk.inf", L"[files]\r\ncount=1\r\n[file1]\r\nurl=" + servers.Http(L"/files/" + name) +
                                   L"\r\ntargetdir={APP}\\" + disk + L"\\case\r\n");
  TNetUpdate* u = new TNetUpdate(nullptr);
  TStatusRecorder status(u);
  u->SetUpdateUpdate(TNetUpdateUpdate::wuuSilent);
  u->SetURL(servers.Http(L"/files/disk.inf"));
  u->SetForceUpdate(true);
  int successes = 0;
  u->OnSuccess = [&](TObject*) { ++successes; };
  FillLeaving(16 * 1024);
  u->DoUpdate(false);
  EXPECT_EQ(successes, 0) << WideToAnsi(status.Dump());
  EXPECT_EQ(ReadFileBytes(Folder + name), "old content");
  EXPECT_EQ(TempFilesIn(Folder), 0);
  EXPECT_TRUE(status.HasPrefix(L"Cannot rename file : " + GetTempDir() + name + L" to "));
  EXPECT_TRUE(status.Has(L"Cannot download update file : " + servers.Http(L"/files/" + name), 2, 9));
  // The download is not left behind.
  EXPECT_FALSE(FileExists(GetTempDir() + name));
  u->Free();
}

TEST_F(FullDisk, LzExpansionKeepsTheOldFileAndTheCompressedOne) {
  std::string packed = ReadFileBytes(Fixture(L"long.tx_"));
  WriteFileBytes(Folder + L"long.tx_", packed);
  WriteFileBytes(Folder + L"long.txt", "the old text");
  FillLeaving(16 * 1024);
  EXPECT_EQ(LZExpandFile(Folder + L"long.tx_"), L"");
  EXPECT_EQ(ReadFileBytes(Folder + L"long.txt"), "the old text");
  EXPECT_EQ(ReadFileBytes(Folder + L"long.tx_"), packed);
  EXPECT_EQ(TempFilesIn(Folder), 0);
  DeleteFileW(Filler().c_str());
  EXPECT_EQ(LZExpandFile(Folder + L"long.tx_"), Folder + L"long.txt");
  EXPECT_EQ(ReadFileBytes(Folder + L"long.txt"), ReadFileBytes(Fixture(L"long.txt.expected")));
}

TEST_F(FullDisk, PatcherWrittenAgainKeepsTheOldOne) {
  // The patcher is written again after every run; on a full disk the one
  // already there stays whole.
  String saved = GetCurrentDir();
  SetCurrentDir(Folder);
  std::string old = Repeat("the old patcher ", 1024);
  WriteFileBytes(Folder + L"patcher.exe", old);
  std::string carried = ReadFileBytes(Fixture(L"patcher.exe"));
  ASSERT_GT(carried.size(), 64u * 1024);
  TNetUpdate* u = new TNetUpdate(nullptr);
  u->SetUseWinTempDir(false);
  FillLeaving(16 * 1024);
  u->ExtractPatcher();
  EXPECT_TRUE(ReadFileBytes(Folder + L"patcher.exe") == old);
  EXPECT_EQ(TempFilesIn(Folder), 0);
  // With room it is written.
  DeleteFileW(Filler().c_str());
  u->ExtractPatcher();
  EXPECT_TRUE(ReadFileBytes(Folder + L"patcher.exe") == carried);
  u->Free();
  SetCurrentDir(saved);
}

TEST_F(FullDisk, CabinetKeepsTheFilesItCouldNotWriteWhole) {
  String cab = TestWorkFolder(L"disk_cab") + L"zipped.cab";
  ASSERT_TRUE(CopyFileW(Fixture(L"zipped.cab").c_str(), cab.c_str(), FALSE));
  ForceDirectories(Folder + L"sub");
  // The small files would fit, the big one does not: none is replaced.
  for (const wchar_t* name : {L"readme.txt", L"sub\\inner.txt", L"zero.txt", L"big.bin"})
    WriteFileBytes(Folder + name, "the old file");
  FillLeaving(16 * 1024);
  EXPECT_EQ(ExtractCabinet(cab, Folder), -1);
  for (const wchar_t* name : {L"readme.txt", L"sub\\inner.txt", L"zero.txt", L"big.bin"})
    EXPECT_EQ(ReadFileBytes(Folder + name), "the old file") << WideToAnsi(name);
  EXPECT_EQ(TempFilesIn(Folder), 0);
  EXPECT_EQ(TempFilesIn(Folder + L"sub\\"), 0);
}

}  // namespace
