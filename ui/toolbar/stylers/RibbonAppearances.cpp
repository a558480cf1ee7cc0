/*
 * Implements the ribbon appearance classes declared in the header. Each constructor makes its
 * owned font and nested objects and wires nested OnChange handlers to the owner's Changed, so an
 * edit deep inside reaches the owner's OnChange. Changed returns early while HoldChange is set.
 * Each Assign copies plain fields silently, then runs setters and nested Assigns inside ChangeOnce
 * so their notices are held together. Destroy ends owned fonts as parts before the base class.
 */
#include "ui/toolbar/stylers/RibbonAppearances.h"

#include "base/EndParts.h"
#include "ui/draw/KelStyle.h"
#include "ui/runtime/ToolBarRuntime.h"

namespace {
// The system's font ("Segoe UI" 9 pt or "Tahoma" 8 pt) with an empty style.
VANTREL_LAST_ACT void SystemFontAt(TFont* Font) {
  ChangeOnce(Font, [&] {
    SetDefaultFont(Font, IsVistaOrLater());
    Font->SetStyle({});
  });
}
}  // namespace

// ---------------------------------------------------------------------------
// TCustomTabAppearance

TCustomTabAppearance::TCustomTabAppearance() : FFont(new TFont), FBackGround(new TGradientBackground) {
  // Without this forward, edits to the gradient background would change what is painted without
  // this appearance's OnChange hearing of it; during a ChangeOnce run the forwarded notice is
  // held.
  FBackGround->OnChange = [this](TObject*) { Changed(); };
  SetDefaultFont(FFont, IsVistaOrLater());
  // The threshold is strict: exactly 96 pixels per inch gives 8 pt, while 120 gives 9 pt.
  FFont->SetSize(DPIPixelsPerInch > 96 ? 9 : 8);
  FFont->SetStyle({});
}

void TCustomTabAppearance::Destroy() {
  FFont->EndAsPart();
  TPersistent::Destroy();
}

void TCustomTabAppearance::Changed() {
  // HoldChange is set during a ChangeOnce run on this object, so notices from setters and from the
  // background forward stop here instead of reaching OnChange one by one.
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

void TCustomTabAppearance::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  // Only switching on touches the font; switching off keeps whatever font is there, and neither
  // way calls Changed.
  if (Value) SetDefaultFont(FFont, IsVistaOrLater());
}

void TCustomTabAppearance::ClearColors() {
  // The fields are written through pointers, not setters, which is why nothing notifies; the list
  // names all 32 colour fields, so a new colour field must be added here to be cleared.
  for (TColor* c : {&FBorderColor, &FBorderColorHot, &FBorderColorSelected, &FBorderColorSelectedHot,
                    &FBorderColorDisabled, &FBorderColorDown, &FColor, &FColorTo, &FColorSelected, &FColorSelectedTo,
                    &FColorDisabled, &FColorDisabledTo, &FColorHot, &FColorHotTo, &FColorMirror, &FColorMirrorTo,
                    &FColorMirrorHot, &FColorMirrorHotTo, &FColorMirrorSelected, &FColorMirrorSelectedTo,
                    &FColorMirrorDisabled, &FColorMirrorDisabledTo, &FTextColor, &FTextColorHot, &FTextColorSelected,
                    &FTextColorDisabled, &FShadowColor, &FHighLightColor, &FHighLightColorHot,
                    &FHighLightColorSelected, &FHighLightColorSelectedHot, &FHighLightColorDown})
    *c = clNone;
}

void TCustomTabAppearance::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TCustomTabAppearance*>(Source);
  if (!s) return;
  // These plain copies bypass the setters and notify nothing; TextColor and TextColorHot are left
  // out here because they go through their setters in the run below, where their notices are held.
  FBorderColor = s->FBorderColor;
  FBorderColorHot = s->FBorderColorHot;
  FBorderColorSelectedHot = s->FBorderColorSelectedHot;
  FBorderColorDown = s->FBorderColorDown;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorHot = s->FColorHot;
  FColorHotTo = s->FColorHotTo;
  FColorSelectedTo = s->FColorSelectedTo;
  FBorderColorDisabled = s->FBorderColorDisabled;
  FBorderColorSelected = s->FBorderColorSelected;
  FColorDisabled = s->FColorDisabled;
  FColorDisabledTo = s->FColorDisabledTo;
  FColorSelected = s->FColorSelected;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
  FColorMirrorHot = s->FColorMirrorHot;
  FColorMirrorHotTo = s->FColorMirrorHotTo;
  FGradient = s->FGradient;
  FGradientMirror = s->FGradientMirror;
  FGradientHot = s->FGradientHot;
  FGradientMirrorHot = s->FGradientMirrorHot;
  FGradientSelected = s->FGradientSelected;
  FGradientMirrorSelected = s->FGradientMirrorSelected;
  FGradientDisabled = s->FGradientDisabled;
  FGradientMirrorDisabled = s->FGradientMirrorDisabled;
  FColorMirrorDisabledTo = s->FColorMirrorDisabledTo;
  FColorMirrorDisabled = s->FColorMirrorDisabled;
  FColorMirrorSelectedTo = s->FColorMirrorSelectedTo;
  FColorMirrorSelected = s->FColorMirrorSelected;
  FTextColorDisabled = s->FTextColorDisabled;
  FTextColorSelected = s->FTextColorSelected;
  FShadowColor = s->FShadowColor;
  FHighLightColor = s->FHighLightColor;
  FHighLightColorHot = s->FHighLightColorHot;
  FHighLightColorSelected = s->FHighLightColorSelected;
  FHighLightColorSelectedHot = s->FHighLightColorSelectedHot;
  FHighLightColorDown = s->FHighLightColorDown;
  // The background's notice reaches this one's, which the run holds.
  ChangeOnce(this, [&] {
    FFont->Assign(s->FFont);
    SetTextColor(s->FTextColor);
    SetTextColorHot(s->FTextColorHot);
    FBackGround->Assign(s->FBackGround);
  });
}

// ---------------------------------------------------------------------------
// TVistaBackground

namespace AdvToolBar {

void TVistaBackground::Changed() {
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

void TVistaBackground::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TVistaBackground*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // Shadow and highlight colours are copied for every background kind, although only the page
  // background exposes them; none of these direct stores notify.
  FSteps = s->FSteps;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
  FBorderColor = s->FBorderColor;
  FShadowColor = s->FShadowColor;
  FHighLightColor = s->FHighLightColor;
  ChangeOnce(this, [&] {
    SetGradient(s->FGradient);
    SetGradientMirror(s->FGradientMirror);
  });
}

}  // namespace AdvToolBar

// ---------------------------------------------------------------------------
// TVistaTextBackground

TVistaTextBackground::TVistaTextBackground() : FFont(new TFont) {
  // Unlike the tab appearance, the size stays 8 pt whatever the screen's pixels per inch.
  SetDefaultFont(FFont, IsVistaOrLater());
  FFont->SetSize(8);
  FFont->SetStyle({});
}

void TVistaTextBackground::Destroy() {
  FFont->EndAsPart();
  AdvToolBar::TVistaBackground::Destroy();
}

void TVistaTextBackground::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TVistaTextBackground*>(Source);
  if (!s) {
    AdvToolBar::TVistaBackground::Assign(Source);
    return;
  }
  // The base Assign runs inside this run, so the notices of its gradient setters are held together
  // with those of the text colours.
  ChangeOnce(this, [&] {
    AdvToolBar::TVistaBackground::Assign(Source);
    SetTextColor(s->FTextColor);
    SetTextColorExtended(s->FTextColorExtended);
    // No OnChange of the font is wired to this object, so copying it adds no notice; only the
    // setters above can.
    FFont->Assign(s->FFont);
  });
}

void TVistaTextBackground::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  if (Value) SetDefaultFont(FFont, IsVistaOrLater());
}

// ---------------------------------------------------------------------------
// TGroupAppearance

TGroupAppearance::TGroupAppearance()
    : FFont(new TFont),
      FCaptionAppearance(new TCaptionAppearance),
      FPageAppearance(new TVistaPageBackground),
      FTabAppearance(new TCustomTabAppearance),
      FToolBarAppearance(new TToolBarAppearance) {
  SystemFontAt(FFont);
  // Only the four nested appearances are wired; the group's own font is not, so editing it never
  // notifies.
  auto forward = [this](TObject*) { Changed(); };
  FCaptionAppearance->OnChange = forward;
  FPageAppearance->OnChange = forward;
  FTabAppearance->OnChange = forward;
  FToolBarAppearance->OnChange = forward;
}

void TGroupAppearance::Destroy() {
  EndParts(FFont, FTabAppearance);
  TPersistent::Destroy();
}

void TGroupAppearance::Changed() {
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

void TGroupAppearance::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  if (Value) SetDefaultFont(FFont, IsVistaOrLater());
}

void TGroupAppearance::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TGroupAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // Copied directly and before the run, so a change limited to Background goes through no setter
  // and raises no notice of its own.
  FBackground = s->FBackground;
  // The nested appearances' notices reach this one's, which the run holds.
  ChangeOnce(this, [&] {
    FCaptionAppearance->Assign(s->FCaptionAppearance);
    FPageAppearance->Assign(s->FPageAppearance);
    FTabAppearance->Assign(s->FTabAppearance);
    FToolBarAppearance->Assign(s->FToolBarAppearance);
    // Steps and these colours are stored directly; within the run only the nested Assigns and the
    // two gradient setters below raise notices.
    FSteps = s->FSteps;
    FColor = s->FColor;
    FColorTo = s->FColorTo;
    FColorMirror = s->FColorMirror;
    FColorMirrorTo = s->FColorMirrorTo;
    FBorderColor = s->FBorderColor;
    FTextColor = s->FTextColor;
    FFont->Assign(s->FFont);
    SetGradient(s->FGradient);
    SetGradientMirror(s->FGradientMirror);
  });
}
