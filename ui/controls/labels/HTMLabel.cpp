/*
 * Implements the HTML label. TLabelMarkup holds the lines and images, and every layout,
 * measurement and hit test goes through RenderMarkup. RenderMarkup fills a THtmlRenderParams and
 * records the rendered size in FXSize and FYSize. PaintLabel runs a check-only pass to learn the
 * text size when auto-sizing or aligning vertically, resizes the control and shifts the text, then
 * renders for real. An opaque label renders into an off-screen bitmap. Mouse handling re-renders
 * check-only onto a 1x1 bitmap to find the anchor and link index under the pointer. It keeps
 * FHoverHyperLink and FCurrHoverRect for hover repaints on the parent and raises the anchor
 * events.
 */
#include "ui/controls/labels/HTMLabel.h"

#include <memory>

#include "base/Forms.h"
#include "base/Hints.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/labels/LabelMarkup.h"
#include "ui/draw/HtmlHelpers.h"
#include "ui/draw/HtmlRender.h"
#include "ui/draw/HtmlText.h"
#include "ui/draw/PictureContainer.h"


THTMLabel::THTMLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
  // A markup change only invalidates; the text size is worked out on the next paint.
  FMarkup = new TLabelMarkup(this, [this] { Invalidate(); });
  SetBounds(FLeft, FTop, 120, FHeight);
  FText.clear();
  SetAutoSize(false);
  SetTransparent(true);
  // A label placed in a designer starts with a sample text.
  if (IsDesigning() && (!Owner() || !Owner()->IsLoading())) HTMLText()->Add(L"Kel <b>HTML</b> label " + Name());
}

String THTMLabel::Version() { return TAdvCustomGlowButton::VersionText(GetVersionNr()); }

void THTMLabel::Loaded() {
  TCustomLabel::Loaded();
  FText.clear();
  // Reapplied after loading because SetAutoSizing does no sizing while loading.
  SetAutoSizing(FAutoSizing);
}

void THTMLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomLabel::Notification(AComponent, Operation);
  // FMarkup is checked because it can be null when a notification arrives.
  if (FMarkup) FMarkup->Notification(AComponent, Operation);
}

// ---------------------------------------------------------------------------
// Setters

#define HTMLABEL_SETTER(Type, Name)       \
  void THTMLabel::Set##Name(Type Value) { \
    if (F##Name == Value) return;         \
    F##Name = Value;                      \
    Invalidate();                         \
  }
// Setters made by this macro return on an equal value without invalidating. The second macro below
// always invalidates.
HTMLABEL_SETTER(TColor, ShadowColor)
HTMLABEL_SETTER(int, ShadowOffset)
HTMLABEL_SETTER(TColor, URLColor)
HTMLABEL_SETTER(TColor, ColorTo)
HTMLABEL_SETTER(TColor, BorderColor)
HTMLABEL_SETTER(TGradientType, GradientType)
HTMLABEL_SETTER(int, LineSpacing)
HTMLABEL_SETTER(int, LineWidth)
HTMLABEL_SETTER(TVAlignment, VAlignment)
HTMLABEL_SETTER(bool, Ellipsis)
#undef HTMLABEL_SETTER

#define HTMLABEL_ALWAYS(Type, Name)       \
  void THTMLabel::Set##Name(Type Value) { \
    F##Name = Value;                      \
    Invalidate();                         \
  }
HTMLABEL_ALWAYS(TBevelCut, BevelInner)
HTMLABEL_ALWAYS(TBevelCut, BevelOuter)
HTMLABEL_ALWAYS(int, BevelWidth)
HTMLABEL_ALWAYS(int, BorderWidth)
HTMLABEL_ALWAYS(TBorderStyleKind, BorderStyle)
#undef HTMLABEL_ALWAYS

void THTMLabel::SetAutoSizeType(TAutoSizeType Value) {
  // Reapplies auto sizing so the new type takes effect.
  FAutoSizeType = Value;
  SetAutoSizing(FAutoSizing);
}

void THTMLabel::SetAutoSizing(bool Value) {
  FAutoSizing = Value;
  // The size change runs the resize handlers (the parent's align among
  // them), which may free the label: it runs as the label's own frame.
  InOwnFrame(this, [&] {
    // Shrinks the aligned dimension to 6 so the next paint grows it to fit the text. This is
    // skipped for vertical sizing with non-top alignment. Example: an alLeft label gets width 6,
    // and PaintLabel sets it to the text width + 6 when the type sizes horizontally.
    if (!IsLoading() && Value && (FAutoSizeType != TAutoSizeType::asVertical || FVAlignment == TVAlignment::tvaTop)) {
      if (FAlign == TAlign::alLeft || FAlign == TAlign::alRight) SetWidth(6);
      if (FAlign == TAlign::alTop || FAlign == TAlign::alBottom) SetHeight(6);
    }
    Invalidate();
  });
  dispatch_frames::Resume();
}

void THTMLabel::SetHTMLText(TStrings* Value) {
  // The lines joined by the markup rule, so that words of two lines do not
  // run together. The lines tell their change: a handler that frees the
  // label ends the setter there.
  InOwnFrame(this, [&] {
    SetJoinedMarkup(HTMLText(), Value);
    HTMLChanged();
  });
  dispatch_frames::Resume();
}

void THTMLabel::HilightText(const String& HiText, bool DoCase) {
  String r;
  // The whole text goes through InsertMarkTags with tag name hi and DoCase, then is set back in
  // one SetText. MarkText uses tag e, and the two removers strip the same names.
  InsertMarkTags(HTMLText()->Text(), HiText, L"hi", r, DoCase);
  HTMLText()->SetText(r);
}

void THTMLabel::MarkText(const String& HiText, bool DoCase) {
  String r;
  InsertMarkTags(HTMLText()->Text(), HiText, L"e", r, DoCase);
  HTMLText()->SetText(r);
}

void THTMLabel::UnHilightText() {
  String r;
  RemoveMarkTags(HTMLText()->Text(), L"hi", r);
  HTMLText()->SetText(r);
}

void THTMLabel::UnMarkText() {
  String r;
  RemoveMarkTags(HTMLText()->Text(), L"e", r);
  HTMLText()->SetText(r);
}

void THTMLabel::Destroy() {
  // The markup part is ended before the base destroy.
  FMarkup->EndAsPart();
  TCustomLabel::Destroy();
}

String THTMLabel::GetMarkup() { return FMarkup->Markup(); }

String THTMLabel::Text() { return HtmlToPlainText(GetMarkup()); }

// ---------------------------------------------------------------------------
// Rendering

bool THTMLabel::RenderMarkup(TCanvas* ACanvas, const TRect& R, int X, int Y, int HoverLink, bool CheckOnly,
                             bool Print, int ShadowOffset, bool HoverOption, TColor URLColor, TColor HoverColor,
                             TColor HoverFontColor, TColor ShadowColor, String& Anchor, String& Title, int& Index,
                             TRect& AnchorRect) {
  THtmlRenderParams p = FMarkup->RenderParams(ACanvas, GetMarkup(), R, X, Y);
  p.HoverLink = HoverLink;
  p.ShadowOffset = ShadowOffset;
  p.CheckOnly = CheckOnly;
  p.Print = Print;
  p.Blink = false;
  p.Hover = HoverOption;
  // Word wrap is off while ellipsis is on.
  p.WordWrap = !FEllipsis;
  p.URLColor = URLColor;
  p.HoverColor = HoverColor;
  p.HoverFontColor = HoverFontColor;
  p.ShadowColor = ShadowColor;
  p.LineSpacing = FLineSpacing;
  p.BiDiMode = BiDiMode();
  THtmlRenderResult r;
  // HoverRect is seeded with the caller's rectangle before rendering.
  r.HoverRect = AnchorRect;
  bool over = RenderHtml(p, r);
  FXSize = r.XSize;
  FYSize = r.YSize;
  if (over) {
    Anchor = r.AnchorVal;
    Title = r.FocusAnchor;
    AnchorRect = r.HoverRect;
  }
  // Index is written even on a miss, so callers always get the engine's mouse link.
  Index = r.MouseLink;
  return over;
}

// Measures with a maximum width of 4096.
TSize THTMLabel::HTMLSize() { return GetSizeWithMaxWidth(4096); }

TSize THTMLabel::GetSizeWithMaxWidth(int AMaxWidth) {
  TBitmap b(1, 1);
  b.Canvas()->Font()->Assign(Font());
  String a, t;
  int i = -1;
  TRect ar;
  RenderMarkup(b.Canvas(), TRect(0, 0, AMaxWidth, 4096), -1, -1, -1, true, false, FShadowOffset, FHover, FURLColor,
               FHoverColor, FHoverFontColor, FShadowColor, a, t, i, ar);
  return TSize(FXSize, FYSize);
}

void THTMLabel::HTMLPrint(TCanvas* ACanvas, TRect R) {
  String a, t;
  int i = -1;
  TRect ar;
  // Centre or bottom alignment needs FYSize from a measuring pass first. For R 100 high and text
  // 40 high: centre moves top down by 30, and bottom sets top to bottom - 40.
  if (FVAlignment != TVAlignment::tvaTop) {
    RenderMarkup(ACanvas, R, 0, 0, -1, true, true, 1, false, FURLColor, clNone, clNone, clGray, a, t, i, ar);
    if (FVAlignment == TVAlignment::tvaCenter)
      R.top += (R.Height() - FYSize) / 2;
    else
      R.top = R.bottom - FYSize;
  }
  // The real pass prints with a shadow offset of 1, no hover and a grey shadow.
  RenderMarkup(ACanvas, R, 0, 0, -1, false, true, 1, false, FURLColor, clNone, clNone, clGray, a, t, i, ar);
}

void THTMLabel::Paint() {
  // The auto-size changes the label's size, whose handlers may free it:
  // the paint runs as the label's own frame (also when called from
  // elsewhere than the label's paint message).
  const bool lives = InOwnFrame(this, [&] { PaintLabel(); });
  if (!lives) return;
  ProgramDoor({this});
}

void THTMLabel::PaintLabel() {
  TRect client = ClientRect();
  // An empty client area paints nothing.
  if (client.IsEmpty()) return;
  FText.clear();
  TRect R = client;
  // One gradient step per 4 pixels of width; 120 pixels gives 30 steps.
  int steps = R.Width() / 4;
  std::unique_ptr<TBitmap> buffer;
  TCanvas* c = Canvas();
  bool lineType = FGradientType == TGradientType::gtBottomLine || FGradientType == TGradientType::gtCenterLine ||
                  FGradientType == TGradientType::gtTopLine;
  if (!Transparent()) {
    // An opaque label paints into a bitmap of the client size, which is copied onto the canvas in
    // one Draw at the end.
    buffer = std::make_unique<TBitmap>(client.Width(), client.Height());
    c = buffer->Canvas();
    // Line types and a missing ColorTo get a plain fill; line types then add the gradient band
    // below.
    if (FColorTo == clNone || lineType) {
      c->Brush()->SetColor(Color());
      c->FillRect(R);
    } else {
      DrawSteppedGradient(c, Color(), FColorTo, FGradientType == TGradientType::gtFullHorizontal, R, steps);
    }
  }
  if (lineType) {
    TRect band = R;
    if (FGradientType == TGradientType::gtBottomLine)
      band.top = band.bottom - FLineWidth;
    else if (FGradientType == TGradientType::gtCenterLine)
      band.top += (band.Height() - FLineWidth) / 2, band.bottom = band.top + FLineWidth;
    else
      band.bottom = band.top + FLineWidth;
    DrawSteppedGradient(c, Color(), FColorTo, true, band, steps);
  }
  c->Font()->Assign(Font());
  // While the markup is updating, only the background is painted.
  if (FMarkup->Updating()) return;

  if (FBevelOuter != TBevelCut::bvNone) {
    bool lowered = FBevelOuter == TBevelCut::bvLowered;
    Frame3D(c, R, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, FBevelWidth);
  }
  Frame3D(c, R, Color(), Color(), FBorderWidth);
  if (FBevelInner != TBevelCut::bvNone) {
    bool lowered = FBevelInner == TBevelCut::bvLowered;
    Frame3D(c, R, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, FBevelWidth);
  }
  int a = 0;
  // a and b split the pen width around the edge; width 3 gives a=2, b=1, and the outline runs
  // outside R by those amounts.
  if (FBorderStyle == TBorderStyleKind::bsSingle && FBorderWidth > 0 && FBorderColor != clNone) {
    a = (FBorderWidth + 1) / 2;
    int b = FBorderWidth / 2;
    c->Pen()->SetColor(FBorderColor);
    c->Pen()->SetWidth(FBorderWidth);
    c->MoveTo(R.left - a, R.top - a);
    c->LineTo(R.right + b, R.top - a);
    c->LineTo(R.right + b, R.bottom + b);
    c->LineTo(R.left - a, R.bottom + b);
    c->LineTo(R.left - a, R.top - a);
    c->Pen()->SetWidth(1);
  }
  // The text rectangle is shrunk by the bevel width and by a, so text stays inside the bevels and
  // border.
  if (FBevelOuter != TBevelCut::bvNone || FBevelInner != TBevelCut::bvNone) R.Inflate(-FBevelWidth, -FBevelWidth);
  if (FBorderStyle == TBorderStyleKind::bsSingle) R.Inflate(-a, -a);

  bool vertical = FAutoSizeType == TAutoSizeType::asVertical || FAutoSizeType == TAutoSizeType::asBoth;
  bool horizontal = FAutoSizeType == TAutoSizeType::asHorizontal || FAutoSizeType == TAutoSizeType::asBoth;
  bool alignNoneLR = FAlign == TAlign::alNone || FAlign == TAlign::alLeft || FAlign == TAlign::alRight;
  bool alignNoneTB = FAlign == TAlign::alNone || FAlign == TAlign::alTop || FAlign == TAlign::alBottom;
  // Vertical auto sizing lays the text out top-aligned, since the label is made to fit it.
  TVAlignment eff = FAutoSizing && vertical ? TVAlignment::tvaTop : FVAlignment;
  if (FAutoSizing) {
    // Extended by 65535 in the auto-sized direction, so the measured size is not limited by the
    // current size.
    if (alignNoneLR && horizontal) R.right += 65535;
    if (alignNoneTB && vertical) R.bottom += 65535;
  }
  TPoint cur = Screen ? ScreenToClient(Screen->CursorPos()) : TPoint();
  String an, ti;
  int idx = -1;
  TRect ar;
  int tw = 0, th = 0;
  // The measuring pass runs only when the size is needed for resizing or alignment.
  if (FAutoSizing || eff != TVAlignment::tvaTop) {
    RenderMarkup(c, R, cur.x, cur.y, FHoverHyperLink, true, false, FShadowOffset, FHover, FURLColor, FHoverColor,
                 FHoverFontColor, FShadowColor, an, ti, idx, ar);
    tw = FXSize;
    th = FYSize;
  }
  bool resized = false;
  if (FAutoSizing) {
    // Under auto sizing, a centred label's text moves down 3 pixels and a bottom-aligned one 6, on
    // top of any shift below.
    if (FVAlignment == TVAlignment::tvaCenter) R.top += 3;
    if (FVAlignment == TVAlignment::tvaBottom) R.top += 6;
    if (FBorderStyle == TBorderStyleKind::bsSingle) {
      tw += 2 * FBorderWidth;
      th += 2 * FBorderWidth;
    }
    // New size is the text size + 6, plus twice the border width for a single border. Text 18 high
    // with border width 1 gives height 26.
    if (alignNoneTB && vertical && FHeight != th + 6) {
      SetHeight(th + 6);
      resized = true;
    }
    if (alignNoneLR && horizontal && FWidth != tw + 6) {
      SetWidth(tw + 6);
      resized = true;
    }
  }
  if (eff == TVAlignment::tvaCenter)
    R.top += (R.Height() - th) / 2;
  else if (eff == TVAlignment::tvaBottom)
    R.top = R.bottom - th;
  RenderMarkup(c, R, cur.x, cur.y, FHoverHyperLink, false, false, FShadowOffset, FHover, FURLColor, FHoverColor,
               FHoverFontColor, FShadowColor, an, ti, idx, ar);
  // The off-screen result is copied to the real canvas.
  if (buffer) Canvas()->Draw(0, 0, buffer.get());
  // OnNewSize fires only after an actual size change, once drawing is done.
  if (resized && OnNewSize) OnNewSize(this, FWidth, FHeight);
}

// ---------------------------------------------------------------------------
// Mouse and hints

String THTMLabel::IsAnchor(int X, int Y, bool Title) {
  // The rectangle is shrunk by the bevel width and the border width, then text is aligned inside
  // it as in HTMLPrint.
  TRect R = ClientRect();
  if (FBevelOuter != TBevelCut::bvNone || FBevelInner != TBevelCut::bvNone) R.Inflate(-FBevelWidth, -FBevelWidth);
  R.Inflate(-FBorderWidth, -FBorderWidth);
  TBitmap b(1, 1);
  TCanvas* c = b.Canvas();
  c->Font()->Assign(Font());
  String an, ti;
  int idx = -1;
  TRect ar(-1, -1, -1, -1);
  if (FVAlignment != TVAlignment::tvaTop) {
    RenderMarkup(c, R, -1, -1, -1, true, false, FShadowOffset, false, clWhite, clNone, clNone, clNone, an, ti, idx, ar);
    // The text is shifted only when it is shorter than the rectangle.
    if (FYSize < R.Height()) {
      if (FVAlignment == TVAlignment::tvaCenter)
        R.top += (R.Height() - FYSize) / 2;
      else
        R.top = R.bottom - FYSize;
    }
  }
  // Outputs are reset so results from the measuring pass do not count as a hit.
  ar = TRect(-1, -1, -1, -1);
  an.clear();
  ti.clear();
  bool over = RenderMarkup(c, R, X, Y, -1, true, false, FShadowOffset, false, clWhite, clNone, clNone, clNone, an,
                           ti, idx, ar);
  // The hover index follows the hit, and is -1 on a miss.
  FHoverHyperLink = over ? idx : -1;
  if (!over) return String();
  FCurrHoverRect = ar;
  // With Title set, the anchor's title is returned when it has one; otherwise the anchor is
  // returned.
  if (Title && !ti.empty()) return ti;
  return an;
}

void THTMLabel::InvalidateOnParent(const TRect& R) {
  if (!FParent || !FParent->HandleAllocated()) return;
  TRect r = R;
  // Moved into parent coordinates, because the repaint is requested on the parent's window.
  r.Offset(FLeft, FTop);
  InvalidateRect(FParent->Handle(), &r, TRUE);
}

void THTMLabel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomLabel::MouseMove(Shift, X, Y);
  TRect previous = FCurrHoverRect;
  String anchor = IsAnchor(X, Y, false);
  if (!anchor.empty()) {
    // Repaints the previous hover rectangle when the anchor or its rectangle changed, or nothing
    // was hovered. This needs hover on and a previous rectangle, marked by left != -1.
    if ((anchor != FAnchor || FCurrHoverRect != previous || FOldHoverHyperLink == -1) && FHover &&
        previous.left != -1)
      InvalidateOnParent(previous);
    // On entering a link: cancel any showing hint, set the hand cursor, raise OnAnchorEnter and
    // repaint.
    if (Cursor() == crDefault || anchor != FAnchor || FHoverHyperLink != FOldHoverHyperLink) {
      if (FAnchorHint && Application) Application->CancelHint();
      SetCursor(crHandPoint);
      if (OnAnchorEnter) OnAnchorEnter(this, anchor);
      if (FHover) InvalidateOnParent(FCurrHoverRect.left == -1 ? ClientRect() : previous);
    }
    FAnchor = anchor;
    FOldHoverHyperLink = FHoverHyperLink;
    if (FHover) InvalidateOnParent(FCurrHoverRect);
  } else if (Cursor() == crHandPoint) {
    SetCursor(crDefault);
    if (OnAnchorExit) OnAnchorExit(this, String());
    if (FHover) InvalidateOnParent(previous.left == -1 ? ClientRect() : previous);
    FAnchor.clear();
    FCurrHoverRect = TRect();
    FOldHoverHyperLink = -1;
    if (FHover) InvalidateOnParent(FCurrHoverRect);
  }
  ProgramDoor({this});
}

void THTMLabel::DoAnchorClick(const String& Anchor) {
  // The click event runs as the label's own frame; false means the label must not be touched
  // afterwards.
  const bool lives = InOwnFrame(this, [&] {
    if (OnAnchorClick) OnAnchorClick(this, Anchor);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void THTMLabel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomLabel::MouseDown(Button, Shift, X, Y);
  // Only the left button follows anchors.
  if (Button != TMouseButton::mbLeft) return;
  String anchor = IsAnchor(X, Y, false);
  if (anchor.empty()) return;
  DoAnchorClick(anchor);
  // Only web and mail links go to the shell; other anchors are the event's.
  OpenLinkAnchor(anchor);
  ProgramDoor({this});
}

void THTMLabel::HintShow(TMessage& Message) {
  // LParam carries the hint info; Result 0 is set before any early return.
  auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
  Message.Result = 0;
  if (!info) return;
  String anchor;
  if (FAnchorHint) {
    anchor = IsAnchor(info->CursorPos.x, info->CursorPos.y, true);
    if (!anchor.empty()) {
      if (OnAnchorHint) OnAnchorHint(this, anchor);
      TPoint p = ClientToScreen(info->CursorPos);
      // The anchor hint shows 10 pixels right of and above the cursor.
      info->HintPos = TPoint(p.x + 10, p.y - 10);
      info->HintStr = anchor;
    }
  }
  // The full hint is used when no anchor was found or anchor hints are off. It is the markup
  // itself when FHTMLHint is set, else the plain text.
  if (FHintShowFull && (anchor.empty() || !FAnchorHint)) info->HintStr = FHTMLHint ? GetMarkup() : Text();
}

void THTMLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSELEAVE:
      // Leaving repaints the hovered link so it loses its hover look.
      if (FHover && FHoverHyperLink != -1) InvalidateOnParent(FCurrHoverRect);
      FHoverHyperLink = -1;
      TCustomLabel::Dispatch(Message);
      return;
    case CM_HINTSHOW:
      HintShow(Message);
      return;
    case CM_DIALOGCHAR:
      // When the character is the label's accelerator, focus moves to FocusControl and Result 1
      // marks it handled. Otherwise the base handler gets the message.
      if (FocusControl() && Enabled() && ShowAccelChar() &&
          GlowButton::IsAccel(static_cast<wchar_t>(Message.WParam), HTMLText()->Text())) {
        if (FocusControl()->CanFocus()) FocusControl()->SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TCustomLabel::Dispatch(Message);
}
