// The GDI objects the library holds while a modal dialog is open and a
// timer changes an auto-size toolbar button's caption a thousand times: no
// loop's top comes meanwhile, so whatever a freed object kept would pile up.
// Read from the library's own count (gdi_count: wine's GetGuiResources
// answers none, shown too) at the first change, at the last and at its
// highest in between, with the freed objects kept and the time a change
// takes. Beside it, the platform's own way of the same measure: a plain
// loop that makes and deletes what one caption measure uses (a 1x1 DIB, a
// memory DC, a font) and counts what it has made and not yet deleted.
// Then a timer under the dialog rebuilds a toolbar of glyph buttons a
// hundred times: every button freed is kept until the dialog ends, and
// what the kept buttons hold is counted the same way.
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
#include "ui/controls/menus/AdvMenuUtil.h"
#include "ui/draw/GdiPlus.h"
#include "ui/runtime/ToolBarRuntime.h"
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
    const long held = gdi_count::Live();
    f.Highest = std::max(f.Highest, held);
    if (ticks == 1) {
      f.First = held;
      f.SystemFirst = SystemGdiObjects();
      f.KeptFirst = dispatch_frames::KeptCount();
    }
    if (ticks >= Changes) {
      f.Last = held;
      f.SystemLast = SystemGdiObjects();
      f.KeptLast = dispatch_frames::KeptCount();
      timer->SetEnabled(false);
      dialog->SetModalResult(mrOk);
    }
  });
  dialog->ShowModal();
  f.MsPerChange = spent * 1000.0 / std::max(ticks, 1);
  dialog->Free();
  form->Free();
  Application->ProcessMessages();
  return f;
}

// A toolbar of Buttons glyph buttons (a glyph, a hot and a down glyph, a
// picture, a caption), drawn, freed and made anew by a timer Rebuilds
// times under a modal dialog: the freed buttons are kept meanwhile.
TFigures RebuildGlyphButtonsUnderADialog(int Rebuilds, int Buttons) {
  TFigures f;
  auto* form = new TForm(nullptr);
  form->SetBounds(40, 40, 600, 120);
  auto* bar = new TAdvToolBar(form);
  bar->SetParent(form);
  bar->SetBounds(10, 10, 560, 26);
  auto* glyph = new TBitmap(16, 16);
  glyph->Canvas()->Brush()->SetColor(clRed);
  glyph->Canvas()->FillRect(TRect(2, 2, 14, 14));
  auto* picture = new TPicture;
  picture->Bitmap()->SetSize(16, 16);
  std::vector<TAdvToolBarButton*> buttons;
  auto build = [&] {
    for (TAdvToolBarButton* b : buttons) b->Free();
    buttons.clear();
    for (int i = 0; i < Buttons; ++i) {
      auto* b = new TAdvToolBarButton(form);
      b->SetGlyph(glyph);
      b->SetGlyphHot(glyph);
      b->SetGlyphDown(glyph);
      b->Picture()->Assign(picture);
      b->SetShowCaption(true);
      b->SetCaption(L"Glyph");
      b->SetAdvToolBar(bar);
      buttons.push_back(b);
    }
    // Drawn: the shades and the disabled glyphs are made.
    bar->Repaint();
  };
  build();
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
    build();
    spent += BenchSeconds() - t0;
    const long held = gdi_count::Live();
    f.Highest = std::max(f.Highest, held);
    if (ticks == 1) {
      f.First = held;
      f.SystemFirst = SystemGdiObjects();
      f.KeptFirst = dispatch_frames::KeptCount();
    }
    if (ticks >= Rebuilds) {
      f.Last = held;
      f.SystemLast = SystemGdiObjects();
      f.KeptLast = dispatch_frames::KeptCount();
      timer->SetEnabled(false);
      dialog->SetModalResult(mrOk);
    }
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
  std::vector<TUnitEntry> units = BaseUnits();
  units.push_back({L"GDIPlus", InitGdiplusUnit, FiniGdiplusUnit});
  units.push_back({L"AdvMenuUtil", InitMenuUtilsUnit, nullptr});
  units.push_back({L"AdvMenus", InitAdvMenusUnit, FiniAdvMenusUnit});
  for (const TUnitEntry& e : ToolBarRuntimeUnits()) units.push_back(e);
  if (!InitializeUnits(units)) return 3;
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
  const int rebuilds = std::max(2, changes / 10), buttons = 10;
  std::printf("A toolbar of %d glyph buttons rebuilt %d times by a timer while a modal dialog is open\n", buttons,
              rebuilds);
  const TFigures rebuilt = RebuildGlyphButtonsUnderADialog(rebuilds, buttons);
  std::printf("  %-44s GDI objects held: first %4ld  last %4ld  highest %4ld   (system count %ld / %ld)   "
              "kept objects %zu / %zu   %.3f ms a rebuild\n",
              "the library (the program's way)", rebuilt.First, rebuilt.Last, rebuilt.Highest, rebuilt.SystemFirst,
              rebuilt.SystemLast, rebuilt.KeptFirst, rebuilt.KeptLast, rebuilt.MsPerChange);
  std::printf("  growth over the rebuilds: GDI objects %+ld, kept objects %+ld\n", rebuilt.Last - rebuilt.First,
              static_cast<long>(rebuilt.KeptLast) - static_cast<long>(rebuilt.KeptFirst));
  std::fflush(stdout);
  FinalizeUnits();
  // The caption changes keep nothing; the rebuilds keep the buttons freed,
  // which hold no GDI object.
  const bool captionsHeld = ours.Last == ours.First && ours.KeptLast == ours.KeptFirst;
  const bool rebuildsHeld = rebuilt.Last == rebuilt.First && rebuilt.KeptLast > rebuilt.KeptFirst;
  return captionsHeld && rebuildsHeld ? 0 : 1;
}
