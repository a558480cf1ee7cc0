#include "tests/controls/buttons/ButtonTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Streams.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "ui/draw/GdipPicture.h"

TGDIPPicture* PictureFromBytes(const std::string& Bytes) {
  auto* p = new TGDIPPicture;
  TMemoryStream s;
  s.Write(Bytes.data(), static_cast<int>(Bytes.size()));
  s.SetPosition(0);
  p->LoadFromStream(&s);
  return p;
}

std::string MakeKeyedBmp(int W, int H, TColor Color, TColor KeyColor) {
  TBitmap b(W, H, TPixelFormat::pf24bit);
  b.Canvas()->Brush()->SetColor(Color);
  b.Canvas()->FillRect(TRect(0, 0, W, H));
  b.Canvas()->SetPixels(0, H - 1, KeyColor);
  TMemoryStream s;
  b.SaveToStream(&s);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

TImageList* MakeImageList(TComponent* Owner, int W, int H, std::initializer_list<TColor> Colors, TColorDepth Depth) {
  auto* list = new TImageList(Owner, W, H);
  list->SetColorDepth(Depth);
  for (TColor c : Colors) {
    TBitmap b(W, H, TPixelFormat::pf24bit);
    b.Canvas()->Brush()->SetColor(c);
    b.Canvas()->FillRect(TRect(0, 0, W, H));
    list->Add(&b, nullptr);
  }
  return list;
}

int Distance(TColor A, TColor B) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(((A >> s) & 0xFF) - ((B >> s) & 0xFF)));
  return d;
}

bool Near(TColor A, TColor B, int Tolerance) { return Distance(A, B) <= Tolerance; }

TForm* MakeTestForm(int ClientWidth, int ClientHeight) {
  auto* f = new TForm(nullptr);
  f->SetBounds(100, 100, 200, 200);
  f->SetClientWidth(ClientWidth);
  f->SetClientHeight(ClientHeight);
  f->SetColor(clWhite);
  f->Show();
  PumpFor(10);
  return f;
}

namespace {

// One way a button's own handler frees it: Hook makes that handler free the
// button (through FreeIt), Play plays the real input that runs it.
struct TFreeingCase {
  const char* Name;
  std::function<void(TWinControl* B, const std::function<void()>& FreeIt)> Hook;
  std::function<void(TCustomForm* Form, TWinControl* B)> Play;
};

// Each case on a button of its own, made by Make at its own place: the
// button is freed once, and nothing touches it afterwards.
void ExpectEachFreedUntouched(TCustomForm* Form, const std::vector<TFreeingCase>& Cases,
                              const std::function<TWinControl*(int Left)>& Make) {
  int left = 20;
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    TWinControl* b = Make(left);
    left += 50;  // no press makes a double click with the one before
    c.Hook(b, [b] { b->Free(); });
    PumpFor(5);
    auto play = [&] {
      c.Play(Form, b);
      EXPECT_TRUE(PumpUntil([] { return FreedKeptCount() == 1; }, 3000));
      PumpFor(30);
    };
    EXPECT_EQ(WatchFreed(play), (TFreedAfter{1, 0, 0}));
  }
}

TPoint Middle(TWinControl* B) { return B->ClientToScreen(TPoint(B->Width() / 2, B->Height() / 2)); }

void PlayClicks(TWinControl* B, int Count) { EXPECT_TRUE(PlayInput(ClickInput(Middle(B), Count))); }

void Space(TCustomForm* Form, TWinControl* B) {
  EXPECT_TRUE(FocusForInput(Form, B));
  PressKey(VK_SPACE);
}

}  // namespace

void ExpectFreedByItsOwnHandlersUntouched(TCustomForm* Form, bool DoubleClicks,
                                          const std::function<TWinControl*(int Left)>& Make) {
  using TFree = const std::function<void()>&;
  auto press = [](TWinControl* b, TFree freeIt) {
    b->OnMouseDown = [freeIt](TObject*, TMouseButton, TShiftState, int, int) { freeIt(); };
  };
  auto dblClick = [](TWinControl* b, TFree freeIt) { b->OnDblClick = [freeIt](TObject*) { freeIt(); }; };
  auto keyDown = [](TWinControl* b, TFree freeIt) {
    b->OnKeyDown = [freeIt](TObject*, WORD&, TShiftState) { freeIt(); };
  };
  auto keyPress = [](TWinControl* b, TFree freeIt) { b->OnKeyPress = [freeIt](TObject*, wchar_t&) { freeIt(); }; };
  auto keyUp = [](TWinControl* b, TFree freeIt) { b->OnKeyUp = [freeIt](TObject*, WORD&, TShiftState) { freeIt(); }; };
  std::vector<TFreeingCase> cases{{"OnMouseDown", press, [](TCustomForm*, TWinControl* b) { PlayClicks(b, 1); }},
                                  {"OnKeyDown", keyDown, Space},
                                  {"OnKeyPress", keyPress, Space},
                                  {"OnKeyUp", keyUp, Space}};
  // The double click comes early, while its button is still well inside
  // the form: each case's button stands further right.
  if (DoubleClicks)
    cases.insert(cases.begin() + 1, {"OnDblClick", dblClick, [](TCustomForm*, TWinControl* b) { PlayClicks(b, 2); }});
  ExpectEachFreedUntouched(Form, cases, Make);
}

void ExpectFreedByItsEnterOrLeaveHandlerUntouched(TCustomForm* Form,
                                                  const std::function<TWinControl*(int Left)>& Make) {
  using TFree = const std::function<void()>&;
  auto enter = [](TWinControl* b, TFree freeIt) { b->OnMouseEnter = [freeIt](TObject*) { freeIt(); }; };
  auto leave = [](TWinControl* b, TFree freeIt) { b->OnMouseLeave = [freeIt](TObject*) { freeIt(); }; };
  // Below the button on the form, and outside the form's window.
  auto below = [](TWinControl* b) { return b->ClientToScreen(TPoint(b->Width() / 2, b->Height() + 60)); };
  auto outside = [](TCustomForm* f) { return f->ClientToScreen(TPoint(-40, 10)); };
  std::vector<TFreeingCase> cases{
      {"OnMouseEnter", enter,
       [below](TCustomForm*, TWinControl* b) { EXPECT_TRUE(PlayInput({{below(b)}, {Middle(b)}})); }},
      {"OnMouseLeave, onto the form", leave,
       [below](TCustomForm*, TWinControl* b) { EXPECT_TRUE(PlayInput({{below(b)}, {Middle(b)}, {below(b)}})); }},
      {"OnMouseLeave, out of the window", leave,
       [below, outside](TCustomForm* f, TWinControl* b) {
         EXPECT_TRUE(PlayInput({{below(b)}, {Middle(b)}, {outside(f)}}));
       }},
      {"OnMouseLeave, a press let go off the button", leave,
       [below](TCustomForm*, TWinControl* b) {
         TPoint on = Middle(b), off = below(b);
         EXPECT_TRUE(PlayInput({{off}, {on}, {on, MOUSEEVENTF_LEFTDOWN}, {off, MOUSEEVENTF_LEFTUP}}));
       }},
  };
  ExpectEachFreedUntouched(Form, cases, Make);
}

namespace {

// One of a button's own handlers with a run that frees nothing: Hook makes
// that handler note each run (its sender and arguments as text, through
// Note), Play plays the real input that runs it, Told says what the notes
// must be for a button of that size.
struct TToldCase {
  const char* Name;
  std::function<void(TWinControl* B, const std::function<void(const String&)>& Note)> Hook;
  std::function<void(TCustomForm* Form, TWinControl* B)> Play;
  std::function<std::vector<String>(TWinControl* B)> Told;
};

String At(int X, int Y) { return IntToStr(X) + L"," + IntToStr(Y); }
String MiddleAt(TWinControl* B) { return At(B->Width() / 2, B->Height() / 2); }
// Below the button on the form.
TPoint Below(TWinControl* B) { return B->ClientToScreen(TPoint(B->Width() / 2, B->Height() + 60)); }

}  // namespace

void ExpectOwnHandlersTold(TCustomForm* Form, bool DoubleClicks, const std::function<TWinControl*(int Left)>& Make) {
  using TNote = const std::function<void(const String&)>&;
  // The sender as text: the button, or another object.
  auto whose = [](TObject* Sender, TWinControl* B) { return String(Sender == B ? L"button" : L"another"); };
  auto button = [](TMouseButton Button) { return String(Button == TMouseButton::mbLeft ? L"left" : L"other"); };
  std::vector<TToldCase> cases{
      {"OnMouseDown",
       [=](TWinControl* b, TNote note) {
         b->OnMouseDown = [=](TObject* s, TMouseButton m, TShiftState, int x, int y) {
           note(L"down " + whose(s, b) + L" " + button(m) + L" " + At(x, y));
         };
       },
       [](TCustomForm*, TWinControl* b) { PlayClicks(b, 1); },
       [](TWinControl* b) { return std::vector<String>{L"down button left " + MiddleAt(b)}; }},
      {"OnMouseUp",
       [=](TWinControl* b, TNote note) {
         b->OnMouseUp = [=](TObject* s, TMouseButton m, TShiftState, int x, int y) {
           note(L"up " + whose(s, b) + L" " + button(m) + L" " + At(x, y));
         };
       },
       [](TCustomForm*, TWinControl* b) { PlayClicks(b, 1); },
       [](TWinControl* b) { return std::vector<String>{L"up button left " + MiddleAt(b)}; }},
      // The pointer comes onto the button from below: the last move it
      // hears is where the pointer stopped (a system may tell the same
      // place more than once).
      {"OnMouseMove",
       [=](TWinControl* b, TNote note) {
         b->OnMouseMove = [=](TObject* s, TShiftState, int x, int y) { note(L"move " + whose(s, b) + L" " + At(x, y)); };
       },
       [](TCustomForm*, TWinControl* b) { EXPECT_TRUE(PlayInput({{Below(b)}, {Middle(b)}})); },
       [](TWinControl* b) { return std::vector<String>{L"move button " + MiddleAt(b)}; }},
      {"OnMouseEnter", [=](TWinControl* b, TNote note) { b->OnMouseEnter = [=](TObject* s) { note(L"enter " + whose(s, b)); }; },
       [](TCustomForm*, TWinControl* b) { EXPECT_TRUE(PlayInput({{Below(b)}, {Middle(b)}})); },
       [](TWinControl*) { return std::vector<String>{L"enter button"}; }},
      {"OnMouseLeave", [=](TWinControl* b, TNote note) { b->OnMouseLeave = [=](TObject* s) { note(L"leave " + whose(s, b)); }; },
       [](TCustomForm*, TWinControl* b) { EXPECT_TRUE(PlayInput({{Below(b)}, {Middle(b)}, {Below(b)}})); },
       [](TWinControl*) { return std::vector<String>{L"leave button"}; }},
      {"OnKeyDown",
       [=](TWinControl* b, TNote note) {
         b->OnKeyDown = [=](TObject* s, WORD& k, TShiftState) { note(L"key down " + whose(s, b) + L" " + IntToStr(k)); };
       },
       Space, [](TWinControl*) { return std::vector<String>{L"key down button 32"}; }},
      {"OnKeyPress",
       [=](TWinControl* b, TNote note) {
         b->OnKeyPress = [=](TObject* s, wchar_t& k) { note(L"key press " + whose(s, b) + L" " + IntToStr(k)); };
       },
       Space, [](TWinControl*) { return std::vector<String>{L"key press button 32"}; }},
      {"OnKeyUp",
       [=](TWinControl* b, TNote note) {
         b->OnKeyUp = [=](TObject* s, WORD& k, TShiftState) { note(L"key up " + whose(s, b) + L" " + IntToStr(k)); };
       },
       Space, [](TWinControl*) { return std::vector<String>{L"key up button 32"}; }},
  };
  // The double click comes early, while its button is still well inside
  // the form: each case's button stands further right.
  if (DoubleClicks)
    cases.insert(cases.begin() + 1, {"OnDblClick",
                     [=](TWinControl* b, TNote note) { b->OnDblClick = [=](TObject* s) { note(L"double " + whose(s, b)); }; },
                     [](TCustomForm*, TWinControl* b) { PlayClicks(b, 2); },
                     [](TWinControl*) { return std::vector<String>{L"double button"}; }});
  int left = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWinControl* b = Make(left);
    left += 50;  // no press makes a double click with the one before
    std::vector<String> notes;
    c.Hook(b, [&notes](const String& Note) { notes.push_back(Note); });
    PumpFor(5);
    c.Play(Form, b);
    PumpFor(30);
    std::vector<String> told = c.Told(b);
    if (std::string(c.Name) == "OnMouseMove") {
      // The same place told again is the same move.
      notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
      ASSERT_FALSE(notes.empty());
      notes.erase(notes.begin(), notes.end() - 1);
    }
    EXPECT_EQ(notes, told);
    b->Free();
  }
}
