#include "update/common/UserProfile.h"

#include <sddl.h>

#include "base/SysUtils.h"

namespace {

// The token this process acts with: the thread's when it acts for another
// user, else the process's. nullptr when none can be opened.
HANDLE OpenOwnToken() {
  HANDLE token = nullptr;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return token;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return token;
  return nullptr;
}

// The text of the SID of Token's user ("" when the system cannot say).
String UserSidText(HANDLE Token) {
  DWORD size = 0;
  GetTokenInformation(Token, TokenUser, nullptr, 0, &size);
  if (size == 0) return String();
  std::vector<BYTE> buf(size);
  if (!GetTokenInformation(Token, TokenUser, buf.data(), size, &size)) return String();
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &text) || !text) return String();
  String sid = text;
  LocalFree(text);
  return sid;
}

// Replaces every Name (case aside) in Text by Value.
void ReplaceName(String& Text, const String& Name, const String& Value) {
  for (size_t p = 0; (p = UpperCase(Text).find(UpperCase(Name), p)) != String::npos; p += Value.size())
    Text.replace(p, Name.size(), Value);
}

// ProfileImagePath with the system's own variables (a profile may be kept
// as "%SystemDrive%\Users\name") taken from the system itself, never from
// the environment, which the user's settings fill. Any other variable, and
// a path that is not full, give "".
String ExpandProfilePath(const String& Stored) {
  String path = Stored;
  if (path.find(L'%') != String::npos) {
    wchar_t buf[MAX_PATH];
    UINT n = GetSystemWindowsDirectoryW(buf, MAX_PATH);
    if (n < 3 || n >= MAX_PATH || buf[1] != L':') return String();
    String windows = ExcludeTrailingPathDelimiter(String(buf, n));
    ReplaceName(path, L"%SystemDrive%", windows.substr(0, 2));
    ReplaceName(path, L"%SystemRoot%", windows);
    ReplaceName(path, L"%windir%", windows);
    if (path.find(L'%') != String::npos) return String();
  }
  bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
  bool share = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
  return drive || share ? path : String();
}

// The profile folder's path as the list of accounts keeps it for the SID
// Sid ("" when it keeps none).
String ProfileImagePath(const String& Sid) {
  if (Sid.empty()) return String();
  HKEY key = nullptr;
  String name = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + Sid;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return String();
  wchar_t buf[MAX_PATH * 2] = L"";
  DWORD type = 0, size = sizeof buf - sizeof(wchar_t);
  LONG result = RegQueryValueExW(key, L"ProfileImagePath", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return String();
  String path(buf, size / sizeof(wchar_t));
  while (!path.empty() && path.back() == L'\0') path.pop_back();
  // A NUL inside names nothing that the system would take.
  if (path.find(L'\0') != String::npos) return String();
  return ExpandProfilePath(path);
}

}  // namespace

bool HasAdministratorRights() {
  HANDLE token = OpenOwnToken();
  if (!token) return true;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  bool elevated =
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) && elevation.TokenIsElevated;
  CloseHandle(token);
  if (elevated) return true;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &admins))
    return true;
  BOOL member = FALSE;
  bool told = CheckTokenMembership(nullptr, admins, &member);
  FreeSid(admins);
  return !told || member;
}

TGuardedFolder UserProfileFolder() {
  HANDLE token = OpenOwnToken();
  if (!token) return TGuardedFolder{};
  String sid = UserSidText(token);
  CloseHandle(token);
  String path = ProfileImagePath(sid);
  if (path.empty()) return TGuardedFolder{};
  std::vector<TGuardedFolder> folders = GuardedFolders({path});
  return folders.empty() ? TGuardedFolder{} : folders[0];
}

bool LiesInProfile(const TGuardedFolder& Folder, const TGuardedFolder& Profile) {
  return !Profile.Final.empty() && !Folder.Final.empty() && StartsWithName(Folder.Final, Profile.Final);
}

std::vector<TGuardedFolder> TrustedUserFolders(const std::vector<String>& Folders) {
  std::vector<TGuardedFolder> folders = GuardedFolders(Folders);
  if (folders.empty() || !HasAdministratorRights()) return folders;
  const TGuardedFolder profile = UserProfileFolder();
  std::vector<TGuardedFolder> trusted;
  for (const TGuardedFolder& f : folders)
    if (LiesInProfile(f, profile)) trusted.push_back(f);
  return trusted;
}
