/*
 * Builds a modal update wizard in code and drives a TNetUpdate through its steps: connection and
 * version check, what's-new text, licence, component choice, download and restart.
 * TNetUpdateWizard keeps the settings and in Execute creates a TWUWIZ, copies them in, sets the
 * language's captions and shows it modally, then frees it and puts back the update's progress
 * handlers. Each TWUWIZ step runs as a frame of the window and, after each call into the update,
 * checks that the update and the window still exist before going on. With AutoRun set, a step
 * clicks the next page's button itself after a short pause.
 */
#include "update/NetUpdateWizard.h"

#include <cmath>
#include <deque>
#include <iterator>
#include <memory>

#include "base/Button.h"
#include "base/CheckListBox.h"
#include "base/DisplayText.h"
#include "base/Dialogs.h"
#include "base/EndParts.h"
#include "base/FormatSettings.h"
#include "base/Image.h"
#include "base/Menus.h"
#include "base/PageControl.h"
#include "base/ProgressBar.h"
#include "base/RadioButton.h"
#include "base/RichEdit.h"
#include "base/Shape.h"
#include "base/Shell.h"
#include "base/StdCtrls.h"
#include "update/UpdateDialogs.h"

namespace {

// Every button shares these bounds at the bottom right of its page, with a right edge of 224 + 91
// = 315. FitButton later widens a button leftwards and keeps that right edge.
constexpr int kButtonLeft = 224, kButtonTop = 224, kButtonWidth = 91, kButtonHeight = 25;

// Tabs are hidden, so pages change only through ShowPage.
TTabSheet* AddPage(TWUWIZ* Form, TPageControl* Pages, const wchar_t* Name) {
  auto* page = new TTabSheet(Form);
  page->SetName(Name);
  page->SetPageControl(Pages);
  page->SetTabVisible(false);
  return page;
}

TLabel* AddLabel(TWUWIZ* Form, TWinControl* Parent, const wchar_t* Name, const wchar_t* Caption, int L, int T) {
  auto* label = new TLabel(Form);
  label->SetName(Name);
  label->SetParent(Parent);
  label->SetLeft(L);
  label->SetTop(T);
  label->SetCaption(Caption);
  return label;
}

TButton* AddButton(TWUWIZ* Form, TWinControl* Parent, const wchar_t* Name, const wchar_t* Caption) {
  auto* b = new TButton(Form);
  b->SetName(Name);
  b->SetParent(Parent);
  b->SetBounds(kButtonLeft, kButtonTop, kButtonWidth, kButtonHeight);
  b->SetCaption(Caption);
  return b;
}

// Bars span from left 8 to 313, the same width as the wide labels.
TProgressBar* AddBar(TWUWIZ* Form, TWinControl* Parent, const wchar_t* Name, int Top) {
  auto* bar = new TProgressBar(Form);
  bar->SetName(Name);
  bar->SetParent(Parent);
  bar->SetBounds(8, Top, 305, 17);
  bar->SetSmooth(true);
  return bar;
}

// Item hands the created menu item back, so the constructor can keep it and bind its click handler
// once everything is built.
TPopupMenu* AddViewMenu(TWUWIZ* Form, const wchar_t* Name, const wchar_t* ItemName, TMenuItem*& Item) {
  auto* menu = new TPopupMenu(Form);
  menu->SetName(Name);
  auto* item = new TMenuItem(Form);
  item->SetName(ItemName);
  item->SetCaption(L"View in Notepad");
  menu->Items()->Add(item);
  Item = item;
  return menu;
}

// The steps below go on after a change of one of the window's controls:
// each answers false when a handler of the change freed the control (its
// page or the window with it), and the step then ends.

// Focuses Control when it can take the focus.
VANTREL_LAST_ACT bool FocusAlive(TWinControl* Control) {
  // The watch is taken before the change, so a handler that frees Control during SetFocus is still
  // noticed.
  TFreeWatch watch(Control);
  if (Control->CanFocus()) Control->SetFocus();
  return !watch.Freed();
}

// Enables or disables a control.
VANTREL_LAST_ACT bool EnabledAlive(TControl* Control, bool Enabled) {
  TFreeWatch watch(Control);
  Control->SetEnabled(Enabled);
  return !watch.Freed();
}

// Enables a button and focuses it, ready for the next click.
VANTREL_LAST_ACT bool ReadyAlive(TWinControl* Button) {
  // Focus is tried only if the control survived being enabled.
  if (!EnabledAlive(Button, true)) return false;
  return FocusAlive(Button);
}

// Sets the caption of a control or menu item.
template <class C>
VANTREL_LAST_ACT bool CaptionAlive(C* Control, const String& Caption) {
  TFreeWatch watch(Control);
  Control->SetCaption(Caption);
  return !watch.Freed();
}

// Shows Shown where Hidden was (the plain and the rich view of a text).
VANTREL_LAST_ACT bool ShowInsteadAlive(TControl* Hidden, TControl* Shown) {
  // Hidden's watch is checked before Shown is touched, since hiding may have freed the window and
  // Shown with it.
  TFreeWatch hidden(Hidden);
  Hidden->SetVisible(false);
  if (hidden.Freed()) return false;
  TFreeWatch shown(Shown);
  Shown->SetVisible(true);
  return !shown.Freed();
}

// An RTF text in its rich view, the plain view hidden.
VANTREL_LAST_ACT bool RichTextAlive(TMemo* Plain, TRichEdit* Rich, TStream* Text) {
  // The rich view is made visible before its text loads, and both steps must leave it alive.
  if (!ShowInsteadAlive(Plain, Rich)) return false;
  TFreeWatch watch(Rich);
  Rich->Lines()->LoadFromStream(Text);
  return !watch.Freed();
}

// A plain text in its view, the rich view hidden.
VANTREL_LAST_ACT bool PlainTextAlive(TMemo* Plain, TRichEdit* Rich, const String& Text) {
  // This mirrors RichTextAlive: the rich view is hidden first and the plain view then gets the
  // text.
  if (!ShowInsteadAlive(Rich, Plain)) return false;
  TFreeWatch watch(Plain);
  Plain->SetText(Text);
  return !watch.Freed();
}

// A download stream rewritten from lines that an event may have changed.
void RewriteFromLines(TMemoryStream* Stream, TStrings* Lines) {
  // Clearing first drops the downloaded bytes, so the stream ends up holding only the lines' text.
  Stream->Clear();
  // Lines that a control owns are written as its frame, whose handlers may
  // free them: the stream is left as it is then.
  TLifeWatch lines(Lines->LifeMarks());
  Lines->SaveToStream(Stream);
  if (lines.Gone()) return;
  // The stream is rewound so the next reader, such as the reload in ControlButtonClick, starts
  // from the first byte.
  Stream->SetPosition(0);
}

}  // namespace

// ---------------------------------------------------------------------------
// TWUWIZ

TWUWIZ::TWUWIZ(TComponent* AOwner) : TForm(AOwner) {
  // The controls are made between BeginLoading and EndLoading, and the first page is shown only
  // after EndLoading.
  BeginLoading();
  SetName(L"WUWIZ");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetClientWidth(474);
  SetClientHeight(284);
  Font()->SetName(L"Verdana");

  // Shape1 covers almost the whole client area. Execute either fits the window to it or hides its
  // outline, depending on the border style.
  Shape1 = new TShape(this);
  Shape1->SetName(L"Shape1");
  Shape1->SetParent(this);
  Shape1->SetBounds(2, 1, 471, 281);
  Shape1->Brush()->SetColor(clBtnFace);
  // These are default billboard bounds; Execute replaces them with the wizard's settings.
  BillBoard = new TImage(this);
  BillBoard->SetName(L"BillBoard");
  BillBoard->SetParent(this);
  BillBoard->SetBounds(9, 27, 116, 201);
  PageControl1 = new TPageControl(this);
  PageControl1->SetName(L"PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetBounds(136, 8, 329, 265);
  PageControl1->SetStyle(TTabStyle::tsFlatButtons);

  // The pages are added in wizard order and are selected only through ShowPage.
  WelcomePage = AddPage(this, PageControl1, L"WelcomePage");
  VersionPage = AddPage(this, PageControl1, L"VersionPage");
  WhatsNewPage = AddPage(this, PageControl1, L"WhatsNewPage");
  DownloadPage = AddPage(this, PageControl1, L"DownloadPage");
  EULAPage = AddPage(this, PageControl1, L"EULAPage");
  FilesPage = AddPage(this, PageControl1, L"FilesPage");
  CompletedPage = AddPage(this, PageControl1, L"CompletedPage");

  WelcomeLabel = AddLabel(this, WelcomePage, L"WelcomeLabel",
                          L"Press start to start checking for available application updates ...", 8, 16);
  WelcomeLabel->SetAutoSize(false);
  WelcomeLabel->SetBounds(8, 16, 305, 60);
  WelcomeLabel->SetWordWrap(true);
  StartButton = AddButton(this, WelcomePage, L"StartButton", L"Start");

  VersionInfoLabel = AddLabel(this, VersionPage, L"VersionInfoLabel", L"", 8, 16);
  VersionInfoLabel->SetAutoSize(false);
  VersionInfoLabel->SetBounds(8, 16, 305, 85);
  VersionInfoLabel->SetWordWrap(true);
  ControlButton = AddButton(this, VersionPage, L"ControlButton", L"Get update");
  // The button stays disabled until StartButtonClick has set its caption from the version check.
  ControlButton->SetEnabled(false);

  WhatsNewPopupMenu = AddViewMenu(this, L"WhatsNewPopupMenu", L"ViewinNotepad1", ViewinNotepad1);
  EULAPopupMenu = AddViewMenu(this, L"EULAPopupMenu", L"ViewinNotepad2", ViewinNotepad2);

  WhatsNewLabel = AddLabel(this, WhatsNewPage, L"WhatsNewLabel", L"What's new :", 8, 8);
  WhatsNewMemo = new TMemo(this);
  WhatsNewMemo->SetName(L"WhatsNewMemo");
  WhatsNewMemo->SetParent(WhatsNewPage);
  WhatsNewMemo->SetBounds(8, 28, 305, 185);
  WhatsNewMemo->SetReadOnly(true);
  WhatsNewMemo->SetWordWrap(false);
  WhatsNewMemo->SetScrollBars(TScrollStyle::ssBoth);
  WhatsNewMemo->SetPopupMenu(WhatsNewPopupMenu);
  // The rich edit has the same bounds as the memo and starts hidden. The two views overlay each
  // other, and RichTextAlive or PlainTextAlive shows whichever matches the text.
  WhatsNewRichEdit = new TRichEdit(this);
  WhatsNewRichEdit->SetName(L"WhatsNewRichEdit");
  WhatsNewRichEdit->SetParent(WhatsNewPage);
  WhatsNewRichEdit->SetBounds(8, 28, 305, 185);
  WhatsNewRichEdit->SetReadOnly(true);
  WhatsNewRichEdit->SetScrollBars(TScrollStyle::ssVertical);
  WhatsNewRichEdit->SetVisible(false);
  NewButton = AddButton(this, WhatsNewPage, L"NewButton", L"Next");

  DownloadingLabel = AddLabel(this, DownloadPage, L"DownloadingLabel", L"Downloading files :", 8, 16);
  FileLabel = AddLabel(this, DownloadPage, L"FileLabel", L"", 8, 40);
  FileLabel->SetAutoSize(false);
  FileLabel->SetBounds(8, 40, 305, 17);
  CurrentProgressLabel = AddLabel(this, DownloadPage, L"CurrentProgressLabel", L"Current file progress :", 8, 72);
  FileProgress = AddBar(this, DownloadPage, L"FileProgress", 92);
  TotalProgressLabel = AddLabel(this, DownloadPage, L"TotalProgressLabel", L"Total progress :", 8, 128);
  TotalProgress = AddBar(this, DownloadPage, L"TotalProgress", 148);
  CancelButton = AddButton(this, DownloadPage, L"CancelButton", L"Cancel");

  EULALabel = AddLabel(this, EULAPage, L"EULALabel", L"License agreement :", 8, 8);
  EULAMemo = new TMemo(this);
  EULAMemo->SetName(L"EULAMemo");
  EULAMemo->SetParent(EULAPage);
  EULAMemo->SetBounds(8, 28, 305, 145);
  EULAMemo->SetReadOnly(true);
  EULAMemo->SetScrollBars(TScrollStyle::ssVertical);
  EULAMemo->SetPopupMenu(EULAPopupMenu);
  EULARichEdit = new TRichEdit(this);
  EULARichEdit->SetName(L"EULARichEdit");
  EULARichEdit->SetParent(EULAPage);
  EULARichEdit->SetBounds(8, 28, 305, 145);
  EULARichEdit->SetReadOnly(true);
  EULARichEdit->SetScrollBars(TScrollStyle::ssVertical);
  EULARichEdit->SetVisible(false);
  // Both radio buttons share RAcceptClick, which reads which one is checked.
  RAccept = new TRadioButton(this);
  RAccept->SetName(L"RAccept");
  RAccept->SetParent(EULAPage);
  RAccept->SetBounds(8, 180, 200, 17);
  RAccept->SetCaption(L"I Accept");
  RNoAccept = new TRadioButton(this);
  RNoAccept->SetName(L"RNoAccept");
  RNoAccept->SetParent(EULAPage);
  RNoAccept->SetBounds(8, 200, 200, 17);
  RNoAccept->SetCaption(L"I do not accept");
  EULAButton = AddButton(this, EULAPage, L"EULAButton", L"Next");
  // The button stays disabled until RAcceptClick sees a choice, or until AutoRun readies it in
  // ShowLicence.
  EULAButton->SetEnabled(false);

  FilesLabel = AddLabel(this, FilesPage, L"FilesLabel", L"Available application components :", 8, 8);
  // Each row carries its file's index in the file list as its object. ListFiles sets it and
  // FilesButtonClick reads it back.
  CheckListBox1 = new TCheckListBox(this);
  CheckListBox1->SetName(L"CheckListBox1");
  CheckListBox1->SetParent(FilesPage);
  CheckListBox1->SetBounds(8, 28, 305, 185);
  FilesButton = AddButton(this, FilesPage, L"FilesButton", L"Next");

  CompletedLabel = AddLabel(this, CompletedPage, L"CompletedLabel", L"Update completed ...", 8, 16);
  // StartDownloadPage empties this text when no restart is needed.
  Label8 = AddLabel(this, CompletedPage, L"Label8", L"Press restart to start the updated application.", 8, 48);
  Label8->SetAutoSize(false);
  Label8->SetBounds(8, 48, 305, 40);
  Label8->SetWordWrap(true);
  RestartButton = AddButton(this, CompletedPage, L"RestartButton", L"Restart");

  EndLoading();
  ShowPage(WelcomePage);

  // The handlers come last: nothing of the window's own runs while it is
  // made, so that whoever makes it goes on with it.
  StartButton->OnClick = Bind(this, &TWUWIZ::StartButtonClick);
  ControlButton->OnClick = Bind(this, &TWUWIZ::ControlButtonClick);
  NewButton->OnClick = Bind(this, &TWUWIZ::NewButtonClick);
  CancelButton->OnClick = Bind(this, &TWUWIZ::CancelButtonClick);
  EULAButton->OnClick = Bind(this, &TWUWIZ::EULAButtonClick);
  FilesButton->OnClick = Bind(this, &TWUWIZ::FilesButtonClick);
  RestartButton->OnClick = Bind(this, &TWUWIZ::RestartButtonClick);
  RAccept->OnClick = Bind(this, &TWUWIZ::RAcceptClick);
  RNoAccept->OnClick = Bind(this, &TWUWIZ::RAcceptClick);
  ViewinNotepad1->OnClick = Bind(this, &TWUWIZ::ViewinNotepad1Click);
  ViewinNotepad2->OnClick = Bind(this, &TWUWIZ::ViewinNotepad2Click);
  OnActivate = Bind(this, &TWUWIZ::FormActivate);
  OnCloseQuery = Bind(this, &TWUWIZ::FormCloseQuery);
}

// A different update first loses this window's free notification. The new one gets a notification
// plus progress and cancel handlers bound to this window, and cancellation starts unset. A null
// Value only drops the pointer.
void TWUWIZ::SetNetUpdate(TNetUpdate* Value) {
  if (FNetUpdate && FNetUpdate != Value) FNetUpdate->RemoveFreeNotification(this);
  FNetUpdate = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  Value->OnFileProgress = Bind(this, &TWUWIZ::NetUpdateFileProgress);
  Value->OnProgressCancel = Bind(this, &TWUWIZ::NetUpdateCancel);
  FCancelled = false;
}

void TWUWIZ::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  // Clearing the pointer is what lets UpdateLives and the steps notice that the update went.
  if (Operation == TOperation::opRemove && AComponent == FNetUpdate) FNetUpdate = nullptr;
}

void TWUWIZ::Destroy() {
  // A window freed while the update works for it (its owner went): the
  // update's progress reaches this window no more.
  if (FNetUpdate) {
    // The handlers are bound to this window, so they are removed before the window goes.
    FNetUpdate->OnFileProgress = nullptr;
    FNetUpdate->OnProgressCancel = nullptr;
    FNetUpdate->RemoveFreeNotification(this);
    FNetUpdate = nullptr;
  }
  TForm::Destroy();
}

// Pending frames are resumed first, and then the method answers whether the update still exists.
// If it does not, the run is marked done and the window closes; callers end their step on false.
bool TWUWIZ::UpdateLives() {
  dispatch_frames::Resume();
  if (FNetUpdate) return true;
  FDone = true;
  Close();
  return false;
}

void TWUWIZ::ShowPage(TTabSheet* Page) {
  // The page's showing runs its handlers, which may free it.
  TFreeWatch watch(Page);
  PageControl1->SetActivePage(Page);
  if (watch.Freed()) return;
  Page->Update();
}

namespace {
// Posted to the wizard by its first activation: the check starts once the
// modal loop runs, so that a run that closes the window ends that loop.
constexpr UINT WM_WIZARD_AUTOSTART = WM_USER + 0x57;
}  // namespace

// FStarted limits the autostart message to the first activation; later activations only refocus
// the Start button.
void TWUWIZ::FormActivate(TObject*) {
  if (FAutoStart && !FStarted) {
    FStarted = true;
    PostMessageW(Handle(), WM_WIZARD_AUTOSTART, 0, 0);
  }
  FocusAlive(StartButton);
}

void TWUWIZ::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_WIZARD_AUTOSTART) {
    // The auto start shows the version page and waits through the same pause as AutoRun, so a
    // window closed during that pause never starts a run.
    ShowPage(VersionPage);
    if (AutoRunPause()) StartButtonClick(StartButton);
    return;
  }
  TForm::Dispatch(Message);
}

void TWUWIZ::FormCloseQuery(TObject*, bool& CanClose) {
  // Closing stops the connection; a handler of its reports that freed the
  // update or this window leaves the rest alone.
  CanClose = true;
  if (!FDone && FNetUpdate) {
    FDone = true;
    FNetUpdate->StopConnection();
  }
}

// The connection is stopped at most once, guarded by FDone, and the window closes after checking
// that the update survived the stop. If the update is gone, UpdateLives has already closed the
// window.
void TWUWIZ::UpdateDone() {
  InOwnFrame(this, [&] {
    if (!FDone && FNetUpdate) {
      FDone = true;
      FNetUpdate->StopConnection();
      if (!UpdateLives()) return;
    }
    Close();
  });
  dispatch_frames::Resume();
}

// The caption is measured in the button's font on the screen's device context, and the button is
// widened to the text plus 16 pixels. It is never narrowed and keeps its right edge. For example,
// a button of width 91 at left 224 with text 100 pixels wide becomes width 116 at left 199.
void TWUWIZ::FitButton(TButton* Button) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Button->Font()->Handle());
  String caption = Button->Caption();
  SIZE size{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int width = std::max<int>(Button->Width(), size.cx + 16);
  int right = Button->Left() + Button->Width();
  Button->SetBounds(right - width, Button->Top(), width, Button->Height());
}

// The pause waits about 350 ms while pumping messages in 10 ms slices, so the user can still close
// or cancel. Any pass where the update went or Running turned false ends the pause with false.
bool TWUWIZ::AutoRunPause() {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < 350) {
    Application->ProcessMessages();
    if (!UpdateLives() || !Running()) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return Running();
}

// Running means the update exists, the window is showing, no modal result is set yet and the run
// is not done.
bool TWUWIZ::Running() { return FNetUpdate && Showing() && ModalResult() == mrNone && !FDone; }

// Each step runs as a frame of this window: a handler of the update's that
// frees the window ends the step at the next resume point, and the step
// ends when the update went (UpdateLives). A step goes on only with the
// update it began with (its watch), and stops when a change of one of the
// window's controls freed it (the ...Alive helpers above).

void TWUWIZ::StartButtonClick(TObject*) {
  InOwnFrame(this, [&] {
    if (!UpdateLives()) return;
    TFreeWatch update(FNetUpdate);
    if (!CaptionAlive(ViewinNotepad1, StrWhatsNewPopup)) return;
    if (!CaptionAlive(ViewinNotepad2, StrLicensePopup)) return;
    // Both buttons are disabled so a second click cannot start another run while the connection is
    // being made.
    if (!EnabledAlive(StartButton, false)) return;
    if (!EnabledAlive(ControlButton, false)) return;
    Screen->SetCursor(crHourGlass);
    FDone = false;
    int started = FNetUpdate->StartConnection();
    Screen->SetCursor(crDefault);
    // StartConnection may run handlers that free the window or the update. Every later call into
    // the update is followed by the same check.
    if (!UpdateLives() || update.Freed()) return;
    // A failed start ends the run and re-enables the Start button.
    if (started != 0) {
      UpdateDone();
      StartButton->SetEnabled(true);
      return;
    }
    if (FNetUpdate->UpdateType() == TNetUpdateType::ftpUpdate) {
      FNetUpdate->FTPConnect();
      if (!UpdateLives() || update.Freed()) return;
    }
    FNetUpdate->SetUpdateUpdate(TNetUpdateUpdate::wuuSilent);
    int controlFile = FNetUpdate->GetControlFile();
    if (!UpdateLives() || update.Freed()) return;
    String text, button;
    // If the control file could not be fetched, the page shows only the cannot-connect text and an
    // Exit button.
    if (controlFile != 0) {
      ShowPage(VersionPage);
      text = StrCannotConnect + L"\r" + StrNoUpdate;
      button = StrExit;
    } else {
      if (!EnabledAlive(StartButton, true)) return;
      ShowPage(VersionPage);
      if (!EnabledAlive(ControlButton, true)) return;
      int r = FNetUpdate->DoVersionCheck();
      if (!UpdateLives() || update.Freed()) return;
      if (r == VersionCheckResult::NewerByDate) {
        text = StrNewFound + L" :\r";
        // A current date of 1 January 1980 leaves out the current-version line.
        if (FNetUpdate->CurVersionDate() != EncodeDate(1980, 1, 1))
          text +=
              StrCurVersion + L" : " + FormatDateTime(FormatSettings().ShortDateFormat, FNetUpdate->CurVersionDate());
        TDateTime d = FNetUpdate->NewVersionDate();
        text += L"\r" + StrNewVersion + L" : " + FormatDateTime(FormatSettings().ShortDateFormat, d);
        // The time is added only when the date value has a fractional part. For example, a value
        // of 45000.5 also shows its time, while 45000.0 does not.
        if (d != std::floor(d)) text += L" " + FormatDateTime(FormatSettings().LongTimeFormat, d);
        text += L"\r\r" + SafeDisplayText(FNetUpdate->UpdateDescription(), DisplayTextPanel);
      } else if (r == VersionCheckResult::NothingNew) {
        text = StrNoNewVersion;
      } else if (r == VersionCheckResult::NewerByVersion) {
        text = StrNewFound + L" :\r" + StrCurVersion + L" : " + FNetUpdate->CurVersionInfo() + L"\r" +
               StrNewVersion + L" : " + SafeDisplayText(FNetUpdate->NewVersionInfo(), DisplaySingleLine) +
               L"\r\r" + SafeDisplayText(FNetUpdate->UpdateDescription(), DisplayTextPanel);
      } else {
        text = StrUCNewVersion;
      }
      // The caption carries the state: ControlButtonClick finishes the run when it reads StrExit,
      // and otherwise goes on to fetch the update.
      button = r == VersionCheckResult::NothingNew ? StrExit : StrGetUpdate;
    }
    if (!CaptionAlive(VersionInfoLabel, text)) return;
    if (!CaptionAlive(ControlButton, button)) return;
    TFreeWatch label(VersionInfoLabel);
    VersionInfoLabel->SetWidth(300);
    if (label.Freed()) return;
    FitButton(ControlButton);
    if (!ReadyAlive(ControlButton)) return;
    // With AutoRun, the next step follows after the pause if the run is still going.
    if (FAutoRun && AutoRunPause()) ControlButtonClick(ControlButton);
  });
  dispatch_frames::Resume();
}

void TWUWIZ::ControlButtonClick(TObject*) {
  InOwnFrame(this, [&] {
    if (!UpdateLives()) return;
    if (!EnabledAlive(ControlButton, false)) return;
    if (ControlButton->Caption() == StrExit) {
      UpdateDone();
      return;
    }
    TFreeWatch update(FNetUpdate);
    // A nonzero result from HandleActions ends the wizard without any download.
    int actions = FNetUpdate->HandleActions();
    if (!UpdateLives() || update.Freed()) return;
    if (actions != 0) {
      UpdateDone();
      return;
    }
    // The streams are owned here and freed when the frame's lambda returns.
    std::unique_ptr<TMemoryStream> whatsNew(FNetUpdate->GetWhatsNewStream());
    if (!UpdateLives() || update.Freed()) return;
    if (whatsNew && whatsNew->Size() >= 1) {
      // res starts at 1 and only the handler can change it. Any other value skips the what's-new
      // page and goes on to the licence.
      int res = 1;
      // RTF text skips the OnDownloadedWhatsNew event and is shown unchanged.
      bool rtf = IsRtfText(whatsNew.get());
      if (!rtf) {
        TStringList lines;
        lines.LoadFromStream(whatsNew.get());
        if (FNetUpdate->OnDownloadedWhatsNew &&
            !FireUpdateEvent([&] { FNetUpdate->OnDownloadedWhatsNew(FNetUpdate, &lines, res); }))
          return;
        // Lines edited by the handler replace the downloaded bytes, and the plain view below
        // reloads them from the stream.
        RewriteFromLines(whatsNew.get(), &lines);
      }
      if (res == 1) {
        if (rtf) {
          if (!RichTextAlive(WhatsNewMemo, WhatsNewRichEdit, whatsNew.get())) return;
        } else {
          TStringList lines;
          lines.LoadFromStream(whatsNew.get());
          if (!PlainTextAlive(WhatsNewMemo, WhatsNewRichEdit, lines.Text())) return;
        }
        ShowPage(WhatsNewPage);
        if (!ReadyAlive(NewButton)) return;
        if (FAutoRun && AutoRunPause()) NewButtonClick(NewButton);
        return;
      }
    }
    // This point is reached when there is no what's-new text or the handler declined it.
    std::unique_ptr<TMemoryStream> eula(FNetUpdate->GetEULAStream());
    if (!UpdateLives() || update.Freed()) return;
    if (eula && eula->Size() >= 1) {
      // The licence page waits for its own button; EULAButtonClick goes on with the files from
      // there.
      ShowLicence(eula.get(), true);
      return;
    }
    FNetUpdate->GetFileDetails();
    if (!UpdateLives() || update.Freed()) return;
    FNetUpdate->ProcessFileDetails();
    if (!UpdateLives()) return;
    // Files without a description are shown as Application, and every row starts checked.
    ListFiles(L"Application", false);
    CheckFileCount();
  });
  dispatch_frames::Resume();
}

// FromEvent is true only when called from ControlButtonClick, so NewButtonClick's path shows the
// licence without firing OnDownloadedEULA.
void TWUWIZ::ShowLicence(TMemoryStream* Text, bool FromEvent) {
  if (IsRtfText(Text)) {
    if (!RichTextAlive(EULAMemo, EULARichEdit, Text)) return;
  } else {
    TStringList lines;
    lines.LoadFromStream(Text);
    if (FromEvent && FNetUpdate->OnDownloadedEULA) {
      int res = 4;
      if (!FireUpdateEvent([&] { FNetUpdate->OnDownloadedEULA(FNetUpdate, &lines, res); })) return;
      RewriteFromLines(Text, &lines);
    }
    if (!PlainTextAlive(EULAMemo, EULARichEdit, lines.Text())) return;
  }
  ShowPage(EULAPage);
  // With AutoRun, the button is readied as Next and clicked after the pause. EULAButtonClick then
  // acts only on whichever radio button is checked.
  if (FAutoRun) {
    if (!EnabledAlive(EULAButton, true)) return;
    if (!CaptionAlive(EULAButton, StrNext)) return;
    FitButton(EULAButton);
    if (AutoRunPause()) EULAButtonClick(EULAButton);
  }
}

void TWUWIZ::NewButtonClick(TObject*) {
  InOwnFrame(this, [&] {
    if (!UpdateLives()) return;
    TFreeWatch update(FNetUpdate);
    std::unique_ptr<TMemoryStream> eula(FNetUpdate->GetEULAStream());
    if (!UpdateLives() || update.Freed()) return;
    if (eula && eula->Size() >= 1) {
      ShowLicence(eula.get(), false);
      return;
    }
    FNetUpdate->GetFileDetails();
    if (!UpdateLives() || update.Freed()) return;
    FNetUpdate->ProcessFileDetails();
    if (!UpdateLives()) return;
    ListFiles(L"", false);
    CheckFileCount();
  });
  dispatch_frames::Resume();
}

void TWUWIZ::RAcceptClick(TObject*) {
  // A handler of the caption's change may free the button, or this window
  // with it.
  TFreeWatch button(EULAButton);
  // The caption follows the checked choice: Next for acceptance, Exit for refusal. With neither
  // checked, the caption stays as it was.
  if (RAccept->Checked())
    EULAButton->SetCaption(StrNext);
  else if (RNoAccept->Checked())
    EULAButton->SetCaption(StrExit);
  if (button.Freed()) return;
  EULAButton->SetEnabled(true);
  if (button.Freed()) return;
  FitButton(EULAButton);
}

void TWUWIZ::EULAButtonClick(TObject*) {
  InOwnFrame(this, [&] {
    if (!UpdateLives()) return;
    // Acceptance lists the files with their preselection, refusal ends the run, and with neither
    // checked nothing happens.
    if (RAccept->Checked()) {
      TFreeWatch update(FNetUpdate);
      FNetUpdate->GetFileDetails();
      if (!UpdateLives() || update.Freed()) return;
      FNetUpdate->ProcessFileDetails();
      if (!UpdateLives()) return;
      ListFiles(L"Application", true);
      CheckFileCount();
    } else if (RNoAccept->Checked()) {
      UpdateDone();
    }
  });
  dispatch_frames::Resume();
}

// Hidden files get no row, so row and file indexes can differ; each row keeps its file index as
// its object. With Preselect, a row starts checked when its file is preselected or mandatory;
// without it, every row starts checked. Mandatory rows are disabled so they cannot be unchecked.
void TWUWIZ::ListFiles(const String& Default, bool Preselect) {
  // One update of the list's rows, run as the list's frame: its notice
  // comes once, at the end.
  TStrings* rows = CheckListBox1->Items();
  InListUpdate(rows, [&] {
    rows->Clear();
    TFileList* files = FNetUpdate->FileList();
    for (int i = 0; i < files->Count(); ++i) {
      TFileDescription* f = files->Items(i);
      if (f->Hidden()) continue;
      // The description comes from the control file: shown safely.
      String text = f->Description().empty() ? Default : SafeDisplayText(f->Description(), DisplaySingleLine);
      int item = rows->AddObject(text, reinterpret_cast<TObject*>(static_cast<intptr_t>(i)));
      CheckListBox1->SetChecked(item, Preselect ? f->Preselect() || f->Mandatory() : true);
      CheckListBox1->SetItemEnabled(item, !f->Mandatory());
    }
  });
}

void TWUWIZ::ShowFilesPage() {
  ShowPage(FilesPage);
  if (!ReadyAlive(FilesButton)) return;
  if (FAutoRun && AutoRunPause()) FilesButtonClick(FilesButton);
}

void TWUWIZ::CheckFileCount() {
  // An empty file list ends the run with a message. If every file is hidden, there are no rows,
  // and the download starts without showing the files page.
  if (FNetUpdate->FileList()->Count() == 0) {
    AppMessageBox(StrNoNewFiles, Caption(), MB_OK | MB_ICONINFORMATION);
    if (!UpdateLives()) return;
    UpdateDone();
    return;
  }
  if (CheckListBox1->Items()->Count() > 0)
    ShowFilesPage();
  else
    StartDownloadPage();
}

void TWUWIZ::FilesButtonClick(TObject*) {
  InOwnFrame(this, [&] {
    if (!UpdateLives()) return;
    TFileList* files = FNetUpdate->FileList();
    // Every file is selected first, and then each unchecked row deselects its file, so hidden
    // files always stay selected. The index check skips rows whose index lies past the end of the
    // list.
    for (int i = 0; i < files->Count(); ++i) files->Items(i)->SetSelected(true);
    for (int item = 0; item < CheckListBox1->Items()->Count(); ++item) {
      int index = static_cast<int>(reinterpret_cast<intptr_t>(CheckListBox1->Items()->Objects(item)));
      if (!CheckListBox1->Checked(item) && index < files->Count()) files->Items(index)->SetSelected(false);
    }
    // A handler of the list's change may free the update, the list with it.
    TLifeWatch life(files->LifeMarks());
    // The loop runs backwards so a deletion never shifts a file that is still to be visited.
    for (int i = files->Count() - 1; i >= 0; --i) {
      if (files->Items(i)->Selected()) continue;
      files->Delete(i);
      if (life.Gone()) return;
    }
    // Unchecking every row leads to CheckFileCount, which reports that there are no files and ends
    // the run.
    if (files->Count() == 0) {
      CheckFileCount();
      return;
    }
    StartDownloadPage();
  });
  dispatch_frames::Resume();
}

void TWUWIZ::StartDownloadPage() {
  if (!CaptionAlive(FileLabel, L"")) return;
  // Both bars restart at zero for this download.
  FileProgress->SetPosition(0);
  TotalProgress->SetPosition(0);
  ShowPage(DownloadPage);
  if (!ReadyAlive(CancelButton)) return;
  if (FAutoRun) {
    // Under AutoRun, Cancel is readied and then disabled, so the run cannot be stopped from the
    // window.
    if (!EnabledAlive(CancelButton, false)) return;
  }
  Screen->SetCursor(crHourGlass);
  TFreeWatch update(FNetUpdate);
  int updates = FNetUpdate->GetFileUpdates();
  if (!UpdateLives() || update.Freed()) return;
  // A result of -1 from GetFileUpdates means the download failed. The update is cancelled and an
  // error is shown, and UpdateActions still runs afterwards.
  if (updates == -1) {
    Screen->SetCursor(crDefault);
    FNetUpdate->Cancel();
    AppMessageBox(StrFailedDownload, Caption(), MB_OK | MB_ICONERROR);
    if (!UpdateLives() || update.Freed()) return;
  }
  FNetUpdate->UpdateActions();
  Screen->SetCursor(crDefault);
  if (!UpdateLives() || update.Freed()) return;
  // A cancelled update ends the run without the completed page.
  if (FNetUpdate->Cancelled()) {
    UpdateDone();
    return;
  }
  // FDone is set before StopConnection, so a close during the stop does not try to stop it again.
  FDone = true;
  FNetUpdate->StopConnection();
  if (!UpdateLives() || update.Freed()) return;
  // If FireUpdateEvent answers false for OnSuccess, the step ends there.
  if (FNetUpdate->OnSuccess && !FireUpdateEvent([&] { FNetUpdate->OnSuccess(FNetUpdate); })) return;
  bool restart = FNetUpdate->AppNeedsRestart();
  bool silent = FNetUpdate->AppSilentRestart();
  // A silent restart shows no completed page. A normal restart shows it with Restart ready. No
  // restart shows it with an Exit caption and no restart text.
  if (restart) {
    if (!silent) {
      ShowPage(CompletedPage);
      if (!ReadyAlive(RestartButton)) return;
    }
  } else {
    ShowPage(CompletedPage);
    if (!CaptionAlive(RestartButton, StrExit)) return;
    FitButton(RestartButton);
    if (!CaptionAlive(Label8, L"")) return;
    if (!ReadyAlive(RestartButton)) return;
  }
  if (FAutoRun || (silent && restart)) {
    // FDone is set by the stop above; only the window's state counts here.
    bool go = true;
    // Running requires FDone to be false, so it is cleared just for the pause and set again
    // afterwards. A silent restart skips the pause.
    if (!silent) {
      FDone = false;
      go = AutoRunPause();
      FDone = true;
    }
    if (go) RestartButtonClick(RestartButton);
  }
}

void TWUWIZ::RestartButtonClick(TObject*) {
  InOwnFrame(this, [&] {
    // The restart happens only when the update still exists and asks for one. Every path that
    // reaches the end of the frame closes the window.
    if (FNetUpdate && FNetUpdate->AppNeedsRestart()) {
      FNetUpdate->DoRestart();
      if (!UpdateLives()) return;
      // The completed page promised a new version: say that it did not
      // come.
      if (FNetUpdate->HandOverFailed()) AppMessageBox(StrHandOverFailed, Caption(), MB_OK | MB_ICONERROR);
    }
    Close();
  });
  dispatch_frames::Resume();
}

// The flag is read by NetUpdateCancel, which the update calls through OnProgressCancel.
void TWUWIZ::CancelButtonClick(TObject*) { FCancelled = true; }

void TWUWIZ::NetUpdateCancel(TObject*, bool& Cancel) { Cancel = FCancelled; }

// The file bar runs from 0 to Size. The total bar spans the list's total size and shows the
// finished files plus this file's position, both capped at INT32_MAX. For example, a total of
// 10000, 3000 completed and a Pos of 500 put it at 3500. ProcessMessages lets a Cancel click
// through between reports.
void TWUWIZ::NetUpdateFileProgress(TObject*, const String& FileName, int Pos, int Size) {
  if (!CaptionAlive(FileLabel, ExtractFileName(FileName))) return;
  FileProgress->SetRange(0, Size);
  FileProgress->SetPosition(Pos);
  TFileList* files = FNetUpdate->FileList();
  int64_t total = files->TotalSize();
  TotalProgress->SetRange(0, static_cast<int>(std::min<int64_t>(total, INT32_MAX)));
  TotalProgress->SetPosition(static_cast<int>(std::min<int64_t>(Pos + files->CompletedSize(), INT32_MAX)));
  Application->ProcessMessages();
}

// The memo's text is saved as whatsnew.txt in the update's temp directory and opened with the
// shell's open verb, so the program registered for .txt files shows it.
void TWUWIZ::ViewinNotepad1Click(TObject*) {
  String file = FNetUpdate->WinTempDir() + L"whatsnew.txt";
  TStringList lines;
  lines.SetText(WhatsNewMemo->Text());
  lines.SaveToFile(file);
  AppShellExecute(nullptr, L"open", file, L"", L"", SW_SHOWNORMAL);
}

void TWUWIZ::ViewinNotepad2Click(TObject*) {
  String file = FNetUpdate->WinTempDir() + L"eula.txt";
  TStringList lines;
  lines.SetText(EULAMemo->Text());
  lines.SaveToFile(file);
  AppShellExecute(nullptr, L"open", file, L"", L"", SW_SHOWNORMAL);
}

// ---------------------------------------------------------------------------
// TNetUpdateWizard

TNetUpdateWizard::TNetUpdateWizard(TComponent* AOwner) : TComponent(AOwner) {
  // The defaults are Verdana, bold, size 9; Execute assigns this font to the form.
  FFont = new TFont();
  FFont->SetName(L"Verdana");
  FFont->SetStyle({TFontStyle::fsBold});
  FFont->SetSize(9);
  FBillBoard = new TBitmap();
}

void TNetUpdateWizard::Destroy() {
  // Closing the open form ends Execute's modal loop, and dropping both references removes the free
  // notifications.
  if (FForm) FForm->Close();
  SetNetUpdate(nullptr);
  SetLanguage(nullptr);
  // The font and the billboard stay for whoever still reads them, holding
  // nothing.
  EndParts(FFont, FBillBoard);
  TComponent::Destroy();
}

void TNetUpdateWizard::SetNetUpdate(TNetUpdate* Value) {
  // Setting the same update again does nothing, so the notification is never added twice.
  if (FNetUpdate == Value) return;
  if (FNetUpdate) FNetUpdate->RemoveFreeNotification(this);
  FNetUpdate = Value;
  if (Value) Value->FreeNotification(this);
}

void TNetUpdateWizard::SetLanguage(TNetUpdateWizardLanguage* Value) {
  if (FLanguage == Value) return;
  if (FLanguage) FLanguage->RemoveFreeNotification(this);
  FLanguage = Value;
  if (Value) Value->FreeNotification(this);
}

// Both pointers are cleared when their component is freed, so Execute and Destroy never reach a
// freed one.
void TNetUpdateWizard::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == FNetUpdate) FNetUpdate = nullptr;
  if (AComponent == FLanguage) FLanguage = nullptr;
}

void TNetUpdateWizard::InitLanguage(TWUWIZ* W, TNetUpdateWizardLanguage* ALanguage) {
  // Without a language, a default one is made here and owned for the length of the call.
  TOwned<TNetUpdateWizardLanguage> english;
  if (!ALanguage) {
    english = new TNetUpdateWizardLanguage(nullptr);
    ALanguage = english;
  }
  TNetUpdateWizardLanguage* L = ALanguage;
  // These texts are kept on the window for its later steps, while the captions below are set right
  // away.
  W->StrNext = L->NextButton();
  W->StrExit = L->ExitButton();
  W->StrGetUpdate = L->GetUpdateButton();
  W->StrNewFound = L->NewVersionFound();
  W->StrNewVersion = L->NewVersion();
  W->StrNoNewVersion = L->NoNewVersionAvail();
  W->StrUCNewVersion = L->NewVersionAvail();
  W->StrCurVersion = L->CurrentVersion();
  W->StrNoNewFiles = L->NoFilesFound();
  W->StrNoUpdate = L->NoUpdateOnServer();
  W->StrCannotConnect = L->CannotConnect();
  W->StrFailedDownload = L->FailedDownload();
  W->StrWhatsNewPopup = L->WhatsNewPopup();
  W->StrLicensePopup = L->LicensePopup();
  // The controls' captions, each while it lives: a handler of one change
  // may free another control, or the window with all of them.
  TControl* const controls[] = {W->WelcomeLabel,     W->StartButton,          W->NewButton,
                                W->EULAButton,       W->FilesButton,          W->CancelButton,
                                W->RestartButton,    W->ControlButton,        W->WhatsNewLabel,
                                W->EULALabel,        W->RAccept,              W->RNoAccept,
                                W->FilesLabel,       W->DownloadingLabel,     W->CurrentProgressLabel,
                                W->TotalProgressLabel, W->CompletedLabel,     W->Label8};
  // The captions are paired with the controls by position. The static_assert keeps the counts
  // equal, but the order of the two lists must be kept matching by hand.
  const String captions[] = {L->Welcome(),         L->StartButton(),      L->NextButton(),
                             L->NextButton(),      L->NextButton(),       L->CancelButton(),
                             L->RestartButton(),   L->GetUpdateButton(),  L->WhatsNew(),
                             L->License(),         L->AcceptLicense(),    L->NotAcceptLicense(),
                             L->ComponentsAvail(), L->DownloadingFiles(), L->CurrentProgress(),
                             L->TotalProgress(),   L->UpdateComplete(),   L->RestartInfo()};
  static_assert(std::size(controls) == std::size(captions));
  // All watches are taken before any caption changes, so a control freed by an earlier change
  // shows up as a null Component and is skipped.
  std::deque<TFreeWatch> watches(std::begin(controls), std::end(controls));
  size_t next = 0;
  for (const TFreeWatch& watch : watches) {
    const String& caption = captions[next++];
    auto* control = static_cast<TControl*>(watch.Component());
    if (!control) continue;
    control->SetCaption(caption);
  }
}

void TNetUpdateWizard::Execute(bool InitPath) {
  // A wizard without an update throws before any window is made.
  if (!FNetUpdate) throw Exception(L"No NetUpdate component assigned");
  // InitPath makes the executable's folder the current directory.
  if (InitPath) SetCurrentDir(ExtractFilePath(GetModuleName(nullptr)));
  // The wizard's form goes at the end, unless what freed the wizard (its
  // owner) took it along; the update's handlers go back whatever becomes
  // of the wizard, while the update lives.
  struct TFormDone {
    TWUWIZ* F;
    TFreeWatch Watch;
    ~TFormDone() {
      if (!Watch.Freed()) F->Free();
    }
  };
  // Put back after the form went (whose freeing takes its own away).
  struct TUpdateHandlers {
    TNetUpdate* Update;
    TFreeWatch Watch;
    TFileProgressEvent Progress;
    TProgressCancelEvent Cancel;
    ~TUpdateHandlers() {
      if (Watch.Freed()) return;
      Update->OnFileProgress = Progress;
      Update->OnProgressCancel = Cancel;
    }
  } handlers{FNetUpdate, TFreeWatch(FNetUpdate), FNetUpdate->OnFileProgress, FNetUpdate->OnProgressCancel};
  TWUWIZ* form = new TWUWIZ(this);
  // formDone is declared after handlers, so it is destroyed first. The form is freed before the
  // update gets back the handlers that the form's SetNetUpdate replaced.
  TFormDone formDone{form, TFreeWatch(form)};
  form->SetBorderStyle(FBorderStyle);
  // An empty billboard bitmap leaves the form's picture as it is.
  if (!FBillBoard->Empty()) form->BillBoard->Picture()->Assign(FBillBoard);
  form->BillBoard->SetBounds(FBillBoardLeft, FBillBoardTop, FBillBoardWidth, FBillBoardHeight);
  form->BillBoard->SetStretch(FBillBoardStretch);
  form->BillBoard->SetCenter(FBillBoardCenter);
  form->Font()->Assign(FFont);
  // Without a border, the window fits the shape plus 2 pixels. With a border, the shape's outline
  // gets the face colour and zero width.
  if (FBorderStyle == TFormBorderStyle::bsNone) {
    form->SetClientWidth(form->Shape1->Width() + 2);
    form->SetClientHeight(form->Shape1->Height() + 2);
  } else {
    form->Shape1->Pen()->SetColor(clBtnFace);
    form->Shape1->Pen()->SetWidth(0);
  }
  form->SetAutoRun(FAutoRun);
  form->SetAutoStart(FAutoStart);
  form->SetNetUpdate(FNetUpdate);
  form->SetCaption(FCaption);
  form->SetPosition(FPosition);
  // The window's texts and the wizard's own loop: a handler that frees the
  // wizard meanwhile ends it here, and nothing of the wizard is touched
  // after.
  InOwnFrame(this, [&] {
    InitLanguage(form, FLanguage);
    // FForm lets CloseWizard and Destroy reach the window while it shows, and formGone holds the
    // step that clears it again.
    FForm = form;
    TRestoreWhileAlive formGone(this, [this] { FForm = nullptr; });
    if (OnFormCreated) {
      // The handler gets the fully set-up form before it is shown, and may change it or free it.
      OnFormCreated(form);
      // A handler that freed the wizard ends it here; one that freed only
      // the form leaves nothing to show.
      dispatch_frames::Resume();
      if (formDone.Watch.Freed()) return;
    }
    // This blocks in the modal loop until the window closes; the whole wizard run happens inside
    // it.
    form->ShowModal();
  });
  dispatch_frames::Resume();
}

void TNetUpdateWizard::CloseWizard() {
  // This only closes the window; Execute then returns from ShowModal and frees it.
  if (FForm) FForm->Close();
}
