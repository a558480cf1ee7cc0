// Item measuring and painting by direct calls: sizes for the platform, and
// items painted into memory bitmaps with rectangles relative to the item.
#include <gtest/gtest.h>

#include "base/ActnList.h"
#include "base/ImgList.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "ui/controls/menus/AdvMenuDraw.h"
#include "ui/controls/menus/AdvMenuUtil.h"

namespace {

using OD = TOwnerDrawStateItem;
// The background of every cleared bitmap; any pixel the painting leaves alone reads as this.
constexpr TColor kWhite = 0xFFFFFF;

// Fixture that pins the menu scale to 96 pixels per inch and sets the column width for it, so
// measured sizes do not follow the screen. Each test gets a form owning a TAdvPopupMenu, that
// menu's styler to change, and a 32-bit bitmap to paint into.
class ItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // MenuColumnWidth is global; it is saved before InitMenuColumnWidth runs and restored in
    // TearDown, so no test leaves its value to the next.
    SavedColumn = MenuColumnWidth;
    SetMenuPixelsPerInch(96);
    InitMenuColumnWidth();
    Owner = new TForm(nullptr);
    Popup = new TAdvPopupMenu(Owner);
    Styler = Popup->GetCurrentMenuStyler();
    Bitmap = new TBitmap(200, 60, TPixelFormat::pf32bit);
    Clear();
  }
  void TearDown() override {
    Bitmap->Free();
    Owner->Free();
    SetMenuPixelsPerInch(0);
    MenuColumnWidth = SavedColumn;
  }

  // Adds an item owned by the form to Parent when given, otherwise to Menu's top level, otherwise
  // to the popup's.
  TMenuItem* Add(const String& Caption, TMenuItem* Parent = nullptr, TMenu* Menu = nullptr) {
    auto* i = new TMenuItem(Owner);
    i->SetCaption(Caption);
    (Parent ? Parent : (Menu ? Menu : Popup)->Items())->Add(i);
    return i;
  }
  // Whitens the whole bitmap and sets the menu font, so each paint starts from the same pixels and
  // font.
  void Clear() {
    Canvas()->Brush()->SetColor(kWhite);
    Canvas()->FillRect(TRect(0, 0, Bitmap->Width(), Bitmap->Height()));
    Canvas()->Font()->Assign(Screen->MenuFont());
  }
  TCanvas* Canvas() { return Bitmap->Canvas(); }
  // GdiFlush makes pending GDI drawing reach the bitmap before a pixel is read.
  TColor At(int X, int Y) {
    GdiFlush();
    return PixelAt(Bitmap, X, Y);
  }
  // DT_CALCRECT only measures: TextRect grows the empty rectangle to the single-line text in the
  // canvas's current font.
  TSize TextSize(const String& Text) {
    TRect r;
    Canvas()->TextRect(r, Text, DT_CALCRECT | DT_SINGLELINE);
    return TSize(r.Width(), r.Height());
  }
  // Measures with the platform's proposal (0, 19).
  TSize Measure(TMenuItem* Item, bool SideBar = false, int Proposed = 19) {
    // The menu font is set before the measure, and again after it so that any font MeasureMenuItem
    // leaves on the canvas does not reach the next TextSize.
    Canvas()->Font()->Assign(Screen->MenuFont());
    int w = 0, h = Proposed;
    // w starts at 0 and h at the proposal; MeasureMenuItem writes the item's size into both.
    MeasureMenuItem(Item, Canvas(), w, SideBar, h);
    Canvas()->Font()->Assign(Screen->MenuFont());
    return TSize(w, h);
  }
  // Dark pixels (text) in a rectangle.
  int Ink(const TRect& R) {
    // Counts pixels whose three channels are all below 0x80; on the white background that is text,
    // while pale antialiased edges are not counted.
    int n = 0;
    GdiFlush();
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x) {
        TColor c = PixelAt(Bitmap, x, y);
        if ((c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80) ++n;
      }
    return n;
  }
  // The first and last rows and columns with text in R.
  TRect InkBox(const TRect& R) {
    // Starts inverted, so the first dark pixel sets every side; right and bottom end one past the
    // last dark pixel, and with no ink the box stays inverted, with left greater than right.
    TRect box(INT32_MAX, INT32_MAX, -1, -1);
    GdiFlush();
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x) {
        TColor c = PixelAt(Bitmap, x, y);
        if ((c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80) {
          box.left = Min<LONG>(box.left, x);
          box.top = Min<LONG>(box.top, y);
          box.right = Max<LONG>(box.right, x + 1);
          box.bottom = Max<LONG>(box.bottom, y + 1);
        }
      }
    return box;
  }

  int SavedColumn = 17;
  TForm* Owner = nullptr;
  TAdvPopupMenu* Popup = nullptr;
  TCustomAdvMenuStyler* Styler = nullptr;
  TBitmap* Bitmap = nullptr;
};

// Makes an image list owned by Owner with a single W by H image at index 0, filled with Color, so
// any pixel of the drawn image reads as Color.
TCustomImageList* SolidImages(TComponent* Owner, int W, int H, TColor Color) {
  auto* list = new TImageList(Owner, W, H);
  TBitmap b(W, H, TPixelFormat::pf24bit);
  b.Canvas()->Brush()->SetColor(Color);
  b.Canvas()->FillRect(TRect(0, 0, W, H));
  list->Add(&b, nullptr);
  return list;
}

}  // namespace

// ---------------------------------------------------------------------------
// Where an item sits

TEST_F(ItemTest, ItemsKnowWhereTheySit) {
  // The bar starts with a hidden item, so the visibility checks must skip it: File is the first
  // visible item and Edit's visible index is 1.
  auto* bar = new TAdvMainMenu(Owner);
  TMenuItem* hidden = Add(L"Hidden", nullptr, bar);
  hidden->SetVisible(false);
  TMenuItem* file = Add(L"File", nullptr, bar);
  TMenuItem* edit = Add(L"Edit", nullptr, bar);
  TMenuItem* open = Add(L"Open", file);
  TMenuItem* recent = Add(L"Recent", file);
  TMenuItem* doc = Add(L"doc", recent);
  TMenuItem* copy = Add(L"Copy", edit);
  TMenuItem* top = Add(L"Top");
  TMenuItem* second = Add(L"Second");
  second->SetBreak(TMenuBreak::mbBreak);
  TMenuItem* third = Add(L"Third");
  // Expected placement per item: only the bar's File is Bar and Root, LaterColumn holds for popup
  // items from the break on, and Level counts submenu depth from 0, so doc under Recent under File
  // is 2.
  struct Row {
    TMenuItem* Item;
    bool Bar, Root, FirstLevel, FirstDropDown, LaterColumn;
    int Level;
  };
  const Row rows[] = {
      {file, true, true, false, false, false, 0},   {open, false, false, true, true, false, 1},
      {doc, false, false, false, false, false, 2},  {copy, false, false, true, false, false, 1},
      {top, false, false, true, false, false, 0},   {second, false, false, true, false, true, 0},
      {third, false, false, true, false, true, 0},
  };
  for (const Row& r : rows) {
    // Names the item in any failure of this row.
    SCOPED_TRACE(r.Item->Caption());
    EXPECT_EQ(IsMenuBarItem(r.Item), r.Bar);
    EXPECT_EQ(IsRootItem(r.Item), r.Root);
    EXPECT_EQ(IsFirstLevelItem(r.Item), r.FirstLevel);
    EXPECT_EQ(InFirstVisibleDropDown(r.Item), r.FirstDropDown);
    EXPECT_EQ(InLaterColumn(r.Item), r.LaterColumn);
    EXPECT_EQ(ItemLevel(r.Item), r.Level);
  }
  EXPECT_FALSE(InFirstVisibleDropDown(nullptr));
  EXPECT_EQ(FirstVisibleItem(bar->Items()), file);
  EXPECT_EQ(VisibleItemIndex(edit), 1);
  EXPECT_EQ(VisibleItemIndex(hidden), -1);
  EXPECT_TRUE(IsFirstVisibleItem(file));
  EXPECT_EQ(GetItemMenu(doc), bar);
  EXPECT_EQ(GetItemMenu(Popup->Items()), Popup);
  EXPECT_EQ(GetItemAdvMenu(top), static_cast<IAdvMenu*>(Popup));
  // A plain TPopupMenu is not an adv menu, so GetAdvMenu gives nullptr.
  EXPECT_EQ(GetAdvMenu(new TPopupMenu(Owner)), nullptr);

  // The side bar by where it is shown.
  TSideBar* side = bar->GetCurrentMenuStyler()->SideBar();
  // Until the side bar is made visible, no item shows it.
  EXPECT_FALSE(SideBarShown(open));
  side->SetVisible(true);
  struct Shown {
    TSideBarVisibleIn In;
    bool Open, Copy, Doc, File;
  };
  // Each VisibleIn widens where the side bar shows: the first drop-down alone (Open), then every
  // first-level drop-down (Copy too), then any depth (doc too); the bar item File shows it in
  // none.
  for (Shown s : {Shown{TSideBarVisibleIn::viFirstVisible, true, false, false, false},
                  Shown{TSideBarVisibleIn::viFirstLevel, true, true, false, false},
                  Shown{TSideBarVisibleIn::viAnyLevel, true, true, true, false}}) {
    side->SetVisibleIn(s.In);
    EXPECT_EQ(SideBarShown(open), s.Open);
    EXPECT_EQ(SideBarShown(copy), s.Copy);
    EXPECT_EQ(SideBarShown(doc), s.Doc);
    EXPECT_EQ(SideBarShown(file), s.File);
  }
  // A popup's top window never shows a first-visible side bar.
  Styler->SideBar()->SetVisible(true);
  EXPECT_FALSE(SideBarShown(top));
}

// ---------------------------------------------------------------------------
// Measuring

TEST_F(ItemTest, PlainSeparatorAndInvisibleItems) {
  TMenuItem* item = Add(L"Show the window");
  TSize text = TextSize(L"Show the window");
  TSize got = Measure(item);
  // The width is the caption's text width with 24, 15, 7 and 17 around it; 24 is the icon bar that
  // the painting tests also start the caption after.
  EXPECT_EQ(got.cx, 24 + 15 + text.cx + 7 + 17);
  EXPECT_EQ(got.cy, Max<int>(18, text.cy + 6));  // 19 - 3 + 2, made even
  TMenuItem* line = Add(L"-");
  // A separator measures -2 wide, and its height follows the separator width: 3 for width 1, 5 for
  // width 3.
  EXPECT_EQ(Measure(line), TSize(-2, 3));
  Styler->Separator()->SetWidth(3);
  EXPECT_EQ(Measure(line), TSize(-2, 5));
  Styler->Separator()->SetWidth(1);
  SetMenuPixelsPerInch(144);
  EXPECT_EQ(Measure(line), TSize(-2, 2));  // Round(3 / 1.5)
  SetMenuPixelsPerInch(96);
  item->SetVisible(false);
  // A hidden item measures 0 by 0 even with the 19-row proposal.
  EXPECT_EQ(Measure(item, false, 19), TSize(0, 0));
}

TEST_F(ItemTest, AnImageListSetsTheMinimumHeight) {
  // Any image list on the menu raises the minimum height from its image height, even for an item
  // with no image: 16-pixel images give 22, and 30-pixel images give 32 (30 + 2, already even).
  Popup->SetImages(SolidImages(Owner, 16, 16, 0x0000FF));
  TMenuItem* item = Add(L"Ab");
  TSize text = TextSize(L"Ab");
  TSize got = Measure(item);  // ImageIndex -1 still counts the list
  EXPECT_EQ(got.cy, Max<int>(22, text.cy + 6));  // 19 + 2 = 21, made even
  Popup->SetImages(SolidImages(Owner, 30, 30, 0x0000FF));
  EXPECT_EQ(Measure(item).cy, Max<int>(32, text.cy + 6));
}

TEST_F(ItemTest, ShortcutsWidenTheItem) {
  TMenuItem* item = Add(L"Save");
  item->SetShortCut(ShortCut('S', {TShiftStateItem::ssCtrl}));
  // The shortcut text is measured together with the caption, as one string.
  TSize withText = TextSize(L"Save" + ShortCutToText(item->ShortCut()));
  EXPECT_EQ(Measure(item).cx, 24 + 15 + withText.cx + 7 + 17);
  // The Windows-key flag: "Win+" is in the text and is added once more.
  item->SetShortCut(static_cast<TShortCut>(item->ShortCut() | scWin));
  TSize win = TextSize(L"SaveWin+Ctrl+S");
  EXPECT_EQ(Measure(item).cx, 24 + 15 + win.cx + 7 + Canvas()->TextWidth(L"Win+") + 17);
}

// b starts a new column with mbBarBreak; the side bar's size plus its splitter, 30 + 2 = 32,
// widens only the first column's items.
TEST_F(ItemTest, SideBarWidensOnlyTheFirstColumn) {
  TMenuItem* a = Add(L"Alpha");
  TMenuItem* b = Add(L"Alpha");
  b->SetBreak(TMenuBreak::mbBarBreak);
  Styler->SideBar()->SetSize(30);
  Styler->SideBar()->SetSplitterWidth(2);
  int plain = Measure(a).cx;
  EXPECT_EQ(Measure(a, true).cx, plain + 32);
  EXPECT_EQ(Measure(b, true).cx, plain);
}

TEST_F(ItemTest, NotesAddLinesAndMayWidenTheItem) {
  // The literal is a backslash and an n, not a newline; that pair splits the caption from each
  // note.
  TMenuItem* item = Add(L"Open\\nOpens a file from the disk, one of many");
  TSize caption = TextSize(L"Open");
  TFont* notes = Styler->NotesFont();
  Canvas()->Font()->Assign(notes);
  int line = Canvas()->TextHeight(L"gh");
  int widest = Canvas()->TextWidth(L"Opens a file from the disk, one of many");
  TSize got = Measure(item);
  // The width is the larger of the caption row and the widest note plus 17 + 24 + 8; the height
  // adds one notes line, the TextHeight of "gh" in the notes font.
  EXPECT_EQ(got.cx, Max<LONG>(24 + 15 + caption.cx + 7 + 17, widest + 17 + 24 + 8));
  EXPECT_EQ(got.cy, Max<LONG>(18, caption.cy + 6 + line));
  // With notes off, the whole caption, backslash-n and all, is measured as one line.
  Popup->SetShowNotes(false);
  TSize whole = TextSize(item->Caption());
  EXPECT_EQ(Measure(item), TSize(24 + 15 + whole.cx + 7 + 17, Max<int>(18, whole.cy + 6)));
}

TEST_F(ItemTest, OwnFontsAreScaledAndUsed) {
  TMenuItem* item = Add(L"Wide letters");
  // A styler that does not use the system font measures with its own Font, so the width follows
  // the size-20 text.
  Styler->SetUseSystemFont(false);
  Styler->Font()->SetSize(20);
  Canvas()->Font()->Assign(Styler->Font());
  TSize big = TextSize(L"Wide letters");
  EXPECT_EQ(Measure(item).cx, 24 + 15 + big.cx + 7 + 17);
}

// A bar item measures to its text width alone, since the -7 and +7 cancel, and to at least the
// system's menu bar height from SPI_GETNONCLIENTMETRICS.
TEST_F(ItemTest, BarItemsTakeTheSystemBarHeight) {
  auto* bar = new TAdvMainMenu(Owner);
  TMenuItem* file = Add(L"File", nullptr, bar);
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
  TSize text = TextSize(L"File");
  TSize got = Measure(file);
  EXPECT_EQ(got.cx, text.cx);  // -7 + text + 7
  EXPECT_EQ(got.cy, Max<int>(ncm.iMenuHeight, text.cy + 6));
}

TEST(ShortCutMenuText, PlatformAndKeyboardLayoutNames) {
  TShortCut ctrlF5 = ShortCut(VK_F5, {TShiftStateItem::ssCtrl});
  // Without the layout's names ShortCutToMenuText is plain ShortCutToText.
  EXPECT_EQ(ShortCutToMenuText(ctrlF5, false), ShortCutToText(ctrlF5));
  // The layout's own key names, capitalised ("CTRL" reads "Ctrl").
  String ctrl = CapitalizeKeyName(GetKeyDisplayName(VK_CONTROL));
  String shift = CapitalizeKeyName(GetKeyDisplayName(VK_SHIFT));
  String alt = CapitalizeKeyName(GetKeyDisplayName(VK_MENU));
  ASSERT_FALSE(ctrl.empty());
  EXPECT_EQ(ShortCutToMenuText(ctrlF5, true), ctrl + L"+F5");
  // The Win+ prefix appears only without the layout's names; with them the flag adds nothing.
  EXPECT_EQ(ShortCutToMenuText(static_cast<TShortCut>(ctrlF5 | scWin), false), L"Win+" + ShortCutToText(ctrlF5));
  EXPECT_EQ(ShortCutToMenuText(static_cast<TShortCut>(ctrlF5 | scWin), true), ctrl + L"+F5");
  TShortCut all = ShortCut(VK_F24, {TShiftStateItem::ssCtrl, TShiftStateItem::ssShift, TShiftStateItem::ssAlt});
  // With the layout's names the modifiers come as Alt, Ctrl, Shift.
  EXPECT_EQ(ShortCutToMenuText(all, true), alt + L"+" + ctrl + L"+" + shift + L"+F24");
  EXPECT_EQ(CapitalizeKeyName(L"CTRL"), L"Ctrl");
  EXPECT_EQ(CapitalizeKeyName(L"ABC (DEF)"), L"Abc (Def)");
  // A name in capitals gets each word capitalised, while "nUM LOCK", not all capitals, comes out
  // all lower case; an empty name stays empty.
  EXPECT_EQ(CapitalizeKeyName(L"nUM LOCK"), L"num lock");
  EXPECT_EQ(CapitalizeKeyName(L""), L"");
  EXPECT_EQ(ShortCutToMenuText(ShortCut('Q', {}), true), CapitalizeKeyName(GetKeyDisplayName('Q')));
}

// ---------------------------------------------------------------------------
// Painting

TEST_F(ItemTest, SeparatorIsALineRightOfTheIconBar) {
  // The line is a single row at y 4, the middle of the 9-row item, from x 26 up to 97; every other
  // pixel stays white.
  TMenuItem* line = Add(L"-");
  Bitmap->SetSize(100, 9);
  Clear();
  PaintMenuItemContent(Popup, line, Canvas(), {}, TRect(0, 0, 100, 9));
  TColor c = Styler->Separator()->Color();
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 9; ++y) EXPECT_EQ(At(x, y), (y == 4 && x >= 26 && x < 98) ? c : kWhite) << x << "," << y;
}

TEST_F(ItemTest, CheckedItemsShowTheirCellAndGlyph) {
  Popup->SetImages(SolidImages(Owner, 16, 16, 0x00FF00));
  TMenuItem* item = Add(L"On top");
  item->SetChecked(true);
  // R (0, 0, 100, 22): the icon square is (2, 1, 22, 21), the glyph at (4, 3).
  const TRect r(0, 0, 100, 22);
  struct Case {
    const char* Name;
    bool Radio;
    TOwnerDrawState State;
    TColor Fill, Border;
    bool Filled;
  };
  TIconBar* ib = Styler->IconBar();
  TSelectedItem* si = Styler->SelectedItem();
  si->SetCheckColor(0, 0x0000C0);
  si->SetRadioColor(0, 0x00C000);
  ib->SetRadioColor(0, 0xC00000);
  ib->SetRadioBorder(0x404040);
  // Unselected items take their fill and border from the icon bar and selected ones from the
  // selected-item colours, with radio items using their own pair; a disabled check keeps its
  // border but gets no fill.
  const Case cases[] = {
      {"check", false, {}, ib->CheckColor(), ib->CheckBorder(), true},
      {"radio", true, {}, 0xC00000, 0x404040, true},
      {"selected check", false, {OD::odSelected}, 0x0000C0, si->CheckBorder(), true},
      {"selected radio", true, {OD::odSelected}, 0x00C000, si->RadioBorder(), true},
      {"disabled check", false, {OD::odDisabled}, kWhite, ib->CheckBorder(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    item->SetRadioItem(c.Radio);
    Bitmap->SetSize(100, 22);
    Clear();
    PaintMenuItemBody(Popup, item, Canvas(), c.State, r);
    // The left edge x 2, the right edge x 21 and the top row y 1 of the square (2, 1, 22, 21)
    // carry the border.
    EXPECT_EQ(At(2, 10), c.Border);
    EXPECT_EQ(At(21, 10), c.Border);
    EXPECT_EQ(At(12, 1), c.Border);
    EXPECT_EQ(At(4, 4), c.Fill);  // inside, beside the glyph
    if (c.Radio) {
      EXPECT_EQ(At(4 + 6, 3 + 5), 0x000000);  // the dot, in the button-text colour
      EXPECT_EQ(At(4 + 5, 3 + 5), c.Fill);
    } else {
      EXPECT_EQ(At(4 + 11, 3 + 4), 0x000000);  // the tip of the check mark
      EXPECT_EQ(At(4 + 6, 3 + 11), 0x000000);
      EXPECT_EQ(At(4 + 3, 3 + 7), c.Fill);
    }
    // A selected item also gets the selected border along its top row.
    if (c.State.Contains(OD::odSelected)) { EXPECT_EQ(At(50, 0), si->BorderColor()); }
  }
}

// With no mirror, the selection is a vertical gradient from colour 0 at the top to colour 1 at the
// bottom; once mirror colours are set, the lower half from row 10 is the mirror's flat green and
// the gradient runs over the upper 10 rows only.
TEST_F(ItemTest, SelectedItemsFillWithOrWithoutAMirror) {
  TMenuItem* item = Add(L"x");
  TSelectedItem* si = Styler->SelectedItem();
  si->SetColor(0, 0x000000);
  si->SetColor(1, 0x0000FF);  // red 0 to 255 from the top
  // clNone drops the border, so row 0 at x 90 shows the fill rather than a border line.
  si->SetBorderColor(clNone);
  const TRect r(0, 0, 100, 20);
  Bitmap->SetSize(100, 20);
  Clear();
  PaintMenuItemBody(Popup, item, Canvas(), {OD::odSelected}, r);
  EXPECT_EQ(At(90, 0), 0x000000);
  EXPECT_EQ(At(90, 10), 127);  // 255 x 10 div 20
  // Row 19 gives 255 x 19 div 20 = 242.
  EXPECT_EQ(At(90, 19), 242);
  si->SetColorMirror(0x00FF00);
  si->SetColorMirrorTo(0x00FF00);
  Clear();
  PaintMenuItemBody(Popup, item, Canvas(), {OD::odSelected}, r);
  // Row 9 of those 10 rows gives 255 x 9 div 10 = 229.
  EXPECT_EQ(At(90, 9), 229);  // the upper half runs over 10 rows
  EXPECT_EQ(At(90, 10), 0x00FF00);
  EXPECT_EQ(At(90, 19), 0x00FF00);
}

TEST_F(ItemTest, ShortcutEndsTenPixelsBeforeTheRightEdge) {
  TMenuItem* item = Add(L"Exit");
  item->SetShortCut(ShortCut('X', {TShiftStateItem::ssAlt}));
  Bitmap->SetSize(160, 20);
  Clear();
  PaintMenuItemBody(Popup, item, Canvas(), {}, TRect(0, 0, 160, 20));
  // The search starts at x 90, right of the short caption, so it finds the shortcut's ink alone;
  // that ink must end within x 147 to 150 of the 160-pixel item.
  TRect right = InkBox(TRect(90, 0, 160, 20));
  EXPECT_LE(right.right, 150);
  EXPECT_GE(right.right, 147);
  // The caption starts after the icon bar and 8 pixels more.
  TRect left = InkBox(TRect(0, 0, 60, 20));
  EXPECT_GE(left.left, 24 + 8);
  EXPECT_LE(left.left, 24 + 8 + 2);
  // Centred in the item.
  EXPECT_NEAR((left.top + left.bottom) / 2.0, 10, 2.0);
}

TEST_F(ItemTest, NotesLinesFollowTheCaptionByTheirLineHeight) {
  TMenuItem* item = Add(L"Open\\nfirst note\\nsecond note");
  Styler->NotesFont()->SetColor(0x000000);
  Bitmap->SetSize(200, 60);
  Clear();
  PaintMenuItemBody(Popup, item, Canvas(), {}, TRect(0, 0, 200, 60));
  Canvas()->Font()->Assign(Screen->MenuFont());
  int captionLine = Canvas()->TextHeight(L"gh");
  Canvas()->Font()->Assign(Styler->NotesFont());
  int noteLine = Canvas()->TextHeight(L"gh");
  // Three bands of text: the caption from the top, then one line each.
  std::vector<int> rows;
  // Ink per row, from x 32, past the icon bar and the 8-pixel gap before the caption.
  for (int y = 0; y < 60; ++y) rows.push_back(Ink(TRect(32, y, 200, y + 1)));
  // Gives the first row in [from, to) with ink, or -1 if there is none.
  auto firstInk = [&](int from, int to) {
    for (int y = from; y < to; ++y)
      if (rows[static_cast<size_t>(y)] > 0) return y;
    return -1;
  };
  int caption = firstInk(0, captionLine);
  int first = firstInk(captionLine, captionLine + noteLine);
  int second = firstInk(captionLine + noteLine, captionLine + 2 * noteLine);
  EXPECT_GE(caption, 0);
  EXPECT_LT(caption, 6);
  EXPECT_GE(first, captionLine);
  EXPECT_GE(second, captionLine + noteLine);
  // No ink may come after the two notes lines and two rows of slack.
  EXPECT_EQ(firstInk(captionLine + 2 * noteLine + 2, 60), -1);
}

TEST_F(ItemTest, DisabledTextIsGrey) {
  TMenuItem* item = Add(L"WWWW");
  item->SetEnabled(false);
  Bitmap->SetSize(120, 20);
  Clear();
  PaintMenuItemBody(Popup, item, Canvas(), {}, TRect(0, 0, 120, 20));
  TColor grey = ColorToRGB(clGrayText);
  // A disabled caption is drawn in clGrayText, so more than 10 pixels of that colour must appear
  // right of the icon bar.
  EXPECT_GT(CountPixels(Bitmap, TRect(30, 0, 120, 20), grey), 10);
}

TEST_F(ItemTest, SmoothedCaptionIsDrawnOnceAndCentred) {
  TMenuItem* item = Add(L"Smooth");
  Styler->SetAntiAlias(TAntiAlias::aaAntiAlias);
  Bitmap->SetSize(120, 30);
  Clear();
  PaintMenuItemBody(Popup, item, Canvas(), {}, TRect(0, 0, 120, 30));
  TRect box = InkBox(TRect(0, 0, 120, 30));
  ASSERT_LT(box.left, box.right);
  // With antialiasing the caption still gives one box of ink, centred on row 15 within 3 rows and
  // starting no further left than one pixel before the usual caption start.
  EXPECT_NEAR((box.top + box.bottom) / 2.0, 15, 3.0);
  EXPECT_GE(box.left, 24 + 8 - 1);
}

TEST_F(ItemTest, HiddenAcceleratorsWithoutKeyboardCues) {
  // Only where the platform's text drawing can hide them.
  int plain[2];
  // Draws "&Mm" with and without DT_HIDEPREFIX; equal ink means the platform draws the underline
  // either way, and the test is skipped.
  for (UINT hide : {0u, static_cast<UINT>(DT_HIDEPREFIX)}) {
    Bitmap->SetSize(60, 20);
    Clear();
    TRect r(0, 0, 60, 20);
    Canvas()->TextRect(r, L"&Mm", DT_SINGLELINE | hide);
    plain[hide ? 1 : 0] = Ink(TRect(0, 0, 60, 20));
  }
  if (plain[0] == plain[1]) GTEST_SKIP() << "the platform's DrawText ignores DT_HIDEPREFIX (wine)";
  TMenuItem* item = Add(L"&Mm");
  BOOL saved = TRUE;
  // The keyboard-cues setting is global to the user, so it is saved here and put back after both
  // paints.
  SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &saved, 0);
  int ink[2];
  for (BOOL cues : {TRUE, FALSE}) {
    // SPI_SETKEYBOARDCUES takes its value in the pointer argument itself, hence the casts.
    SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<PVOID>(static_cast<intptr_t>(cues)), 0);
    Bitmap->SetSize(120, 20);
    Clear();
    PaintMenuItemBody(Popup, item, Canvas(), {}, TRect(0, 0, 120, 20));
    ink[cues ? 0 : 1] = Ink(TRect(30, 0, 120, 20));

  }
  SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<PVOID>(static_cast<intptr_t>(saved)), 0);
  EXPECT_GT(ink[0], ink[1]);  // the underline under "M"
}

// When ActionImages is aiLarge, the item's image comes from the action manager's large list even
// though the menu has no Images.
TEST_F(ItemTest, LargeActionImagesNeedNoMenuImages) {
  auto* manager = new TActionManager(Owner);
  TCustomImageList* large = SolidImages(Owner, 24, 24, 0x0000FF);
  manager->SetLargeImages(large);
  auto* action = new TAction(Owner);
  action->SetActionList(manager);
  action->SetImageIndex(0);
  action->SetCaption(L"Big");
  TMenuItem* item = Add(L"");
  item->SetAction(action);
  Popup->SetActionImages(TActionImage::aiLarge);
  ASSERT_EQ(Popup->Images(), nullptr);
  Bitmap->SetSize(120, 30);
  Clear();
  PaintMenuItemBody(Popup, item, Canvas(), {}, TRect(0, 0, 120, 30));
  // The large image, centred in the icon square (0, 1, 24, 29) -> (0, 3).
  EXPECT_EQ(At(10, 10), 0x0000FF);
  // With normal images and no list anywhere nothing is drawn.
  Popup->SetActionImages(TActionImage::aiNormal);
  Clear();
  PaintMenuItemBody(Popup, item, Canvas(), {}, TRect(0, 0, 120, 30));
  // With aiNormal and no images on the menu or the action's list, the icon square stays white.
  EXPECT_EQ(At(10, 10), kWhite);
}

// A disabled item of an action whose list has no disabled images falls
// back to the menu's DisabledImages and draws them greyed; an item without
// an action draws them as they are.
TEST_F(ItemTest, DisabledActionItemsGreyTheMenusDisabledImages) {
  Popup->SetDisabledImages(SolidImages(Owner, 16, 16, 0x0000FF));
  TCustomImageList* own = SolidImages(Owner, 16, 16, 0xFF0000);
  Popup->SetImages(own);
  auto* plainList = new TActionList(Owner);
  plainList->SetImages(own);
  auto* manager = new TActionManager(Owner);
  manager->SetImages(own);
  struct Case {
    const char* Name;
    TCustomActionList* List;  // nullptr: an item without an action
    bool Grey;
  } cases[] = {{"action list", plainList, true}, {"action manager", manager, true}, {"no action", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMenuItem* item = Add(L"Send");
    item->SetImageIndex(0);
    if (c.List) {
      auto* action = new TAction(Owner);
      action->SetActionList(c.List);
      action->SetCaption(L"Send");
      action->SetImageIndex(0);
      action->SetEnabled(false);
      item->SetAction(action);
    } else {
      item->SetEnabled(false);
    }
    ASSERT_FALSE(item->Enabled());
    Bitmap->SetSize(120, 24);
    Clear();
    PaintMenuItemBody(Popup, item, Canvas(), {OD::odDisabled}, TRect(0, 0, 120, 24));
    // The icon square (0, 1, 24, 23) holds the 16 x 16 image at (4, 4).
    TColor glyph = At(12, 12);
    if (c.Grey) {
      // A grey has equal red, green and blue, and here it must be neither the source colour nor
      // white.
      EXPECT_NE(glyph, 0x0000FF);
      EXPECT_EQ(glyph & 0xFF, (glyph >> 8) & 0xFF);  // a grey
      EXPECT_EQ(glyph & 0xFF, (glyph >> 16) & 0xFF);
      EXPECT_NE(glyph, kWhite);
    } else {
      EXPECT_EQ(glyph, 0x0000FF);
    }
  }
}

// A DisabledImages list of another form freed before the menu: the menu
// names it no more and draws its disabled item from its own images.
TEST_F(ItemTest, DisabledImagesFreedFirstAreForgotten) {
  auto* other = new TForm(nullptr);
  auto* disabled = new TFreedKept<TImageList>(other, 16, 16);
  {
    TBitmap red(16, 16, TPixelFormat::pf24bit);
    red.Canvas()->Brush()->SetColor(0x0000FF);
    red.Canvas()->FillRect(TRect(0, 0, 16, 16));
    disabled->Add(&red, nullptr);
  }
  Popup->SetImages(SolidImages(Owner, 16, 16, 0xFF0000));
  // The DisabledImages list belongs to another form, so the menu must notice when that form frees
  // it.
  Popup->SetDisabledImages(disabled);
  TMenuItem* item = Add(L"Send");
  item->SetImageIndex(0);
  item->SetEnabled(false);
  Bitmap->SetSize(120, 24);
  auto paint = [&] {
    Clear();
    PaintMenuItemBody(Popup, item, Canvas(), {OD::odDisabled}, TRect(0, 0, 120, 24));
    return At(12, 12);
  };
  // While the list lives, the disabled item draws the list's colour.
  EXPECT_EQ(paint(), 0x0000FF);
  TFaultWatch faults;
  // Freeing the other form frees the list; the menu drops it and no longer draws the list's
  // colour.
  other->Free();
  EXPECT_EQ(Popup->DisabledImages(), nullptr);
  EXPECT_NE(paint(), 0x0000FF);
  EXPECT_EQ(faults.Faults(), 0);
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
  // A list that was the Images too stays watched when the Images change.
  auto* third = new TForm(nullptr);
  TCustomImageList* both = SolidImages(third, 16, 16, 0x00FF00);
  Popup->SetImages(both);
  Popup->SetDisabledImages(both);
  // The list is both Images and DisabledImages; replacing Images must not stop the menu from
  // noticing when the list's form frees it.
  Popup->SetImages(SolidImages(Owner, 16, 16, 0xFF0000));
  third->Free();
  EXPECT_EQ(Popup->DisabledImages(), nullptr);
}

// A selected bar item is framed in the root's selected border and filled with its selected colour,
// and its bottom row is left in the background colour except at the right corner, opening it
// towards the drop-down; hot-light uses the hover colours with a closed bottom.
TEST_F(ItemTest, BarItemsUseTheRootColours) {
  auto* bar = new TAdvMainMenu(Owner);
  TMenuItem* file = Add(L"File", nullptr, bar);
  Add(L"Open", file);
  file->Handle();  // the sub-menu exists
  TRootItem* root = bar->GetCurrentMenuStyler()->RootItem();
  root->SetSelectedColor(0, 0x0000FF);
  root->SetSelectedColor(1, 0x0000FF);
  root->SetSelectedBorderColor(0x000080);
  root->SetHoverColor(0, 0x00FF00);
  root->SetHoverColor(1, 0x00FF00);
  root->SetHoverBorderColor(0x008000);
  TColor back = bar->GetCurrentMenuStyler()->Background()->Color();
  Bitmap->SetSize(60, 20);
  Clear();
  Canvas()->Font()->Assign(Screen->MenuFont());
  PaintMenuItemBody(bar, file, Canvas(), {OD::odSelected}, TRect(0, 0, 60, 20));
  EXPECT_EQ(At(0, 5), 0x000080);
  EXPECT_EQ(At(3, 5), 0x0000FF);
  EXPECT_EQ(At(10, 19), back);  // open towards its drop-down
  EXPECT_EQ(At(59, 19), 0x000080);
  Clear();
  PaintMenuItemBody(bar, file, Canvas(), {OD::odHotLight}, TRect(0, 0, 60, 20));
  EXPECT_EQ(At(0, 5), 0x008000);
  EXPECT_EQ(At(3, 5), 0x00FF00);
  EXPECT_EQ(At(10, 19), 0x008000);
  // The caption is centred across the item.
  TRect text = InkBox(TRect(1, 1, 59, 19));
  int width = Canvas()->TextWidth(L"File");
  // The caption's ink must lie within the centred text width, with one pixel of slack on the
  // right.
  EXPECT_GE(text.left, (60 - width) / 2);
  EXPECT_LE(text.right, (60 + width) / 2 + 1);
}

// A main menu's AdvancedDrawItem draws nothing while any BeginUpdate is open, however deep, and
// draws the caption once every begin is matched by an EndUpdate.
TEST_F(ItemTest, AMainMenuPaintsNothingInsideAnUpdate) {
  auto* bar = new TAdvMainMenu(Owner);
  TMenuItem* file = Add(L"File", nullptr, bar);
  TMenuItem* open = Add(L"Open", file);
  Bitmap->SetSize(100, 20);
  struct Case {
    int Begins;
    bool Paints;
  } cases[] = {{1, false}, {2, false}, {0, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Begins);
    for (int i = 0; i < k.Begins; ++i) bar->BeginUpdate();
    Clear();
    TAdvMainMenu::AdvancedDrawItem(bar, open, Canvas(), TRect(0, 0, 100, 20), {});
    if (k.Paints)
      EXPECT_GT(Ink(TRect(0, 0, 100, 20)), 0);  // the caption
    else
      EXPECT_EQ(Ink(TRect(0, 0, 100, 20)), 0);
    // Each begin is matched so the next case starts outside any update.
    for (int i = 0; i < k.Begins; ++i) bar->EndUpdate();
  }
}
