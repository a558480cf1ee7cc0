// The glow button's paint frame, size measuring and ribbon size states.
#include <memory>

#include "base/Forms.h"
#include "base/ImgList.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/draw/GdipPicture.h"

using namespace GlowButton;

namespace {
bool IsStacked(TButtonLayout L) {
  return L == TButtonLayout::blGlyphTop || L == TButtonLayout::blGlyphBottom || L == TButtonLayout::blGlyphTopAdjusted ||
         L == TButtonLayout::blGlyphBottomAdjusted;
}

// The seven values of one colour set.
struct TFaceColors {
  TColor C1, C2, C3, C4, Border;
  TGDIPGradient G1, G2;
};

TFaceColors NormalSet(TGlowButtonAppearance* A) {
  return {A->Color(), A->ColorTo(), A->ColorMirror(), A->ColorMirrorTo(), A->BorderColor(), A->Gradient(),
          A->GradientMirror()};
}
TFaceColors HotSet(TGlowButtonAppearance* A) {
  return {A->ColorHot(), A->ColorHotTo(), A->ColorMirrorHot(), A->ColorMirrorHotTo(), A->BorderColorHot(),
          A->GradientHot(), A->GradientMirrorHot()};
}
TFaceColors DownSet(TGlowButtonAppearance* A) {
  return {A->ColorDown(), A->ColorDownTo(), A->ColorMirrorDown(), A->ColorMirrorDownTo(), A->BorderColorDown(),
          A->GradientDown(), A->GradientMirrorDown()};
}
TFaceColors CheckedSet(TGlowButtonAppearance* A) {
  return {A->ColorChecked(), A->ColorCheckedTo(), A->ColorMirrorChecked(), A->ColorMirrorCheckedTo(),
          A->BorderColorChecked(), A->GradientChecked(), A->GradientMirrorChecked()};
}
TFaceColors DisabledSet(TGlowButtonAppearance* A) {
  return {A->ColorDisabled(), A->ColorDisabledTo(), A->ColorMirrorDisabled(), A->ColorMirrorDisabledTo(),
          A->BorderColorDisabled(), A->GradientDisabled(), A->GradientMirrorDisabled()};
}

// The four fills of A blended over B by P per cent.
void BlendFills(TFaceColors& Out, const TFaceColors& A, const TFaceColors& B, int P) {
  Out.C1 = GlowButton::BlendColor(A.C1, B.C1, P);
  Out.C2 = GlowButton::BlendColor(A.C2, B.C2, P);
  Out.C3 = GlowButton::BlendColor(A.C3, B.C3, P);
  Out.C4 = GlowButton::BlendColor(A.C4, B.C4, P);
}

// The seven values of a colour set into the face parameters.
void SetFaceColors(TGlowFaceParams& P, const TFaceColors& F) {
  P.Color = F.C1;
  P.ColorTo = F.C2;
  P.ColorMirror = F.C3;
  P.ColorMirrorTo = F.C4;
  P.BorderColor = F.Border;
  P.Gradient = F.G1;
  P.GradientMirror = F.G2;
}

bool Is2003Style(TKelStyle S) {
  return S == TKelStyle::tsOffice2003Blue || S == TKelStyle::tsOffice2003Silver ||
         S == TKelStyle::tsOffice2003Olive || S == TKelStyle::tsOffice2003Classic;
}

// Clears the painting mark also when an exception passes.
}  // namespace

void TAdvCustomGlowButton::PaintParentBackground(HDC DC) { GlowButton::PaintParentBackground(this, DC); }

// Shared by the paint and by CalcButtonSize. The image list is chosen in this order: the hot list
// while hot, if one is set; otherwise the normal list, or the disabled list for a disabled button
// that has one. If none of these is set, the fallback list FInternalImages is used, drawn enabled.
// The disabled branch leaves ImageEnabled at its default.
TGlowFaceParams TAdvCustomGlowButton::FaceParams(TCanvas* ACanvas, TFont* AFont, TBitmap* AGlyph,
                                                 bool WithDownPicture) {
  TGlowFaceParams P;
  P.Control = this;
  P.Canvas = ACanvas;
  P.R = ClientRect();
  SetFaceColors(P, NormalSet(FAppearance));
  P.BorderColorFocused = FAppearance->BorderColorFocused();
  // The image list of the state (the data-aware button's glyphs when the
  // button has none).
  if (Enabled() || !FDisabledImages) {
    P.Images = FHot && FHotImages ? FHotImages : FImages;
    P.ImageEnabled = Enabled();
  } else {
    P.Images = FDisabledImages;
  }
  if (!P.Images) {
    P.Images = FInternalImages;
    P.ImageEnabled = true;
  }
  P.DisabledImages = FDisabledImages;
  P.ImageIndex = FImageIndex;
  P.Picture = FIPicture;
  // Priority runs disabled, then hot, then down. For example, a hot, pressed button with a hot
  // picture shows the hot picture. An empty down picture falls back to the normal one.
  if (!Enabled() && !FIDisabledPicture->Empty())
    P.Picture = FIDisabledPicture;
  else if (FHot && !FIHotPicture->Empty())
    P.Picture = FIHotPicture;
  else if (WithDownPicture && (FState == TAdvButtonState::absDown ||
                               (FState == TAdvButtonState::absExclusive && FDownChecked && FGroupIndex > 0)))
    P.Picture = FIDownPicture->Empty() ? static_cast<TGDIPPicture*>(FIPicture)
                                       : static_cast<TGDIPPicture*>(FIDownPicture);
  P.Icon = FIcon;
  P.DefaultPicDrawing = FDefaultPicDrawing;
  P.GlyphBitmap = AGlyph;
  if (FShowCaption) {
    P.Caption = Caption();
    P.WideCaption = FWideCaption;
  }
  P.DefaultCaptionDrawing = FDefaultCaptionDrawing;
  P.Font = AFont;
  P.AntiAlias = FAntiAlias;
  P.Layout = FLayout;
  P.Spacing = FSpacing;
  P.MarginHorz = FMarginHorz;
  P.MarginVert = FMarginVert;
  P.WordWrap = FWordWrap;
  P.Trimming = FTrimming;
  P.Notes = FNotes;
  P.NotesFont = FNotesFont;
  P.AlwaysShowAccel = FAlwaysShowAccel;
  P.DropDownButton = FDropDownButton;
  P.DropDownPosition = FDropDownPosition;
  P.DropDownDirection = FDropDownDirection;
  P.DropDownSplit = FDropDownSplit;
  // HotPart is 1 while FInButton is set and 2 otherwise. It keeps its default unless the button
  // has a drop-down part and the mouse is over it or held down.
  if ((FMouseInControl || FMouseDown) && FDropDownButton) P.HotPart = FInButton ? 1 : 2;
  P.Enabled = Enabled();
  // This is computed from the fields directly, so an override of IsFocusBorderShown does not
  // change it.
  P.FocusBorder = FHasFocus && (FFocusType == TFocusType::ftBorder || FFocusType == TFocusType::ftHotBorder);
  P.Position = FButtonPosition;
  P.Bordered = IsBordered();
  P.Rounded = FRounded;
  P.DownChecked = FDownChecked;
  return P;
}

void TAdvCustomGlowButton::Paint() {
  // This catches a paint asked for from inside PaintButton, such as the SetBounds of an auto-sized
  // button, and returns at once instead of nesting.
  if (FPainting) return;
  // The paint runs handlers (the size hook, the resize of an auto-sized
  // button, OnDrawButton) and is also asked for by setters the program
  // calls: it runs as the button's own frame, and a button that a handler
  // freed is left alone, its mark included.
  const bool lives = InOwnFrame(this, [&] { WithFlagSet(this, FPainting, [&] { PaintButton(); }); });
  // The button was freed during the paint, so ProgramDoor must not see it.
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvCustomGlowButton::PaintButton() {
  TCanvas* canvas = Canvas();
  HDC dc = canvas->Handle();
  TRect client = ClientRect();
  TGlowButtonAppearance* A = FAppearance;

  // 2. The parent's background under a transparent button.
  if (FTransparent && (A->TranspHover() || !FMouseEnter || FStaticButton)) {
    int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, client.Width(), client.Height());
    PaintParentBackground(dc);
    RestoreDC(dc, saved);
  }

  // 3. State normalisation.
  ButtonGroup::PaintState(GroupMember(), FDragging);
  // FKeepDown forces the down state again on every paint, whatever the mouse did.
  if (FKeepDown) {
    FState = TAdvButtonState::absDown;
    FDown = true;
  }

  // 4. Colours.
  bool hotLook = false;
  // With ShowDisabled false, a disabled button keeps the colours of its state.
  bool disabledLook = (FState == TAdvButtonState::absDisabled || !Enabled()) && FShowDisabled;
  bool checkDown = FStyle == TAdvButtonStyle::bsCheck && FState == TAdvButtonState::absDown;
  TFaceColors f;
  if (disabledLook) {
    f = DisabledSet(A);
  } else if (FState == TAdvButtonState::absDown && FStyle == TAdvButtonStyle::bsButton) {
    f = DownSet(A);
    hotLook = true;
  } else if (FState == TAdvButtonState::absExclusive || checkDown) {
    f = CheckedSet(A);
    // The checked-hot border is used only under the mouse, when it is not clNone and the button is
    // not pressed.
    f.Border = FHasMouse && A->BorderColorCheckedHot() != clNone && !FDown ? A->BorderColorCheckedHot()
                                                                             : A->BorderColorChecked();
    if (FTimer && (FMouseInControl || (FStyle == TAdvButtonStyle::bsButton &&
                                       (FGroupIndex <= 0 || FState == TAdvButtonState::absDown))))
      BlendFills(f, CheckedSet(A), DownSet(A), FStepPush);
    if (FTimer && FMouseEnter && checkDown) BlendFills(f, CheckedSet(A), DownSet(A), FStepPush);
  } else if (FHot) {
    f = HotSet(A);
    hotLook = true;
  } else {
    f = NormalSet(A);
  }
  // A mirror colour of clNone makes the lower half start with the upper half's colour.
  if (f.C3 == clNone) f.C3 = f.C1;
  // While the glow timer runs, the fills fade between two sets by the current step. For example,
  // FStepHover 40 gives fills that are 40 per cent hot over normal. BlendFills leaves the border
  // alone, so it is blended separately here.
  if (FTimer) {
    if (!FDown && !FTransparent && FState != TAdvButtonState::absExclusive && !checkDown) {
      BlendFills(f, HotSet(A), NormalSet(A), FStepHover);
      f.Border = GlowButton::BlendColor(A->BorderColorHot(), A->BorderColor(), FStepHover);
    } else if (checkDown && FDown) {
      if (FMouseEnter)
        BlendFills(f, CheckedSet(A), DownSet(A), FStepPush);
      else
        BlendFills(f, DownSet(A), CheckedSet(A), FStepPush);
    } else if (FDown && FState != TAdvButtonState::absExclusive && !FKeepDown) {
      BlendFills(f, DownSet(A), HotSet(A), FStepPush);
      f.Border = GlowButton::BlendColor(A->BorderColorDown(), A->BorderColorHot(), FStepPush);
    }
  }

  // 5-13. Image list, picture, captions and the drop-down part, as the
  // button's properties and state give them.
  TFont font;
  font.Assign(Font());
  // This is a one-pixel placeholder. CalcButtonSize takes a width still 1 after PrepareGlyphBitmap
  // to mean that no glyph was prepared.
  TBitmap glyph(1, 1);
  TGlowFaceParams P = FaceParams(canvas, &font, &glyph, true);
  // In an Office 2003 style, a pressed button placed in a group keeps the normal border colour.
  if (FButtonPosition != TButtonPosition::bpStandalone && FDown && Is2003Style(FCompStyle)) f.Border = A->BorderColor();
  // The disabled look overrides the state colours and any blend chosen above.
  if (disabledLook) {
    TColor border = A->BorderColorDisabled();
    f = DisabledSet(A);
    f.Border = border;
  }
  // Focus of the hot kind paints the hot set unless the button is pressed. Because it comes after
  // the disabled check, it wins over that too.
  if (FHasFocus && (FFocusType == TFocusType::ftHot || FFocusType == TFocusType::ftHotBorder) && !FDown) {
    f = HotSet(A);
    hotLook = true;
  }
  bool hotFocus = FHasFocus && (FFocusType == TFocusType::ftHot || FFocusType == TFocusType::ftHotBorder);

  // 14. The caption font, a copy per paint.
  if (FHot) font.SetColor(A->TextColorHot());
  if (FState == TAdvButtonState::absDown) font.SetColor(A->TextColorDown());
  if (checkDown) font.SetColor(A->TextColorChecked());
  if (A->SystemFont()) font.SetName(FIsVista ? L"Segoe UI" : L"Tahoma");

  // 15. The glyph work bitmap.
  PrepareGlyphBitmap(&glyph);

  // 16. The linked action's images.
  if (auto* action = dynamic_cast<TCustomAction*>(Action()); action && action->ImageIndex() >= 0 && action->ActionList()) {
    TCustomActionList* al = action->ActionList();
    if (auto* manager = dynamic_cast<TActionManager*>(al)) {
      if (!Enabled()) {
        TCustomImageList* d = FButtonSizeState == TButtonSizeState::bsLarge && manager->LargeDisabledImages()
                                  ? manager->LargeDisabledImages()
                                  : manager->DisabledImages();
        if (d && (!P.Images || FImageListType == TImageListType::ipActionList)) {
          P.Images = d;
          P.ImageEnabled = true;
        }
        if (d) FImageIndex = action->ImageIndex();
      }
      if (Enabled() || !P.Images) {
        TCustomImageList* l = FButtonSizeState == TButtonSizeState::bsLarge && manager->LargeImages()
                                  ? manager->LargeImages()
                                  : manager->Images();
        if (l && (!P.Images || FImageListType == TImageListType::ipActionList)) {
          P.Images = l;
          P.ImageEnabled = Enabled();
        }
        if (l) FImageIndex = action->ImageIndex();
      }
    } else if (al->Images()) {
      if (!P.Images || FImageListType == TImageListType::ipActionList) {
        P.Images = al->Images();
        P.ImageEnabled = Enabled();
      }
      FImageIndex = action->ImageIndex();
    }
    P.ImageIndex = FImageIndex;
  }

  // 17-18.
  AdjustPicture(P.Picture);
  // Auto-sized glyph and label sizes draw 16 by 16 glyphs and prefer a list image over the
  // picture. The glyph size also drops both captions.
  if (FAutoSize) {
    if (FButtonSizeState < TButtonSizeState::bsLarge) {
      P.ForcedGlyphSize = TSize(16, 16);
      if (P.Images && FImageIndex >= 0) P.Picture = nullptr;
    }
    if (FButtonSizeState == TButtonSizeState::bsGlyph) P.Caption.clear(), P.WideCaption.clear();
  }

  // What only painting decides.
  SetFaceColors(P, f);
  P.HotOrDown = hotLook;
  // The face is skipped for a static button. It is also skipped for a transparent one that is
  // neither hovered, hot-focused nor down.
  P.NoFace = FStaticButton || (FTransparent && !FMouseEnter && !hotFocus && FState != TAdvButtonState::absDown);
  P.MouseEnter = FMouseEnter;
  P.OverlappedText = FOverlappedText;
  P.DroppedDown = FDroppedDown;
  P.TransparentHover = A->TranspHover() && FTransparent;
  P.IsOnGlassQAT = FInternalIsOnGlassQAT;
  P.NoBorderDefault = A->NoBorderDefault();
  TGlowFaceResult res;

  // 19. The measuring pass.
  if (FDoAutoSize || (FFirstPaint && FAutoSize)) {
    P.Measuring = true;
    PaintGlowFace(P, res);
    P.Measuring = false;
    if (FAutoSize) {
      int w0 = res.Size.cx, h0 = res.Size.cy;
      // For example, with w0 50, FSpacing 2 and FMarginHorz 1, a button with a caption is 6+50+2+2
      // = 60 wide. Without a caption it is 50-1+2 = 51 wide.
      int w = FShowCaption && !Caption().empty() ? 3 * FSpacing + w0 + 2 + 2 * FMarginHorz : w0 - 1 + 2 * FMarginHorz;
      // Stacked layouts add no spacing to the height, so h0 30 with FMarginVert 1 gives 32. A
      // side-by-side layout gives 36 instead.
      int h = IsStacked(FLayout) ? 2 * FMarginVert + h0 : 2 * FSpacing + h0 + 2 * FMarginVert;
      if (FDropDownButton) {
        if (FDropDownPosition == TDropDownPosition::dpBottom)
          h += DropDownPartWidth();
        else
          w += DropDownPartWidth();
      }
      if (FOnSetButtonSize) FOnSetButtonSize(this, w, h);
      // Bounds are set only on a change, so the paint that the resize causes does not resize
      // again.
      if (w != FWidth || h != FHeight) SetBounds(FLeft, FTop, w, h);
    }
    FFirstPaint = false;
  }

  // 20-22.
  PaintGlowFace(P, res);
  AfterDrawButton();
  if (OnDrawButton) {
    // Down wins over hot. The state passed is never derived from FHot or from focus.
    TGlowButtonState s = FState == TAdvButtonState::absDown ? TGlowButtonState::gsDown
                         : FMouseEnter                      ? TGlowButtonState::gsHot
                                                            : TGlowButtonState::gsNormal;
    OnDrawButton(this, canvas, ClientRect(), s);
  }

  // 24. The parent's background in the rounded corners.
  if (!FParent) return;
  // The single outer corner pixels of a rounded face are repainted with the parent's background.
  // Standalone buttons get all four corners, bpLeft the left two, bpRight the right two, and
  // bpMiddle none.
  if (FRounded && (!FTransparent || FMouseEnter || FState == TAdvButtonState::absDown || FHot) &&
      FButtonPosition != TButtonPosition::bpMiddle) {
    int R = client.right, B = client.bottom;
    std::vector<POINT> corners;
    if (FButtonPosition == TButtonPosition::bpStandalone || FButtonPosition == TButtonPosition::bpLeft) {
      corners.push_back({0, 0});
      corners.push_back({0, B - 1});
    }
    if (FButtonPosition == TButtonPosition::bpStandalone || FButtonPosition == TButtonPosition::bpRight) {
      corners.push_back({R - 1, 0});
      corners.push_back({R - 1, B - 1});
    }
    // The clip region is in device coordinates.
    POINT org{0, 0};
    // The region is built at the DC origin, so corners stay right when the canvas origin is moved.
    LPtoDP(dc, &org, 1);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    for (POINT c : corners) {
      HRGN one = CreateRectRgn(org.x + c.x, org.y + c.y, org.x + c.x + 1, org.y + c.y + 1);
      CombineRgn(rgn, rgn, one, RGN_OR);
      DeleteObject(one);
    }
    int saved = SaveDC(dc);
    ExtSelectClipRgn(dc, rgn, RGN_AND);
    PaintParentBackground(dc);
    RestoreDC(dc, saved);
    DeleteObject(rgn);
  }
}

// This measures much as the paint's measuring pass does, with a few differences. The down picture
// is never used. An action's list is taken only when its index equals FImageIndex. The layout
// follows State rather than the current one.
void TAdvCustomGlowButton::CalcButtonSize(TButtonSizeState State, TSize& Size) {
  // The face asks the form how to show accelerators, and the form's window
  // procedure may free it (and the button): the measure runs as the
  // button's own frame.
  InOwnFrame(this, [&] {
    // Measuring draws the face too: on a scratch bitmap, so that the button
    // on screen keeps its look.
    TBitmap scratch(Max(1, FWidth), Max(1, FHeight));
    scratch.Canvas()->Font()->Assign(Font());
    TFont font;
    font.Assign(Font());
    TBitmap glyph(1, 1);
    TGlowFaceParams P = FaceParams(scratch.Canvas(), &font, &glyph, false);
    PrepareGlyphBitmap(&glyph);
    if (auto* action = dynamic_cast<TCustomAction*>(Action());
        action && action->ImageIndex() >= 0 && action->ImageIndex() == FImageIndex && action->ActionList() &&
        action->ActionList()->Images()) {
      P.Images = action->ActionList()->Images();
      P.ImageEnabled = Enabled();
    }
    if (FAutoSize) {
      if (State < TButtonSizeState::bsLarge) {
        P.ForcedGlyphSize = TSize(16, 16);
        TGDIPPicture* picture = P.Picture;
        // If PrepareGlyphBitmap left the glyph unsized, the picture is drawn into the glyph
        // bitmap. It is then measured at its own size instead of as a picture. GetImageSizes runs
        // first when the width is not yet known.
        if (glyph.Width() == 1 && picture && !picture->Empty()) {
          if (picture->Width() == 0) picture->GetImageSizes();
          glyph.SetSize(picture->Width(), picture->Height());
          TGPGraphics g(glyph.Canvas()->Handle());
          picture->DrawImage(&g, 0, 0);
          P.Picture = nullptr;
        }
      }
      if (P.Images && FImageIndex >= 0) P.Picture = nullptr;
      if (State == TButtonSizeState::bsGlyph) P.Caption.clear(), P.WideCaption.clear();
      // bsLarge measures with the layout saved when the button left the large state. The smaller
      // states measure glyph-left with the drop-down part on the right.
      if (State == TButtonSizeState::bsLarge) {
        P.Layout = FOldLayout;
        P.DropDownPosition = FOldDropDownPosition;
      } else {
        P.Layout = TButtonLayout::blGlyphLeft;
        P.DropDownPosition = TDropDownPosition::dpRight;
      }
    }
    P.Measuring = true;
    TGlowFaceResult res;
    PaintGlowFace(P, res);
    Size = res.Size;
    // These extras always assume a caption, unlike the paint's formula. For example, 50 by 30 with
    // spacing 2 and margins 1 measures 60 by 36.
    Size.cx += 3 * FSpacing + 2 * FMarginHorz + 2;
    Size.cy += 2 * FSpacing + 2 * FMarginVert;
    if (FDropDownButton) {
      if (P.DropDownPosition == TDropDownPosition::dpBottom)
        Size.cy += DropDownPartWidth();
      else
        Size.cx += DropDownPartWidth();
    }
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetButtonSizeState(TButtonSizeState Value) {
  if (FButtonSizeState == Value) return;
  // The layout is saved only when leaving bsLarge. Going from glyph to label therefore keeps the
  // large layout for the way back.
  if (FButtonSizeState == TButtonSizeState::bsLarge) {
    FOldLayout = FLayout;
    FOldDropDownPosition = FDropDownPosition;
  }
  FButtonSizeState = Value;
  // The drop-down part's size change runs the resize handlers, which may
  // free the button: the rest follows as its own frame.
  InOwnFrame(this, [&] {
    // A button that is not auto-sized keeps its layout in every size state and is only repainted.
    if (FAutoSize) {
      if (Value == TButtonSizeState::bsLarge) {
        SetLayout(FOldLayout);
        SetDropDownPosition(FOldDropDownPosition);
      } else {
        SetLayout(TButtonLayout::blGlyphLeft);
        SetDropDownPosition(TDropDownPosition::dpRight);
      }
    }
    SetFirstPaintAndPaint();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetFirstPaintAndPaint() {
  // With FFirstPaint set, the next paint of an auto-sized button measures again. Without a handle
  // or a parent, that happens at the first later paint.
  FFirstPaint = true;
  // At once, so that an auto-sized button has its new size now.
  if (HandleAllocated() && FParent) Paint();
}
