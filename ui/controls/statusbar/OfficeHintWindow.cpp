#include "ui/controls/statusbar/OfficeHintWindow.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int kMargin = 4;
constexpr int kGap = 4;

// The size of Text laid out by DrawText in Font, wrapped at MaxWidth.
TSize Measure(TFont* Font, const String& Text, int MaxWidth, UINT Flags) {
  if (Text.empty()) return TSize(0, 0);
  TBitmap b(1, 1);
  b.Canvas()->Font()->Assign(Font);
  TRect r(0, 0, MaxWidth, 0);
  b.Canvas()->TextRect(r, Text, Flags | DT_CALCRECT);
  return TSize(r.Width(), r.Height());
}

VANTREL_LAST_ACT void Bold(TFont* Font) { Font->SetStyle(Font->Style() + TFontStyles{TFontStyle::fsBold}); }

struct TCarrier {
  const TControl* Control;
  IOfficeHintControl* Carrier;
};

std::vector<TCarrier>& Carriers() {
  static std::vector<TCarrier> carriers;
  return carriers;
}
}  // namespace

void OfficeHintCarrierMade(const TControl* Control, IOfficeHintControl* Carrier) {
  OfficeHintCarrierGone(Control);
  Carriers().push_back({Control, Carrier});
}

void OfficeHintCarrierGone(const TControl* Control) noexcept {
  std::vector<TCarrier>& v = Carriers();
  v.erase(std::remove_if(v.begin(), v.end(), [Control](const TCarrier& c) { return c.Control == Control; }),
          v.end());
}

IOfficeHintControl* LiveOfficeHintCarrier(const TControl* Control) {
  if (!Control) return nullptr;
  for (const TCarrier& c : Carriers())
    if (c.Control == Control) return c.Carrier;
  return nullptr;
}

TOfficeHintWindow::TOfficeHintWindow(TComponent* AOwner) : THintWindow(AOwner), FShown(new TAdvHintInfo) {}

THintWindow* MakeOfficeHintWindow(TComponent* AOwner) { return new TOfficeHintWindow(AOwner); }

String TOfficeHintWindow::NotesText() const {
  String s = FShown->Notes()->Text();
  while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r')) s.pop_back();
  return s;
}

TRect TOfficeHintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
  // The shown hint's notes and picture tell their change as they are
  // copied: the window measures as its own frame, and a handler that frees
  // it ends the measuring there.
  TRect rect;
  InOwnFrame(this, [&] {
    // The control is looked up by its address alone: the handler of the hint
    // request may have freed it (a status bar's form freed as its hint shows).
    IOfficeHintControl* carrier = LiveOfficeHintCarrier(HintControl());
    TAdvHintInfo* hint = carrier ? carrier->OfficeHint() : nullptr;
    if (!hint || hint->IsEmpty()) {
      TAdvHintInfo none;
      FShown->Assign(&none);
      FTitleRect = FNotesRect = TRect();
      rect = THintWindow::CalcHintRect(MaxWidth, AHint, AData);
      return;
    }
    FShown->Assign(hint);
    const int wrap = MaxWidth > 2 * kMargin ? MaxWidth - 2 * kMargin : 0x7FFF;
    TOwned<TFont> bold(NewScratch<TFont>());
    bold->Assign(Font());
    Bold(bold);
    TSize t = Measure(bold, FShown->Title(), wrap, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
    TSize n = Measure(Font(), NotesText(), wrap, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
    FTitleRect = TRect(kMargin, kMargin, kMargin + t.cx, kMargin + t.cy);
    int top = t.cy > 0 && n.cy > 0 ? FTitleRect.bottom + kGap : FTitleRect.bottom;
    FNotesRect = TRect(kMargin, top, kMargin + n.cx, top + n.cy);
    // The frame takes a pixel on each side.
    rect = TRect(0, 0, Max(t.cx, n.cx) + 2 * kMargin + 2, FNotesRect.bottom + kMargin + 2);
  });
  dispatch_frames::Resume();
  return rect;
}

void TOfficeHintWindow::Paint() {
  if (FShown->IsEmpty()) {
    THintWindow::Paint();
    return;
  }
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->Font()->Assign(Font());
  String notes = NotesText();
  TRect n = FNotesRect;
  if (!notes.empty()) c->TextRect(n, notes, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
  Bold(c->Font());
  TRect t = FTitleRect;
  if (!FShown->Title().empty()) c->TextRect(t, FShown->Title(), DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
  ProgramDoor({this});
}
