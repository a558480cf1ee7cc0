// Installation: the download loop over the listed files, moves, LZ
// expansion, cabinets and patches, the embedded updater and patcher, and
// the hand-over to the updater that ends the application.
#include <vector>

#include "base/Animate.h"
#include "base/Dialogs.h"
#include "base/FileStreams.h"
#include "base/FileUtils.h"
#include "base/Forms.h"
#include "base/IniFiles.h"
#include "base/Shell.h"
#include "base/StdCtrls.h"
#include "update/NetUpdate.h"
#include "update/UpdateDialogs.h"
#include "update/UpdateStatus.h"
#include "update/common/Cabinet.h"
#include "update/common/FileReplace.h"
#include "update/common/LzExpand.h"
#include "update/common/RunProgram.h"
#include "update/common/UpdatePaths.h"
#include "update/common/UserProfile.h"

using namespace UpdateStatus;

namespace {

String Ext(const String& Name) { return UpperCase(ExtractFileExt(Name)); }

// Whether two paths name the same file or folder.
bool SamePath(const String& A, const String& B) {
  return SameText(IncludeTrailingPathDelimiter(FullPath(A)), IncludeTrailingPathDelimiter(FullPath(B)));
}

// Writes the resource Name of the program to File: beside it under a temp
// name, checked against the resource's length, then renamed over it, so
// that a full disk leaves an older File whole. False when the program has
// none or the file cannot be written.
bool WriteResource(const wchar_t* Name, const String& File) {
  if (!TResourceStream::Exists(GetModuleHandleW(nullptr), Name)) return false;
  String temp = NewTempFile(ExtractFilePath(File));
  if (temp.empty()) return false;
  bool written = false;
  try {
    TResourceStream res(GetModuleHandleW(nullptr), Name);
    res.SaveToFile(temp);
    written = FileSize(temp) == res.Size();
  } catch (const Exception&) {
  }
  if (written && RenameOver(temp, File)) return true;
  DeleteFileW(temp.c_str());
  return false;
}

// The updater's hand-over file "WUPDATE.INI" in the Documents folder,
// which the user's registry can point anywhere and a link can lead
// elsewhere. With administrator rights (the program's first start after an
// update, or a run as administrator) it lies only in a Documents folder
// that truly lies in the user's profile (TrustedUserFolders), the one the
// updater reads it from; "" for none: nothing is made, rewritten or
// deleted elsewhere, and the updater, finding none, logs to its default
// file. With the user's rights it lies in the Documents folder as it is.
String HandOverFile() {
  const String documents = UserFolder(TUserFolder::ufDocuments);
  if (!HasAdministratorRights()) return documents + L"\\WUPDATE.INI";
  std::vector<TGuardedFolder> trusted = TrustedUserFolders({documents});
  return trusted.empty() ? String() : trusted[0].Text + L"WUPDATE.INI";
}

// Whether the hand-over file File, made where HandOverFile said, may be
// deleted there now: with administrator rights only while its folder
// still truly lies in the user's profile (a link may have taken the
// folder's place meanwhile).
bool MayDeleteHandOver(const String& File) {
  return !File.empty() && (!HasAdministratorRights() || !TrustedUserFolders({ExtractFilePath(File)}).empty());
}

}  // namespace

std::vector<String> TNetUpdate::AppCompEntries() const {
  std::vector<String> entries;
  size_t start = 0;
  while (start < FAppComps.size()) {
    size_t end = FAppComps.find(L' ', start);
    if (end == String::npos) end = FAppComps.size();
    if (end > start) entries.push_back(FAppComps.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

bool TNetUpdate::IsAppComponent(const String& Name) const {
  // Whole names only: "A.EXE" is not "DATA.EXE".
  for (const String& comp : AppCompEntries())
    if (SameText(ExtractFileName(comp), Name)) return true;
  return false;
}

bool TNetUpdate::PlacedAsDownloaded(TFileDescription* f, const String& Name) const {
  String ext = Ext(Name);
  if (ext == L".CAB" || ext == L".PAT" || f->Compressed()) return false;
  // Of the components the updater copies only a "_NEW" one as it is; it
  // runs programs, reads lists and expands any other.
  return !IsAppComponent(Name) || (Name.size() > 4 && SameText(Name.substr(Name.size() - 4), L"_NEW"));
}

bool TNetUpdate::CheckTargetPath(const String& Path, const String& Source) {
  std::vector<String> roots{ExeFolder(), WinTempDir()};
  String resolved;
  bool bySource = !Source.empty() && InstallPathAllowed(Source, PrefixConverter(), roots, &resolved);
  // The control file's text decides while Path is still its expansion.
  bool allowed = !Source.empty() && SamePath(resolved, Path) ? bySource : InstallPathAllowed(Path, nullptr, roots);
  if (allowed) return true;
  DoStatus(UnsafePath, Path, 19, 11);
  return false;
}

String TNetUpdate::LZExpandFile(const String& name) { return ::LZExpandFile(name, FKeepIntermediateFiles); }

int TNetUpdate::GetFileUpdates() {
  return RunStep<int>(-1, [&]() -> int {
    TNetUpdateUpdate mode = FUpdateUpdate;
    int result = 0;
    // Only what this loop brings is handed over to the updater.
    FRunComps.clear();
    FCompDownloaded = false;
    const int count = FFileList->Count();
    for (int i = 0; i < count && i < FFileList->Count(); ++i) {
      TFileDescription* f = FFileList->Items(i);
      bool download = true;
      if (mode == TNetUpdateUpdate::wuuPromptAll)
        download = AskUser(StatusTemplate(PromptFile) + URLtoFile(f->URL()), MB_YESNO | MB_ICONQUESTION) == IDYES;
      else if (mode == TNetUpdateUpdate::wuuPromptOnce)
        download = AskUser(StatusTemplate(PromptFiles), MB_YESNO | MB_ICONQUESTION) == IDYES;
      if (!download) {
        if (mode == TNetUpdateUpdate::wuuPromptOnce) break;
        continue;
      }
      String url = f->URL();
      String name = URLtoFile(url);
      FFileList->SetActiveItem(i);
      if (OnBeforeFileDownload) {
        String descr = f->Description();
        OnGui([&] { OnBeforeFileDownload(this, i + 1, descr, url); });
      }
      String targetDir = f->TargetDir();
      bool refused =
          (!targetDir.empty() && !CheckTargetPath(targetDir, f->TargetDirSource())) || !IsPlainFileName(name);
      if (!refused && !targetDir.empty() && !DirectoryExists(targetDir)) ForceDirectories(targetDir);
      // Application components wait where the updater is told to look.
      String folder = FUseWinTempDir || IsAppComponent(name) ? WinTempDir() : targetDir;
      // A file without a folder of its own lands in the current folder, which
      // the path rule holds too.
      if (!refused && folder.empty()) {
        folder = IncludeTrailingPathDelimiter(GetCurrentDir());
        refused = !CheckTargetPath(folder + name);
      }
      bool ok = false;
      if (!refused) {
        // The figures the transfer checks, for this file only: forgotten
        // on every way out while this component lives. A handler that
        // frees it (or a threaded run that its freeing abandons) leaves
        // its fields alone.
        bool checked = PlacedAsDownloaded(f, name);
        FListedSize = checked ? f->NewSize() : 0;
        FListedChecksum = checked ? f->NewCheckSum() : -1;
        WithRunFinish(
            [&] {
              ShowProgress(true);
              ok = URLGetFile(FTransfer, url, folder, false);
              ShowProgress(false);
            },
            [this] {
              FListedSize = 0;
              FListedChecksum = -1;
            });
      }
      bool component = ok && IsAppComponent(name);
      // A file that cannot be put in place fails like one that did not come.
      if (ok && !component) ok = InstallFile(f, folder, name);
      if (!ok) {
        DoStatus(CannotDownload, url, 2, 9);
        FAppUpdate = false;
        result = -1;
      } else if (component) {
        // Left in the download folder for the updater.
        FCompDownloaded = true;
        FRunComps.push_back(name);
        DoStatus(AppComponent, name, 0, 0);
      }
      if (mode == TNetUpdateUpdate::wuuPromptOnce) mode = TNetUpdateUpdate::wuuSilent;
    }
    // No hand-over follows a failed loop: what it brought for the updater
    // would only wait there.
    if (result != 0) DropRunComponents();
    return result;
  });
}

void TNetUpdate::ShowProgress(bool Show) {
  // The window goes out of FProgressForm when it is freed (Notification).
  OnGui([this, Show] {
    if (FProgressForm) ShowProgressForm(FProgressForm, Show);
  });
}

void TNetUpdate::DropRunComponents() {
  for (const String& name : FRunComps) DeleteFileW((WinTempDir() + name).c_str());
  FRunComps.clear();
  FCompDownloaded = false;
}

bool TNetUpdate::InstallFile(TFileDescription* f, const String& Folder, const String& Name) {
  String file = Folder + Name;
  String ext = Ext(Name);
  String targetDir = f->TargetDir();
  if (ext != L".CAB" && ext != L".PAT" && FUseWinTempDir && !targetDir.empty() && !SamePath(targetDir + Name, file)) {
    if (!ReplaceTarget(file, targetDir + Name, true)) return false;
    file = targetDir + Name;
  }
  if (ext != L".CAB" && FExtractCAB && f->Compressed()) {
    // Expanded where it went; a file without a folder of its own is
    // expanded beside the application.
    if (targetDir.empty()) {
      String here = IncludeTrailingPathDelimiter(GetCurrentDir()) + Name;
      if (!SamePath(here, file)) {
        if (!CheckTargetPath(here)) {
          DeleteFileW(file.c_str());
          return false;
        }
        if (!ReplaceTarget(file, here, true)) return false;
        file = here;
      }
    }
    // A cut or corrupt file leaves the old file and itself as they were.
    if (LZExpandFile(file).empty()) {
      DoStatus(CabError, file, 8, 0);
      return false;
    }
  }
  if (ext == L".CAB" && FExtractCAB && f->Compressed()) {
    // A cabinet without a folder of its own unpacks into the current
    // folder, which the path rule holds too.
    String into = targetDir.empty() ? IncludeTrailingPathDelimiter(GetCurrentDir()) : targetDir;
    if (targetDir.empty() && !CheckTargetPath(into)) {
      if (!FKeepIntermediateFiles) DeleteFileW(file.c_str());
      return false;
    }
    // Files of a broken cabinet stay as they were; the cabinet is kept.
    if (ExtractCabinet(file, into) == -1) {
      DoStatus(CabError, file, 8, 0);
      return false;
    }
    if (!FKeepIntermediateFiles) DeleteFileW(file.c_str());
  }
  if (ext == L".PAT" && FApplyPatch && !f->LocalVersion().empty()) {
    String local = f->LocalVersion();
    if (!CheckTargetPath(local, f->LocalVersionSource())) {
      if (!FKeepIntermediateFiles) DeleteFileW(file.c_str());
      return false;
    }
    String patcher = PatcherPath();
    if (FUtility && !FileExists(patcher)) ExtractPatcher();
    bool show = FUtility ? FUtility->ShowWindow() : true;
    bool animate = FUtility ? FUtility->ShowAnimation() : false;
    String caption = FUtility ? FUtility->StatusCaption() : String();
    String message = FUtility ? FUtility->StatusMessage() : String();
    String command = QuoteArgument(FileExists(patcher) ? patcher : String(L"patcher.exe")) +
                     (FLogging ? L" -v " : L" ") + QuoteArgument(file) + L" " + QuoteArgument(local) +
                     (FLogging ? L" >> WUPDATE.LOG" : L"");
    // The patcher changes the file in place: a copy beside it puts it back
    // when no patcher is found, it cannot start or it ends with a failure.
    TFileBackup old;
    bool applied = old.Save(local) && ExecAndWait(command, show, animate, caption, message);
    DWORD error = GetLastError();
    if (applied)
      old.Discard();
    else
      old.Restore();
    if (!FKeepIntermediateFiles) DeleteFileW(file.c_str());
    if (!applied) {
      DoStatus(PatchFailed, file + L" to " + local, 19, static_cast<int>(error));
      return false;
    }
  }
  return true;
}

String TNetUpdate::PatcherPath() {
  return FUseWinTempDir ? WinTempDir() + L"patcher.exe" : IncludeTrailingPathDelimiter(GetCurrentDir()) + L"patcher.exe";
}

void TNetUpdate::ExtractUpdater() {
  String packed = WinTempDir() + L"wusetup.ex_";
  DeleteFileW((WinTempDir() + L"wusetup.exe").c_str());
  // The packed copy is the program's own, not a file of the update: it
  // goes whatever KeepIntermediateFiles says.
  if (WriteResource(L"UPD", packed)) ::LZExpandFile(packed);
}

void TNetUpdate::ExtractPatcher() { WriteResource(L"UTIL", PatcherPath()); }

bool TNetUpdate::ExecAndWait(const String& command, bool ShowWindow, bool ShowAnimation, const String& Caption,
                             const String& Message) {
  return RunStep<bool>(false, [&]() -> bool {
    DoStatus(Exec, L"Exec: " + command, 18, 0);
    TForm* form = nullptr;
    if (ShowAnimation) {
      // Owned by this component: a handler that frees it takes the window
      // along.
      OnGui([&] {
        form = new TForm(this);
        form->SetBorderStyle(TFormBorderStyle::bsDialog);
        form->SetBorderIcons({});
        form->SetClientWidth(300);
        form->SetClientHeight(170);
        form->SetPosition(TPosition::poScreenCenter);
        form->SetCaption(Caption);
        auto* animate = new TAnimate(form);
        animate->SetParent(form);
        animate->SetBounds(10, 10, 280, 60);
        animate->SetCommonAVI(TCommonAVI::aviCopyFile);
        auto* label = new TLabel(form);
        label->SetParent(form);
        label->SetLeft(10);
        label->SetTop(animate->Top() + animate->Height() + 8);
        label->SetCaption(Message);
        form->Show();
        form->Repaint();
        animate->SetActive(true);
      });
    }
    DWORD exitCode = 0;
    bool started = RunAndWait(command, ShowWindow, exitCode);
    DWORD error = GetLastError();
    if (form) OnGui([&] { form->Free(); });
    if (!started) {
      SetLastError(error);
      return false;
    }
    if (exitCode != 0) {
      SetLastError(8192 + exitCode);
      return false;
    }
    return true;
  });
}

String TNetUpdate::UpdaterCommandLine() {
  String app = L"null";
  if (FAutoRestart) {
    app = FAppName;
    if (app.find(L':') == String::npos) app = IncludeTrailingPathDelimiter(GetCurrentDir()) + app;
    if (app.find(L' ') != String::npos) app = L"\"" + app + L"\"";
  }
  String params = FAppParams.find(L' ') != String::npos ? L"\"" + FAppParams + L"\"" : FAppParams;
  String folder = FUseWinTempDir ? WinTempDir() : FTempDirectory;
  String comps;
  for (const String& comp : HandedOverComps()) comps += (comps.empty() ? L"" : L" ") + comp;
  return IntToStr(GetCurrentProcessId()) + (FLogging ? L" L " : L" X ") + app + L" " + params + L" \"" + folder +
         L"\" " + comps;
}

std::vector<String> TNetUpdate::HandedOverComps() const {
  std::vector<String> comps;
  for (const String& comp : AppCompEntries()) {
    bool brought = false;
    for (const String& name : FRunComps) brought = brought || SameText(ExtractFileName(comp), name);
    bool named = false;
    for (const String& c : comps) named = named || SameText(c, comp);
    if (brought && !named) comps.push_back(comp);
  }
  return comps;
}

void TNetUpdate::DoRestart() {
  RunStep([&] {
    FHandOverFailed = false;
    DoStatus(RestartInFolder, GetCurrentDir(), 0, 0);
    bool cancel = false;
    DoProgressCancel(cancel);
    if (cancel) return;
    bool allow = true;
    if (OnAppRestart)
      OnGui([&] { OnAppRestart(this, allow); });
    else if (!FSilentRestart)
      allow = AskUser(StatusTemplate(PromptShutdown), MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (!allow) return;
    ExtractUpdater();
    // Without it the updater logs to its default file.
    const String handOver = HandOverFile();
    if (!handOver.empty()) {
      try {
        TIniFile ini(handOver);
        ini.WriteString(L"CONFIG", L"LOGFILENAME", UpdateLogFileName());
        ini.UpdateFile();
      } catch (const Exception&) {
      }
    }
    String command = UpdaterCommandLine();
    DoStatus(SpawnUpdater, command, 0, 0);
    String updater = WinTempDir() + L"wusetup.exe";
    INT_PTR started = 0;
    if (FileExists(updater))
      OnGui([&] { started = AppShellExecute(nullptr, L"open", updater, command, L"", SW_SHOWNORMAL); });
    if (started <= 32) {
      // The application goes on: nobody would put its files in place. What
      // was downloaded for the updater goes, and the user is told.
      FHandOverFailed = true;
      DoStatus(SpawnFailed, updater, 1, static_cast<int>(started));
      DropRunComponents();
      if (MayDeleteHandOver(handOver)) DeleteFileW(handOver.c_str());
      if (!OnStatus && FUpdateUpdate != TNetUpdateUpdate::wuuSilent)
        AskUser(StatusTemplate(UpdateStatus::HandOverFailed), MB_OK | MB_ICONERROR);
      return;
    }
    if (OnAppDoClose)
      OnGui([this] { OnAppDoClose(this); });
    else
      OnGui([] { Application->Terminate(); });
  });
}
