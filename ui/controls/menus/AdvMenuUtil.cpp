#include "ui/controls/menus/AdvMenuUtil.h"

#include <atomic>
#include <csignal>
#include <exception>

#include "base/Forms.h"
#include "base/SessionEnd.h"

int MenuColumnWidth = 17;
bool LayeredWindowsAvailable = false;
FARPROC UpdateLayeredWindowEntry = nullptr;
FARPROC SetLayeredWindowAttributesEntry = nullptr;

namespace {

TSystemParametersFunc gSpi = nullptr;
int gPixelsPerInch = 0;
bool gSavedAnimation = false;
bool gAnimationRead = false;

BOOL Spi(UINT Action, UINT Param, PVOID Value, UINT WinIni) {
  return (gSpi ? gSpi : &SystemParametersInfoW)(Action, Param, Value, WinIni);
}

void SetAnimation(bool On) {
  Spi(SPI_SETMENUANIMATION, 0, reinterpret_cast<PVOID>(static_cast<intptr_t>(On ? TRUE : FALSE)), SPIF_SENDCHANGE);
}

// ---------------------------------------------------------------------------
// The animation comes back also when the program ends abnormally: an
// exception nobody handles (C++ or the platform's), an abort, the end of the
// session, a console's close or break. Only a process that is killed keeps
// the setting off (until the user switches it on or the session ends: the
// change was never written to the profile).

std::atomic<bool> gGivenBackAtEnd{false};
bool gArmed = false;
std::terminate_handler gPreviousTerminate = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;
void (*gPreviousAbort)(int) = SIG_DFL;

// The saved value, once, from whatever thread ends the program. The setting
// is written without the broadcast, which would wait on every window, those
// of a thread that just failed included; the windows hear of the change by
// a posted notice instead.
void GiveBackAtAbnormalEnd() {
  if (!gAnimationRead || gGivenBackAtEnd.exchange(true)) return;
  Spi(SPI_SETMENUANIMATION, 0, reinterpret_cast<PVOID>(static_cast<intptr_t>(gSavedAnimation ? TRUE : FALSE)), 0);
  PostMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETMENUANIMATION, 0);
}

[[noreturn]] void OnTerminate() {
  GiveBackAtAbnormalEnd();
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* Info) {
  GiveBackAtAbnormalEnd();
  return gPreviousFilter ? gPreviousFilter(Info) : EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int Signal) {
  GiveBackAtAbnormalEnd();
  if (gPreviousAbort != SIG_DFL && gPreviousAbort != SIG_IGN && gPreviousAbort != SIG_ERR) gPreviousAbort(Signal);
}

// Every console event ends the process (the default handler follows).
BOOL WINAPI OnConsoleEvent(DWORD) {
  GiveBackAtAbnormalEnd();
  return FALSE;
}

void ArmAbnormalEnd() {
  if (gArmed) return;
  gArmed = true;
  gGivenBackAtEnd = false;
  gPreviousTerminate = std::set_terminate(&OnTerminate);
  gPreviousFilter = SetUnhandledExceptionFilter(&OnUnhandledException);
  gPreviousAbort = std::signal(SIGABRT, &OnAbort);
  SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
  AddSessionEndHandler(&GiveBackAtAbnormalEnd);
}

void DisarmAbnormalEnd() {
  if (!gArmed) return;
  gArmed = false;
  RemoveSessionEndHandler(&GiveBackAtAbnormalEnd);
  SetConsoleCtrlHandler(&OnConsoleEvent, FALSE);
  std::signal(SIGABRT, gPreviousAbort == SIG_ERR ? SIG_DFL : gPreviousAbort);
  SetUnhandledExceptionFilter(gPreviousFilter);
  std::set_terminate(gPreviousTerminate);
}

}  // namespace

void SetMenuAnimationCall(TSystemParametersFunc Func) { gSpi = Func; }
void SetMenuPixelsPerInch(int Value) { gPixelsPerInch = Value; }

void ResetMenuAnimationState() {
  gSavedAnimation = false;
  gAnimationRead = false;
}

float GetDPIScale() {
  if (gPixelsPerInch > 0) return static_cast<float>(gPixelsPerInch) / 96.0f;
  HWND wnd = Application ? Application->MainFormHandle() : nullptr;
  if (!wnd) wnd = GetDesktopWindow();
  HDC dc = GetDC(wnd);
  int ppi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(wnd, dc);
  return static_cast<float>(ppi) / 96.0f;
}

void InitMenuColumnWidth() { MenuColumnWidth = static_cast<int>(Round(17.0 * GetDPIScale())); }

void DisableMenuAnimation() {
  BOOL value = FALSE;
  gAnimationRead = Spi(SPI_GETMENUANIMATION, 0, &value, 0) != FALSE;
  gSavedAnimation = gAnimationRead && value;
  SetAnimation(false);
}

void SwitchOffMenuAnimation() { SetAnimation(false); }

void RestoreMenuAnimation() {
  // A setting that was never read is not ours to give back: writing the
  // default would switch the animation off for everyone.
  if (!gAnimationRead) return;
  SetAnimation(gSavedAnimation);
}

HFONT CreateRotatedFont(TFont* Font, int Angle) {
  LOGFONTW lf{};
  lf.lfHeight = Font->Height();
  lf.lfWidth = 0;
  lf.lfEscapement = Angle * 10;
  lf.lfOrientation = 0;
  TFontStyles st = Font->Style();
  lf.lfWeight = st.Contains(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = st.Contains(TFontStyle::fsItalic);
  lf.lfUnderline = st.Contains(TFontStyle::fsUnderline);
  lf.lfStrikeOut = st.Contains(TFontStyle::fsStrikeOut);
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  lf.lfQuality = 0;
  switch (Font->Pitch()) {
    case TFontPitch::fpVariable: lf.lfPitchAndFamily = VARIABLE_PITCH; break;
    case TFontPitch::fpFixed: lf.lfPitchAndFamily = FIXED_PITCH; break;
    default: lf.lfPitchAndFamily = DEFAULT_PITCH; break;
  }
  const String& name = Font->Name();
  size_t n = Min<size_t>(name.size(), LF_FACESIZE - 1);
  name.copy(lf.lfFaceName, n);
  lf.lfFaceName[n] = 0;
  return CreateFontIndirectW(&lf);
}

void CenterRect(TRect& R, int Width, int Height) {
  R.right = (R.left + R.right + Width) / 2;
  R.bottom = (R.top + R.bottom + Height) / 2;
  R.left = R.right - Width;
  R.top = R.bottom - Height;
}

void SplitColor(TColor Color, BYTE& Red, BYTE& Green, BYTE& Blue) {
  TColor c = ColorToRGB(Color);
  Red = static_cast<BYTE>(c & 0xFF);
  Green = static_cast<BYTE>((c >> 8) & 0xFF);
  Blue = static_cast<BYTE>((c >> 16) & 0xFF);
}

TColor PackColor(BYTE Red, BYTE Green, BYTE Blue, BYTE Fourth) {
  return static_cast<TColor>(static_cast<uint32_t>(Red) | (static_cast<uint32_t>(Green) << 8) |
                             (static_cast<uint32_t>(Blue) << 16) | (static_cast<uint32_t>(Fourth) << 24));
}

TRect GraphicRect(TGraphic* Graphic) {
  if (!Graphic) return TRect();
  return TRect(0, 0, Graphic->Width(), Graphic->Height());
}

void InitMenuUtilsUnit() {
  LayeredWindowsAvailable = false;
  if (HMODULE user = LoadLibraryW(L"user32.dll")) {
    UpdateLayeredWindowEntry = GetProcAddress(user, "UpdateLayeredWindow");
    SetLayeredWindowAttributesEntry = GetProcAddress(user, "SetLayeredWindowAttributes");
    // user32 stays loaded for the process; the reference is given back.
    FreeLibrary(user);
    LayeredWindowsAvailable = SetLayeredWindowAttributesEntry != nullptr;
  }
}

void InitAdvMenusUnit() {
  InitMenuColumnWidth();
  DisableMenuAnimation();
  ArmAbnormalEnd();
}

void FiniAdvMenusUnit() {
  DisarmAbnormalEnd();
  RestoreMenuAnimation();
}
