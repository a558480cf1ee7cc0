// The update component: fetches an update control file from a web or FTP
// server or a folder, decides whether a newer version exists, runs the
// file's actions, shows its what's-new and licence texts, downloads and
// installs the listed files, and hands the application's own files over to
// the updater program, which replaces them after the application ended.
// Every step reports a numbered status (update/UpdateStatus.h).
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/Lists.h"
#include "base/Object.h"
#include "base/Streams.h"
#include "update/FileList.h"

class TMemIniFile;
class TProgressForm;
class TNetUpdate;

enum class TNetUpdateType { ftpUpdate, httpUpdate, fileUpdate };
enum class TNetUpdateConnect {
  wucNoConnect, wucConnectPrompt, wucConnectSilent, wucConnectPromptHangup, wucConnectSilentHangup, wucNone
};
enum class TNetUpdateAuthentication { waAlways, waAuto, waNever };
enum class TNetUpdateCertCheck { ccEnable, ccDisable };
enum class TNetUpdateVersionCheck { vcUpdateOnly, vcAlways };
enum class TNetUpdateUpdate { wuuPromptOnce, wuuPromptAll, wuuSilent };
enum class TLastURLReg { lurLOCALUSER, lurLOCALMACHINE };

// Result codes of the version check.
namespace VersionCheckResult {
constexpr int NewerByDate = 6, NothingNew = 7, Unconditional = 8, NewerBySize = 9, NewerByChecksum = 10,
              NewerByVersion = 11, AcceptedByCustom = 12;
}

using TNetUpdateStatusEvent = TEvent<void(TObject* Sender, const String& StatusStr, int StatusCode, int ErrCode)>;
using TFileProgressEvent = TEvent<void(TObject* Sender, const String& FileName, int Pos, int Size)>;
using TProgressCancelEvent = TEvent<void(TObject* Sender, bool& Cancel)>;
using TProgressEvent = TEvent<void(TObject* Sender, const String& Action)>;
using TFileDownloadedEvent = TEvent<void(TObject* Sender, const String& FileName)>;
using TFileVersionCheckEvent =
    TEvent<void(TObject* Sender, const String& NewVersion, const String& LocalVersion, bool& IsNew)>;
using TCustomValidateEvent = TEvent<void(TObject* Sender, const String& Msg, const String& Param, bool& Allow)>;
using TCustomProcessEvent = TEvent<void(TObject* Sender, const String& Msg, const String& Param)>;
using TGetFileListEvent = TEvent<void(TObject* Sender, TStringList* List)>;
using TBeforeFileDownloadEvent =
    TEvent<void(TObject* Sender, int FileIdx, const String& FileDescription, String& URL)>;
using TBeforeUrlToFileEvent = TEvent<void(void* hfile, const String& url, const String& tgt, bool& uncompress,
                                                 bool& handled, bool& success)>;
using TFileNameFromURLEvent = TEvent<void(TObject* Sender, const String& URL, String& FName)>;
using TConvertPrefixEvent = TEvent<void(TObject* Sender, String& Path)>;
using TSetAppParamsEvent = TEvent<void(TObject* Sender, String& AppParams)>;
using TDownloadedTextEvent = TEvent<void(TObject* Sender, TStrings* Text, int& Res)>;
using TAllowEvent = TEvent<void(TObject* Sender, bool& Allow)>;

// Where the last URL and the last update date are kept in the registry.
class TLastURLEntry : public TPersistent {
  VANTREL_CLASS(TLastURLEntry)
 public:
  bool Save() const { return FSave; }
  void SetSave(bool Value) { FSave = Value; }
  const String& Key() const { return FKey; }
  void SetKey(const String& Value) { FKey = Value; }
  const String& Section() const { return FSection; }
  void SetSection(const String& Value) { FSection = Value; }
  TLastURLReg RegRoot() const { return FRegRoot; }
  void SetRegRoot(TLastURLReg Value) { FRegRoot = Value; }
  void Assign(TPersistent* Source) override;

 private:
  bool FSave = false;
  String FKey;
  String FSection;
  TLastURLReg FRegRoot = TLastURLReg::lurLOCALUSER;
};

// The form-encoded report that an update posts to a server.
class TPostUpdateInfo : public TPersistent {
  VANTREL_CLASS(TPostUpdateInfo)
 public:
  const String& Server() const { return FServer; }
  void SetServer(const String& Value) { FServer = Value; }
  const String& Action() const { return FAction; }
  void SetAction(const String& Value) { FAction = Value; }
  const AnsiString& Data() const { return FData; }
  void SetData(const AnsiString& Value) { FData = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  // The server's answer to the last post.
  AnsiString PostResult;
  void Assign(TPersistent* Source) override;

 private:
  String FServer;
  String FAction;
  AnsiString FData;
  bool FEnabled = false;
};

// Supplies the patcher program (the "UTIL" resource of the program) and
// how it runs.
class TNetUpdateUtility : public TComponent {
  VANTREL_CLASS(TNetUpdateUtility)
 public:
  explicit TNetUpdateUtility(TComponent* AOwner) : TComponent(AOwner) {}
  bool ShowWindow() const { return FShowWindow; }
  void SetShowWindow(bool Value) { FShowWindow = Value; }
  bool ShowAnimation() const { return FShowAnimation; }
  void SetShowAnimation(bool Value) { FShowAnimation = Value; }
  const String& StatusCaption() const { return FStatusCaption; }
  void SetStatusCaption(const String& Value) { FStatusCaption = Value; }
  const String& StatusMessage() const { return FStatusMessage; }
  void SetStatusMessage(const String& Value) { FStatusMessage = Value; }

 private:
  bool FShowWindow = true;
  bool FShowAnimation = false;
  String FStatusCaption;
  String FStatusMessage;
};

// What a check on a worker thread shares with the component that started
// it: the component, while it lives (read and cleared on the GUI thread
// only), and the cancel request.
struct TUpdateCheckLink {
  TNetUpdate* Target = nullptr;
  std::atomic<bool> Cancel{false};
};

// What a threaded run (DoThreadUpdate) shares with its component: whether
// the GUI thread serves one of the run's calls now, and whether the
// component's freeing has begun. Once it has, the run's calls to the GUI
// thread run nothing and the worker touches nothing of the component again.
struct TThreadRunLink {
  std::atomic<bool> Serving{false};
  std::atomic<bool> Abandoned{false};
};

// Ends a threaded run's work on its worker once its component's freeing has
// begun (the component's memory may be gone): raised by the run's calls to
// the GUI thread, it passes every clean-up of the component's by. Not an
// Exception, so that no step takes it for a failure of its own.
class EUpdateAbandoned : public std::exception {
 public:
  const char* what() const noexcept override { return "the update component was freed"; }
};

class TNetUpdate : public TComponent {
  VANTREL_CLASS(TNetUpdate)
 public:
  explicit TNetUpdate(TComponent* AOwner);

  // --- Connection and transfer
  const String& URL() const { return FURL; }
  void SetURL(const String& Value) { FURL = Value; }
  TNetUpdateType UpdateType() const { return FUpdateType; }
  void SetUpdateType(TNetUpdateType Value) { FUpdateType = Value; }
  TNetUpdateConnect UpdateConnect() const { return FUpdateConnect; }
  void SetUpdateConnect(TNetUpdateConnect Value) { FUpdateConnect = Value; }
  const String& Agent() const { return FAgent; }
  void SetAgent(const String& Value) { FAgent = Value; }
  const String& Proxy() const { return FProxy; }
  void SetProxy(const String& Value) { FProxy = Value; }
  const String& ProxyUserID() const { return FProxyUserID; }
  void SetProxyUserID(const String& Value) { FProxyUserID = Value; }
  const String& ProxyPassword() const { return FProxyPassword; }
  void SetProxyPassword(const String& Value) { FProxyPassword = Value; }
  const String& Host() const { return FHost; }
  void SetHost(const String& Value) { FHost = Value; }
  int Port() const { return FPort; }
  void SetPort(int Value) { FPort = Value; }
  const String& FTPDirectory() const { return FFTPDirectory; }
  void SetFTPDirectory(const String& Value) { FFTPDirectory = Value; }
  bool FTPPassive() const { return FFTPPassive; }
  void SetFTPPassive(bool Value) { FFTPPassive = Value; }
  const String& UserID() const { return FUserID; }
  void SetUserID(const String& Value) { FUserID = Value; }
  const String& Password() const { return FPassword; }
  void SetPassword(const String& Value) { FPassword = Value; }
  TNetUpdateAuthentication Authenticate() const { return FAuthenticate; }
  void SetAuthenticate(TNetUpdateAuthentication Value) { FAuthenticate = Value; }
  bool HTTPKeepAliveAuthentication() const { return FHTTPKeepAliveAuthentication; }
  void SetHTTPKeepAliveAuthentication(bool Value) { FHTTPKeepAliveAuthentication = Value; }
  bool ExistingConnection() const { return FExistingConnection; }
  void SetExistingConnection(bool Value) { FExistingConnection = Value; }
  TNetUpdateCertCheck CertCheck() const { return FCertCheck; }
  void SetCertCheck(TNetUpdateCertCheck Value) { FCertCheck = Value; }
  int TimeOut() const { return FTimeOut; }
  void SetTimeOut(int Value) { FTimeOut = Value; }
  int ReceiveTimeOut() const { return FReceiveTimeOut; }
  void SetReceiveTimeOut(int Value) { FReceiveTimeOut = Value; }
  bool HideURLInLogFile() const { return FHideURLInLogFile; }
  void SetHideURLInLogFile(bool Value) { FHideURLInLogFile = Value; }
  TLastURLEntry* LastURLEntry() { return FLastURLEntry; }
  void SetLastURLEntry(TLastURLEntry* Value) { FLastURLEntry->Assign(Value); }
  TPostUpdateInfo* PostUpdateInfo() { return FPostUpdateInfo; }
  void SetPostUpdateInfo(TPostUpdateInfo* Value) { FPostUpdateInfo->Assign(Value); }

  // --- Version check and files
  TNetUpdateVersionCheck VersionCheck() const { return FVersionCheck; }
  void SetVersionCheck(TNetUpdateVersionCheck Value) { FVersionCheck = Value; }
  bool UseCRC32() const { return FUseCRC32; }
  void SetUseCRC32(bool Value) { FUseCRC32 = Value; }
  bool ForceUpdate() const { return FForceUpdate; }
  void SetForceUpdate(bool Value) { FForceUpdate = Value; }
  bool SignatureCheck() const { return FSignatureCheck; }
  void SetSignatureCheck(bool Value) { FSignatureCheck = Value; }
  const String& Signature() const { return FSignature; }
  void SetSignature(const String& Value) { FSignature = Value; }
  const String& DateFormat() const { return FDateFormat; }
  void SetDateFormat(const String& Value) { FDateFormat = Value; }
  wchar_t DateSeparator() const { return FDateSeparator; }
  void SetDateSeparator(wchar_t Value) { FDateSeparator = Value; }
  const String& TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(const String& Value) { FTimeFormat = Value; }
  wchar_t TimeSeparator() const { return FTimeSeparator; }
  void SetTimeSeparator(wchar_t Value) { FTimeSeparator = Value; }
  const String& LanguageID() const { return FLanguageID; }
  void SetLanguageID(const String& Value) { FLanguageID = Value; }
  TNetUpdateUpdate UpdateUpdate() const { return FUpdateUpdate; }
  void SetUpdateUpdate(TNetUpdateUpdate Value) { FUpdateUpdate = Value; }
  bool ExtractCAB() const { return FExtractCAB; }
  void SetExtractCAB(bool Value) { FExtractCAB = Value; }
  bool ApplyPatch() const { return FApplyPatch; }
  void SetApplyPatch(bool Value) { FApplyPatch = Value; }
  bool KeepIntermediateFiles() const { return FKeepIntermediateFiles; }
  void SetKeepIntermediateFiles(bool Value) { FKeepIntermediateFiles = Value; }
  bool UseWinTempDir() const { return FUseWinTempDir; }
  void SetUseWinTempDir(bool Value) { FUseWinTempDir = Value; }
  const String& TempDirectory() const { return FTempDirectory; }
  void SetTempDirectory(const String& Value) { FTempDirectory = Value; }
  bool ShowDownloadProgress() const { return FShowDownloadProgress; }
  void SetShowDownloadProgress(bool Value) { FShowDownloadProgress = Value; }
  TNetUpdateUtility* Utility() const { return FUtility; }
  void SetUtility(TNetUpdateUtility* Value);

  // --- Restart and logging
  bool AutoRestart() const { return FAutoRestart; }
  void SetAutoRestart(bool Value) { FAutoRestart = Value; }
  bool Logging() const { return FLogging; }
  void SetLogging(bool Value) { FLogging = Value; }
  const String& LogFileName() const { return FLogFileName; }
  // Also the process-wide name that the log writer and the hand-over use.
  void SetLogFileName(const String& Value);
  // Always "2.4.2.0"; assigning has no effect.
  String Version() const;
  void SetVersion(const String&) {}

  // --- Results of the last run
  const String& ControlFileName() const { return FControlFileName; }
  TDateTime NewVersionDate() const { return FNewVersionDate; }
  TDateTime CurVersionDate() const { return FCurVersionDate; }
  const String& NewVersionInfo() const { return FNewVersionInfo; }
  const String& CurVersionInfo() const { return FCurVersionInfo; }
  const String& UpdateDescription() const { return FUpdateDescription; }
  TFileList* FileList() { return FFileList; }
  bool Cancelled() const { return FCancelled; }
  bool InProgress() const { return FInProgress; }
  bool AppNeedsRestart() const { return FAppUpdate && !FCancelled && FCompDownloaded; }
  bool AppSilentRestart() const { return FSilentRestart; }
  void* HintConnect() const { return FTransfer; }
  bool UACEnabled() const { return true; }

  // --- Events
  TNetUpdateStatusEvent OnStatus;
  TFileProgressEvent OnFileProgress;
  TProgressCancelEvent OnProgressCancel;
  TProgressEvent OnProgress;
  TFileDownloadedEvent OnFileDownloaded;
  TFileVersionCheckEvent OnFileVersionCheck;
  TCustomValidateEvent OnCustomValidate;
  TCustomProcessEvent OnCustomProcess;
  TGetFileListEvent OnGetFileList;
  TBeforeFileDownloadEvent OnBeforeFileDownload;
  TBeforeUrlToFileEvent OnBeforeUrlToFile;
  TFileNameFromURLEvent OnFileNameFromURL;
  TConvertPrefixEvent OnConvertPrefix;
  TSetAppParamsEvent OnSetAppParams;
  TSetAppParamsEvent OnSetAppParamBefore;
  TSetAppParamsEvent OnSetAppParamAfter;
  TDownloadedTextEvent OnDownloadedWhatsNew;
  TDownloadedTextEvent OnDownloadedEULA;
  TAllowEvent OnBeforePost;
  TAllowEvent OnProcessPostResult;
  TAllowEvent OnAppRestart;
  TNotifyEvent OnAppDoClose;
  TNotifyEvent OnSuccess;
  TNotifyEvent OnThreadUpdateDone;

  // --- The runs
  // Check only: true when a newer version (or, for an unconditional control
  // file, at least one file to update) is offered.
  VANTREL_OWN_FRAME bool NewVersionAvailable(bool InitPath);
  // The same check on a worker thread of its own, so that a slow or silent
  // server holds no window: Done runs on the GUI thread with the answer,
  // once the results (NewVersionInfo and the rest) are in. The check runs
  // silently (no message box). Freeing the component meanwhile abandons the
  // check: Done never runs and the worker touches nothing of it again.
  void CheckNewVersionInThread(bool InitPath, std::function<void(bool Available)> Done);
  // Whether a check started by CheckNewVersionInThread is still running.
  bool CheckRunning() const { return static_cast<bool>(FCheckLink); }
  // The what's-new text of an available update; the caller owns the list
  // (nullptr for an RTF text or when none came).
  VANTREL_OWN_FRAME TStringList* NewWhatsNew(bool ShowDialog);
  void DoUpdate() { DoUpdate(true); }
  void DoUpdate(bool InitPath);
  // The full run on a worker thread; its prompts, dialogs and events reach
  // the user on the GUI thread. A destroyed component starts none.
  void DoThreadUpdate() { DoThreadUpdate(true); }
  void DoThreadUpdate(bool InitPath);
  // Transfers stop at their next block.
  void Cancel() { FCancelled = true; }

  // --- Status and log
  virtual void DoStatus(int Id, const String& Text, int StatusCode, int ErrCode);
  // Appends S to the log as a raw line, also while Logging is off.
  void AddToLog(const String& S);
  // Reports the calling thread's last error (status 976).
  void Error();

  // --- Connection and transfers
  VANTREL_OWN_FRAME virtual int StartConnection();
  VANTREL_OWN_FRAME virtual int StopConnection();
  VANTREL_OWN_FRAME virtual int FTPConnect();
  VANTREL_OWN_FRAME bool URLGetFile(void* hfile, const String& url, const String& tgt, bool uncompress);
  VANTREL_OWN_FRAME String URLtoFile(const String& url);
  static String URLToDomain(const String& url);
  static String MakeProxyUrl(const String& url, const String& proxyuser, const String& proxypwd);
  static String EncodeBase64(const String& s);
  // The length of an HTTP Content-Length text: decimal digits (blanks
  // around them allowed) whose value fits 63 bits; false for anything
  // else.
  static bool ContentLength(const String& Text, int64_t& Length);
  bool Connected();
  int ConnectionType();
  void HangUp();
  void DoPostUpdateInfo();
  // The download and hand-over folder: the system's temp folder when
  // UseWinTempDir, else TempDirectory; with a trailing backslash.
  String WinTempDir();

  // --- Control file
  VANTREL_OWN_FRAME virtual String GetControlFileURL();
  VANTREL_OWN_FRAME virtual int GetControlFile();
  VANTREL_OWN_FRAME virtual int GetFileDetails();
  VANTREL_OWN_FRAME virtual int HandleActions();
  VANTREL_OWN_FRAME int UpdateActions();
  VANTREL_OWN_FRAME virtual TStringList* GetWhatsNew();
  VANTREL_OWN_FRAME virtual TMemoryStream* GetWhatsNewStream();
  VANTREL_OWN_FRAME virtual TStringList* GetEULA();
  VANTREL_OWN_FRAME virtual TMemoryStream* GetEULAStream();
  virtual void ConvertPrefix(const String& prefix, String& s);
  VANTREL_OWN_FRAME String ExpandPrefixes(const String& Path);
  String URLGet();
  void URLPut(const String& url);
  TDateTime UpdateDateGet();
  void UpdateDatePut(TDateTime dt);
  TDateTime StrToUpdateDate(const String& date, const String& time);

  // --- Version check
  VANTREL_OWN_FRAME virtual int DoVersionCheck();
  VANTREL_OWN_FRAME virtual bool CompareVersions(String& NewVersion, String& LocalVersion, int NewSize, int NewChecksum);
  VANTREL_OWN_FRAME virtual int ProcessFileDetails();

  // --- Installation and restart
  VANTREL_OWN_FRAME virtual int GetFileUpdates();
  virtual void DoRestart();
  virtual void ExtractUpdater();
  virtual void ExtractPatcher();
  String LZExpandFile(const String& name);
  VANTREL_OWN_FRAME bool ExecAndWait(const String& command, bool ShowWindow, bool ShowAnimation, const String& Caption,
                   const String& Message);
  // The updater's command line (the hand-over of DoRestart). It names the
  // application components that the last download loop brought, in the
  // order of appcomps, and no others: a component of an earlier run that
  // still lies in the download folder is never handed over.
  String UpdaterCommandLine();
  // Whether the last DoRestart was allowed but could not start the updater;
  // the downloaded components are then removed and the application keeps
  // running.
  bool HandOverFailed() const { return FHandOverFailed; }

  // --- Dialogs
  VANTREL_OWN_FRAME virtual int WhatsNewDialog(TMemoryStream* ms);
  VANTREL_OWN_FRAME virtual int EULADialog(TMemoryStream* stream);
  void ShowHTMLDialog(const String& s);

  // --- System
  virtual String GetOSVersion();
  virtual String GetIEVersion();
  virtual String GetIDE();
  virtual String GetInstalledIDEs();

  virtual void DoFileProgress(const String& FileName, int Pos, int Size);
  virtual void DoProgressCancel(bool& Cancel);
  virtual void DoSetAppParamBefore(String& AppParams);
  virtual void DoSetAppParamAfter(String& AppParams);
  virtual void CustomProcess(const String& fn);

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // The application's name, parameters and components of the control file.
  const String& AppName() const { return FAppName; }
  const String& AppParams() const { return FAppParams; }
  const String& AppComps() const { return FAppComps; }

 protected:
  void Destroy() override;

  // Runs Call on the GUI thread (at once when already there) and waits.
  // From a threaded run's worker the call runs as a frame of this component
  // (InOwnFrame); once a handler freed the component (or its freeing began
  // elsewhere) the call and every later one run nothing, and
  // EUpdateAbandoned is raised on the worker.
  VANTREL_OWN_FRAME void OnGui(const std::function<void()>& Call);
  // Whether this is the GUI thread (or no GUI thread is known).
  static bool OnGuiThread();
  // Runs Step, the body of a method that runs handlers or a nested loop
  // (every public step of the update), as a frame of this component on the
  // GUI thread (InOwnFrame): when a handler frees the component, its owner
  // or a parent, Step ends at the next resume point and Gone is answered,
  // nothing of the component touched. On a threaded run's worker Step runs
  // as it is (its handlers run in the frames of OnGui).
  template <class R, class F>
  VANTREL_OWN_FRAME R RunStep(R Gone, F&& Step) {
    if (!OnGuiThread()) return Step();
    std::optional<R> result;
    const bool lives = InOwnFrame(this, [&] { result.emplace(Step()); });
    dispatch_frames::Resume();
    if (!lives || !result) return Gone;
    return std::move(*result);
  }
  template <class F>
  void RunStep(F&& Step) {
    if (!OnGuiThread()) {
      Step();
      return;
    }
    InOwnFrame(this, std::forward<F>(Step));
    dispatch_frames::Resume();
  }
  // Runs Action, then Finish (a connection closed, a window freed) on every
  // way out while this component lives: on the GUI thread while no handler
  // freed it (WithFinish), on a threaded run's worker while the run was not
  // abandoned.
  template <class A, class F>
  void WithRunFinish(A&& Action, F&& Finish) {
    if (OnGuiThread()) {
      WithFinish(this, std::forward<A>(Action), std::forward<F>(Finish));
      return;
    }
    // Read while the component lives; after an abandon only this copy is.
    std::shared_ptr<TThreadRunLink> link = FRunLink;
    WithFinishWhile([&link] { return !link || !link->Abandoned; }, std::forward<A>(Action),
                    std::forward<F>(Finish));
  }
  // A modal message box on the GUI thread through the application's seam.
  VANTREL_OWN_FRAME int AskUser(const String& Text, UINT Flags);
  // The control file as read now ("" before one was fetched).
  std::unique_ptr<TMemIniFile> ControlFile();
  // Whether Path may be written to; otherwise reports it (status 980) and
  // answers false. Source is the path as the control file gave it (its
  // prefixes not expanded): a path that begins with a prefix may lead only
  // below the folder that prefix names (update/common/UpdatePaths.h,
  // InstallPathAllowed). Any other path, and one that no longer is the
  // expansion of its Source, must lie in the application folder or the
  // download folder.
  bool CheckTargetPath(const String& Path, const String& Source = String());
  // ExpandPrefixes, giving also the path that OnConvertPrefix made of Path
  // (the Source of CheckTargetPath).
  VANTREL_OWN_FRAME String ExpandInstallPath(const String& Path, String& Source);
  // ConvertPrefix as a function.
  std::function<String(const String& Prefix)> PrefixConverter();
  void ProcessMessagesIfGui();

 private:
  friend class TInetThread;
  friend class TUpdateCheckThread;
  // The bodies of the runs, on the thread that runs them (DoUpdate,
  // NewVersionAvailable and NewWhatsNew run them as frames).
  VANTREL_FRAME_ONLY void RunUpdate(bool InitPath);
  // The part of a run over an open connection; true when it went on to the
  // files (Processed and Updates tell how that went).
  VANTREL_FRAME_ONLY bool RunConnected(int& Processed, int& Updates);
  VANTREL_FRAME_ONLY bool RunCheck(bool InitPath);
  VANTREL_FRAME_ONLY std::unique_ptr<TStringList> RunWhatsNew(bool ShowDialog);
  // StartConnection after the leftovers went.
  int OpenConnection();
  // Error's report of a system error code.
  VANTREL_OWN_FRAME void ReportError(DWORD code);
  void ThreadDone();
  // Closes the transfer and the session without reports (the component is
  // going).
  void CloseHandlesSilently();
  // Copies the settings (not the events or results) of Source.
  void AssignSettings(TNetUpdate* Source);
  VANTREL_FRAME_ONLY bool LocalCopy(const String& Source, const String& Target);
  // A request of a transfer over the session: its handles.
  struct TInetRequest;
  // The part of URLGetFile over the session (HTTP, HTTPS, FTP): url into
  // tgt under name, the request's handles kept in Request.
  VANTREL_FRAME_ONLY bool FetchUrl(TInetRequest& Request, void* hfile, const String& url, const String& tgt, const String& name,
                bool uncompress);
  bool ReplaceTarget(const String& TempName, const String& Target, bool LogFailures);
  // Expands a downloaded file (LZ) or unpacks it (a cabinet, into Folder);
  // false, reported, when that fails.
  bool ExpandDownloaded(const String& Target, const String& Folder, bool AnywhereCab);
  // Downloads Url into the download folder and reads it with Loader (the
  // file is deleted afterwards); nullptr when that fails. A part of the
  // steps that fetch the texts, inside their RunStep.
  template <class T>
  VANTREL_FRAME_ONLY T* FetchText(const String& Url, T* (*Loader)(const String& File));
  // Whether File, arrived from Url, has the size and checksum that the
  // control file lists for the file being downloaded (FListedSize,
  // FListedChecksum; each only when listed); otherwise reports it (982).
  VANTREL_FRAME_ONLY bool MatchesListedFigures(const String& File, const String& Url);
  // The names of appcomps, blank-separated, as the control file gives them.
  std::vector<String> AppCompEntries() const;
  // The entries of appcomps whose files the last download loop brought.
  std::vector<String> HandedOverComps() const;
  bool IsAppComponent(const String& Name) const;
  // Deletes the components that the last download loop brought from the
  // download folder (no hand-over will take them) and forgets them.
  void DropRunComponents();
  // Whether a listed file is put in place as it came (not expanded,
  // unpacked, applied as a patch or run), so that its listed size and
  // checksum are those of the download itself.
  bool PlacedAsDownloaded(TFileDescription* f, const String& Name) const;
  // Puts a downloaded file (Name in Folder) in place by its kind: moved to
  // its target folder, expanded, unpacked or applied as a patch. False,
  // with the failure reported, when it could not be; nothing of what it
  // would replace is left in part.
  VANTREL_FRAME_ONLY bool InstallFile(TFileDescription* f, const String& Folder, const String& Name);
  VANTREL_OWN_FRAME void RunProgram(const String& Program, const String& Params);
  // Shows or hides the download's progress window, while there is one.
  VANTREL_OWN_FRAME void ShowProgress(bool Show);
  // Where the patcher is written and run from.
  String PatcherPath();
  String ReadControlText(const String& Section, const String& Key, const String& Default);

  String FURL;
  TNetUpdateType FUpdateType = TNetUpdateType::httpUpdate;
  TNetUpdateConnect FUpdateConnect = TNetUpdateConnect::wucNoConnect;
  String FAgent = L"TNetUpdate";
  String FProxy, FProxyUserID, FProxyPassword;
  String FHost;
  int FPort = 21;
  String FFTPDirectory;
  bool FFTPPassive = false;
  String FUserID, FPassword;
  TNetUpdateAuthentication FAuthenticate = TNetUpdateAuthentication::waNever;
  bool FHTTPKeepAliveAuthentication = false;
  bool FExistingConnection = false;
  TNetUpdateCertCheck FCertCheck = TNetUpdateCertCheck::ccEnable;
  int FTimeOut = 0, FReceiveTimeOut = 0;
  bool FHideURLInLogFile = false;
  TOwned<TLastURLEntry> FLastURLEntry;
  TOwned<TPostUpdateInfo> FPostUpdateInfo;
  TNetUpdateVersionCheck FVersionCheck = TNetUpdateVersionCheck::vcUpdateOnly;
  bool FUseCRC32 = false, FForceUpdate = false, FSignatureCheck = false;
  String FSignature = L"NetUpdate";
  String FDateFormat = L"dd/mm/yyyy";
  wchar_t FDateSeparator = L'/';
  String FTimeFormat = L"hh:nn";
  wchar_t FTimeSeparator = L':';
  String FLanguageID;
  TNetUpdateUpdate FUpdateUpdate = TNetUpdateUpdate::wuuPromptOnce;
  bool FExtractCAB = false, FApplyPatch = false, FKeepIntermediateFiles = false;
  bool FUseWinTempDir = true;
  String FTempDirectory = L".";
  bool FShowDownloadProgress = false;
  TNetUpdateUtility* FUtility = nullptr;
  bool FAutoRestart = true;
  bool FLogging = false;
  String FLogFileName = L"WUPDATE.LOG";

  String FControlFileName;
  TDateTime FNewVersionDate = 0, FCurVersionDate = 0;
  String FNewVersionInfo, FCurVersionInfo, FUpdateDescription;
  TOwned<TFileList> FFileList;
  std::atomic<bool> FCancelled{false};
  bool FInProgress = false;

  void* FSession = nullptr;
  void* FTransfer = nullptr;
  bool FDialled = false;
  bool FFTPDirChanged = false;
  String FAppName, FAppParams, FAppComps;
  bool FAppUpdate = false;
  bool FCompDownloaded = false;
  // The file names of the application components that the last download
  // loop brought.
  std::vector<String> FRunComps;
  bool FHandOverFailed = false;
  // What the control file lists for the file being downloaded: its size
  // (0: none) and checksum (-1: none).
  int FListedSize = 0;
  int FListedChecksum = -1;
  bool FSilentRestart = false;
  bool FSaveDate = false;
  std::atomic<bool> FThreaded{false};
  TProgressForm* FProgressForm = nullptr;
  String FDateCheckFile;
  // The threaded run, while it lasts: a duplicate of its handle, and what
  // the run shares with this component.
  HANDLE FThreadHandle = nullptr;
  std::shared_ptr<TThreadRunLink> FRunLink;
  // The check on a worker thread, while it lasts.
  std::shared_ptr<TUpdateCheckLink> FCheckLink;
  // Set on the worker copy of a threaded check.
  std::shared_ptr<TUpdateCheckLink> FOwnerLink;
};

// The process-wide log file name (set through TNetUpdate::SetLogFileName).
String UpdateLogFileName();
void SetUpdateLogFileName(const String& Name);
