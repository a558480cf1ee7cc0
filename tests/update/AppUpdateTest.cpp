// The program's update check at start with its five windows in this
// process, in a lab network, against the update servers on the desk side's
// loopback, over HTTPS as the program asks its own server: the notice in the
// status bar and the tray balloon, the wizard that a click starts, a server
// whose certificate is not trusted, and windows that answer while a server
// keeps the check waiting.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "app/MainForm.h"
#include "app/NewSmsForm.h"
#include "app/OvTools.h"
#include "app/Program.h"
#include "base/StdCtrls.h"
#include "base/TrayIcon.h"
#include "tests/support/Gui.h"
#include "tests/update/UpdateServers.h"
#include "tests/update/UpdateTestSupport.h"
#include "ui/controls/statusbar/AdvOfficeStatusBar.h"
#include "ui/controls/statusbar/AdvOfficeStatusPanels.h"
#include "ui/draw/HtmlRender.h"
#include "update/NetUpdateWizard.h"

namespace {

// A click on panel Index of Bar as its window gets it (the user's click,
// without moving the pointer).
void ClickPanel(TAdvOfficeStatusBar* Bar, int Index) {
  TRect r = Bar->GetPanelRect(Index);
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  Bar->Perform(WM_LBUTTONUP, 0, at);
}

// A click on the tray balloon, as the shell reports it to the icon.
void ClickBalloon(TTrayIcon* Tray) { SendMessageW(Tray->Handle(), WM_TRAYICON_CALLBACK, 1, NIN_BALLOONUSERCLICK); }

const String kSettings = L"Software\\test_update_app";

class AppUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Servers().Ready());
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettings.c_str());
  }
  void TearDown() override {
    Application->DestroyComponents();
    Application->ResetMainForm();
    Application->ResetTerminated();
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettings.c_str());
  }
  static TUpdateServers& Servers() { return TUpdateServers::Get(); }
  // The control file offers Version to a program of version 1.2 (with
  // Sized, by its size: a version text that is no version is offered as it
  // reads).
  static void Offer(const String& Version, bool Sized = false) {
    Servers().PutFile(L"Vantrel.INF", L"[update]\r\nnewversion=" + Version + (Sized ? L"\r\nnewsize=1" : L"") +
                                          L"\r\nlocalversion=" + Fixture(L"versioned_1_2_0_0.exe") + L"\r\n");
  }
  // The program starts with the control file offering Version by its size,
  // and announces it.
  static void StartWithSizedOffer(const String& Version) {
    Offer(Version, true);
    UpdateControlFileURL = Servers().Https(L"/files/Vantrel.INF");
    CreateProgramForms();
    ASSERT_TRUE(PumpUntil([] { return frmNewSMS->UpdateAvailable; }, 20000));
    EXPECT_EQ(frmNewSMS->NewVersionInfo, Version);
  }
  TAdvOfficeStatusPanel* Notice() { return frmNewSMS->StatusBar1->Panels()->Items(2); }
  size_t ControlRequests() {
    std::string log = Servers().Fetch(L"/log");
    size_t n = 0;
    for (size_t p = 0; (p = log.find("/files/Vantrel.INF", p)) != std::string::npos; ++p) ++n;
    return n;
  }
};

TEST_F(AppUpdate, NewerVersionIsAnnouncedOnceAndAClickStartsTheWizard) {
  Offer(L"9.0");
  size_t before = ControlRequests();
  UpdateControlFileURL = Servers().Https(L"/files/Vantrel.INF");
  CreateProgramForms();
  ASSERT_TRUE(PumpUntil([] { return frmNewSMS->UpdateAvailable; }, 20000));
  EXPECT_EQ(frmNewSMS->NewVersionInfo, L"9.0.0.0");
  EXPECT_EQ(Notice()->Text(), L"<FONT color=\"#2244ff\"><B><blink>Click && get update: ver.9.0.0.0</blink></B></font>");
  EXPECT_EQ(Notice()->Style(), TAdvOfficeStatusPanelStyle::psHTML);
  EXPECT_EQ(Notice()->AppearanceStyle(), TPanelAppearanceStyle::psDark);
  EXPECT_TRUE(Notice()->Button());
  TTrayIcon* tray = Form1->TrayIcon1;
  EXPECT_EQ(tray->BalloonCount(), 1);
  EXPECT_EQ(tray->BalloonTitle(), L"Vantrel Update available");
  EXPECT_EQ(tray->BalloonHint(),
            L"Your version: " + GetExeVersionText() + L"\r\nNew version: 9.0.0.0\r\nClick and downlowad now!");
  EXPECT_EQ(tray->BalloonFlags(), TBalloonFlags::bfInfo);
  EXPECT_EQ(tray->BalloonTimeout(), 5000);
  // The check runs once, however often the after-create message comes.
  PostMessageW(frmNewSMS->Handle(), WM_AFTER_CREATE, 0, 0);
  PumpFor(200);
  EXPECT_EQ(ControlRequests(), before + 1);
  EXPECT_EQ(tray->BalloonCount(), 1);
  // A click on the notice, then one on the balloon, each run the wizard.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TModalDriver d;
    String caption, welcome, font;
    d.Then([&] {
      TWUWIZ* f = ShowingForm<TWUWIZ>();
      if (!f) return false;
      caption = f->Caption();
      welcome = f->WelcomeLabel->Caption();
      font = f->Font()->Name();
      f->Close();
      return true;
    });
    if (round == 0)
      ClickPanel(frmNewSMS->StatusBar1, 2);
    else
      ClickBalloon(tray);
    EXPECT_TRUE(d.Done());
    EXPECT_EQ(caption, L"Vantrel update");
    EXPECT_EQ(welcome, L"Press start to start checking for available application updates ...");
    EXPECT_EQ(font, L"Tahoma");
    // The wizard starts from the executable's folder.
    EXPECT_EQ(IncludeTrailingPathDelimiter(GetCurrentDir()), ExtractFilePath(GetModuleName(nullptr)));
  }
}

// The version text of the control file is the server's: markup in it (a
// link, a picture, a style) shows as text inside the notice's own markup,
// and no point of the notice lies on a link.
TEST_F(AppUpdate, MarkupInTheOfferedVersionShowsAsTextInTheNotice) {
  const String version = L"<a href=\"https://vantrel.invalid/\">MMMM</a><img src=\"x.png\"><b>2.0</b>";
  ASSERT_NO_FATAL_FAILURE(StartWithSizedOffer(version));
  EXPECT_EQ(Notice()->Text(), L"<FONT color=\"#2244ff\"><B><blink>Click && get update: ver.&lt;a href=\"https://"
                              L"vantrel.invalid/\"&gt;MMMM&lt;/a&gt;&lt;img src=\"x.png\"&gt;&lt;b&gt;2.0&lt;/b&gt;"
                              L"</blink></B></font>");
  EXPECT_EQ(Notice()->Style(), TAdvOfficeStatusPanelStyle::psHTML);
  EXPECT_TRUE(Notice()->Button());
  // The notice is given room for all of it; no point of it is on a link.
  TAdvOfficeStatusBar* bar = frmNewSMS->StatusBar1;
  bar->HandleNeeded();  // the window is hidden
  Notice()->SetWidth(bar->ClientWidth() - bar->GetPanelRect(2).left);
  TRect panel = bar->GetPanelRect(2);
  int onLink = -1;
  for (int y = panel.top; y < panel.bottom && onLink < 0; y += 2)
    for (int x = panel.left; x < panel.right && onLink < 0; ++x) {
      String anchor, title;
      bar->GetAnchorAt(x, y, anchor, title);
      if (!anchor.empty()) onLink = x;
    }
  EXPECT_EQ(onLink, -1) << "a link lies on the notice";
  // The tray balloon, plain text, shows the version as it reads.
  EXPECT_EQ(Form1->TrayIcon1->BalloonHint(),
            L"Your version: " + GetExeVersionText() + L"\r\nNew version: " + version + L"\r\nClick and downlowad now!");
}

// Ampersands in the version text show as written in the notice, and the
// notice's own "Click && get update:" still shows one: its markup draws
// exactly as the platform draws the text it reads.
TEST_F(AppUpdate, AmpersandsInTheOfferedVersionShowAsWritten) {
  const String version = L"R&D 2 & 3 4&&5";
  ASSERT_NO_FATAL_FAILURE(StartWithSizedOffer(version));
  const TRect area(0, 0, 500, 30);
  TBitmap drawn(area.right, area.bottom), shown(area.right, area.bottom);
  for (TBitmap* b : {&drawn, &shown}) {
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(area);
    b->Canvas()->Font()->SetName(L"Tahoma");
    b->Canvas()->Font()->SetSize(8);
  }
  THtmlRenderParams p;
  p.Canvas = drawn.Canvas();
  p.HTML = Notice()->Text();
  p.R = area;
  p.WordWrap = false;
  THtmlRenderResult r;
  RenderHtml(p, r);
  TCanvas* c = shown.Canvas();
  c->Font()->SetStyle({TFontStyle::fsBold});
  c->Font()->SetColor(static_cast<TColor>(0xFF4422));  // #2244ff
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  TRect line(0, 0, area.right, r.YSize);
  c->TextRect(line, L"Click & get update: ver." + version,
              DT_SINGLELINE | DT_BOTTOM | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX);
  EXPECT_TRUE(SamePixels(&drawn, &shown)) << WideToAnsi(Notice()->Text());
}

// A version text with control characters, or too long for a line, is shown
// safely in the notice and the balloon: the characters as codes, the text
// cut with a mark. It is kept as it came.
TEST_F(AppUpdate, TheOfferedVersionIsShownSafelyInTheNoticeAndTheBalloon) {
  ASSERT_NO_FATAL_FAILURE(StartWithSizedOffer(L"2.0\x01\x1B" + String(400, L'M')));
  const String text = Notice()->Text();
  EXPECT_EQ(text.find(L'\x01'), String::npos);
  EXPECT_EQ(text.find(L'\x1B'), String::npos);
  EXPECT_NE(text.find(L"ver.2.0&lt;01&gt;&lt;1B&gt;MMM"), String::npos) << WideToAnsi(text);
  EXPECT_NE(text.find(L" more characters]</blink></B></font>"), String::npos) << WideToAnsi(text);
  EXPECT_LT(text.size(), 400u);
  const String balloon = Form1->TrayIcon1->BalloonHint();
  EXPECT_NE(balloon.find(L"\r\nNew version: 2.0<01><1B>MMM"), String::npos) << WideToAnsi(balloon);
  EXPECT_EQ(balloon.find(L'\x01'), String::npos);
  EXPECT_LT(balloon.size(), 400u);
}

// The check starts after the start-up (from the after-create step's timer,
// driven here), and its answer, coming while the user works in another
// window, announces the update without taking the focus from that window.
TEST_F(AppUpdate, ALateAnswerLeavesTheFocusWhereTheUserWorks) {
  Offer(L"9.0");
  UpdateControlFileURL = Servers().Https(L"/files/Vantrel.INF");
  CreateProgramForms();
  ASSERT_TRUE(PumpUntil([] { return frmNewSMS->UpdateChecked; }));
  // The step armed the timer and has not started the check.
  EXPECT_FALSE(frmNewSMS->NetUpdate1->CheckRunning());
  EXPECT_TRUE(KillTimer(frmNewSMS->Handle(), TfrmNewSMS::UpdateCheckTimerId));
  TTypingWindow user;
  ASSERT_TRUE(user.Focus());
  SendMessageW(frmNewSMS->Handle(), WM_TIMER, TfrmNewSMS::UpdateCheckTimerId, 0);
  EXPECT_TRUE(frmNewSMS->NetUpdate1->CheckRunning());
  ASSERT_TRUE(PumpUntil([] { return frmNewSMS->UpdateAvailable; }, 20000));
  PumpFor(200);
  EXPECT_EQ(Form1->TrayIcon1->BalloonCount(), 1);
  EXPECT_EQ(Notice()->Style(), TAdvOfficeStatusPanelStyle::psHTML);
  EXPECT_EQ(GetForegroundWindow(), user.Form()->Handle());
  EXPECT_TRUE(user.Edit()->Focused());
  // A second tick starts no second check.
  size_t requests = ControlRequests();
  SendMessageW(frmNewSMS->Handle(), WM_TIMER, TfrmNewSMS::UpdateCheckTimerId, 0);
  EXPECT_FALSE(frmNewSMS->NetUpdate1->CheckRunning());
  PumpFor(100);
  EXPECT_EQ(ControlRequests(), requests);
}

TEST_F(AppUpdate, NothingNewShowsTheCurrentVersionAndClicksDoNothing) {
  Offer(L"1.0");
  UpdateControlFileURL = Servers().Https(L"/files/Vantrel.INF");
  CreateProgramForms();
  ASSERT_TRUE(PumpUntil([this] { return Notice()->Text() == L"It's current ver. of Vantrel"; }, 20000));
  EXPECT_FALSE(frmNewSMS->UpdateAvailable);
  EXPECT_EQ(Form1->TrayIcon1->BalloonCount(), 0);
  TModalDriver d;
  d.Then([] {
    if (TWUWIZ* f = ShowingForm<TWUWIZ>()) {
      ADD_FAILURE() << "the wizard showed";
      f->Close();
    }
    return false;
  });
  ClickPanel(frmNewSMS->StatusBar1, 2);
  ClickBalloon(Form1->TrayIcon1);
}

// A server whose certificate comes from an authority that the system does
// not trust may be anyone on the way: its control file is not read, and no
// newer version is announced.
TEST_F(AppUpdate, AServerWhoseCertificateIsNotTrustedIsRefused) {
  Offer(L"9.0");
  size_t before = ControlRequests();
  UpdateControlFileURL = Servers().UntrustedHttps(L"/files/Vantrel.INF");
  CreateProgramForms();
  ASSERT_TRUE(PumpUntil([this] { return Notice()->Text() == L"It's current ver. of Vantrel"; }, 20000));
  EXPECT_FALSE(frmNewSMS->UpdateAvailable);
  EXPECT_EQ(frmNewSMS->NewVersionInfo, L"");
  EXPECT_EQ(Form1->TrayIcon1->BalloonCount(), 0);
  EXPECT_EQ(ControlRequests(), before);
}

TEST_F(AppUpdate, WindowsAnswerWhileAServerKeepsTheCheckWaiting) {
  UpdateControlFileURL = L"https://localhost:" + IntToStr(Servers().SilentPort()) + L"/Vantrel.INF";
  CreateProgramForms();
  PumpFor(100);
  for (TCustomForm* form : {static_cast<TCustomForm*>(Form1), static_cast<TCustomForm*>(frmNewSMS)}) {
    for (int i = 0; i < 10; ++i) {
      PumpFor(30);
      DWORD_PTR result = 0;
      EXPECT_NE(SendMessageTimeoutW(form->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result), 0);
    }
  }
  EXPECT_TRUE(frmNewSMS->NetUpdate1->CheckRunning());
  EXPECT_FALSE(frmNewSMS->UpdateAvailable);
  // The windows go while the check waits: it is abandoned (TearDown).
}

}  // namespace
