// The menu styler and its appearance objects: defaults, indexed colours,
// assignment rules, glyphs and which changes make the menu measure again.
#include <gtest/gtest.h>

#include "base/Forms.h"
#include "base/ImgList.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "ui/controls/menus/AdvMenuOfficeStyler.h"
#include "ui/controls/menus/AdvMenus.h"
#include "ui/draw/KelStyle.h"

namespace {

// A popup menu that counts how often its items are measured again.
class TCountingMenu : public TAdvPopupMenu {
 public:
  using TAdvPopupMenu::TAdvPopupMenu;
  // Counts calls to UpdateItems on this menu; each test sets it back to zero just before the
  // change it checks, so only that change's measuring is counted.
  int Updates = 0;
  // Counting comes before the base call, so the base class still measures the items and a call
  // that throws is still counted.
  void UpdateItems() override {
    ++Updates;
    TAdvPopupMenu::UpdateItems();
  }
};

// Each test gets a fresh form and a styler that the form owns; menus, stylers and image lists that
// tests create with Owner as their owner are never freed by the test itself.
class MenuStylerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Owner = new TForm(nullptr);
    Styler = new TAdvMenuStyler(Owner);
  }
  // Only the form is freed here; nothing else created in a test is freed explicitly.
  void TearDown() override { Owner->Free(); }
  TForm* Owner = nullptr;
  TAdvMenuStyler* Styler = nullptr;
};

// Returns the message of an EInvalidPropertyIndex raised by f, or a fixed text when nothing is
// raised so that a failing EXPECT_EQ shows both strings; any other exception type passes straight
// through and fails the test.
template <class F>
String RaisedMessage(F f) {
  try {
    f();
  } catch (const EInvalidPropertyIndex& e) {
    return e.Message();
  }
  return L"(nothing raised)";
}

}  // namespace

// Checks the values each appearance object has right after construction, before any setter runs.
TEST_F(MenuStylerTest, DefaultsOfTheAppearanceObjects) {
  EXPECT_EQ(Styler->MenuBorderColor(), 0x7C7C94);
  EXPECT_EQ(Styler->AntiAlias(), TAntiAlias::aaNone);
  EXPECT_TRUE(Styler->UseSystemFont());
  EXPECT_EQ(Styler->NotesFont()->Color(), 0x808080);
  // The notes font follows the screen's menu font: a menu font of size 9 gives notes of size 7.
  EXPECT_EQ(Styler->NotesFont()->Size(), Screen->MenuFont()->Size() - 2);
  EXPECT_EQ(Styler->Separator()->Color(), 0x8F6D6E);
  EXPECT_EQ(Styler->Separator()->GradientDirection(), TGradientDirection::gdHorizontal);
  EXPECT_EQ(Styler->Separator()->Margin(), 2);
  EXPECT_EQ(Styler->Background()->Color(), 0xFFFAFD);
  EXPECT_EQ(Styler->Background()->Position(), TBackgroundPosition::bpCenter);
  EXPECT_EQ(Styler->IconBar()->ColorTo(), 0xBBA0A1);
  EXPECT_EQ(Styler->IconBar()->Size(), 24);
  EXPECT_EQ(Styler->SelectedItem()->Color(), 0xC2EEFF);
  EXPECT_EQ(Styler->SelectedItem()->CheckColor(), 0x3E80FE);
  EXPECT_EQ(Styler->SelectedItem()->NotesFont()->Color(), clWindowText);
  EXPECT_EQ(Styler->RootItem()->HoverColorTo(), 0x9DD8FF);
  EXPECT_EQ(Styler->RootItem()->SelectedBorderColor(), 0x947C7C);
  TSideBar* bar = Styler->SideBar();
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(bar->Size(), 24);
  EXPECT_EQ(bar->BorderColor(), 0xA19D9D);
  EXPECT_EQ(bar->OffsetY(), 6);
  EXPECT_EQ(bar->Font()->Name(), L"Tahoma");
  EXPECT_EQ(bar->Font()->Size(), 14);
  EXPECT_EQ(bar->Font()->Color(), 0xFFFFFF);
  EXPECT_EQ(bar->Font()->Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
  TButtonAppearance* b = Styler->ButtonAppearance();
  EXPECT_EQ(b->DownColor(), 0xB59285);
  EXPECT_EQ(b->HoverBorderColor(), 0x6A240A);
  // The caption font name depends on the running system, so the expected value is chosen the same
  // way.
  EXPECT_EQ(b->CaptionFont()->Name(), IsVistaOrLater() ? L"Segoe UI" : L"Tahoma");
}

// Index 4 must raise and leave all four selected colours as they were, which shows the index is
// checked before anything is stored.
TEST_F(MenuStylerTest, IndexedColoursRejectOtherIndicesBeforeStoring) {
  TRootItem* root = Styler->RootItem();
  TColor before[4];
  // Indices 0 to 3 are read here without raising, so they are taken as valid for the selected
  // colour.
  for (int i = 0; i < 4; ++i) before[i] = root->GetSelectedColor(i);
  EXPECT_EQ(RaisedMessage([&] { root->SetSelectedColor(4, 0x123456); }), L"Invalid property index 4.");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(root->GetSelectedColor(i), before[i]);
  struct Case {
    std::function<void()> Call;
    const wchar_t* Message;
  };
  // Each indexed accessor checks its index on its own: -1 and 7 for hover, 2 for the icon bar's
  // check and radio colours and the background, 3 for the separator and 5 for the selected item
  // all raise, with the index in the message.
  const Case cases[] = {
      {[&] { root->GetHoverColor(-1); }, L"Invalid property index -1."},
      {[&] { root->SetHoverColor(7, 0); }, L"Invalid property index 7."},
      {[&] { Styler->IconBar()->GetCheckColor(2); }, L"Invalid property index 2."},
      {[&] { Styler->IconBar()->SetRadioColor(2, 0); }, L"Invalid property index 2."},
      {[&] { Styler->SelectedItem()->SetCheckColor(5, 0); }, L"Invalid property index 5."},
      {[&] { Styler->Background()->GetColor(2); }, L"Invalid property index 2."},
      {[&] { Styler->Separator()->SetColor(3, 0); }, L"Invalid property index 3."},
  };
  for (const Case& c : cases) EXPECT_EQ(RaisedMessage(c.Call), c.Message);
  // An index picks one of the colour fields: hover index 3 writes HoverColorMirrorTo, and icon bar
  // check index 1 writes CheckColorTo.
  root->SetHoverColor(3, 0x010101);
  EXPECT_EQ(root->HoverColorMirrorTo(), 0x010101);
  Styler->IconBar()->SetCheckColor(1, 0x020202);
  EXPECT_EQ(Styler->IconBar()->CheckColorTo(), 0x020202);
}

// UpdateFont replaces the root font's name with the screen's menu font name only while
// UseSystemFont is true; with it false the name set by hand survives.
TEST_F(MenuStylerTest, RootFontFollowsTheSystemOnlyWhenAskedTo) {
  TRootItem* root = Styler->RootItem();
  root->Font()->SetName(L"Courier");
  root->SetUseSystemFont(false);
  root->UpdateFont();
  EXPECT_EQ(root->Font()->Name(), L"Courier");
  root->SetUseSystemFont(true);
  root->UpdateFont();
  EXPECT_EQ(root->Font()->Name(), Screen->MenuFont()->Name());
}

// SetSize raises anything below 16 to 16: asking for 10 gives 16, while 30 is kept as given.
TEST_F(MenuStylerTest, IconBarIsNeverNarrowerThanSixteen) {
  Styler->IconBar()->SetSize(10);
  EXPECT_EQ(Styler->IconBar()->Size(), 16);
  Styler->IconBar()->SetSize(30);
  EXPECT_EQ(Styler->IconBar()->Size(), 30);
}

// The background's picture object exists from construction and stays after SetImage(nullptr); only
// its graphic comes and goes, and HasImage reports that.
TEST_F(MenuStylerTest, BackgroundPictureIsAlwaysThere) {
  TBackground* bg = Styler->Background();
  ASSERT_NE(bg->Image(), nullptr);
  EXPECT_EQ(bg->Image()->Graphic(), nullptr);
  TPicture p;
  auto* bmp = new TBitmap(4, 4);
  p.SetGraphic(bmp);
  // bmp is freed before SetImage is called, so the check that follows relies on p keeping a bitmap
  // of its own.
  bmp->Free();
  bg->SetImage(&p);
  EXPECT_TRUE(bg->HasImage());
  // Setting an image leaves its bitmap marked transparent.
  EXPECT_TRUE(bg->Image()->Bitmap()->Transparent());
  bg->SetImage(nullptr);
  ASSERT_NE(bg->Image(), nullptr);
  EXPECT_FALSE(bg->HasImage());
}

// Each class's Assign copies only some of its fields; every section gives the source values the
// destination lacks and then checks which of them arrived.
TEST_F(MenuStylerTest, AssignCopiesWhatEachClassNames) {
  auto* other = new TAdvMenuStyler(Owner);
  // Root items: not the hover mirrors, not the bar's own colours.
  TRootItem* src = other->RootItem();
  // The source gets the distinct values 1 to 7, so each checked field shows exactly which source
  // value reached it.
  src->SetColor(0, 1);
  src->SetColor(1, 2);
  src->SetHoverColor(0, 3);
  src->SetHoverColor(2, 4);
  src->SetHoverColor(3, 5);
  src->SetSelectedColor(2, 6);
  src->SetSelectedTextColor(7);
  TRootItem* dst = Styler->RootItem();
  // Taken before Assign, so the checks below prove these four fields are left alone.
  TColor color = dst->Color(), colorTo = dst->ColorTo(), mirror = dst->HoverColorMirror(),
         mirrorTo = dst->HoverColorMirrorTo();
  dst->Assign(src);
  EXPECT_EQ(dst->Color(), color);
  EXPECT_EQ(dst->ColorTo(), colorTo);
  EXPECT_EQ(dst->HoverColorMirror(), mirror);
  EXPECT_EQ(dst->HoverColorMirrorTo(), mirrorTo);
  // Hover index 0 (3) is copied, while indices 2 (4) and 3 (5), the hover mirrors, are not;
  // selected index 2 (6) arrives as SelectedColorMirror.
  EXPECT_EQ(dst->HoverColor(), 3);
  EXPECT_EQ(dst->SelectedColorMirror(), 6);
  EXPECT_EQ(dst->SelectedTextColor(), 7);

  // Icon bars: not their own colours.
  other->IconBar()->SetColor(0, 0x11);
  other->IconBar()->SetCheckColor(0, 0x12);
  other->IconBar()->SetSize(40);
  Styler->IconBar()->Assign(other->IconBar());
  // Checked with NE against the source value rather than against a default, so the test depends
  // only on the colour not being copied.
  EXPECT_NE(Styler->IconBar()->Color(), 0x11);
  // The check colour and the size are copied, although the bar's own colour is not.
  EXPECT_EQ(Styler->IconBar()->CheckColor(), 0x12);
  EXPECT_EQ(Styler->IconBar()->Size(), 40);

  // Side bars: not the splitter colours nor VisibleIn.
  other->SideBar()->SetSplitterColor(0x21);
  other->SideBar()->SetVisibleIn(TSideBarVisibleIn::viAnyLevel);
  other->SideBar()->SetSize(33);
  other->SideBar()->SetCaption(L"Side");
  Styler->SideBar()->Assign(other->SideBar());
  // The destination keeps its default splitter colour and VisibleIn, while Size and Caption are
  // taken from the source.
  EXPECT_EQ(Styler->SideBar()->SplitterColor(), 0x808080);
  EXPECT_EQ(Styler->SideBar()->VisibleIn(), TSideBarVisibleIn::viFirstVisible);
  EXPECT_EQ(Styler->SideBar()->Size(), 33);
  EXPECT_EQ(Styler->SideBar()->Caption(), L"Side");

  // Backgrounds: not the margins nor the direction.
  other->Background()->SetMarginX(9);
  other->Background()->SetOffsetX(8);
  other->Background()->SetGradientDirection(TGradientDirection::gdHorizontal);
  Styler->Background()->Assign(other->Background());
  // MarginX stays at 0 and the direction stays vertical, while OffsetX is copied.
  EXPECT_EQ(Styler->Background()->MarginX(), 0);
  EXPECT_EQ(Styler->Background()->OffsetX(), 8);
  EXPECT_EQ(Styler->Background()->GradientDirection(), TGradientDirection::gdVertical);

  // Gradient bars of another kind give their three common values; other
  // objects raise the conversion error.
  Styler->Separator()->Assign(other->IconBar());
  // The separator takes the icon bar's colour 0x11, which was set on the source icon bar earlier
  // in this test.
  EXPECT_EQ(Styler->Separator()->Color(), 0x11);
  // A separator given a button appearance, or a side bar given a background, raises EConvertError.
  EXPECT_THROW(Styler->Separator()->Assign(other->ButtonAppearance()), EConvertError);
  EXPECT_THROW(Styler->SideBar()->Assign(other->Background()), EConvertError);
  // Glyphs, button colours and stylers ignore what they cannot take.
  EXPECT_NO_THROW(Styler->Glyphs()->Assign(other->Background()));
  EXPECT_NO_THROW(Styler->ButtonAppearance()->Assign(other->Background()));
  EXPECT_NO_THROW(Styler->Assign(other->Background()));
}

// Setters report through FOnChange only when the value actually changes; storing the same hover
// colour again reports nothing.
TEST_F(MenuStylerTest, ButtonColoursNotifyChangesButAssignSilently) {
  TButtonAppearance* b = Styler->ButtonAppearance();
  int changes = 0;
  b->FOnChange = [&](TObject*) { ++changes; };
  // HoverColor is read back and stored unchanged, so no change is reported and the count stays 0.
  b->SetHoverColor(b->HoverColor());
  EXPECT_EQ(changes, 0);
  b->SetHoverColor(0x01);
  b->SetGradientDirection(TGradientDirection::gdHorizontal);
  EXPECT_EQ(changes, 2);
  // Setting DownBorderColor stores the value without reporting it, so the count is still 2.
  b->SetDownBorderColor(0x02);  // a plain store
  EXPECT_EQ(changes, 2);
  TButtonAppearance src;
  src.SetColor(1);
  src.SetColorTo(2);
  src.SetDownColor(3);
  src.SetDownColorTo(4);
  src.SetHoverColor(5);
  src.SetHoverColorTo(6);
  src.SetBorderColor(7);
  src.SetDownBorderColor(8);
  src.SetHoverBorderColor(9);
  src.SetGradientDirection(TGradientDirection::gdHorizontal);
  // Assign copies every value but reports none of them, so the count stays at 2.
  b->Assign(&src);
  EXPECT_EQ(changes, 2);
  const TColor got[] = {b->Color(), b->ColorTo(), b->DownColor(), b->DownColorTo(), b->HoverColor(),
                        b->HoverColorTo(), b->BorderColor(), b->DownBorderColor(), b->HoverBorderColor()};
  // The source was given 1 to 9 in this order, so got[i] must equal i + 1.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], i + 1);
  b->CaptionFont()->SetName(L"Courier");
  b->SetUseSystemFont(false);
  b->SetUseSystemFont(true);
  // Once UseSystemFont is true again, the caption font's name follows the system font name and the
  // Courier name is replaced.
  EXPECT_EQ(b->CaptionFont()->Name(), GetSystemFontName());
}

// A styler's Assign leaves its anti-aliasing, border colour and button appearance as they were but
// copies the font size.
TEST_F(MenuStylerTest, StylerAssignKeepsItsOwnSmoothingBorderAndButtons) {
  auto* other = new TAdvMenuStyler(Owner);
  other->SetAntiAlias(TAntiAlias::aaClearType);
  other->SetMenuBorderColor(0x11);
  other->ButtonAppearance()->SetDownColor(0x22);
  other->SelectedItem()->SetColor(0, 0x33);
  other->Font()->SetSize(20);
  Styler->Assign(other);
  EXPECT_EQ(Styler->AntiAlias(), TAntiAlias::aaNone);
  EXPECT_EQ(Styler->MenuBorderColor(), 0x7C7C94);
  EXPECT_EQ(Styler->ButtonAppearance()->DownColor(), 0xB59285);
  EXPECT_EQ(Styler->Font()->Size(), 20);
  // The selected item's own colours are not part of its assignment.
  EXPECT_EQ(Styler->SelectedItem()->Color(), 0xC2EEFF);
}

// Expected pixels are given per row as inclusive runs of black columns; in the check glyph's row
// 7, x 4 and x 8 to 10 are black.
TEST_F(MenuStylerTest, GlyphsAreTheThreeMonochromeBitmaps) {
  struct Glyph {
    TBitmap* Bitmap;
    int W, H;
    std::vector<std::vector<std::pair<int, int>>> Rows;  // black runs per row
  };
  TMenuGlyphs* g = Styler->Glyphs();
  const Glyph glyphs[] = {
      {g->Check(), 16, 16,
       {{}, {}, {}, {}, {{11, 11}}, {{10, 11}}, {{9, 11}}, {{4, 4}, {8, 10}}, {{4, 5}, {7, 9}}, {{4, 8}},
        {{5, 7}}, {{6, 6}}, {}, {}, {}, {}}},
      {g->Radio(), 16, 16,
       {{}, {}, {}, {}, {}, {{6, 9}}, {{5, 10}}, {{5, 10}}, {{5, 10}}, {{5, 10}}, {{6, 9}}, {}, {}, {}, {}, {}}},
      {g->SubMenu(), 4, 7, {{{0, 0}}, {{0, 1}}, {{0, 2}}, {{0, 3}}, {{0, 2}}, {{0, 1}}, {{0, 0}}}},
  };
  for (const Glyph& gl : glyphs) {
    ASSERT_EQ(gl.Bitmap->Width(), gl.W);
    ASSERT_EQ(gl.Bitmap->Height(), gl.H);
    EXPECT_TRUE(gl.Bitmap->Monochrome());
    EXPECT_TRUE(gl.Bitmap->Transparent());
    for (int y = 0; y < gl.H; ++y)
      for (int x = 0; x < gl.W; ++x) {
        bool black = false;
        for (auto [a, b] : gl.Rows[static_cast<size_t>(y)]) black |= x >= a && x <= b;
        // Only the low 24 bits of each pixel are compared, with black as 0 and every other pixel
        // white.
        EXPECT_EQ(gl.Bitmap->Canvas()->Pixels(x, y) & 0xFFFFFF, black ? 0 : 0xFFFFFF) << x << "," << y;
      }
  }
  // Drawn, their black pixels take the canvas's font colour and the rest
  // stays.
  TBitmap target(16, 16, TPixelFormat::pf32bit);
  target.Canvas()->Brush()->SetColor(0x00FF00);
  target.Canvas()->FillRect(TRect(0, 0, 16, 16));
  target.Canvas()->Font()->SetColor(0x0000FF);
  target.Canvas()->Draw(0, 0, g->Check());
  // Pixel (11, 4) is the only black pixel in the glyph's row 4, so it must take the font colour;
  // (0, 0) is white and keeps the green fill.
  EXPECT_EQ(PixelAt(&target, 11, 4), 0x0000FF);
  EXPECT_EQ(PixelAt(&target, 0, 0), 0x00FF00);
  EXPECT_EQ(CountPixels(&target, TRect(0, 0, 16, 16), 0x0000FF), 24);
}

// Only changes that can alter item sizes should make the menu call UpdateItems; changes to
// colours, separator width, glyphs and the background image should not.
TEST_F(MenuStylerTest, ChangesThatNeedNewSizesMeasureTheAttachedMenuAgain) {
  auto* menu = new TCountingMenu(Owner);
  menu->SetMenuStyler(Styler);
  TPicture pic;
  TFont font;
  struct Case {
    const char* Name;
    std::function<void()> Change;
    bool ReMeasure;
  };
  const Case cases[] = {
      {"IconBar.Color", [&] { Styler->IconBar()->SetColor(0, 1); }, false},
      {"Separator.Width", [&] { Styler->Separator()->SetWidth(2); }, false},
      {"MenuBorderColor", [&] { Styler->SetMenuBorderColor(1); }, false},
      {"IconBar.CheckColor", [&] { Styler->IconBar()->SetCheckColor(0, 1); }, false},
      {"Background.Image", [&] { Styler->Background()->SetImage(&pic); }, false},
      {"Glyphs.Check", [&] { Styler->Glyphs()->SetCheck(Styler->Glyphs()->Check()); }, false},
      {"SetSeparator", [&] { Styler->SetSeparator(Styler->Separator()); }, false},
      {"SetBackground", [&] { Styler->SetBackground(Styler->Background()); }, false},
      {"IconBar.Size", [&] { Styler->IconBar()->SetSize(20); }, true},
      {"SelectedItem.Font", [&] { Styler->SelectedItem()->SetFont(&font); }, true},
      {"SelectedItem.UseSystemFont", [&] { Styler->SelectedItem()->SetUseSystemFont(false); }, true},
      {"RootItem.HoverColor", [&] { Styler->RootItem()->SetHoverColor(0, 1); }, true},
      {"RootItem.SelectedColorMirror", [&] { Styler->RootItem()->SetSelectedColor(2, 1); }, true},
      {"SideBar.Image", [&] { Styler->SideBar()->SetImage(Styler->Background()); }, true},
      {"Font", [&] { Styler->SetFont(&font); }, true},
      {"NotesFont", [&] { Styler->SetNotesFont(&font); }, true},
      {"AntiAlias", [&] { Styler->SetAntiAlias(TAntiAlias::aaAntiAlias); }, true},
      {"UseSystemFont", [&] { Styler->SetUseSystemFont(false); }, true},
      {"SetSideBar", [&] { Styler->SetSideBar(Styler->SideBar()); }, true},
      // Visible counts only for a main menu with a window.
      {"SideBar.Visible", [&] { Styler->SideBar()->SetVisible(true); }, false},
  };
  for (const Case& c : cases) {
    // All cases run in order on the same styler, so each one starts from the values the cases
    // before it left behind.
    menu->Updates = 0;
    c.Change();
    // Only whether any measuring happened is compared, not how many times.
    EXPECT_EQ(menu->Updates > 0, c.ReMeasure) << c.Name;
  }
}

// With two menus sharing the styler, only the menu attached last is measured again, although the
// first still reports this styler as its own.
TEST_F(MenuStylerTest, ASharedStylerRefreshesTheMenuAttachedLast) {
  auto* first = new TCountingMenu(Owner);
  auto* last = new TCountingMenu(Owner);
  first->SetMenuStyler(Styler);
  last->SetMenuStyler(Styler);
  first->Updates = last->Updates = 0;
  Styler->IconBar()->SetSize(30);
  EXPECT_EQ(first->Updates, 0);
  EXPECT_GT(last->Updates, 0);
  EXPECT_EQ(first->GetCurrentMenuStyler(), Styler);
}

// A run of the styler's setters (a copy of another styler, a part given
// whole, a built-in style) measures its menu once, at its end, with every
// value in.
TEST_F(MenuStylerTest, ACopyAPartOrAStyleMeasuresTheMenuOnce) {
  auto* menu = new TCountingMenu(Owner);
  menu->SetMenuStyler(Styler);
  auto* source = new TAdvMenuStyler(Owner);
  source->IconBar()->SetSize(30);
  source->SelectedItem()->SetUseSystemFont(false);
  source->RootItem()->SetUseSystemFont(false);
  source->SideBar()->SetVisible(true);
  int sizeSeen = 0;
  // The handler records the icon bar size it sees, which shows that OnChange ran and what value
  // was in place when it did.
  menu->OnChange = [&](TObject*, TMenuItem*, bool) { sizeSeen = Styler->IconBar()->Size(); };
  const struct {
    const char* Name;
    std::function<void()> Run;
  } runs[] = {
      {"Assign", [&] { Styler->Assign(source); }},
      {"SetIconBar", [&] { Styler->SetIconBar(source->IconBar()); }},
      {"SetSideBar", [&] { Styler->SetSideBar(source->SideBar()); }},
  };
  // After Assign the size is already 30, so the later runs show mainly that OnChange ran at all,
  // since sizeSeen is reset to 0 before each run.
  for (const auto& r : runs) {
    menu->Updates = 0;
    sizeSeen = 0;
    r.Run();
    EXPECT_EQ(menu->Updates, 1) << r.Name;
    EXPECT_EQ(sizeSeen, 30) << r.Name;
  }
  EXPECT_FALSE(Styler->SelectedItem()->UseSystemFont());
  EXPECT_TRUE(Styler->SideBar()->Visible());

  // Attaching an office styler moves the menu to it; SetStyle must then measure the menu exactly
  // once for each of the two styles.
  auto* office = new TAdvMenuOfficeStyler(Owner);
  menu->SetMenuStyler(office);
  menu->OnChange = nullptr;
  for (TOfficeStyle style : {TOfficeStyle::osOffice2007Luna, TOfficeStyle::osOffice2016Black}) {
    menu->Updates = 0;
    office->SetStyle(style);
    EXPECT_EQ(menu->Updates, 1) << static_cast<int>(style);
  }
}

// The menu's change handler that frees the menu as its items are updated
// (a styler's copy refreshes it) ends the update there: nothing of the
// menu is touched afterwards.
TEST_F(MenuStylerTest, AMenuThatItsChangeHandlerFreesAsItsItemsUpdateIsLeftAlone) {
  // The menu has no owner, so the handler's Free is the only thing that frees it.
  auto* menu = new TFreedGuarded<TAdvPopupMenu>(nullptr);
  menu->SetMenuStyler(Styler);
  auto* item = new TMenuItem(menu);
  item->SetCaption(L"Send");
  menu->Items()->Add(item);
  auto* disabled = new TImageList(Owner);
  menu->SetDisabledImages(disabled);
  int told = 0;
  menu->OnChange = [&](TObject*, TMenuItem*, bool) {
    // Only the first notification frees the menu, and told must end at 1, so no further
    // notification follows the free.
    if (++told == 1) menu->Free();
  };
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce now;
    menu->UpdateItems();
  });
  EXPECT_EQ(told, 1);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}

// The menu's change handler that frees the styler as a built-in style is
// applied finds the style whole: nothing of the styler is touched after.
TEST_F(MenuStylerTest, AMenuHandlerThatFreesTheStylerAsAStyleIsAppliedLeavesItUntouched) {
  auto* menu = new TCountingMenu(Owner);
  // freeing is cleared before Free is called, so the styler is freed only once even though the
  // handler may run several times, as told >= 1 allows.
  TAdvMenuOfficeStyler* kept = new TFreedKept<TAdvMenuOfficeStyler>(Owner);
  menu->SetMenuStyler(kept);
  TAdvMenuOfficeStyler* freeing = kept;
  int told = 0;
  menu->OnChange = [&](TObject*, TMenuItem*, bool) {
    ++told;
    if (TAdvMenuOfficeStyler* s = freeing) {
      freeing = nullptr;
      s->Free();
    }
  };
  TFreedAfter after = WatchFreed([&] { kept->SetStyle(TOfficeStyle::osOffice2016Black); });
  // The handler is removed right after the style is applied, so it cannot run again once the
  // locals it refers to are gone.
  menu->OnChange = nullptr;
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_GE(told, 1);
}
