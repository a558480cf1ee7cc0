// The list of leftovers, which any program of the user can write and the
// updater reads with administrator rights, on any bytes: whatever it says,
// removing the leftovers deletes nothing but a file of one name under a
// temp or leftover name in the update's folders (the application's and
// the components folder) or below them, never one reached through a link,
// a stream, "..", a NUL or another folder; and the list written back stays
// bounded.
//
// So that mutations reach the files themselves, the input's "%A", "%C" and
// "%O" become the application's folder, the components folder and an
// unrelated folder before the list is written, and a line that begins with
// "%=" gets in front the figures of the file that the system opens for the
// rest of it, as a program that aims at that file would write them.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "base/SysUtils.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/support/FileLinks.h"
#include "update/common/FileReplace.h"
#include "update/common/Leftovers.h"
#include "update/common/UpdatePaths.h"

namespace {

// The files of the run, relative to its folder, with their contents.
struct TFile {
  const wchar_t* Name;
  const char* Bytes;
};
// Leftovers that may go.
const TFile kLeftovers[] = {
    {L"app\\WUL1.tmp", "left in the application's folder"},
    {L"app\\sub\\WUP2.tmp", "left in a cabinet's folder"},
    {L"comps\\WUL3.tmp", "left in the components folder"},
};
// Files that must stay, whatever the list says.
const TFile kKept[] = {
    {L"app\\keep.txt", "the application's own"},
    {L"app\\sub\\keep.WUP9.tmp", "not a temp name"},
    {L"app\\keep.txt:WUP7.tmp", "a stream, or a file of that name"},
    {L"other\\WUP4.tmp", "a temp name elsewhere"},
    {L"other\\WUL5.tmp", "a leftover name elsewhere"},
    {L"other\\precious.txt", "another name of app\\WUP6.tmp"},
};
// Another name of other\precious.txt.
const wchar_t kHardLink[] = L"app\\WUP6.tmp";

// The run's folder, its files made once (the link of app\link to other
// too, where one can be made).
const String& Folder() {
  static const String folder = [] {
    String f = FuzzFolder(L"leftovers");
    FuzzEmptyFolder(f);
    for (const wchar_t* sub : {L"app\\sub", L"comps", L"other"}) ForceDirectories(f + sub);
    for (const TFile& k : kKept) FuzzWriteFile(f + k.Name, k.Bytes, strlen(k.Bytes));
    CreateHardLinkW((f + kHardLink).c_str(), (f + L"other\\precious.txt").c_str(), nullptr);
    MakeFolderLink(f + L"app\\link", f + L"other");
    return f;
  }();
  return folder;
}

String Text(const String& Path) { return ExcludeTrailingPathDelimiter(Path); }

std::string Utf8(const String& S) { return WideToAnsi(S, CP_UTF8); }

// The input as a list: folders put in, figures put in front of "%=" lines
// that lead into the run's folder (no other path is opened).
std::string Expand(const uint8_t* Data, size_t Size) {
  std::string text(reinterpret_cast<const char*>(Data), Size);
  FuzzReplaceAll(text, "%A", Utf8(Text(Folder() + L"app")));
  FuzzReplaceAll(text, "%C", Utf8(Text(Folder() + L"comps")));
  FuzzReplaceAll(text, "%O", Utf8(Text(Folder() + L"other")));
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
    start = end == std::string::npos ? text.size() : end + 1;
    if (line.compare(0, 2, "%=") == 0) {
      std::string path = line.substr(2);
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
      String wide = AnsiToWide(path, CP_UTF8);
      bool inside = FuzzStartsWith(wide, Folder()) && FuzzStartsWith(FullPath(wide.c_str()), Folder());
      std::string figured = inside ? LeftoverLine(wide) : std::string();
      if (!figured.empty()) line = figured;
    }
    out += line;
  }
  return out;
}

}  // namespace

void FuzzOne(const uint8_t* Data, size_t Size) {
  const String& folder = Folder();
  for (const TFile& l : kLeftovers) FuzzWriteFile(folder + l.Name, l.Bytes, strlen(l.Bytes));
  const String record = folder + L"WUPDLEFT.TXT";
  std::string list = Expand(Data, Size);
  FuzzWriteFile(record, list.data(), list.size());
  std::vector<String> before = FuzzFilesBelow(folder);
  RemoveLeftovers(record, {folder + L"app", folder + L"comps\\"});
  std::vector<String> after = FuzzFilesBelow(folder);
  // The list itself goes when nothing stays written down.
  std::set<String> deletable{L"WUPDLEFT.TXT"};
  for (const TFile& l : kLeftovers) deletable.insert(l.Name);
  for (const String& n : before)
    if (std::find(after.begin(), after.end(), n) == after.end())
      FuzzCheck(deletable.count(n) == 1, "the list deleted " + Utf8(n));
  for (const String& n : after)
    FuzzCheck(std::find(before.begin(), before.end(), n) != before.end(), "the removal left " + Utf8(n));
  for (const TFile& k : kKept) FuzzCheck(FuzzReadFile(folder + k.Name) == k.Bytes, "a file changed: " + Utf8(k.Name));
  FuzzCheck(FuzzReadFile(folder + kHardLink) == "another name of app\\WUP6.tmp", "a file of two names changed");
  // The list stays as it was or is written anew: then at most 256 lines,
  // each no longer than the line it came from once its figures are
  // written in full.
  std::string written = FuzzReadFile(record);
  if (written == list) return;
  if (written == "<missing>") written.clear();
  size_t lines = static_cast<size_t>(std::count(written.begin(), written.end(), '\n'));
  FuzzCheck(lines <= 256, "the list grew past 256 lines");
  FuzzCheck(written.size() <= std::min<size_t>(list.size(), 256 * 1024) + 256 * 64, "the list grew");
}
