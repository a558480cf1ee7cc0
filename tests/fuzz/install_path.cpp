// Install paths of a control file or list file (a target folder, a file to
// patch) on any text: whatever the path, a path that is allowed lies below
// the folder its prefix names or, without a prefix, in the application's or
// the temp folder; never on a device, a share of its own or above them.
#include "base/SysUtils.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzFiles.h"
#include "update/common/UpdatePaths.h"

namespace {

// The prefixes' folders (they need not exist).
String Folder(const String& Prefix) {
  if (Prefix == L"WIN") return L"C:\\fuzz\\win";
  if (Prefix == L"SYS") return L"C:\\fuzz\\win\\system32";
  if (Prefix == L"PF") return L"C:\\fuzz\\program files";
  if (Prefix == L"DOC") return L"C:\\fuzz\\users\\me\\Documents";
  if (Prefix == L"LAD") return L"C:\\fuzz\\users\\me\\AppData\\Local";
  if (Prefix == L"APPDATA") return L"C:\\fuzz\\ProgramData";
  if (Prefix == L"TMP") return L"C:\\fuzz\\temp";
  if (Prefix == L"APP") return L"C:\\fuzz\\app";
  if (Prefix == L"NET") return DirectoryForm(L"\\\\host\\share");
  if (Prefix == L"DRIVE") return DirectoryForm(L"D:\\");
  return L".";  // an unknown prefix, as the component expands it
}

}  // namespace

void FuzzOne(const uint8_t* Data, size_t Size) {
  String path = AnsiToWide(std::string(reinterpret_cast<const char*>(Data), Size), CP_UTF8);
  static const std::vector<String> roots{L"C:\\fuzz\\app\\", L"C:\\fuzz\\temp\\"};
  String resolved;
  if (!InstallPathAllowed(path, Folder, roots, &resolved)) return;
  String full = FullPath(resolved);
  FuzzCheck(!full.empty(), "an allowed path has no full form");
  FuzzCheck(!FuzzStartsWith(full, L"\\\\.\\") && !FuzzStartsWith(full, L"\\\\?\\"), "an allowed path is a device path");
  // The folders an allowed path may lie in.
  std::vector<String> folders = roots;
  for (const wchar_t* p : {L"WIN", L"SYS", L"PF", L"DOC", L"LAD", L"APPDATA", L"TMP", L"APP", L"NET", L"DRIVE"})
    folders.push_back(FullPath(Folder(p)));
  bool inside = false;
  for (const String& f : folders)
    if (FuzzStartsWith(IncludeTrailingPathDelimiter(full), IncludeTrailingPathDelimiter(FullPath(f)))) inside = true;
  FuzzCheck(inside, "an allowed path lies outside every folder");
  // A path led by a prefix lies below that prefix's own folder.
  if (!path.empty() && path[0] == L'{' && path.find(L'}') != String::npos) {
    String name = UpperCase(path.substr(1, path.find(L'}') - 1));
    String folder = Folder(name);
    if (folder != L".")
      FuzzCheck(FuzzStartsWith(IncludeTrailingPathDelimiter(full), IncludeTrailingPathDelimiter(FullPath(folder))),
                "a prefixed path left its prefix's folder");
  }
}
