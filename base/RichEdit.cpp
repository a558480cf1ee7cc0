/*
 * Backs the rich edit control. TRichEditStrings shows its text as lines by reading the whole text
 * on each access, splitting it at CR, LF or CR LF and writing back the CR LF join, so no lines are
 * kept apart from the control. Streams carry plain text through a string list, or RTF through the
 * control's stream messages and the two callbacks here. Steps that may have to make the window run
 * in the edit's own frame and then resume the caller's. FSavedRtf carries the content across a
 * remaking of the window, and FSettingText silences change notices while text is assigned or the
 * window is made.
 */
#include "base/RichEdit.h"

#include <richedit.h>

#include <cstring>
#include <vector>

#include "base/Streams.h"

namespace {

// Empty text gives no lines, and a final line end adds none: "a\r\nb\n\nc" gives a, b, "" and c,
// while "a\r\n" gives only a.
std::vector<String> SplitLines(const String& Text) {
  std::vector<String> lines;
  size_t i = 0, n = Text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && Text[i] != L'\r' && Text[i] != L'\n') ++i;
    lines.push_back(Text.substr(start, i - start));
    if (i < n && Text[i] == L'\r') ++i;
    // CR before LF is taken as one break, but LF before CR as two.
    if (i < n && Text[i] == L'\n') ++i;
  }
  return lines;
}

String JoinLines(const std::vector<String>& Lines) {
  String s;
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (i) s += L"\r\n";
    s += Lines[i];
  }
  return s;
}

struct TStreamInState {
  const char* Data;
  size_t Left;
};

// Hands out at most Count bytes per call and moves past them; once Left is zero it reports no
// bytes, which ends the stream, and the zero return reports no error.
DWORD CALLBACK StreamInCallback(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  auto* st = reinterpret_cast<TStreamInState*>(Cookie);
  size_t n = Min(st->Left, static_cast<size_t>(Count));
  std::memcpy(Buffer, st->Data, n);
  st->Data += n;
  st->Left -= n;
  *Done = static_cast<LONG>(n);
  return 0;
}

// Every chunk is appended whole to the string the cookie points to.
DWORD CALLBACK StreamOutCallback(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  reinterpret_cast<AnsiString*>(Cookie)->append(reinterpret_cast<const char*>(Buffer), static_cast<size_t>(Count));
  *Done = Count;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// TTextAttributes

TColor TTextAttributes::Color() {
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof(cf);
  cf.dwMask = CFM_COLOR;
  SendMessageW(FOwner->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  if (cf.dwEffects & CFE_AUTOCOLOR) return clWindowText;
  return static_cast<TColor>(cf.crTextColor);
}

void TTextAttributes::SetColor(TColor Value) {
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof(cf);
  cf.dwMask = CFM_COLOR;
  // Both map to the automatic colour, which Color reads back as clWindowText; other colours are
  // resolved to RGB first.
  if (Value == clWindowText || Value == clDefault)
    cf.dwEffects = CFE_AUTOCOLOR;
  else
    cf.crTextColor = static_cast<COLORREF>(ColorToRGB(Value));
  SendMessageW(FOwner->Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

// ---------------------------------------------------------------------------
// TRichEditStrings

String TRichEditStrings::Get(int Index) const {
  // Lines are never cached: each call splits the current text afresh, so every access costs a pass
  // over the whole text.
  std::vector<String> lines = SplitLines(FOwner->Text());
  if (Index < 0 || Index >= static_cast<int>(lines.size())) IndexError(Index);
  return lines[Index];
}

int TRichEditStrings::GetCount() const { return static_cast<int>(SplitLines(FOwner->Text()).size()); }

void TRichEditStrings::Put(int Index, const String& S) {
  std::vector<String> lines = SplitLines(FOwner->Text());
  if (Index < 0 || Index >= static_cast<int>(lines.size())) IndexError(Index);
  lines[Index] = S;
  FOwner->SetText(JoinLines(lines));
}

void TRichEditStrings::Insert(int Index, const String& S) {
  std::vector<String> lines = SplitLines(FOwner->Text());
  // Index may equal the count, which appends a line.
  if (Index < 0 || Index > static_cast<int>(lines.size())) IndexError(Index);
  lines.insert(lines.begin() + Index, S);
  FOwner->SetText(JoinLines(lines));
}

void TRichEditStrings::Delete(int Index) {
  std::vector<String> lines = SplitLines(FOwner->Text());
  if (Index < 0 || Index >= static_cast<int>(lines.size())) IndexError(Index);
  lines.erase(lines.begin() + Index);
  FOwner->SetText(JoinLines(lines));
}

void TRichEditStrings::Clear() { FOwner->SetText(L""); }

void TRichEditStrings::SetText(const String& Value) { FOwner->SetText(Value); }

void TRichEditStrings::LoadFromStream(TStream* Stream) {
  // Reads from the current position to the end; a stream already at its end gives empty data.
  int64_t left = Stream->Size() - Stream->Position();
  AnsiString data(static_cast<size_t>(left > 0 ? left : 0), '\0');
  if (!data.empty()) Stream->ReadBuffer(data.data(), static_cast<int>(data.size()));
  if (FOwner->FPlainText) {
    TStringList text;
    TStringStream s(data);
    text.LoadFromStream(&s);
    String t = text.Text();
    // A CR LF at the end of the list's text is cut, so the control gets no empty last line.
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, L"\r\n") == 0) t.resize(t.size() - 2);
    FOwner->SetText(t);
    return;
  }
  FOwner->StreamIn(data, SF_RTF);
}

void TRichEditStrings::SaveToStream(TStream* Stream, TTextEncoding Encoding) {
  if (FOwner->FPlainText) {
    TStringList text;
    // Only the plain path uses Encoding; RTF goes out as the control's bytes.
    text.SetText(FOwner->Text());
    text.SaveToStream(Stream, Encoding);
    return;
  }
  // The edit's window may be made for it, and its making runs handlers that
  // may free the edit: the text is written only while it lives.
  AnsiString rtf;
  if (!InOwnFrame(FOwner, [&] { rtf = FOwner->StreamOut(SF_RTF); })) return;
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
  if (!rtf.empty()) Stream->WriteBuffer(rtf.data(), static_cast<int>(rtf.size()));
}

// ---------------------------------------------------------------------------
// TCustomRichEdit

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomEdit(AOwner), FLines(new TRichEditStrings(this)), FSelAttributes(new TTextAttributes(this)) {
  FWidth = 185;
  FHeight = 89;
}

void TCustomRichEdit::Destroy() {
  // The lines and the selection's attributes stay until the memory goes
  // (they hold nothing of their own): code that still holds the destroyed
  // rich edit reads them.
  TCustomEdit::Destroy();
}

void TCustomRichEdit::CreateParams(TCreateParams& Params) {
  // The rich edit window class comes from this library, so the library is loaded before the class
  // is named; the static loads it once and keeps it.
  static HMODULE library = LoadLibraryW(L"riched20.dll");
  (void)library;
  TCustomEdit::CreateParams(Params);
  CreateSubClass(Params, RICHEDIT_CLASSW);
  Params.Style |= ES_MULTILINE | ES_WANTRETURN | ES_NOHIDESEL;
  if (FWordWrap) Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth) Params.Style |= WS_HSCROLL;
  if (FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth) Params.Style |= WS_VSCROLL;
}

void TCustomRichEdit::CreateWnd() {
  FSettingText = true;
  // While the flag is set, Dispatch drops EN_CHANGE, so restoring saved content reports no change.
  TRestoreWhileAlive reset(this, [this] { FSettingText = false; });
  TCustomEdit::CreateWnd();
  // A MaxLength of zero or less asks for the control's largest limit.
  SendMessageW(FHandle, EM_EXLIMITTEXT, 0, MaxLength() > 0 ? MaxLength() : 0x7FFFFFFE);
  // Target width 0 wraps at the window's edge; 1 keeps lines unwrapped.
  SendMessageW(FHandle, EM_SETTARGETDEVICE, 0, FWordWrap ? 0 : 1);
  SendMessageW(FHandle, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(FColor)));
  if (!FSavedRtf.empty()) {
    AnsiString rtf;
    // Swapping empties FSavedRtf first, so a later making of the window cannot restore stale
    // content.
    rtf.swap(FSavedRtf);
    WriteWindowStream(rtf, SF_RTF);
  }
  // Set last, so no change notice goes out for the steps above.
  SendMessageW(FHandle, EM_SETEVENTMASK, 0, ENM_CHANGE);
}

void TCustomRichEdit::SaveWindowState() {
  // The rich text is taken while the handle is there, for CreateWnd to write back.
  if (FHandle) FSavedRtf = ReadWindowStream(SF_RTF);
  TCustomEdit::SaveWindowState();
}

String TCustomRichEdit::Text() {
  if (!FHandle) return TCustomEdit::Text();
  GETTEXTLENGTHEX len{GTL_USECRLF | GTL_PRECISE | GTL_NUMCHARS, 1200};
  int n = static_cast<int>(SendMessageW(FHandle, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&len), 0));
  if (n <= 0) return String();
  // One character more than the count, for the terminator EM_GETTEXTEX writes.
  String s(static_cast<size_t>(n) + 1, L'\0');
  GETTEXTEX get{};
  get.cb = static_cast<DWORD>((n + 1) * sizeof(wchar_t));
  get.flags = GT_USECRLF;
  get.codepage = 1200;
  int got = static_cast<int>(SendMessageW(FHandle, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                          reinterpret_cast<LPARAM>(s.data())));
  // The copied count is clamped to 0..n, so a failed or short copy never leaves stray characters.
  s.resize(static_cast<size_t>(Max(0, Min(got, n))));
  return s;
}

void TCustomRichEdit::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  if (FHandle) SendMessageW(FHandle, EM_SETTARGETDEVICE, 0, Value ? 0 : 1);
}

void TCustomRichEdit::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  // Scroll bars are window styles set in CreateParams, so the window is made again.
  RecreateWnd();
}

int TCustomRichEdit::SelStart() {
  if (!FHandle) return TCustomEdit::SelStart();
  CHARRANGE r{};
  SendMessageW(FHandle, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
  return r.cpMin;
}

void TCustomRichEdit::SetSelStart(int Value) {
  // The window's making runs handlers that may free the edit.
  InOwnFrame(this, [&] {
    HandleNeeded();
    CHARRANGE r{Value, Value};
    SendMessageW(FHandle, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

int TCustomRichEdit::SelLength() {
  if (!FHandle) return TCustomEdit::SelLength();
  CHARRANGE r{};
  SendMessageW(FHandle, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
  return r.cpMax - r.cpMin;
}

void TCustomRichEdit::SetSelLength(int Value) {
  InOwnFrame(this, [&] {
    HandleNeeded();
    CHARRANGE r{};
    SendMessageW(FHandle, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    // Keeps the start and moves the end: start 3 with Value 4 selects 3 to 7.
    r.cpMax = r.cpMin + Value;
    SendMessageW(FHandle, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TCustomRichEdit::Clear() {
  // An empty text raises Change directly instead of being assigned again.
  if (Text().empty())
    Change();
  else
    SetText(L"");
}

void TCustomRichEdit::StreamIn(const AnsiString& Data, UINT Format) {
  // The window's making runs handlers that may free the edit.
  InOwnFrame(this, [&] {
    HandleNeeded();
    WriteWindowStream(Data, Format);
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TCustomRichEdit::WriteWindowStream(const AnsiString& Data, UINT Format) {
  // The state lives on the stack, which is enough because EM_STREAMIN calls back only before
  // SendMessageW returns.
  TStreamInState st{Data.data(), Data.size()};
  EDITSTREAM es{};
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&st);
  es.pfnCallback = &StreamInCallback;
  SendMessageW(FHandle, EM_STREAMIN, Format, reinterpret_cast<LPARAM>(&es));
}

AnsiString TCustomRichEdit::StreamOut(UINT Format) {
  // The window's making runs handlers that may free the edit.
  AnsiString out;
  InOwnFrame(this, [&] {
    HandleNeeded();
    out = ReadWindowStream(Format);
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
  return out;
}

AnsiString TCustomRichEdit::ReadWindowStream(UINT Format) {
  AnsiString out;
  EDITSTREAM es{};
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
  es.pfnCallback = &StreamOutCallback;
  SendMessageW(FHandle, EM_STREAMOUT, Format, reinterpret_cast<LPARAM>(&es));
  return out;
}

void TCustomRichEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETTEXT: {
      // An assigned text reports its change once, through TextChanged.
      WithFlagSet(this, FSettingText, [&] { TCustomEdit::Dispatch(Message); });
      return;
    }
    case CN_COMMAND:
      // EN_CHANGE is dropped while FSettingText is set, that is, during WM_SETTEXT and while the
      // window is made.
      if (HIWORD(Message.WParam) == EN_CHANGE && FSettingText) return;
      break;
    case EM_LIMITTEXT:
      // No limit of our own means the control's largest, not its default.
      Message.Msg = EM_EXLIMITTEXT;
      // WParam 100 gives a limit of 100; WParam 0 gives the largest.
      Message.LParam = Message.WParam ? static_cast<LPARAM>(Message.WParam) : 0x7FFFFFFE;
      Message.WParam = 0;
      break;
    case CM_COLORCHANGED:
      TCustomEdit::Dispatch(Message);
      // The background reaches the control only by message, so each colour change is passed on
      // once the base class has handled it.
      if (FHandle) SendMessageW(FHandle, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(FColor)));
      return;
    default:
      break;
  }
  TCustomEdit::Dispatch(Message);
}
