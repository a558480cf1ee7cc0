/*
 * Builds the new-SMS window in code and runs everything done in it: writing a message, picking a
 * number from the phone book, calling and hanging up, inserting pattern texts and checking for an
 * update. Button clicks and typing turn into commands that go through the main window's
 * SendToPhone to RemoteIP, so nothing is sent while Form1 is gone. Four one-shot timers put off
 * work until typing pauses: the text's analysis, the number's completion and the clearing of the
 * search fields. After creation a posted message starts a delayed update check on a worker, and
 * its answer fills the third status panel and the tray balloon. The clipboard option, the pattern
 * titles and texts and the on-top choice are read and saved through OvFormSR1.
 */
#include "app/NewSmsForm.h"

#include "app/ContactSearch.h"
#include "app/MainForm.h"
#include "app/OvTools.h"
#include "app/PatternForm.h"
#include "app/PhoneProtocol.h"
#include "app/SmsImages.h"
#include "app/SmsText.h"
#include "app/TextPatterns.h"
#include "base/Clipboard.h"
#include "base/DisplayText.h"
#include "base/Shell.h"
#include "ui/controls/buttons/AdvGlassButton.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/menus/AdvMenuOfficeStyler.h"
#include "ui/controls/statusbar/AdvOfficeStatusBar.h"
#include "ui/controls/statusbar/AdvOfficeStatusBarStylers.h"
#include "ui/controls/statusbar/AdvOfficeStatusPanels.h"
#include "ui/controls/menus/AdvMenus.h"
#include "ui/draw/HtmlText.h"
#include "update/NetUpdate.h"
#include "update/NetUpdateWizard.h"
#include "update/NetUpdateWizardLanguage.h"
#include "update/UpdatePictures.h"

// The window in use, or null; Destroy resets it only when it still points to this window, so other
// code can test it before use.
TfrmNewSMS* frmNewSMS = nullptr;

const wchar_t* const ProductWebPage = L"https://www.vantrel.com/";
String UpdateControlFileURL = L"https://www.vantrel.com/download/ulvex_updates/vantrel/Vantrel.INF";

namespace {

// Colours of the web link at rest and under the mouse, and of the window's background.
const TColor kLinkColor = 0xFF8000;
const TColor kLinkHotColor = 0xFF0000;
const TColor kWindowColor = 0xF7F7F7;

// Creates a control that Owner frees, shows it inside Parent and sets its bounds; the parameter is
// named T_ because T is taken by the template.
template <class T>
T* Place(TComponent* Owner, TWinControl* Parent, const wchar_t* Name, int L, int T_, int W, int H) {
  auto* c = new T(Owner);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(L, T_, W, H);
  return c;
}

TLabel* PlaceLabel(TComponent* Owner, TWinControl* Parent, const wchar_t* Name, const wchar_t* Caption, int L, int T) {
  auto* l = new TLabel(Owner);
  l->SetName(Name);
  l->SetParent(Parent);
  l->SetLeft(L);
  l->SetTop(T);
  l->SetCaption(Caption);
  return l;
}

// Size is the width for a panel docked left or right and the height otherwise; for alClient it has
// no effect, because the panel fills what the other panels leave.
TPanel* PlacePanel(TComponent* Owner, TWinControl* Parent, const wchar_t* Name, TAlign Align, int Size) {
  auto* p = new TPanel(Owner);
  p->SetName(Name);
  p->SetParent(Parent);
  p->SetBevelOuter(TBevelCut::bvNone);
  p->SetParentColor(true);
  if (Align == TAlign::alLeft || Align == TAlign::alRight)
    p->SetWidth(Size);
  else
    p->SetHeight(Size);
  p->SetAlign(Align);
  return p;
}

// The link buttons' looks: only the back colour follows the link state.
TAdvGlassButton* MakeGlass(TComponent* Owner, TWinControl* Parent, const wchar_t* Name, int L, int T, int W, int H,
                           int Radius) {
  auto* b = Place<TAdvGlassButton>(Owner, Parent, Name, L, T, W, H);
  b->SetCornerRadius(Radius);
  b->SetForeColor(clWhite);
  b->SetGlowColor(0xFFBD8D);
  b->SetInnerBorderColor(clBlack);
  b->SetOuterBorderColor(clWhite);
  b->SetShineColor(clWhite);
  b->SetBackColor(LinkLostColor);
  return b;
}

// Turning the timer off and on again starts its interval over. A timer restarted on each change
// therefore fires only after changes stop: with Timer4 at 500 ms, keys typed 300 ms apart keep
// putting the text's analysis off.
void Restart(TTimer* Timer) {
  Timer->SetEnabled(false);
  Timer->SetEnabled(true);
}

}  // namespace

// Everything is created between BeginLoading and EndLoading, and the form's own events are bound
// last, once every control they touch exists.
TfrmNewSMS::TfrmNewSMS(TComponent* AOwner) : TTaskbarForm(AOwner) {
  BeginLoading();
  SetName(L"frmNewSMS");
  SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
  SetCaption(L"NEW SMS");
  SetClientWidth(500);
  SetClientHeight(308);
  SetColor(kWindowColor);
  Constraints()->SetMinWidth(515);
  Constraints()->SetMinHeight(347);

  // The status bar at the bottom: count, messages, update notice.
  AdvOfficeStatusBarOfficeStyler1 = new TAdvOfficeStatusBarOfficeStyler(this);
  AdvOfficeStatusBarOfficeStyler1->SetName(L"AdvOfficeStatusBarOfficeStyler1");
  AdvOfficeStatusBarOfficeStyler1->SetStyle(TOfficeStatusBarStyle::psOffice2007Luna);
  StatusBar1 = new TAdvOfficeStatusBar(this);
  StatusBar1->SetName(L"StatusBar1");
  StatusBar1->SetParent(this);
  StatusBar1->SetAlign(TAlign::alBottom);
  StatusBar1->SetStyler(AdvOfficeStatusBarOfficeStyler1);
  StatusBar1->SetShowSplitter(true);
  StatusBar1->SetSimplePanel(false);
  StatusBar1->SetAnchorHint(false);
  StatusBar1->SetShowHint(false);
  // Three panels: 0 holds the character and SMS count, 1 the messages about sending and calling,
  // and 2 the update notice. They are buttons so that a click reaches StatusBar1PanelClick.
  for (int width : {120, 140, 50}) {
    TAdvOfficeStatusPanel* panel = StatusBar1->Panels()->Add();
    panel->SetWidth(width);
    panel->SetAlignment(TAlignment::taCenter);
    panel->SetAppearanceStyle(TPanelAppearanceStyle::psLight);
    panel->SetButton(true);
  }
  StatusBar1->Panels()->Items(0)->SetText(L"chars: 0 / SMS: 0");
  StatusBar1->OnPanelClick = Bind(this, &TfrmNewSMS::StatusBar1PanelClick);

  // The addressing strip: search, contact list, counter, refresh; number,
  // call and hang-up.
  pnlTop = PlacePanel(this, this, L"pnlTop", TAlign::alTop, 76);
  Image3 = Place<TImage>(this, pnlTop, L"Image3", 8, 10, 16, 16);
  Image3->SetHint(L" Search contact ");
  Image3->SetShowHint(true);
  Image3->SetTransparent(true);
  Edit2 = Place<TEdit>(this, pnlTop, L"Edit2", 30, 8, 130, 21);
  Edit2->OnChange = Bind(this, &TfrmNewSMS::Edit2Change);
  // Stays disabled until LoadContacts gives it at least one name; FormShow uses this to choose the
  // field that gets focus.
  ComboBox1 = Place<TComboBox>(this, pnlTop, L"ComboBox1", 168, 8, 210, 21);
  ComboBox1->SetDropDownCount(16);
  ComboBox1->SetEnabled(false);
  ComboBox1->OnChange = Bind(this, &TfrmNewSMS::ComboBox1Change);
  ComboBox1->OnDblClick = Bind(this, &TfrmNewSMS::ComboBox1DblClick);
  lbContactsCount = PlaceLabel(this, pnlTop, L"lbContactsCount", L"000", 384, 11);
  lbContactsCount->Font()->SetColor(clGray);
  Image2 = Place<TImage>(this, pnlTop, L"Image2", 414, 9, 18, 18);
  Image2->SetHint(L" Refresh contacts from phonebook ");
  Image2->SetShowHint(true);
  Image2->SetCursor(crHandPoint);
  Image2->SetTransparent(true);
  Image2->OnClick = Bind(this, &TfrmNewSMS::Image2Click);
  // The refresh picture shares the buttons' press handlers, so it also moves by a pixel while
  // held.
  Image2->OnMouseDown = Bind(this, &TfrmNewSMS::btnCallToMouseDown);
  Image2->OnMouseUp = Bind(this, &TfrmNewSMS::btnCallToMouseUp);

  Label2 = PlaceLabel(this, pnlTop, L"Label2", L"Number", 8, 45);
  Edit1 = Place<TEdit>(this, pnlTop, L"Edit1", 60, 42, 180, 21);
  Edit1->Font()->SetSize(10);
  Edit1->Font()->SetStyle({TFontStyle::fsBold});
  Edit1->OnChange = Bind(this, &TfrmNewSMS::Edit1Change);
  Edit1->OnKeyPress = Bind(this, &TfrmNewSMS::Edit1KeyPress);
  Edit1->OnClick = Bind(this, &TfrmNewSMS::Edit1Click);
  Edit1->OnDblClick = Bind(this, &TfrmNewSMS::Edit1DblClick);
  Edit1->OnExit = Bind(this, &TfrmNewSMS::Edit1Exit);
  // MakeGlass starts each link button in the lost-link colour; FormCreate sets the colours again,
  // and the link state changes them later.
  btnCallTo = MakeGlass(this, pnlTop, L"btnCallTo", 252, 37, 34, 32, 5);
  btnCallTo->SetHint(L" CALL TO ");
  btnCallTo->SetShowHint(true);
  btnCallTo->OnClick = Bind(this, &TfrmNewSMS::btnCallToClick);
  btnCallTo->OnMouseDown = Bind(this, &TfrmNewSMS::btnCallToMouseDown);
  btnCallTo->OnMouseUp = Bind(this, &TfrmNewSMS::btnCallToMouseUp);
  btnHangUp = MakeGlass(this, pnlTop, L"btnHangUp", 348, 37, 34, 32, 5);
  btnHangUp->SetHint(L" HANG UP ");
  btnHangUp->SetShowHint(true);
  btnHangUp->OnClick = Bind(this, &TfrmNewSMS::btnHangUpClick);
  btnHangUp->OnMouseDown = Bind(this, &TfrmNewSMS::btnCallToMouseDown);
  btnHangUp->OnMouseUp = Bind(this, &TfrmNewSMS::btnCallToMouseUp);
  Label3 = PlaceLabel(this, pnlTop, L"Label3", L"call to", 290, 47);
  Label3->Font()->SetColor(clGray);
  Label4 = PlaceLabel(this, pnlTop, L"Label4", L"hang up", 386, 47);
  Label4->Font()->SetColor(clGray);

  // The buttons at the right.
  pnlRight = PlacePanel(this, this, L"pnlRight", TAlign::alRight, 104);
  btnSend = MakeGlass(this, pnlRight, L"btnSend", 8, 22, 88, 72, 8);
  btnSend->SetCaption(L"SEND");
  btnSend->Font()->SetSize(14);
  btnSend->Font()->SetStyle({TFontStyle::fsBold});
  btnSend->Font()->SetColor(clWhite);
  btnSend->OnClick = Bind(this, &TfrmNewSMS::btnSendClick);
  btnSend->OnMouseDown = Bind(this, &TfrmNewSMS::btnCallToMouseDown);
  btnSend->OnMouseUp = Bind(this, &TfrmNewSMS::btnCallToMouseUp);

  // The text.
  pnlText = PlacePanel(this, this, L"pnlText", TAlign::alClient, 0);
  Label1 = PlaceLabel(this, pnlText, L"Label1", L"SMS Text", 8, 4);
  CheckBox1 = Place<TCheckBox>(this, pnlText, L"CheckBox1", 130, 2, 120, 17);
  CheckBox1->SetCaption(L"Only EN alphabet ");
  CheckBox1->OnClick = Bind(this, &TfrmNewSMS::CheckBox1Click);
  CheckBox2 = Place<TCheckBox>(this, pnlText, L"CheckBox2", 258, 2, 130, 17);
  CheckBox2->SetCaption(L"Add clipboard text");
  CheckBox2->OnClick = Bind(this, &TfrmNewSMS::CheckBox2Click);
  Memo1 = Place<TRichEdit>(this, pnlText, L"Memo1", 8, 22, 380, 166);
  // The text is limited to 1024 characters as typed; the count and the command use the text after
  // SmsTextForSending.
  Memo1->SetMaxLength(1024);
  Memo1->SetScrollBars(TScrollStyle::ssVertical);
  Memo1->SetPlainText(true);
  Memo1->OnChange = Bind(this, &TfrmNewSMS::Memo1Change);
  lbWeb = PlaceLabel(this, pnlText, L"lbWeb", L"www.vantrel.com", 8, 192);
  lbWeb->Font()->SetColor(kLinkColor);
  lbWeb->SetCursor(crHandPoint);
  lbWeb->OnMouseEnter = Bind(this, &TfrmNewSMS::lbWebMouseEnter);
  lbWeb->OnMouseLeave = Bind(this, &TfrmNewSMS::lbWebMouseLeave);
  lbWeb->OnClick = Bind(this, &TfrmNewSMS::lbWebClick);
  CheckBox3 = Place<TCheckBox>(this, pnlText, L"CheckBox3", 258, 192, 97, 17);
  CheckBox3->SetCaption(L"Allways OnTop");
  // Kept hidden. The stored on-top choice still takes effect in BringToFrontOnce, and
  // CheckBox3Click only runs if code elsewhere changes the box.
  CheckBox3->SetVisible(false);
  CheckBox3->OnClick = Bind(this, &TfrmNewSMS::CheckBox3Click);

  // The pattern buttons' drop-down menus.
  auto makeMenu = [this](const wchar_t* name, const wchar_t* itemName, const wchar_t* caption,
                         void (TfrmNewSMS::*handler)(TObject*), TMenuItem*& item) {
    auto* m = new TAdvPopupMenu(this);
    m->SetName(name);
    item = new TMenuItem(this);
    item->SetName(itemName);
    item->SetCaption(caption);
    item->SetImageIndex(6);
    item->OnClick = Bind(this, handler);
    m->Items()->Add(item);
    return m;
  };
  AdvPopupMenu1 = makeMenu(L"AdvPopupMenu1", L"SetPattern1", L"Set Pattern 1", &TfrmNewSMS::SetPattern1Click,
                           SetPattern1);
  AdvPopupMenu2 = makeMenu(L"AdvPopupMenu2", L"SetPattern2", L"Set Pattern 2", &TfrmNewSMS::SetPattern2Click,
                           SetPattern2);
  // The main window's look and pictures.
  if (Form1) {
    for (TAdvPopupMenu* m : {AdvPopupMenu1, AdvPopupMenu2}) {
      m->SetImages(Form1->ImageList1);
      m->SetMenuStyler(Form1->ofMenuStyler);
      m->OnPopup = Bind(this, &TfrmNewSMS::PatternMenuPopup);
    }
  }

  // Creates a glow button in the right panel, with the same one-pixel press effect as the other
  // buttons.
  auto makeGlow = [this](const wchar_t* name, const wchar_t* caption, int top, int height,
                         void (TfrmNewSMS::*handler)(TObject*)) {
    auto* b = Place<TAdvGlowButton>(this, pnlRight, name, 8, top, 88, height);
    b->SetCaption(caption);
    b->OnClick = Bind(this, handler);
    b->OnMouseDown = Bind(this, &TfrmNewSMS::btnCallToMouseDown);
    b->OnMouseUp = Bind(this, &TfrmNewSMS::btnCallToMouseUp);
    return b;
  };
  btnPattern1 = makeGlow(L"btnPattern1", L"Pattern1", 110, 26, &TfrmNewSMS::btnPattern1Click);
  btnPattern1->SetDropDownButton(true);
  btnPattern1->SetDropDownMenu(AdvPopupMenu1);
  btnPattern2 = makeGlow(L"btnPattern2", L"Pattern2", 142, 26, &TfrmNewSMS::btnPattern2Click);
  btnPattern2->SetDropDownButton(true);
  btnPattern2->SetDropDownMenu(AdvPopupMenu2);
  btnClear = makeGlow(L"btnClear", L"clear", 182, 24, &TfrmNewSMS::btnClearClick);

  // Every timer here starts disabled, so none fires until a handler turns it on or restarts it;
  // each handler turns its own timer off, which makes them one-shot.
  auto makeTimer = [this](const wchar_t* name, unsigned interval, void (TfrmNewSMS::*handler)(TObject*)) {
    auto* t = new TTimer(this);
    t->SetName(name);
    t->SetEnabled(false);
    t->SetInterval(interval);
    t->SetOnTimer(Bind(this, handler));
    return t;
  };
  // Timer1 clears a failed search unless the number has been typed in the meantime; Timer2 empties
  // the search box after a match; Timer3 completes the number; Timer4 sends the text for analysis.
  Timer1 = makeTimer(L"Timer1", 2000, &TfrmNewSMS::Timer1Timer);
  Timer2 = makeTimer(L"Timer2", 2000, &TfrmNewSMS::Timer2Timer);
  Timer3 = makeTimer(L"Timer3", 2000, &TfrmNewSMS::Timer3Timer);
  Timer4 = makeTimer(L"Timer4", 500, &TfrmNewSMS::Timer4Timer);

  // The settings store and window-position keeper. Notification sets this field to null once it is
  // freed, which is why each use checks it first.
  OvFormSR1 = new TOvFormSR(this);
  OvFormSR1->SetName(L"OvFormSR1");

  // The update: the component, the wizard's texts and the wizard.
  NetUpdate1 = new TNetUpdate(this);
  NetUpdate1->SetName(L"NetUpdate1");
  NetUpdate1->SetAgent(L"TNetUpdate");
  NetUpdate1->SetApplyPatch(true);
  NetUpdate1->SetDateFormat(L"dd/mm/yyyy");
  NetUpdate1->SetDateSeparator(L'/');
  NetUpdate1->SetTimeFormat(L"hh:nn");
  NetUpdate1->SetTimeSeparator(L':');
  NetUpdate1->SetSignature(L"NetUpdate");
  NetUpdate1->SetTempDirectory(L".");
  NetUpdate1->PostUpdateInfo()->SetEnabled(false);
  // The handler always allows the restart, so the wizard may start the new version once it is
  // installed.
  NetUpdate1->OnAppRestart = Bind(this, &TfrmNewSMS::NetUpdate1AppRestart);
  NetUpdateWizardEnglish1 = new TNetUpdateWizardEnglish(this);
  NetUpdateWizardEnglish1->SetName(L"NetUpdateWizardEnglish1");
  NetUpdateWizardPolish1 = new TNetUpdateWizardPolish(this);
  NetUpdateWizardPolish1->SetName(L"NetUpdateWizardPolish1");
  NetUpdateWizardPolish1->SetCurrentProgress(L"Post\u0119p bie\u017C\u0105cego pliku");
  NetUpdateWizardPolish1->SetRestartInfo(L"Uruchom now\u0105 wersj\u0119 aplikacji");
  NetUpdateWizard1 = new TNetUpdateWizard(this);
  NetUpdateWizard1->SetName(L"NetUpdateWizard1");
  NetUpdateWizard1->SetAutoStart(true);
  NetUpdateWizard1->SetCaption(L"Vantrel update");
  NetUpdateWizard1->Font()->SetName(L"Tahoma");
  NetUpdateWizard1->Font()->SetHeight(-11);
  NetUpdateWizard1->Font()->SetCharset(EASTEUROPE_CHARSET);
  NetUpdateWizard1->Font()->SetStyle({});
  // Both language objects are created, but the wizard is given the English one.
  NetUpdateWizard1->SetLanguage(NetUpdateWizardEnglish1);
  NetUpdateWizard1->SetNetUpdate(NetUpdate1);


  OnCreate = Bind(this, &TfrmNewSMS::FormCreate);
  OnShow = Bind(this, &TfrmNewSMS::FormShow);
  OnClose = Bind(this, &TfrmNewSMS::FormClose);
  EndLoading();
}

// The pictures are drawn just before the base class shows the window, so a window that is never
// shown never draws them.
void TfrmNewSMS::DoShow() {
  DrawPictures();
  TTaskbarForm::DoShow();
}

void TfrmNewSMS::DrawPictures() {
  if (FPicturesDrawn) return;
  FPicturesDrawn = true;
  DrawSearchPicture(Image3->Picture());
  DrawRefreshPicture(Image2->Picture());
  DrawCallPicture(btnCallTo->Picture());
  DrawHangUpPicture(btnHangUp->Picture());
}

// The wizard's billboard is drawn at most once, just before the first run of the wizard.
void TfrmNewSMS::DrawBillboard() {
  if (FBillboardDrawn) return;
  FBillboardDrawn = true;
  DrawUpdateBillboard(NetUpdateWizard1->BillBoard(), NetUpdateWizard1->BillBoardWidth(),
                      NetUpdateWizard1->BillBoardHeight(), L"Vantrel update");
}

// Puts the running file's version into this window's caption and Form1's caption, then restores
// the clipboard option and both pattern titles. The link buttons are enabled only if a heartbeat
// has already been answered.
void TfrmNewSMS::FormCreate(TObject*) {
  String version = GetExeVersionText();
  SetCaption(L"Vantrel - NEW SMS   ver: " + version);
  if (Form1) Form1->SetCaption(L"Vantrel   ver: " + version);
  if (OvFormSR1) SetCheckedSilently(CheckBox2, OvFormSR1->ReadRegINI(L"add_clipboard_text", false));
  // The loop condition also checks the store, so without it the buttons keep their built-in
  // captions.
  for (int nr = 1; nr <= 2 && OvFormSR1; ++nr)
    SetPatternTitle(nr, OvFormSR1->ReadRegINI(PatternTitleKey(nr), DefaultPatternTitle(nr)));
  // No link until the first heartbeat answer.
  SetSendColor(LinkLostColor);
  SetCallColor(LinkLostColor);
  SetHangUpColor(LinkLostColor);
  SetLinkButtonsEnabled(Connected);
  // Posted rather than called, so the update check and the raise to the front run only after
  // creation has finished and the message loop is running.
  PostMessageW(Handle(), WM_AFTER_CREATE, 0, 0);
}

void TfrmNewSMS::PatternMenuPopup(TObject*) {
  if (Form1) Form1->MenuImagesNeeded();
}

// Contacts are loaded exactly when the list is enabled; in that case the search box gets focus,
// otherwise the number field.
void TfrmNewSMS::FormShow(TObject*) { SetActiveControl(ComboBox1->Enabled() ? static_cast<TWinControl*>(Edit2) : Edit1); }

// The window's position is saved each time it closes, not only when the program ends.
void TfrmNewSMS::FormClose(TObject*, TCloseAction&) {
  if (OvFormSR1) OvFormSR1->SavePos();
}

// Only removals matter here. The base class is told first, then any field that points to the freed
// component is set to null.
void TfrmNewSMS::Notification(TComponent* AComponent, TOperation Operation) {
  TTaskbarForm::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == OvFormSR1) OvFormSR1 = nullptr;
  // The main window reaches the text and the link buttons from outside (a
  // sent message clears the text, the link colours the buttons): one that
  // a handler freed is left alone.
  if (AComponent == Memo1) Memo1 = nullptr;
  if (AComponent == btnSend) btnSend = nullptr;
  if (AComponent == btnCallTo) btnCallTo = nullptr;
  if (AComponent == btnHangUp) btnHangUp = nullptr;
}

void TfrmNewSMS::Destroy() {
  if (frmNewSMS == this) frmNewSMS = nullptr;
  TTaskbarForm::Destroy();
}

// Handles two messages of its own and passes every other message to the base class.
void TfrmNewSMS::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_AFTER_CREATE) {
    WMAfterCreate();
    return;
  }
  if (Message.Msg == WM_TIMER && Message.WParam == UpdateCheckTimerId) {
    // The timer is killed before the check starts, so each SetTimer leads to a single check.
    KillTimer(Handle(), UpdateCheckTimerId);
    StartUpdateCheck();
    return;
  }
  TTaskbarForm::Dispatch(Message);
}

// UpdateChecked lets only the first post set the URL and arm the timer. If SetTimer fails, the
// check starts at once instead of not at all. The window is raised on every post.
void TfrmNewSMS::WMAfterCreate() {
  if (!UpdateChecked) {
    UpdateChecked = true;
    NetUpdate1->SetURL(UpdateControlFileURL);
    // The check waits until the start-up is done: its worker's stack does
    // not weigh on the start, and nothing of it shows before its answer.
    if (!SetTimer(Handle(), UpdateCheckTimerId, UpdateCheckDelayMs, nullptr)) StartUpdateCheck();
  }
  BringToFrontOnce();
}

// This guard is for the case where both the timer and a failed SetTimer lead here; only the first
// call starts the worker.
void TfrmNewSMS::StartUpdateCheck() {
  if (FUpdateCheckStarted) return;
  FUpdateCheckStarted = true;
  // The check runs on a worker of its own: a slow or silent server holds
  // no window.
  NetUpdate1->CheckNewVersionInThread(false, [this](bool Available) { UpdateCheckDone(Available); });
}

// Stores the result and the new version's text, then fills panel 2. With an update, the panel
// becomes a dark button with a markup notice, and the tray balloon shows both versions. Otherwise
// it shows plain text.
void TfrmNewSMS::UpdateCheckDone(bool Available) {
  UpdateAvailable = Available;
  NewVersionInfo = NetUpdate1->NewVersionInfo();
  TAdvOfficeStatusPanel* panel = StatusBar1->Panels()->Items(2);
  if (UpdateAvailable) {
    // The version is the control file's text: it shows as it reads (made
    // safe to show), inside the notice's own markup, never as markup of its
    // own.
    const String version = SafeDisplayText(NewVersionInfo, DisplaySingleLine);
    panel->SetStyle(TAdvOfficeStatusPanelStyle::psHTML);
    panel->SetText(L"<FONT color=\"#2244ff\"><B><blink>Click && get update: ver." + PlainTextAsHtml(version) +
                   L"</blink></B></font>");
    panel->SetAppearanceStyle(TPanelAppearanceStyle::psDark);
    panel->SetButton(true);
    if (Form1) {
      TTrayIcon* tray = Form1->TrayIcon1;
      tray->SetBalloonTitle(L"Vantrel Update available");
      tray->SetBalloonFlags(TBalloonFlags::bfInfo);
      tray->SetBalloonTimeout(5000);
      // The balloon is plain text, so the version goes into it made safe to display but not turned
      // into HTML.
      tray->SetBalloonHint(L"Your version: " + GetExeVersionText() + L"\r\nNew version: " + version +
                           L"\r\nClick and downlowad now!");
      tray->ShowBalloonHint();
    }
  } else {
    panel->SetText(L"It's current ver. of Vantrel");
  }
}

// Makes the window topmost to bring it in front of other windows, then drops topmost at once
// unless the stored on-top choice is set, so by default the window is raised only once.
void TfrmNewSMS::BringToFrontOnce() {
  SetWindowTopmost(Handle(), true, true);
  if (!OvFormSR1 || !OvFormSR1->ReadRegINI(L"allways_on_top", false)) SetWindowTopmost(Handle(), false, true);
}

// Clicks on panels 0 and 1 do nothing.
void TfrmNewSMS::StatusBar1PanelClick(TObject*, int PanelIndex) {
  if (PanelIndex == 2) RunUpdateWizard();
}

// Does nothing until a check has found a newer version. The billboard is drawn the first time the
// wizard runs.
void TfrmNewSMS::RunUpdateWizard() {
  if (!UpdateAvailable) return;
  DrawBillboard();
  NetUpdateWizard1->Execute(true);
}

void TfrmNewSMS::NetUpdate1AppRestart(TObject*, bool& Allow) { Allow = true; }

// ---------------------------------------------------------------------------
// Text, count and status

String TfrmNewSMS::GetSmsText() { return Memo1 ? SmsTextForSending(Memo1->Text(), CheckBox1->Checked()) : String(); }

// The character count is the length of the text as it will be sent, not as typed. The parts count
// is passed in as text and shown as given.
void TfrmNewSMS::ShowSmsInfo(const String& sms_parts_cnt) {
  SetStatusText(0, SafeDisplayText(SmsInfoText(GetSmsText().size(), sms_parts_cnt), DisplaySingleLine));
}

// The font colour is reset only if the text survived the clear.
void TfrmNewSMS::ClearSmsText() {
  if (!Memo1) return;
  // The clear runs the text's change handler, which may free it (or its
  // window).
  TFreeWatch watch(Memo1);
  Memo1->Clear();
  if (!watch.Freed()) Memo1->Font()->SetColor(clBlack);
}

// Also colours the text to show where the next keys go; Memo1Change sets it back to white on the
// next edit.
void TfrmNewSMS::SetMemoFocus() {
  if (!Memo1) return;
  SetActiveControl(Memo1);
  Memo1->SetColor(FocusedTextColor);
}

// The link buttons that a handler freed are left alone (Notification).
TColor TfrmNewSMS::SendColor() const { return btnSend ? btnSend->BackColor() : clNone; }
void TfrmNewSMS::SetSendColor(TColor Value) {
  if (btnSend) btnSend->SetBackColor(Value);
}
TColor TfrmNewSMS::CallColor() const { return btnCallTo ? btnCallTo->BackColor() : clNone; }
void TfrmNewSMS::SetCallColor(TColor Value) {
  if (btnCallTo) btnCallTo->SetBackColor(Value);
}
TColor TfrmNewSMS::HangUpColor() const { return btnHangUp ? btnHangUp->BackColor() : clNone; }
void TfrmNewSMS::SetHangUpColor(TColor Value) {
  if (btnHangUp) btnHangUp->SetBackColor(Value);
}
// Reports only the Send button's state; SetLinkButtonsEnabled sets all three together, and a freed
// Send button counts as disabled.
bool TfrmNewSMS::LinkButtonsEnabled() const { return btnSend && btnSend->Enabled(); }

void TfrmNewSMS::SetLinkButtonsEnabled(bool Value) {
  // Each change may run a handler that frees the next button.
  if (btnSend) btnSend->SetEnabled(Value);
  if (btnCallTo) btnCallTo->SetEnabled(Value);
  if (btnHangUp) btnHangUp->SetEnabled(Value);
}

// Panel must be 0, 1 or 2. The text is escaped so that it shows as plain text and never as markup.
void TfrmNewSMS::SetStatusText(int Panel, const String& Text) {
  // The panels draw markup; a count or a number from the phone link may
  // hold any, and shows as it reads.
  StatusBar1->Panels()->Items(Panel)->SetText(PlainTextAsHtml(Text));
}

// Returns the panel's stored text, in the escaped form SetStatusText wrote.
String TfrmNewSMS::StatusText(int Panel) const { return StatusBar1->Panels()->Items(Panel)->Text(); }

// Clears the attention colour a failed send may have set, and restarts the 500 ms countdown, so
// the analysis runs only after typing pauses.
void TfrmNewSMS::Memo1Change(TObject*) {
  Memo1->SetColor(clWhite);
  Memo1->Font()->SetColor(clBlack);
  Restart(Timer4);
}

// Text that is not blank goes to the phone as CmdAnalyzeText followed by the text. For blank text
// the zero count is shown here and nothing is sent.
void TfrmNewSMS::Timer4Timer(TObject*) {
  Timer4->SetEnabled(false);
  String text = GetSmsText();
  if (!Trim(text).empty())
    SendCommand(CmdAnalyzeText + text);
  else
    SetStatusText(0, SmsInfoText(0, L"0"));
}

// A change of the alphabet option analyses the text again. An analysis already counting down is
// left as it is rather than restarted.
void TfrmNewSMS::CheckBox1Click(TObject*) {
  if (!Timer4->Enabled()) Timer4->SetEnabled(true);
}

// Every command from this window goes to RemoteIP; SendToPhone itself drops it while that address
// is unknown.
void TfrmNewSMS::SendCommand(const String& Command) {
  if (Form1) Form1->SendToPhone(RemoteIP, Command);
}

// ---------------------------------------------------------------------------
// Buttons

void TfrmNewSMS::btnSendClick(TObject*) {
  // A blank number sends nothing; the field is coloured and focused so the user sees what is
  // missing.
  String number = Trim(Edit1->Text());
  if (number.empty()) {
    Edit1->SetColor(AttentionColor);
    if (Edit1->CanFocus()) Edit1->SetFocus();
    return;
  }
  // The blank test uses the text as it will be sent, so text that becomes blank after
  // SmsTextForSending is refused as well.
  String text = GetSmsText();
  if (Trim(text).empty()) {
    Memo1->SetColor(AttentionColor);
    if (Memo1->CanFocus()) Memo1->SetFocus();
    return;
  }
  SetStatusText(1, L"sending...");
  // Number and text are joined by a tilde: number 600100200 with text "Hi" gives CmdSendSms +
  // "600100200~Hi". The status is set before the command goes out.
  SendCommand(CmdSendSms + number + L"~" + text);
}

void TfrmNewSMS::btnCallToClick(TObject*) {
  String number = Trim(Edit1->Text());
  if (number.empty()) {
    Edit1->SetColor(AttentionColor);
    if (Edit1->CanFocus()) Edit1->SetFocus();
    return;
  }
  SendCommand(CmdCall + number);
  // The status shows the number as typed, untrimmed, while the command uses the trimmed number.
  SetStatusText(1, L"calling: " + Edit1->Text());
}

// The hang-up is sent whether or not a number is entered, and it also clears the number field's
// attention colour.
void TfrmNewSMS::btnHangUpClick(TObject*) {
  SetStatusText(1, L"Hang Up call");
  SendCommand(CmdStopCall);
  Edit1->SetColor(clWhite);
}

void TfrmNewSMS::btnClearClick(TObject*) {
  // The text that a handler freed is left alone (Notification).
  if (!Memo1) return;
  Memo1->Clear();
  if (Memo1->CanFocus()) Memo1->SetFocus();
}

// Moves the pressed control one pixel right and down; the mouse-up handler moves it back, so a
// press looks pushed in.
void TfrmNewSMS::btnCallToMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
  if (auto* c = dynamic_cast<TControl*>(Sender)) c->SetBounds(c->Left() + 1, c->Top() + 1, c->Width(), c->Height());
}

void TfrmNewSMS::btnCallToMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
  if (auto* c = dynamic_cast<TControl*>(Sender)) c->SetBounds(c->Left() - 1, c->Top() - 1, c->Width(), c->Height());
}

// Saves the choice and applies it at once; BringToFrontOnce reads the saved value the next time
// the window is raised.
void TfrmNewSMS::CheckBox3Click(TObject*) {
  if (OvFormSR1) OvFormSR1->SaveRegINI(L"allways_on_top", CheckBox3->Checked());
  SetWindowTopmost(Handle(), CheckBox3->Checked(), true);
}

void TfrmNewSMS::lbWebMouseEnter(TObject*) {
  lbWeb->Font()->SetColor(kLinkHotColor);
  lbWeb->Font()->SetStyle({TFontStyle::fsUnderline});
}

void TfrmNewSMS::lbWebMouseLeave(TObject*) {
  lbWeb->Font()->SetColor(kLinkColor);
  lbWeb->Font()->SetStyle({});
}

// Opens the product page through the shell, with the default handler for the address.
void TfrmNewSMS::lbWebClick(TObject*) { AppShellExecute(Handle(), L"open", ProductWebPage, L"", L"", SW_SHOWNORMAL); }

// ---------------------------------------------------------------------------
// Contact search and number completion

void TfrmNewSMS::SetContactCount(int Count) { lbContactsCount->SetCaption(IntToStr(Count)); }

// The list gets new items, and Selected, which may be -1 for no selection, is applied after them.
// The list is enabled only when it has at least one name.
void TfrmNewSMS::LoadContacts(TStrings* Names, int Selected) {
  // The names as the phone sent them may be anything: the list shows them
  // made safe, in the same order, so that an index still names a number.
  TStringList shown;
  for (int i = 0; i < Names->Count(); ++i) shown.Add(SafeDisplayText(Names->Strings(i), DisplaySingleLine));
  ComboBox1->Items()->Assign(&shown);
  ComboBox1->SetEnabled(ComboBox1->Items()->Count() > 0);
  ComboBox1->SetItemIndex(Selected);
}

// Entry i of ContactNumbers belongs to item i of the list. The result is empty when nothing is
// selected, when there is no phone book, or when the index is past the end of the numbers.
String TfrmNewSMS::SelectedContactNumber() {
  int i = ComboBox1->ItemIndex();
  if (i < 0 || !ContactNumbers || i >= ContactNumbers->Count()) return String();
  return ContactNumbers->Strings(i);
}

void TfrmNewSMS::Edit1KeyPress(TObject*, wchar_t& Key) {
  // Digits and backspace; the clipboard keys (Ctrl+C, Ctrl+V, Ctrl+X) keep
  // working, since pasted text is taken as it is.
  bool digit = Key >= L'0' && Key <= L'9';
  bool clipboard = Key == 3 || Key == 22 || Key == 24;
  // Clearing Key drops the character; backspace is code 8.
  if (!digit && Key != 8 && !clipboard) Key = 0;
}

void TfrmNewSMS::Edit1Click(TObject*) { Edit1->SelectAll(); }

// A double-click replaces the number with the clipboard text exactly as it is, without the key
// filter.
void TfrmNewSMS::Edit1DblClick(TObject*) { Edit1->SetText(Clipboard()->AsText()); }

// Leaving the number field lets Timer1 clear the fields again after a failed search.
void TfrmNewSMS::Edit1Exit(TObject*) { Timer1->SetTag(0); }

void TfrmNewSMS::Edit1Change(TObject*) {
  // Tag 1 marks the number as typed by hand, so a Timer1 tick that is already counting down leaves
  // the fields alone.
  Timer1->SetTag(1);
  String text = Edit1->Text();
  // A number that is the selected contact's own stays with that contact:
  // another contact whose number merely contains it must not take over, or
  // the completion would put that contact's number in the field.
  bool own = !text.empty() && ComboBox1->ItemIndex() >= 0 && SelectedContactNumber() == text;
  // Searches the phone book for a number containing the text. For example, typing 6001 may select
  // a contact with 600100200, and 2 s after the last key Timer3 puts that full number in the
  // field.
  int found = own ? ComboBox1->ItemIndex() : (ContactNumbers ? FindNumberContaining(*ContactNumbers, text) : -1);
  // A match past the end of the shown names counts as no match; the selection is cleared and no
  // completion is pending.
  if (found < 0 || found >= ComboBox1->Items()->Count()) {
    Timer3->SetEnabled(false);
    ComboBox1->SetText(L"");
    ComboBox1->SetItemIndex(-1);
  } else {
    ComboBox1->SetItemIndex(found);
    Restart(Timer3);
  }
  Edit1->SetColor(clWhite);
}

// Completes the number with the selected contact's and selects it all, so the next key replaces
// it. Setting the text runs Edit1Change again, and its own-number check keeps the same contact
// selected.
void TfrmNewSMS::Timer3Timer(TObject*) {
  Timer3->SetEnabled(false);
  if (ComboBox1->ItemIndex() < 0) return;
  String number = SelectedContactNumber();
  if (number.empty()) return;
  Edit1->SetText(number);
  Edit1->SelectAll();
}

// Picking a contact fills the number field; this runs Edit1Change in turn.
void TfrmNewSMS::ComboBox1Change(TObject*) {
  if (ComboBox1->ItemIndex() >= 0) Edit1->SetText(SelectedContactNumber());
}

// A double-click also moves focus to the text, ready for typing.
void TfrmNewSMS::ComboBox1DblClick(TObject* Sender) {
  ComboBox1Change(Sender);
  if (Memo1->CanFocus()) Memo1->SetFocus();
}

// The search runs over the shown names, which are the safe copies, by position. An empty search
// only resets the list's colour.
void TfrmNewSMS::Edit2Change(TObject*) {
  String text = Edit2->Text();
  if (text.empty()) {
    ComboBox1->SetColor(clWhite);
    return;
  }
  Timer2->SetEnabled(false);
  int found = FindContaining(*ComboBox1->Items(), text);
  // With no match, the list is coloured and Timer1 is restarted with Tag 0; unless a number is
  // typed within 2 s, both fields are cleared.
  if (found < 0) {
    Timer1->SetTag(0);
    Restart(Timer1);
    ComboBox1->SetColor(AttentionColor);
    return;
  }
  // Filling the number runs Edit1Change, which sets Timer1's Tag to 1; Timer2, turned off above,
  // then empties the search box 2 s after the last match.
  ComboBox1->SetItemIndex(found);
  Edit1->SetText(SelectedContactNumber());
  Timer2->SetEnabled(true);
}

// Tag 1 means the number was typed after the failed search, so nothing is cleared.
void TfrmNewSMS::Timer1Timer(TObject*) {
  Timer1->SetEnabled(false);
  if (Timer1->Tag() == 1) return;
  Edit1->SetText(L"");
  Edit2->SetText(L"");
  ComboBox1->SetColor(clWhite);
}

void TfrmNewSMS::Timer2Timer(TObject*) {
  Timer2->SetEnabled(false);
  Edit2->SetText(L"");
}

// Clears the number, restarts the main window's contact-query timer and broadcasts the address
// query to the phone port as ANSI bytes. OvUDPS1 is checked because the main window sets it to
// null once it is freed.
void TfrmNewSMS::Image2Click(TObject*) {
  Edit1->SetText(L"");
  if (Form1) Restart(Form1->Timer1);
  SetStatusText(1, L"querying contacts...");
  if (Form1 && Form1->OvUDPS1) Form1->OvUDPS1->UDPServerSendTo(PhoneBroadcastIP, PhonePort, WideToAnsi(CmdGetPhoneIP));
}

// ---------------------------------------------------------------------------
// Patterns

String TfrmNewSMS::PatternTitle(int Nr) const { return (Nr == 1 ? btnPattern1 : btnPattern2)->Caption(); }

// Any Nr other than 1 means pattern 2.
void TfrmNewSMS::SetPatternTitle(int Nr, const String& Title) { (Nr == 1 ? btnPattern1 : btnPattern2)->SetCaption(Title); }

// Saved on every click, so the option holds from the next start.
void TfrmNewSMS::CheckBox2Click(TObject*) {
  if (OvFormSR1) OvFormSR1->SaveRegINI(L"add_clipboard_text", CheckBox2->Checked());
}

// The clipboard is read only when the pattern has text and the option is on. An empty result
// leaves the text unchanged; otherwise it replaces the whole text and the caret goes to its end.
void TfrmNewSMS::PatternClick(int Nr) {
  String pattern = OvFormSR1 ? OvFormSR1->ReadRegINI(PatternTextKey(Nr), L"") : String();
  String text = PatternInsertion(pattern, CheckBox2->Checked(),
                                 !pattern.empty() && CheckBox2->Checked() ? Clipboard()->AsText() : String());
  if (text.empty()) return;
  Memo1->SetText(text);
  Memo1->SetSelStart(static_cast<int>(Memo1->Text().size()));
  if (Memo1->CanFocus()) Memo1->SetFocus();
}

void TfrmNewSMS::btnPattern1Click(TObject*) { PatternClick(1); }

void TfrmNewSMS::btnPattern2Click(TObject*) { PatternClick(2); }

// Does nothing without the editor window or the store. The editor gets the stored title and text,
// is told which pattern it is editing, and is shown modally.
void TfrmNewSMS::EditPattern(int Nr) {
  if (!frmSetPattern || !OvFormSR1) return;
  TfrmSetPattern* editor = frmSetPattern;
  const String title = OvFormSR1->ReadRegINI(PatternTitleKey(Nr), DefaultPatternTitle(Nr));
  const String text = OvFormSR1->ReadRegINI(PatternTextKey(Nr), L"");
  // The texts run the editor's handlers, which may free it.
  TFreeWatch watch(editor);
  editor->Edit1->SetText(title);
  if (watch.Freed()) return;
  editor->Memo1->SetText(text);
  if (watch.Freed()) return;
  editor->pat_nr = Nr;
  editor->SetCaption(L"Set Pattern " + IntToStr(Nr));
  if (watch.Freed()) return;
  editor->ShowModal();
}

void TfrmNewSMS::SetPattern1Click(TObject*) { EditPattern(1); }

void TfrmNewSMS::SetPattern2Click(TObject*) { EditPattern(2); }
