/*
 * Sets up the glow button's default colour set and copies one appearance into another. The
 * constructor first writes every backing field directly, so each later setter compares against a
 * known value, then calls the setters for the defaults, deriving the pressed, checked and disabled
 * colours from the hot and normal ones already set. Assign copies a source appearance through the
 * same setters inside one ChangeOnce run, so OnChange fires at most once. Three fields
 * (BorderColorCheckedHot, TranspHover, NoBorderDefault) bypass the setters in both places and
 * never cause a notification.
 */
#include "ui/controls/buttons/GlowButtonAppearance.h"

#include "ui/controls/buttons/GlowButtonHelpers.h"

using GlowButton::AdjustColorChannels;

// Setter order matters: each derived colour reads a getter, so the hot and normal colours must be
// set before the lines that adjust them, and the down colours before the checked colours copy
// them.
TGlowButtonAppearance::TGlowButtonAppearance() {
  using G = TGDIPGradient;
  // Every field is given its first value here; the setters then see a
  // change only where the value differs, and no handler is installed yet.
  FBorderColor = FBorderColorHot = FBorderColorDown = FBorderColorDisabled = FBorderColorChecked = 0;
  FBorderColorFocused = FColor = FColorTo = FColorDown = FColorDownTo = FColorHot = FColorHotTo = 0;
  FColorCheckedTo = FColorDisabled = FColorDisabledTo = FColorChecked = FColorMirror = FColorMirrorTo = 0;
  FColorMirrorHot = FColorMirrorHotTo = FColorMirrorDown = FColorMirrorDownTo = 0;
  FColorMirrorDisabledTo = FColorMirrorDisabled = FColorMirrorCheckedTo = FColorMirrorChecked = 0;
  // Every gradient field starts as ggRadial; only those whose default differs (Gradient,
  // GradientMirror, GradientMirrorChecked) report a change below.
  FGradientDown = FGradientMirror = FGradientMirrorHot = FGradient = FGradientMirrorDown = G::ggRadial;
  FGradientHot = FGradientChecked = FGradientDisabled = FGradientMirrorChecked = FGradientMirrorDisabled = G::ggRadial;
  FTextColorHot = FTextColorDown = FTextColorChecked = FTextColor = 0;
  FSystemFont = false;
  // BorderColorCheckedHot gets its only default here, because no setter below touches it.
  FBorderColorCheckedHot = clNone;
  FTranspHover = false;
  FNoBorderDefault = false;

  SetColor(0xFFFFFF);
  SetColorTo(0xFFFFFF);
  SetColorMirror(0xC0C0C0);
  SetColorMirrorTo(0xFFFFFF);
  SetColorHot(0xF5F0E1);
  SetColorHotTo(0xF9D2B2);
  SetColorMirrorHot(0xF5C8AD);
  SetColorMirrorHotTo(0xFFF8F4);
  // Pressed and checked: the hot colours with red and green at 90 %.
  SetColorDown(AdjustColorChannels(ColorHot(), -10, -10, 0));
  // Worked example: green 240 at -10 % becomes Round(240 * 90 / 100) = 216, while blue 245 at 0 %
  // stays 245.
  SetColorDownTo(AdjustColorChannels(ColorHotTo(), -10, -10, 0));
  SetColorMirrorDown(AdjustColorChannels(ColorMirrorHot(), -10, -10, 0));
  SetColorMirrorDownTo(AdjustColorChannels(ColorMirrorHotTo(), -10, -10, 0));
  // Checked copies the pressed colours just computed, so a maintainer changing the pressed
  // defaults changes the checked ones too.
  SetColorChecked(ColorDown());
  SetColorCheckedTo(ColorDownTo());
  SetColorMirrorChecked(ColorMirrorDown());
  SetColorMirrorCheckedTo(ColorMirrorDownTo());
  // Disabled: the normal colours at 95 %.
  SetColorDisabled(AdjustColorChannels(Color(), -5, -5, -5));
  // A 255 channel at -5 % becomes Round(255 * 95 / 100) = 242.
  SetColorDisabledTo(AdjustColorChannels(ColorTo(), -5, -5, -5));
  SetColorMirrorDisabled(AdjustColorChannels(ColorMirror(), -5, -5, -5));
  SetColorMirrorDisabledTo(AdjustColorChannels(ColorMirrorTo(), -5, -5, -5));
  SetBorderColor(0xC0C0C0);
  SetBorderColorHot(0xFF0000);
  SetBorderColorDown(0x800000);
  SetBorderColorChecked(0xFF0000);
  SetBorderColorDisabled(0x808080);
  SetBorderColorFocused(0xE4AD89);
  SetGradient(G::ggVertical);
  SetGradientMirror(G::ggVertical);
  SetGradientHot(G::ggRadial);
  SetGradientMirrorHot(G::ggRadial);
  SetGradientDown(G::ggRadial);
  SetGradientMirrorDown(G::ggRadial);
  SetGradientChecked(G::ggRadial);
  SetGradientMirrorChecked(G::ggVertical);
  SetGradientDisabled(G::ggRadial);
  SetGradientMirrorDisabled(G::ggRadial);
  // The caption colour starts as clNone, unlike the state-specific text colours, which start at 0.
  SetTextColor(clNone);
  SetTextColorHot(0);
  SetTextColorDown(0);
  SetTextColorChecked(0);
  // SystemFont started false, so this setter call counts as a change.
  SetSystemFont(true);
}

// The handler call is the method's final step, so nothing here touches the object after OnChange
// runs.
void TGlowButtonAppearance::Changed() {
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

void TGlowButtonAppearance::Assign(TPersistent* Source) {
  // Only another appearance is copied field by field; anything else, including nullptr, goes to
  // TPersistent::Assign.
  auto* s = dynamic_cast<TGlowButtonAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // All setters run inside one ChangeOnce run, so a copy that alters several values yields a
  // single OnChange, and a copy that alters none yields no OnChange at all.
  ChangeOnce(this, [&] {
    SetColor(s->Color());
    SetColorTo(s->ColorTo());
    SetColorMirror(s->ColorMirror());
    SetColorMirrorTo(s->ColorMirrorTo());
    SetColorHot(s->ColorHot());
    SetColorHotTo(s->ColorHotTo());
    SetColorMirrorHot(s->ColorMirrorHot());
    SetColorMirrorHotTo(s->ColorMirrorHotTo());
    SetColorDown(s->ColorDown());
    SetColorDownTo(s->ColorDownTo());
    SetColorMirrorDown(s->ColorMirrorDown());
    SetColorMirrorDownTo(s->ColorMirrorDownTo());
    SetColorChecked(s->ColorChecked());
    SetColorCheckedTo(s->ColorCheckedTo());
    SetColorMirrorChecked(s->ColorMirrorChecked());
    SetColorMirrorCheckedTo(s->ColorMirrorCheckedTo());
    SetColorDisabled(s->ColorDisabled());
    SetColorDisabledTo(s->ColorDisabledTo());
    SetColorMirrorDisabled(s->ColorMirrorDisabled());
    SetColorMirrorDisabledTo(s->ColorMirrorDisabledTo());
    SetBorderColor(s->BorderColor());
    SetBorderColorHot(s->BorderColorHot());
    SetBorderColorDown(s->BorderColorDown());
    SetBorderColorChecked(s->BorderColorChecked());
    SetBorderColorDisabled(s->BorderColorDisabled());
    SetBorderColorFocused(s->BorderColorFocused());
    // Written without a setter, so a source differing only in this field (or in TranspHover or
    // NoBorderDefault below) fires no OnChange.
    FBorderColorCheckedHot = s->BorderColorCheckedHot();
    SetGradient(s->Gradient());
    SetGradientMirror(s->GradientMirror());
    SetGradientHot(s->GradientHot());
    SetGradientMirrorHot(s->GradientMirrorHot());
    SetGradientDown(s->GradientDown());
    SetGradientMirrorDown(s->GradientMirrorDown());
    SetGradientChecked(s->GradientChecked());
    SetGradientMirrorChecked(s->GradientMirrorChecked());
    SetGradientDisabled(s->GradientDisabled());
    SetGradientMirrorDisabled(s->GradientMirrorDisabled());
    SetTextColorHot(s->TextColorHot());
    SetTextColorDown(s->TextColorDown());
    SetTextColorChecked(s->TextColorChecked());
    SetTextColor(s->TextColor());
    SetSystemFont(s->SystemFont());
    FTranspHover = s->TranspHover();
    FNoBorderDefault = s->NoBorderDefault();
  });
}
