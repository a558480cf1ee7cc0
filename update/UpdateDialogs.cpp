/*
 * Chooses how an update text is shown and builds the small windows the update uses: the what's-new
 * and licence dialogs, the download progress window, the login form and an HTML dialog. IsRtfText
 * and IsHtmlText pick the kind of text. WhatsNewDialog and EULADialog then either hand the lines
 * to the component's event or build a TTextDialog with its content area and a row of buttons.
 * Those two steps run through RunStep and OnGui, read their captions from the control file, and
 * return 0 to go on or -1 to stop. Every text reader rewinds the stream before and after reading,
 * so the next reader always starts at the beginning.
 */
#include "update/UpdateDialogs.h"

#include <oleauto.h>
#include <urlmon.h>

#include <memory>

#include "base/Button.h"
#include "base/Image.h"
#include "base/MemIniFile.h"
#include "base/ProgressBar.h"
#include "base/RadioButton.h"
#include "base/RichEdit.h"
#include "base/ScrollBox.h"
#include "base/StdCtrls.h"
#include "ui/controls/labels/HTMLabel.h"
#include "update/NetUpdate.h"
#include "update/UpdatePictures.h"
#include "update/UpdateStatus.h"

// ---------------------------------------------------------------------------
// Kinds of text

bool IsRtfText(TStream* Stream) {
  Stream->SetPosition(0);
  char head[5] = {};
  int got = Stream->Read(head, 5);
  Stream->SetPosition(0);
  if (got < 5) return false;
  // Only the first five bytes count, decoded as code page 1252 and compared without case, so a
  // stream starting "{\rtf1" is RTF. A stream shorter than five bytes is never RTF.
  return UpperCase(AnsiToWide(AnsiString(head, 5), 1252)) == L"{\\RTF";
}

bool IsHtmlText(TStream* Stream) {
  Stream->SetPosition(0);
  // Reads the whole stream into memory. An empty stream gives false, and so does any text without
  // "</", even when it holds other tags.
  std::string text(static_cast<size_t>(Stream->Size()), '\0');
  if (!text.empty()) Stream->ReadBuffer(text.data(), static_cast<int>(text.size()));
  Stream->SetPosition(0);
  return text.find("</") != std::string::npos;
}

namespace {

std::unique_ptr<TStringList> LinesOf(TStream* Stream) {
  std::unique_ptr<TStringList> lines(new TStringList);
  Stream->SetPosition(0);
  lines->LoadFromStream(Stream);
  Stream->SetPosition(0);
  return lines;
}

// The dialog frame of the what's-new and licence texts: 400 × 400, centred,
// a system menu only; the content area at (10, 10).
class TTextDialog : public TForm {
 public:
  explicit TTextDialog(const String& Caption) : TForm(nullptr) {
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetPosition(TPosition::poScreenCenter);
    SetBounds(0, 0, 400, 400);
    SetCaption(Caption);
  }
};

// Keeps a 10-pixel margin on the left, top and right, and 50 pixels below for the button row. For
// example, a 394 × 372 client area gives a rectangle 374 wide from y 10 to y 322.
TRect ContentRect(TForm* Form) { return Bounds(10, 10, Form->ClientWidth() - 20, Form->ClientHeight() - 60); }

// A read-only rich edit (RTF) or memo (plain text) over the content area.
TWinControl* AddTextView(TForm* Form, TStream* Text, bool Rtf) {
  TRect r = ContentRect(Form);
  if (Rtf) {
    auto* rich = new TRichEdit(Form);
    rich->SetParent(Form);
    rich->SetBoundsRect(r);
    rich->SetReadOnly(true);
    rich->SetWordWrap(true);
    rich->SetScrollBars(TScrollStyle::ssVertical);
    Text->SetPosition(0);
    rich->Lines()->LoadFromStream(Text);
    Text->SetPosition(0);
    return rich;
  }
  auto* memo = new TMemo(Form);
  memo->SetParent(Form);
  memo->SetBoundsRect(r);
  memo->SetReadOnly(true);
  memo->SetWordWrap(true);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  memo->SetText(LinesOf(Text)->Text());
  return memo;
}

// Right is the button's right edge and its default width is kept, so the button grows leftwards
// from there.
TButton* AddButton(TForm* Form, const String& Caption, int Right, int Top, TModalResult Result, int TabOrder) {
  auto* b = new TButton(Form);
  b->SetParent(Form);
  b->SetCaption(Caption);
  b->SetBounds(Right - b->Width(), Top, b->Width(), b->Height());
  b->SetModalResult(Result);
  b->SetTabOrder(TabOrder);
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// What's new and licence

int TNetUpdate::WhatsNewDialog(TMemoryStream* ms) {
  return RunStep<int>(-1, [&]() -> int {
    bool rtf = IsRtfText(ms);
    // An RTF text always goes to the built-in dialog, even when a handler is set. For plain text
    // the handler decides alone: res stays 1 to go on, and any other value stops.
    if (OnDownloadedWhatsNew && !rtf) {
      int res = 1;
      auto lines = LinesOf(ms);
      OnGui([&] { OnDownloadedWhatsNew(this, lines.get(), res); });
      return res == 1 ? 0 : -1;
    }
    auto ini = ControlFile();
    String caption = ini->ReadString(L"whatsnew", L"caption", L"What's new");
    String ok = ini->ReadString(L"whatsnew", L"okbtn", L"Ok");
    String cancel = ini->ReadString(L"whatsnew", L"cancelbtn", L"Cancel");
    TModalResult result = mrNone;
    OnGui([&] {
      TOwned<TForm> form(new TTextDialog(caption));
      TRect r = ContentRect(form);
      if (!rtf && IsHtmlText(ms)) {
        auto* box = new TScrollBox(form);
        box->SetParent(form);
        box->SetBorderStyle(TBorderStyleKind::bsNone);
        box->SetCtl3D(false);
        box->SetBoundsRect(r);
        auto* label = new THTMLabel(form);
        label->SetParent(box);
        // The label is made narrower by the width of a vertical scroll bar so that wrapped lines
        // are not hidden under it. Its height of 20 grows through AutoSizing.
        label->SetBounds(0, 0, r.Width() - GetSystemMetrics(SM_CXVSCROLL), 20);
        label->SetAutoSizing(true);
        label->SetHTMLText(LinesOf(ms).get());
        box->UpdateScrollBars();
      } else {
        AddTextView(form, ms, rtf);
      }
      // Cancel's right edge is at r.right and OK's is 85 pixels further left, which leaves a
      // 10-pixel gap between two 75-wide buttons.
      int top = r.bottom + 10;
      AddButton(form, ok, r.right - 10 - 75, top, mrOk, 0);
      AddButton(form, cancel, r.right, top, mrCancel, 1);
      result = form->ShowModal();
    });
    // Only Cancel reports WhatsNewNotAccepted and stops; any other modal result goes on.
    if (result == mrCancel) {
      DoStatus(UpdateStatus::WhatsNewNotAccepted, L"", 14, 0);
      return -1;
    }
    return 0;
  });
}

int TNetUpdate::EULADialog(TMemoryStream* stream) {
  return RunStep<int>(-1, [&]() -> int {
    bool rtf = IsRtfText(stream);
    int answer = 0;
    // With a handler, a refusal there always stops the step. For RTF the handler's answer is
    // final. For plain text the built-in dialog still follows and must be accepted too, so both
    // must agree.
    if (OnDownloadedEULA) {
      int res = 1;
      auto lines = LinesOf(stream);
      OnGui([&] { OnDownloadedEULA(this, lines.get(), res); });
      if (res != 1) answer = -1;
      if (rtf) return answer;
    }
    auto ini = ControlFile();
    String caption = ini->ReadString(L"eula", L"caption", L"");
    String ok = ini->ReadString(L"eula", L"okbtn", L"Ok");
    String accept = ini->ReadString(L"eula", L"accept", L"I accept");
    String refuse = ini->ReadString(L"eula", L"notaccept", L"I do not accept");
    bool accepted = false;
    OnGui([&] {
      // Made here and given no handler: nothing but the user's choice ends
      // the dialog, which is then read.
      TOwned<TForm> form(new TTextDialog(caption));
      TRect r = ContentRect(form);
      AddTextView(form, stream, rtf);
      int top = r.bottom + 10;
      AddButton(form, ok, r.right, top, mrOk, 0);
      auto* yes = new TRadioButton(form);
      yes->SetParent(form);
      yes->SetCaption(accept);
      yes->SetBounds(10, top, yes->Width(), yes->Height());
      yes->SetTabOrder(1);
      auto* no = new TRadioButton(form);
      no->SetParent(form);
      no->SetCaption(refuse);
      // Placed 10 pixels to the right of the "yes" button, which starts at x 10.
      no->SetBounds(yes->Width() + 20, top, no->Width(), no->Height());
      no->SetTabOrder(2);
      // Refusal is preselected, so pressing OK without choosing still refuses.
      no->SetChecked(true);
      // Closing the window otherwise than by OK refuses as well.
      accepted = form->ShowModal() == mrOk && yes->Checked();
    });
    if (!accepted) answer = -1;
    return answer;
  });
}

// ---------------------------------------------------------------------------
// Progress window

TProgressForm::TProgressForm(TComponent* AOwner, int) : TForm(AOwner) {
  SetBounds(0, 0, 300, 110);
  SetCaption(StatusTemplate(UpdateStatus::DownloadingShort));
  SetPosition(TPosition::poScreenCenter);
  SetBorderStyle(TFormBorderStyle::bsDialog);
  // Shows no border icons, so the title bar offers no way to close the window.
  SetBorderIcons({});
  FileLabel = new TLabel(this);
  FileLabel->SetName(L"FileLabel");
  FileLabel->SetParent(this);
  FileLabel->SetBounds(10, 10, FileLabel->Width(), FileLabel->Height());
  ProgressBar = new TProgressBar(this);
  ProgressBar->SetName(L"ProgressBar");
  ProgressBar->SetParent(this);
  ProgressBar->SetBounds(10, 40, 264, ProgressBar->Height());
}

// The window gets no owner, so it lasts until FreeProgressForm frees it.
TProgressForm* CreateProgressForm(TNetUpdate*) { return new TProgressForm(nullptr, 0); }

void ShowProgressForm(TProgressForm* Form, bool Show) {
  // A null window is ignored here and in UpdateProgressForm, so callers need not check.
  if (!Form) return;
  if (Show) {
    // A handler of the showing may free the window.
    TFreeWatch watch(Form);
    Form->Show();
    if (watch.Freed()) return;
    // Repaints at once so the window appears before the download blocks.
    Form->Update();
  } else {
    Form->Hide();
  }
}

void UpdateProgressForm(TProgressForm* Form, const String& FileName, int Pos, int Size) {
  if (!Form) return;
  // The range is set before the position, so a position above the old maximum is not cut down to
  // it.
  Form->ProgressBar->SetRange(0, Size);
  Form->ProgressBar->SetPosition(Pos);
  // A handler of the label's change may free the window.
  TFreeWatch watch(Form);
  Form->FileLabel->SetCaption(StatusText(UpdateStatus::Downloading, ExtractFileName(FileName)));
  if (watch.Freed()) return;
  // Sets the caption again after the label's change, unless the label's handler freed the window.
  Form->SetCaption(StatusTemplate(UpdateStatus::DownloadingShort));
}

// Also sets the caller's pointer to null, so later calls fall into the null checks.
void FreeProgressForm(TProgressForm*& Form) { FreeAndNil(Form); }

// ---------------------------------------------------------------------------
// Login

TKelLoginForm::TKelLoginForm(TComponent* AOwner) : TForm(AOwner) {
  BeginLoading();
  SetName(L"KelLoginForm");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetBorderIcons({TBorderIcon::biSystemMenu});
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(320);
  SetClientHeight(189);
  Image1 = new TImage(this);
  Image1->SetName(L"Image1");
  Image1->SetParent(this);
  Image1->SetBounds(0, 0, 320, 60);
  Label1 = new TLabel(this);
  Label1->SetName(L"Label1");
  Label1->SetParent(this);
  Label1->SetLeft(16);
  Label1->SetTop(80);
  Label1->SetCaption(L"&User name: ");
  Label2 = new TLabel(this);
  Label2->SetName(L"Label2");
  Label2->SetParent(this);
  Label2->SetLeft(16);
  Label2->SetTop(112);
  Label2->SetCaption(L"&Password:");
  Edit1 = new TEdit(this);
  Edit1->SetName(L"Edit1");
  Edit1->SetParent(this);
  Edit1->SetBounds(104, 77, 193, 21);
  Edit2 = new TEdit(this);
  Edit2->SetName(L"Edit2");
  Edit2->SetParent(this);
  Edit2->SetBounds(104, 109, 193, 21);
  Edit2->SetPasswordChar(L'*');
  // The "&" in the label captions gives access keys that move focus to the matching edit.
  Label1->SetFocusControl(Edit1);
  Label2->SetFocusControl(Edit2);
  Button1 = new TButton(this);
  Button1->SetName(L"Button1");
  Button1->SetParent(this);
  Button1->SetBounds(144, 152, 75, 25);
  Button1->SetCaption(L"OK");
  Button1->SetDefault(true);
  Button1->SetModalResult(mrOk);
  Button2 = new TButton(this);
  Button2->SetName(L"Button2");
  Button2->SetParent(this);
  Button2->SetBounds(224, 152, 75, 25);
  Button2->SetCaption(L"Cancel");
  Button2->SetCancel(true);
  Button2->SetModalResult(mrCancel);
  SetActiveControl(Edit1);
  EndLoading();
  // The banner is drawn only after loading has ended, and only when the picture has a bitmap.
  if (TBitmap* banner = Image1->Picture()->Bitmap()) DrawLoginBanner(banner, 320, 60);
}

bool ShowLoginDialog(const String& Caption, String& User, String& Password) {
  TOwned<TKelLoginForm> form(new TKelLoginForm(Application));
  form->SetCaption(Caption);
  // Anything but OK returns false and leaves User and Password unchanged.
  if (form->ShowModal() != mrOk) return false;
  User = form->Edit1->Text();
  Password = form->Edit2->Text();
  return true;
}

// ---------------------------------------------------------------------------
// HTML dialog

void ShowHTMLDialogURL(HWND Parent, const String& Url) {
  // MSHTML is loaded at run time. A missing library or export returns quietly without showing
  // anything.
  HMODULE lib = LoadLibraryW(L"MSHTML.DLL");
  if (!lib) return;
  using ShowFn = HRESULT(WINAPI*)(HWND, IMoniker*, VARIANT*, WCHAR*, VARIANT*);
  auto show = reinterpret_cast<ShowFn>(GetProcAddress(lib, "ShowHTMLDialog"));
  if (!show) {
    FreeLibrary(lib);
    return;
  }
  IMoniker* moniker = nullptr;
  // If the moniker cannot be made, hr keeps that failure and the check at the end raises it.
  HRESULT hr = CreateURLMonikerEx(nullptr, Url.c_str(), &moniker, URL_MK_UNIFORM);
  if (SUCCEEDED(hr)) {
    VARIANT in, out;
    VariantInit(&in);
    VariantInit(&out);
    in.vt = VT_BSTR;
    // The input argument is a string variant. Clearing both variants afterwards frees this string
    // and whatever the dialog returned.
    in.bstrVal = SysAllocString(L"");
    hr = show(Parent, moniker, &in, nullptr, &out);
    VariantClear(&in);
    VariantClear(&out);
    moniker->Release();
  }
  // The library is freed before any throw, so the failure path does not keep it loaded.
  FreeLibrary(lib);
  // A failed moniker or dialog becomes an EOSError carrying the system's message for that HRESULT.
  if (FAILED(hr)) throw EOSError(static_cast<DWORD>(hr), SysErrorMessage(static_cast<DWORD>(hr)));
}

void TNetUpdate::ShowHTMLDialog(const String& s) {
  RunStep([&] {
    HWND parent = nullptr;
    // The dialog's parent is the owner's window when the owner is a windowed control; otherwise it
    // has no parent.
    if (auto* owner = dynamic_cast<TWinControl*>(Owner())) parent = owner->Handle();
    ShowHTMLDialogURL(parent, s);
  });
}
