// What the update tests share: a recorder of status reports and message
// boxes, a driver of modal windows, and the fixtures the build made.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "update/NetUpdate.h"

struct TStatusLine {
  String Text;
  int Status;
  int Error;
};

// Records every status of an update component.
class TStatusRecorder {
 public:
  explicit TStatusRecorder(TNetUpdate* Update);
  const std::vector<TStatusLine>& Lines() const { return FLines; }
  // Whether a report with this text (and codes, unless -1) came.
  bool Has(const String& Text, int Status = -1, int Error = -1) const;
  // Whether a report whose text begins with Prefix came.
  bool HasPrefix(const String& Prefix) const;
  String Dump() const;
  void Clear() { FLines.clear(); }

 private:
  std::vector<TStatusLine> FLines;
};

// Answers message boxes with Answer and records their texts, while it
// lives.
class TMessageBoxScript {
 public:
  explicit TMessageBoxScript(int Answer = IDOK);
  ~TMessageBoxScript();
  void SetAnswer(int Answer) { FAnswer = Answer; }
  const std::vector<String>& Texts() const { return FTexts; }

 private:
  int FAnswer;
  std::vector<String> FTexts;
};

// Steps run one after the other from a timer while modal windows show:
// each is tried on every tick until it answers true. After the bound every
// modal form is cancelled, so that a test cannot hang. The timer is the
// platform's, not a TTimer: whether a tick falls inside a message loop
// that the library runs (a download's) is a matter of timing, and no event
// of a component may be called there by chance.
class TModalDriver {
 public:
  TModalDriver();
  ~TModalDriver();
  TModalDriver(const TModalDriver&) = delete;
  TModalDriver& operator=(const TModalDriver&) = delete;
  void Then(std::function<bool()> Step);
  bool Done() const { return FSteps.empty(); }

 private:
  static void CALLBACK TimerProc(HWND Window, UINT Message, UINT_PTR Id, DWORD Time);
  void Tick();
  UINT_PTR FTimer = 0;
  std::vector<std::function<bool()>> FSteps;
  int FTicks = 0;
  bool FBusy = false;
};

// The first showing form of class T, or nullptr.
template <class T>
T* ShowingForm() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* f = dynamic_cast<T*>(Screen->Forms(i)); f && f->Visible()) return f;
  return nullptr;
}

// The form that runs modally now, or nullptr.
TCustomForm* ModalForm();

// A file of the fixtures that the build made (Windows form).
String Fixture(const String& Name);

// The names in Folder (with its trailing backslash) that Pattern matches.
std::vector<String> NamesIn(const String& Folder, const String& Pattern = L"*");
// The temp files of a replacement ("WUP....tmp") and the leftovers
// ("WUL....tmp") in Folder, by name, and how many are left there.
std::vector<String> TempFileNamesIn(const String& Folder);
int TempFilesIn(const String& Folder);

// Holds File, while it lives, as the system holds the file of a running
// program: mapped as an image, so that it can be renamed but neither
// deleted nor replaced. File must be a program.
class TProgramInUse {
 public:
  explicit TProgramInUse(const String& File);
  TProgramInUse(const TProgramInUse&) = delete;
  TProgramInUse& operator=(const TProgramInUse&) = delete;
  ~TProgramInUse() { Release(); }
  bool Holds() const { return FSection != nullptr; }
  // The program has ended.
  void Release();

 private:
  HANDLE FSection = nullptr;
};

// Leaves an old program in Folder for later as an update does when a
// program still runs from it: a temp file of a replacement, a copy of a
// program of the fixtures, that DeleteOrLeave cannot delete while it runs.
// The leftover's path; "" when none, or more than one, is in Folder then.
// Temp receives the temp file's name.
String LeaveRunningProgram(const String& Folder, String* Temp = nullptr);

// A folder "vantrel_" + Name of the user's profile (the folder that
// USERPROFILE names, the profile as the system's list of accounts names it
// under wine), made anew and empty; with its trailing backslash.
String ProfileTestFolder(const String& Name);

// Points one of the user's shell folders (the value Name of "User Shell
// Folders" in the user's registry: "Personal" for Documents, "Local
// AppData") somewhere else, as any program of the user can, while it
// lives; the user's own setting comes back at its end.
class TPointedShellFolder {
 public:
  explicit TPointedShellFolder(const wchar_t* Name);
  TPointedShellFolder(const TPointedShellFolder&) = delete;
  TPointedShellFolder& operator=(const TPointedShellFolder&) = delete;
  ~TPointedShellFolder();
  // Points it at Folder; false when the key cannot be written.
  bool PointAt(const String& Folder);

 private:
  String FName;
  bool FSaved = false;
  DWORD FType = REG_EXPAND_SZ;
  String FValue;
};

// Whether the system is to delete Path when it next starts
// (PendingFileRenameOperations); and that entry taken out again, so that a
// test leaves none behind.
bool DeletionPendingAtStart(const String& Path);
void ForgetPendingDeletion(const String& Path);

// Sends, while it lives, the calls that this test program's code (and the
// libraries linked into it) makes to Function of Dll to Replacement
// instead; Original() is the system's function.
class TImportHook {
 public:
  TImportHook(const char* Dll, const char* Function, void* Replacement);
  TImportHook(const TImportHook&) = delete;
  TImportHook& operator=(const TImportHook&) = delete;
  ~TImportHook();
  bool Installed() const { return FSlot != nullptr; }
  void* Original() const { return FOriginal; }

 private:
  void Put(void* Function);
  void** FSlot = nullptr;
  void* FOriginal = nullptr;
};
