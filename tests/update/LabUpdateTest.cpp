// The program's own update check on the road it takes for real, in a lab
// network: the update host's name is answered by the phone side, where
// tools/update/lab_update_server.py serves the control file over TLS only,
// with a certificate of an authority that the server made at its start and
// that this test puts into the lab prefix's trusted roots. The program's
// control-file URL is used as it stands.
#include <winsock2.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include "app/MainForm.h"
#include "app/NewSmsForm.h"
#include "app/Program.h"
#include "base/Button.h"
#include "base/FileUtils.h"
#include "base/StdCtrls.h"
#include "base/PageControl.h"
#include "base/TrayIcon.h"
#include "tests/support/Gui.h"
#include "tests/update/UpdateServers.h"
#include "tests/update/UpdateTestSupport.h"
#include "ui/controls/statusbar/AdvOfficeStatusBar.h"
#include "ui/controls/statusbar/AdvOfficeStatusPanels.h"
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

// The lab server's authority, trusted in the prefix from the first use to
// the end of this program. The server makes it in a folder named after the
// lab (the command in tests.cmake), so that no earlier lab's file is taken.
class TLabAuthority {
 public:
  static TLabAuthority& Get() {
    static TLabAuthority authority;
    return authority;
  }
  bool Trusted() const { return FTrusted; }
  const String& Why() const { return FWhy; }
  // The authority's file (a copy of the server's).
  const String& File() const { return FCopy; }
  ~TLabAuthority() {
    if (FTrusted) RunTrustHelper(L"remove", FCopy);
  }

 private:
  TLabAuthority() {
    wchar_t id[64] = L"";
    GetEnvironmentVariableW(L"VANTREL_LAB_ID", id, 64);
    String folder = BuildFolder() + L"\\update_work\\test_update_lab\\tls-" + id + L"\\";
    // The server writes "ready" once it listens (two keys are made first).
    if (!PumpUntil([&] { return FileExists(folder + L"ready"); }, 60000)) {
      FWhy = L"the lab update server did not get ready: no " + folder + L"ready";
      return;
    }
    // A copy of its own: the server removes its folder when it ends.
    FCopy = TestWorkFolder(L"authority") + L"lab_ca.der";
    std::string der = ReadFileBytes(folder + L"ca.der");
    WriteFileBytes(FCopy, der);
    if (der.empty() || !RunTrustHelper(L"add", FCopy)) {
      FWhy = L"the lab server's authority could not be trusted";
      return;
    }
    FTrusted = true;
  }
  String FCopy, FWhy;
  bool FTrusted = false;
};

class LabUpdate : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TLabAuthority::Get().Trusted()) << WideToAnsi(TLabAuthority::Get().Why()); }
  void TearDown() override {
    Application->DestroyComponents();
    Application->ResetMainForm();
    Application->ResetTerminated();
  }
  TAdvOfficeStatusPanel* Notice() { return frmNewSMS->StatusBar1->Panels()->Items(2); }
};

TEST_F(LabUpdate, TheProgramsCheckFetchesItsControlFileOverTlsAndAnnouncesTheNewVersion) {
  // The server answers only on the https port of the update host.
  EXPECT_EQ(UpdateControlFileURL, L"https://www.vantrel.com/download/ulvex_updates/vantrel/Vantrel.INF");
  CreateProgramForms();
  ASSERT_TRUE(PumpUntil([this] { return frmNewSMS->UpdateAvailable || Notice()->Text() == L"It's current ver. of Vantrel"; },
                        60000));
  ASSERT_TRUE(frmNewSMS->UpdateAvailable) << "the check found no newer version";
  // The server offers this program with its build number one higher.
  EXPECT_EQ(frmNewSMS->NewVersionInfo, L"1.0.0.2");
  EXPECT_EQ(Notice()->Text(), L"<FONT color=\"#2244ff\"><B><blink>Click && get update: ver.1.0.0.2</blink></B></font>");
  EXPECT_EQ(Form1->TrayIcon1->BalloonCount(), 1);
  // The wizard that the notice starts takes the what's-new text from the
  // https address that the control file names.
  TModalDriver d;
  String whatsNew;
  d.Then([] {
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    if (!f || f->PageControl1->ActivePage() != f->VersionPage || !f->ControlButton->Enabled()) return false;
    EXPECT_EQ(f->ControlButton->Caption(), L"Get update");
    f->ControlButton->Click();
    return true;
  });
  d.Then([&] {
    TWUWIZ* f = ShowingForm<TWUWIZ>();
    if (!f || f->PageControl1->ActivePage() != f->WhatsNewPage) return false;
    whatsNew = f->WhatsNewMemo->Text();
    f->Close();
    return true;
  });
  ClickPanel(frmNewSMS->StatusBar1, 2);
  EXPECT_TRUE(d.Done());
  EXPECT_EQ(whatsNew, L"Vantrel 1.0.0.2\r\n\r\nThe lab's newer build.\r\n");
}

// Whether the current user's trusted roots in the registry hold the
// authority of a DER file.
bool RootKeyExists(const String& DerFile) {
  std::string der = ReadFileBytes(DerFile);
  PCCERT_CONTEXT cert = CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                     static_cast<DWORD>(der.size()));
  if (!cert) return false;
  BYTE hash[20];
  DWORD size = sizeof hash;
  bool hashed = CertGetCertificateContextProperty(cert, CERT_SHA1_HASH_PROP_ID, hash, &size);
  CertFreeCertificateContext(cert);
  if (!hashed) return false;
  String key = L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
  for (BYTE b : hash) key += IntToHex(b, 2);
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// What the tests and the run put into the prefix's trusted roots they take
// out again, or every run would leave an authority trusted.
TEST_F(LabUpdate, TheTrustHelperTakesTheAuthorityOutAgain) {
  const String& ca = TLabAuthority::Get().File();
  EXPECT_TRUE(RootKeyExists(ca));
  ASSERT_TRUE(RunTrustHelper(L"remove", ca));
  EXPECT_FALSE(RootKeyExists(ca));
  ASSERT_TRUE(RunTrustHelper(L"add", ca));
  EXPECT_TRUE(RootKeyExists(ca));
}

}  // namespace
