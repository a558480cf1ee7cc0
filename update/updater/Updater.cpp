#include "update/updater/Updater.h"

#include "base/FileUtils.h"
#include "base/IniFiles.h"
#include "base/Lists.h"
#include "base/MemIniFile.h"
#include "base/Registry.h"
#include "base/Streams.h"
#include "update/common/Cabinet.h"
#include "update/common/FileReplace.h"
#include "update/common/GuardedFiles.h"
#include "update/common/Leftovers.h"
#include "update/common/LzExpand.h"
#include "update/common/RunProgram.h"
#include "update/common/UpdateLog.h"
#include "update/common/UpdatePaths.h"
#include "update/common/UserProfile.h"

namespace {

constexpr int kMaxListEntries = 1000;
// The hand-over file is a few lines; a larger one is not read.
constexpr DWORD kMaxHandOverBytes = 64 * 1024;

class TUpdater {
 public:
  TUpdater(const TUpdaterLog& LogFile, bool Logging) : FLogFile(LogFile), FLogging(Logging) {}

  void Log(const String& Text, bool Always = false) {
    if (FLogging || Always) FLogFile.Append(LogTimeStamp() + L" : [000] " + Text);
  }

  // One component: Name in the components folder, put in place in Target
  // (both folders with a trailing backslash). False, logged, when it did
  // not go in place (a program: when it could not start or ended with a
  // code other than 0).
  bool Component(const String& Name, const String& Components, const String& Target, bool FromList);

 private:
  // A list's entries, each into its target folder; true when the list was
  // read and every entry went in place.
  bool List(const String& Name, const String& Components);
  // Whether the list's target folder Target may be written to; Folder
  // receives its expansion.
  bool TargetAllowed(const String& Target, const String& Components, String& Folder);
  // Deletes a component once it is in place (a program once it started,
  // whatever its exit code; a list once every entry went in place), so
  // that a later hand-over never meets it again; one that failed stays,
  // logged. By its full path in the components folder, never by a bare
  // name.
  void Discard(const String& Components, const String& Name) { DeleteFileW((Components + Name).c_str()); }
  // Runs a program to its end; false, logged as Failure, when it cannot
  // start or ends with a code other than 0. Started tells which.
  bool Run(const String& Command, bool ShowWindow, const String& Failure, bool* Started = nullptr);

  TUpdaterLog FLogFile;
  bool FLogging;
};

String WithSlash(const String& Folder) { return IncludeTrailingPathDelimiter(Folder); }

bool EndsWithNew(const String& Name) {
  return Name.size() > 4 && UpperCase(Name.substr(Name.size() - 4)) == L"_NEW";
}

bool TUpdater::Run(const String& Command, bool ShowWindow, const String& Failure, bool* Started) {
  DWORD code = 0;
  bool started = RunAndWait(Command, ShowWindow, code);
  if (Started) *Started = started;
  if (!started) {
    Log(Failure + L" (not started, error " + IntToStr(static_cast<int>(GetLastError())) + L")");
    return false;
  }
  if (code == 0) return true;
  Log(Failure + L" (exit code " + IntToStr(static_cast<int>(code)) + L")");
  return false;
}

bool TUpdater::Component(const String& Name, const String& Components, const String& Target, bool FromList) {
  // A component is a file of the components folder, nothing else.
  if (!IsPlainFileName(Name)) {
    Log(L"Upd refused component " + Name);
    return false;
  }
  String ext = UpperCase(ExtractFileExt(Name));
  if (EndsWithNew(Name)) {
    String base = Name.substr(0, Name.size() - 4);
    String text = Components + base + L"_NEW to " + Target + base;
    // Nothing to copy: nothing due.
    if (!FileExists(Components + base + L"_new")) return true;
    Log(L"Upd copying file : " + text);
    // Written beside the old file and renamed over it once whole: a full
    // disk leaves the old program as it was.
    if (!CopyOver(Components + base + L"_new", Target + base)) {
      Log(L"Upd copy error " + text);
      return false;
    }
    Discard(Components, base + L"_new");
  } else if (ext == L".INF") {
    // A list names components, never further lists.
    if (FromList) {
      Log(L"Upd refused component " + Name);
      return false;
    }
    if (!List(Name, Components)) return false;
    Discard(Components, Name);
  } else if (ext == L".PAT") {
    String patcher = FileExists(Components + L"patcher.exe") ? Components + L"patcher.exe" : String(L"patcher.exe");
    String patched = Target + ChangeFileExt(Name, L".EXE");
    String command = QuoteArgument(patcher) + (FLogging ? L" -v " : L" ") + QuoteArgument(Components + Name) + L" " +
                     QuoteArgument(patched) + (FLogging ? L" >>WUPDATELOG" : L"");
    // The patcher changes the program in place: a copy beside it puts it
    // back when the patch is not applied.
    TFileBackup old;
    String failure = L"Upd patch failed " + Name + L" " + patched;
    if (!old.Save(patched)) {
      Log(failure + L" (no copy of the program)");
      return false;
    }
    if (!Run(command, false, failure)) {
      if (!old.Restore()) Log(L"Upd patch restore error " + patched);
      return false;
    }
    old.Discard();
    Discard(Components, Name);
  } else if (ext == L".CAB") {
    Log(L"Upd cab extract " + Name + L" " + Target);
    if (ExtractCabinet(Components + Name, Target) != 0) {
      Log(L"Upd cabextract failed");
      return false;
    }
    Discard(Components, Name);
  } else if (ext == L".EXE") {
    Log(L"Upd execute " + Name + L" " + Target);
    bool started = false;
    bool ran = Run(QuoteArgument(Components + Name), true, L"Upd execute failed " + Name, &started);
    Sleep(500);
    // A program that ran is done with, whatever its exit code; one that
    // could not start stays, like any component that failed.
    if (!started) return false;
    Discard(Components, Name);
    return ran;
  } else {
    Log(L"Upd lzexpand " + Name + L" " + Target);
    String expanded = LZExpandFile(Components + Name);
    if (expanded.empty()) {
      Log(L"Upd lzexpand failed " + Name);
      return false;
    }
    Log(L"Upd lzexpand dest. filename " + expanded);
    String placed = Target + ExtractFileName(expanded);
    if (!Target.empty() && !SameText(FullPath(expanded), FullPath(placed)) && !MoveOver(expanded, placed)) {
      Log(L"Upd move error " + expanded + L" to " + placed);
      return false;
    }
  }
  return true;
}

// The prefixes of a list's target folders, in directory form, as the
// update component expands them ("" for an unknown one, which stays as it
// is and makes the target refused).
String ConvertTargetPrefix(const String& Prefix) {
  String folder;
  if (Prefix == L"WIN") {
    folder = WindowsFolder();
  } else if (Prefix == L"SYS") {
    folder = SystemFolder();
  } else if (Prefix == L"APP") {
    folder = GetCurrentDir();
  } else if (Prefix == L"TMP") {
    folder = GetTempDir();
  } else if (Prefix == L"PF") {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(L"\\Software\\Microsoft\\Windows\\CurrentVersion"))
      folder = reg.ReadString(L"ProgramFilesDir");
  } else if (Prefix == L"DOC") {
    folder = UserFolder(TUserFolder::ufDocuments);
  } else if (Prefix == L"LAD") {
    folder = UserFolder(TUserFolder::ufLocalAppData);
  } else if (Prefix == L"APPDATA") {
    folder = UserFolder(TUserFolder::ufCommonAppData);
  } else {
    return String();
  }
  return DirectoryForm(folder);
}

bool TUpdater::TargetAllowed(const String& Target, const String& Components, String& Folder) {
  // A prefixed target stays below its prefix's folder; any other stays in
  // the application's or the components' folder. A prefix that names no
  // folder is refused: it would become a folder of its own name.
  bool unknown = false;
  auto convert = [&unknown](const String& Prefix) {
    String folder = ConvertTargetPrefix(Prefix);
    unknown = unknown || folder.empty();
    return folder;
  };
  return InstallPathAllowed(Target, convert, {GetCurrentDir(), Components}, &Folder) && !unknown;
}

bool TUpdater::List(const String& Name, const String& Components) {
  Log(L"Upd inf file: " + Components + Name);
  if (!FileExists(Components + Name)) {
    Log(L"Upd inf failed " + Name);
    return false;
  }
  bool all = true;
  TMemIniFile ini(Components + Name);
  int count = std::min(ini.ReadInteger(L"FILES", L"COUNT", 0), kMaxListEntries);
  for (int n = 1; n <= count; ++n) {
    String file = ini.ReadString(L"FILES", L"FILE" + IntToStr(n), L"");
    String target = ini.ReadString(L"FILES", L"TARGET" + IntToStr(n), L"");
    Log(L"upd inf " + IntToStr(n) + L" : " + file + L" " + target);
    String folder = GetCurrentDir();
    if (!target.empty() && !TargetAllowed(target, Components, folder)) {
      Log(L"Upd refused target " + folder);
      all = false;
      continue;
    }
    folder = WithSlash(folder);
    if (!DirectoryExists(folder)) ForceDirectories(folder);
    if (!Component(file, Components, folder, true)) all = false;
  }
  return all;
}

}  // namespace

String TakeHandOver(const String& Folder) {
  std::vector<TGuardedFolder> folders = GuardedFolders({Folder});
  return folders.empty() ? String(L"WUPDATE.LOG") : TakeHandOver(folders[0]);
}

String TakeHandOver(const TGuardedFolder& folder) {
  const String fallback = L"WUPDATE.LOG";
  if (folder.Text.empty()) return fallback;
  const String name = L"WUPDATE.INI";
  TFileHandle h(CreateFileW((folder.Text + name).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  // What the system opens in place of a link (where it follows one at the
  // name) lies elsewhere: it is neither read nor deleted.
  if (!h.Valid() || !LiesAt(h.H, folder, name)) return fallback;
  String logName = fallback;
  BY_HANDLE_FILE_INFORMATION info{};
  if (OrdinaryDiskFile(h.H, info) && info.nFileSizeHigh == 0 && info.nFileSizeLow <= kMaxHandOverBytes) {
    std::string bytes(info.nFileSizeLow, '\0');
    DWORD got = 0;
    if (!bytes.empty() && ReadFile(h.H, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
      bytes.resize(got);
      TMemoryStream stream;
      stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
      stream.SetPosition(0);
      TStringList lines;
      lines.LoadFromStream(&stream);
      TMemIniFile ini;
      ini.SetStrings(&lines);
      logName = ini.ReadString(L"CONFIG", L"LOGFILENAME", fallback);
    }
  }
  // The file itself (or a link itself), never what a link leads to.
  DeleteByHandle(h.H);
  return logName;
}

std::vector<String> SplitUpdaterArguments(const String& CommandLine) {
  std::vector<String> args;
  size_t i = 0, n = CommandLine.size();
  while (i < n) {
    while (i < n && (CommandLine[i] == L' ' || CommandLine[i] == L'\t')) ++i;
    if (i >= n) break;
    String arg;
    bool quoted = false;
    for (; i < n; ++i) {
      wchar_t c = CommandLine[i];
      if (c == L'"') {
        quoted = !quoted;
        continue;
      }
      if (!quoted && (c == L' ' || c == L'\t')) break;
      arg += c;
    }
    args.push_back(arg);
  }
  return args;
}

int RunUpdater(const std::vector<String>& Args) {
  auto arg = [&](size_t i) { return i < Args.size() ? Args[i] : String(); };
  int pid = 0;
  if (!TryStrToInt(arg(1), pid)) return 1;
  String components = WithSlash(arg(5));
  String target = WithSlash(GetCurrentDir());
  // The folders whose leftovers go are fixed now: the application's, and
  // the components folder only when no link leads to it (a temp folder
  // that any program of the user could make a link to elsewhere).
  std::vector<TGuardedFolder> leftoverFolders = GuardedFolders({target});
  // The application's folder for the log too (none: empty texts).
  const TGuardedFolder appFolder = leftoverFolders.empty() ? TGuardedFolder{} : leftoverFolders[0];
  for (const TGuardedFolder& f : GuardedFolders({components}))
    if (ReachedByNoLink(f)) leftoverFolders.push_back(f);
  String started = LogTimeStamp(true);
  if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid))) {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
  String ended = LogTimeStamp(true);
  // The Documents folder is fixed as the hand-over is read: the log goes
  // into that very folder or nowhere. The user's registry can point it
  // anywhere, and a link can lead it elsewhere: with administrator rights
  // it counts only inside the user's profile (TrustedUserFolders). One that
  // does not count gives no hand-over, and the log goes beside the program.
  std::vector<TGuardedFolder> documents = TrustedUserFolders({UserFolder(TUserFolder::ufDocuments)});
  if (documents.empty()) documents.push_back(TGuardedFolder{});
  String logName = TakeHandOver(documents[0]);
  Sleep(500);
  // What an earlier run could not delete (a program that still ran from
  // an old file put aside) goes now that the application has ended. The
  // list lies in the user's own folder, where any program of the user
  // writes: through it go only leftovers of the folders fixed above (or
  // below them).
  RemoveLeftoversIn(leftoverFolders);
  TUpdater updater(TUpdaterLog(logName, GetCurrentDir(), documents[0], appFolder), arg(2) == L"L");
  updater.Log(L"UPD v2.0.4.0 started");
  updater.Log(L"UPD current directory: " + GetCurrentDir());
  updater.Log(L"UPD waited from " + started + L" to " + ended + L" for application close");
  for (size_t i = 6; i < Args.size(); ++i) updater.Component(Args[i], components, target, false);
  String app = arg(3);
  if (app == L"null" || app.empty()) return 0;
  updater.Log(L"UPD restart " + app + L" " + arg(4));
  // The program's path stays whole, blanks and all.
  String params = arg(4);
  String command = QuoteArgument(app) + (Trim(params).empty() ? String() : L" " + params);
  if (RunDetached(command, true))
    updater.Log(L"UPD has EXE restarted", true);
  else
    updater.Log(L"UPD restart failed " + command, true);
  return 0;
}
