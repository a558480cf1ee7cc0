// The GDI objects the library holds while a modal dialog is open and a
// timer changes an auto-size toolbar button's caption a thousand times: no
// loop's top comes meanwhile, so whatever a freed object kept would pile up.
// Read from the library's own count (gdi_count: wine's GetGuiResources
// answers none, shown too) at the first change, at the last and at its
// highest in between, with the freed objects kept and the time a change
// takes. Beside it, the platform's own way of the same measure: a plain
// loop that makes and deletes what one caption measure uses (a 1x1 DIB, a
// memory DC, a font) and counts what it has made and not yet deleted.
// Then toolbars of a thousand glyph buttons, made before the dialog
// opens, are freed ten buttons a tick by its timer: made before the
// dialog's loop began, every button freed is kept until the dialog ends,
// and what the kept buttons hold is counted the same way, against what the
// toolbars held before the buttons were made.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "base/GdiCount.h"
#include "base/Picture.h"
#include "base/Units.h"
#include "bench/Measure.h"
#include "bench/ToolBarUnits.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/AdvToolBarButton.h"

namespace {

struct TFigures {
  long First = 0, Last = 0, Highest = 0;  // GDI objects held
  long SystemFirst = 0, SystemLast = 0;   // the system's count (GetGuiResources)
  size_t KeptFirst = 0, KeptLast = 0;     // freed objects whose memory is kept
  double MsPerChange = 0;
};

long SystemGdiObjects() { return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)); }

// Reads the counts after a tick of the dialog's timer: the first tick's,
// the highest, and at the Last tick the last ones, when the timer stops and
// the dialog ends.
void Record(TFigures& F, int Ticks, bool Last, TTimer* Timer, TForm* Dialog) {
  const long held = gdi_count::Live();
  F.Highest = std::max(F.Highest, held);
  if (Ticks == 1) {
    F.First = held;
    F.SystemFirst = SystemGdiObjects();
    F.KeptFirst = dispatch_frames::KeptCount();
  }
  if (!Last) return;
  F.Last = held;
  F.SystemLast = SystemGdiObjects();
  F.KeptLast = dispatch_frames::KeptCount();
  Timer->SetEnabled(false);
  Dialog->SetModalResult(mrOk);
}

TFigures ChangeCaptionsUnderADialog(int Changes) {
  TFigures f;
  auto* form = new TForm(nullptr);
  form->SetBounds(40, 40, 400, 120);
  auto* bar = new TAdvToolBar(form);
  bar->SetParent(form);
  bar->SetBounds(10, 10, 360, 26);
  auto* button = new TAdvToolBarButton(form);
  button->SetShowCaption(true);
  button->SetCaption(L"Caption");
  button->SetAdvToolBar(bar);
  form->Show();
  Application->ProcessMessages();

  auto* dialog = new TForm(nullptr);
  dialog->SetBounds(120, 120, 200, 100);
  auto* timer = new TTimer(dialog);
  timer->SetInterval(1);
  int ticks = 0;
  double spent = 0;
  timer->SetOnTimer([&](TObject*) {
    ++ticks;
    const double t0 = BenchSeconds();
    button->SetCaption(ticks % 2 ? L"Caption changed" : L"Caption changed!");
    spent += BenchSeconds() - t0;
    Record(f, ticks, ticks >= Changes, timer, dialog);
  });
  dialog->ShowModal();
  f.MsPerChange = spent * 1000.0 / std::max(ticks, 1);
  dialog->Free();
  form->Free();
  Application->ProcessMessages();
  return f;
}

// Toolbars of Buttons glyph buttons (a glyph, a hot and a down glyph, a
// picture, a caption), made and drawn before a modal dialog opens, whose
// timer frees Each of them a tick, the toolbars drawn after each: made
// before the dialog's loop began, the buttons freed are kept until it
// ends. Before is what the drawn toolbars hold without the buttons, Made
// what they hold with them, Open what is held once the dialog is open
// (its own come on top), before the first free.
struct TFreeFigures : TFigures {
  long Before = 0, Made = 0, Open = 0;
  // What the kept buttons hold at the last free.
  long HeldByKept() const { return Last - (Open - (Made - Before)); }
};

TFreeFigures FreeGlyphButtonsUnderADialog(int Buttons, int Each) {
  TFreeFigures f;
  auto* form = new TForm(nullptr);
  form->SetBounds(40, 40, 900, 400);
  std::vector<TAdvToolBar*> bars;
  for (int i = 0; i < 10; ++i) {
    auto* bar = new TAdvToolBar(form);
    bar->SetParent(form);
    bar->SetBounds(10, 10 + 34 * i, 860, 26);
    bars.push_back(bar);
  }
  auto* glyph = new TBitmap(16, 16);
  glyph->Canvas()->Brush()->SetColor(clRed);
  glyph->Canvas()->FillRect(TRect(2, 2, 14, 14));
  auto* picture = new TPicture;
  picture->Bitmap()->SetSize(16, 16);
  auto make = [&](TAdvToolBar* Bar) {
    auto* b = new TAdvToolBarButton(form);
    b->SetGlyph(glyph);
    b->SetGlyphHot(glyph);
    b->SetGlyphDown(glyph);
    b->Picture()->Assign(picture);
    b->SetShowCaption(true);
    b->SetCaption(L"Glyph");
    b->SetAdvToolBar(Bar);
    return b;
  };
  auto draw = [&] {
    for (TAdvToolBar* bar : bars) bar->Repaint();
  };
  form->Show();
  // A first button on each toolbar, drawn and freed, makes what the
  // toolbars keep for all.
  std::vector<TAdvToolBarButton*> buttons;
  for (TAdvToolBar* bar : bars) buttons.push_back(make(bar));
  draw();
  for (TAdvToolBarButton* b : buttons) b->Free();
  buttons.clear();
  draw();
  Application->ProcessMessages();
  f.Before = gdi_count::Live();
  for (int i = 0; i < Buttons; ++i) buttons.push_back(make(bars[static_cast<size_t>(i) % bars.size()]));
  draw();
  f.Made = gdi_count::Live();

  auto* dialog = new TForm(nullptr);
  dialog->SetBounds(120, 120, 200, 100);
  auto* timer = new TTimer(dialog);
  timer->SetInterval(1);
  int ticks = 0;
  double spent = 0;
  timer->SetOnTimer([&](TObject*) {
    ++ticks;
    // What the dialog holds of its own comes on top from now on.
    if (ticks == 1) f.Open = gdi_count::Live();
    const double t0 = BenchSeconds();
    for (int i = 0; i < Each && !buttons.empty(); ++i) {
      buttons.back()->Free();
      buttons.pop_back();
    }
    draw();
    spent += BenchSeconds() - t0;
    Record(f, ticks, buttons.empty(), timer, dialog);
  });
  dialog->ShowModal();
  f.MsPerChange = spent * 1000.0 / std::max(ticks, 1);
  dialog->Free();
  form->Free();
  picture->Free();
  glyph->Free();
  Application->ProcessMessages();
  return f;
}

// What one caption measure makes, the platform's way: made and deleted
// each time; Held counts what is made and not yet deleted.
TFigures PlainLoop(int Changes) {
  TFigures f;
  long held = 0;
  double spent = 0;
  const wchar_t* captions[2] = {L"Caption changed", L"Caption changed!"};
  for (int i = 1; i <= Changes; ++i) {
    const double t0 = BenchSeconds();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 1;
    bi.bmiHeader.biHeight = -1;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -12;
    wcscpy(lf.lfFaceName, L"Tahoma");
    HFONT font = CreateFontIndirectW(&lf);
    held += (bitmap != nullptr) + (dc != nullptr) + (font != nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT r{0, 0, 1000, 100};
    DrawTextW(dc, captions[i % 2], -1, &r, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    held -= DeleteObject(font) + DeleteDC(dc) + DeleteObject(bitmap);
    spent += BenchSeconds() - t0;
    f.Highest = std::max(f.Highest, held);
    if (i == 1) f.First = held, f.SystemFirst = SystemGdiObjects();
    if (i == Changes) f.Last = held, f.SystemLast = SystemGdiObjects();
  }
  f.MsPerChange = spent * 1000.0 / Changes;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // "gdi_bench CHANGES" measures another number of changes.
  if (!InitializeToolBarUnits()) return 3;
  const int changes = argc == 2 ? std::max(2, atoi(argv[1])) : 1000;
  std::printf("An auto-size toolbar button's caption changed %d times by a timer while a modal dialog is open\n",
              changes);
  const TFigures ours = ChangeCaptionsUnderADialog(changes);
  const TFigures plain = PlainLoop(changes);
  std::printf("  %-44s GDI objects held: first %4ld  last %4ld  highest %4ld   (system count %ld / %ld)   "
              "kept objects %zu / %zu   %.3f ms a change\n",
              "the library (the program's way)", ours.First, ours.Last, ours.Highest, ours.SystemFirst,
              ours.SystemLast, ours.KeptFirst, ours.KeptLast, ours.MsPerChange);
  std::printf("  %-44s GDI objects held: first %4ld  last %4ld  highest %4ld   (system count %ld / %ld)   "
              "%.3f ms a measure\n",
              "a plain loop of the same measure (platform)", plain.First, plain.Last, plain.Highest,
              plain.SystemFirst, plain.SystemLast, plain.MsPerChange);
  std::printf("  growth over the changes: library %+ld, plain loop %+ld\n", ours.Last - ours.First,
              plain.Last - plain.First);
  const int buttons = std::max(10, changes), each = 10;
  std::printf("Toolbars of %d glyph buttons, made before a modal dialog opens, freed %d a tick by its timer\n",
              buttons, each);
  const TFreeFigures freed = FreeGlyphButtonsUnderADialog(buttons, each);
  std::printf("  %-44s GDI objects held: before the buttons %4ld  with them %4ld  the dialog open %4ld\n",
              "the library (the program's way)", freed.Before, freed.Made, freed.Open);
  std::printf("  %-44s GDI objects held: first free %4ld  last %4ld  highest %4ld   (system count %ld / %ld)   "
              "kept objects %zu / %zu   %.3f ms a tick\n",
              "", freed.First, freed.Last, freed.Highest, freed.SystemFirst, freed.SystemLast, freed.KeptFirst,
              freed.KeptLast, freed.MsPerChange);
  std::printf("  held by the %zu kept objects at the last free: %+ld\n", freed.KeptLast, freed.HeldByKept());
  std::fflush(stdout);
  FinalizeUnits();
  // The caption changes keep nothing; the buttons freed are kept, and hold
  // no GDI object.
  const bool captionsHeld = ours.Last == ours.First && ours.KeptLast == ours.KeptFirst;
  const bool freedHeld = freed.HeldByKept() == 0 && freed.KeptLast >= static_cast<size_t>(buttons);
  return captionsHeld && freedHeld ? 0 : 1;
}
