// Toolbar buttons: Down and groups, presses on the button and drop-down
// parts, hot tracking, auto-sizing and the disabled glyph; the mouse by
// direct messages and by input injected on the screen; a button or toolbar
// freed by the button's own events.
#include <functional>
#include <vector>

#include "base/ActnList.h"
#include "base/GdiCount.h"
#include "base/ImgList.h"
#include "base/Menus.h"
#include "tests/support/FreedMemory.h"
#include "tests/toolbar/bars/BarsTestSupport.h"

namespace {

struct ButtonFixture : DockFixture {
  TAdvToolBar* T = nullptr;
  void SetUp() override {
    DockFixture::SetUp();
    T = new TAdvToolBar(Form);
    T->SetName(L"T");
    T->SetParent(Form);
    T->SetBounds(10, 10, 200, 26);
  }
  // A press and a release at client points of the button, as its toolbar
  // hands them on.
  void Press(TControl* B, int X, int Y) { B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, Y)); }
  void Release(TControl* B, int X, int Y) { B->Perform(WM_LBUTTONUP, 0, MAKELPARAM(X, Y)); }
};

using ToolBarButton = ButtonFixture;

TEST_F(ToolBarButton, DownFollowsStyleGroupAndAllowAllUp) {
  TAdvToolBarButton* a = AddButton(T, L"A", 20);
  TAdvToolBarButton* b = AddButton(T, L"B", 20);
  a->SetDown(true);  // a plain button is never down
  EXPECT_FALSE(a->Down());
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  a->SetDown(true);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(a->State(), TAdvButtonState::absExclusive);
  a->SetDown(false);  // a down group button stays down...
  EXPECT_TRUE(a->Down());
  b->SetDown(true);  // ...until another of its group goes down
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(b->Down());
  b->SetAllowAllUp(true);
  b->SetDown(false);
  EXPECT_FALSE(b->Down());
  // A check button is down or up by itself.
  TAdvToolBarButton* c = AddButton(T, L"C", 20);
  c->SetStyle(TAdvToolButtonStyle::tasCheck);
  c->SetDown(true);
  EXPECT_TRUE(c->Down());
  EXPECT_EQ(c->State(), TAdvButtonState::absDown);
  c->SetDown(false);
  EXPECT_FALSE(c->Down());
}

TEST_F(ToolBarButton, AnActionsCheckedAndGroupReachTheButton) {
  auto* list = new TActionList(Form);
  auto* act = new TAction(Form);
  act->SetActionList(list);
  act->SetGroupIndex(3);
  act->SetChecked(true);
  TAdvToolBarButton* a = AddButton(T, L"A", 20);
  a->SetAction(act);
  EXPECT_EQ(a->GroupIndex(), 3);
  EXPECT_TRUE(a->Down());
}

TEST_F(ToolBarButton, APressNearTheRightEdgeOfASplitButtonIsTheDropDownPart) {
  TAdvToolBarButton* b = AddButton(T, L"B", 40);
  b->SetDropDownButton(true);
  int drops = 0, clicks = 0;
  b->OnDropDown = [&](TObject*) { ++drops; };
  b->OnClick = [&](TObject*) { ++clicks; };
  Press(b, b->Width() - 14, 5);  // the button part
  EXPECT_EQ(b->State(), TAdvButtonState::absDown);
  EXPECT_EQ(drops, 0);
  Release(b, b->Width() - 14, 5);
  EXPECT_EQ(clicks, 1);
  Press(b, b->Width() - 13, 5);  // the drop-down part
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(b->State(), TAdvButtonState::absUp);
  Release(b, b->Width() - 13, 5);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ToolBarButton, AReleaseOnTheBottomEdgeIsInsideOnTheRightEdgeOutside) {
  TAdvToolBarButton* b = AddButton(T, L"B", 30);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  struct Case {
    int X, Y, Clicks;
  };
  for (Case c : {Case{5, b->ClientHeight(), 1}, Case{b->ClientWidth(), 5, 1}, Case{-1, 5, 1}, Case{5, 5, 2}}) {
    Press(b, 5, 5);
    Release(b, c.X, c.Y);
    EXPECT_EQ(clicks, c.Clicks) << c.X << "," << c.Y;
    EXPECT_EQ(b->State(), TAdvButtonState::absUp);
  }
  // A group button toggles on a release inside and stays as it was outside.
  b->SetGroupIndex(2);
  b->SetAllowAllUp(true);
  Press(b, 5, 5);
  Release(b, 5, b->ClientHeight());
  EXPECT_TRUE(b->Down());
  Press(b, 5, 5);
  Release(b, b->ClientWidth(), 5);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(b->State(), TAdvButtonState::absExclusive);
}

TEST_F(ToolBarButton, AnEmptyButtonIsFifteenWideAndTheDropDownPartAddsTwelve) {
  auto* b = new TAdvToolBarButton(Form);
  b->SetAdvToolBar(T);
  EXPECT_EQ(b->Width(), 15);
  EXPECT_EQ(b->Height(), T->Height() - 4);
  b->SetDropDownButton(true);
  EXPECT_EQ(b->Width(), 27);
  // A caption adds its width and the margins.
  b->SetDropDownButton(false);
  b->SetCaption(L"Text");
  b->SetShowCaption(true);
  EXPECT_GT(b->Width(), 2 * 4 + 10);
}

// The program's way of releasing freed objects (TReleaseDeferred): a timer
// that changes an auto-size button's caption many times while a modal
// dialog is open (no loop's top comes meanwhile) keeps no more freed
// objects, and leaves the library holding no more GDI objects, than its
// first change did; each measure's own bitmap, canvas and font go as the
// measure ends.
TEST_F(ToolBarButton, CaptionChangesUnderAModalDialogKeepNothingAndHoldNoMoreGdiObjects) {
  TReleaseDeferred deferred;
  auto* b = new TAdvToolBarButton(Form);
  b->SetShowCaption(true);
  b->SetCaption(L"Caption");
  b->SetAdvToolBar(T);
  ASSERT_TRUE(b->AutoSize());
  auto* dialog = new TForm(nullptr);
  dialog->SetBounds(120, 120, 200, 120);
  auto* timer = new TTimer(dialog);
  timer->SetInterval(10);
  constexpr int kChanges = 300;
  int ticks = 0, firstWidth = 0, lastWidth = 0;
  size_t keptFirst = 0, keptLast = 0;
  long heldFirst = 0, heldLast = 0;
  timer->SetOnTimer([&](TObject*) {
    ++ticks;
    // Each caption one character longer or shorter than the one before.
    b->SetCaption(ticks % 2 ? L"Caption changed" : L"Caption changed!");
    if (ticks == 1) {
      firstWidth = b->Width();
      keptFirst = dispatch_frames::KeptCount();
      heldFirst = gdi_count::Live();
    } else if (ticks == kChanges) {
      lastWidth = b->Width();
      keptLast = dispatch_frames::KeptCount();
      heldLast = gdi_count::Live();
      timer->SetEnabled(false);
      dialog->SetModalResult(mrOk);
    }
  });
  ASSERT_EQ(dialog->ShowModal(), mrOk);
  ASSERT_EQ(ticks, kChanges);
  EXPECT_LT(firstWidth, lastWidth);
  EXPECT_EQ(keptLast, keptFirst);
  EXPECT_EQ(heldLast, heldFirst);
  dialog->Free();
}

// A timer that frees glyph buttons one by one while a modal dialog is
// open: made before the dialog's loop began, each button freed is kept
// until the dialog ends, and once all are freed the library holds as many
// GDI objects fewer as the buttons made: a kept button gave back its
// glyphs', shade's and pictures' as it was destroyed.
TEST_F(ToolBarButton, GlyphButtonsFreedUnderAModalDialogAreKeptHoldingNoGdiObjects) {
  TReleaseDeferred deferred;
  TOwned<TBitmap> glyph(new TBitmap(16, 16));
  glyph->Canvas()->Brush()->SetColor(clRed);
  glyph->Canvas()->FillRect(TRect(2, 2, 14, 14));
  TOwned<TPicture> picture(new TPicture);
  picture->Bitmap()->SetSize(16, 16);
  auto make = [&] {
    auto* b = new TAdvToolBarButton(Form);
    b->SetGlyph(glyph);
    b->SetGlyphHot(glyph);
    b->SetGlyphDown(glyph);
    b->Picture()->Assign(picture);
    b->SetShowCaption(true);
    b->SetCaption(L"Glyph");
    b->SetAdvToolBar(T);
    return b;
  };
  // A first button, drawn and freed, makes what the toolbar keeps for all.
  TAdvToolBarButton* first = make();
  T->Repaint();
  first->Free();
  T->Repaint();
  const long before = gdi_count::Live();
  constexpr int kButtons = 40;
  std::vector<TAdvToolBarButton*> buttons;
  for (int i = 0; i < kButtons; ++i) buttons.push_back(make());
  // Drawn: the shades and the disabled glyphs are made.
  T->Repaint();
  const long made = gdi_count::Live();
  auto* dialog = new TForm(nullptr);
  dialog->SetBounds(120, 120, 200, 120);
  auto* timer = new TTimer(dialog);
  timer->SetInterval(10);
  size_t keptLast = 0;
  long heldOpen = 0, heldLast = 0;
  timer->SetOnTimer([&](TObject*) {
    // The dialog holds its own.
    if (!heldOpen) heldOpen = gdi_count::Live();
    buttons.back()->Free();
    buttons.pop_back();
    T->Repaint();
    if (buttons.empty()) {
      keptLast = dispatch_frames::KeptCount();
      heldLast = gdi_count::Live();
      timer->SetEnabled(false);
      dialog->SetModalResult(mrOk);
    }
  });
  ASSERT_EQ(dialog->ShowModal(), mrOk);
  ASSERT_TRUE(buttons.empty());
  EXPECT_GT(made, before);
  // The buttons freed are kept: what is counted is what they hold.
  EXPECT_GE(keptLast, static_cast<size_t>(kButtons));
  EXPECT_EQ(heldOpen - heldLast, made - before);
  dialog->Free();
}

// A change of the button that gives it a new size runs its OnResize, which
// may free it: the change touches the button no more (its memory stays,
// guarded, so that any read of it counts), and on a live button the same
// change still gives the new size.
TEST_F(ToolBarButton, AChangeWhoseResizeFreesTheButtonTouchesItNoMore) {
  TOwned<TBitmap> glyph(new TBitmap(16, 16));
  TOwned<TPicture> picture(new TPicture);
  picture->Bitmap()->SetSize(30, 30);
  auto* images = new TImageList(Form, 24, 24);
  {
    TBitmap image(24, 24);
    images->AddMasked(&image, clFuchsia);
  }
  auto* menu = new TMainMenu(Form);
  auto* item = new TMenuItem(Form);
  item->SetCaption(L"A longer caption");
  menu->Items()->Add(item);
  auto* actions = new TActionList(Form);
  actions->SetImages(images);
  auto* action = new TAction(Form);
  action->SetActionList(actions);
  action->SetImageIndex(0);
  auto captioned = [](TAdvToolBarButton* B) {
    B->SetCaption(L"Text");
    B->SetShowCaption(true);
  };
  struct Case {
    const char* Name;
    std::function<void(TAdvToolBarButton*)> Prepare, Change;
  } cases[] = {
      {"drop-down part", nullptr, [](TAdvToolBarButton* B) { B->SetDropDownButton(true); }},
      {"caption shown", [](TAdvToolBarButton* B) { B->SetCaption(L"Text"); },
       [](TAdvToolBarButton* B) { B->SetShowCaption(true); }},
      {"glyph position",
       [&](TAdvToolBarButton* B) {
         B->SetGlyph(glyph);
         captioned(B);
       },
       [](TAdvToolBarButton* B) { B->SetGlyphPosition(TToolGlyphPosition::gpTop); }},
      {"side of the toolbar", captioned, [](TAdvToolBarButton* B) { B->SetPosition(TDockAlign::daLeft); }},
      {"rotation",
       [&](TAdvToolBarButton* B) {
         captioned(B);
         B->SetPosition(TDockAlign::daLeft);
       },
       [](TAdvToolBarButton* B) { B->SetCanRotate(false); }},
      {"image index", nullptr, [](TAdvToolBarButton* B) { B->SetImageIndex(0); }},
      {"picture", nullptr, [&](TAdvToolBarButton* B) { B->SetPicture(picture); }},
      {"menu item", [](TAdvToolBarButton* B) { B->SetShowCaption(true); },
       [&](TAdvToolBarButton* B) { B->SetMenuItem(item); }},
      {"action's change",
       [&](TAdvToolBarButton* B) {
         action->SetImageIndex(-1);
         B->SetAction(action);
       },
       [&](TAdvToolBarButton*) { action->SetImageIndex(0); }},
  };
  T->SetImages(images);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (bool freed : {false, true}) {
      auto* b = new TFreedGuarded<TAdvToolBarButton>(Form);
      b->SetAdvToolBar(T);
      if (c.Prepare) c.Prepare(b);
      const TRect before = b->BoundsRect();
      int resizes = 0;
      b->OnResize = [&resizes, b, freed](TObject*) {
        if (resizes++ == 0 && freed) b->Free();
      };
      TFreedAfter after = WatchFreed([&] {
        TReleaseAtOnce once;
        c.Change(b);
      });
      EXPECT_EQ(resizes, 1);
      if (freed) {
        EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
      } else {
        EXPECT_EQ(after, (TFreedAfter{0, 0, 0}));
        EXPECT_NE(b->BoundsRect().Width() * 1000 + b->BoundsRect().Height(), before.Width() * 1000 + before.Height());
        b->Free();
        ReleaseFreedKept();
      }
    }
  }
}

TEST_F(ToolBarButton, AGlyphGivesItsSizeAndAGreyDisabledCopyUnlessThereIsOne) {
  TOwned<TBitmap> g(new TBitmap(16, 16));
  g->Canvas()->Brush()->SetColor(clRed);
  g->Canvas()->FillRect(TRect(0, 0, 16, 16));
  auto* b = new TAdvToolBarButton(Form);
  b->SetAdvToolBar(T);
  b->SetGlyph(g);
  EXPECT_EQ(b->Width(), 16 + 2 * 4);
  // Red (255, 0, 0): its mean 85, halved and lifted by 96.
  EXPECT_EQ(b->GlyphDisabled()->Canvas()->Pixels(3, 3), RGB(138, 138, 138));
  TOwned<TBitmap> other(new TBitmap(16, 16));
  other->Canvas()->Brush()->SetColor(clBlue);
  other->Canvas()->FillRect(TRect(0, 0, 16, 16));
  b->SetGlyph(other);
  EXPECT_EQ(b->GlyphDisabled()->Canvas()->Pixels(3, 3), RGB(138, 138, 138));  // kept
  // The shade is a grey silhouette on the glyph's corner colour.
  other->Canvas()->Brush()->SetColor(clRed);
  other->Canvas()->FillRect(TRect(4, 4, 8, 8));
  b->SetGlyph(other);
  b->GenerateShade();
  EXPECT_EQ(b->GlyphShade()->Canvas()->Pixels(5, 5), static_cast<TColor>(0x808080));
  EXPECT_EQ(b->GlyphShade()->Canvas()->Pixels(1, 1), clBlue);
}

TEST_F(ToolBarButton, OneButtonOfAToolBarIsHotAndTheTimerTakesItBack) {
  TAdvToolBarButton* a = AddButton(T, L"A", 20);
  TAdvToolBarButton* b = AddButton(T, L"B", 20);
  a->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(a));
  EXPECT_TRUE(a->Hot());
  EXPECT_TRUE(a->UnHotTimerRunning());
  b->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(b));
  EXPECT_TRUE(b->Hot());
  EXPECT_FALSE(a->Hot());
  // The pointer is elsewhere at the next tick.
  SetCursorPos(1, 1);
  b->UnHotTimerTick(nullptr);
  EXPECT_FALSE(b->Hot());
  EXPECT_FALSE(b->UnHotTimerRunning());
  // A button on no toolbar never stays hot.
  auto* loose = new TAdvToolBarButton(Form);
  loose->SetParent(Form);
  loose->SetHot(true);
  EXPECT_FALSE(loose->Hot());
}

// The pointer coming onto a button and going off it tells OnMouseEnter and
// OnMouseLeave, once the button shows it: hot while the pointer is on it.
TEST_F(ToolBarButton, EnterAndLeaveAreToldOnceTheButtonShowsThem) {
  for (bool enter : {true, false}) {
    SCOPED_TRACE(enter ? "enter" : "leave");
    TAdvToolBarButton* a = AddButton(T, enter ? L"A" : L"B", 20);
    std::vector<std::pair<TObject*, bool>> told;
    if (enter) {
      a->OnMouseEnter = [&](TObject* Sender) { told.emplace_back(Sender, a->MouseInControl() && a->Hot()); };
      a->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(a));
    } else {
      a->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(a));
      a->OnMouseLeave = [&](TObject* Sender) { told.emplace_back(Sender, !a->MouseInControl() && !a->Hot()); };
      a->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(a));
    }
    EXPECT_EQ(told, (std::vector<std::pair<TObject*, bool>>{{a, true}}));
  }
}

TEST_F(ToolBarButton, AUsedButtonGoesFirstInItsToolBarsPriority) {
  TAdvToolBarButton* a = AddButton(T, L"A", 20);
  TAdvToolBarButton* b = AddButton(T, L"B", 20);
  ASSERT_EQ(T->PriorityControls(0), a);
  b->Click();
  EXPECT_EQ(T->PriorityControls(0), b);
}

TEST_F(ToolBarButton, AMouseClickOnTheScreenClicksTheButton) {
  TAdvToolBarButton* b = AddButton(T, L"B", 30);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  TPoint p = b->ClientToScreen(TPoint(10, 10));
  SetCursorPos(p.x, p.y);
  POINT now;
  GetCursorPos(&now);
  if (now.x != p.x || now.y != p.y) GTEST_SKIP() << "the pointer cannot be placed on this display";
  SetForegroundWindow(Form->Handle());
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  PumpUntil([&] { return b->MouseInControl(); }, 2000);
  EXPECT_TRUE(b->Hot());
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  PumpUntil([&] { return b->State() == TAdvButtonState::absDown; }, 2000);
  EXPECT_EQ(b->State(), TAdvButtonState::absDown);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }, 2000));
  // Off the button, the un-hot timer takes the hot state back.
  TPoint away = Form->ClientToScreen(TPoint(300, 300));
  SetCursorPos(away.x, away.y);
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return !b->Hot(); }, 2000));
}

// A button whose own event frees its whole toolbar (a program rebuilding
// its bar) or the button alone, pressed and let go with the real mouse:
// nothing touches what was freed afterwards, and what lives on still
// works (the toolbar that lost a button, a button of another toolbar).
// Button and toolbar keep their memory when freed, so that any later
// touch of them is counted.
TEST_F(ToolBarButton, AButtonOrItsToolBarFreedByTheButtonsOwnEventIsNotTouchedAgain) {
  enum class TEvent { MouseDown, DropDown, MouseUp, Click };
  struct Case {
    const char* Name;
    TEvent Event;
    bool WholeBar;
  } cases[] = {
      {"OnClick frees the toolbar", TEvent::Click, true},
      {"OnMouseUp frees the toolbar", TEvent::MouseUp, true},
      {"OnMouseDown frees the toolbar", TEvent::MouseDown, true},
      {"OnDropDown frees the toolbar", TEvent::DropDown, true},
      {"OnClick frees the button", TEvent::Click, false},
  };
  auto click = [](TControl* C) {
    // Inside, near the right edge: on the drop-down part of a drop-down
    // button.
    TPoint p = C->ClientToScreen(TPoint(C->Width() - 5, C->Height() / 2));
    return PlayInput({{p}, {p, MOUSEEVENTF_LEFTDOWN}, {p, MOUSEEVENTF_LEFTUP}});
  };
  TAdvToolBarButton* other = AddButton(T, L"Other", 30);
  int otherClicks = 0;
  other->OnClick = [&](TObject*) { ++otherClicks; };
  SetForegroundWindow(Form->Handle());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* bar = new TFreedKept<TAdvToolBar>(Form);
    bar->SetParent(Form);
    bar->SetBounds(10, 60, 200, 26);
    auto* b = new TFreedKept<TAdvToolBarButton>(Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 30, 22);
    b->SetAdvToolBar(bar);
    TAdvToolBarButton* mate = AddButton(bar, L"Mate", 30);
    int runs = 0, mateClicks = 0;
    mate->OnClick = [&](TObject*) { ++mateClicks; };
    auto freeIt = [&] {
      ++runs;
      if (c.WholeBar)
        bar->Free();
      else
        b->Free();
    };
    switch (c.Event) {
      case TEvent::MouseDown:
        b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { freeIt(); };
        break;
      case TEvent::DropDown:
        b->SetDropDownButton(true);
        b->OnDropDown = [&](TObject*) { freeIt(); };
        break;
      case TEvent::MouseUp:
        b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { freeIt(); };
        break;
      case TEvent::Click:
        b->OnClick = [&](TObject*) { freeIt(); };
        break;
    }
    PumpFor(10);
    ASSERT_TRUE(click(b));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(FreedKeptCount(), c.WholeBar ? 2 : 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    if (!c.WholeBar) {
      // The toolbar lost the button and works on.
      ASSERT_EQ(bar->ToolBarControlCount(), 1);
      EXPECT_EQ(bar->ToolBarControls(0), mate);
      ASSERT_TRUE(click(mate));
      EXPECT_EQ(mateClicks, 1);
      EXPECT_EQ(UsesOfFreedKept(), 0);
      bar->Free();
    }
    ReleaseFreedKept();
    int before = otherClicks;
    ASSERT_TRUE(click(other));
    EXPECT_EQ(otherClicks, before + 1);
  }
}

// The button's own events where they free nothing, pressed and let go with
// the real mouse: the press, the release and the click are told once each,
// in that order, with the button as their sender and the mouse's at the
// point in the button; the toolbar and its other button work on.
TEST_F(ToolBarButton, APressAndReleaseTellTheButtonsEventsOnceInOrderWithThePoint) {
  auto* bar = new TAdvToolBar(Form);
  bar->SetParent(Form);
  bar->SetBounds(10, 60, 200, 26);
  auto* b = new TAdvToolBarButton(Form);
  b->SetAutoSize(false);
  b->SetBounds(0, 0, 30, 22);
  b->SetAdvToolBar(bar);
  TAdvToolBarButton* mate = AddButton(bar, L"Mate", 30);
  int mateClicks = 0;
  mate->OnClick = [&](TObject*) { ++mateClicks; };
  std::vector<String> told;
  auto whose = [b](TObject* Sender) { return String(Sender == b ? L"button" : L"another"); };
  auto mouse = [&](const wchar_t* Event, TObject* Sender, TMouseButton Button, int X, int Y) {
    told.push_back(String(Event) + L" " + whose(Sender) + (Button == TMouseButton::mbLeft ? L" left " : L" other ") +
                   IntToStr(X) + L"," + IntToStr(Y));
  };
  b->OnMouseDown = [&](TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
    mouse(L"down", Sender, Button, X, Y);
  };
  b->OnMouseUp = [&](TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
    mouse(L"up", Sender, Button, X, Y);
  };
  b->OnClick = [&](TObject* Sender) { told.push_back(L"click " + whose(Sender)); };
  SetForegroundWindow(Form->Handle());
  PumpFor(10);
  const int x = b->Width() - 5, y = b->Height() / 2;
  TPoint p = b->ClientToScreen(TPoint(x, y));
  ASSERT_TRUE(PlayInput({{p}, {p, MOUSEEVENTF_LEFTDOWN}, {p, MOUSEEVENTF_LEFTUP}}));
  PumpFor(10);
  const String at = IntToStr(x) + L"," + IntToStr(y);
  EXPECT_EQ(told, (std::vector<String>{L"down button left " + at, L"up button left " + at, L"click button"}));
  EXPECT_EQ(b->State(), TAdvButtonState::absUp);
  TPoint m = mate->ClientToScreen(TPoint(mate->Width() / 2, mate->Height() / 2));
  ASSERT_TRUE(PlayInput({{m}, {m, MOUSEEVENTF_LEFTDOWN}, {m, MOUSEEVENTF_LEFTUP}}));
  PumpFor(10);
  EXPECT_EQ(mateClicks, 1);
  EXPECT_EQ(told.size(), 3u);
}

}  // namespace

// A draw position copies as one run: OnChange once with every place in,
// and a handler that frees it finds the copy done.
TEST(DrawPositionCopy, TellsItsChangeOnceAndAHandlerMayFreeIt) {
  // The target lives on the heap, as a button's own does.
  TAdvToolBarButtonDrawPosition a;
  auto* target = new TAdvToolBarButtonDrawPosition();
  TAdvToolBarButtonDrawPosition& b = *target;
  a.SetEnabled(true);
  a.SetTextX(1);
  a.SetTextY(2);
  a.SetImageX(3);
  a.SetImageY(4);
  int told = 0;
  bool sawAll = false;
  b.OnChange = [&](TObject*) {
    ++told;
    sawAll = b.Enabled() && b.TextX() == 1 && b.TextY() == 2 && b.ImageX() == 3 && b.ImageY() == 4;
  };
  b.Assign(&a);
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(sawAll);
  target->Free();
  auto* kept = new TFreedKept<TAdvToolBarButtonDrawPosition>();
  told = 0;
  kept->OnChange = [&](TObject*) {
    ++told;
    kept->Free();
  };
  EXPECT_EQ(WatchFreed([&] { kept->Assign(&a); }), (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(told, 1);
}
