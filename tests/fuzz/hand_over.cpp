// The hand-over file "WUPDATE.INI", which any program of the user can
// write and the updater reads with administrator rights, on any bytes:
// whatever it says, the file goes, and the updater's log goes only to a
// bare name in the Documents folder or a name in the application's folder
// or an existing folder below it, never through a link, "..", a stream, a
// device or a share, and no folder is made; a file larger than 64 KiB is
// not read.
//
// So that mutations reach the files themselves, the input's "%A", "%D"
// and "%O" become the application's folder, the Documents folder and an
// unrelated folder before the file is written. The application's folder
// holds a folder "logs" and a link "link" to the unrelated folder, where
// one can be made.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "base/SysUtils.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/support/FileLinks.h"
#include "update/common/UpdateLog.h"
#include "update/common/UpdatePaths.h"
#include "update/updater/Updater.h"

namespace {

const char kVictim[] = "another program's file\r\n";

// The run's folder, its folders and files made once.
const String& Folder() {
  static const String folder = [] {
    String f = FuzzFolder(L"handover");
    FuzzEmptyFolder(f);
    for (const wchar_t* sub : {L"app\\logs", L"docs", L"other"}) ForceDirectories(f + sub);
    FuzzWriteFile(f + L"other\\victim.txt", kVictim, strlen(kVictim));
    MakeFolderLink(f + L"app\\link", f + L"other");
    return f;
  }();
  return folder;
}

std::string Utf8(const String& S) { return WideToAnsi(S, CP_UTF8); }

}  // namespace

void FuzzOne(const uint8_t* Data, size_t Size) {
  const String& folder = Folder();
  const String app = folder + L"app\\", docs = folder + L"docs\\", other = folder + L"other\\";
  std::string text(reinterpret_cast<const char*>(Data), Size);
  FuzzReplaceAll(text, "%A", Utf8(ExcludeTrailingPathDelimiter(app)));
  FuzzReplaceAll(text, "%D", Utf8(ExcludeTrailingPathDelimiter(docs)));
  FuzzReplaceAll(text, "%O", Utf8(ExcludeTrailingPathDelimiter(other)));
  const String handOver = docs + L"WUPDATE.INI";
  FuzzWriteFile(handOver, text.data(), text.size());
  std::vector<String> before = FuzzFilesBelow(folder);

  String name = TakeHandOver(docs);
  TUpdaterLog log(name, app, docs);
  bool written = log.Append(L"line");

  const String file = log.FileName();
  FuzzCheck(GetFileAttributesW(handOver.c_str()) == INVALID_FILE_ATTRIBUTES, "the hand-over file stayed");
  if (text.size() > 64 * 1024) FuzzCheck(SameText(file, docs + L"WUPDATE.LOG"), "a file past 64 KiB was read");
  // The log's place: a bare name in the Documents folder, or below the
  // application's folder, by a path that is its own full form (no "..",
  // ".", stream or device that the system would take otherwise).
  bool inDocs = FuzzStartsWith(file, docs) && file.find(L'\\', docs.size()) == String::npos;
  FuzzCheck((inDocs || FuzzStartsWith(file, app)) && FullPath(file) == file, "the log goes to " + Utf8(file));
  std::vector<String> after = FuzzFilesBelow(folder);
  // Nothing went but the hand-over file; nothing came but the log itself.
  for (const String& n : before)
    FuzzCheck(n == L"docs\\WUPDATE.INI" || std::find(after.begin(), after.end(), n) != after.end(),
              "went: " + Utf8(n));
  String made;
  for (const String& n : after)
    if (std::find(before.begin(), before.end(), n) == before.end()) {
      FuzzCheck(made.empty() && SameText(folder + n, file), "came: " + Utf8(n));
      made = n;
    }
  FuzzCheck(FuzzReadFile(other + L"victim.txt") == kVictim, "another program's file changed");
  if (written) {
    std::string bytes = FuzzReadFile(file);
    FuzzCheck(bytes.size() >= 6 && bytes.compare(bytes.size() - 6, 6, "line\r\n") == 0, "the line is not last");
  }
  // The next input starts without it.
  if (!made.empty()) DeleteFileW(file.c_str());
}
