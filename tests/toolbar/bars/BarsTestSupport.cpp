/*
 * Shared helpers for the toolbar tests. Test state is reset by putting the toolbar runtime and
 * drawing flags back. A toolbar's hidden items and chevron list are read, and its right handle is
 * driven either by posted messages or by real mouse input. THangWatch runs a watchdog thread that
 * kills the process if work stalls. A minimal pager and page are provided for groups. DockFixture
 * builds a shown borderless form for each test, resetting state before the form exists and again
 * after freeing it; GroupedBarFixture docks a six-item toolbar on top of that.
 */
#include "tests/toolbar/bars/BarsTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "ui/controls/buttons/GlowButtonHelpers.h"
#include "ui/draw/GdiPlus.h"
#include "ui/toolbar/bars/ControlSelectorPanel.h"
#include "ui/toolbar/bars/OptionSelectorWindow.h"

void ResetToolBarState() {
  ResetToolBarRuntime();
  SetGlobalWin7ScenicRibbon(false);
  SetGlobalTabGlass(false);
  GlowButton::SetGlowInterval(20);
}

std::vector<String> HiddenItems(TAdvCustomToolBar* T) {
  std::vector<String> r;
  // Asks the toolbar about each item in index order and keeps the Names of those it reports
  // hidden.
  for (int i = 0; i < T->ToolBarControlCount(); ++i)
    if (T->IsHiddenControl(T->ToolBarControls(i))) r.push_back(T->ToolBarControls(i)->Name());
  return r;
}

void PressRightHandle(TAdvCustomToolBar* T) {
  TRect r = T->GetRightHandleRect();
  // Uses a point 2 px right of and 4 px below the handle's top-left corner, in client coordinates,
  // sent by Perform rather than by the real mouse.
  T->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 2, r.top + 4));
  T->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r.left + 2, r.top + 4));
}

bool ClickRightHandle(TAdvCustomToolBar* T) {
  TRect r = T->GetRightHandleRect();
  // Takes the handle's centre in screen coordinates for real input; for example, a rect of
  // (100,0,110,22) gives client point (105,11).
  TPoint at = T->ClientToScreen(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  // Because of the short-circuit, PumpUntil is not run when PlayInput fails.
  return PlayInput(ClickInput(at)) && PumpUntil([&] { return T->OptionWindow() && T->OptionWindow()->Visible(); });
}

std::vector<String> ChevronListed(TAdvCustomToolBar* T) {
  std::vector<String> r;
  TControlSelectorPanel* p = T->OptionWindowPanel();
  // With no panel the loop does not run and the list stays empty.
  for (int i = 0; p && i < p->ListedCount(); ++i) {
    TControl* c = p->Listed(i);
    r.push_back(c->Name().empty() ? String(L"|") : c->Name());
  }
  return r;
}

void HideChevron(TAdvCustomToolBar* T) {
  // Returns at once when nothing shows, so PumpUntil never waits on a hidden window.
  if (!T->OptionWindow() || !T->OptionWindow()->Visible()) return;
  T->HideOptionWindow();
  PumpUntil([&] { return !T->OptionWindow()->Visible(); });
}

THangWatch::THangWatch(int Seconds) : FSeconds(Seconds) {
  // The name is "Suite.Name" inside a test; outside one, FTest stays empty.
  if (const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info())
    FTest = std::string(info->test_suite_name()) + "." + info->name();
  FDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The thread starts last, because Watch reads FTest, FDone and FSeconds.
  FThread = CreateThread(nullptr, 0, &THangWatch::Watch, this, 0, nullptr);
}

THangWatch::~THangWatch() {
  // Waits for Watch to return before the handles are closed and the object goes away.
  SetEvent(FDone);
  WaitForSingleObject(FThread, INFINITE);
  CloseHandle(FThread);
  CloseHandle(FDone);
}

DWORD WINAPI THangWatch::Watch(void* Self) {
  auto* w = static_cast<THangWatch*>(Self);
  // Converts seconds to milliseconds, so 30 waits 30000 ms; a signalled FDone ends the thread
  // quietly.
  if (WaitForSingleObject(w->FDone, static_cast<DWORD>(w->FSeconds) * 1000) == WAIT_OBJECT_0) return 0;
  std::fprintf(stdout, "[  FAILED  ] %s: HANG, the work did not end within %d s\n", w->FTest.c_str(), w->FSeconds);
  std::fflush(stdout);
  std::fflush(stderr);
  // Exits with code 3 after flushing, because the process ends at once without running normal
  // shutdown.
  TerminateProcess(GetCurrentProcess(), 3);
  return 0;
}

TTestPager::TTestPager(TComponent* AOwner) : TCustomControl(AOwner) {
  Internal = new TCustomAdvToolBarStyler(this);
  Internal->SetName(L"InternalStyler");
}

int TTestPage::PageGroupIndex(TAdvCustomToolBar* Group) {
  auto it = std::find(Groups.begin(), Groups.end(), Group);
  // Returns the position in Groups, or -1 when the group is absent.
  return it == Groups.end() ? -1 : static_cast<int>(it - Groups.begin());
}

void TTestPage::PageMoveGroup(TAdvCustomToolBar* Group, int Index) {
  // All copies are removed first, then Index is clamped to [0, size]. For example, moving A to 5
  // in {A,B,C} clamps to 2 and gives {B,C,A}.
  Groups.erase(std::remove(Groups.begin(), Groups.end(), Group), Groups.end());
  Index = std::clamp(Index, 0, static_cast<int>(Groups.size()));
  Groups.insert(Groups.begin() + Index, Group);
}

void TTestPage::Paint() {
  Canvas()->Brush()->SetColor(FColor);
  Canvas()->FillRect(ClientRect());
}

void DockFixture::SetUp() {
  // The state is reset before the form is made; TearDown frees the form and then resets again.
  ResetToolBarState();
  Form = new TForm(nullptr);
  Form->SetBorderStyle(TFormBorderStyle::bsNone);
  Form->SetBounds(0, 0, 640, 400);
  Form->SetColor(clWhite);
  Form->Show();
}

void DockFixture::TearDown() {
  Form->Free();
  ResetToolBarState();
}

TAdvDockPanel* DockFixture::NewPanel(TDockAlign Align) {
  auto* p = new TAdvDockPanel(Form);
  p->SetParent(Form);
  p->SetAlign(Align);
  return p;
}

TAdvToolBar* DockFixture::NewToolBar(const wchar_t* Name, int Buttons) {
  auto* t = new TAdvToolBar(Form);
  t->SetName(Name);
  // Buttons are named Name + "B" + index and are 20 px wide, so "A" with 2 buttons gives AB0 and
  // AB1.
  for (int i = 0; i < Buttons; ++i) AddButton(t, (String(Name) + L"B" + IntToStr(i)).c_str(), 20);
  return t;
}

TAdvToolBar* DockFixture::Docked(const wchar_t* Name, TAdvDockPanel* P, int Buttons) {
  TAdvToolBar* t = NewToolBar(Name, Buttons);
  t->SetParent(P);
  return t;
}

TAdvToolBarButton* DockFixture::AddButton(TAdvCustomToolBar* T, const wchar_t* Name, int Width) {
  auto* b = new TAdvToolBarButton(Form);
  b->SetName(Name);
  // A Width of 0 leaves AutoSize and the bounds as they are; otherwise the button is fixed at
  // Width x 22.
  if (Width > 0) {
    b->SetAutoSize(false);
    b->SetBounds(0, 0, Width, 22);
  }
  b->SetAdvToolBar(T);
  return b;
}

TAdvToolBarSeparator* DockFixture::AddSeparator(TAdvCustomToolBar* T, const wchar_t* Name) {
  auto* s = new TAdvToolBarSeparator(Form);
  s->SetName(Name);
  s->SetAdvToolBar(T);
  return s;
}

void GroupedBarFixture::SetUp() {
  DockFixture::SetUp();
  P = NewPanel(TDockAlign::daTop);
  T = new TAdvToolBar(Form);
  T->SetName(L"T");
  AddButton(T, L"B0", 20);
  AddSeparator(T, L"S1");
  AddButton(T, L"B1", 20);
  AddButton(T, L"B2", 20);
  AddSeparator(T, L"S2");
  AddButton(T, L"B3", 20);
  // Every item is added before docking, and Full is measured once the toolbar sits in P.
  T->SetParent(P);
  Full = T->Width();
}

std::vector<std::string> FileLines(const String& FileName) {
  // Binary mode keeps the '\r' for the strip below; a missing file reads as empty and gives no
  // lines.
  std::ifstream in(FileName.c_str(), std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    // A final newline adds no empty line, while "a\n\nb" gives "a", "" and "b".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

String TempFileName(const wchar_t* Name) {
  wchar_t dir[MAX_PATH];
  // The temp path ends with a backslash, so Name is appended directly.
  GetTempPathW(MAX_PATH, dir);
  return String(dir) + Name;
}

// Each wide character is cut down to a char, so only ASCII keeps its value.
std::string Narrow(const String& S) { return std::string(S.begin(), S.end()); }
