/*
 * Sets up the small glow buttons and picks the colour set a button's face is drawn in.
 */
#include "ui/toolbar/bars/SmallGlowButtons.h"

// The font's change runs the button's handlers: the set-up runs as the
// button's own frame.
void SetSmallGlowButtonDefaults(TControl* Button) {
  InOwnFrame(Button, [&] {
    Button->SetBounds(0, 0, 22, 23);
    Button->SetControlStyle({TControlStyleItem::csCaptureMouse, TControlStyleItem::csDoubleClicks});
    Button->SetParentFont(true);
    Button->Font()->SetName(L"Tahoma");
    Button->SetShowHint(false);
  });
}

// Disabled wins over everything, then pressed over hot: a button that is both pressed and hot gets
// the down colours, and a disabled one that is pressed gets the disabled colours.
TGlowStateColors GlowStateColors(TGlowButtonAppearance* A, bool Enabled, bool Pressed, bool Hot) {
  if (!Enabled)
    return {A->ColorDisabled(), A->ColorDisabledTo(), A->ColorMirrorDisabled(), A->ColorMirrorDisabledTo(),
            A->BorderColorDisabled(), A->GradientDisabled(), A->GradientMirrorDisabled()};
  if (Pressed)
    return {A->ColorDown(), A->ColorDownTo(), A->ColorMirrorDown(), A->ColorMirrorDownTo(), A->BorderColorDown(),
            A->GradientDown(), A->GradientMirrorDown()};
  if (Hot)
    return {A->ColorHot(), A->ColorHotTo(), A->ColorMirrorHot(), A->ColorMirrorHotTo(), A->BorderColorHot(),
            A->GradientHot(), A->GradientMirrorHot()};
  return {A->Color(), A->ColorTo(), A->ColorMirror(), A->ColorMirrorTo(), A->BorderColor(), A->Gradient(),
          A->GradientMirror()};
}
