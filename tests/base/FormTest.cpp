#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "base/CheckListBox.h"
#include "base/ComboBox.h"
#include "base/ExtCtrls.h"
#include "base/ListBox.h"
#include "base/Menus.h"
#include "base/PageControl.h"
#include "base/SharedResources.h"
#include "base/StdCtrls.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "tests/support/HeapCheck.h"

namespace {

// A form as the application builds them: stored properties inside the
// loading bracket, then OnCreate.
class TTestForm : public TForm {
  VANTREL_CLASS(TTestForm)
 public:
  std::vector<String>* Log = nullptr;
  TEdit* Edit1;
  TEdit* Edit2;

  TTestForm(TComponent* AOwner, std::vector<String>* log = nullptr) : TForm(AOwner), Log(log) {
    BeginLoading();
    SetName(L"TestForm");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetClientWidth(300);
    SetClientHeight(120);
    SetCaption(L"Test");
    Edit1 = new TEdit(this);
    Edit1->SetName(L"Edit1");
    Edit1->SetParent(this);
    Edit1->SetBounds(10, 10, 100, 21);
    Edit2 = new TEdit(this);
    Edit2->SetName(L"Edit2");
    Edit2->SetParent(this);
    Edit2->SetBounds(10, 40, 100, 21);
    OnCreate = [this](TObject*) {
      if (Log) Log->push_back(L"create");
    };
    EndLoading();
  }

 protected:
  void Loaded() override {
    TForm::Loaded();
    if (Log) Log->push_back(L"loaded " + Name());
  }
};

TEST(Form, LoadingBracketRunsLoadedBeforeOnCreate) {
  std::vector<String> log;
  auto* f = new TTestForm(nullptr, &log);
  EXPECT_EQ(log, (std::vector<String>{L"loaded TestForm", L"create"}));
  EXPECT_FALSE(f->Edit1->IsLoading());
  f->Free();
}

TEST(Form, ClientSizeSetBeforeTheWindowIsKept) {
  auto* f = new TTestForm(nullptr);
  f->Show();
  EXPECT_EQ(f->ClientWidth(), 300);
  EXPECT_EQ(f->ClientHeight(), 120);
  f->Free();
}

// Before its window exists a form works out its client area from the frame
// that its style would get; the frame follows every change of border style
// and menu, also back to a style seen before.
TEST(Form, TheClientAreaWithoutAWindowFollowsBorderStyleAndMenu) {
  auto* f = new TForm(nullptr);
  f->SetBounds(50, 60, 400, 300);
  auto frame = [f](TFormBorderStyle Style) {
    f->SetBorderStyle(Style);
    EXPECT_FALSE(f->HandleAllocated());
    TRect c = f->ClientRect();
    TPoint o = f->ClientOrigin();
    return std::make_pair(SIZE{400 - c.Width(), 300 - c.Height()}, SIZE{o.x - 50, o.y - 60});
  };
  auto none = frame(TFormBorderStyle::bsNone);
  EXPECT_EQ(none.first.cx, 0);
  EXPECT_EQ(none.first.cy, 0);
  EXPECT_EQ(none.second.cx, 0);
  auto single = frame(TFormBorderStyle::bsSingle);
  auto sizeable = frame(TFormBorderStyle::bsSizeable);
  auto tool = frame(TFormBorderStyle::bsToolWindow);
  EXPECT_GT(single.first.cy, single.first.cx);  // the caption
  EXPECT_GT(single.second.cy, single.second.cx);
  EXPECT_GE(sizeable.first.cx, single.first.cx);
  EXPECT_LT(tool.first.cy, single.first.cy);  // a smaller caption
  // Back to styles seen before: the same frames again.
  EXPECT_EQ(frame(TFormBorderStyle::bsNone).first.cy, 0);
  EXPECT_EQ(frame(TFormBorderStyle::bsSingle).first.cy, single.first.cy);

  // A menu bar takes its height from the client area, and gives it back.
  auto* menu = new TMainMenu(f);
  auto* item = new TMenuItem(menu);
  item->SetCaption(L"File");
  menu->Items()->Add(item);
  f->SetMenu(menu);
  EXPECT_GT(frame(TFormBorderStyle::bsSingle).first.cy, single.first.cy);
  f->SetMenu(nullptr);
  EXPECT_EQ(frame(TFormBorderStyle::bsSingle).first.cy, single.first.cy);

  // The size set for the client area is the one the window gets.
  f->SetBorderStyle(TFormBorderStyle::bsToolWindow);
  f->SetClientWidth(300);
  f->SetClientHeight(120);
  EXPECT_EQ(f->Width(), 300 + tool.first.cx);
  EXPECT_EQ(f->Height(), 120 + tool.first.cy);
  f->HandleNeeded();
  EXPECT_EQ(f->ClientWidth(), 300);
  EXPECT_EQ(f->ClientHeight(), 120);
  f->Free();
}

// The form's window class is registered with the small icon beside its
// icon, both the shared ones.
TEST(Form, TheWindowClassCarriesItsSmallIconToo) {
  auto* f = new TTestForm(nullptr);
  HWND h = f->Handle();
  HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(h, GCLP_HICON));
  ASSERT_NE(icon, nullptr);
  HICON small = reinterpret_cast<HICON>(GetClassLongPtrW(h, GCLP_HICONSM));
  EXPECT_NE(small, nullptr);
  EXPECT_EQ(small, SharedSmallIcon(icon));
  f->Free();
}

namespace {

// A form of one kind whose windows may ask for a drop shadow.
class TShadowForm : public TForm {
  VANTREL_CLASS(TShadowForm)
 public:
  bool Shadow;
  TShadowForm(bool AShadow) : TForm(nullptr), Shadow(AShadow) {}

 protected:
  void CreateParams(TCreateParams& Params) override {
    TForm::CreateParams(Params);
    if (Shadow) Params.WindowClass.style |= CS_DROPSHADOW;
  }
};

bool HasShadow(TWinControl* C) { return (GetClassLongPtrW(C->Handle(), GCL_STYLE) & CS_DROPSHADOW) != 0; }

}  // namespace

// The drop shadow is a class style: forms of one kind with and without a
// shadow each get the class that has it right, whichever was made first,
// and a window made anew follows the form's present wish.
TEST(Form, WindowsOfOneKindWithAndWithoutAShadowEachKeepTheirOwn) {
  auto* plain = new TShadowForm(false);
  auto* shaded = new TShadowForm(true);
  auto* plain2 = new TShadowForm(false);
  EXPECT_FALSE(HasShadow(plain));
  EXPECT_TRUE(HasShadow(shaded));
  EXPECT_FALSE(HasShadow(plain2));
  plain->Shadow = true;
  plain->RecreateWnd();
  EXPECT_TRUE(HasShadow(plain));
  EXPECT_FALSE(HasShadow(plain2));
  shaded->Shadow = false;
  shaded->RecreateWnd();
  EXPECT_FALSE(HasShadow(shaded));
  EXPECT_TRUE(HasShadow(plain));
  for (TShadowForm* f : {plain, shaded, plain2}) f->Free();
}

TEST(Form, CloseAsksThenActsAndMayRunAgainFromItsOwnHandler) {
  auto* f = new TTestForm(nullptr);
  bool allow = false;
  int closes = 0;
  TCloseAction action = TCloseAction::caHide;
  f->OnCloseQuery = [&](TObject*, bool& can) { can = allow; };
  f->OnClose = [&](TObject*, TCloseAction& a) {
    ++closes;
    a = action;
    if (closes == 1) f->Close();  // re-entrant, as at program exit
  };
  f->Show();
  f->Close();
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(closes, 0);

  allow = true;
  action = TCloseAction::caNone;
  f->Close();
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(closes, 2);

  action = TCloseAction::caHide;
  closes = 0;
  f->Close();
  EXPECT_FALSE(f->Visible());
  EXPECT_FALSE(IsWindowVisible(f->Handle()));
  EXPECT_EQ(closes, 2);
  f->Free();
}

TEST(Form, CaptionCloseButtonClosesThroughWmClose) {
  auto* f = new TTestForm(nullptr);
  int closes = 0;
  f->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  f->Show();
  SendMessageW(f->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(f->Visible());
  EXPECT_TRUE(IsWindow(f->Handle()));
  f->Free();
}

TEST(Form, ShowModalEndsWithTheResultSetOrWithCancelOnClose) {
  for (bool useClose : {false, true}) {
    auto* f = new TTestForm(nullptr);
    auto* t = new TTimer(f);
    t->SetInterval(20);
    t->SetOnTimer([&, f, t](TObject*) {
      t->SetEnabled(false);
      if (useClose)
        f->Close();
      else
        f->SetModalResult(mrOk);
    });
    TModalResult r = f->ShowModal();
    EXPECT_EQ(r, useClose ? mrCancel : mrOk);
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(f->Modal());
    f->Free();
  }
}

TEST(Form, ShowModalOfAVisibleFormIsRefused) {
  auto* f = new TTestForm(nullptr);
  f->Show();
  EXPECT_THROW(f->ShowModal(), EInvalidOperation);
  f->Free();
}

TEST(Form, ShowHandlerThatHidesTheFormLeavesItHidden) {
  auto* f = new TTestForm(nullptr);
  f->OnShow = [f](TObject*) { f->Hide(); };
  f->Show();
  EXPECT_FALSE(f->Visible());
  EXPECT_FALSE(IsWindowVisible(f->Handle()));
  f->Free();
}

TEST(Form, MinimizedFormIsShownIconicAndKeepsItsNormalBounds) {
  auto* f = new TTestForm(nullptr);
  f->SetBounds(100, 120, 320, 200);
  f->SetWindowState(TWindowState::wsMinimized);
  f->Show();
  EXPECT_TRUE(IsIconic(f->Handle()));
  // Moving a minimized window moves its normal position.
  f->SetBounds(150, 160, 330, 210);
  EXPECT_EQ(f->Left(), 150);
  EXPECT_EQ(f->Width(), 330);
  f->SetWindowState(TWindowState::wsNormal);
  EXPECT_FALSE(IsIconic(f->Handle()));
  RECT r;
  GetWindowRect(f->Handle(), &r);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 160);
  EXPECT_EQ(r.right - r.left, 330);
  f->Free();
}

// Nobody sees the controls of a window shown minimized: their windows are
// made when it is restored, by the program or by the system, with what was
// set on them meanwhile.
TEST(Form, AFormShownMinimizedMakesItsControlsWindowsWhenRestored) {
  for (bool bySystem : {false, true}) {
    SCOPED_TRACE(bySystem ? "restored by the system" : "restored by the program");
    auto* f = new TTestForm(nullptr);
    f->SetWindowState(TWindowState::wsMinimized);
    f->Show();
    ASSERT_TRUE(IsIconic(f->Handle()));
    EXPECT_FALSE(f->Edit1->HandleAllocated());
    EXPECT_FALSE(f->Edit2->HandleAllocated());
    f->Edit1->SetText(L"kept");
    if (bySystem)
      ShowWindow(f->Handle(), SW_RESTORE);
    else
      f->SetWindowState(TWindowState::wsNormal);
    EXPECT_EQ(f->WindowState(), TWindowState::wsNormal);
    ASSERT_TRUE(f->Edit1->HandleAllocated());
    ASSERT_TRUE(f->Edit2->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(f->Edit1->Handle()));
    EXPECT_TRUE(IsWindowVisible(f->Edit2->Handle()));
    wchar_t text[16] = L"";
    GetWindowTextW(f->Edit1->Handle(), text, 16);
    EXPECT_STREQ(text, L"kept");
    RECT r;
    GetWindowRect(f->Edit2->Handle(), &r);
    MapWindowPoints(HWND_DESKTOP, f->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 40);
    f->Free();
  }
}

// Shown normally, a form's controls have their windows before it appears.
TEST(Form, AFormShownNormallyHasItsControlsWindowsAtOnce) {
  auto* f = new TTestForm(nullptr);
  f->Show();
  ASSERT_TRUE(f->Edit1->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(f->Edit1->Handle()));
  f->Free();
}

TEST(Form, DestroyHidesFirstThenRunsOnDestroy) {
  auto* f = new TTestForm(nullptr);
  bool visibleInDestroy = true;
  f->OnDestroy = [&](TObject*) { visibleInDestroy = f->Visible(); };
  f->Show();
  f->Free();
  EXPECT_FALSE(visibleInDestroy);
}

// A form whose constructor raises once it has a window, a panel and a
// free-notification partner, inside its loading bracket.
std::set<TObject*> gLivePanels;

class TTrackedPanel : public TPanel {
 public:
  explicit TTrackedPanel(TComponent* AOwner) : TPanel(AOwner) { gLivePanels.insert(this); }

 protected:
  void Destroy() override {
    gLivePanels.erase(this);
    TPanel::Destroy();
  }
};

class TFailingForm : public TForm {
 public:
  static inline HWND Window = nullptr;
  TFailingForm(TComponent* AOwner, TComponent* Partner) : TForm(AOwner) {
    BeginLoading();
    (new TTrackedPanel(this))->SetParent(this);
    FreeNotification(Partner);
    Window = Handle();
    OnDestroy = [](TObject*) { ADD_FAILURE() << "OnDestroy ran for a form never made"; };
    throw Exception(L"form failed");
  }
};

class TRemovalRecorder : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<TComponent*> Removed;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove) Removed.push_back(AComponent);
  }
};

TEST(Form, AConstructorThatRaisesLeavesNothingBehind) {
  auto* outer = new TComponent(nullptr);  // a loading bracket already open
  outer->BeginLoading();
  auto* partner = new TRemovalRecorder(nullptr);
  int forms = Screen->FormCount();
  EXPECT_THROW(new TFailingForm(outer, partner), Exception);

  EXPECT_EQ(Screen->FormCount(), forms);
  EXPECT_EQ(outer->ComponentCount(), 0);
  EXPECT_TRUE(gLivePanels.empty());
  EXPECT_FALSE(IsWindow(TFailingForm::Window));
  EXPECT_EQ(partner->Removed.size(), 1u);
  // The outer bracket is the open one again.
  auto* later = new TComponent(outer);
  EXPECT_TRUE(later->IsLoading());
  outer->EndLoading();
  EXPECT_FALSE(later->IsLoading());
  outer->Free();
  partner->Free();
}

TEST(Form, MainFormCloseEndsTheMessageLoop) {
  auto* saved = Application->MainForm();
  Application->ResetMainForm();
  TTestForm* f = nullptr;
  Application->CreateForm(f);
  ASSERT_EQ(Application->MainForm(), f);
  auto* t = new TTimer(f);
  t->SetInterval(20);
  int closes = 0;
  f->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  t->SetOnTimer([&](TObject*) {
    t->SetEnabled(false);
    f->Close();
    f->Close();  // a second close while ending is harmless
  });
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(closes, 2);
  Application->ResetTerminated();
  f->Free();
  EXPECT_EQ(Application->MainForm(), nullptr);
  if (saved) Application->ResetMainForm();
}

// A form whose OnCreate frees it (it finds it cannot run) is gone when
// CreateForm returns: the reference names nothing and the main form is the
// one there was, also when the freed form would have been the first.
class TGivingUpForm : public TForm {
 public:
  explicit TGivingUpForm(TComponent* AOwner) : TForm(AOwner) {
    BeginLoading();
    OnCreate = [this](TObject*) { Free(); };
    EndLoading();
  }
};

TEST(Form, AFormFreedByItsOwnOnCreateLeavesCreateFormNoReference) {
  auto* saved = Application->MainForm();
  Application->ResetMainForm();
  TTestForm* first = nullptr;
  Application->CreateForm(first);
  ASSERT_NE(first, nullptr);
  const int owned = Application->ComponentCount();
  TGivingUpForm* gone = nullptr;
  Application->CreateForm(gone);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(Application->MainForm(), first);
  EXPECT_EQ(Application->ComponentCount(), owned);
  first->Free();
  ASSERT_EQ(Application->MainForm(), nullptr);
  Application->CreateForm(gone);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
  if (saved) Application->ResetMainForm();
}

// An MDI form's client window takes the room its aligned controls leave,
// below them, and follows when the form is resized.
// A control freed with the focused control somewhere inside it (a page
// whose button closes it) takes the form's focus with it: the form keeps
// no pointer to the freed control, and the next focus change touches
// nothing of it.
TEST(Form, AControlFreedWithTheFocusInsideLeavesTheFormNoFocusOnIt) {
  auto* f = new TTestForm(nullptr);
  auto* panel = new TFreedKept<TPanel>(f);
  panel->SetParent(f);
  panel->SetBounds(150, 10, 120, 80);
  auto* inner = new TFreedKept<TPanel>(f);
  inner->SetParent(panel);
  inner->SetBounds(5, 5, 110, 60);
  auto* edit = new TFreedKept<TEdit>(f);
  edit->SetParent(inner);
  edit->SetBounds(5, 5, 90, 21);
  f->Show();
  ASSERT_TRUE(FocusForInput(f, edit));
  ASSERT_EQ(f->ActiveControl(), edit);
  panel->Free();
  EXPECT_EQ(FreedKeptCount(), 3);
  EXPECT_EQ(f->ActiveControl(), nullptr);
  ASSERT_TRUE(FocusForInput(f, f->Edit1));
  EXPECT_EQ(f->ActiveControl(), f->Edit1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  f->Free();
  ReleaseFreedKept();
}

TEST(Form, TheMDIClientLiesBelowTheAlignedControlsInTheRoomTheyLeave) {
  auto* saved = Application->MainForm();
  Application->ResetMainForm();
  TForm* f = nullptr;
  Application->CreateForm(f);
  f->SetFormStyle(TFormStyle::fsMDIForm);
  f->SetBorderStyle(TFormBorderStyle::bsNone);
  f->SetBounds(0, 0, 400, 300);
  auto* top = new TPanel(f);
  top->SetParent(f);
  top->SetHeight(40);
  top->SetAlign(TAlign::alTop);
  auto* left = new TPanel(f);
  left->SetParent(f);
  left->SetWidth(60);
  left->SetAlign(TAlign::alLeft);
  f->Show();
  auto clientRect = [&] {
    RECT r;
    GetWindowRect(f->ClientHandle(), &r);
    MapWindowPoints(nullptr, f->Handle(), reinterpret_cast<POINT*>(&r), 2);
    return TRect(r);
  };
  ASSERT_TRUE(f->ClientHandle());
  EXPECT_EQ(clientRect(), Rect(60, 40, 400, 300));
  f->SetBounds(0, 0, 500, 350);
  EXPECT_EQ(clientRect(), Rect(60, 40, 500, 350));
  // Below the panels: the point in a panel is the panel's.
  EXPECT_EQ(GetWindow(f->ClientHandle(), GW_HWNDNEXT), nullptr);
  f->Free();
  EXPECT_EQ(Application->MainForm(), nullptr);
  if (saved) Application->ResetMainForm();
}

TEST(Form, TabMovesTheFocusToTheNextEdit) {
  auto* f = new TTestForm(nullptr);
  f->Show();
  ASSERT_TRUE(FocusForInput(f, f->Edit1));
  PressKey(VK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return f->Edit2->Focused(); }, 2000));
  EXPECT_EQ(f->ActiveControl(), f->Edit2);
  PressKey(VK_TAB, true);
  ASSERT_TRUE(PumpUntil([&] { return f->Edit1->Focused(); }, 2000));
  f->Free();
}

// A focused control whose window is made anew keeps the focus, and its
// SetFocus works although the form still names it as its active control.
TEST(Form, AControlMadeAnewKeepsTheFocus) {
  auto* f = new TTestForm(nullptr);
  f->Show();
  ASSERT_TRUE(FocusForInput(f, f->Edit2));
  HWND old = f->Edit2->Handle();
  f->Edit2->RecreateWnd();
  EXPECT_NE(f->Edit2->Handle(), old);
  EXPECT_TRUE(PumpUntil([&] { return f->Edit2->Focused(); }, 2000));
  EXPECT_EQ(f->ActiveControl(), f->Edit2);
  // The focus lost some other way (the window alone) comes back on request.
  ::SetFocus(f->Handle());
  PumpFor(20);
  ASSERT_FALSE(f->Edit2->Focused());
  EXPECT_EQ(f->ActiveControl(), f->Edit2);
  f->Edit2->SetFocus();
  EXPECT_TRUE(PumpUntil([&] { return f->Edit2->Focused(); }, 2000));
  f->Free();
}

// A windowed control moved to another parent keeping its window: the same
// window, now in the new parent's, at the control's place, with the mouse
// capture it held; in a parent that is not shown it is not shown either.
// The ordinary change makes the window anew.
TEST(Form, AParentChangeThatKeepsTheWindowKeepsItsCaptureAndPlace) {
  struct TMovable : TPanel {
    using TPanel::TPanel;
    using TPanel::SetParentKeepingWindow;
  };
  auto* f = new TTestForm(nullptr);
  f->Show();
  auto* a = new TPanel(f);
  a->SetParent(f);
  a->SetBounds(10, 70, 120, 40);
  auto* b = new TPanel(f);
  b->SetParent(f);
  b->SetBounds(150, 70, 120, 40);
  auto* m = new TMovable(f);
  m->SetParent(a);
  m->SetBounds(4, 5, 30, 20);
  HWND window = m->Handle();
  SetCapture(window);
  ASSERT_EQ(GetCapture(), window);
  m->SetParentKeepingWindow(b);
  EXPECT_EQ(m->Parent(), b);
  EXPECT_EQ(m->Handle(), window);
  EXPECT_EQ(GetParent(window), b->Handle());
  EXPECT_EQ(GetCapture(), window);
  EXPECT_EQ(m->BoundsRect(), Bounds(4, 5, 30, 20));
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(TPoint(r.left, r.top), b->ClientToScreen(TPoint(4, 5)));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(m->Showing());
  ReleaseCapture();
  // Into a form that is not shown.
  auto* hidden = new TForm(nullptr);
  m->SetParentKeepingWindow(hidden);
  EXPECT_EQ(m->Handle(), window);
  EXPECT_EQ(GetParent(window), hidden->Handle());
  EXPECT_FALSE(IsWindowVisible(window));
  // Without a new parent, and the ordinary way, the window goes.
  m->SetParentKeepingWindow(nullptr);
  EXPECT_FALSE(m->HandleAllocated());
  EXPECT_FALSE(IsWindow(window));
  m->SetParent(a);
  HWND again = m->Handle();
  m->SetParent(b);
  EXPECT_FALSE(IsWindow(again));
  hidden->Free();
  f->Free();
}

TEST(Edit, OnChangeFiresOncePerDifferentTextWithOrWithoutWindow) {
  auto* f = new TTestForm(nullptr);
  int changes = 0;
  f->Edit1->OnChange = [&](TObject*) { ++changes; };
  f->Edit1->SetText(L"abc");  // no window yet
  EXPECT_EQ(changes, 1);
  f->Show();
  ASSERT_TRUE(f->Edit1->HandleAllocated());
  EXPECT_EQ(f->Edit1->Text(), L"abc");
  f->Edit1->SetText(L"abc");
  EXPECT_EQ(changes, 1);
  f->Edit1->SetText(L"xyz");
  EXPECT_EQ(changes, 2);
  f->Free();
}

TEST(Edit, KeyPressHandlerDiscardsCharactersItClears) {
  auto* f = new TTestForm(nullptr);
  f->Edit1->OnKeyPress = [](TObject*, wchar_t& key) {
    if (!(key >= L'0' && key <= L'9') && key != VK_BACK) key = 0;
  };
  f->Show();
  ASSERT_TRUE(FocusForInput(f, f->Edit1));
  for (WORD k : {WORD('4'), WORD('A'), WORD('8'), WORD(VK_SPACE)}) PressKey(k);
  EXPECT_TRUE(PumpUntil([&] { return f->Edit1->Text() == L"48"; }, 2000)) << WideToAnsi(f->Edit1->Text());
  PumpFor(50);
  EXPECT_EQ(f->Edit1->Text(), L"48");
  f->Free();
}

TEST(CheckBox, SettingANewStateFiresOnClickOnce) {
  auto* f = new TTestForm(nullptr);
  auto* box = new TCheckBox(f);
  box->SetParent(f);
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  box->SetChecked(true);
  box->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  f->Show();
  EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  // A click on the box toggles it through the same path.
  SendMessageW(box->Handle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 2);
  f->Free();
}

}  // namespace

namespace {

// A control that fills itself, to see where it lands in a picture.
class TFill : public TCustomControl {
  VANTREL_CLASS(TFill)
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(FColor);
    Canvas()->FillRect(ClientRect());
  }
};

}  // namespace

TEST(Form, AFormWithAParentIsAPopupOwnedByTheParentsWindow) {
  auto* host = new TTestForm(nullptr);
  host->SetBounds(40, 40, 340, 200);
  host->SetColor(clWhite);
  auto* panel = new TFill(host);
  panel->SetParent(host);
  panel->SetBounds(10, 70, 200, 40);
  panel->SetColor(clRed);
  host->Show();

  auto* drop = new TForm(panel);
  drop->SetBorderStyle(TFormBorderStyle::bsNone);
  drop->SetParent(panel);
  drop->SetBounds(300, 260, 60, 50);  // screen coordinates
  auto* inner = new TFill(drop);
  inner->SetParent(drop);
  inner->SetBounds(5, 7, 20, 20);
  drop->SetColor(clBlue);
  EXPECT_EQ(drop->ClientOrigin(), TPoint(300, 260));
  drop->Show();

  ASSERT_TRUE(drop->HandleAllocated());
  HWND h = drop->Handle();
  LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CHILD);
  EXPECT_EQ(GetAncestor(h, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetWindow(h, GW_OWNER), host->Handle());
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(TRect(r), TRect(300, 260, 360, 310));
  EXPECT_EQ(drop->ClientToScreen(TPoint(0, 0)), TPoint(300, 260));
  EXPECT_EQ(inner->ClientOrigin(), TPoint(305, 267));
  EXPECT_EQ(GetParentForm(inner), drop);
  EXPECT_EQ(GetParentForm(panel), host);
  EXPECT_TRUE(drop->Showing());

  // The pop-up is no part of its Parent's picture, hit tests or tab order.
  TBitmap* bmp = PaintToBitmap(host);
  TRect client = panel->BoundsRect();
  EXPECT_EQ(CountPixels(bmp, client, clBlue), 0);
  EXPECT_EQ(CountPixels(bmp, client, clRed), client.Width() * client.Height());
  bmp->Free();
  EXPECT_EQ(panel->ControlAtPos(TPoint(310, 270), true, true), nullptr);
  std::vector<TWinControl*> order;
  host->GetTabOrderList(order);
  EXPECT_EQ(std::count(order.begin(), order.end(), static_cast<TWinControl*>(drop)), 0);
  EXPECT_EQ(std::count(order.begin(), order.end(), static_cast<TWinControl*>(inner)), 0);

  // Hidden with its Parent, shown again with it.
  panel->Hide();
  EXPECT_FALSE(drop->Showing());
  EXPECT_FALSE(IsWindowVisible(h));
  panel->Show();
  EXPECT_TRUE(IsWindowVisible(h));
  host->Free();
}

// A released form is freed once, by its release or by whatever frees it
// sooner, whatever became of its window meanwhile.
TEST(Form, AReleasedFormIsFreedOnceWhateverGoesFirst) {
  struct TCase {
    const char* Name;
    bool Shown;
    bool OwnerFirst;   // its owner frees it before the release arrives
    bool Recreated;    // its window is made anew before the release arrives
  };
  for (const TCase& c : {TCase{"without a window, owner first", false, true, false},
                         TCase{"with a window, owner first", true, true, false},
                         TCase{"without a window", false, false, false},
                         TCase{"with a window made anew", true, false, true}}) {
    SCOPED_TRACE(c.Name);
    auto* owner = new TComponent(nullptr);
    auto* form = new TFreedKept<TForm>(owner);
    if (c.Shown) form->Show();
    form->Release();
    if (c.Recreated) form->RecreateWnd();
    if (c.OwnerFirst) owner->Free();
    PumpFor(50);
    EXPECT_EQ(FreedKeptCount(), 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    ReleaseFreedKept();
    if (!c.OwnerFirst) owner->Free();
  }
}

// The session's end asks each form: one whose OnCloseQuery refuses, or
// raises (a save that failed), keeps it from ending, and the exception
// reaches the application; one that agrees, or that its own OnCloseQuery
// frees, lets it end.
TEST(Form, TheSessionEndsUnlessAFormRefuses) {
  enum class TAnswer { Agree, Refuse, FreeItself, Raise };
  TExceptionEvent savedOnException = Application->OnException;
  int reported = 0;
  Application->OnException = [&](TObject*, const Exception&) { ++reported; };
  for (TAnswer answer : {TAnswer::Agree, TAnswer::Refuse, TAnswer::FreeItself, TAnswer::Raise}) {
    SCOPED_TRACE(static_cast<int>(answer));
    reported = 0;
    auto* form = new TFreedKept<TForm>(nullptr);
    form->Show();
    form->OnCloseQuery = [&](TObject*, bool& CanClose) {
      if (answer == TAnswer::Refuse) CanClose = false;
      if (answer == TAnswer::FreeItself) form->Free();
      if (answer == TAnswer::Raise) throw Exception(L"the work could not be saved");
    };
    LRESULT r = SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0);
    EXPECT_EQ(r, answer == TAnswer::Refuse || answer == TAnswer::Raise ? 0 : 1);
    EXPECT_EQ(reported, answer == TAnswer::Raise ? 1 : 0);
    if (answer != TAnswer::FreeItself) form->Free();
    EXPECT_EQ(UsesOfFreedKept(), 0);
    ReleaseFreedKept();
  }
  Application->OnException = savedOnException;
}

// A released form that its owner frees first, whose hide or destroy
// handler runs a nested loop (the release arrives inside it): the release
// leaves the form to the freeing that has begun, and it is freed once.
TEST(Form, AReleaseArrivingWhileTheOwnerFreesTheFormFreesItOnce) {
  for (bool onHide : {true, false}) {
    SCOPED_TRACE(onHide ? "OnHide" : "OnDestroy");
    auto* owner = new TComponent(nullptr);
    auto* form = new TFreedKept<TForm>(owner);
    form->Show();
    int destroyed = 0;
    TNotifyEvent pump = [](TObject*) { Application->ProcessMessages(); };
    if (onHide)
      form->OnHide = pump;
    form->OnDestroy = [&](TObject* Sender) {
      ++destroyed;
      if (!onHide) pump(Sender);
    };
    form->Release();
    owner->Free();
    PumpFor(30);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(FreedKeptCount(), 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    ReleaseFreedKept();
  }
}

// A form whose show or hide handler frees it, shown or hidden by the
// program (outside any handling of the form) or by a button's real click
// on another form: neither the form nor the control on it is touched once
// freed, and the program goes on.
static_assert(sizeof(TForm) < 4096, "a freed form's memory is poisoned by the heap check");
TEST(Form, AFormFreedByItsShowOrHideHandlerIsNotTouchedAfterwards) {
  auto* other = new TForm(nullptr);
  other->SetBounds(500, 60, 200, 120);
  auto* button = new TPanel(other);
  button->SetParent(other);
  button->SetBounds(20, 20, 80, 30);
  other->Show();
  for (bool byClick : {false, true})
    for (bool showing : {true, false}) {
      SCOPED_TRACE(std::string(byClick ? "by a click, " : "by the program, ") + (showing ? "OnShow" : "OnHide"));
      // Really freed: the test main's heap check poisons its memory, so a
      // read of it afterwards shows (a pointer read there leads nowhere).
      auto* form = new TForm(nullptr);
      form->SetBounds(60, 60, 300, 200);
      auto* inner = new TFreedKept<TPanel>(form);
      inner->SetParent(form);
      inner->SetBounds(10, 10, 100, 60);
      if (!showing) form->Show();
      // The click's form in front, as a user clicking it would have it.
      SetForegroundWindow(other->Handle());
      PumpFor(20);
      bool ran = false;
      TNotifyEvent freeIt = [&](TObject*) {
        ran = true;
        form->Free();
      };
      if (showing)
        form->OnShow = freeIt;
      else
        form->OnHide = freeIt;
      button->OnClick = [&](TObject*) { form->SetVisible(showing); };
      TFreedAfter after = WatchFreed([&] {
        if (byClick) {
          // Apart from the click before, which would make it a double click.
          TPoint at = button->ClientToScreen(TPoint(showing ? 20 : 60, 15));
          EXPECT_TRUE(PlayInput(ClickInput(at)));
        } else {
          form->SetVisible(showing);
        }
        PumpFor(30);
      });
      EXPECT_TRUE(ran);
      EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    }
  other->Free();
}

namespace {
// Who asks a form to close in the tests below.
enum class TCloser { Program, Timer, OtherFormsClick };
const char* CloserName(TCloser C) {
  switch (C) {
    case TCloser::Program: return "the program";
    case TCloser::Timer: return "a timer";
    default: return "a click on another form";
  }
}
}  // namespace

// A form whose OnCloseQuery or OnClose frees it, closed by the program, a
// timer's tick or a click on another form (none of them a handling of the
// form): the close touches nothing of the form afterwards.
TEST(Form, ACloseWhoseHandlerFreesTheFormTouchesNothingAfterwards) {
  auto* other = new TForm(nullptr);
  other->SetBounds(500, 60, 200, 120);
  auto* button = new TPanel(other);
  button->SetParent(other);
  button->SetBounds(20, 20, 160, 30);
  other->Show();
  int clickX = 10;
  for (bool inQuery : {true, false})
    for (TCloser closer : {TCloser::Program, TCloser::Timer, TCloser::OtherFormsClick}) {
      SCOPED_TRACE(std::string(inQuery ? "OnCloseQuery, " : "OnClose, ") + CloserName(closer));
      auto* form = new TFreedKept<TForm>(nullptr);
      form->SetBounds(60, 60, 300, 200);
      form->Show();
      SetForegroundWindow(other->Handle());
      PumpFor(20);
      bool ran = false;
      if (inQuery)
        form->OnCloseQuery = [&](TObject*, bool&) {
          ran = true;
          form->Free();
        };
      else
        form->OnClose = [&](TObject*, TCloseAction&) {
          ran = true;
          form->Free();
        };
      TTimer* timer = nullptr;
      TFreedAfter after = WatchFreed([&] {
        switch (closer) {
          case TCloser::Program:
            form->Close();
            break;
          case TCloser::Timer:
            timer = new TTimer(nullptr);
            timer->SetInterval(10);
            timer->SetOnTimer([&](TObject*) {
              timer->SetEnabled(false);
              form->Close();
            });
            timer->SetEnabled(true);
            EXPECT_TRUE(PumpUntil([&] { return ran; }));
            break;
          case TCloser::OtherFormsClick:
            button->OnClick = [&](TObject*) { form->Close(); };
            // Apart from the click before, which would make it a double click.
            clickX += 40;
            EXPECT_TRUE(PlayInput(ClickInput(button->ClientToScreen(TPoint(clickX, 15)))));
            break;
        }
        PumpFor(30);
      });
      if (timer) timer->Free();
      EXPECT_TRUE(ran);
      EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    }
  other->Free();
}

// A form shown without activation whose OnShow frees it: nothing of it is
// touched afterwards, not even its flag put back (the heap check sees a
// write of any value into the freed form).
TEST(Form, AFormThatItsOnShowFreesIsLeftAloneByAShowWithoutActivation) {
  auto* form = new TForm(nullptr);
  form->SetBounds(60, 60, 300, 200);
  bool freed = false;
  form->OnShow = [&](TObject*) {
    freed = true;
    form->Free();
  };
  form->ShowNoActivate();
  PumpFor(20);
  EXPECT_TRUE(freed);
  EXPECT_EQ(CheckHeapNow(), 0);
}

// Focusing a control in code runs the focus change's handlers (OnExit of
// the control that had the focus, OnEnter of the new one); one that frees
// the form leaves the focusing with nothing of it to touch.
TEST(Form, FocusingAControlWhoseFocusHandlersFreeTheFormTouchesNothingAfterwards) {
  for (bool onExit : {true, false}) {
    SCOPED_TRACE(onExit ? "OnExit" : "OnEnter");
    // Really freed: what the focusing read of the form afterwards is the
    // heap check's poison, which leads it astray.
    auto* form = new TForm(nullptr);
    form->SetBounds(60, 60, 300, 200);
    auto* first = new TEdit(form);
    first->SetParent(form);
    first->SetBounds(10, 10, 100, 24);
    auto* second = new TEdit(form);
    second->SetParent(form);
    second->SetBounds(10, 50, 100, 24);
    form->Show();
    ASSERT_TRUE(FocusForInput(form, first));
    bool freed = false;
    TNotifyEvent freeIt = [&](TObject*) {
      freed = true;
      form->Free();
    };
    if (onExit)
      first->OnExit = freeIt;
    else
      second->OnEnter = freeIt;
    TFaultWatch faults;
    second->SetFocus();
    PumpFor(20);
    EXPECT_TRUE(freed);
    EXPECT_EQ(faults.Faults(), 0);
    EXPECT_EQ(CheckHeapNow(), 0);
  }
}

// Focusing a control in code tells OnExit of the control that had the
// focus, then OnEnter of the new one, each once; the focus is then with
// the new one.
TEST(Form, FocusingAControlInCodeTellsOnExitThenOnEnterOnce) {
  auto* form = new TForm(nullptr);
  form->SetBounds(60, 60, 300, 200);
  auto* first = new TEdit(form);
  first->SetParent(form);
  first->SetBounds(10, 10, 100, 24);
  auto* second = new TEdit(form);
  second->SetParent(form);
  second->SetBounds(10, 50, 100, 24);
  form->Show();
  ASSERT_TRUE(FocusForInput(form, first));
  // The event, its sender, and whether the new control had the focus then.
  std::vector<std::tuple<std::string, TObject*, bool>> told;
  first->OnExit = [&](TObject* Sender) { told.emplace_back("OnExit", Sender, second->Focused()); };
  second->OnEnter = [&](TObject* Sender) { told.emplace_back("OnEnter", Sender, second->Focused()); };
  second->SetFocus();
  PumpFor(20);
  EXPECT_EQ(told, (std::vector<std::tuple<std::string, TObject*, bool>>{{"OnExit", first, true},
                                                                         {"OnEnter", second, true}}));
  EXPECT_EQ(form->ActiveControl(), second);
  EXPECT_TRUE(second->Focused());
  form->Free();
}

namespace {

// A list box, a combo box or a check list box on a form of its own, and
// its items; kept after its free (TFreedKept) where Kept says so.
enum class TBox { List, Combo, CheckList };

struct TBoxOnForm {
  TForm* Form;
  TWinControl* Box;
  TStrings* Items;
};

template <class T, bool Kept>
T* NewBox(TForm* Form) {
  if constexpr (Kept)
    return new TFreedKept<T>(Form);
  else
    return new T(Form);
}

template <bool Kept>
TBoxOnForm NewBoxOnForm(TBox Kind) {
  TBoxOnForm made{new TForm(nullptr), nullptr, nullptr};
  made.Form->SetBounds(60, 60, 300, 200);
  auto take = [&](auto* box) {
    made.Box = box;
    made.Items = box->Items();
  };
  switch (Kind) {
    case TBox::List: take(NewBox<TListBox, Kept>(made.Form)); break;
    case TBox::Combo: take(NewBox<TComboBox, Kept>(made.Form)); break;
    case TBox::CheckList: take(NewBox<TCheckListBox, Kept>(made.Form)); break;
  }
  made.Box->SetParent(made.Form);
  made.Box->SetBounds(10, 10, 150, 100);
  return made;
}

std::string BoxName(TBox Kind) {
  return Kind == TBox::List ? "list box" : Kind == TBox::Combo ? "combo box" : "check list box";
}

}  // namespace

// The items of a list box and of a check list box run OnChanging before
// each change: a handler that frees the box (and the items with it) ends
// the change there, and the program goes on.
TEST(Form, ItemsWhoseOnChangingFreesTheirBoxTouchNothingAfterwards) {
  // Put, SetText, Assign and Move are changes of several steps.
  enum class TChange { Add, Delete, Clear, Put, SetText, Assign, Move };
  for (bool checkList : {false, true})
    for (TChange change : {TChange::Add, TChange::Delete, TChange::Clear, TChange::Put, TChange::SetText,
                           TChange::Assign, TChange::Move}) {
      // A check list box changes a row's text in place, telling nothing.
      if (checkList && change == TChange::Put) continue;
      SCOPED_TRACE(std::string(checkList ? "check list box, " : "list box, ") +
                   std::to_string(static_cast<int>(change)));
      auto [form, box, items] = NewBoxOnForm<true>(checkList ? TBox::CheckList : TBox::List);
      form->Show();
      items->Add(L"one");
      items->Add(L"two");
      int changing = 0;
      items->OnChanging = [&](TObject*) {
        ++changing;
        box->Free();
      };
      TFreedAfter after = WatchFreed([&] {
        switch (change) {
          case TChange::Add: items->Add(L"three"); break;
          case TChange::Delete: items->Delete(0); break;
          case TChange::Clear: items->Clear(); break;
          case TChange::Put: items->SetStrings(1, L"TWO"); break;
          case TChange::SetText: items->SetText(L"a\r\nb\r\nc"); break;
          case TChange::Assign: {
            TStringList source;
            source.Add(L"x");
            source.Add(L"y");
            items->Assign(&source);
            break;
          }
          case TChange::Move: items->Move(0, 1); break;
        }
      });
      EXPECT_EQ(changing, 1);
      EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
      form->Free();
    }
}

// The items of a list box and of a check list box tell OnChanging once
// before each change and OnChange once it is made: the first handler sees
// the items as they were, the second as they are after it.
TEST(Form, ItemsTellOnChangingBeforeAndOnChangeOnceEachChangeIsMade) {
  enum class TChange { Add, Insert, Delete, Clear };
  struct Case {
    TChange Change;
    int CountAfter;
  } cases[] = {{TChange::Add, 3}, {TChange::Insert, 3}, {TChange::Delete, 1}, {TChange::Clear, 0}};
  for (bool checkList : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(checkList ? "check list box, " : "list box, ") +
                   std::to_string(static_cast<int>(c.Change)));
      auto* form = new TForm(nullptr);
      form->SetBounds(60, 60, 300, 200);
      TWinControl* box = checkList ? static_cast<TWinControl*>(new TCheckListBox(form)) : new TListBox(form);
      TStrings* items = checkList ? static_cast<TCheckListBox*>(box)->Items() : static_cast<TListBox*>(box)->Items();
      box->SetParent(form);
      box->SetBounds(10, 10, 150, 100);
      form->Show();
      items->Add(L"one");
      items->Add(L"two");
      // The event, its sender, the count of items it saw.
      using TTold = std::tuple<std::string, TObject*, int>;
      std::vector<TTold> told;
      items->OnChanging = [&](TObject* Sender) { told.push_back({"OnChanging", Sender, items->Count()}); };
      items->OnChange = [&](TObject* Sender) { told.push_back({"OnChange", Sender, items->Count()}); };
      switch (c.Change) {
        case TChange::Add: items->Add(L"three"); break;
        case TChange::Insert: items->Insert(0, L"zero"); break;
        case TChange::Delete: items->Delete(0); break;
        case TChange::Clear: items->Clear(); break;
      }
      EXPECT_EQ(told, (std::vector<TTold>{{"OnChanging", items, 2}, {"OnChange", items, c.CountAfter}}));
      EXPECT_EQ(items->Count(), c.CountAfter);
      form->Free();
    }
}

// A click on an item's box, or Space on the selected item, toggles it and
// then tells OnClickCheck, whose handler sees the new state.
TEST(Form, ACheckListBoxTellsOnClickCheckAfterTheUserToggles) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Space" : "click");
    auto* form = new TForm(nullptr);
    form->SetBounds(60, 60, 300, 200);
    auto* box = new TCheckListBox(form);
    box->SetParent(form);
    box->SetBounds(10, 10, 150, 100);
    form->Show();
    box->Items()->Add(L"one");
    box->Items()->Add(L"two");
    std::vector<std::pair<TObject*, bool>> told;
    box->OnClickCheck = [&](TObject* Sender) { told.emplace_back(Sender, box->Checked(1)); };
    if (byKey) {
      box->SetItemIndex(1);
      box->Perform(WM_CHAR, L' ', 0);
    } else {
      TRect check = box->CheckRect(1);
      box->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(check.left + 2, check.top + 2));
      ReleaseCapture();  // the button goes up
    }
    EXPECT_EQ(told, (std::vector<std::pair<TObject*, bool>>{{box, true}}));
    EXPECT_FALSE(box->Checked(0));
    form->Free();
  }
}

// A tab chosen in the window shows its page, then tells OnChange, whose
// handler sees the new page active.
TEST(Form, APageControlTellsOnChangeOnceTheChosenTabsPageIsActive) {
  auto* form = new TForm(nullptr);
  form->SetBounds(60, 60, 300, 200);
  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  pages->SetBounds(10, 10, 250, 150);
  for (const wchar_t* caption : {L"First", L"Second"}) {
    auto* sheet = new TTabSheet(form);
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
  }
  form->Show();
  pages->SetActivePageIndex(0);
  std::vector<std::pair<TObject*, int>> told;
  pages->OnChange = [&](TObject* Sender) { told.emplace_back(Sender, pages->ActivePageIndex()); };
  SendMessageW(pages->Handle(), TCM_SETCURSEL, 1, 0);
  NMHDR hdr{pages->Handle(), static_cast<UINT_PTR>(GetDlgCtrlID(pages->Handle())), static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(form->Handle(), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
  EXPECT_EQ(told, (std::vector<std::pair<TObject*, int>>{{pages, 1}}));
  EXPECT_TRUE(pages->Pages(1)->Visible());
  form->Free();
}

// The pages take the page control's display area one after another: a
// page's OnResize that frees a later page leaves that page alone, and the
// rest are placed.
TEST(Form, APageThatAnEarlierPagesResizeFreesIsPlacedNoMore) {
  auto* form = new TForm(nullptr);
  form->SetBounds(60, 60, 300, 200);
  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  pages->SetBounds(10, 10, 250, 150);
  TTabSheet* first = new TTabSheet(form);
  TTabSheet* second = new TTabSheet(form);
  TTabSheet* last = new TFreedGuarded<TTabSheet>(form);
  for (TTabSheet* sheet : {first, second, last}) sheet->SetPageControl(pages);
  form->Show();
  PumpFor(20);
  first->OnResize = [&last](TObject*) {
    if (TTabSheet* l = last) {
      last = nullptr;
      l->Free();
    }
  };
  TFreedAfter after = WatchFreed([&] { pages->SetBounds(10, 10, 270, 160); });
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(second->BoundsRect(), first->BoundsRect());
  EXPECT_EQ(first->BoundsRect(), pages->DisplayRect());
  form->Free();
}

// The platform's tab control tells the change of tab from inside its own
// handling of the press: an OnChange that frees the page control leaves
// its window to the platform, hidden and out of the form, until the press
// has been handled; then the window goes. No message reaches the freed
// control.
TEST(Form, APageControlFreedByItsOnChangeLeavesItsWindowUntilThePressIsHandled) {
  auto* form = new TForm(nullptr);
  form->SetBounds(60, 60, 300, 200);
  auto* pages = new TFreedKept<TPageControl>(form);
  pages->SetParent(form);
  pages->SetBounds(10, 10, 250, 150);
  for (const wchar_t* caption : {L"First", L"Second"}) {
    auto* sheet = new TTabSheet(form);
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
  }
  form->Show();
  pages->SetActivePageIndex(0);
  PumpFor(20);
  HWND window = pages->Handle();
  RECT tab{};
  ASSERT_TRUE(SendMessageW(window, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab)));
  int changes = 0;
  bool alive = false, hidden = false, outside = false, detached = false;
  pages->OnChange = [&](TObject*) {
    ++changes;
    pages->Free();
    alive = IsWindow(window) != FALSE;
    hidden = !IsWindowVisible(window);
    outside = GetAncestor(window, GA_PARENT) != form->Handle();
    detached = FindControl(window) == nullptr;
  };
  TFreedAfter after = WatchFreed([&] {
    LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
  });
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(alive);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(outside);
  EXPECT_TRUE(detached);
  form->Free();
}

// A row put in where OnChanging took rows away: the place is looked at
// again once the handler is done, and a place past the end is an index
// error, never a write past the rows. AddObject answers where the row went.
TEST(Form, ItemsWhoseOnChangingTakesRowsAwayPutARowInOnlyWhereItFits) {
  auto* form = new TForm(nullptr);
  form->SetBounds(60, 60, 300, 200);
  auto* box = new TListBox(form);
  box->SetParent(form);
  box->SetBounds(10, 10, 150, 100);
  form->Show();
  TStrings* items = box->Items();
  items->SetText(L"a\r\nb\r\nc");
  items->OnChanging = [&](TObject*) {
    TNotifyEvent keep = items->OnChanging;
    items->OnChanging = nullptr;
    items->Delete(2);
    items->Delete(1);
    items->OnChanging = keep;
  };
  EXPECT_THROW(items->Insert(3, L"x"), EListError);
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(items->Strings(0), L"a");
  items->OnChanging = nullptr;
  items->OnChange = [&](TObject*) {
    TNotifyEvent keep = items->OnChange;
    items->OnChange = nullptr;
    items->Add(L"after");
    items->OnChange = keep;
  };
  EXPECT_EQ(items->AddObject(L"b", nullptr), 1);
  EXPECT_EQ(items->Strings(1), L"b");
  EXPECT_EQ(items->Strings(2), L"after");
  form->Free();
}

// A row added where OnChanging took rows away (or put rows in) goes at the
// end as the rows stand once the handler is done, in a list box, a combo
// box and a check list box alike, with and without their window; Add and
// AddObject answer where it went.
TEST(Form, ItemsAddARowAtTheEndAsTheRowsStandAfterOnChanging) {
  for (TBox kind : {TBox::List, TBox::Combo, TBox::CheckList})
    for (bool window : {false, true})
      for (bool takes : {true, false})
        for (bool withObject : {false, true}) {
          SCOPED_TRACE(BoxName(kind) + (window ? ", window" : ", no window") +
                       (takes ? ", rows taken" : ", a row put in") + (withObject ? ", AddObject" : ", Add"));
          auto [form, box, items] = NewBoxOnForm<false>(kind);
          if (window) form->Show();
          items->SetText(L"a\r\nb\r\nc");
          items->OnChanging = [&](TObject*) {
            TNotifyEvent keep = items->OnChanging;
            items->OnChanging = nullptr;
            if (takes) {
              items->Delete(2);
              items->Delete(1);
            } else {
              items->Insert(0, L"first");
            }
            items->OnChanging = keep;
          };
          TObject marker;
          int at = -1;
          EXPECT_NO_THROW(at = withObject ? items->AddObject(L"x", &marker) : items->Add(L"x"));
          items->OnChanging = nullptr;
          const std::vector<String> want =
              takes ? std::vector<String>{L"a", L"x"} : std::vector<String>{L"first", L"a", L"b", L"c", L"x"};
          EXPECT_EQ(at, static_cast<int>(want.size()) - 1);
          std::vector<String> rows;
          for (int i = 0; i < items->Count(); ++i) rows.push_back(items->Strings(i));
          EXPECT_EQ(rows, want);
          if (withObject && at >= 0 && at < items->Count()) EXPECT_EQ(items->Objects(at), &marker);
          if (window) {
            // The window shows the rows as the items hold them.
            const UINT count = kind == TBox::Combo ? CB_GETCOUNT : LB_GETCOUNT;
            EXPECT_EQ(SendMessageW(box->Handle(), count, 0, 0), static_cast<LRESULT>(want.size()));
          }
          form->Free();
        }
}

// A row added to the items of a list box, a combo box or a check list box
// whose OnChanging or OnChange handler frees the box (the items with it):
// nothing of them is read afterwards, and AddObject answers -1.
TEST(Form, ItemsAddingARowTouchNothingOfABoxThatAHandlerFreed) {
  for (TBox kind : {TBox::List, TBox::Combo, TBox::CheckList})
    for (bool before : {true, false})
      for (bool withObject : {false, true}) {
        SCOPED_TRACE(BoxName(kind) + (before ? ", OnChanging" : ", OnChange") + (withObject ? ", AddObject" : ", Add"));
        auto [form, box, items] = NewBoxOnForm<true>(kind);
        form->Show();
        items->Add(L"one");
        int told = 0;
        (before ? items->OnChanging : items->OnChange) = [&](TObject*) {
          ++told;
          box->Free();
        };
        int at = 0;
        TFreedAfter after = WatchFreed([&] { at = withObject ? items->AddObject(L"two", nullptr) : items->Add(L"two"); });
        EXPECT_EQ(told, 1);
        EXPECT_EQ(at, -1);
        EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
        EXPECT_EQ(CheckHeapNow(), 0);
        form->Free();
      }
}

// A form inside a panel whose teardown frees that panel (its OnDestroy):
// the panel lets the form go instead of freeing it a second time, whether
// the panel only holds it or owns it too.
TEST(Form, AParentFreedByTheTeardownOfAChildLetsTheChildGo) {
  for (bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "owned by the panel" : "held by the panel");
    auto* host = new TForm(nullptr);
    host->SetBounds(60, 60, 300, 200);
    auto* panel = new TPanel(host);
    panel->SetParent(host);
    panel->SetBounds(10, 10, 200, 150);
    auto* inner = new TFreedKept<TForm>(owned ? static_cast<TComponent*>(panel) : nullptr);
    inner->SetParent(panel);
    inner->SetBounds(5, 5, 100, 80);
    host->Show();
    inner->Show();
    int destroyed = 0;
    inner->OnDestroy = [&](TObject*) {
      ++destroyed;
      panel->Free();
    };
    TFreedAfter after = WatchFreed([&] { inner->Free(); });
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(host->ControlCount(), 0);
    host->Free();
  }
}

// A form inside a panel tells OnDestroy once as it is freed, while it is
// still the panel's child; the panel lets it go and works on.
TEST(Form, AFormInsideAPanelTellsOnDestroyOnceWhileItIsStillThePanelsChild) {
  for (bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "owned by the panel" : "held by the panel");
    auto* host = new TForm(nullptr);
    host->SetBounds(60, 60, 300, 200);
    auto* panel = new TPanel(host);
    panel->SetParent(host);
    panel->SetBounds(10, 10, 200, 150);
    auto* inner = new TForm(owned ? static_cast<TComponent*>(panel) : nullptr);
    inner->SetParent(panel);
    inner->SetBounds(5, 5, 100, 80);
    host->Show();
    inner->Show();
    // The sender, its parent then, and the panel's children then.
    std::vector<std::tuple<TObject*, TWinControl*, int>> told;
    inner->OnDestroy = [&](TObject* Sender) { told.emplace_back(Sender, inner->Parent(), panel->ControlCount()); };
    TObject* const freed = inner;
    inner->Free();
    EXPECT_EQ(told, (std::vector<std::tuple<TObject*, TWinControl*, int>>{{freed, panel, 1}}));
    EXPECT_EQ(panel->ControlCount(), 0);
    EXPECT_EQ(panel->ComponentCount(), 0);
    panel->SetBounds(10, 10, 220, 160);
    EXPECT_EQ(panel->Width(), 220);
    host->Free();
  }
}

// When the system's font smoothing changes, the fonts are made anew with
// the new smoothing, and the windows that were given the old handles take
// the new ones once their form hears of the change; the old handle stays
// valid meanwhile for whoever still holds it, and goes once the window has
// let go of it.
TEST(Form, AWindowTakesItsFontAnewWhenTheSmoothingChanges) {
  BOOL wasOn = FALSE;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &wasOn, 0));
  struct TRestore {
    BOOL On;
    ~TRestore() { SystemParametersInfoW(SPI_SETFONTSMOOTHING, On, nullptr, 0); }
  } restore{wasOn};
  auto* f = new TTestForm(nullptr);
  f->Show();
  auto windowFont = [&] { return reinterpret_cast<HFONT>(SendMessageW(f->Edit1->Handle(), WM_GETFONT, 0, 0)); };
  auto quality = [](HFONT h) {
    LOGFONTW lf{};
    return GetObjectW(h, sizeof lf, &lf) ? static_cast<int>(lf.lfQuality) : -1;
  };
  const HFONT before = windowFont();
  ASSERT_EQ(before, f->Edit1->Font()->Handle());
  const int oldQuality = quality(before);
  // The setting changes; the form is told as the system tells it.
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETFONTSMOOTHING, !wasOn, nullptr, 0));
  SendMessageW(f->Handle(), WM_SETTINGCHANGE, SPI_SETFONTSMOOTHING, 0);
  const HFONT after = windowFont();
  EXPECT_NE(after, before);
  EXPECT_EQ(after, f->Edit1->Font()->Handle());
  UINT type = 0;
  SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0);
  const int smoothed = type == FE_FONTSMOOTHINGCLEARTYPE ? CLEARTYPE_QUALITY : ANTIALIASED_QUALITY;
  EXPECT_EQ(quality(after), wasOn ? NONANTIALIASED_QUALITY : smoothed);
  EXPECT_NE(oldQuality, -1);
  EXPECT_EQ(quality(before), -1);  // deleted once its holder let go
  // Another setting's change gives nothing anew.
  SendMessageW(f->Handle(), WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0);
  EXPECT_EQ(windowFont(), after);
  f->Free();
}

// A form whose activation, as its window is shown, runs a handler that
// frees it: the showing ends there and nothing of the form is read after.
TEST(Form, AFormThatItsActivationFreesAsItShowsIsReadNoMore) {
  auto* form = new TFreedGuarded<TForm>(nullptr);
  form->OnActivate = [form](TObject*) { form->Free(); };
  const TFreedAfter after = WatchFreed([&] { form->Show(); });
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}
