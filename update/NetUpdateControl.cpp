// The update control file: fetching and reading it, its file list, its
// actions before and after the files, path prefixes, its dates, and the
// registry values of the last URL and update date.
#include <algorithm>
#include <cmath>

#include "base/FileUtils.h"
#include "base/FormatSettings.h"
#include "base/MemIniFile.h"
#include "base/Registry.h"
#include "base/Shell.h"
#include "update/NetUpdate.h"
#include "update/UpdateDialogs.h"
#include "update/UpdateStatus.h"
#include "update/common/UpdatePaths.h"

using namespace UpdateStatus;

namespace {

// More file sections than this are not read: a control file cannot make
// the update hold millions of empty entries.
constexpr int kMaxFileCount = 1000;

// Every backslash followed by "n" becomes a carriage return.
String ExpandNewLines(const String& s) { return StringReplaceAll(s, L"\\n", L"\r"); }

HKEY RootOf(TLastURLReg Root) {
  return Root == TLastURLReg::lurLOCALMACHINE ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

TDateTime BaseDate() { return EncodeDate(1980, 1, 1); }

}  // namespace

std::unique_ptr<TMemIniFile> TNetUpdate::ControlFile() {
  // With no control file name yet, an empty in-memory file is returned, so every read gets its
  // default. Each call builds a fresh object from the file, so callers read the current file and
  // never share state.
  if (FControlFileName.empty()) return std::make_unique<TMemIniFile>();
  return std::make_unique<TMemIniFile>(FControlFileName);
}

String TNetUpdate::ReadControlText(const String& Section, const String& Key, const String& Default) {
  return ControlFile()->ReadString(Section, Key, Default);
}

// A LastURL value in the registry takes precedence over FURL. UpdateActions stores the control
// file's updateURL there, so a redirect lasts into later runs.
String TNetUpdate::GetControlFileURL() {
  String url = URLGet();
  if (url.empty()) url = FURL;
  // Prefixes are expanded here, on each read, because URLPut stores the redirect text without
  // expanding it.
  return ExpandPrefixes(url);
}

int TNetUpdate::GetControlFile() {
  return RunStep<int>(4, [&]() -> int {
    FCancelled = false;
    String url = GetControlFileURL();
    // An empty URL and a failed download both return 4 before FControlFileName changes, so later
    // reads still use the previous control file, or the empty one.
    if (url.empty() || !URLGetFile(FTransfer, url, WinTempDir(), false)) {
      DoStatus(ControlFileNotFound, L"", 2, 0);
      return 4;
    }
    DoStatus(ControlFileFound, L"", 3, 0);
    // The local name is the temp folder plus the file name taken from the URL, the same place
    // URLGetFile was told to save it.
    FControlFileName = WinTempDir() + URLtoFile(url);
    auto ini = ControlFile();
    int result = 0;
    // A signature mismatch only sets the result to 5: the application settings below are still
    // read and stored.
    if (FSignatureCheck && ini->ReadString(L"update", L"signature", L"") != FSignature) {
      DoStatus(InvalidSignature, L"", 11, 4);
      result = 5;
    }
    FAppUpdate = ini->ReadInteger(L"application", L"appupdate", 0) == 1;
    FAppName = ExpandPrefixes(ini->ReadString(L"application", L"appname", L""));
    FAppParams = ini->ReadString(L"application", L"appparam", L"");
    // appupdate=1 counts only together with an appname.
    if (FAppName.empty()) FAppUpdate = false;
    if (OnSetAppParams) OnGui([this] { OnSetAppParams(this, FAppParams); });
    // The handler sees the real, possibly empty, value. The stored value becomes a single space,
    // which UpdaterCommandLine then wraps in quotes because it contains a space.
    if (FAppParams.empty()) FAppParams = L" ";
    FAppComps = ExpandPrefixes(ini->ReadString(L"application", L"appcomps", L""));
    FSilentRestart = ini->ReadInteger(L"application", L"silentrestart", 0) == 1;
    return result;
  });
}

int TNetUpdate::GetFileDetails() {
  return RunStep<int>(0, [&]() -> int {
    // The list is cleared before the count is checked, so a control file without files leaves it
    // empty.
    FFileList->Clear();
    auto ini = ControlFile();
    // Counts above 1000 are cut to 1000. Zero, negative or missing counts return 0 below.
    int count = std::min(ini->ReadInteger(L"files", L"count", 0), kMaxFileCount);
    if (count < 1) return 0;
    DoStatus(FileInstruction, L"", 3, 0);
    FFileList->BeginUpdate();
    // Sections are numbered from 1, e.g. count=2 reads [file1] and [file2]. A missing section
    // still adds an entry filled with defaults.
    for (int i = 1; i <= count; ++i) {
      String s = L"file" + IntToStr(i);
      TFileDescription* f = FFileList->Add();
      f->SetURL(ExpandPrefixes(ini->ReadString(s, L"url", L"")));
      String localSource;
      // The raw, unexpanded text goes into the Source field so that CheckTargetPath can later
      // judge the control file's own path and not only its expansion.
      f->SetLocalVersion(ExpandInstallPath(ini->ReadString(s, L"localversion", L""), localSource));
      f->SetLocalVersionSource(localSource);
      f->SetNewVersion(ini->ReadString(s, L"newversion", L""));
      f->SetNewSize(ini->ReadInteger(s, L"newsize", 0));
      // The default of -1 matches the value the download step uses when no checksum is to be
      // checked.
      f->SetNewCheckSum(ini->ReadInteger(s, L"newchecksum", -1));
      f->SetNewCustomVer(ini->ReadString(s, L"customversion", L""));
      f->SetNewDate(ini->ReadString(s, L"date", L""));
      f->SetNewTime(ini->ReadString(s, L"time", L""));
      f->SetDescription(ini->ReadString(s, L"descr", L""));
      String targetSource;
      String target = ExpandInstallPath(ini->ReadString(s, L"targetdir", L""), targetSource);
      // A trailing backslash lets callers append a file name directly, e.g. "C:\App" plus "a.dll"
      // gives "C:\App\a.dll". An empty target stays empty.
      if (!target.empty() && target.back() != L'\\') target += L'\\';
      f->SetTargetDir(target);
      f->SetTargetDirSource(targetSource);
      f->SetCompressed(ini->ReadInteger(s, L"compressed", 0) == 1);
      f->SetFileSize(ini->ReadInteger(s, L"filesize", 0));
      f->SetMandatory(ini->ReadInteger(s, L"mandatory", 0) == 1);
      // Unlike the other flags, preselect defaults to on.
      f->SetPreselect(ini->ReadInteger(s, L"preselect", 1) == 1);
      f->SetHidden(ini->ReadInteger(s, L"hidden", 0) == 1);
    }
    FFileList->EndUpdate();
    return count;
  });
}

template <class T>
T* TNetUpdate::FetchText(const String& Url, T* (*Loader)(const String& File)) {
  String folder = WinTempDir();
  // On a failed download nothing is loaded and nullptr is returned.
  if (!URLGetFile(HintConnect(), Url, folder, false)) return nullptr;
  String file = folder + URLtoFile(Url);
  T* result = Loader(file);
  // The temp copy is deleted whether or not loading succeeded. The caller owns any returned
  // object.
  DeleteFileW(file.c_str());
  return result;
}

namespace {

TStringList* LoadLines(const String& File) {
  std::unique_ptr<TStringList> list(new TStringList);
  try {
    // On a load failure the unique_ptr frees the list, and only a fully loaded list is released to
    // the caller.
    list->LoadFromFile(File);
  } catch (const Exception&) {
    return nullptr;
  }
  return list.release();
}

TMemoryStream* LoadBytes(const String& File) {
  auto stream = std::make_unique<TMemoryStream>();
  try {
    stream->LoadFromFile(File);
  } catch (const Exception&) {
    return nullptr;
  }
  // The stream is rewound so that readers start at the first byte.
  stream->SetPosition(0);
  return stream.release();
}

}  // namespace

TStringList* TNetUpdate::GetWhatsNew() {
  return RunStep<TStringList*>(nullptr, [&]() -> TStringList* {
    // The section name carries the language suffix, e.g. FLanguageID "DE" reads [whatsnewDE].
    String url = ReadControlText(L"whatsnew" + FLanguageID, L"file", L"");
    if (url.empty()) return nullptr;
    // The URL serves as both description and address, and index 0 sets this download apart from
    // listed files, which get i+1.
    if (OnBeforeFileDownload) OnGui([&] { OnBeforeFileDownload(this, 0, url, url); });
    DoStatus(WhatsNewInstruction, L"", 12, 0);
    return FetchText(url, LoadLines);
  });
}

TMemoryStream* TNetUpdate::GetWhatsNewStream() {
  return RunStep<TMemoryStream*>(nullptr, [&]() -> TMemoryStream* {
    String url = ReadControlText(L"whatsnew" + FLanguageID, L"file", L"");
    if (url.empty()) return nullptr;
    if (OnBeforeFileDownload) OnGui([&] { OnBeforeFileDownload(this, 0, url, url); });
    DoStatus(WhatsNewInstruction, L"", 12, 0);
    return FetchText(url, LoadBytes);
  });
}

TStringList* TNetUpdate::GetEULA() {
  return RunStep<TStringList*>(nullptr, [&]() -> TStringList* {
    String url = ReadControlText(L"eula" + FLanguageID, L"file", L"");
    if (url.empty()) return nullptr;
    DoStatus(LicenseInstruction, L"", 13, 0);
    return FetchText(url, LoadLines);
  });
}

TMemoryStream* TNetUpdate::GetEULAStream() {
  return RunStep<TMemoryStream*>(nullptr, [&]() -> TMemoryStream* {
    String url = ReadControlText(L"eula" + FLanguageID, L"file", L"");
    if (url.empty()) return nullptr;
    DoStatus(LicenseInstruction, L"", 13, 0);
    return FetchText(url, LoadBytes);
  });
}

void TNetUpdate::RunProgram(const String& Program, const String& Params) {
  // The shell path is chosen only when kernel32 exports GetLocaleInfoEx; otherwise WinExec runs an
  // ANSI command line.
  if (GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetLocaleInfoEx")) {
    OnGui([&] { AppShellExecute(nullptr, L"open", Program, Params, L"", SW_SHOWNORMAL); });
  } else {
    // The space and parameters are appended only when the parameters are not blank.
    String cmd = Trim(Params).empty() ? Program : Program + L" " + Params;
    WinExec(WideToAnsi(cmd).c_str(), SW_SHOWNORMAL);
  }
}

int TNetUpdate::HandleActions() {
  return RunStep<int>(-1, [&]() -> int {
    auto ini = ControlFile();
    int result = 0;
    // A literal backslash-n in the text becomes a line break, e.g. "Done\nRestart" shows two
    // lines.
    String msg = ExpandNewLines(ini->ReadString(L"action", L"msg", L""));
    if (!msg.empty()) {
      DoStatus(MessageInstruction, L"", 3, 0);
      AskUser(msg, MB_OK | MB_ICONINFORMATION);
    }
    String html = ExpandPrefixes(ini->ReadString(L"action", L"htmldlg", L""));
    if (!html.empty()) {
      DoStatus(HtmlDialogInstruction, L"", 7, 0);
      OnGui([&] { ShowHTMLDialogURL(nullptr, html); });
    }
    String before = ExpandPrefixes(ini->ReadString(L"action", L"runbefore", L""));
    String beforeParams = ini->ReadString(L"action", L"runbeforeparam", L"");
    // The handler step runs even when no runbefore program is named.
    DoSetAppParamBefore(beforeParams);
    if (!before.empty()) RunProgram(before, beforeParams);
    if (OnCustomProcess) {
      // The custom keys are read only when a handler will receive them.
      String m = ini->ReadString(L"custom", L"processmsg", L""), p = ini->ReadString(L"custom", L"processparam", L"");
      OnGui([&] { OnCustomProcess(this, m, p); });
    }
    String show = ExpandPrefixes(ini->ReadString(L"action", L"showURL", L""));
    if (!show.empty()) {
      DoStatus(ShowUrlInstruction, L"", 3, 0);
      // A web page only, and as the file names it: the user's proxy
      // credentials are never handed to a site the control file names.
      if (StartsText(L"http://", show) || StartsText(L"https://", show)) {
        OnGui([&] {
          // ShellExecute returns 32 or less on failure. The URL is then opened with its default
          // handler.
          if (AppShellExecute(nullptr, L"open", L"iexplore.exe", L"-new " + show, L"", SW_SHOWDEFAULT) <= 32)
            AppShellExecute(nullptr, L"open", show, L"", L"", SW_SHOWDEFAULT);
        });
      }
    }
    String query = ExpandNewLines(ini->ReadString(L"action", L"query", L""));
    if (!query.empty()) {
      DoStatus(QueryInstruction, L"", 3, 0);
      // Any answer other than Yes turns off the application update and makes the step return -1.
      if (AskUser(query, MB_YESNO | MB_ICONINFORMATION) != IDYES) {
        FAppUpdate = false;
        result = -1;
      }
    }
    // A cancellation noticed by this point overrides a zero result.
    if (FCancelled) result = -1;
    return result;
  });
}

int TNetUpdate::UpdateActions() {
  return RunStep<int>(-1, [&]() -> int {
    // After a cancellation, nothing is posted, saved, redirected or run.
    if (FCancelled) return -1;
    if (FPostUpdateInfo->Enabled()) {
      bool allowPost = true;
      if (OnBeforePost) OnGui([&] { OnBeforePost(this, allowPost); });
      if (allowPost) {
        DoPostUpdateInfo();
        bool allowResult = true;
        if (OnProcessPostResult) OnGui([&] { OnProcessPostResult(this, allowResult); });
        // A refused post result ends the step before the date is saved, the redirect is stored or
        // the runafter program starts.
        if (!allowResult) return -1;
      }
    }
    // FSaveDate is set only by UpdateDateGet's registry path, so without it no date is written.
    if (FSaveDate) UpdateDatePut(FNewVersionDate);
    auto ini = ControlFile();
    String redirect = ini->ReadString(L"action", L"updateURL", L"");
    if (!redirect.empty()) {
      DoStatus(RedirectInstruction, L"", 3, 0);
      // The text is stored unexpanded; GetControlFileURL expands it when the URL is next read.
      URLPut(redirect);
    }
    // The patcher is written out before the runafter program starts.
    if (FUtility && FApplyPatch) ExtractPatcher();
    String after = ExpandPrefixes(ini->ReadString(L"action", L"runafter", L""));
    String afterParams = ini->ReadString(L"action", L"runafterparam", L"");
    DoSetAppParamAfter(afterParams);
    if (!after.empty()) RunProgram(after, afterParams);
    DoStatus(FinishedControlFile, L"", 3, 0);
    return 0;
  });
}

// ---------------------------------------------------------------------------
// Path prefixes

void TNetUpdate::ConvertPrefix(const String& prefix, String& s) {
  String folder;
  if (prefix == L"WIN") {
    folder = WindowsFolder();
  } else if (prefix == L"SYS") {
    folder = SystemFolder();
  } else if (prefix == L"APP") {
    folder = ExeFolder();
  } else if (prefix == L"TMP") {
    folder = WinTempDir();
  } else if (prefix == L"DOC") {
    folder = UserFolder(TUserFolder::ufDocuments);
  } else if (prefix == L"PF") {
    wchar_t buf[MAX_PATH * 2] = L"";
    DWORD n = GetEnvironmentVariableW(L"ProgramFiles", buf, MAX_PATH * 2);
    // The call returns the needed size when the buffer is too small and 0 when the variable is
    // missing. Both cases leave the folder empty rather than truncated.
    folder.assign(buf, n < MAX_PATH * 2 ? n : 0);
  } else if (prefix == L"LAD") {
    folder = UserFolder(TUserFolder::ufLocalAppData);
  } else if (prefix == L"APPDATA") {
    folder = UserFolder(TUserFolder::ufCommonAppData);
  }
  // An unknown prefix leaves the folder empty, and that empty folder is what DirectoryForm
  // receives.
  s = DirectoryForm(folder);
}

String TNetUpdate::ExpandPrefixes(const String& Path) {
  String source;
  // The converted source text is dropped; callers needing it use ExpandInstallPath.
  return ExpandInstallPath(Path, source);
}

String TNetUpdate::ExpandInstallPath(const String& Path, String& Source) {
  return RunStep<String>(String(), [&]() -> String {
    // Source receives the control file text, possibly rewritten by the handler, before expansion,
    // so callers can keep it for path checks.
    Source = Path;
    if (OnConvertPrefix) OnGui([&] { OnConvertPrefix(this, Source); });
    return ExpandPathPrefixes(Source, PrefixConverter());
  });
}

std::function<String(const String&)> TNetUpdate::PrefixConverter() {
  // The function captures this, so it must not be used after the component is gone.
  return [this](const String& prefix) {
    String s;
    ConvertPrefix(prefix, s);
    return s;
  };
}

// ---------------------------------------------------------------------------
// Dates

TDateTime TNetUpdate::StrToUpdateDate(const String& date, const String& time) {
  TDateTime result = BaseDate();
  // A local copy keeps these formats from altering the shared settings.
  TFormatSettings fs = FormatSettings();
  fs.ShortDateFormat = FDateFormat;
  fs.DateSeparator = FDateSeparator;
  fs.ShortTimeFormat = FTimeFormat;
  fs.TimeSeparator = FTimeSeparator;
  TDateTime d = 0;
  // floor keeps only the day. A time that fails to parse adds nothing, and a failed date leaves 1
  // Jan 1980 with any time added. For example, "14:30" parses to 0.6042 and lands on that day at
  // 14:30.
  if (!date.empty() && TryStrToDateTimeFmt(date, FDateFormat, d, fs)) result = std::floor(d);
  TDateTime t = 0;
  if (!time.empty() && TryStrToDateTimeFmt(time, FTimeFormat, t, fs)) result += t - std::floor(t);
  return result;
}

String TNetUpdate::URLGet() {
  // Nothing is read unless a key, a section and Save are all set.
  if (FLastURLEntry->Key().empty() || FLastURLEntry->Section().empty() || !FLastURLEntry->Save()) return String();
  TRegistry reg(KEY_READ);
  reg.SetRootKey(RootOf(FLastURLEntry->RegRoot()));
  // The leading backslash makes the path start at the root key.
  if (!reg.OpenKeyReadOnly(L"\\" + FLastURLEntry->Key() + L"\\" + FLastURLEntry->Section())) return String();
  return reg.ReadString(L"LastURL");
}

void TNetUpdate::URLPut(const String& url) {
  if (FLastURLEntry->Key().empty() || FLastURLEntry->Section().empty() || !FLastURLEntry->Save()) return;
  TRegistry reg;
  reg.SetRootKey(RootOf(FLastURLEntry->RegRoot()));
  // The true argument creates the key when it is missing.
  if (reg.OpenKey(L"\\" + FLastURLEntry->Key() + L"\\" + FLastURLEntry->Section(), true))
    reg.WriteString(L"LastURL", url);
}

TDateTime TNetUpdate::UpdateDateGet() {
  // Without a key or section, the age of FDateCheckFile is used when it exists, else 1 Jan 1980.
  // This path never sets FSaveDate.
  if (FLastURLEntry->Key().empty() || FLastURLEntry->Section().empty()) {
    TDateTime age = 0;
    if (!FDateCheckFile.empty() && FileAge(FDateCheckFile, age)) return age;
    return BaseDate();
  }
  TDateTime result = BaseDate();
  TRegistry reg(KEY_READ);
  reg.SetRootKey(RootOf(FLastURLEntry->RegRoot()));
  if (reg.OpenKeyReadOnly(L"\\" + FLastURLEntry->Key() + L"\\" + FLastURLEntry->Section())) {
    const TFormatSettings& fs = FormatSettings();
    TDateTime v = 0;
    // The fixed format matches the one UpdateDatePut writes, so the stored text reads back
    // independently of locale date settings.
    if (reg.ValueExists(L"LastDate") && TryStrToDateTimeFmt(reg.ReadString(L"LastDate"), L"dd/mm/yyyy", v, fs))
      result = std::floor(v);
    if (reg.ValueExists(L"LastTime") && TryStrToDateTimeFmt(reg.ReadString(L"LastTime"), fs.LongTimeFormat, v, fs))
      result += v - std::floor(v);
  }
  FSaveDate = true;
  return result;
}

void TNetUpdate::UpdateDatePut(TDateTime dt) {
  if (FLastURLEntry->Key().empty() || FLastURLEntry->Section().empty() || !FLastURLEntry->Save()) return;
  TRegistry reg;
  reg.SetRootKey(RootOf(FLastURLEntry->RegRoot()));
  if (!reg.OpenKey(L"\\" + FLastURLEntry->Key() + L"\\" + FLastURLEntry->Section(), true)) return;
  reg.WriteString(L"LastDate", FormatDateTime(L"dd/mm/yyyy", dt));
  // A time is written only when dt has a fraction of a day. A whole date leaves LastTime as it
  // was.
  if (dt != std::floor(dt)) reg.WriteString(L"LastTime", FormatDateTime(FormatSettings().LongTimeFormat, dt));
}
