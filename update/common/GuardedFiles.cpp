/*
 * Implements the checks that GuardedFiles.h declares: it opens nothing itself except the folders
 * in GuardedFolders, and otherwise asks the system about handles its callers opened.
 * GuardedFolders fixes each folder once as its full text and its final path. LiesAt then compares
 * an open file's final path with that folder's final path followed by the names asked for.
 * OrdinaryFile rejects folders, links and files with a second name, and DeleteByHandle deletes the
 * very handle that passed these checks.
 */
#include "update/common/GuardedFiles.h"

#include "base/SysUtils.h"
#include "update/common/UpdatePaths.h"

namespace {

// The longest final path asked of the system.
constexpr DWORD kMaxFinalPath = 32768;

// Opening a folder here never keeps other programs from reading, writing, renaming or deleting it.
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether a final path names the root of its volume ("\\?\C:\",
// "\\?\UNC\host\share\").
bool VolumeRoot(const String& Final) {
  // Counts the non-empty parts between backslashes after the "\\?\" prefix: "\\?\C:\" leaves one
  // part and is a root, "\\?\UNC\host\share\" leaves three and is a root, and "\\?\C:\Data\"
  // leaves two and is not.
  String rest = StartsWithName(Final, L"\\\\?\\") ? Final.substr(4) : Final;
  size_t parts = 0;
  for (size_t start = 0; start < rest.size();) {
    size_t end = rest.find(L'\\', start);
    if (end == String::npos) end = rest.size();
    if (end > start) ++parts;
    start = end + 1;
  }
  return parts <= (StartsWithName(rest, L"UNC\\") ? 3u : 1u);
}

}  // namespace

bool IsNameSurrogate(HANDLE H, const BY_HANDLE_FILE_INFORMATION& Info) {
  if (!(Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  // A reparse point that cannot be told counts as a link.
  if (!GetFileInformationByHandleEx(H, FileAttributeTagInfo, &tag, sizeof tag)) return true;
  return IsReparseTagNameSurrogate(tag.ReparseTag);
}

bool OrdinaryFile(HANDLE H, const BY_HANDLE_FILE_INFORMATION& Info) {
  // One link means no hard link gives the file a second name.
  return !(Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && Info.nNumberOfLinks == 1 &&
         !IsNameSurrogate(H, Info);
}

String FinalPath(HANDLE H) {
  std::vector<wchar_t> buf(MAX_PATH * 2);
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(H, buf.data(), static_cast<DWORD>(buf.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // When the buffer is too small, the call returns the size it needs, so the buffer grows and
    // the call is retried; a path over kMaxFinalPath gives "".
    if (n == 0 || n > kMaxFinalPath) return String();
    if (n < buf.size()) return String(buf.data(), n);
    buf.resize(n + 1);
  }
}

bool SameName(const String& A, const String& B) {
  // Sizes are compared first, then ordinal characters with case ignored, with no locale rules.
  return A.size() == B.size() &&
         CompareStringOrdinal(A.c_str(), static_cast<int>(A.size()), B.c_str(), static_cast<int>(B.size()), TRUE) ==
             CSTR_EQUAL;
}

bool StartsWithName(const String& Text, const String& Head) {
  return Text.size() >= Head.size() && SameName(Text.substr(0, Head.size()), Head);
}

bool HasControlCharacter(const String& Text) {
  for (wchar_t c : Text)
    if (c < 32 || c == 127) return true;
  return false;
}

bool PlainNames(const String& Rest, bool OneName) {
  size_t start = 0;
  for (;;) {
    size_t end = Rest.find(L'\\', start);
    String part = Rest.substr(start, end == String::npos ? String::npos : end - start);
    if (!IsPlainFileName(part) || part.back() == L'.' || part.back() == L' ') return false;
    if (end == String::npos) return true;
    // With OneName, a first backslash ends the check with false.
    if (OneName) return false;
    start = end + 1;
  }
}

std::vector<TGuardedFolder> GuardedFolders(const std::vector<String>& Folders) {
  std::vector<TGuardedFolder> result;
  for (const String& folder : Folders) {
    // Folders failing any step are skipped, so the result can be shorter than Folders.
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder.
    if (folder.empty() || HasControlCharacter(folder)) continue;
    String text = FullPath(folder);
    if (text.empty()) continue;
    TFileHandle h(CreateFileW(text.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.Valid()) continue;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.H, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    String final = FinalPath(h.H);
    if (final.empty() || VolumeRoot(final)) continue;
    // Trailing backslashes let Final + Rest form a path and keep a prefix match on Text at a name
    // boundary.
    result.push_back({IncludeTrailingPathDelimiter(text), IncludeTrailingPathDelimiter(final)});
  }
  return result;
}

bool ReachedByNoLink(const TGuardedFolder& Folder) {
  String text = ExcludeTrailingPathDelimiter(Folder.Text);
  std::vector<wchar_t> buf(kMaxFinalPath);
  DWORD n = GetLongPathNameW(text.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
  // A result as large as the buffer means it was too small, and the folder counts as reached by a
  // link.
  if (n == 0 || n >= buf.size()) return false;
  String longText(buf.data(), n);
  // "\\host\share\x" becomes "\\?\UNC\host\share\x" and "C:\x" becomes "\\?\C:\x", the form
  // FinalPath returns.
  String plain = StartsWithName(longText, L"\\\\") ? L"\\\\?\\UNC\\" + longText.substr(2) : L"\\\\?\\" + longText;
  return SameName(IncludeTrailingPathDelimiter(plain), Folder.Final);
}

bool LiesAt(HANDLE H, const TGuardedFolder& Folder, const String& Rest) {
  String final = FinalPath(H);
  return !final.empty() && SameName(final, Folder.Final + Rest);
}

bool OrdinaryDiskFile(HANDLE H, BY_HANDLE_FILE_INFORMATION& Info) {
  return GetFileType(H) == FILE_TYPE_DISK && GetFileInformationByHandle(H, &Info) && OrdinaryFile(H, Info);
}

bool DeleteByHandle(HANDLE H) {
  // The file goes when its last handle closes.
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(H, FileDispositionInfo, &disposition, sizeof disposition);
}
