/*
 * Implements change notification and copying for the toolbar's appearance objects. Each Changed
 * calls OnChange, when one is set, as its last act. The classes that are also TChangeCount first
 * return without notice while HoldChange() is true, so edits during a run stay silent until
 * TellChange. Each Assign accepts only a source of its own class, found by dynamic_cast; some
 * ignore other sources, and the rest hand them to TPersistent::Assign. Most fields are copied
 * directly and raise nothing, so only values copied through setters can notify.
 */
#include "ui/toolbar/stylers/ToolBarAppearances.h"

#include "ui/draw/KelStyle.h"
#include "ui/runtime/ToolBarRuntime.h"

namespace AdvToolBar {

// ---------------------------------------------------------------------------
// TButtonAppearance

TButtonAppearance::TButtonAppearance() : FCaptionFont(new TFont) { SetDefaultFont(FCaptionFont, IsVistaOrLater()); }

void TButtonAppearance::Destroy() {
  FCaptionFont->EndAsPart();
  TPersistent::Destroy();
}

void TButtonAppearance::Changed() {
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

// Assigns into the owned font instead of swapping the pointer, so a TFont* obtained earlier from
// CaptionFont() still refers to the live caption font.
void TButtonAppearance::SetCaptionFont(TFont* Value) {
  ChangeOnce(this, [&] {
    FCaptionFont->Assign(Value);
    Changed();
  });
}

// Because of the early return, setting true while already true does nothing, so a caption font
// edited since SystemFont was turned on is not reset. Turning it off keeps the current font.
void TButtonAppearance::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  if (Value) SetDefaultFont(FCaptionFont, IsVistaOrLater());
}

// The fields are written directly rather than through their setters, which is why nothing is
// notified; calling TellChange afterwards gives one notice.
void TButtonAppearance::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TButtonAppearance*>(Source);
  if (!s) return;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorHot = s->FColorHot;
  FColorHotTo = s->FColorHotTo;
  FColorDown = s->FColorDown;
  FColorDownTo = s->FColorDownTo;
  FColorChecked = s->FColorChecked;
  FColorCheckedTo = s->FColorCheckedTo;
  FCaptionTextColor = s->FCaptionTextColor;
  FCaptionTextColorHot = s->FCaptionTextColorHot;
  FCaptionTextColorDown = s->FCaptionTextColorDown;
  FCaptionTextColorChecked = s->FCaptionTextColorChecked;
  FGradientDirection = s->FGradientDirection;
  FBorderColor = s->FBorderColor;
  FBorderHotColor = s->FBorderHotColor;
  FBorderDownColor = s->FBorderDownColor;
  FBorderCheckedColor = s->FBorderCheckedColor;
}

}  // namespace AdvToolBar

// ---------------------------------------------------------------------------
// TGradientBackground and TVistaGradientBackground

TGradientBackground::TGradientBackground() = default;

void TGradientBackground::Changed() {
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

void TGradientBackground::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TGradientBackground*>(Source);
  if (!s) return;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FDirection = s->FDirection;
  FSteps = s->FSteps;
}

// The mirror is created with the object and only ever copied into, since SetMirror assigns, so
// Mirror() returns the same object for this object's whole life.
TVistaGradientBackground::TVistaGradientBackground() : FMirror(new TMirrorGradient) {}

// The gradient part is copied from any TGradientBackground, but the mirror only when the source is
// also a TVistaGradientBackground. Assigning a plain gradient therefore keeps this object's mirror
// colours.
void TVistaGradientBackground::Assign(TPersistent* Source) {
  TGradientBackground::Assign(Source);
  if (auto* s = dynamic_cast<TVistaGradientBackground*>(Source)) FMirror->Assign(s->FMirror);
}

// ---------------------------------------------------------------------------
// TMirrorGradient

void TMirrorGradient::Changed() {
  if (OnChange) OnChange.AsLastAct(this);
}

void TMirrorGradient::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TMirrorGradient*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
}

// ---------------------------------------------------------------------------
// TContainerAppearance

void TContainerAppearance::Changed() {
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

void TContainerAppearance::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TContainerAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  ChangeOnce(this, [&] {
    SetLineColor(s->FLineColor);
    SetLine3D(s->FLine3D);
  });
}

// ---------------------------------------------------------------------------
// TCaptionAppearance

void TCaptionAppearance::Changed() {
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

void TCaptionAppearance::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TCaptionAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FCaptionColor = s->FCaptionColor;
  FCaptionColorTo = s->FCaptionColorTo;
  FCaptionTextColor = s->FCaptionTextColor;
  FCaptionBorderColor = s->FCaptionBorderColor;
  FCaptionBorderColorHot = s->FCaptionBorderColorHot;
  FCaptionColorHot = s->FCaptionColorHot;
  ChangeOnce(this, [&] {
    SetCaptionColorHotTo(s->FCaptionColorHotTo);
    SetCaptionTextColorHot(s->FCaptionTextColorHot);
  });
}

// ---------------------------------------------------------------------------
// TToolBarAppearance

TToolBarAppearance::TToolBarAppearance() : FColor(new TGradientBackground), FColorHot(new TGradientBackground) {
  // The hot gradient starts with both ends at clNone, while the normal one keeps
  // TGradientBackground's clWhite to clBtnFace defaults.
  FColorHot->SetColor(clNone);
  FColorHot->SetColorTo(clNone);
}

void TToolBarAppearance::Changed() {
  if (OnChange) OnChange.AsLastAct(this);
}

void TToolBarAppearance::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TToolBarAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // Both gradients are copied into the objects this one owns, so their pointers stay the same.
  // Their OnChange handlers stay as well, because the gradient's Assign copies only the four
  // values.
  FColor->Assign(s->FColor);
  FColorHot->Assign(s->FColorHot);
  FBorderColor = s->FBorderColor;
  FBorderColorHot = s->FBorderColorHot;
}

// ---------------------------------------------------------------------------
// TQATAppearance

void TQATAppearance::Changed() {
  if (OnChange) OnChange.AsLastAct(this);
}

void TQATAppearance::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TQATAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FBorderColor = s->FBorderColor;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FFullSizeBorderColor = s->FFullSizeBorderColor;
  FFullSizeColor = s->FFullSizeColor;
  SetFullSizeColorTo(s->FFullSizeColorTo);
}

// ---------------------------------------------------------------------------
// TAppColor

void TAppColor::Changed() {
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

void TAppColor::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TAppColor*>(Source);
  if (!s) return;
  FAppButtonColor = s->FAppButtonColor;
  FAppButtonHoverColor = s->FAppButtonHoverColor;
  FTextColor = s->FTextColor;
  FHoverColor = s->FHoverColor;
  FHoverTextColor = s->FHoverTextColor;
  FSelectedColor = s->FSelectedColor;
  FSelectedTextColor = s->FSelectedTextColor;
  FSelectedBorderColor = s->FSelectedBorderColor;
}
