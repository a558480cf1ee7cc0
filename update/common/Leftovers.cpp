#include "update/common/Leftovers.h"

#include <cwchar>
#include <mutex>
#include <vector>

#include "base/FileUtils.h"
#include "update/common/FileReplace.h"
#include "update/common/UpdatePaths.h"

namespace {

// At most this many files are written down; the oldest give way.
constexpr size_t kMaxLeftovers = 256;
// What of the list is read at most.
constexpr DWORD kMaxRecordBytes = 256 * 1024;

const DWORD kHiddenOrReadOnly = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// Whether Info names the same file as Entry: an ordinary file (no folder,
// no link) with the same figures.
bool SameFile(const BY_HANDLE_FILE_INFORMATION& Info, const TLeftover& Entry) {
  if (Info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  TLeftover now;
  TakeFigures(Info, now);
  return now.Volume == Entry.Volume && now.Index == Entry.Index && now.Size == Entry.Size &&
         now.Written == Entry.Written;
}

// Entry's figures as the file at its path has them now.
bool Identify(TLeftover& Entry) {
  HANDLE h = CreateFileW(Entry.Path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  bool ok = GetFileInformationByHandle(h, &info) &&
            !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  CloseHandle(h);
  if (ok) TakeFigures(info, Entry);
  return ok;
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
// skipped.
std::vector<TLeftover> ReadRecord(const String& Record) {
  std::vector<TLeftover> entries;
  HANDLE h = CreateFileW(Record.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return entries;
  std::string bytes(kMaxRecordBytes, '\0');
  DWORD got = 0;
  if (!ReadFile(h, bytes.data(), kMaxRecordBytes, &got, nullptr)) got = 0;
  CloseHandle(h);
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

// Writes Entries as the list, beside it first and then renamed over it; an
// empty list is no file.
void WriteRecord(const String& Record, const std::vector<TLeftover>& Entries) {
  if (Entries.empty()) {
    DeleteFileW(Record.c_str());
    return;
  }
  String text;
  for (const TLeftover& e : Entries)
    text += IntToHex(e.Volume, 8) + L"\t" + IntToHex(static_cast<int64_t>(e.Index), 16) + L"\t" +
            IntToHex(static_cast<int64_t>(e.Size), 16) + L"\t" + IntToHex(static_cast<int64_t>(e.Written), 16) + L"\t" +
            e.Path + L"\r\n";
  std::string bytes = WideToAnsi(text, CP_UTF8);
  String folder = ExtractFilePath(Record);
  if (!DirectoryExists(folder)) ForceDirectories(folder);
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
  if (record.empty()) return;
  std::lock_guard<std::mutex> lock(gRecordLock);
  std::vector<TLeftover> entries = ReadRecord(record);
  for (size_t i = entries.size(); i-- > 0;)
    if (SameText(entries[i].Path, Entry.Path)) entries.erase(entries.begin() + static_cast<ptrdiff_t>(i));
  entries.push_back(Entry);
  if (entries.size() > kMaxLeftovers) entries.erase(entries.begin(), entries.end() - kMaxLeftovers);
  WriteRecord(record, entries);
}

enum class TRemoval { Removed, Gone, Stays };

// Deletes the file of Entry when it still is that file: through one
// handle, so that the file checked is the file deleted.
TRemoval RemoveIfSame(const TLeftover& Entry) {
  HANDLE h = CreateFileW(Entry.Path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TRemoval::Gone : TRemoval::Stays;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  TRemoval result = TRemoval::Gone;
  if (GetFileInformationByHandle(h, &info) && SameFile(info, Entry)) {
    if (info.dwFileAttributes & kHiddenOrReadOnly) {
      // Times of 0 stay as they are.
      FILE_BASIC_INFO basic{};
      DWORD attrs = info.dwFileAttributes & ~kHiddenOrReadOnly;
      basic.FileAttributes = attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
      SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    result = SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) ? TRemoval::Removed
                                                                                                   : TRemoval::Stays;
  }
  CloseHandle(h);
  return result;
}

}  // namespace

String LeftoverRecord() {
  String folder = UserFolder(TUserFolder::ufLocalAppData);
  return folder.empty() ? String() : IncludeTrailingPathDelimiter(folder) + L"WUPDLEFT.TXT";
}

bool DeleteOrLeave(const String& Name) {
  DWORD attrs = GetFileAttributesW(Name.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return true;
  if (attrs & kHiddenOrReadOnly) SetFileAttributesW(Name.c_str(), attrs & ~kHiddenOrReadOnly);
  if (DeleteFileW(Name.c_str())) return true;
  DWORD error = GetLastError();
  TLeftover entry{FullPath(Name)};
  // Only a temp file of ours is left for later; any other file stays as
  // it is.
  if (IsUpdateTempName(ExtractFileName(entry.Path)) && Identify(entry)) {
    MoveFileExW(entry.Path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    Remember(entry);
  }
  SetLastError(error);
  return false;
}

void RemoveLeftovers() {
  String record = LeftoverRecord();
  if (record.empty()) return;
  std::lock_guard<std::mutex> lock(gRecordLock);
  std::vector<TLeftover> entries = ReadRecord(record);
  if (entries.empty()) return;
  std::vector<TLeftover> staying;
  for (const TLeftover& e : entries) {
    // The list is a file of the user's: a name that is no temp file of a
    // replacement is never deleted through it.
    if (!IsUpdateTempName(ExtractFileName(e.Path))) continue;
    if (RemoveIfSame(e) == TRemoval::Stays) staying.push_back(e);
  }
  WriteRecord(record, staying);
}
