/*
 * Tests the markup helpers shared by the labels and two label controls, the reflection label and
 * the HTML label. Free tests cover how markup lines join, updates of a string list whose change
 * handler frees it, and which link schemes reach the shell. The Labels fixture builds a fresh 400
 * by 300 form for each test. It also provides painting to a bitmap, a scan for rows that hold ink,
 * and an off-screen layout measure. Reflection and Html derive from Labels and each place one
 * label on the form in SetUp. The tests then drive properties, window messages and hints, and read
 * the outcome from painted pixels, recorded callbacks or the label's own accessors.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/FileStreams.h"
#include "base/Hints.h"
#include "base/Shell.h"
#include "base/StdCtrls.h"
#include "tests/controls/buttons/ButtonTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "ui/controls/labels/AdvReflectionLabel.h"
#include "ui/controls/labels/HTMLabel.h"
#include "ui/controls/labels/LabelMarkup.h"
#include "ui/draw/GdiPlus.h"
#include "ui/draw/HtmlRender.h"

namespace {

// Records what the shell would open.
struct ShellRecorder {
  // Files handed to the hook, in call order; tests compare its size with the number of links that
  // are allowed to open.
  std::vector<String> Opened;
  ShellRecorder() {
    // Every call must be an open with a normal window. The returned 33 is above 32, which
    // ShellExecute callers read as success, so the caller takes the link as opened.
    SetShellExecuteHook([this](HWND, const String& verb, const String& file, const String&, const String&, int show) {
      EXPECT_EQ(verb, L"open");
      EXPECT_EQ(show, SW_SHOWNORMAL);
      Opened.push_back(file);
      return INT_PTR(33);
    });
  }
  // The hook's lambda captures this, so it must be removed before the recorder goes away;
  // otherwise a later shell call would write into a destroyed vector.
  ~ShellRecorder() { SetShellExecuteHook(nullptr); }
};

// Lines join with one blank, except where one line ends with a tag and the next starts with one:
// then they abut. A tag on only one side still gets the blank, a single line passes through
// unchanged, and an empty list gives an empty string.
TEST(LabelMarkup, LinesJoinWithABlankExceptBetweenTags) {
  struct Case {
    std::vector<String> Lines;
    String Want;
  } cases[] = {
      {{L"Hello", L"world"}, L"Hello world"},
      {{L"<b>Hello</b>", L"<i>world</i>"}, L"<b>Hello</b><i>world</i>"},
      {{L"<b>Hello</b>", L"world"}, L"<b>Hello</b> world"},
      {{L"Hello", L"<i>world</i>"}, L"Hello <i>world</i>"},
      {{L"one"}, L"one"},
      {{}, L""},
  };
  for (const Case& c : cases) {
    TStringList l;
    for (const String& s : c.Lines) l.Add(s);
    EXPECT_EQ(JoinMarkupLines(&l), c.Want);
  }
}

// The joined lines go into the target in one update: a handler of the
// update's start notice that frees the target ends it there, and one of
// its end is its last act.
TEST(LabelMarkup, JoiningIntoAListThatItsNoticeFreesTouchesNothingOfItAfter) {
  TStringList lines;
  lines.Add(L"<b>Hello</b>");
  lines.Add(L"world");
  // Runs once with the freeing handler on the start notice (OnChanging) and once on the end notice
  // (OnChange), so both points where the target can vanish are covered.
  for (bool start : {true, false}) {
    SCOPED_TRACE(start ? "OnChanging" : "OnChange");
    // The kept wrapper is what the counters below watch: one object must have been freed and
    // nothing may touch it after its Free. ReleaseFreedKept resets the counters for the next
    // round.
    auto* kept = new TFreedKept<TStringList>();
    TStringList* target = kept;
    target->Add(L"old");
    if (start)
      target->OnChanging = [target](TObject*) { target->Free(); };
    else
      target->OnChange = [target](TObject*) { target->Free(); };
    SetJoinedMarkup(target, &lines);
    EXPECT_EQ(FreedKeptCount(), 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    ReleaseFreedKept();
  }
}

// Only http, https and mailto reach the shell, and the scheme matches without regard to case (HTTP
// passes). File, javascript and bare words return false and are not recorded, so three of the six
// calls open.
TEST(LabelMarkup, OnlyWebAndMailLinksGoToTheShell) {
  ShellRecorder shell;
  EXPECT_TRUE(OpenLinkAnchor(L"https://example.org/a"));
  EXPECT_TRUE(OpenLinkAnchor(L"HTTP://example.org/"));
  EXPECT_TRUE(OpenLinkAnchor(L"mailto:someone@example.org"));
  EXPECT_FALSE(OpenLinkAnchor(L"file://c:/windows/system32/cmd.exe"));
  EXPECT_FALSE(OpenLinkAnchor(L"javascript://alert"));
  EXPECT_FALSE(OpenLinkAnchor(L"update"));
  EXPECT_EQ(shell.Opened.size(), 3u);
}

// Labels are created with the form as their owner and are never freed by the tests themselves;
// TearDown frees only the form.
struct Labels : ::testing::Test {
  TForm* Form = nullptr;
  void SetUp() override { Form = MakeTestForm(400, 300); }
  void TearDown() override { Form->Free(); }
  // Painting the whole form also makes each label lay itself out. Later tests call this before
  // reading computed values such as the reflection picture, XStart or the cache.
  std::unique_ptr<TBitmap> Shot() { return std::unique_ptr<TBitmap>(PaintToBitmap(Form)); }
  // The first and last row of the rectangle that hold a pixel far from white.
  std::pair<int, int> InkRows(TBitmap* b, const TRect& r) {
    // Each row is scanned left to right and left at its first pixel farther than 80 from white, so
    // a row with ink costs only up to that pixel. Both values stay -1 when the rectangle holds no
    // ink.
    int top = -1, bottom = -1;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (Distance(PixelAt(b, x, y), clWhite) > 80) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
    return {top, bottom};
  }
  // Height of markup laid out like the label does, in its font.
  THtmlRenderResult Measure(TFont* font, const String& html, int width) {
    TBitmap b(1, 1);
    b.Canvas()->Font()->Assign(font);
    THtmlRenderParams p;
    p.Canvas = b.Canvas();
    p.HTML = html;
    p.R = TRect(0, 0, width, 4096);
    p.CheckOnly = true;
    p.ShadowOffset = 2;
    THtmlRenderResult r;
    RenderHtml(p, r);
    return r;
  }
  // Packs client coordinates into the lParam of a mouse message.
  static LPARAM Pt(int x, int y) { return MAKELPARAM(x, y); }
};

// ---------------------------------------------------------------------------
// The reflection label

struct Reflection : Labels {
  TAdvReflectionLabel* L = nullptr;
  void SetUp() override {
    Labels::SetUp();
    L = new TAdvReflectionLabel(Form);
    L->SetParent(Form);
    // The default width of 185 but 60 rows high instead of the default 40, leaving room under the
    // text for the reflection.
    L->SetBounds(20, 20, 185, 60);
    TStringList t;
    t.Add(L"<font color=\"#0000FF\">In BOX</font>");
    L->HTMLText()->Assign(&t);
  }
};

// A new label's defaults. Version is read-only: SetVersion leaves it unchanged.
TEST_F(Reflection, Defaults) {
  auto* l = new TAdvReflectionLabel(Form);
  EXPECT_EQ(l->Width(), 185);
  EXPECT_EQ(l->Height(), 40);
  EXPECT_EQ(l->Font()->Size(), 12);
  EXPECT_TRUE(l->Font()->Style().Contains(TFontStyle::fsBold));
  EXPECT_TRUE(l->Transparent());
  EXPECT_EQ(l->ReflectionOpacityStart(), 128);
  EXPECT_EQ(l->ReflectionOpacityEnd(), 0);
  EXPECT_EQ(l->ReflectionSize(), 20);
  EXPECT_EQ(l->ReflectionAxis(), -7);
  EXPECT_EQ(l->Version(), L"1.5.1.1");
  l->SetVersion(L"x");
  EXPECT_EQ(l->Version(), L"1.5.1.1");
}

// Each case lists rows of the reflection picture and the alpha they must hold. Alpha runs from
// Start at row 0 toward End across Size rows, rounding halves to even, and rows at or past Size
// are 0. With 128 to 0 over 20 rows, row 10 is 64 and row 19 is 128/20 = 6.4, so 6. With 0 to 255
// over 10, row 9 is 229.5, so 230.
TEST_F(Reflection, RowAlphasFadeWithHalvesToEven) {
  struct Case {
    int Start, End, Size;
    std::vector<std::pair<int, int>> RowAlpha;
  } cases[] = {
      {128, 0, 20, {{0, 128}, {10, 64}, {19, 6}, {20, 0}}},
      {100, 0, 20, {{0, 100}, {19, 5}, {20, 0}}},
      {0, 255, 10, {{0, 0}, {5, 128}, {9, 230}, {10, 0}}},  // 127.5 to the even 128
      {128, 0, 0, {{0, 0}, {1, 0}}},
  };
  L->Font()->SetSize(24);  // more rows of text than the fade
  for (const Case& c : cases) {
    L->SetReflectionOpacityStart(c.Start);
    L->SetReflectionOpacityEnd(c.End);
    L->SetReflectionSize(c.Size);
    // Painting builds the picture that is then sampled at column 2.
    Shot();
    TGPBitmap* pic = L->ReflectionPicture();
    ASSERT_NE(pic, nullptr);
    for (auto [row, alpha] : c.RowAlpha) {
      ARGB px = 0;
      pic->GetPixel(2, row, px);
      EXPECT_EQ(ArgbAlpha(px), alpha) << "start " << c.Start << " row " << row;
    }
  }
}

// Values outside 0..255 are dropped, and the defaults 128 and 0 stay in place.
TEST_F(Reflection, OpacityOutsideTheByteIsIgnored) {
  L->SetReflectionOpacityStart(300);
  EXPECT_EQ(L->ReflectionOpacityStart(), 128);
  L->SetReflectionOpacityEnd(-1);
  EXPECT_EQ(L->ReflectionOpacityEnd(), 0);
}

// Full opacity at both ends, a 100-row fade and axis 0 make the reflection as dark as the text and
// place it right at the text's foot. Ink must start below the text's height and within one text
// height of it.
TEST_F(Reflection, ReflectionMirrorsTheTextBelowIt) {
  L->SetReflectionOpacityStart(255);
  L->SetReflectionOpacityEnd(255);
  L->SetReflectionSize(100);
  L->SetReflectionAxis(0);
  std::unique_ptr<TBitmap> s = Shot();
  TRect area(20, 20, 205, 80);
  auto [top, bottom] = InkRows(s.get(), area);
  ASSERT_GE(top, 20);
  TSize size = L->HTMLSize();
  // Ink below the text: the reflection, as wide as the text.
  auto [rtop, rbottom] = InkRows(s.get(), TRect(20, 20 + size.cy, 205, 80));
  EXPECT_GE(rtop, 20 + size.cy);
  EXPECT_LT(rtop - (20 + size.cy), size.cy);
}

// XStart follows the paragraph alignment: centred gives (185 - text width) / 2 and right gives 185
// - text width. For text 85 wide, that is 50 and 100.
TEST_F(Reflection, CentredParagraphReflectsTheCentredArea) {
  TStringList t;
  t.Add(L"<p align = \"center\">Out BOX</p>");
  L->SetHTMLText(&t);
  Shot();
  TSize size = L->HTMLSize();
  EXPECT_EQ(L->XStart(), (185 - size.cx) / 2);
  t.Clear();
  t.Add(L"<p align=\"right\">Out BOX</p>");
  L->SetHTMLText(&t);
  Shot();
  EXPECT_EQ(L->XStart(), 185 - L->HTMLSize().cx);
}

// SetHTMLText stores the given lines as one line, joined by the JoinMarkupLines rule.
TEST_F(Reflection, AssignedLinesKeepABlankBetweenWords) {
  TStringList t;
  t.Add(L"Hello");
  t.Add(L"world");
  L->SetHTMLText(&t);
  ASSERT_EQ(L->HTMLText()->Count(), 1);
  EXPECT_EQ(L->HTMLText()->Strings(0), L"Hello world");
  // Lines loaded with the window stay separate and join the same way.
  L->HTMLText()->Clear();
  L->HTMLText()->Add(L"Hello");
  L->HTMLText()->Add(L"world");
  // Lines added straight to the list are not joined there, but GetMarkup and Text both return
  // their joined form.
  EXPECT_EQ(L->GetMarkup(), L"Hello world");
  EXPECT_EQ(L->Text(), L"Hello world");
}

// Saving needs the reflection picture, and only painting creates it. The first save therefore
// fails and must leave no file behind.
TEST_F(Reflection, SaveToFileWritesWhatItShowsAndReportsFailure) {
  wchar_t tmp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, tmp);
  String dir = tmp;
  String file = IncludeTrailingPathDelimiter(dir) + L"reflection_test.png";
  // Removes any file left from an earlier run, so FileExists reports only on this save.
  DeleteFileW(file.c_str());
  EXPECT_FALSE(L->SaveToFile(file, TAdvReflectionLabel::TImageType::itPNG));  // no reflection yet
  EXPECT_FALSE(FileExists(file));
  Shot();
  ASSERT_TRUE(L->SaveToFile(file, TAdvReflectionLabel::TImageType::itPNG));
  std::unique_ptr<TGPImage> img(new TGPImage(file));
  ASSERT_EQ(img->GetLastStatus(), Ok);
  // The saved picture covers the label's full 185 by 60 bounds, text and reflection together.
  EXPECT_EQ(img->GetWidth(), 185u);
  EXPECT_EQ(img->GetHeight(), 60u);
  EXPECT_EQ(img->GetFormat(), ifPNG);
  img.reset();
  // Blue text on the white form: the saved picture holds both.
  {
    // Draws the saved file onto a bitmap to check that it holds ink and a white top-right corner.
    TBitmap shot(185, 60);
    TGPImage again(file);
    TGPGraphics g(shot.Canvas()->Handle());
    g.DrawImage(&again, 0, 0);
    // GdiFlush makes the GDI+ drawing reach the bitmap before its pixels are read.
    GdiFlush();
    auto [top, bottom] = InkRows(&shot, TRect(0, 0, 185, 60));
    EXPECT_GE(top, 0);
    EXPECT_EQ(PixelAt(&shot, 184, 0), clWhite);
  }
  DeleteFileW(file.c_str());
  struct Type {
    TAdvReflectionLabel::TImageType T;
    const wchar_t* Ext;
    TGPImageFormat F;
  } types[] = {{TAdvReflectionLabel::TImageType::itBMP, L".bmp", ifBMP},
               {TAdvReflectionLabel::TImageType::itJPEG, L".jpg", ifJPEG},
               {TAdvReflectionLabel::TImageType::itTIFF, L".tif", ifTIFF}};
  // Each image is read in its own block, so the image is released before DeleteFileW runs; the
  // delete is expected to succeed.
  for (const Type& t : types) {
    String f = IncludeTrailingPathDelimiter(dir) + L"reflection_test" + t.Ext;
    ASSERT_TRUE(L->SaveToFile(f, t.T)) << t.Ext;
    {
      TGPImage back(f);
      EXPECT_EQ(back.GetFormat(), t.F) << t.Ext;
      EXPECT_EQ(back.GetWidth(), 185u) << t.Ext;
    }
    EXPECT_TRUE(DeleteFileW(f.c_str())) << t.Ext;
  }
  // GIF: this wine's GIF encoder writes files its own decoder does not
  // read back, so only the report is checked.
  String gif = IncludeTrailingPathDelimiter(dir) + L"reflection_test.gif";
  // Only consistency is required here: a reported success must match the file existing.
  bool saved = L->SaveToFile(gif, TAdvReflectionLabel::TImageType::itGIF);
  EXPECT_EQ(saved, FileExists(gif));
  DeleteFileW(gif.c_str());
  // A file that cannot be written is reported.
  EXPECT_FALSE(L->SaveToFile(L"Z:\\no\\such\\folder\\x.png", TAdvReflectionLabel::TImageType::itPNG));
}

// With every global allocation failing, painting cannot build the reflection. The label raises an
// error that reaches Application->OnException, and no picture is kept.
TEST_F(Reflection, NoMemoryForTheReflectionGoesToTheApplication) {
  String seen;
  Application->OnException = [&](TObject*, const Exception& e) { seen = e.Message(); };
  SetGlobalAllocator([](UINT, SIZE_T) -> HGLOBAL { return nullptr; });
  Form->Invalidate();
  UpdateWindow(Form->Handle());
  // The allocator and the handler are restored before any check, so the form's teardown and later
  // tests run with normal allocation.
  SetGlobalAllocator(nullptr);
  Application->OnException = nullptr;
  EXPECT_EQ(seen, L"Could not allocate memory for reflection Label");
  EXPECT_EQ(L->ReflectionPicture(), nullptr);
}

TEST_F(Reflection, LinksOpenOnlyForWebAndMail) {
  ShellRecorder shell;
  L->Font()->SetSize(20);
  // Two allowed and two refused hrefs. A click at ten pixels into the label lands on the anchor
  // text at size 20.
  for (const wchar_t* href : {L"https://example.org/", L"mailto:me@example.org", L"file://c:/x.exe", L"inbox"}) {
    TStringList t;
    t.Add(String(L"<a href=\"") + href + L"\">XXXXXXXX</a>");
    L->SetHTMLText(&t);
    SendMessageW(Form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Pt(20 + 10, 20 + 10));
    SendMessageW(Form->Handle(), WM_LBUTTONUP, 0, Pt(20 + 10, 20 + 10));
  }
  // Only the web and mail links reach the shell, in the order they were clicked.
  ASSERT_EQ(shell.Opened.size(), 2u);
  EXPECT_EQ(shell.Opened[0], L"https://example.org/");
  EXPECT_EQ(shell.Opened[1], L"mailto:me@example.org");
}

// At (30, 30) the pointer is on the anchor. At (30, 75) it is still over the label but below the
// text, and the cursor falls back to the default.
TEST_F(Reflection, PointerOverAnAnchorShowsTheHand) {
  TStringList t;
  t.Add(L"<a href=\"https://example.org/\">XXXXXXXX</a>");
  L->SetHTMLText(&t);
  L->Font()->SetSize(20);
  SendMessageW(Form->Handle(), WM_MOUSEMOVE, 0, Pt(30, 30));
  EXPECT_EQ(L->Cursor(), crHandPoint);
  SendMessageW(Form->Handle(), WM_MOUSEMOVE, 0, Pt(30, 75));
  EXPECT_EQ(L->Cursor(), crDefault);
}

// Naming a label whose text is empty, or still equal to its previous name, copies the name into
// the text. Once other text is set, renaming leaves the text alone.
TEST_F(Reflection, FirstNamingGivesTheText) {
  auto* l = new TAdvReflectionLabel(Form);
  l->SetName(L"Label7");
  ASSERT_EQ(l->HTMLText()->Count(), 1);
  EXPECT_EQ(l->HTMLText()->Strings(0), L"Label7");
  l->SetName(L"Label8");  // the text still is the old name
  EXPECT_EQ(l->HTMLText()->Strings(0), L"Label8");
  l->HTMLText()->Strings(0);
  TStringList t;
  t.Add(L"In BOX");
  l->SetHTMLText(&t);
  l->SetName(L"Label9");
  EXPECT_EQ(l->HTMLText()->Strings(0), L"In BOX");
}

// Between BeginUpdate and EndUpdate only the green background is painted and no blue text appears.
// The extra EndUpdate, with no bracket open, changes nothing, and the next paint shows the text
// again.
TEST_F(Reflection, UpdateBracketPaintsOnlyTheBackground) {
  L->SetTransparent(false);
  L->SetColor(0x00FF00);
  L->BeginUpdate();
  std::unique_ptr<TBitmap> s = Shot();
  EXPECT_EQ(PixelAt(s.get(), 25, 30), 0x00FF00);
  int blue = CountPixels(s.get(), TRect(20, 20, 205, 80), 0xFF0000, 40);
  EXPECT_EQ(blue, 0);
  L->EndUpdate();
  L->EndUpdate();  // without a bracket: nothing
  s = Shot();
  EXPECT_GT(CountPixels(s.get(), TRect(20, 20, 205, 80), 0xFF0000, 60), 0);
}

// ---------------------------------------------------------------------------
// The HTML label

struct Html : Labels {
  // Tahoma 10 keeps the pixel positions in the tests below stable.
  THTMLabel* L = nullptr;
  void SetUp() override {
    Labels::SetUp();
    L = new THTMLabel(Form);
    L->SetParent(Form);
    L->SetBounds(20, 20, 120, 40);
    L->Font()->SetName(L"Tahoma");
    L->Font()->SetSize(10);
  }
  // Sets the label's text from a single markup line.
  void SetText(const String& s) {
    TStringList t;
    t.Add(s);
    L->SetHTMLText(&t);
  }
};

// Defaults of a new HTML label, including its read-only version.
TEST_F(Html, Defaults) {
  auto* l = new THTMLabel(Form);
  EXPECT_EQ(l->Width(), 120);
  EXPECT_EQ(l->HTMLText()->Count(), 0);  // no sample text at run time
  EXPECT_TRUE(l->Transparent());
  EXPECT_EQ(l->ShadowOffset(), 2);
  EXPECT_EQ(l->ShadowColor(), clGray);
  EXPECT_EQ(l->URLColor(), clBlue);
  EXPECT_EQ(l->LineWidth(), 2);
  EXPECT_EQ(l->BevelWidth(), 1);
  EXPECT_EQ(l->ColorTo(), clNone);
  EXPECT_EQ(l->Version(), L"1.9.3.1");
}

// Auto-sizing keeps the width at 120 and sets the height to the laid-out markup height plus 6.
// OnNewSize reports the same width and height.
TEST_F(Html, WhatsNewLabelGrowsToItsText) {
  auto* box = new TPanel(Form);
  box->SetParent(Form);
  box->SetBounds(150, 10, 200, 280);
  auto* l = new THTMLabel(Form);
  l->SetParent(box);
  l->SetBounds(0, 0, 120, 17);
  TStringList t;
  t.Add(L"<b>Version 2</b>");
  t.Add(L"Faster sending of long messages and a new out-box.");
  l->SetHTMLText(&t);
  int w = 0, h = 0;
  l->OnNewSize = [&](TObject*, int nw, int nh) { w = nw, h = nh; };
  l->SetAutoSizing(true);
  Shot();
  THtmlRenderResult r = Measure(l->Font(), l->GetMarkup(), 120);
  EXPECT_EQ(l->Height(), r.YSize + 6);
  EXPECT_EQ(l->Width(), 120);
  EXPECT_EQ(h, r.YSize + 6);
  EXPECT_EQ(w, 120);
}

// Auto-sizing first narrows a label aligned to a side (or flattens one
// aligned to the top or bottom), and its resize handler may free it: the
// program's setter reads it no more.
TEST_F(Html, ALabelFreedByItsResizeAsAutoSizingStartsIsReadNoMore) {
  // Left alignment narrows the label and top alignment flattens it. The first resize frees the
  // label, and exactly one resize may happen.
  for (TAlign align : {TAlign::alLeft, TAlign::alTop}) {
    SCOPED_TRACE(align == TAlign::alLeft ? "aligned to the left" : "aligned to the top");
    auto* l = new TFreedGuarded<THTMLabel>(Form);
    l->SetParent(Form);
    l->SetBounds(20, 150, 120, 40);
    l->SetAlign(align);
    int resizes = 0;
    l->OnResize = [&resizes, l](TObject*) {
      if (resizes++ == 0) l->Free();
    };
    TFreedAfter after = WatchFreed([&] { l->SetAutoSizing(true); });
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  }
}

// With auto-sizing, centred vertical alignment draws the text 3 rows lower than top alignment, at
// the same label height.
TEST_F(Html, AutoSizingCentredStartsThreePixelsLower) {
  L->SetTransparent(true);
  SetText(L"<font color=\"#000000\">Hxy</font>");
  L->SetAutoSizing(true);
  std::unique_ptr<TBitmap> s = Shot();
  int topRow = InkRows(s.get(), TRect(20, 0, 140, 150)).first;
  int height = L->Height();
  L->SetVAlignment(TVAlignment::tvaCenter);
  L->SetAutoSizing(true);
  s = Shot();
  EXPECT_EQ(InkRows(s.get(), TRect(20, 0, 140, 150)).first, topRow + 3);
  EXPECT_EQ(L->Height(), height);
}

// Each anchor is entered, clicked and left. Every click and enter fires whatever the href, but
// only the mailto link reaches the shell, so the ftp and bare links do not open. The first exit
// passes an empty anchor.
TEST_F(Html, AnchorsFireEventsAndOnlyWebAndMailOpen) {
  ShellRecorder shell;
  L->Font()->SetSize(16);
  std::vector<String> clicks, enters, exits;
  L->OnAnchorClick = [&](TObject*, const String& a) { clicks.push_back(a); };
  L->OnAnchorEnter = [&](TObject*, const String& a) { enters.push_back(a); };
  L->OnAnchorExit = [&](TObject*, const String& a) { exits.push_back(a); };
  for (const wchar_t* href : {L"mailto:me@example.org", L"details", L"ftp://example.org/x"}) {
    SetText(String(L"<a href=\"") + href + L"\">XXXXXX</a>");
    SendMessageW(Form->Handle(), WM_MOUSEMOVE, 0, Pt(28, 28));
    SendMessageW(Form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Pt(28, 28));
    SendMessageW(Form->Handle(), WM_LBUTTONUP, 0, Pt(28, 28));
    SendMessageW(Form->Handle(), WM_MOUSEMOVE, 0, Pt(135, 57));  // on the label, off the anchor
  }
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_EQ(clicks[1], L"details");
  ASSERT_EQ(shell.Opened.size(), 1u);
  EXPECT_EQ(shell.Opened[0], L"mailto:me@example.org");
  EXPECT_EQ(enters.size(), 3u);
  ASSERT_EQ(exits.size(), 3u);
  EXPECT_EQ(exits[0], L"");
}

// With AnchorHint set, the hint over an anchor is its title, passed through OnAnchorHint (here
// adding "!"), in a window 10 pixels right of and 10 pixels above the pointer. HintShowFull shows
// the text without tags, and HTMLHint shows the raw markup.
TEST_F(Html, AnchorHintsAndFullTextHints) {
  L->Font()->SetSize(16);
  L->SetShowHint(true);
  L->SetHint(L"plain");
  L->SetAnchorHint(true);
  SetText(L"<a href=\"target\" title=\"Tip\">XXXXXX</a> <b>bold</b>");
  L->OnAnchorHint = [](TObject*, String& a) { a += L"!"; };
  TPoint p = Form->ClientToScreen(TPoint(28, 28));
  Application->ActivateHint(p);
  ASSERT_NE(Application->HintWindow(), nullptr);
  EXPECT_EQ(Application->HintWindow()->Text(), L"Tip!");
  RECT r;
  GetWindowRect(Application->HintWindow()->Handle(), &r);
  EXPECT_EQ(r.left, p.x + 10);
  EXPECT_EQ(r.top, p.y - 10);
  Application->CancelHint();
  L->SetAnchorHint(false);
  L->SetHintShowFull(true);
  Application->ActivateHint(p);
  EXPECT_EQ(Application->HintWindow()->Text(), L"XXXXXX bold");
  Application->CancelHint();
  L->SetHTMLHint(true);
  Application->ActivateHint(p);
  EXPECT_EQ(Application->HintWindow()->Text(), L"<a href=\"target\" title=\"Tip\">XXXXXX</a> <b>bold</b>");
  Application->CancelHint();
}

// With ColorTo set, the background runs left to right from Color to ColorTo. TColor keeps red in
// the low byte, so red shows at the left and blue at the right.
TEST_F(Html, BackgroundsBordersAndLines) {
  L->SetTransparent(false);
  L->SetColor(0x0000FF);
  L->SetColorTo(0xFF0000);
  std::unique_ptr<TBitmap> s = Shot();
  EXPECT_GT(PixelAt(s.get(), 22, 55) & 0xFF, 0xC0);          // red at the left
  EXPECT_GT((PixelAt(s.get(), 137, 55) >> 16) & 0xFF, 0xC0);  // blue at the right
  // gtBottomLine keeps the body solid and puts the gradient only in a band at the bottom.
  L->SetGradientType(TGradientType::gtBottomLine);
  L->SetLineWidth(3);
  s = Shot();
  EXPECT_EQ(PixelAt(s.get(), 80, 40), 0x0000FF);  // a solid body
  EXPECT_NE(PixelAt(s.get(), 130, 58), 0x0000FF);  // the gradient band at the bottom
  // A green single border 2 pixels wide leaves more than 100 exactly green pixels in the label's
  // area.
  L->SetGradientType(TGradientType::gtFullVertical);
  L->SetBorderStyle(TBorderStyleKind::bsSingle);
  L->SetBorderWidth(2);
  L->SetBorderColor(0x00FF00);
  s = Shot();
  int green = CountPixels(s.get(), TRect(20, 20, 140, 60), 0x00FF00, 0);
  EXPECT_GT(green, 100);
}

// At 80 rows high, bottom alignment moves the first ink row more than 30 rows down, while the last
// ink row stays inside the label.
TEST_F(Html, VerticalAlignmentPlacesTheText) {
  SetText(L"<font color=\"#000000\">Hxy</font>");
  L->SetHeight(80);
  std::unique_ptr<TBitmap> s = Shot();
  auto top = InkRows(s.get(), TRect(20, 20, 140, 100));
  L->SetVAlignment(TVAlignment::tvaBottom);
  s = Shot();
  auto bottom = InkRows(s.get(), TRect(20, 20, 140, 100));
  EXPECT_GT(bottom.first, top.first + 30);
  EXPECT_LE(bottom.second, 100);
}

// A right-to-left label reads and aligns its markup from its right edge
// (on a right-to-left system, where the engine follows the mode).
TEST_F(Html, RightToLeftLabelsDrawFromTheirRightEdge) {
  SetText(L"<font color=\"#000000\">Hxy</font>");
  // The leftmost and rightmost columns of the label that hold ink.
  auto inkColumns = [this] {
    std::unique_ptr<TBitmap> s = Shot();
    int left = -1, right = -1;
    for (int x = 20; x < 140; ++x)
      for (int y = 20; y < 60; ++y)
        if (Distance(PixelAt(s.get(), x, y), clWhite) > 80) {
          if (left < 0) left = x;
          right = x;
          break;
        }
    return std::make_pair(left, right);
  };
  SetSysLocaleMiddleEast(1);
  auto ltr = inkColumns();
  L->SetBiDiMode(TBiDiMode::bdRightToLeft);
  auto rtl = inkColumns();
  SetSysLocaleMiddleEast(-1);
  ASSERT_GE(ltr.first, 0);
  ASSERT_GE(rtl.first, 0);
  // Left to right, ink starts within 6 pixels of the label's left edge at 20. Right to left, it
  // ends past 134, starts more than 40 pixels further right, and keeps the same width.
  EXPECT_LT(ltr.first, 26);
  EXPECT_GT(rtl.second, 140 - 6);
  EXPECT_GT(rtl.first, ltr.first + 40);
  EXPECT_EQ(rtl.second - rtl.first, ltr.second - ltr.first);
}

// HilightText wraps matches in <hi>, ignoring case when its flag is false. MarkText wraps matches
// in <e> and, with true, matches case exactly. Each Un call restores the plain line.
TEST_F(Html, HighlightAndMarkRoundTrip) {
  SetText(L"send the SMS");
  L->HilightText(L"sms", false);
  EXPECT_NE(L->HTMLText()->Text().find(L"<hi>SMS</hi>"), String::npos);
  L->UnHilightText();
  EXPECT_EQ(L->HTMLText()->Strings(0), L"send the SMS");
  L->MarkText(L"sms", true);  // case-sensitive: no match
  EXPECT_EQ(L->HTMLText()->Strings(0), L"send the SMS");
  L->MarkText(L"SMS", true);
  EXPECT_NE(L->HTMLText()->Text().find(L"<e>SMS</e>"), String::npos);
  L->UnMarkText();
  EXPECT_EQ(L->HTMLText()->Strings(0), L"send the SMS");
}

// HTMLPrint lays the markup out on a foreign canvas inside the given rectangle, so no ink lies
// above its top at 10.
TEST_F(Html, PrintsOntoAnotherCanvas) {
  SetText(L"<font color=\"#000000\">Printed</font>");
  TBitmap page(300, 100);
  page.Canvas()->Brush()->SetColor(clWhite);
  page.Canvas()->FillRect(TRect(0, 0, 300, 100));
  page.Canvas()->Font()->SetName(L"Tahoma");
  page.Canvas()->Font()->SetSize(12);
  L->HTMLPrint(page.Canvas(), TRect(10, 10, 290, 90));
  GdiFlush();
  auto rows = InkRows(&page, TRect(0, 0, 300, 100));
  EXPECT_GE(rows.first, 10);
}

// The & makes n the accelerator. CM_DIALOGCHAR with bit 29 of the key data set, the Alt flag,
// moves the focus to FocusControl.
TEST_F(Html, AcceleratorFocusesTheFocusControl) {
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetBounds(20, 200, 100, 20);
  SetText(L"&Number");
  L->SetFocusControl(edit);
  ASSERT_TRUE(FocusForInput(Form, Form));
  EXPECT_NE(Form->Perform(CM_DIALOGCHAR, L'n', 0x20000000), 0);
  // Pumping messages lets the focus change arrive before it is checked.
  PumpFor(10);
  EXPECT_TRUE(edit->Focused());
}

// Inside the bracket no ink is drawn. The extra EndUpdate is ignored, and the text reappears.
TEST_F(Html, UpdateBracket) {
  SetText(L"<font color=\"#000000\">Hxy</font>");
  L->BeginUpdate();
  std::unique_ptr<TBitmap> s = Shot();
  EXPECT_EQ(InkRows(s.get(), TRect(20, 20, 140, 60)).first, -1);
  L->EndUpdate();
  L->EndUpdate();
  s = Shot();
  EXPECT_GE(InkRows(s.get(), TRect(20, 20, 140, 60)).first, 20);
}

}  // namespace

// A repaint of unchanged text is served from the label's layout cache: the hit count grows and the
// pixels match the first paint. A second label builds its own entries and leaves the first label's
// count unchanged.
TEST_F(Html, RepaintsAreDrawnFromTheLabelsOwnLayouts) {
  L->SetBounds(20, 20, 200, 40);
  SetText(L"<b>SMS:</b> 3 <i>new</i> for <font color=\"#0000FF\">you</font>");
  auto laidOut = Shot();
  EXPECT_GT(L->HtmlCache().Count(), 0u);
  const size_t hits = L->HtmlCache().Hits();
  auto kept = Shot();
  EXPECT_GT(L->HtmlCache().Hits(), hits);
  EXPECT_TRUE(SamePixels(laidOut.get(), kept.get()));
  EXPECT_GT(CountPixels(kept.get(), TRect(20, 20, 220, 60), 0xFF0000, 60), 0);
  // Another label keeps its own.
  auto* other = new THTMLabel(Form);
  other->SetParent(Form);
  other->SetBounds(20, 100, 200, 40);
  TStringList t;
  t.Add(L"<b>other</b>");
  other->SetHTMLText(&t);
  const size_t count = L->HtmlCache().Count();
  Shot();
  EXPECT_GT(other->HtmlCache().Count(), 0u);
  EXPECT_EQ(L->HtmlCache().Count(), count);
}
