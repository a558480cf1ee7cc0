/*
 * Wraps the system clipboard in one process-wide object that opens it with a nesting count and
 * owns what it puts there through a hidden message-only window made on first open. Reading and
 * writing text open and close around their own work, so they also work inside an outer Open.
 */
#include "base/Clipboard.h"

#include <cstring>

namespace {
constexpr int kOpenAttempts = 8;
constexpr DWORD kOpenRetryMs = 10;
}  // namespace

TClipboard::~TClipboard() {
  DestroyFromDestructor([this] { TClipboard::Destroy(); });
}

void TClipboard::Destroy() {
  // Destroy closes the clipboard however deep the nesting is.
  if (FOpenRefCount > 0) CloseClipboard();
  FOpenRefCount = 0;
  if (FHandle) DestroyWindow(FHandle);
  FHandle = nullptr;
  TObject::Destroy();
}

void TClipboard::Open() {
  // A destroyed clipboard object makes no window again.
  if (Destroyed()) throw Exception(L"Cannot open clipboard: the clipboard object has ended");
  // Only the first Open really opens the clipboard; later ones just count.
  if (FOpenRefCount++ > 0) return;
  if (!FHandle || !IsWindow(FHandle))
    FHandle = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  // Up to 8 tries 10 ms apart, about 70 ms of waiting; on failure the count goes back to 0, so a
  // later Open tries afresh.
  for (int i = 0;; ++i) {
    if (OpenClipboard(FHandle)) return;
    if (i + 1 == kOpenAttempts) break;
    Sleep(kOpenRetryMs);
  }
  DWORD code = GetLastError();
  FOpenRefCount = 0;
  throw Exception(L"Cannot open clipboard: %s", {SysErrorMessage(code)});
}

void TClipboard::Close() {
  if (FOpenRefCount == 0 || --FOpenRefCount > 0) return;
  CloseClipboard();
}

String TClipboard::AsText() {
  Open();
  String s;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      // The length is capped at the block's size, so text with no terminator stops at the end of
      // the block.
      s.assign(p, wcsnlen(p, GlobalSize(h) / sizeof(wchar_t)));
      GlobalUnlock(h);
    }
  }
  Close();
  return s;
}

void TClipboard::SetAsText(const String& Value) {
  Open();
  EmptyClipboard();
  // The terminator is copied too: "ab" takes 6 bytes.
  size_t bytes = (Value.size() + 1) * sizeof(wchar_t);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (h) {
    std::memcpy(GlobalLock(h), Value.c_str(), bytes);
    GlobalUnlock(h);
  }
  bool ok = h && SetClipboardData(CF_UNICODETEXT, h);
  DWORD code = GetLastError();
  // Once SetClipboardData succeeds, the system owns the block; only on failure is it freed here.
  if (h && !ok) GlobalFree(h);
  Close();
  if (!ok) throw Exception(L"Cannot put text on the clipboard: %s", {SysErrorMessage(code)});
}

bool TClipboard::HasFormat(UINT Format) const { return IsClipboardFormatAvailable(Format); }

TClipboard* Clipboard() {
  static TClipboard* instance = new TClipboard();
  return instance;
}
