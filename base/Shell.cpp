/*
 * Routes each shell-execute call through one process-wide hook that, once set, replaces
 * ShellExecuteW entirely. IsWebLink checks a target's scheme by a case-insensitive prefix test.
 */
#include "base/Shell.h"

#include <shellapi.h>

#include "base/SysUtils.h"

namespace {
TShellExecuteHook& Hook() {
  static TShellExecuteHook hook;
  return hook;
}

// Empty strings become null pointers, which ShellExecuteW reads as the default verb, no parameters
// or no working directory.
LPCWSTR OrNull(const String& s) { return s.empty() ? nullptr : s.c_str(); }
}  // namespace

void SetShellExecuteHook(TShellExecuteHook Hook_) { Hook() = std::move(Hook_); }

INT_PTR AppShellExecute(HWND Wnd, const String& Verb, const String& File, const String& Parameters,
                        const String& Directory, int ShowCmd) {
  if (Hook()) return Hook()(Wnd, Verb, File, Parameters, Directory, ShowCmd);
  return reinterpret_cast<INT_PTR>(
      ShellExecuteW(Wnd, OrNull(Verb), File.c_str(), OrNull(Parameters), OrNull(Directory), ShowCmd));
}

bool IsWebLink(const String& Target) {
  return StartsText(L"http://", Target) || StartsText(L"https://", Target) || StartsText(L"mailto:", Target);
}
