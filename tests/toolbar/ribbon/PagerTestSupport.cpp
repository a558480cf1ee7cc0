/*
 * Builds the ribbon tests' forms and pagers, drives real pointer input and puts the toolbar
 * library's process-wide state back. Both fixtures call ResetRibbonGlobals in SetUp and again in
 * TearDown, so a test starts and ends with the runtime, the drawing flags, the glow button globals
 * and the DPI and Aero sources reset. BuildPagerOn makes the pager inside the form's
 * BeginLoading/EndLoading bracket, then shows the form and pumps messages, so layout has run
 * before a test reads it. The input helpers move the real cursor, so they act on whatever window
 * lies under that screen point.
 */
#include "tests/toolbar/ribbon/PagerTestSupport.h"

#include "tests/support/Gui.h"
#include "ui/toolbar/ribbon/AdvToolBarForm.h"
#include "ui/controls/buttons/GlowButtonHelpers.h"
#include "ui/runtime/ToolBarRuntime.h"

void ResetRibbonGlobals() {
  ResetToolBarRuntime();
  ResetGlobalDrawingFlags();
  GlowButton::ResetGlowButtonGlobals();
  // Passing nullptr clears any source a test installed, such as a fixed 144 DPI answer, so it
  // cannot leak into the next test.
  SetMonitorPixelsPerInchSource(nullptr);
  SetIsAeroAvailableSource(nullptr);
}

void PlainTabColours(TTabAppearance* T, TColor Strip, TColor Selected, TColor Normal) {
  T->BackGround()->SetColor(Strip);
  T->BackGround()->SetColorTo(clNone);
  T->SetColorSelected(Selected), T->SetColorSelectedTo(clNone), T->SetColorMirrorSelected(clNone);
  T->SetColorMirrorSelectedTo(clNone);
  T->SetColor(Normal), T->SetColorTo(clNone), T->SetColorMirror(clNone);
  T->SetBorderColor(clNone), T->SetBorderColorSelected(clNone), T->SetBorderColorHot(clNone);
}

// Integer division rounds toward zero: a rectangle from 0 to 5 gives 2.
TPoint Centre(const TRect& R) { return TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2); }

void PointerToScreen(TPoint Screen) {
  SetCursorPos(Screen.x, Screen.y);
  // A zero-distance move is injected as input after SetCursorPos, so the windows under the pointer
  // see a move at the new point.
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
}

void ClickOnScreen(TPoint Screen) {
  PointerToScreen(Screen);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

std::vector<WPARAM> SysCommandsOfClick(TCustomForm* Form, TPoint Screen, DWORD Down, DWORD Up) {
  std::vector<WPARAM> commands;
  auto saved = Form->WindowProc;
  // WM_SYSCOMMAND is recorded and not passed on, so no move loop or system menu starts and blocks
  // the test; every other message still reaches the saved procedure.
  Form->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_SYSCOMMAND) {
      commands.push_back(m.WParam);
      return;
    }
    saved(m);
  };
  EXPECT_TRUE(PlayInput({{Screen, Down}, {Screen, Up}}));
  PumpFor(10);
  Form->WindowProc = saved;
  return commands;
}

TColorTones LightColorTones() {
  TColorTones tones{};
  tones.Background = {RGB(250, 250, 250), RGB(200, 200, 200), RGB(30, 90, 200)};
  tones.Foreground = {RGB(240, 240, 240), RGB(180, 180, 180), RGB(0, 0, 0)};
  tones.Selected = {RGB(220, 220, 220), RGB(160, 160, 160), RGB(0, 0, 0)};
  tones.Hover = {RGB(210, 230, 250), RGB(120, 160, 220), RGB(0, 0, 0)};
  tones.Disabled = {RGB(240, 240, 240), RGB(200, 200, 200), RGB(128, 128, 128)};
  return tones;
}

TAdvToolBarPager* BuildPagerOn(TForm* Form, int Left, int Top, int Width, int Height,
                               const std::function<TAdvToolBarPager*(TComponent*)>& Make) {
  Form->BeginLoading();
  Form->SetBounds(Left, Top, Width, Height);
  Form->SetColor(clWhite);
  // Without Make a plain pager is made; PagerFixture passes its virtual NewPager here, so a
  // derived fixture can make a pager of its own.
  TAdvToolBarPager* pager = Make ? Make(Form) : new TAdvToolBarPager(Form);
  pager->SetName(L"Pager");
  pager->SetParent(Form);
  Form->EndLoading();
  Form->Show();
  PumpFor(10);
  return pager;
}

void RibbonFormFixture::SetUp() { ResetRibbonGlobals(); }

void RibbonFormFixture::TearDown() {
  // Form stays null when a test never called Make.
  if (Form) Form->Free();
  Form = nullptr;
  // Messages still queued after the free are handled before the globals are reset.
  PumpFor(5);
  ResetRibbonGlobals();
}

void RibbonFormFixture::Make(int Left, int Top, int Width, int Height) {
  Form = new TAdvToolBarForm(nullptr);
  Pager = BuildPagerOn(Form, Left, Top, Width, Height);
}

void PagerFixture::SetUp() {
  ResetRibbonGlobals();
  Form = new TForm(nullptr);
  Pager = BuildPagerOn(Form, 40, 40, 760, 320, [this](TComponent* Owner) { return NewPager(Owner); });
}

TAdvToolBarPager* PagerFixture::NewPager(TComponent* Owner) { return new TAdvToolBarPager(Owner); }

void PagerFixture::TearDown() {
  Form->Free();
  PumpFor(5);
  ResetRibbonGlobals();
}

TAdvPage* PagerFixture::AddPage(const String& Caption) {
  auto* page = new TAdvPage(Form);
  page->SetCaption(Caption);
  Pager->AddAdvPage(page);
  return page;
}

void PagerFixture::SetPagerWidth(int Width) {
  // Alignment is dropped first, or an aligned pager would keep taking its width from its parent
  // instead of Width.
  Pager->SetAlign(TAlign::alNone);
  Pager->SetBounds(0, 0, Width, Pager->Height());
  PumpFor(5);
}

void PagerFixture::SetTabClientWidths(int ClientWidth) {
  for (int i = 0; i < Pager->AdvPageCount(); ++i) {
    Pager->AdvPages(i)->SetTabClientWidth(ClientWidth);
    Pager->AdvPages(i)->SetTabRealClientWidth(ClientWidth);
  }
  // The tabs' lefts are laid out again from the new widths.
  Pager->LayoutTabLefts();
}
