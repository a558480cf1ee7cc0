#include "update/common/UpdateLog.h"

#include <algorithm>

#include "base/FileUtils.h"
#include "base/FormatSettings.h"
#include "update/common/GuardedFiles.h"
#include "update/common/UpdatePaths.h"

String PlaceLogFile(const String& Name, const String& AppFolder, const String& Documents) {
  String s = Name;
  String app = IncludeTrailingPathDelimiter(AppFolder);
  for (size_t p = 0; (p = UpperCase(s).find(L"{APP}", p)) != String::npos; p += app.size()) s.replace(p, 5, app);
  if (s.find_first_of(L"\\/:") == String::npos) s = Documents + L"\\" + s;
  String head;
  if (s.compare(0, 2, L"\\\\") == 0) {
    head = L"\\\\";
    s.erase(0, 2);
  }
  String out;
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == L'\\' && i + 1 < s.size() && s[i + 1] == L'\\') ++i;
  }
  return head + out;
}

String PlaceLogFile(const String& Name, const String& AppFolder) {
  return PlaceLogFile(Name, AppFolder, UserFolder(TUserFolder::ufDocuments));
}

void AppendLogLine(const String& FileName, const String& Line) {
  String folder = ExtractFilePath(FileName);
  if (!folder.empty() && !DirectoryExists(folder) && !ForceDirectories(folder)) return;
  HANDLE h = CreateFileW(FileName.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    h = CreateFileW(FileName.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  AnsiString bytes = WideToAnsi(Line) + "\r\n";
  DWORD put = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(h);
}

String LogTimeStamp(bool Milliseconds) {
  return FormatDateTime(Milliseconds ? L"dd/mm/yyyy hh:nn:ss:zzz" : L"dd/mm/yyyy hh:nn:ss", Now());
}

namespace {

// Whether the last name of a path ends in ".log" or ".txt".
bool IsLogFileName(const String& Path) {
  String ext = UpperCase(ExtractFileExt(Path));
  return ext == L".LOG" || ext == L".TXT";
}

// A folder's full path with a trailing backslash when it is a folder that
// may hold the log (GuardedFolders), else "".
String FolderText(const String& Folder) {
  std::vector<TGuardedFolder> folders = GuardedFolders({Folder});
  return folders.empty() ? String() : folders[0].Text;
}

}  // namespace

TUpdaterLog::TUpdaterLog(const String& Name, const String& AppFolder, const String& Documents) {
  const String documents = FolderText(Documents), app = FolderText(AppFolder);
  // Documents holds a log by its bare name only; the application's folder
  // holds one in it or in a folder below it.
  const struct {
    const String& Folder;
    bool OneName;
  } places[] = {{documents, true}, {app, false}};
  auto place = [&](const String& LogName) {
    if (HasControlCharacter(LogName)) return false;
    String path = PlaceLogFile(LogName, AppFolder, ExcludeTrailingPathDelimiter(documents));
    // Separators as the system takes them: "/" is one too, and a run of
    // them is one (a leading pair, a share, never matches a folder).
    std::replace(path.begin(), path.end(), L'/', L'\\');
    path.erase(std::unique(path.begin() + (path.size() > 1 ? 1 : 0), path.end(),
                           [](wchar_t a, wchar_t b) { return a == L'\\' && b == L'\\'; }),
               path.end());
    // A relative path leads from the current folder, which the updater
    // has from the application.
    bool rooted = (!path.empty() && path[0] == L'\\') || (path.size() >= 2 && path[1] == L':');
    if (!rooted && !app.empty()) path = app + path;
    for (const auto& p : places) {
      if (p.Folder.empty() || path.size() <= p.Folder.size() || !StartsWithName(path, p.Folder)) continue;
      String rest = path.substr(p.Folder.size());
      // No folder is made for the log: a name in a folder that does not
      // exist is no place for it.
      size_t slash = rest.rfind(L'\\');
      if (!PlainNames(rest, p.OneName) ||
          (slash != String::npos && !DirectoryExists(p.Folder + rest.substr(0, slash))))
        continue;
      // Beside the program only a text file: never a name the system loads
      // or runs from there (a library the program imports, the program).
      if (!p.OneName && !IsLogFileName(rest)) continue;
      FFolder = p.Folder;
      FRest = rest;
      return true;
    }
    return false;
  };
  if (!place(Name)) place(L"WUPDATE.LOG");
}

bool TUpdaterLog::Append(const String& Line) const {
  if (FFolder.empty() || FRest.empty()) return false;
  std::vector<TGuardedFolder> folders = GuardedFolders({FFolder});
  if (folders.empty()) return false;
  const TGuardedFolder& folder = folders[0];
  String path = folder.Text + FRest;
  const DWORD access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE opened =
      CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool made = false;
  if (opened == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
    // Never through a link at the name, whatever it leads to.
    opened = CreateFileW(path.c_str(), access | DELETE, share, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    made = opened != INVALID_HANDLE_VALUE;
  }
  TFileHandle h(opened);
  if (!h.Valid()) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!OrdinaryDiskFile(h.H, info) || !LiesAt(h.H, folder, FRest)) {
    // Made through a link on the way: the new file goes again.
    if (made) DeleteByHandle(h.H);
    return false;
  }
  AnsiString bytes = WideToAnsi(Line) + "\r\n";
  DWORD put = 0;
  return WriteFile(h.H, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
}
