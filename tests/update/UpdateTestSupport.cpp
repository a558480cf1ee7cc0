/*
 * Helpers for the update tests. TStatusRecorder collects a TNetUpdate's OnStatus reports, and
 * TMessageBoxScript answers message boxes through a hook. TModalDriver runs queued steps from a
 * platform timer, finding itself by timer id in a static map. The file also lists temp and
 * leftover names, holds a program image mapped, and reads and rewrites
 * PendingFileRenameOperations. TMessageBoxScript, TModalDriver, TProgramInUse, TImportHook and
 * TPointedShellFolder undo what they set up in their destructors, so each object's lifetime bounds
 * its effect.
 */
#include "tests/update/UpdateTestSupport.h"

#include <cstring>
#include <map>

#include "base/Dialogs.h"
#include "base/FileUtils.h"
#include "tests/support/FileLinks.h"
#include "tests/update/UpdateServers.h"
#include "update/common/FileReplace.h"
#include "update/common/Leftovers.h"

TStatusRecorder::TStatusRecorder(TNetUpdate* Update) {
  // Any earlier OnStatus handler is replaced, and the handler captures this, so Update must not
  // report once the recorder is gone.
  Update->OnStatus = [this](TObject*, const String& Text, int Status, int Error) {
    FLines.push_back({Text, Status, Error});
  };
}

bool TStatusRecorder::Has(const String& Text, int Status, int Error) const {
  for (const auto& l : FLines)
    if (l.Text == Text && (Status == -1 || l.Status == Status) && (Error == -1 || l.Error == Error)) return true;
  return false;
}

bool TStatusRecorder::HasPrefix(const String& Prefix) const {
  for (const auto& l : FLines)
    if (l.Text.compare(0, Prefix.size(), Prefix) == 0) return true;
  return false;
}

String TStatusRecorder::Dump() const {
  String s;
  // Each line reads like "text (2/0)", with Status before Error.
  for (const auto& l : FLines) s += l.Text + L" (" + IntToStr(l.Status) + L"/" + IntToStr(l.Error) + L")\n";
  return s;
}

TMessageBoxScript::TMessageBoxScript(int Answer) : FAnswer(Answer) {
  // FAnswer is read at each call, so SetAnswer applies to boxes shown later; title and flags are
  // ignored.
  SetMessageBoxHook([this](const String& Text, const String&, UINT) {
    FTexts.push_back(Text);
    return FAnswer;
  });
}

// Clearing the hook keeps a later box from calling into a destroyed script.
TMessageBoxScript::~TMessageBoxScript() { SetMessageBoxHook(nullptr); }

namespace {
// The drivers by their thread timers.
std::map<UINT_PTR, TModalDriver*>& Drivers() {
  static std::map<UINT_PTR, TModalDriver*> drivers;
  return drivers;
}
}  // namespace

TModalDriver::TModalDriver() {
  // The callback gets only the timer id, so the map is the way back to this driver; it ticks every
  // 20 ms.
  FTimer = SetTimer(nullptr, 0, 20, &TModalDriver::TimerProc);
  Drivers()[FTimer] = this;
}

TModalDriver::~TModalDriver() {
  KillTimer(nullptr, FTimer);
  // A WM_TIMER still queued after this finds no entry, and TimerProc returns without touching the
  // destroyed driver.
  Drivers().erase(FTimer);
}

void CALLBACK TModalDriver::TimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
  auto it = Drivers().find(Id);
  if (it == Drivers().end()) return;
  TModalDriver* driver = it->second;
  RunForPlatform(Application, [driver] { driver->Tick(); });
}

void TModalDriver::Then(std::function<bool()> Step) { FSteps.push_back(std::move(Step)); }

void TModalDriver::Tick() {
  // A step that pumps messages (a download) is not entered again.
  if (FSteps.empty() || FBusy) return;
  // Only ticks that could run a step count; 1500 ticks of 20 ms is about 30 s. Clearing FSteps
  // makes Done() true.
  if (++FTicks > 1500) {
    FSteps.clear();
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i)->Modal()) Screen->Forms(i)->SetModalResult(mrCancel);
    return;
  }
  // A copy is run, so a step may call Then, which can reallocate FSteps, without invalidating the
  // callable in use.
  auto step = FSteps.front();
  FBusy = true;
  bool done = false;
  try {
    done = step();
  } catch (...) {
    FBusy = false;
    throw;
  }
  FBusy = false;
  // A step that answers false stays at the front and is tried again on the next tick.
  if (done && !FSteps.empty()) FSteps.erase(FSteps.begin());
}

String Fixture(const String& Name) { return BuildFolder() + L"\\tests\\update_fixtures\\" + Name; }

TCustomForm* ModalForm() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Modal()) return Screen->Forms(i);
  return nullptr;
}

std::vector<String> NamesIn(const String& Folder, const String& Pattern) {
  std::vector<String> names;
  WIN32_FIND_DATAW fd;
  // Pattern is appended directly, so Folder must end with a backslash, as in "C:\w\" + "WU*". A
  // missing folder or no match gives an empty list.
  HANDLE h = FindFirstFileW((Folder + Pattern).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do
    if (String(fd.cFileName) != L"." && String(fd.cFileName) != L"..") names.push_back(fd.cFileName);
  while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

std::vector<String> TempFileNamesIn(const String& Folder) {
  std::vector<String> names;
  // "WU*" only narrows the search; the two name checks decide what counts.
  for (const String& n : NamesIn(Folder, L"WU*"))
    if (IsUpdateTempName(n) || IsLeftoverName(n)) names.push_back(n);
  return names;
}

int TempFilesIn(const String& Folder) { return static_cast<int>(TempFileNamesIn(Folder).size()); }

TProgramInUse::TProgramInUse(const String& File) {
  // GENERIC_EXECUTE is needed for an executable section, and FILE_SHARE_DELETE still lets the file
  // be renamed. SEC_IMAGE fails for a file that is not a program image, leaving FSection null.
  HANDLE f = CreateFileW(File.c_str(), GENERIC_READ | GENERIC_EXECUTE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  FSection = CreateFileMappingW(f, nullptr, PAGE_EXECUTE_READ | SEC_IMAGE, 0, 0, nullptr);
  // The section alone keeps the file held; the file handle is not needed after it is made.
  CloseHandle(f);
}

void TProgramInUse::Release() {
  if (FSection) CloseHandle(FSection);
  FSection = nullptr;
}

String LeaveRunningProgram(const String& Folder, String* Temp) {
  String temp = NewTempFile(Folder);
  // Temp receives the name even when a later step fails.
  if (Temp) *Temp = temp;
  if (temp.empty() || !CopyFileW(Fixture(L"versioned_1_2_0_0.exe").c_str(), temp.c_str(), FALSE)) return String();
  {
    TProgramInUse running(temp);
    // A true result from DeleteOrLeave ends with "". The block's end releases the hold before the
    // folder is listed.
    if (!running.Holds() || DeleteOrLeave(temp)) return String();
  }
  std::vector<String> left = TempFileNamesIn(Folder);
  // Exactly one match is required. If the temp file and a leftover both remain, the two names give
  // "".
  return left.size() == 1 ? Folder + left[0] : String();
}

namespace {

const wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";

// The pairs of PendingFileRenameOperations: each source with its target
// ("" to delete), as the system wrote them ("\\??\\" before a path).
std::vector<String> PendingOperations() {
  std::vector<String> items;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return items;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_MULTI_SZ && size > 0) {
    // The buffer has two spare zeroed characters past the reported size; the second query may
    // change size again.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) == ERROR_SUCCESS) {
      size_t n = size / sizeof(wchar_t);
      // Every string ends with a zero; the list ends with one more. An
      // empty target is an empty string among them.
      size_t start = 0;
      for (size_t i = 0; i < n; ++i)
        if (data[i] == L'\0') {
          items.emplace_back(data.data() + start, i - start);
          start = i + 1;
        }
      if (!items.empty() && items.back().empty() && items.size() % 2 == 1) items.pop_back();
    }
  }
  RegCloseKey(key);
  return items;
}

String SystemForm(const String& Path) { return L"\\??\\" + Path; }

}  // namespace

bool DeletionPendingAtStart(const String& Path) {
  std::vector<String> items = PendingOperations();
  // Items are walked in pairs, and a trailing unpaired item is ignored.
  for (size_t i = 0; i + 1 < items.size(); i += 2)
    if (SameText(items[i], SystemForm(Path)) && items[i + 1].empty()) return true;
  return false;
}

void ForgetPendingDeletion(const String& Path) {
  std::vector<String> items = PendingOperations(), kept;
  for (size_t i = 0; i + 1 < items.size(); i += 2)
    if (!SameText(items[i], SystemForm(Path)) || !items[i + 1].empty()) {
      kept.push_back(items[i]);
      kept.push_back(items[i + 1]);
    }
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  // An empty list removes the value instead of writing one that holds only the closing zero.
  if (kept.empty()) {
    RegDeleteValueW(key, L"PendingFileRenameOperations");
  } else {
    std::wstring data;
    // Each item is followed by a zero and the list by one more, the layout PendingOperations
    // reads. An empty target becomes a lone zero.
    for (const String& item : kept) data += item + L'\0';
    data += L'\0';
    RegSetValueExW(key, L"PendingFileRenameOperations", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size() * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

TImportHook::TImportHook(const char* Dll, const char* Function, void* Replacement) {
  // The module handle of nullptr is this program's own image, so only its import table is
  // searched.
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), Dll) != 0) continue;
    // Names and slots advance in step, so the n-th name matches the n-th slot. When
    // OriginalFirstThunk is zero, names are read from FirstThunk.
    DWORD lookup = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + lookup);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // Imports by ordinal carry no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), Function) != 0) continue;
      // Only the first matching import is patched. With no match FSlot stays null, Installed() is
      // false and the destructor restores nothing.
      FSlot = reinterpret_cast<void**>(&slots->u1.Function);
      FOriginal = *FSlot;
      Put(Replacement);
      return;
    }
  }
}

TImportHook::~TImportHook() {
  if (FSlot) Put(FOriginal);
}

void TImportHook::Put(void* Function) {
  DWORD old = 0;
  // The import slot may be read-only, so it is made writable for the store and then given its old
  // protection back.
  VirtualProtect(FSlot, sizeof(void*), PAGE_READWRITE, &old);
  *FSlot = Function;
  VirtualProtect(FSlot, sizeof(void*), old, &old);
}

namespace {
const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
}  // namespace

TPointedShellFolder::TPointedShellFolder(const wchar_t* Name) : FName(Name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  wchar_t buf[MAX_PATH * 2];
  DWORD size = sizeof buf;
  FSaved = RegQueryValueExW(key, Name, nullptr, &FType, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS;
  // The byte count from the query is kept whole, so the destructor writes back the same bytes.
  if (FSaved) FValue.assign(buf, size / sizeof(wchar_t));
  RegCloseKey(key);
}

TPointedShellFolder::~TPointedShellFolder() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
  if (FSaved)
    RegSetValueExW(key, FName.c_str(), 0, FType, reinterpret_cast<const BYTE*>(FValue.data()),
                   static_cast<DWORD>(FValue.size() * sizeof(wchar_t)));
  else
    RegDeleteValueW(key, FName.c_str());
  RegCloseKey(key);
}

bool TPointedShellFolder::PointAt(const String& Folder) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return false;
  // The byte count includes the terminating zero, hence size() + 1.
  String value = ExcludeTrailingPathDelimiter(Folder);
  bool written = RegSetValueExW(key, FName.c_str(), 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

String ProfileTestFolder(const String& Name) {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"USERPROFILE", buf, MAX_PATH * 2);
  // GetEnvironmentVariableW returns 0 when the variable is unset and the needed size when the
  // buffer is too small.
  if (n == 0 || n >= MAX_PATH * 2) return String();
  String folder = IncludeTrailingPathDelimiter(String(buf, n)) + L"vantrel_" + Name;
  // A link that a test left there (one that ended early) goes as a link,
  // never through it into the folder it leads to; so does one whose folder
  // went, which wine does not show.
  RemoveFolderLink(folder);
  RemoveBrokenLinks(String(buf, n));
  RemoveTree(folder);
  ForceDirectories(folder);
  return folder + L"\\";
}
