/*
 * Gives fuzz targets a scratch folder of their own under the temp folder, plus helpers to write,
 * read, list and compare files there. FuzzFolder creates the folder once per tag and registers a
 * cleanup through FuzzAtEnd: FuzzEmptyFolder, then removal of the folder itself. FuzzEmptyFolder
 * depends on FuzzFilesBelow listing each folder before its contents, and walks that list
 * backwards. Folder links are listed but never entered.
 */
#include "tests/fuzz/FuzzFiles.h"

#include <windows.h>

#include <set>

#include "base/FileUtils.h"
#include "base/SysUtils.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/support/FileLinks.h"

namespace {

// Prefix is the path found so far, relative to Folder: with "a\" it searches Folder + "a\*" and
// records "a\b". Each folder is pushed before the recursion into it.
void ListBelow(const String& Folder, const String& Prefix, std::vector<String>& Out) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Folder + Prefix + L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    String n = fd.cFileName;
    if (n == L"." || n == L"..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Out.push_back(Prefix + n + L"\\");
      // A folder link is listed, not what it leads to.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ListBelow(Folder, Prefix + n + L"\\", Out);
    } else {
      Out.push_back(Prefix + n);
    }
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}

}  // namespace

String FuzzFolder(const String& Tag) {
  String folder = IncludeTrailingPathDelimiter(GetTempDir()) + L"vantrel_fuzz_" + Tag + L"_" +
                  IntToStr(static_cast<int>(GetCurrentProcessId())) + L"\\";
  // A second call with the same tag returns the same folder without registering a second cleanup.
  static std::set<String> made;
  if (made.insert(folder).second) {
    ForceDirectories(folder);
    FuzzAtEnd([folder] {
      FuzzEmptyFolder(folder);
      RemoveDirectoryW(folder.c_str());
    });
  }
  return folder;
}

void FuzzWriteFile(const String& Name, const void* Data, size_t Size) {
  HANDLE h = CreateFileW(Name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  FuzzCheck(h != INVALID_HANDLE_VALUE, "a file of the fuzz folder cannot be written");
  DWORD put = 0;
  // With Size 0 no write is made; CREATE_ALWAYS has already left an empty file.
  if (Size) WriteFile(h, Data, static_cast<DWORD>(Size), &put, nullptr);
  CloseHandle(h);
}

std::string FuzzReadFile(const String& Name) {
  HANDLE h = CreateFileW(Name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string("<missing>");
  std::string s;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) s.append(buf, got);
  CloseHandle(h);
  return s;
}

std::vector<String> FuzzFilesBelow(const String& Folder) {
  std::vector<String> names;
  ListBelow(Folder, L"", names);
  return names;
}

bool FuzzStartsWith(const String& Path, const String& Head) {
  return Path.size() >= Head.size() &&
         CompareStringOrdinal(Path.c_str(), static_cast<int>(Head.size()), Head.c_str(),
                              static_cast<int>(Head.size()), TRUE) == CSTR_EQUAL;
}

void FuzzReplaceAll(std::string& S, const std::string& From, const std::string& To) {
  // The search resumes after the inserted To, so a From inside To is not replaced again: with From
  // "a" and To "aa", "a" becomes "aa".
  for (size_t p = 0; (p = S.find(From, p)) != std::string::npos; p += To.size()) S.replace(p, From.size(), To);
}

void FuzzEmptyFolder(const String& Folder) {
  std::vector<String> names = FuzzFilesBelow(Folder);
  // Links first, before anything they lead to goes.
  for (const String& n : names)
    if (n.back() == L'\\') RemoveFolderLink(Folder + n);
  // The list is walked backwards, so each folder's contents go before the folder.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    String full = Folder + *it;
    if (it->back() == L'\\') {
      // A link left leading nowhere by an earlier run keeps the folder.
      if (!RemoveDirectoryW(full.c_str()) && GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES) {
        RemoveBrokenLinks(full);
        RemoveDirectoryW(full.c_str());
      }
    } else {
      // The read-only attribute is cleared, or DeleteFileW would refuse the file.
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(full.c_str());
    }
  }
}
