#include "tests/support/FileLinks.h"

#include <windows.h>
#include <winioctl.h>

#include <vector>

#include "base/SysUtils.h"
#include "tools/wine/StartProgram.h"

namespace {

// The system's reparse data of a mount point (a junction).
struct TMountPointData {
  ULONG ReparseTag;
  USHORT ReparseDataLength;
  USHORT Reserved;
  USHORT SubstituteNameOffset, SubstituteNameLength, PrintNameOffset, PrintNameLength;
  WCHAR PathBuffer[1];
};

bool MakeJunction(const String& Link, const String& Target) {
  if (!CreateDirectoryW(Link.c_str(), nullptr)) return false;
  HANDLE h = CreateFileW(Link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool made = false;
  if (h != INVALID_HANDLE_VALUE) {
    String substitute = L"\\??\\" + ExcludeTrailingPathDelimiter(Target);
    std::vector<BYTE> buf(sizeof(TMountPointData) + (substitute.size() + 2) * sizeof(wchar_t));
    auto* data = reinterpret_cast<TMountPointData*>(buf.data());
    data->ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
    data->SubstituteNameLength = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
    data->PrintNameOffset = static_cast<USHORT>(data->SubstituteNameLength + sizeof(wchar_t));
    memcpy(data->PathBuffer, substitute.c_str(), data->SubstituteNameLength);
    // The names with their ends, after the eight bytes of offsets.
    data->ReparseDataLength = static_cast<USHORT>(8 + data->SubstituteNameLength + 2 * sizeof(wchar_t));
    DWORD got = 0;
    made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data, 8 + data->ReparseDataLength, nullptr, 0, &got, nullptr);
    CloseHandle(h);
  }
  if (!made) RemoveDirectoryW(Link.c_str());
  return made;
}

// Wine's translation between its Windows paths and the host's.
using TToUnix = char*(CDECL*)(LPCWSTR);
using TToDos = WCHAR*(CDECL*)(LPCSTR);

// Path as one word of the host's shell (in single quotes).
std::string HostWord(const String& Path) {
  std::string s = WideToAnsi(Path, CP_UTF8), word = "'";
  for (char c : s) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The host's path of Path under wine ("" elsewhere).
String HostPath(const String& Path) {
  auto toUnix = reinterpret_cast<TToUnix>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  if (!toUnix) return String();
  char* name = toUnix(ExcludeTrailingPathDelimiter(Path).c_str());
  std::string s = name ? name : "";
  HeapFree(GetProcessHeap(), 0, name);
  return AnsiToWide(s, CP_UTF8);
}

// Runs the host's shell command Command under wine and waits for its end
// (10 s at most); false elsewhere, or when it did not end. Wine gives no
// handle that tells the end of a program of the host: the command makes a
// mark file last, which is waited for.
bool RunOnHost(const std::string& Command) {
  auto toDos = reinterpret_cast<TToDos>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name"));
  if (!toDos) return false;
  WCHAR* dos = toDos("/bin/sh");
  String shell = dos ? dos : L"";
  HeapFree(GetProcessHeap(), 0, dos);
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  String mark = String(temp, n) + L"vantrel_host_" + IntToStr(static_cast<int>(GetCurrentProcessId())) + L".done";
  String hostMark = HostPath(mark);
  if (shell.empty() || n == 0 || hostMark.empty()) return false;
  DeleteFileW(mark.c_str());
  String command = L"\"" + shell + L"\" -c \"" + AnsiToWide(Command, CP_UTF8) + L"; : > " +
                   AnsiToWide(HostWord(hostMark), CP_UTF8) + L"\"";
  PROCESS_INFORMATION pi;
  if (!StartProgram(command, pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  bool ended = false;
  for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < 10000; Sleep(20))
    ended = GetFileAttributesW(mark.c_str()) != INVALID_FILE_ATTRIBUTES;
  DeleteFileW(mark.c_str());
  return ended;
}

bool IsLink(const String& Path) {
  DWORD attrs = GetFileAttributesW(ExcludeTrailingPathDelimiter(Path).c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool MakeHostLink(const String& Link, const String& Target) {
  String target = HostPath(Target), link = HostPath(Link);
  // -T: never a link inside a folder of Link's name.
  return !target.empty() && !link.empty() &&
         RunOnHost("ln -s -T " + HostWord(target) + " " + HostWord(link)) && IsLink(Link);
}

// Whether the system opens the same file for A and for B.
bool SameFile(const String& A, const String& B) {
  BY_HANDLE_FILE_INFORMATION info[2]{};
  const String* names[2] = {&A, &B};
  for (int i = 0; i < 2; ++i) {
    HANDLE h = CreateFileW(names[i]->c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(h, &info[i]);
    CloseHandle(h);
    if (!known) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace

bool MakeFileLink(const String& Link, const String& Target) {
  // Where the system makes one: a symbolic link of its own.
  const DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (CreateSymbolicLinkW(Link.c_str(), Target.c_str(), unprivileged) && SameFile(Link, Target)) return true;
  String target = HostPath(Target), link = HostPath(Link);
  return !target.empty() && !link.empty() && RunOnHost("ln -s -T " + HostWord(target) + " " + HostWord(link)) &&
         SameFile(Link, Target);
}

bool RemoveFileLink(const String& Link) {
  // Wine deletes what a link of the host leads to: the host's rm removes
  // the link itself. Elsewhere the system deletes a link itself.
  String host = HostPath(Link);
  if (!host.empty())
    RunOnHost("rm -f " + HostWord(host));
  else
    DeleteFileW(Link.c_str());
  return GetFileAttributesW(Link.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool MakeFolderLink(const String& Link, const String& Target) {
  return MakeJunction(Link, Target) || MakeHostLink(Link, Target);
}

bool RemoveFolderLink(const String& Link) {
  String link = ExcludeTrailingPathDelimiter(Link);
  if (!IsLink(link)) return false;
  // Wine removes no link of the host itself, but an empty folder that it
  // leads to in its place: the host's rm removes the link (never what it
  // leads to, and no folder). A link of the system's own goes by its name.
  String host = HostPath(link);
  if (!host.empty()) RunOnHost("rm -f " + HostWord(host));
  if (IsLink(link)) RemoveDirectoryW(link.c_str());
  return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void RemoveBrokenLinks(const String& Folder) {
  String host = HostPath(Folder);
  if (!host.empty()) RunOnHost("find " + HostWord(host) + " -maxdepth 1 -xtype l -delete");
}
