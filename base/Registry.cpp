/*
 * Wraps the Windows registry around a root key and at most one open key. Resolve turns a key text
 * into the handle to open from, the path relative to it and the path below the root, and Open,
 * KeyExists and DeleteKey all start there. Open replaces the open key and its path only once the
 * new key is open. Value calls act on BaseKey(), which is the open key or else the root.
 */
#include "base/Registry.h"

TRegistry::TRegistry(REGSAM AAccess) : FAccess(AAccess) {}

TRegistry::~TRegistry() {
  DestroyFromDestructor([this] { TRegistry::Destroy(); });
}

void TRegistry::Destroy() {
  CloseKey();
  TObject::Destroy();
}

void TRegistry::SetRootKey(HKEY Value) {
  CloseKey();
  FRootKey = Value;
}

HKEY TRegistry::Resolve(const String& Key, String& Sub, String& FullPath) const {
  bool absolute = !Key.empty() && Key[0] == L'\\';
  size_t a = Key.find_first_not_of(L'\\');
  size_t b = Key.find_last_not_of(L'\\');
  // Only leading and trailing backslashes are cut: "\Software\App\" gives Sub "Software\App" with
  // absolute true, while an empty text or one of only backslashes gives an empty Sub.
  Sub = a == String::npos ? String() : Key.substr(a, b - a + 1);
  if (absolute || !FCurrentKey) {
    FullPath = Sub;
    return FRootKey;
  }
  // A relative key joins the open path: with "Software" open, Key "App" gives "Software\App"; an
  // empty Key keeps the open path and names the open key itself.
  FullPath = Sub.empty() ? FCurrentPath : FCurrentPath.empty() ? Sub : FCurrentPath + L"\\" + Sub;
  return FCurrentKey;
}

bool TRegistry::Open(const String& Key, bool CanCreate, REGSAM Access) {
  String sub, path;
  HKEY base = Resolve(Key, sub, path);
  HKEY key = nullptr;
  // An empty Sub is never created; it opens the base key again as a new handle, so
  // OpenKeyReadOnly("") reopens the current key read-only.
  LONG rc = CanCreate && !sub.empty()
                ? RegCreateKeyExW(base, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, Access, nullptr, &key, nullptr)
                : RegOpenKeyExW(base, sub.empty() ? nullptr : sub.c_str(), 0, Access, &key);
  if (rc != ERROR_SUCCESS) return false;
  // The old key is closed only after the new handle exists, since the new key may have been opened
  // relative to it.
  CloseKey();
  FCurrentKey = key;
  FCurrentPath = path;
  return true;
}

// A destroyed registry object opens no key again.
bool TRegistry::OpenKey(const String& Key, bool CanCreate) { return !Destroyed() && Open(Key, CanCreate, FAccess); }

bool TRegistry::OpenKeyReadOnly(const String& Key) { return !Destroyed() && Open(Key, false, KEY_READ); }

void TRegistry::CloseKey() {
  if (FCurrentKey) RegCloseKey(FCurrentKey);
  FCurrentKey = nullptr;
  FCurrentPath.clear();
}

bool TRegistry::KeyExists(const String& Key) {
  String sub, path;
  HKEY base = Resolve(Key, sub, path);
  HKEY key;
  if (RegOpenKeyExW(base, sub.empty() ? nullptr : sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool TRegistry::DeleteKey(const String& Key) {
  String sub, path;
  HKEY base = Resolve(Key, sub, path);
  // With an empty Sub, RegDeleteTreeW would clear every subkey and value of the base key itself,
  // so it is refused.
  if (sub.empty()) return false;
  return RegDeleteTreeW(base, sub.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const String& Name) {
  return RegQueryValueExW(BaseKey(), Name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(const String& Name) {
  DWORD type;
  if (RegQueryValueExW(BaseKey(), Name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
    return TRegDataType::rdUnknown;
  switch (type) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    default: return TRegDataType::rdUnknown;
  }
}

String TRegistry::ReadString(const String& Name) {
  DWORD type, size = 0;
  LONG rc = RegQueryValueExW(BaseKey(), Name.c_str(), nullptr, &type, nullptr, &size);
  if (rc == ERROR_FILE_NOT_FOUND) return String();
  if (rc != ERROR_SUCCESS)
    throw ERegistryException(L"Cannot read registry value '%s': %s", {Name, SysErrorMessage(rc)});
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    throw ERegistryException(L"Registry value '%s' is not a string", {Name});
  // One spare character past the stored size: 10 bytes give 6 characters, leaving room for a
  // terminator even when the data lacks one.
  String s(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(s.size() * sizeof(wchar_t));
  rc = RegQueryValueExW(BaseKey(), Name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(s.data()), &size);
  if (rc != ERROR_SUCCESS)
    throw ERegistryException(L"Cannot read registry value '%s': %s", {Name, SysErrorMessage(rc)});
  // size now holds the bytes copied; the stored terminator and any further nulls are stripped.
  s.resize(size / sizeof(wchar_t));
  while (!s.empty() && s.back() == L'\0') s.pop_back();
  return s;
}

int TRegistry::ReadInteger(const String& Name) {
  DWORD type, value = 0, size = sizeof(value);
  LONG rc = RegQueryValueExW(BaseKey(), Name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  if (rc == ERROR_FILE_NOT_FOUND) throw ERegistryException(L"Registry value '%s' does not exist", {Name});
  // Checked before the error test, so a larger or other-typed value reports as not a number rather
  // than as a read failure; a REG_DWORD of odd size is refused too.
  if ((rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) && (type != REG_DWORD || size != sizeof(value)))
    throw ERegistryException(L"Registry value '%s' is not a 32-bit number", {Name});
  if (rc != ERROR_SUCCESS)
    throw ERegistryException(L"Cannot read registry value '%s': %s", {Name, SysErrorMessage(rc)});
  return static_cast<int>(value);
}

bool TRegistry::ReadBool(const String& Name) { return ReadInteger(Name) != 0; }

void TRegistry::PutData(const String& Name, DWORD Type, const void* Data, DWORD Size) {
  LONG rc = RegSetValueExW(BaseKey(), Name.c_str(), 0, Type, static_cast<const BYTE*>(Data), Size);
  if (rc != ERROR_SUCCESS)
    throw ERegistryException(L"Cannot write registry value '%s': %s", {Name, SysErrorMessage(rc)});
}

void TRegistry::WriteString(const String& Name, const String& Value) {
  // The size counts the terminating null: "ab" stores (2 + 1) * 2 = 6 bytes.
  PutData(Name, REG_SZ, Value.c_str(), static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t)));
}

void TRegistry::WriteInteger(const String& Name, int Value) {
  // The int's bits are stored unchanged: -1 is written as 0xFFFFFFFF and reads back as -1.
  DWORD v = static_cast<DWORD>(Value);
  PutData(Name, REG_DWORD, &v, sizeof(v));
}

void TRegistry::WriteBool(const String& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

bool TRegistry::DeleteValue(const String& Name) {
  return RegDeleteValueW(BaseKey(), Name.c_str()) == ERROR_SUCCESS;
}

std::vector<String> TRegistry::GetKeyNames() {
  std::vector<String> names;
  DWORD count = 0, maxLen = 0;
  // The longest subkey name comes in characters without its terminator, hence the extra character
  // in buf.
  if (RegQueryInfoKeyW(BaseKey(), nullptr, nullptr, nullptr, &count, &maxLen, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  String buf(maxLen + 1, L'\0');
  for (DWORD i = 0; i < count; ++i) {
    // Reset each pass, since the call overwrites len with the length of the name it read.
    DWORD len = static_cast<DWORD>(buf.size());
    if (RegEnumKeyExW(BaseKey(), i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
      names.emplace_back(buf.data(), len);
  }
  return names;
}

std::vector<String> TRegistry::GetValueNames() {
  std::vector<String> names;
  DWORD count = 0, maxLen = 0;
  if (RegQueryInfoKeyW(BaseKey(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxLen, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  String buf(maxLen + 1, L'\0');
  for (DWORD i = 0; i < count; ++i) {
    DWORD len = static_cast<DWORD>(buf.size());
    if (RegEnumValueW(BaseKey(), i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
      names.emplace_back(buf.data(), len);
  }
  return names;
}
