/*
 * Implements the recording controls used by the styler tests. Each ApplyStylerChange appends
 * "Name:Kind" to the shared StylerLog, so one vector shows the order in which receivers heard a
 * broadcast. The panel and pager setters move their registration from the old styler to the new
 * one. The pager counts every styler call and keeps its last arguments so tests can inspect them.
 */
#include "tests/toolbar/stylers/StylerDoubles.h"

std::vector<std::string> StylerLog;

namespace {
// The name is converted with WideToAnsi, so an unnamed control would log ":Kind".
void Log(TComponent* C, const std::string& What) { StylerLog.push_back(WideToAnsi(C->Name()) + ":" + What); }

// The old styler drops this control before the field changes, so a control is never left
// registered with a styler it no longer points at; setting the same styler again removes it and
// registers it again.
void Retarget(TCustomControl* Self, TCustomAdvToolBarStyler*& Field, TCustomAdvToolBarStyler* Value) {
  if (Field) Field->RemoveControl(Self);
  Field = Value;
  if (Value) Value->AddControl(Self);
}
}  // namespace

void TFakeToolBar::ApplyStylerChange(int Kind) {
  Log(this, std::to_string(Kind));
  // The throw comes after logging, so the log still shows that this toolbar was reached.
  if (Throws) throw Exception(L"receiver failed");
  if (OnApply) OnApply();
}

void TFakeDockPanel::ApplyStylerChange(int Kind) { Log(this, std::to_string(Kind)); }
void TFakeDockPanel::SetToolBarStyler(TCustomAdvToolBarStyler* Value) { Retarget(this, FStyler, Value); }

void TFakePager::ApplyStylerChange(int Kind) { Log(this, std::to_string(Kind)); }
void TFakePager::SetToolBarStyler(TCustomAdvToolBarStyler* Value) { Retarget(this, FStyler, Value); }

void TFakePager::ApplyPagerGlass(const TPagerGlass& G) {
  ++GlassCalls;
  // With SetFlags false only GlassCalls moves, and the Glass and Scenic flags from an earlier call
  // survive.
  if (!G.SetFlags) return;
  Glass = G.Glass;
  Scenic = G.Win7ScenicRibbon;
}

void TFakePager::ClearOfficeTones() {
  ++ClearCalls;
  GroupStyle = TGroupStyle::gsClassic;
}

void TFakePager::SetOfficeTones(const TOfficeTones& T, TGroupStyle Style) {
  ++ToneCalls;
  Tones = T;
  GroupStyle = Style;
}

void TFakePager::UpdateQAT() {
  ++QATCalls;
  // The handler runs through InOwnFrame with this pager, after QATCalls has already been counted.
  if (OnUpdateQAT) InOwnFrame(this, [this] { OnUpdateQAT(); });
}
