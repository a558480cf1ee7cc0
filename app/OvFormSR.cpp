/*
 * Remembers one form's size and position between runs, either in the registry under
 * \Software\<program name>\<form name> or in an INI section named after the form. It also keeps
 * program-wide values under \Software\<program name>. Once loaded, it wraps the owner form's show,
 * close-query and destroy handlers: showing restores the stored place, destroying saves it, and
 * each then runs the form's own handler. Destroy puts the form's handlers back. It also tells
 * whether the current token holds the enabled Administrators group.
 */
#include "app/OvFormSR.h"

#include <functional>
#include <vector>

#include "base/Registry.h"

// SetIniFileName treats this exact text, after trimming, as the request for the program's own INI
// file.
const wchar_t* const TOvFormSR::AppIniPlaceholder = L"[ApplicationExeName.ini]";

namespace {

// Falls back to the module file name when there is no Application object.
String ExePath() { return Application ? Application->ExeName() : GetModuleName(nullptr); }

// The window's size and position as the user left it: a minimized or
// maximized window reports its normal (restored) rectangle.
TRect NormalBounds(TCustomForm* Form) {
  TRect r = Form->BoundsRect();
  if (!Form->HandleAllocated()) return r;
  HWND h = Form->Handle();
  // A window that is neither minimized nor maximized already reports the bounds the user left.
  if (!IsIconic(h) && !IsZoomed(h)) return r;
  WINDOWPLACEMENT wp{sizeof(wp)};
  if (!GetWindowPlacement(h, &wp)) return r;
  r = TRect(wp.rcNormalPosition);
  // Tool windows get their placement in screen coordinates, so only other windows are shifted by
  // the work area's offset; a 40-pixel taskbar on the left adds 40 to both horizontal edges.
  if (!(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
    // Placement rectangles count from the work area, not the screen.
    MONITORINFO mi{sizeof(mi)};
    if (GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi))
      r.Offset(mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top);
  }
  return r;
}

void ReportException() {
  // Reports through the application's exception handling, so an error does not escape a form
  // event.
  if (Application) Application->HandleException(Application);
}

}  // namespace

TOvFormSR::TOvFormSR(TComponent* AOwner) : TComponent(AOwner) {
  // Only a form owner gets its position handled; any other owner leaves FMasterForm null, and the
  // position calls then return early.
  FMasterForm = dynamic_cast<TCustomForm*>(AOwner);
  if (FMasterForm) FMasterForm->SetPosition(TPosition::poDefaultPosOnly);
  SetTypeIniName(TApplicationIniName::asAppIniName);
  if (!IsDesigning()) {
    String exe = ExtractFileName(ExePath());
    // Drops the last four characters as the extension: "App.exe" gives the key \Software\App, and
    // a name of four characters or fewer is kept whole.
    String base = exe.size() > 4 ? exe.substr(0, exe.size() - 4) : exe;
    FMainAppRegKey = L"\\Software\\" + base;
    FormAppRegKey();
    // Nothing is saved until RestorePos has run for this form.
    bPosCanSave = false;
  }
}

void TOvFormSR::FormAppRegKey() {
  FAppRegKey = FMainAppRegKey + L"\\" + (FMasterForm ? FMasterForm->Name() : String());
  // A custom INI name keeps forms of the same name apart: "other.ini" gives
  // \Software\App\frmSMSOutBox_other.ini.
  if (FTypeIniName == TApplicationIniName::asCustom) FAppRegKey += L"_" + FIniFileName;
}

void TOvFormSR::SetIniFileName(const String& Value) {
  // Any text other than the placeholder switches to a custom name, and a custom type stays custom
  // even if the placeholder is set later. Only SetTypeIniName(asAppIniName) goes back, because it
  // sets the type first.
  if (Trim(Value) != AppIniPlaceholder) FTypeIniName = TApplicationIniName::asCustom;
  if (FTypeIniName == TApplicationIniName::asCustom)
    FIniFileName = Value;
  else if (IsDesigning())
    FIniFileName = AppIniPlaceholder;
  else
    FIniFileName = ChangeFileExt(ExePath(), L".ini");
}

void TOvFormSR::SetTypeIniName(TApplicationIniName Value) {
  FTypeIniName = Value;
  if (Value == TApplicationIniName::asAppIniName) SetIniFileName(AppIniPlaceholder);
}

void TOvFormSR::Loaded() {
  TComponent::Loaded();
  // A destroyed store hooks no form (the hooks would outlive it) and opens
  // no file.
  if (IsDesigning() || IsDestroying()) return;
  HookMasterForm();
  // The file is opened with the name in force after loading, so a name set while loading counts.
  IniFile = new TIniFile(FIniFileName);
}

void TOvFormSR::HookMasterForm() {
  // Hooking twice would save the wrappers as the form's own handlers, and they would then call
  // themselves; FHooked lets hooking happen once.
  if (!FMasterForm || FHooked) return;
  FHooked = true;
  FSaveFormShow = FMasterForm->OnShow;
  FSaveFormCloseQuery = FMasterForm->OnCloseQuery;
  FSaveFormDestroy = FMasterForm->OnDestroy;
  FMasterForm->OnShow = [this](TObject* Sender) {
    // Placing the form runs its window's handlers, which may free the form
    // and this with it: then the form's own handler has nothing to run on.
    TFreeWatch self(this);
    try {
      // A failure to restore is reported, and the form's own show handler still runs.
      RestorePos();
    } catch (...) {
      ReportException();
    }
    if (self.Freed()) return;
    if (FSaveFormShow) FSaveFormShow.AsLastAct(Sender);
  };
  FMasterForm->OnCloseQuery = [this](TObject* Sender, bool& CanClose) {
    if (FSaveFormCloseQuery) FSaveFormCloseQuery.AsLastAct(Sender, CanClose);
  };
  FMasterForm->OnDestroy = [this](TObject* Sender) {
    // bPosCanSave becomes true in RestorePos, so a form destroyed before it was ever shown writes
    // nothing.
    if (bPosCanSave) {
      try {
        SavePos();
      } catch (...) {
        ReportException();
      }
    }
    if (FSaveFormDestroy) FSaveFormDestroy.AsLastAct(Sender);
  };
}

void TOvFormSR::Destroy() {
  // The form may outlive this store, so its handlers are put back and it never calls wrappers
  // bound to a freed store.
  if (FHooked && FMasterForm) {
    FMasterForm->OnShow = FSaveFormShow;
    FMasterForm->OnCloseQuery = FSaveFormCloseQuery;
    FMasterForm->OnDestroy = FSaveFormDestroy;
    FHooked = false;
  }
  FreeAndNil(IniFile);
  TComponent::Destroy();
}

// ---------------------------------------------------------------------------
// Settings

namespace {

// Read on the key opened read-only; Default when it cannot be opened or the
// read fails in any way.
template <class T, class F>
T ReadKey(const String& Key, T Default, F Read) {
  try {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(Key)) return Default;
    return Read(reg);
  } catch (...) {
    return Default;
  }
}

// Write on the key, created when missing; whether it all succeeded.
template <class F>
bool WriteKey(const String& Key, F Write) {
  try {
    TRegistry reg;
    if (!reg.OpenKey(Key, true)) return false;
    Write(reg);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool TOvFormSR::ReadRegINI(const String& Key, bool Default) {
  // An empty key name returns the default without touching the registry, and the Save calls return
  // false for it.
  if (Key.empty()) return Default;
  return ReadKey(FMainAppRegKey, Default,
                 [&](TRegistry& r) { return r.ValueExists(Key) ? r.ReadBool(Key) : Default; });
}

String TOvFormSR::ReadRegINI(const String& Key, const String& Default) {
  if (Key.empty()) return Default;
  return ReadKey(FMainAppRegKey, Default,
                 [&](TRegistry& r) { return r.ValueExists(Key) ? r.ReadString(Key) : Default; });
}

int TOvFormSR::ReadRegINI(const String& Key, int Default) {
  if (Key.empty()) return Default;
  // Decimal text; a missing value reads as "" and so as the default.
  return ReadKey(FMainAppRegKey, Default, [&](TRegistry& r) { return StrToIntDef(r.ReadString(Key), Default); });
}

bool TOvFormSR::SaveRegINI(const String& Key, bool Value) {
  return !Key.empty() && WriteKey(FMainAppRegKey, [&](TRegistry& r) { r.WriteBool(Key, Value); });
}

bool TOvFormSR::SaveRegINI(const String& Key, const String& Value) {
  return !Key.empty() && WriteKey(FMainAppRegKey, [&](TRegistry& r) { r.WriteString(Key, Value); });
}

// Integers are written as decimal text, which the int reader parses: 5 is stored as "5", and a
// stored value that is not a number reads back as the default.
bool TOvFormSR::SaveRegINI(const String& Key, int Value) { return SaveRegINI(Key, IntToStr(Value)); }

int TOvFormSR::ReadFormValue(const String& Name, int Default) {
  // Per-form values live under FAppRegKey, which RestorePos and SavePos rebuild first, so a
  // renamed form or a changed INI name takes effect.
  return ReadKey(FAppRegKey, Default, [&](TRegistry& r) { return StrToIntDef(r.ReadString(Name), Default); });
}

bool TOvFormSR::WriteFormValue(const String& Name, int Value) {
  return WriteKey(FAppRegKey, [&](TRegistry& r) { r.WriteString(Name, IntToStr(Value)); });
}

// ---------------------------------------------------------------------------
// Positions

void TOvFormSR::RestorePos() {
  // This is set before any early return, so the destroy hook may call SavePos even when no
  // position was read; SavePos still needs bWasReadPos.
  bPosCanSave = true;
  if (!FMasterForm) return;
  TCustomForm* f = FMasterForm;
  // The form's placing runs its window's handlers (see HookMasterForm).
  TFreeWatch self(this);
  int screenW = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
  int screenH = Screen ? Screen->Height() : GetSystemMetrics(SM_CYSCREEN);
  // The four values, each with its default: the current size, and a place
  // that centres the window with the size it then has.
  struct TPlace {
    int Left, Top, Width, Height;
  };
  auto bounds = [&](const std::function<int(const wchar_t*, int)>& read) {
    int w = f->Width(), h = f->Height();
    // With FRestoreOnlyPosition set, the current size is kept and only the place is read.
    if (!FRestoreOnlyPosition) {
      w = read(L"Width", w);
      h = read(L"Height", h);
    }
    // Width and Height are read before Top and Left, so the centring defaults use the stored size:
    // a 400-pixel-wide form on a 1920-pixel screen defaults to Left (1920 - 400) / 2 = 760.
    int top = read(L"Top", (screenH - h) / 2);
    int left = read(L"Left", (screenW - w) / 2);
    return TPlace{left, top, w, h};
  };
  if (FUseRegistry) {
    FormAppRegKey();
    // A stored state of 2 maximizes the form and applies no stored bounds; the INI branch stores
    // and reads no state.
    if (ReadFormValue(L"maximized", 0) == 2) {
      f->SetWindowState(TWindowState::wsMaximized);
    } else {
      const TPlace r = bounds([this](const wchar_t* name, int def) { return ReadFormValue(name, def); });
      f->SetBounds(r.Left, r.Top, r.Width, r.Height);
    }
  } else if (IniFile) {
    const String section = f->Name();
    const TPlace r = bounds([&](const wchar_t* name, int def) { return IniFile->ReadInteger(section, name, def); });
    f->SetBounds(r.Left, r.Top, r.Width, r.Height);
  }
  // If restoring freed this store, no member may be touched.
  if (self.Freed()) return;
  // SavePos writes only after this, so nothing is saved for a form whose place was never read.
  bWasReadPos = true;
}

void TOvFormSR::SavePos() {
  if (!bWasReadPos || !FMasterForm) return;
  TCustomForm* f = FMasterForm;
  // The normal rectangle is used, so a maximized or minimized form still saves its restored size
  // and place.
  TRect r = NormalBounds(f);
  if (FUseRegistry) {
    FormAppRegKey();
    // The state is written as its number, and RestorePos compares that number with 2.
    WriteFormValue(L"maximized", static_cast<int>(f->WindowState()));
    WriteFormValue(L"Width", r.Width());
    WriteFormValue(L"Height", r.Height());
    WriteFormValue(L"Top", r.top);
    WriteFormValue(L"Left", r.left);
  } else if (IniFile) {
    const String section = f->Name();
    IniFile->WriteInteger(section, L"Top", r.top);
    IniFile->WriteInteger(section, L"Left", r.left);
    IniFile->WriteInteger(section, L"Width", r.Width());
    IniFile->WriteInteger(section, L"Height", r.Height());
  }
}

// ---------------------------------------------------------------------------

bool TOvFormSR::IsWindowsAdmin() {
  HANDLE token = nullptr;
  // An impersonating thread's token is checked first. The process token is used only when the
  // thread has none, and any other failure answers false.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    if (GetLastError() != ERROR_NO_TOKEN) return false;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  }
  // The groups can outgrow any fixed buffer: ask for the size first.
  DWORD size = 0;
  // This first call only asks for the size the groups need; 1024 bytes are used if it reports
  // none.
  GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  std::vector<BYTE> buffer(size ? size : 1024);
  bool ok = GetTokenInformation(token, TokenGroups, buffer.data(), static_cast<DWORD>(buffer.size()), &size);
  CloseHandle(token);
  if (!ok) return false;
  return HoldsEnabledAdministrators(*reinterpret_cast<const TOKEN_GROUPS*>(buffer.data()));
}

bool TOvFormSR::HoldsEnabledAdministrators(const TOKEN_GROUPS& Groups) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &admins))
    return false;
  bool found = false;
  for (DWORD i = 0; i < Groups.GroupCount && !found; ++i) {
    const SID_AND_ATTRIBUTES& g = Groups.Groups[i];
    // The group must be enabled and not deny-only, so a token whose Administrators group only
    // serves to deny access is not counted.
    if (EqualSid(g.Sid, admins) && (g.Attributes & SE_GROUP_ENABLED) && !(g.Attributes & SE_GROUP_USE_FOR_DENY_ONLY))
      found = true;
  }
  // The SID is freed after the scan whether or not a match was found.
  FreeSid(admins);
  return found;
}
