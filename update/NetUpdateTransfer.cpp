// Transfers of the update: the Internet session, FTP connections, bringing
// one URL (HTTP, HTTPS, FTP or a local path) into a folder through a temp
// file, and the POST of update information.

#include <algorithm>
#include <vector>

#include "base/FileUtils.h"
#include "base/Forms.h"
#include "update/NetUpdate.h"
// After the platform headers that the component brings.
#include <wininet.h>
#include "update/UpdateDialogs.h"
#include "update/UpdateStatus.h"
#include "update/VersionCheck.h"
#include "update/common/Cabinet.h"
#include "update/common/FileReplace.h"
#include "update/common/Leftovers.h"
#include "update/common/LzExpand.h"
#include "update/common/UpdatePaths.h"
#include "update/common/UserProfile.h"

using namespace UpdateStatus;

namespace {

// Reload, no cache write, no-cache pragma.
constexpr DWORD kRequestFlags = 0x84000100;
constexpr DWORD kIgnoreCertFlags = 0x3100;
// Bytes asked of each read. Large reads keep the transfer close to the
// platform's own speed; progress and the message pump follow each block.
constexpr DWORD kReadBlock = 64 * 1024;
constexpr DWORD kCopyBlock = 32768;
// Fewer bytes waiting than this, or a block that took longer than this,
// mark a server that sends slowly.
constexpr DWORD kSlowServerBytes = 4096;
constexpr ULONGLONG kSlowReadMs = 50;

HINTERNET H(void* p) { return static_cast<HINTERNET>(p); }

FARPROC WininetFunction(const char* Name) {
  HMODULE lib = LoadLibraryW(L"wininet.dll");
  return lib ? GetProcAddress(lib, Name) : nullptr;
}

bool ConnectedState(DWORD& Flags) {
  using Fn = BOOL(WINAPI*)(LPDWORD, DWORD);
  auto fn = reinterpret_cast<Fn>(WininetFunction("InternetGetConnectedState"));
  Flags = 0;
  if (!fn) return true;
  return fn(&Flags, 0) != 0;
}

bool Autodial(DWORD Mode) {
  using Fn = BOOL(WINAPI*)(DWORD, HWND);
  auto fn = reinterpret_cast<Fn>(WininetFunction("InternetAutodial"));
  return !fn || fn(Mode, nullptr) != 0;
}

void AutodialHangup() {
  using Fn = BOOL(WINAPI*)(DWORD);
  if (auto fn = reinterpret_cast<Fn>(WininetFunction("InternetAutodialHangup"))) fn(0);
}

String UpperText(const String& s) { return UpperCase(s); }

// The parts of an http or https URL that a request needs.
struct TUrlParts {
  bool Secure = false;
  String Host, User, Password, Object;
  INTERNET_PORT Port = INTERNET_DEFAULT_HTTP_PORT;
};

// False for a URL that is not http or https, or does not parse.
bool CrackUrl(const String& Url, TUrlParts& Parts) {
  URL_COMPONENTSW uc{};
  uc.dwStructSize = sizeof uc;
  const DWORD n = static_cast<DWORD>(Url.size() + 2);
  std::vector<wchar_t> host(n), user(n), password(n), path(n), extra(n);
  uc.lpszHostName = host.data();
  uc.dwHostNameLength = n;
  uc.lpszUserName = user.data();
  uc.dwUserNameLength = n;
  uc.lpszPassword = password.data();
  uc.dwPasswordLength = n;
  uc.lpszUrlPath = path.data();
  uc.dwUrlPathLength = n;
  uc.lpszExtraInfo = extra.data();
  uc.dwExtraInfoLength = n;
  if (!InternetCrackUrlW(Url.c_str(), 0, 0, &uc)) return false;
  if (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS) return false;
  Parts.Secure = uc.nScheme == INTERNET_SCHEME_HTTPS;
  Parts.Host = host.data();
  Parts.User = user.data();
  Parts.Password = password.data();
  Parts.Port = uc.nPort;
  Parts.Object = String(path.data()) + extra.data();
  if (Parts.Object.empty() || Parts.Object[0] != L'/') Parts.Object = L"/" + Parts.Object;
  return true;
}

// Closes a handle keeping the caller's last error.
void CloseKeepingError(HINTERNET Handle) {
  DWORD error = GetLastError();
  InternetCloseHandle(Handle);
  SetLastError(error);
}

// A GET of Url, sent. It asks for HTTP/1.0, so that a server sends the
// body with its length or to the end of the connection, never in chunks:
// the system does not tell a chunked body that lost its last chunk from a
// whole one. With Relaxed (HTTPS whose certificate checks the settings
// disable) its security flags are set before it is sent. Any other URL (an
// ftp one, say) is opened by the system as it stands. Connection receives
// the handle to close after the request; nullptr (the last error set) when
// no answer came.
HINTERNET OpenRequest(TNetUpdate* Update, HINTERNET Session, const String& Url, const String& Headers, DWORD Flags,
                      bool Relaxed, HINTERNET& Connection) {
  Connection = nullptr;
  TUrlParts url;
  if (!CrackUrl(Url, url))
    return InternetOpenUrlW(Session, Url.c_str(), Headers.empty() ? nullptr : Headers.c_str(),
                            static_cast<DWORD>(Headers.size()), Flags, 0);
  Connection = InternetConnectW(Session, url.Host.c_str(), url.Port, url.User.empty() ? nullptr : url.User.c_str(),
                                url.Password.empty() ? nullptr : url.Password.c_str(), INTERNET_SERVICE_HTTP,
                                Flags & INTERNET_FLAG_EXISTING_CONNECT, 0);
  if (!Connection) return nullptr;
  HINTERNET request = HttpOpenRequestW(Connection, L"GET", url.Object.c_str(), L"HTTP/1.0", nullptr, nullptr,
                                       Flags | (url.Secure ? INTERNET_FLAG_SECURE : 0), 0);
  if (!request) return nullptr;
  if (Relaxed && url.Secure) {
    DWORD security = 0, length = sizeof security;
    InternetQueryOptionW(request, INTERNET_OPTION_SECURITY_FLAGS, &security, &length);
    // Also a revocation state that cannot be learnt: nothing is checked.
    security |= kIgnoreCertFlags | SECURITY_FLAG_IGNORE_REVOCATION;
    if (!InternetSetOptionW(request, INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof security)) Update->Error();
  }
  if (!HttpSendRequestW(request, Headers.empty() ? nullptr : Headers.c_str(), static_cast<DWORD>(Headers.size()),
                        nullptr, 0)) {
    CloseKeepingError(request);
    return nullptr;
  }
  return request;
}

// A header of an answer as text, however long; "" when it has none.
String HeaderText(HINTERNET Request, DWORD Query) {
  std::vector<wchar_t> buf(256);
  DWORD length = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
  if (!HttpQueryInfoW(Request, Query, buf.data(), &length, nullptr)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return String();
    buf.assign(length / sizeof(wchar_t) + 2, 0);
    length = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
    if (!HttpQueryInfoW(Request, Query, buf.data(), &length, nullptr)) return String();
  }
  return String(buf.data(), length / sizeof(wchar_t));
}

}  // namespace

// A request handle and, for a request made by hand, its connection: both
// lie under the component's session.
struct TNetUpdate::TInetRequest {
  HINTERNET Handle = nullptr;
  HINTERNET Connection = nullptr;
  void Close() {
    if (Handle) CloseKeepingError(Handle);
    if (Connection) CloseKeepingError(Connection);
    Handle = Connection = nullptr;
  }
};

namespace {

// A file handle of a transfer, owned: closed on every way out (a failure,
// a handler that raises or frees the component, a threaded run that the
// component's freeing abandons), or sooner by Close.
class TOwnedHandle {
 public:
  explicit TOwnedHandle(HANDLE Handle = INVALID_HANDLE_VALUE) : FHandle(Handle) {}
  ~TOwnedHandle() { Close(); }
  TOwnedHandle(const TOwnedHandle&) = delete;
  TOwnedHandle& operator=(const TOwnedHandle&) = delete;
  HANDLE Get() const { return FHandle; }
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  void Close() { Reset(INVALID_HANDLE_VALUE); }
  void Reset(HANDLE Handle) {
    if (Valid()) CloseHandle(FHandle);
    FHandle = Handle;
  }

 private:
  HANDLE FHandle;
};

// The temp file a transfer writes in the download folder (a new "WUP"
// name), open for writing and owned until it is handed on: on every way
// out its handle closes, and a file that was not handed on is deleted, so
// that no part of a download stays behind.
class TTransferFile {
 public:
  explicit TTransferFile(const String& Folder) {
    wchar_t name[MAX_PATH + 1] = L"";
    if (!GetTempFileNameW(Folder.c_str(), L"WUPD", 0, name)) return;
    FName = name;
    FFile.Reset(CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  ~TTransferFile() { Discard(); }
  TTransferFile(const TTransferFile&) = delete;
  TTransferFile& operator=(const TTransferFile&) = delete;
  // Whether the file was made and is open for writing.
  bool Open() const { return FFile.Valid(); }
  HANDLE Handle() const { return FFile.Get(); }
  const String& Name() const { return FName; }
  void Close() { FFile.Close(); }
  // Closes and deletes the file now; false when it stays.
  bool Discard() {
    Close();
    if (FName.empty()) return true;
    bool gone = DeleteFileW(FName.c_str()) || !FileExists(FName);
    FName.clear();
    return gone;
  }
  // The file is closed and handed on (to the replacement, which renames it
  // over its target or deletes it): it is no longer deleted here.
  void HandOn() {
    Close();
    FName.clear();
  }

 private:
  String FName;
  TOwnedHandle FFile;
};

}  // namespace

// ---------------------------------------------------------------------------
// Session

bool TNetUpdate::Connected() {
  DWORD flags = 0;
  return Pos(L"127.0.0.1", FURL) > 0 || ConnectedState(flags);
}

int TNetUpdate::ConnectionType() {
  using Fn = BOOL(WINAPI*)(LPDWORD, DWORD);
  auto fn = reinterpret_cast<Fn>(WininetFunction("InternetGetConnectedState"));
  DWORD flags = 0;
  if (!fn || !fn(&flags, 0)) return -1;
  return static_cast<int>(flags);
}

void TNetUpdate::HangUp() {
  if (Connected()) AutodialHangup();
}

int TNetUpdate::StartConnection() {
  // Old files that an earlier run put aside while a program still ran from
  // them go now, before every check and run (DoUpdate and the wizard alike),
  // whatever the connection does: those in the application's folder, the
  // download folder or the folders that a cabinet may fill ({DOC}, {LAD},
  // {APPDATA}), or below them. The folders are fixed only when the list
  // names a file. The user can point the Documents and local application
  // data folders and the system's temp folder anywhere, and the program
  // may run with administrator rights (the updater starts it so): then
  // they count only inside the user's profile, and the common application
  // data folder, a folder of all users, never (TrustedUserFolders).
  RemoveLeftovers([this] {
    std::vector<String> own{ExeFolder()};
    std::vector<String> user{UserFolder(TUserFolder::ufDocuments), UserFolder(TUserFolder::ufLocalAppData),
                             UserFolder(TUserFolder::ufCommonAppData)};
    // The download folder: the system's temp folder, or the program's own.
    (FUseWinTempDir ? user : own).push_back(WinTempDir());
    std::vector<TGuardedFolder> folders = GuardedFolders(own);
    for (const TGuardedFolder& f : TrustedUserFolders(user)) folders.push_back(f);
    return folders;
  });
  FSession = nullptr;
  FTransfer = nullptr;
  return RunStep(1, [&] { return OpenConnection(); });
}

int TNetUpdate::OpenConnection() {
  if (FUpdateType == TNetUpdateType::fileUpdate) return 0;
  DoStatus(CheckingConnection, L"", 3, 0);
  if (FUpdateConnect == TNetUpdateConnect::wucNone) return 0;
  bool connected = Connected();
  if (!connected && FUpdateConnect == TNetUpdateConnect::wucNoConnect) return 1;
  if (!connected && (FUpdateConnect == TNetUpdateConnect::wucConnectPrompt ||
                     FUpdateConnect == TNetUpdateConnect::wucConnectPromptHangup)) {
    DoStatus(PromptConnection, L"", 3, 0);
    if (!Autodial(INTERNET_AUTODIAL_FORCE_ONLINE)) {
      DoStatus(DialupFailed, L"", 3, 0);
      return 3;
    }
    FDialled = true;
    connected = true;
  }
  if (!connected && (FUpdateConnect == TNetUpdateConnect::wucConnectSilent ||
                     FUpdateConnect == TNetUpdateConnect::wucConnectSilentHangup)) {
    DoStatus(OpeningConnection, L"", 3, 0);
    if (!Autodial(INTERNET_AUTODIAL_FORCE_UNATTENDED)) {
      DoStatus(DialupFailed, L"", 3, 0);
      return 3;
    }
    FDialled = true;
  }
  DoStatus(FoundConnection, L"", 3, 0);
  HINTERNET session = InternetOpenW(FAgent.c_str(), FProxy.empty() ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_PROXY,
                                    FProxy.empty() ? nullptr : FProxy.c_str(), nullptr, 0);
  if (!session) {
    Error();
    DoStatus(CannotOpenConnection, L"", 1, 0);
    return 2;
  }
  FSession = session;
  if (FTimeOut > 0) {
    DWORD v = static_cast<DWORD>(FTimeOut);
    InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &v, sizeof v);
  }
  if (FReceiveTimeOut > 0) {
    DWORD v = static_cast<DWORD>(FReceiveTimeOut);
    InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &v, sizeof v);
  }
  if (FCertCheck == TNetUpdateCertCheck::ccDisable) {
    DWORD v = kIgnoreCertFlags;
    InternetSetOptionW(session, INTERNET_OPTION_SECURITY_FLAGS, &v, sizeof v);
  }
  if (FUpdateType == TNetUpdateType::httpUpdate) FTransfer = session;
  FInProgress = true;
  return 0;
}

int TNetUpdate::FTPConnect() {
  return RunStep(-1, [&] {
    FFTPDirChanged = false;
    DoStatus(ConnectHost, FHost, 3, 0);
    bool login = !FUserID.empty() && !FPassword.empty();
    HINTERNET h = FSession ? InternetConnectW(H(FSession), FHost.c_str(), static_cast<INTERNET_PORT>(FPort),
                                              login ? FUserID.c_str() : nullptr, login ? FPassword.c_str() : nullptr,
                                              INTERNET_SERVICE_FTP, FFTPPassive ? INTERNET_FLAG_PASSIVE : 0, 0)
                           : nullptr;
    FTransfer = h;
    return h ? 0 : -1;
  });
}

void TNetUpdate::CloseHandlesSilently() {
  if (FTransfer && FTransfer != FSession) InternetCloseHandle(H(FTransfer));
  if (FSession) InternetCloseHandle(H(FSession));
  FTransfer = FSession = nullptr;
  FInProgress = false;
}

int TNetUpdate::StopConnection() {
  return RunStep(0, [&] {
    if (FUpdateType != TNetUpdateType::fileUpdate) {
      // Each handle is forgotten before its report: a handler that frees
      // this component does not close it again.
      if (FUpdateType == TNetUpdateType::ftpUpdate && FTransfer && FTransfer != FSession) {
        HINTERNET ftp = H(FTransfer);
        FTransfer = nullptr;
        InternetCloseHandle(ftp);
        DoStatus(ClosedFtp, L"", 3, 0);
      }
      FTransfer = nullptr;
      if (FSession) {
        InternetCloseHandle(H(FSession));
        FSession = nullptr;
        DoStatus(ClosedConnection, L"", 3, 0);
      }
      if (FDialled && (FUpdateConnect == TNetUpdateConnect::wucConnectPromptHangup ||
                       FUpdateConnect == TNetUpdateConnect::wucConnectSilentHangup)) {
        AutodialHangup();
        DoStatus(DisconnectDialup, L"", 3, 0);
      }
      DoStatus(ClosedConnection, L"", 3, 0);
    }
    if (!FControlFileName.empty()) DeleteFileW(FControlFileName.c_str());
    FInProgress = false;
    return 0;
  });
}

// ---------------------------------------------------------------------------
// URL texts

String TNetUpdate::URLtoFile(const String& url) {
  return RunStep(String(), [&] {
    String name = url;
    for (wchar_t sep : {L'/', L'\\', L'?'}) {
      size_t p = name.rfind(sep);
      if (p != String::npos) name = name.substr(p + 1);
    }
    if (OnFileNameFromURL) OnGui([&] { OnFileNameFromURL(this, url, name); });
    return name;
  });
}

String TNetUpdate::URLToDomain(const String& url) {
  String d = url;
  size_t p = d.find(L"://");
  if (p != String::npos) d = d.substr(p + 3);
  p = d.find(L'/');
  if (p != String::npos) d = d.substr(0, p);
  p = d.find(L'\\');
  if (p != String::npos) d = d.substr(0, p);
  return d;
}

String TNetUpdate::MakeProxyUrl(const String& url, const String& proxyuser, const String& proxypwd) {
  if (!StartsText(L"HTTP://", url) || proxyuser.empty()) return url;
  return L"http://" + proxyuser + L":" + proxypwd + L"@" + url.substr(7);
}

bool TNetUpdate::ContentLength(const String& Text, int64_t& Length) {
  size_t first = Text.find_first_not_of(L" \t");
  size_t last = Text.find_last_not_of(L" \t");
  if (first == String::npos) return false;
  int64_t value = 0;
  for (size_t i = first; i <= last; ++i) {
    wchar_t c = Text[i];
    if (c < L'0' || c > L'9') return false;
    int digit = c - L'0';
    if (value > (INT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  Length = value;
  return true;
}

String TNetUpdate::EncodeBase64(const String& s) {
  static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  String out;
  for (size_t i = 0; i < s.size(); i += 3) {
    uint32_t b0 = s[i] & 0xFF;
    uint32_t b1 = i + 1 < s.size() ? (s[i + 1] & 0xFF) : 0;
    uint32_t b2 = i + 2 < s.size() ? (s[i + 2] & 0xFF) : 0;
    uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    out += static_cast<wchar_t>(alphabet[(v >> 18) & 63]);
    out += static_cast<wchar_t>(alphabet[(v >> 12) & 63]);
    out += i + 1 < s.size() ? static_cast<wchar_t>(alphabet[(v >> 6) & 63]) : L'=';
    out += i + 2 < s.size() ? static_cast<wchar_t>(alphabet[v & 63]) : L'=';
  }
  return out;
}

// ---------------------------------------------------------------------------
// Putting a downloaded file in place

bool TNetUpdate::ReplaceTarget(const String& TempName, const String& Target, bool LogFailures) {
  // A rename where both lie on one volume, else a copy beside the target
  // renamed over it: the old file stays whole until the new one replaces it.
  if (MoveOver(TempName, Target)) return true;
  DWORD error = GetLastError();
  bool refused = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
  if (refused && FileExists(Target)) {
    // In use, or no right to replace it.
    DoStatus(CannotDelete, Target, 19, 6);
    if (LogFailures) AddToLog(L"Unable to delete file " + Target);
  } else {
    DoStatus(CannotRename, TempName + L" to " + Target, 19, 7);
    if (LogFailures) AddToLog(L"Unable to rename file " + TempName + L" to " + Target);
  }
  // The download is not left behind.
  if (!DeleteFileW(TempName.c_str()) && FileExists(TempName)) AddToLog(L"Unable to delete file " + TempName);
  return false;
}

bool TNetUpdate::ExpandDownloaded(const String& Target, const String& Folder, bool AnywhereCab) {
  String upper = UpperText(Target);
  bool cab = AnywhereCab ? upper.find(L".CAB") != String::npos : UpperText(ExtractFileExt(Target)) == L".CAB";
  if (!cab) {
    if (!LZExpandFile(Target).empty()) return true;
    DoStatus(CabError, Target, 8, 0);
    return false;
  }
  if (AnywhereCab) DoStatus(ExtractCab, Target, 3, 0);
  if (ExtractCabinet(Target, Folder) != 0) {
    DoStatus(CabError, Target, 8, 0);
    return false;
  }
  if (!FKeepIntermediateFiles) DeleteFileW(Target.c_str());
  return true;
}

bool TNetUpdate::MatchesListedFigures(const String& File, const String& Url) {
  bool matches = true;
  if (FListedSize >= 1 && FileSize(File) != FListedSize) matches = false;
  if (matches && FListedChecksum != -1)
    matches = (FUseCRC32 ? FileChecksum(File) : FileByteSum(File)) == FListedChecksum;
  if (!matches) DoStatus(NotListedFile, FHideURLInLogFile ? URLtoFile(Url) : Url, 20, 10);
  return matches;
}

bool TNetUpdate::LocalCopy(const String& Source, const String& Target) {
  if (SameText(FullPath(Source), FullPath(Target))) {
    DoStatus(EqualFiles, Source, 10, 3);
    return false;
  }
  TOwnedHandle src(CreateFileW(Source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!src.Valid()) {
    DoStatus(SourceNotFound, Source, 2, 1);
    return false;
  }
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(src.Get(), &length)) {
    src.Close();
    DoStatus(ZeroLengthSource, Source, 10, 2);
    return false;
  }
  // Closed and deleted on every way out unless it replaced its target.
  TTransferFile temp(WinTempDir());
  if (temp.Name().empty()) return false;
  bool failed = !temp.Open();
  bool cancel = false;
  std::vector<char> buf(kCopyBlock);
  int64_t done = 0;
  int size = static_cast<int>(std::min<int64_t>(length.QuadPart, INT32_MAX));
  while (!failed && !cancel) {
    DWORD got = 0, put = 0;
    if (!ReadFile(src.Get(), buf.data(), kCopyBlock, &got, nullptr)) {
      failed = true;
      break;
    }
    if (!got) break;
    if (!WriteFile(temp.Handle(), buf.data(), got, &put, nullptr) || put != got) {
      failed = true;
      break;
    }
    done += got;
    DoFileProgress(Source, static_cast<int>(std::min<int64_t>(done, INT32_MAX)), size);
    DoProgressCancel(cancel);
    ProcessMessagesIfGui();
  }
  src.Close();
  temp.Close();
  FCancelled = cancel;
  // A source that another program cut or lengthened during the copy is no
  // longer the file the copy began with.
  if (!cancel && !failed && done != length.QuadPart) {
    failed = true;
    DoStatus(LengthMismatch, Source, 20, 10);
  }
  if (cancel || failed || !MatchesListedFigures(temp.Name(), Source)) {
    temp.Discard();
    return false;
  }
  bool replaced = ReplaceTarget(temp.Name(), Target, true);
  temp.HandOn();
  return replaced;
}

// ---------------------------------------------------------------------------
// One transfer

bool TNetUpdate::URLGetFile(void* hfile, const String& url, const String& tgt, bool uncompress) {
  return RunStep<bool>(false, [&]() -> bool {
    String name = URLtoFile(url);
    DoStatus(Download, FHideURLInLogFile ? name : url, 3, 0);
    // The file lands in tgt under the URL's own name: a name that would reach
    // elsewhere (a folder, a stream, a device) is refused.
    if (!IsPlainFileName(name)) {
      DoStatus(UnsafePath, name, 19, 11);
      return false;
    }
    if (OnBeforeUrlToFile) {
      String target = tgt + name;
      bool handled = false, success = false, expand = uncompress;
      OnGui([&] { OnBeforeUrlToFile(hfile, url, tgt, expand, handled, success); });
      if (handled && FileExists(target)) {
        // The handler put it in place itself: a file that is not the one
        // listed, or that does not expand, is still no success.
        if (success && !MatchesListedFigures(target, url)) success = false;
        CustomProcess(target);
        if (expand && !ExpandDownloaded(target, ExtractFilePath(target), true)) success = false;
        return success;
      }
    }
    if (FUpdateType == TNetUpdateType::fileUpdate) {
      bool endsInName = !tgt.empty() && tgt.back() != L'\\' && tgt.back() != L'/' && tgt.back() != L':';
      String target = endsInName ? tgt : tgt + name;
      if (!LocalCopy(url, target)) return false;
      CustomProcess(target);
      return !uncompress || ExpandDownloaded(target, ExtractFilePath(target), true);
    }
    // The request's handles lie under this component's session: they close
    // on every way out while the component lives. A component being freed
    // closes its session, and every handle under it, itself.
    TInetRequest req;
    bool result = false;
    WithRunFinish([&] { result = FetchUrl(req, hfile, url, tgt, name, uncompress); }, [&] { req.Close(); });
    return result;
  });
}

bool TNetUpdate::FetchUrl(TInetRequest& req, void* hfile, const String& url, const String& tgt, const String& name,
                          bool uncompress) {
  String request = MakeProxyUrl(url, FProxyUserID, FProxyPassword);
  int64_t total = 0;
  bool http = FUpdateType == TNetUpdateType::httpUpdate;
  if (http && hfile) {
    bool relaxed = FCertCheck == TNetUpdateCertCheck::ccDisable;
    DWORD flags = kRequestFlags;
    if (FHTTPKeepAliveAuthentication) flags |= INTERNET_FLAG_KEEP_CONNECTION;
    if (FExistingConnection) flags |= INTERNET_FLAG_EXISTING_CONNECT;
    if (FCertCheck == TNetUpdateCertCheck::ccDisable) flags |= kIgnoreCertFlags;
    if (FAuthenticate == TNetUpdateAuthentication::waAlways && (FUserID.empty() || FPassword.empty())) {
      String user, password;
      bool ok = false;
      OnGui([&] { ok = ShowLoginDialog(L"Connect to " + URLToDomain(url), user, password); });
      if (!ok) {
        DoStatus(AuthenticationCancelled, L"", 0, 0);
        return false;
      }
      FUserID = user;
      FPassword = password;
    }
    for (;;) {
      String headers;
      if (!FUserID.empty() || !FPassword.empty())
        headers = L"Authorization: Basic " + EncodeBase64(FUserID + L":" + FPassword) + L"\r\n";
      req.Close();
      req.Handle = OpenRequest(this, H(hfile), request, headers, flags, relaxed, req.Connection);
      HINTERNET h = req.Handle;
      if (!h) break;
      DWORD status = 0, length = sizeof status;
      HttpQueryInfoW(h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr);
      if (status == 401 && FAuthenticate == TNetUpdateAuthentication::waAuto) {
        String user, password;
        bool ok = false;
        OnGui([&] { ok = ShowLoginDialog(L"Connect to " + URLToDomain(url), user, password); });
        req.Close();
        if (!ok) {
          DoStatus(AuthenticationCancelled, L"", 0, 0);
          return false;
        }
        FUserID = user;
        FPassword = password;
        continue;
      }
      if (status < 300) break;
      req.Close();
      DoStatus(HttpStatus, IntToStr(status), 6, static_cast<int>(status));
      return false;
    }
    if (req.Handle) {
      // A body in chunks (a server that ignored the HTTP/1.0 request), or a
      // length that is no number the counter holds, cannot be checked: a
      // broken transfer.
      String length = HeaderText(req.Handle, HTTP_QUERY_CONTENT_LENGTH);
      bool chunked = Pos(L"CHUNKED", UpperText(HeaderText(req.Handle, HTTP_QUERY_TRANSFER_ENCODING))) > 0;
      if (chunked || (!length.empty() && !ContentLength(length, total))) {
        req.Close();
        DoStatus(LengthMismatch, url, 20, 10);
        return false;
      }
    }
  } else if (FUpdateType == TNetUpdateType::ftpUpdate && hfile) {
    if (!FFTPDirectory.empty() && !FFTPDirChanged) {
      String dir = ExpandPrefixes(FFTPDirectory);
      DoStatus(ChangeFtpDir, dir, 3, 0);
      if (!FtpSetCurrentDirectoryW(H(hfile), dir.c_str())) {
        DoStatus(CannotChangeFtpDir, dir, 3, 8);
        return false;
      }
      FFTPDirChanged = true;
    }
    WIN32_FIND_DATAW fd{};
    HINTERNET find = FtpFindFirstFileW(H(hfile), name.c_str(), &fd, 0x84000000, 0);
    if (!find) {
      DoStatus(ControlFileNotFound, name, 11, static_cast<int>(GetLastError()));
    } else {
      total = static_cast<int64_t>(fd.nFileSizeHigh) << 32 | fd.nFileSizeLow;
      InternetCloseHandle(find);
    }
    req.Handle = FtpOpenFileW(H(hfile), name.c_str(), GENERIC_READ, FTP_TRANSFER_TYPE_BINARY | 0x84000000, 0);
    if (!req.Handle) DoStatus(CannotDownload, url, 13, static_cast<int>(GetLastError()));
  }
  if (!req.Handle) {
    Error();
    req.Close();
    DoStatus(FileNotFound, url, 2, 1);
    return false;
  }
  String target = tgt + name;
  // Closed and deleted on every way out unless it replaced its target.
  TTransferFile temp(WinTempDir());
  if (!temp.Open()) {
    Error();
    req.Close();
    return false;
  }
  std::vector<char> buf(kReadBlock);
  bool failed = false, cancel = false, answer = false;
  int64_t received = 0;
  int size = static_cast<int>(std::min<int64_t>(total, INT32_MAX));
  // A slow server's data is taken as it arrives, so that it never holds
  // the caller for long between blocks; a fast one's a whole block at a
  // time, without asking first (asking costs as much as reading).
  bool probe = true;
  for (;;) {
    ProcessMessagesIfGui();
    DWORD ask = kReadBlock;
    if (probe) {
      DWORD avail = 0;
      if (!InternetQueryDataAvailable(req.Handle, &avail, 0, 0)) avail = kReadBlock;
      if (avail == 0) break;
      if (avail < kSlowServerBytes) ask = avail;
      else probe = false;
    }
    ULONGLONG readStart = GetTickCount64();
    DWORD got = 0;
    if (!InternetReadFile(req.Handle, buf.data(), ask, &got)) {
      failed = true;
      break;
    }
    if (!got) break;
    if (GetTickCount64() - readStart > kSlowReadMs) probe = true;
    DWORD put = 0;
    if (!WriteFile(temp.Handle(), buf.data(), got, &put, nullptr) || put != got) {
      failed = true;
      break;
    }
    received += got;
    DoFileProgress(target, static_cast<int>(std::min<int64_t>(received, INT32_MAX)), size);
    cancel = FCancelled;
    DoProgressCancel(cancel);
    answer = true;
    if (cancel) break;
  }
  req.Close();
  temp.Close();
  FCancelled = cancel;
  // The length that the answer announced, or for FTP the size that the
  // listing showed: the system does not report an FTP data connection that
  // broke off or ended early.
  if (total != 0 && !failed && !cancel && received != total) {
    failed = true;
    DoStatus(LengthMismatch, url, 20, 10);
  }
  // Nothing received, a failed read, a short body, a file other than the
  // one listed or a cancel: the target stays as it was.
  if (!cancel && !failed && answer && !MatchesListedFigures(temp.Name(), url)) failed = true;
  if (cancel || failed || !answer) {
    String left = temp.Name();
    if (!temp.Discard()) AddToLog(L"Unable to delete file " + left);
    return false;
  }
  bool replaced = ReplaceTarget(temp.Name(), target, true);
  temp.HandOn();
  if (!replaced) return false;
  CustomProcess(target);
  return !uncompress || ExpandDownloaded(target, tgt, false);
}

// ---------------------------------------------------------------------------
// The update report

void TNetUpdate::DoPostUpdateInfo() {
  RunStep([&] {
    if (FPostUpdateInfo->Server().empty() || FPostUpdateInfo->Action().empty()) return;
    // "host" or "host:port"; port 80 unless named.
    String host = FPostUpdateInfo->Server();
    INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
    size_t colon = host.rfind(L':');
    if (colon != String::npos) {
      int p = StrToIntDef(host.substr(colon + 1), -1);
      if (p > 0 && p < 65536) {
        port = static_cast<INTERNET_PORT>(p);
        host = host.substr(0, colon);
      }
    }
    HINTERNET session = InternetOpenW(FAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET connection =
        session ? InternetConnectW(session, host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1)
                : nullptr;
    if (!connection) {
      DoStatus(PostNoConnection, L"", 16, 5);
      if (session) InternetCloseHandle(session);
      return;
    }
    HINTERNET request = HttpOpenRequestW(connection, L"POST", FPostUpdateInfo->Action().c_str(), nullptr, nullptr,
                                         nullptr, 0x7000, 0);
    if (!request) {
      DoStatus(PostNoResource, L"", 17, 5);
      InternetCloseHandle(connection);
      InternetCloseHandle(session);
      return;
    }
    FPostUpdateInfo->PostResult.clear();
    static const char header[] = "Content-Type: application/x-www-form-urlencoded";
    AnsiString data = FPostUpdateInfo->Data();
    if (HttpSendRequestA(request, header, sizeof header - 1, data.empty() ? nullptr : data.data(),
                         static_cast<DWORD>(data.size()))) {
      char buf[4096];
      for (;;) {
        ProcessMessagesIfGui();
        DWORD got = 0;
        if (!InternetReadFile(request, buf, sizeof buf, &got) || !got) break;
        FPostUpdateInfo->PostResult.append(buf, got);
      }
    }
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
  });
}
