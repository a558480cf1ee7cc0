#include "update/common/UpdateLog.h"

#include <winternl.h>

#include <algorithm>

#include "base/FileUtils.h"
#include "base/FormatSettings.h"
#include "update/common/GuardedFiles.h"
#include "update/common/UpdatePaths.h"
#include "update/common/UserProfile.h"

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

// The folder of Folder as GuardedFolders fixes it, or one with empty texts.
TGuardedFolder Guarded(const String& Folder) {
  std::vector<TGuardedFolder> folders = GuardedFolders({Folder});
  return folders.empty() ? TGuardedFolder{} : folders[0];
}

constexpr ULONG kFileCreated = 2;  // what NtCreateFile reports of a file it made

// Opens Rest relative to the open folder Folder, never following a link at
// its own name; made when missing. Made tells whether it was.
HANDLE OpenBelow(HANDLE Folder, const String& Rest, bool& Made) {
  Made = false;
  auto open = [&](ACCESS_MASK Access, ULONG Disposition, IO_STATUS_BLOCK& Status) {
    UNICODE_STRING name;
    name.Buffer = const_cast<wchar_t*>(Rest.c_str());
    name.Length = static_cast<USHORT>(Rest.size() * sizeof(wchar_t));
    name.MaximumLength = name.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, Folder, nullptr);
    HANDLE h = nullptr;
    NTSTATUS status = NtCreateFile(&h, Access | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &Status, nullptr,
                                   FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, Disposition,
                                   FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT,
                                   nullptr, 0);
    return status >= 0 ? h : INVALID_HANDLE_VALUE;
  };
  if (Rest.empty() || Rest.size() > 32767) return INVALID_HANDLE_VALUE;
  IO_STATUS_BLOCK status{};
  HANDLE h = open(FILE_APPEND_DATA, FILE_OPEN, status);
  if (h != INVALID_HANDLE_VALUE) return h;
  // Made new: with the right to take it away again.
  h = open(FILE_APPEND_DATA | DELETE, FILE_CREATE, status);
  Made = h != INVALID_HANDLE_VALUE && status.Information == kFileCreated;
  return h;
}

}  // namespace

TUpdaterLog::TUpdaterLog(const String& Name, const String& AppFolder, const String& Documents) {
  Place(Name, AppFolder, Guarded(Documents), Guarded(AppFolder));
}

TUpdaterLog::TUpdaterLog(const String& Name, const String& AppFolder, const TGuardedFolder& Documents,
                         const TGuardedFolder& App) {
  Place(Name, AppFolder, Documents, App);
}

void TUpdaterLog::Place(const String& Name, const String& AppFolder, const TGuardedFolder& Documents,
                        const TGuardedFolder& App) {
  // Documents holds a log by its bare name only; the application's folder
  // holds one in it or in a folder below it.
  const struct {
    const TGuardedFolder& Folder;
    bool OneName;
  } places[] = {{Documents, true}, {App, false}};
  const String& app = App.Text;
  auto place = [&](const String& LogName) {
    if (HasControlCharacter(LogName)) return false;
    String path = PlaceLogFile(LogName, AppFolder, ExcludeTrailingPathDelimiter(Documents.Text));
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
      const String& folder = p.Folder.Text;
      if (folder.empty() || path.size() <= folder.size() || !StartsWithName(path, folder)) continue;
      String rest = path.substr(folder.size());
      // No folder is made for the log: a name in a folder that does not
      // exist is no place for it.
      size_t slash = rest.rfind(L'\\');
      if (!PlainNames(rest, p.OneName) ||
          (slash != String::npos && !DirectoryExists(folder + rest.substr(0, slash))))
        continue;
      // Only a text file: never a name the system loads or runs (a
      // library beside a program, a program), wherever the folder is.
      if (!IsLogFileName(rest)) continue;
      FFolder = p.Folder;
      FRest = rest;
      return true;
    }
    return false;
  };
  // The default lies in the Documents folder, or beside the program when
  // there is none to take.
  if (!place(Name) && !place(Documents.Text.empty() ? L"{APP}\\WUPDATE.LOG" : L"WUPDATE.LOG")) return;
  // The folder itself, held for the log's life: each line is opened in it,
  // whatever its path leads to by then.
  HANDLE h = CreateFileW(FFolder.Text.c_str(), FILE_TRAVERSE | FILE_ADD_FILE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  FFolderHandle.reset(h, [](void* p) { CloseHandle(p); });
  // The folder opened must be the one fixed: not one that a link put in
  // its place meanwhile.
  if (!SameName(IncludeTrailingPathDelimiter(FinalPath(h)), FFolder.Final)) FFolderHandle.reset();
}

void AppendUpdateLogLine(const String& Name, const String& AppFolder, const String& Line) {
  // A bare name: no separator, no drive, no "{APP}" (any case); an empty
  // name too, which PlaceLogFile would place as the Documents folder itself.
  bool bare = Name.find_first_of(L"\\/:") == String::npos && UpperCase(Name).find(L"{APP}") == String::npos;
  if (!bare || !HasAdministratorRights()) {
    AppendLogLine(PlaceLogFile(Name, AppFolder), Line);
    return;
  }
  // Fixed anew for every line: the registry may point the folder elsewhere
  // between two lines.
  std::vector<TGuardedFolder> documents = TrustedUserFolders({UserFolder(TUserFolder::ufDocuments)});
  TUpdaterLog(Name, AppFolder, documents.empty() ? TGuardedFolder{} : documents[0], Guarded(AppFolder)).Append(Line);
}

bool TUpdaterLog::Append(const String& Line) const {
  if (!FFolderHandle || FRest.empty()) return false;
  bool made = false;
  TFileHandle h(OpenBelow(FFolderHandle.get(), FRest, made));
  if (!h.Valid()) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!OrdinaryDiskFile(h.H, info) || !LiesAt(h.H, FFolder, FRest)) {
    // A folder moved, or a link on the way: the new file goes again.
    if (made) DeleteByHandle(h.H);
    return false;
  }
  AnsiString bytes = WideToAnsi(Line) + "\r\n";
  DWORD put = 0;
  return WriteFile(h.H, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
}
