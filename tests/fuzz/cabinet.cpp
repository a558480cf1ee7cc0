// Cabinets of any bytes, unpacked as the update and the updater unpack
// them into a folder that holds older files of the names a cabinet may
// carry: whatever the cabinet holds, nothing is written outside the target
// folder, no temp file is left, a cabinet that fails replaces and adds
// nothing, and a file that is no cabinet writes nothing.
#include <cstring>
#include <vector>

#include "base/FileUtils.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzFiles.h"
#include "update/common/Cabinet.h"
#include "update/common/FileReplace.h"

void FuzzOne(const uint8_t* Data, size_t Size) {
  const String folder = FuzzFolder(L"cab");
  FuzzEmptyFolder(folder);
  String out = folder + L"out\\";
  ForceDirectories(out + L"sub");
  FuzzWriteFile(folder + L"in.cab", Data, Size);
  FuzzWriteFile(out + L"readme.txt", "older", 5);
  FuzzWriteFile(out + L"sub\\inner.txt", "older", 5);
  int result = ExtractCabinet(folder + L"in.cab", out);
  FuzzCheck(result == 0 || result == -1, "the extraction gave no result");
  std::vector<String> names = FuzzFilesBelow(folder);
  for (const String& n : names) {
    FuzzCheck(n == L"in.cab" || n.compare(0, 4, L"out\\") == 0, "a file was written outside the target folder");
    FuzzCheck(!IsUpdateTempName(ExtractFileName(n)) && !IsLeftoverName(ExtractFileName(n)), "a temp file was left");
  }
  if (result == -1) {
    // All or none: a cabinet that fails replaces no file and adds none.
    for (const String& n : names)
      FuzzCheck(n == L"in.cab" || n.back() == L'\\' || n == L"out\\readme.txt" || n == L"out\\sub\\inner.txt",
                "a cabinet that failed added a file");
    FuzzCheck(FuzzReadFile(out + L"readme.txt") == "older" && FuzzReadFile(out + L"sub\\inner.txt") == "older",
              "a cabinet that failed replaced a file");
  }
  bool cabinet = Size >= 4 && std::memcmp(Data, "MSCF", 4) == 0;
  if (!cabinet) FuzzCheck(names.size() == 5, "a file that is no cabinet wrote something");
}
