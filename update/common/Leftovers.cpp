#include "update/common/Leftovers.h"

#include <atomic>
#include <mutex>

#include "base/FileUtils.h"
#include "update/common/FileReplace.h"
#include "update/common/GuardedFiles.h"
#include "update/common/UpdatePaths.h"
#include "update/common/UserProfile.h"

namespace {

// At most this many files are written down; the oldest give way.
constexpr size_t kMaxLeftovers = 256;
// What of the list is read at most.
constexpr DWORD kMaxRecordBytes = 256 * 1024;

const DWORD kHiddenOrReadOnly = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::atomic<bool> gWriteList{true};

// A file left for later: its path and the file it was (the volume's serial
// number, the file's index on it, its length and last write time: a file
// system may give a deleted file's index to the next new file), so that
// another file made meanwhile under the same name is never taken for it.
struct TLeftover {
  String Path;
  DWORD Volume = 0;
  uint64_t Index = 0, Size = 0, Written = 0;
};

// Entry's figures from what the system says of its file.
void TakeFigures(const BY_HANDLE_FILE_INFORMATION& Info, TLeftover& Entry) {
  Entry.Volume = Info.dwVolumeSerialNumber;
  Entry.Index = uint64_t{Info.nFileIndexHigh} << 32 | Info.nFileIndexLow;
  Entry.Size = uint64_t{Info.nFileSizeHigh} << 32 | Info.nFileSizeLow;
  Entry.Written = uint64_t{Info.ftLastWriteTime.dwHighDateTime} << 32 | Info.ftLastWriteTime.dwLowDateTime;
}

// One writer of the list at a time in this process.
std::mutex gRecordLock;

// Whether Info has the figures written down in Entry.
bool SameFigures(const BY_HANDLE_FILE_INFORMATION& Info, const TLeftover& Entry) {
  TLeftover now;
  TakeFigures(Info, now);
  return now.Volume == Entry.Volume && now.Index == Entry.Index && now.Size == Entry.Size &&
         now.Written == Entry.Written;
}

// Entry's figures as the file that the system opens for its path has them
// now; with Ordinary only when that is an ordinary file of one name.
bool Identify(TLeftover& Entry, bool Ordinary = true) {
  TFileHandle h(CreateFileW(Entry.Path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.Valid()) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.H, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (Ordinary && !OrdinaryFile(h.H, info)))
    return false;
  TakeFigures(info, Entry);
  return true;
}

// Whether Rest (what follows a folder of the update in a listed path) is a
// path below it as the file system keeps it (PlainNames), the last name a
// temp or leftover name.
bool PlainRest(const String& Rest) {
  if (!PlainNames(Rest)) return false;
  String last = Rest.substr(Rest.rfind(L'\\') + 1);
  return IsUpdateTempName(last) || IsLeftoverName(last);
}

// Reads a hex number of at most Digits digits from Text at Pos, ended by a
// tab; Pos moves past the tab.
bool ReadHex(const String& Text, size_t& Pos, int Digits, uint64_t& Value) {
  size_t tab = Text.find(L'\t', Pos);
  if (tab == String::npos || tab == Pos || tab - Pos > static_cast<size_t>(Digits)) return false;
  Value = 0;
  for (size_t i = Pos; i < tab; ++i) {
    wchar_t c = Text[i];
    int d = c >= L'0' && c <= L'9'   ? c - L'0'
            : c >= L'A' && c <= L'F' ? c - L'A' + 10
            : c >= L'a' && c <= L'f' ? c - L'a' + 10
                                     : -1;
    if (d < 0) return false;
    Value = Value << 4 | static_cast<uint64_t>(d);
  }
  Pos = tab + 1;
  return true;
}

// The list's entries, oldest first; lines that are not entries are
// skipped. The list is read only when it is an ordinary file of its own
// (no link to another file or a device).
std::vector<TLeftover> ReadRecord(const String& Record) {
  std::vector<TLeftover> entries;
  TFileHandle h(CreateFileW(Record.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h.Valid() || !OrdinaryDiskFile(h.H, info)) return entries;
  std::string bytes(kMaxRecordBytes, '\0');
  DWORD got = 0;
  if (!ReadFile(h.H, bytes.data(), kMaxRecordBytes, &got, nullptr)) got = 0;
  bytes.resize(got);
  String text = AnsiToWide(bytes, CP_UTF8);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == String::npos) end = text.size();
    String line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    TLeftover e;
    size_t pos = 0;
    uint64_t volume = 0;
    if (!ReadHex(line, pos, 8, volume) || !ReadHex(line, pos, 16, e.Index) || !ReadHex(line, pos, 16, e.Size) ||
        !ReadHex(line, pos, 16, e.Written) || pos >= line.size())
      continue;
    e.Volume = static_cast<DWORD>(volume);
    e.Path = line.substr(pos);
    entries.push_back(e);
  }
  if (entries.size() > kMaxLeftovers) entries.erase(entries.begin(), entries.end() - kMaxLeftovers);
  return entries;
}

// Entry as a line of the list.
String LineOf(const TLeftover& Entry) {
  return IntToHex(Entry.Volume, 8) + L"\t" + IntToHex(static_cast<int64_t>(Entry.Index), 16) + L"\t" +
         IntToHex(static_cast<int64_t>(Entry.Size), 16) + L"\t" + IntToHex(static_cast<int64_t>(Entry.Written), 16) +
         L"\t" + Entry.Path + L"\r\n";
}

// Writes Entries as the list, beside it first and then renamed over it; an
// empty list is no file. Only where this process may write the list: not
// at all when it does not write it (WriteLeftoverList); with administrator
// rights only in a folder that exists and truly lies in the user's profile
// (TrustedUserFolders), for the local application data folder comes from
// the user's registry, which any program of the user can point at a
// folder of all users or of another program. There nothing is written,
// made or deleted: the files stay with the system's delete at the next
// start. With the user's rights the folder is made when missing.
void WriteRecord(const String& Record, const std::vector<TLeftover>& Entries) {
  if (!gWriteList) return;
  String folder = ExtractFilePath(Record);
  const bool admin = HasAdministratorRights();
  if (admin && TrustedUserFolders({folder}).empty()) return;
  if (Entries.empty()) {
    DeleteFileW(Record.c_str());
    return;
  }
  String text;
  for (const TLeftover& e : Entries) text += LineOf(e);
  std::string bytes = WideToAnsi(text, CP_UTF8);
  if (!admin && !DirectoryExists(folder)) ForceDirectories(folder);
  String temp = NewTempFile(folder);
  if (temp.empty()) return;
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  bool written = h != INVALID_HANDLE_VALUE &&
                 WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!written || !RenameOver(temp, Record)) DeleteFileW(temp.c_str());
}

// Writes Entry down (once per path; the newest stands).
void Remember(const TLeftover& Entry) {
  String record = LeftoverRecord();
  if (record.empty() || !gWriteList) return;
  std::lock_guard<std::mutex> lock(gRecordLock);
  std::vector<TLeftover> entries = ReadRecord(record);
  for (size_t i = entries.size(); i-- > 0;)
    if (SameText(entries[i].Path, Entry.Path)) entries.erase(entries.begin() + static_cast<ptrdiff_t>(i));
  entries.push_back(Entry);
  if (entries.size() > kMaxLeftovers) entries.erase(entries.begin(), entries.end() - kMaxLeftovers);
  WriteRecord(record, entries);
}

// Renames the temp file Path to a new leftover name beside it; the new
// path, or Path itself when it cannot be renamed (another program holds
// it open without letting it be renamed).
String RenameToLeftover(const String& Path) {
  String folder = ExtractFilePath(Path);
  String left = NewLeftoverFile(folder);
  if (left.empty()) return Path;
  if (MoveFileExW(Path.c_str(), left.c_str(), MOVEFILE_REPLACE_EXISTING)) return left;
  DeleteFileW(left.c_str());
  return Path;
}

enum class TRemoval {
  rmRemoved,    // deleted now
  rmForgotten,  // gone, another file, or nothing the list may delete
  rmStays,      // still cannot go
  rmElsewhere,  // outside this run's folders
};

// Deletes the file of Entry when the list may delete it (see Leftovers.h)
// and it still is that file: through one handle, so that the file checked
// is the file deleted. The handle lets no other program rename or delete
// the file meanwhile.
TRemoval RemoveIfSame(const TLeftover& Entry, const std::vector<TGuardedFolder>& Folders) {
  const String& path = Entry.Path;
  if (HasControlCharacter(path)) return TRemoval::rmForgotten;
  size_t slash = path.rfind(L'\\');
  String name = slash == String::npos ? path : path.substr(slash + 1);
  if (!IsUpdateTempName(name) && !IsLeftoverName(name)) return TRemoval::rmForgotten;
  // What follows each folder that the text begins with, when it is a path
  // below that folder as the file system keeps it.
  std::vector<std::pair<const TGuardedFolder*, String>> below;
  bool named = false;
  for (const TGuardedFolder& f : Folders) {
    // A folder that could not be fixed (empty texts) names nothing.
    if (f.Text.empty() || path.size() <= f.Text.size() || !StartsWithName(path, f.Text)) continue;
    named = true;
    String rest = path.substr(f.Text.size());
    if (PlainRest(rest)) below.emplace_back(&f, rest);
  }
  if (!named) return TRemoval::rmElsewhere;
  if (below.empty()) return TRemoval::rmForgotten;
  TFileHandle h(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr));
  if (!h.Valid()) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TRemoval::rmForgotten : TRemoval::rmStays;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.H, &info) || !OrdinaryFile(h.H, info) || !SameFigures(info, Entry))
    return TRemoval::rmForgotten;
  // Where the file truly lies: below a folder of the update by the very
  // names of the line, no link on the way.
  String final = FinalPath(h.H);
  if (final.empty()) return TRemoval::rmStays;
  bool inside = false;
  for (const auto& [folder, rest] : below)
    if (SameName(final, folder->Final + rest)) inside = true;
  if (!inside) return TRemoval::rmForgotten;
  if (info.dwFileAttributes & kHiddenOrReadOnly) {
    // Times of 0 stay as they are.
    FILE_BASIC_INFO basic{};
    DWORD attrs = info.dwFileAttributes & ~kHiddenOrReadOnly;
    basic.FileAttributes = attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(h.H, FileBasicInfo, &basic, sizeof basic);
  }
  return DeleteByHandle(h.H) ? TRemoval::rmRemoved : TRemoval::rmStays;
}

}  // namespace

String LeftoverRecord() {
  String folder = UserFolder(TUserFolder::ufLocalAppData);
  return folder.empty() ? String() : IncludeTrailingPathDelimiter(folder) + L"WUPDLEFT.TXT";
}

void WriteLeftoverList(bool Write) { gWriteList = Write; }

std::string LeftoverLine(const String& Path) {
  TLeftover entry{Path};
  return Identify(entry, false) ? WideToAnsi(LineOf(entry), CP_UTF8) : std::string();
}

bool DeleteOrLeave(const String& Name) {
  DWORD attrs = GetFileAttributesW(Name.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return true;
  if (attrs & kHiddenOrReadOnly) SetFileAttributesW(Name.c_str(), attrs & ~kHiddenOrReadOnly);
  if (DeleteFileW(Name.c_str())) return true;
  DWORD error = GetLastError();
  String path = FullPath(Name);
  String name = ExtractFileName(path);
  // Only a temp file of ours is left for later; any other file stays as
  // it is.
  if (IsUpdateTempName(name) || IsLeftoverName(name)) {
    // Under a name of its own: the system's delete at the next start is
    // made by name and never withdrawn, and a temp file made later under
    // the temp name must not go with it. One that cannot be renamed is
    // only written down.
    TLeftover entry{IsLeftoverName(name) ? path : RenameToLeftover(path)};
    if (Identify(entry)) {
      if (IsLeftoverName(ExtractFileName(entry.Path)))
        MoveFileExW(entry.Path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      Remember(entry);
    }
  }
  SetLastError(error);
  return false;
}

void RemoveLeftovers(const std::vector<String>& Folders) {
  String record = LeftoverRecord();
  if (!record.empty()) RemoveLeftovers(record, Folders);
}

namespace {
// Goes through the list Record with the folders of the update, which Fix
// fixes once the list is read and holds a line.
void RemoveListed(const String& Record, const std::function<std::vector<TGuardedFolder>()>& Fix) {
  std::lock_guard<std::mutex> lock(gRecordLock);
  std::vector<TLeftover> entries = ReadRecord(Record);
  if (entries.empty()) return;
  const std::vector<TGuardedFolder> folders = Fix();
  std::vector<TLeftover> staying;
  bool changed = false;
  for (const TLeftover& e : entries) {
    TRemoval r = RemoveIfSame(e, folders);
    if (r == TRemoval::rmStays || r == TRemoval::rmElsewhere)
      staying.push_back(e);
    else
      changed = true;
  }
  if (changed) WriteRecord(Record, staying);
}
}  // namespace

void RemoveLeftoversIn(const std::vector<TGuardedFolder>& Folders) {
  String record = LeftoverRecord();
  if (!record.empty()) RemoveListed(record, [&Folders] { return Folders; });
}

void RemoveLeftovers(const String& Record, const std::vector<String>& Folders) {
  RemoveListed(Record, [&Folders] { return GuardedFolders(Folders); });
}

void RemoveLeftovers(const std::function<std::vector<TGuardedFolder>()>& Folders) {
  String record = LeftoverRecord();
  if (!record.empty()) RemoveListed(record, Folders);
}
