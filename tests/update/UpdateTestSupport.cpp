#include "tests/update/UpdateTestSupport.h"

#include <cstring>

#include "base/Dialogs.h"
#include "tests/update/UpdateServers.h"
#include "update/common/FileReplace.h"

TStatusRecorder::TStatusRecorder(TNetUpdate* Update) {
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
  for (const auto& l : FLines) s += l.Text + L" (" + IntToStr(l.Status) + L"/" + IntToStr(l.Error) + L")\n";
  return s;
}

TMessageBoxScript::TMessageBoxScript(int Answer) : FAnswer(Answer) {
  SetMessageBoxHook([this](const String& Text, const String&, UINT) {
    FTexts.push_back(Text);
    return FAnswer;
  });
}

TMessageBoxScript::~TMessageBoxScript() { SetMessageBoxHook(nullptr); }

TModalDriver::TModalDriver() : FTimer(new TTimer(nullptr)) {
  FTimer->SetInterval(20);
  FTimer->SetOnTimer([this](TObject*) { Tick(); });
}

TModalDriver::~TModalDriver() { FTimer->Free(); }

void TModalDriver::Then(std::function<bool()> Step) { FSteps.push_back(std::move(Step)); }

void TModalDriver::Tick() {
  // A step that pumps messages (a download) is not entered again.
  if (FSteps.empty() || FBusy) return;
  if (++FTicks > 1500) {
    FSteps.clear();
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i)->Modal()) Screen->Forms(i)->SetModalResult(mrCancel);
    return;
  }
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
  if (done && !FSteps.empty()) FSteps.erase(FSteps.begin());
}

String Fixture(const String& Name) { return BuildFolder() + L"\\tests\\update_fixtures\\" + Name; }

TCustomForm* ModalForm() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Modal()) return Screen->Forms(i);
  return nullptr;
}

std::vector<String> TempFileNamesIn(const String& Folder) {
  std::vector<String> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Folder + L"WUP*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do
    if (IsUpdateTempName(fd.cFileName)) names.push_back(fd.cFileName);
  while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

int TempFilesIn(const String& Folder) { return static_cast<int>(TempFileNamesIn(Folder).size()); }

TImportHook::TImportHook(const char* Dll, const char* Function, void* Replacement) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), Dll) != 0) continue;
    DWORD lookup = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + lookup);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), Function) != 0) continue;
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
  VirtualProtect(FSlot, sizeof(void*), PAGE_READWRITE, &old);
  *FSlot = Function;
  VirtualProtect(FSlot, sizeof(void*), old, &old);
}
