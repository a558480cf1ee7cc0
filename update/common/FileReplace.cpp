#include "update/common/FileReplace.h"

#include <cwctype>
#include <vector>

#include "base/SysUtils.h"
#include "update/common/Leftovers.h"

namespace {

constexpr DWORD kCopyBlock = 64 * 1024;

// Closes a handle at the end of its scope.
struct THandle {
  HANDLE H = INVALID_HANDLE_VALUE;
  explicit THandle(HANDLE h) : H(h) {}
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() {
    if (H != INVALID_HANDLE_VALUE) CloseHandle(H);
  }
  bool Valid() const { return H != INVALID_HANDLE_VALUE; }
};

const DWORD kHiddenOrReadOnly = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

// Deletes Name keeping the caller's last error.
void DeleteKeepingError(const String& Name) {
  DWORD error = GetLastError();
  DeleteFileW(Name.c_str());
  SetLastError(error);
}

// Copies Source's bytes to the open file Out; true when every byte was
// read and written and Out's length is Source's.
bool CopyBytes(HANDLE In, HANDLE Out) {
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(In, &length)) return false;
  std::vector<char> buf(kCopyBlock);
  int64_t done = 0;
  for (;;) {
    DWORD got = 0, put = 0;
    if (!ReadFile(In, buf.data(), kCopyBlock, &got, nullptr)) return false;
    if (!got) break;
    if (!WriteFile(Out, buf.data(), got, &put, nullptr) || put != got) return false;
    done += got;
  }
  LARGE_INTEGER written{};
  if (!GetFileSizeEx(Out, &written) || written.QuadPart != length.QuadPart || done != length.QuadPart) {
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  FILETIME created, accessed, modified;
  if (GetFileTime(In, &created, &accessed, &modified)) SetFileTime(Out, nullptr, nullptr, &modified);
  return true;
}

// Deletes File; one that a running program holds is renamed aside under a
// temp name instead, which goes later. False when File stays.
bool DeleteOrPutAside(const String& File) {
  if (DeleteFileW(File.c_str()) || GetFileAttributesW(File.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  DWORD error = GetLastError();
  String aside = NewTempFile(ExtractFilePath(File));
  if (!aside.empty() && MoveFileExW(File.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteOrLeave(aside);
    return true;
  }
  if (!aside.empty()) DeleteFileW(aside.c_str());
  SetLastError(error);
  return false;
}

// Renames Copy over File; a File that a running program holds is renamed
// aside under a temp name first, which goes later. False when File stays
// as it is (and Copy too).
bool PutBack(const String& Copy, const String& File) {
  if (RenameOver(Copy, File)) return true;
  DWORD error = GetLastError();
  String aside = NewTempFile(ExtractFilePath(File));
  if (aside.empty() || !MoveFileExW(File.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    if (!aside.empty()) DeleteFileW(aside.c_str());
    SetLastError(error);
    return false;
  }
  if (!RenameOver(Copy, File)) {
    error = GetLastError();
    MoveFileExW(aside.c_str(), File.c_str(), MOVEFILE_REPLACE_EXISTING);
    SetLastError(error);
    return false;
  }
  DeleteOrLeave(aside);
  return true;
}

}  // namespace

namespace {

// A new empty file named by the system from Prefix (its first three
// characters), up to four hex digits and ".tmp", in Folder.
String NewNumberedFile(const String& Folder, const wchar_t* Prefix) {
  String folder = Folder.empty() ? String(L".") : Folder;
  std::vector<wchar_t> name(folder.size() + MAX_PATH + 16);
  if (!GetTempFileNameW(folder.c_str(), Prefix, 0, name.data())) return String();
  return String(name.data());
}

// Whether Name has the form of the names NewNumberedFile makes for Prefix
// (three characters).
bool IsNumberedName(const String& Name, const wchar_t* Prefix) {
  if (Name.size() < 8 || Name.size() > 11 || !StartsText(Prefix, Name) || !EndsText(L".tmp", Name)) return false;
  for (size_t i = 3; i < Name.size() - 4; ++i)
    if (!iswxdigit(Name[i])) return false;
  return true;
}

}  // namespace

String NewTempFile(const String& Folder) { return NewNumberedFile(Folder, L"WUPD"); }

bool IsUpdateTempName(const String& Name) { return IsNumberedName(Name, L"WUP"); }

String NewLeftoverFile(const String& Folder) { return NewNumberedFile(Folder, L"WUL"); }

bool IsLeftoverName(const String& Name) { return IsNumberedName(Name, L"WUL"); }

bool RenameOver(const String& Temp, const String& Target) {
  DWORD attrs = GetFileAttributesW(Target.c_str());
  const DWORD clear = kHiddenOrReadOnly;
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & clear)) SetFileAttributesW(Target.c_str(), attrs & ~clear);
  if (MoveFileExW(Temp.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DWORD error = GetLastError();
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & clear)) SetFileAttributesW(Target.c_str(), attrs);
  SetLastError(error);
  return false;
}

bool CopyOver(const String& Source, const String& Target) {
  THandle in(CreateFileW(Source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.Valid()) return false;
  String temp = NewTempFile(ExtractFilePath(Target));
  if (temp.empty()) return false;
  bool copied;
  {
    THandle out(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    copied = out.Valid() && CopyBytes(in.H, out.H);
  }
  if (copied && RenameOver(temp, Target)) return true;
  DeleteKeepingError(temp);
  return false;
}

bool MoveOver(const String& Source, const String& Target) {
  DWORD attrs = GetFileAttributesW(Target.c_str());
  const DWORD clear = kHiddenOrReadOnly;
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & clear)) SetFileAttributesW(Target.c_str(), attrs & ~clear);
  // Without MOVEFILE_COPY_ALLOWED: a move to another volume would copy
  // over the target in place.
  if (MoveFileExW(Source.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DWORD error = GetLastError();
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & clear)) SetFileAttributesW(Target.c_str(), attrs);
  if (error != ERROR_NOT_SAME_DEVICE) {
    SetLastError(error);
    return false;
  }
  if (!CopyOver(Source, Target)) return false;
  DeleteKeepingError(Source);
  return true;
}

bool RenameAllOver(const std::vector<std::pair<String, String>>& Files) {
  // Kept[i]: where target i's old file waits ("" when it had none); the
  // first Placed new files are in place.
  std::vector<String> kept;
  size_t placed = 0;
  DWORD error = ERROR_SUCCESS;
  for (; placed < Files.size(); ++placed) {
    const auto& [temp, target] = Files[placed];
    String old;
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
      old = NewTempFile(ExtractFilePath(target));
      if (old.empty() || !MoveFileExW(target.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = GetLastError();
        if (!old.empty()) DeleteFileW(old.c_str());
        break;
      }
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      error = GetLastError();
      // An old file that cannot go back stays under its temp name rather
      // than being lost.
      if (!old.empty()) MoveFileExW(old.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
      break;
    }
    kept.push_back(old);
  }
  if (placed < Files.size()) {
    // Back as they were, newest first (an old file that cannot go back
    // stays under its temp name rather than being lost); the temp files
    // not placed go, each once: a placed one's name is free again and may
    // be another file's by now.
    for (size_t i = placed; i-- > 0;) {
      const String& target = Files[i].second;
      if (kept[i].empty())
        DeleteFileW(target.c_str());
      else
        MoveFileExW(kept[i].c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    for (size_t i = placed; i < Files.size(); ++i) DeleteFileW(Files[i].first.c_str());
    SetLastError(error);
    return false;
  }
  // The old files go; one that a running program holds goes later.
  for (const String& old : kept)
    if (!old.empty()) DeleteOrLeave(old);
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool TFileBackup::Save(const String& File) {
  Discard();
  FFile = File;
  FSaved = true;
  if (GetFileAttributesW(File.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  FCopy = NewTempFile(ExtractFilePath(File));
  if (!FCopy.empty() && CopyOver(File, FCopy)) return true;
  if (!FCopy.empty()) DeleteKeepingError(FCopy);
  FCopy.clear();
  FSaved = false;
  return false;
}

bool TFileBackup::Restore() {
  if (!FSaved) return false;
  bool ok = FCopy.empty() ? DeleteOrPutAside(FFile) : PutBack(FCopy, FFile);
  // A copy that could not go back stays where it is rather than be lost.
  FCopy.clear();
  FSaved = false;
  return ok;
}

void TFileBackup::Discard() {
  if (!FCopy.empty()) DeleteOrLeave(FCopy);
  FCopy.clear();
  FSaved = false;
}
