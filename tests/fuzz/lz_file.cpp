// LZ-compressed files of any bytes, expanded as the update expands them,
// beside an older file of the name they would expand to: whatever the file
// holds, either the expanded file has the length its header states and the
// compressed file is gone, or the older file and the compressed file stay
// as they were; no temp file is left either way.
#include <set>

#include "base/FileUtils.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzFiles.h"
#include "update/common/FileReplace.h"
#include "update/common/LzExpand.h"

namespace {

// The names in Folder.
std::set<String> Names(const String& Folder) {
  std::set<String> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Folder + L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    String n = fd.cFileName;
    if (n != L"." && n != L"..") names.insert(n);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

}  // namespace

void FuzzOne(const uint8_t* Data, size_t Size) {
  const String folder = FuzzFolder(L"lz");
  FuzzEmptyFolder(folder);
  const std::string input(reinterpret_cast<const char*>(Data), Size);
  FuzzWriteFile(folder + L"notes.tx_", Data, Size);
  FuzzWriteFile(folder + L"notes.txt", "older", 5);
  String result = LZExpandFile(folder + L"notes.tx_");
  std::set<String> names = Names(folder);
  for (const String& n : names) FuzzCheck(!IsUpdateTempName(n) && !IsLeftoverName(n), "a temp file was left");
  if (result.empty() || result == folder + L"notes.tx_") {
    FuzzCheck(FuzzReadFile(folder + L"notes.tx_") == input, "a failed expansion changed the compressed file");
    FuzzCheck(FuzzReadFile(folder + L"notes.txt") == "older", "a failed expansion changed the older file");
    FuzzCheck(names.size() == 2, "a failed expansion left a file");
    return;
  }
  uint32_t stated = 0;
  FuzzCheck(LZStatedLength(Data, Size, stated), "a file without a header was expanded");
  FuzzCheck(ExtractFilePath(result) == folder, "the expanded file left its folder");
  FuzzCheck(FileSize(result) == static_cast<int64_t>(stated), "the expanded file is not as long as stated");
  FuzzCheck(!FileExists(folder + L"notes.tx_"), "the compressed file stayed after its expansion");
  if (!SameText(ExtractFileName(result), L"notes.txt"))
    FuzzCheck(FuzzReadFile(folder + L"notes.txt") == "older", "the expansion changed another file");
}
