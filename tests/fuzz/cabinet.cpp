// Cabinets of any bytes, unpacked as the update and the updater unpack
// them into a folder that holds older files of the names a cabinet may
// carry: whatever the cabinet holds, nothing is written outside the target
// folder, no temp file is left, and a file that is no cabinet writes
// nothing.
#include <cstring>
#include <vector>

#include "base/FileUtils.h"
#include "tests/fuzz/Fuzz.h"
#include "update/common/Cabinet.h"

namespace {

void WriteAll(const String& Name, const void* Data, size_t Size) {
  HANDLE h = CreateFileW(Name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  FuzzCheck(h != INVALID_HANDLE_VALUE, "a file of the fuzz folder cannot be written");
  DWORD put = 0;
  if (Size) WriteFile(h, Data, static_cast<DWORD>(Size), &put, nullptr);
  CloseHandle(h);
}

// Every file below Folder (relative names, folders end in "\").
void List(const String& Folder, const String& Prefix, std::vector<String>& Out) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Folder + Prefix + L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    String n = fd.cFileName;
    if (n == L"." || n == L"..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Out.push_back(Prefix + n + L"\\");
      List(Folder, Prefix + n + L"\\", Out);
    } else {
      Out.push_back(Prefix + n);
    }
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}

void RemoveBelow(const String& Folder) {
  std::vector<String> names;
  List(Folder, L"", names);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    String full = Folder + *it;
    if (!it->empty() && it->back() == L'\\') {
      RemoveDirectoryW(full.c_str());
    } else {
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(full.c_str());
    }
  }
}

}  // namespace

void FuzzOne(const uint8_t* Data, size_t Size) {
  static String folder;
  if (folder.empty()) {
    folder = IncludeTrailingPathDelimiter(GetTempDir()) + L"vantrel_fuzz_cab_" + IntToStr(GetCurrentProcessId()) + L"\\";
    ForceDirectories(folder);
    FuzzAtEnd([] {
      RemoveBelow(folder);
      RemoveDirectoryW(folder.c_str());
    });
  }
  RemoveBelow(folder);
  String out = folder + L"out\\";
  ForceDirectories(out + L"sub");
  WriteAll(folder + L"in.cab", Data, Size);
  WriteAll(out + L"readme.txt", "older", 5);
  WriteAll(out + L"sub\\inner.txt", "older", 5);
  int result = ExtractCabinet(folder + L"in.cab", out);
  FuzzCheck(result == 0 || result == -1, "the extraction gave no result");
  std::vector<String> names;
  List(folder, L"", names);
  for (const String& n : names) {
    FuzzCheck(n == L"in.cab" || n.compare(0, 4, L"out\\") == 0, "a file was written outside the target folder");
    FuzzCheck(ExtractFileName(n).compare(0, 4, L"WUPD") != 0, "a temp file was left");
  }
  bool cabinet = Size >= 4 && std::memcmp(Data, "MSCF", 4) == 0;
  if (!cabinet) FuzzCheck(names.size() == 5, "a file that is no cabinet wrote something");
}
