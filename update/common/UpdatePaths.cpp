/*
 * Path helpers for the update: lookup of user and system folders, expansion of "{NAME}" prefixes
 * through a converter the caller supplies, and the checks that decide where an install path may
 * lead. IsPlainFileName rejects reserved characters, names made only of dots and blanks, and
 * device names, and IsSafeRelativePath and IsPlainRest apply it to each part of a path. PathInside
 * compares full paths, and InstallPathAllowed combines expansion, the prefix's own folder and the
 * given roots.
 */
#include "update/common/UpdatePaths.h"

#include <knownfolders.h>
#include <shlobj.h>

#include "base/SysUtils.h"

// Adds a backslash, then drops it again for a drive path of four or more characters and otherwise
// adds ".": "C:\Tools\" gives "C:\Tools", "C:\" gives "C:\.", and "" gives ".".
String DirectoryForm(const String& Folder) {
  String s = Folder;
  if (!s.empty() && s.back() != L'\\') s += L'\\';
  if (s.size() >= 4 && s[1] == L':')
    s.pop_back();
  else
    s += L'.';
  return s;
}

// The first "{" after the last closed token opens a name, and "}" closes it. The name is
// upper-cased for ASCII letters only, and a conversion that gives "" leaves the token as written.
// After a replacement, i moves past the inserted text, so that text is never scanned again:
// "{win}\a" with WIN converting to "C:\Windows" gives "C:\Windows\a".
String ExpandPathPrefixes(const String& Path, const std::function<String(const String& Prefix)>& Convert) {
  String s = Path;
  size_t open = String::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'{') {
      if (open == String::npos) open = i;
    } else if (s[i] == L'}' && open != String::npos) {
      String name = s.substr(open + 1, i - open - 1);
      for (wchar_t& c : name)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
      String value = Convert ? Convert(name) : String();
      if (!value.empty()) {
        s.replace(open, i - open + 1, value);
        i = open + value.size() - 1;  // the loop steps past the inserted text
      }
      open = String::npos;
    }
  }
  return s;
}

String UserFolder(TUserFolder Folder) {
  OSVERSIONINFOW vi{sizeof vi};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&vi);
#pragma GCC diagnostic pop
  String result;
  // Version 5 asks SHGetFolderPathW by CSIDL and version 6 or later asks SHGetKnownFolderPath; any
  // other version, or a failed call, gives "". Any folder value but the two named ones maps to the
  // common application data folder.
  if (vi.dwMajorVersion == 5) {
    int csidl = Folder == TUserFolder::ufDocuments      ? CSIDL_PERSONAL
                : Folder == TUserFolder::ufLocalAppData ? CSIDL_LOCAL_APPDATA
                                                        : CSIDL_COMMON_APPDATA;
    wchar_t buf[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, buf))) result = buf;
  } else if (vi.dwMajorVersion >= 6) {
    const KNOWNFOLDERID& id = Folder == TUserFolder::ufDocuments      ? FOLDERID_Documents
                              : Folder == TUserFolder::ufLocalAppData ? FOLDERID_LocalAppData
                                                                      : FOLDERID_ProgramData;
    PWSTR path = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) result = path;
    CoTaskMemFree(path);
  }
  return result;
}

String ExeFolder() { return ExtractFilePath(GetModuleName(nullptr)); }

String WindowsFolder() {
  wchar_t buf[MAX_PATH * 2] = L"";
  UINT n = GetWindowsDirectoryW(buf, MAX_PATH * 2);
  // A return of 0 (failure) and a count of the buffer's size or more (the size needed when the
  // buffer is too small) both give "".
  return String(buf, n < MAX_PATH * 2 ? n : 0);
}

String SystemFolder() {
  wchar_t buf[MAX_PATH * 2] = L"";
  UINT n = GetSystemDirectoryW(buf, MAX_PATH * 2);
  return String(buf, n < MAX_PATH * 2 ? n : 0);
}

namespace {

bool IsDeviceName(const String& Name) {
  // Compares the text before the first dot, upper-cased and with trailing blanks and dots
  // stripped: "con.txt", "Nul .log" and COM0 through LPT9 are devices, while "COM10" is not.
  String base = Name.substr(0, Name.find(L'.'));
  while (!base.empty() && (base.back() == L' ' || base.back() == L'.')) base.pop_back();
  base = UpperCase(base);
  static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CLOCK$", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* d : devices)
    if (base == d) return true;
  if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
      base[3] >= L'0' && base[3] <= L'9')
    return true;
  return false;
}

}  // namespace

bool IsPlainFileName(const String& Name) {
  if (Name.empty() || Name == L"." || Name == L"..") return false;
  for (wchar_t c : Name)
    if (c < 32 || c == L'\\' || c == L'/' || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' ||
        c == L'>' || c == L'|')
      return false;
  // A name of dots and blanks only ends up as no name at all.
  if (Name.find_first_not_of(L". ") == String::npos) return false;
  return !IsDeviceName(Name);
}

// Every part between separators must be plain, so a leading, trailing or doubled separator yields
// an empty part and false: "a\b.txt" passes, while "\a" and "a\\b" do not.
bool IsSafeRelativePath(const String& Path) {
  if (Path.empty()) return false;
  size_t start = 0;
  for (;;) {
    size_t end = Path.find_first_of(L"\\/", start);
    String part = Path.substr(start, end == String::npos ? String::npos : end - start);
    if (!IsPlainFileName(part)) return false;
    if (end == String::npos) return true;
    start = end + 1;
  }
}

String FullPath(const String& Path) {
  wchar_t buf[MAX_PATH * 4];
  DWORD n = GetFullPathNameW(Path.c_str(), MAX_PATH * 4, buf, nullptr);
  if (n == 0 || n >= MAX_PATH * 4) return String();
  return String(buf, n);
}

bool PathInside(const String& Path, const String& Folder) {
  if (Path.empty() || Folder.empty()) return false;
  // Device names resolve to "\\.\NAME" and never lie in a folder.
  String path = FullPath(Path), folder = FullPath(Folder);
  if (path.empty() || folder.empty() || path.compare(0, 4, L"\\\\.\\") == 0) return false;
  String last = ExtractFileName(ExcludeTrailingPathDelimiter(path));
  if (!last.empty() && !IsPlainFileName(last)) return false;
  // Both paths end in a backslash, so "C:\App2" does not lie in "C:\App" and the folder itself
  // counts as inside it. The prefix is compared ordinally, ignoring case: "C:\App\sub\..\x.dll"
  // resolves to "C:\App\x.dll" and passes for "C:\App".
  folder = IncludeTrailingPathDelimiter(folder);
  String p = IncludeTrailingPathDelimiter(path);
  if (p.size() < folder.size()) return false;
  return CompareStringOrdinal(p.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                              static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

namespace {

// What follows a prefix's folder: one optional separator, then plain names
// with at most a trailing separator.
bool IsPlainRest(const String& Rest) {
  size_t start = 0;
  if (!Rest.empty() && (Rest[0] == L'\\' || Rest[0] == L'/')) start = 1;
  // "" and "\" pass, and so does "\lib\x.dll\"; a doubled separator gives an empty part, and
  // "\..\x" fails on "..".
  while (start < Rest.size()) {
    size_t end = Rest.find_first_of(L"\\/", start);
    String part = Rest.substr(start, end == String::npos ? String::npos : end - start);
    if (!IsPlainFileName(part)) return false;
    if (end == String::npos || end + 1 == Rest.size()) return true;
    start = end + 1;
  }
  return true;
}

// The prefix token at the start of Path ("{WIN}" gives "WIN"), upper-cased;
// false when Path does not begin with one.
bool LeadingPrefix(const String& Path, String& Name) {
  if (Path.empty() || Path[0] != L'{') return false;
  size_t close = Path.find(L'}');
  if (close == String::npos) return false;
  Name = Path.substr(1, close - 1);
  for (wchar_t& c : Name)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return true;
}

}  // namespace

bool InstallPathAllowed(const String& Path, const std::function<String(const String& Prefix)>& Convert,
                        const std::vector<String>& Roots, String* Resolved) {
  String expanded = ExpandPathPrefixes(Path, Convert);
  // Resolved receives the expansion even when the answer is false.
  if (Resolved) *Resolved = expanded;
  if (expanded.empty() || expanded.find(L'\0') != String::npos) return false;
  String name;
  // The leading prefix is converted a second time to get its folder. When the expanded path starts
  // with exactly that folder's text (compared case-sensitively), that folder alone decides and
  // Roots are not consulted: with APP as "C:\Prog", "{APP}\plugins\x.dll" passes and
  // "{APP}\..\x.dll" fails.
  String folder = LeadingPrefix(Path, name) && Convert ? Convert(name) : String();
  if (!folder.empty() && folder != L"." && expanded.compare(0, folder.size(), folder) == 0)
    return IsPlainRest(expanded.substr(folder.size())) && PathInside(expanded, folder);
  // Other paths, and a prefix that converts to "" or ".", pass when any root holds them.
  for (const String& root : Roots)
    if (PathInside(expanded, root)) return true;
  return false;
}
