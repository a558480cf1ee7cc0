// The update's status reports, its log and the report of system errors.

#include "base/Dialogs.h"
#include "update/NetUpdate.h"
// After the platform headers that the component brings.
#include <wininet.h>
#include "update/UpdateStatus.h"
#include "update/common/UpdateLog.h"
#include "update/common/UpdatePaths.h"

// Each report goes to the update log when FLogging is set, as timestamp, id, text, status and
// error, and then to OnStatus through OnGui.
void TNetUpdate::DoStatus(int Id, const String& Text, int StatusCode, int ErrCode) {
  RunStep([&] {
    String text = StatusText(Id, Text);
    if (FLogging)
      AppendUpdateLogLine(UpdateLogFileName(), ExeFolder(),
                          LogTimeStamp() + L" : [" + IntToStr(Id) + L"] " + text + L" (Status:" +
                              IntToStr(StatusCode) + L") (Error:" + IntToStr(ErrCode) + L")");
    if (OnStatus) OnGui([&] { OnStatus(this, text, StatusCode, ErrCode); });
  });
}

void TNetUpdate::AddToLog(const String& S) { AppendUpdateLogLine(UpdateLogFileName(), ExeFolder(), S); }

void TNetUpdate::Error() {
  // The last error is read before RunStep, so that nothing the step does first can replace it.
  DWORD code = GetLastError();
  RunStep([&] { ReportError(code); });
}

void TNetUpdate::ReportError(DWORD code) {
  // A code of 0 means no error, and nothing is reported.
  if (code == 0) return;
  String message;
  // For an extended error, the text is the server's last response, cut to 1024 characters; when
  // there is no text, nothing is reported.
  if (code == ERROR_INTERNET_EXTENDED_ERROR) {
    DWORD detail = 0, length = 1024;
    wchar_t buf[1025] = L"";
    if (!InternetGetLastResponseInfoW(&detail, buf, &length) || length == 0) return;
    message.assign(buf, length < 1024 ? length : 1024);
  } else {
    wchar_t buf[1025] = L"";
    // The text is looked up in wininet's messages and then the system's, and trailing CR and LF
    // are trimmed.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleW(L"wininet.dll"), code, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), buf,
                             1024, nullptr);
    message.assign(buf, n);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
  }
  DoStatus(UpdateStatus::SystemError, message, 1, static_cast<int>(code));
  // A dialog appears only when there is no OnStatus handler and the update is not silent.
  if (!OnStatus && FUpdateUpdate != TNetUpdateUpdate::wuuSilent) AskUser(message, MB_OK | MB_ICONERROR);
}
