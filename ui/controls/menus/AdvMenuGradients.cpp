/*
 * Paints menu gradients and backgrounds line by line with the pen. DrawGradientRect is the core,
 * and the partial, boxed, mirrored and banded painters all reduce to it or to solid fills.
 * DrawBackgroundPicture composes a gradient or white ground and a picture in the background's own
 * work bitmap, then copies that bitmap to the target canvas. The side-bar routines take their
 * settings from the menu's current styler and paint the rotated caption, the border and the
 * splitter band.
 */
#include "ui/controls/menus/AdvMenuGradients.h"

#include "ui/controls/menus/AdvMenuUtil.h"
#include "ui/controls/menus/AdvMenus.h"

namespace {

struct Channels {
  int R, G, B;
};

Channels Split(TColor C) {
  BYTE r, g, b;
  SplitColor(C, r, g, b);
  return {r, g, b};
}

TColor Pack(const Channels& c) {
  return PackColor(static_cast<BYTE>(c.R), static_cast<BYTE>(c.G), static_cast<BYTE>(c.B));
}

// From + Delta x I div N per channel (truncating toward zero).
Channels Step(const Channels& From, const Channels& Delta, int I, int N) {
  // Integer division truncates: From 0, Delta 255, I 1 and N 2 give 127.
  return {From.R + Delta.R * I / N, From.G + Delta.G * I / N, From.B + Delta.B * I / N};
}

void Fill(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect(R);
}

void Frame(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->Brush()->SetColor(Color);
  Canvas->FrameRect(R);
}

}  // namespace

void DrawGradientRect(TCanvas* Canvas, const TRect& R, TColor From, TColor To, TGradientDirection Direction) {
  // A missing end colour means a solid fill.
  if (To == clNone) To = From;
  if (From == To) {
    Fill(Canvas, R, From);
    return;
  }
  // Only the height is tested. A horizontal gradient of zero width draws nothing because its loop
  // never runs.
  if (R.Height() <= 0) return;
  Channels f = Split(From), t = Split(To);
  Channels d{t.R - f.R, t.G - f.G, t.B - f.B};
  TPen* pen = Canvas->Pen();
  pen->SetWidth(1);
  pen->SetStyle(TPenStyle::psSolid);
  if (Direction == TGradientDirection::gdVertical) {
    int n = R.Height();
    for (int y = R.top; y < R.bottom; ++y) {
      // Line i gets step i of n, so the last line stops short of To. With n 4 and a delta of 255
      // the lines get 0, 63, 127 and 191.
      pen->SetColor(Pack(Step(f, d, y - R.top, n)));
      Canvas->MoveTo(R.left, y);
      // LineTo leaves out its end point, so each line covers left to right - 1.
      Canvas->LineTo(R.left + R.Width(), y);
    }
  } else {
    int n = R.Width();
    for (int x = R.left; x < R.right; ++x) {
      pen->SetColor(Pack(Step(f, d, x - R.left, n)));
      Canvas->MoveTo(x, R.top);
      Canvas->LineTo(x, R.bottom);
    }
  }
}

void DrawGradientPart(TCanvas* Canvas, const TRect& Full, const TRect& Clip, TColor Color, TColor ColorTo,
                      TGradientDirection Direction) {
  TRect c;
  // Nothing is drawn when the clip misses Full or the overlap is empty.
  if (!IntersectRect(&c, &Clip, &Full) || c.Width() <= 0 || c.Height() <= 0) return;
  TColor to = ColorTo == clNone ? Color : ColorTo;
  int d, s, e;
  if (Direction == TGradientDirection::gdHorizontal) {
    d = Full.Width();
    s = c.left - Full.left;
    e = c.right - Full.left;
  } else {
    d = Full.Height();
    s = c.top - Full.top;
    e = c.bottom - Full.top;
  }
  Channels f = Split(Color), t = Split(to);
  Channels delta{t.R - f.R, t.G - f.G, t.B - f.B};
  // The end colours are those the full gradient has at the clip's edges. With Full 100 wide and a
  // clip from 25 to 75, they are the colours at steps 25 and 75 of 100, so the piece follows the
  // whole.
  DrawGradientRect(Canvas, c, Pack(Step(f, delta, s, d)), Pack(Step(f, delta, e, d)), Direction);
}

void DrawGradientBox(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TGradientDirection Direction,
                     TColor Border, bool Fill) {
  if (Fill && Color != clNone) DrawGradientRect(Canvas, R, Color, ColorTo, Direction);
  if (Border != clNone) Frame(Canvas, R, Border);
}

void DrawMirrorGradientBox(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor Mirror,
                           TColor MirrorTo, TGradientDirection Direction, TColor Border, bool Fill) {
  if (Fill && Color != clNone) {
    if (Mirror == clNone) {
      DrawGradientRect(Canvas, R, Color, ColorTo, Direction);
    } else {
      // With an odd height, the mirrored lower half gets the extra row.
      int half = R.Height() / 2;
      DrawGradientRect(Canvas, TRect(R.left, R.top, R.right, R.top + half), Color, ColorTo, Direction);
      DrawGradientRect(Canvas, TRect(R.left, R.top + half, R.right, R.bottom), Mirror, MirrorTo, Direction);
    }
  }
  if (Border != clNone) Frame(Canvas, R, Border);
}

void DrawGradientBand(TCanvas* Canvas, TRect R, TColor Color, TColor ColorTo, TGradientDirection Direction,
                      TGradientType Type, int GW, int Margin) {
  if (ColorTo == clNone) ColorTo = Color;
  using T = TGradientType;
  if (Direction == TGradientDirection::gdVertical) {
    R.top += Margin;
    R.bottom -= Margin;
    // gtBoth doubles GW so that each end gets GW.
    if (Type == T::gtBoth) GW *= 2;
    // A band no wider than GW gets no solid fill: the gradient covers all of it.
    if (GW >= R.Height()) {
      GW = R.Height();
    } else if (Type == T::gtLeft) {
      // gtLeft runs the gradient along the bottom and fills the rest with ColorTo.
      Fill(Canvas, TRect(R.left, R.top, R.right, R.bottom - GW), ColorTo);
    } else if (Type == T::gtRight) {
      Fill(Canvas, TRect(R.left, R.top + GW, R.right, R.bottom), ColorTo);
    } else {
      Fill(Canvas, TRect(R.left, R.top + GW / 2, R.right, R.bottom - GW / 2), Color);
    }
    // A zero or negative GW leaves only the fill.
    if (GW <= 0) return;
    auto v = TGradientDirection::gdVertical;
    if (Type == T::gtLeft) {
      DrawGradientRect(Canvas, TRect(R.left, R.bottom - GW, R.right, R.bottom), ColorTo, Color, v);
    } else if (Type == T::gtRight) {
      DrawGradientRect(Canvas, TRect(R.left, R.top, R.right, R.top + GW), Color, ColorTo, v);
    } else {
      DrawGradientRect(Canvas, TRect(R.left, R.top, R.right, R.top + GW / 2), ColorTo, Color, v);
      DrawGradientRect(Canvas, TRect(R.left, R.bottom - GW / 2, R.right, R.bottom), Color, ColorTo, v);
    }
  } else {
    R.left += Margin;
    R.right -= Margin;
    // Here GW is not doubled for gtBoth, so each end gets GW / 2.
    if (GW >= R.Width()) {
      GW = R.Width();
    } else if (Type == T::gtLeft) {
      Fill(Canvas, TRect(R.left + GW, R.top, R.right, R.bottom), ColorTo);
    } else if (Type == T::gtRight) {
      Fill(Canvas, TRect(R.left, R.top, R.right - GW, R.bottom), ColorTo);
    } else {
      Fill(Canvas, TRect(R.left + GW / 2, R.top, R.right - GW / 2, R.bottom), Color);
    }
    if (GW <= 0) return;
    auto h = TGradientDirection::gdHorizontal;
    if (Type == T::gtLeft) {
      DrawGradientRect(Canvas, TRect(R.left, R.top, R.left + GW, R.bottom), Color, ColorTo, h);
    } else if (Type == T::gtRight) {
      DrawGradientRect(Canvas, TRect(R.right - GW, R.top, R.right, R.bottom), ColorTo, Color, h);
    } else {
      DrawGradientRect(Canvas, TRect(R.left, R.top, R.left + GW / 2, R.bottom), ColorTo, Color, h);
      DrawGradientRect(Canvas, TRect(R.right - GW / 2, R.top, R.right, R.bottom), Color, ColorTo, h);
    }
  }
}

void DrawBackgroundPicture(TCanvas* Canvas, TRect R, TBackground* Background, bool WithGradient) {
  R.left += Background->MarginX();
  R.right -= Background->MarginX();
  R.top += Background->MarginY();
  R.bottom -= Background->MarginY();
  TBitmap* work = Background->Bitmap();
  // SetSize can end the work bitmap's life, and then nothing more is drawn.
  TLifeWatch life(work->LifeMarks());
  work->SetSize(Max<LONG>(R.Width(), 0), Max<LONG>(R.Height(), 0));
  if (life.Gone()) return;
  // Margins at least as large as R leave an empty bitmap and nothing to draw.
  if (work->Empty()) return;
  TCanvas* wc = work->Canvas();
  TRect all(0, 0, work->Width(), work->Height());
  bool hasPicture = Background->HasImage();
  TGraphic* picture = hasPicture ? Background->Image()->Graphic() : nullptr;
  using P = TBackgroundPosition;
  P pos = Background->Position();
  auto* bmp = dynamic_cast<TBitmap*>(picture);
  bool transparentBitmap = bmp && bmp->Transparent();
  // The gradient shows only where the picture cannot cover it: with no picture, with a picture
  // neither tiled nor stretched, or with a transparent bitmap.
  if (WithGradient && (!hasPicture || (pos != P::bpTiled && pos != P::bpStretched) || transparentBitmap)) {
    DrawGradientRect(wc, all, Background->Color(), Background->ColorTo(), Background->GradientDirection());
  } else {
    // What an earlier picture left in the work bitmap must not show through.
    wc->Brush()->SetColor(clWhite);
    wc->FillRect(all);
  }
  if (hasPicture) {
    int pw = picture->Width(), ph = picture->Height();
    if (pos == P::bpTiled) {
      // A picture without size would never advance the loops, so tiling needs at least 1 by 1.
      if (pw >= 1 && ph >= 1)
        for (int y = 0; y < work->Height(); y += ph)
          for (int x = 0; x < work->Width(); x += pw) wc->Draw(x, y, picture);
    } else if (pos == P::bpStretched) {
      wc->StretchDraw(all, picture);
    } else if (pos == P::bpXY) {
      wc->Draw(Background->OffsetX(), Background->OffsetY(), picture);
    } else {
      int x, y;
      // Other positions get their place within the bitmap from the background itself.
      Background->CalcPicturePosition(all, x, y);
      wc->Draw(x, y, picture);
    }
  }
  // The work bitmap goes back at R after margins, so the margins keep what the canvas already
  // held.
  Canvas->Draw(R.left, R.top, work);
}

// ---------------------------------------------------------------------------
// Side bar

void DrawSideBarCaption(IAdvMenu* Menu, TCanvas* Canvas, const TRect& S) {
  TSideBar* bar = Menu->GetCurrentMenuStyler()->SideBar();
  Canvas->Font()->Assign(bar->Font());
  // The text runs upward for dDownToUp and downward otherwise.
  int angle = bar->Direction() == TDirection::dDownToUp ? 90 : -90;
  HFONT rotated = CreateRotatedFont(Canvas->Font(), angle);
  HDC dc = Canvas->Handle();
  HGDIOBJ oldFont = SelectObject(dc, rotated);
  const String& text = bar->Caption();
  SIZE e{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &e);
  // The rotated text's height, e.cy, is centred across the bar's Size.
  int x = S.left + static_cast<int>(Round((bar->Size() - e.cy) / 2.0 - 0.5));
  SetBkMode(dc, TRANSPARENT);
  RECT clip = S;
  // The clip reaches one pixel below S.
  clip.bottom += 1;
  int h = S.Height();
  bool down = bar->Direction() == TDirection::dDownToUp;
  int y;
  switch (bar->Alignment()) {
    case TAlignment::taCenter:
      // e.cx is the text's length along the bar, so centring uses h plus that length.
      y = static_cast<int>(Round((h + e.cx) / 2.0 - 0.5));
      break;
    case TAlignment::taRightJustify:
      y = down ? bar->OffsetY() + e.cx : h - bar->OffsetY();
      break;
    default:
      y = down ? h - bar->OffsetY() : bar->OffsetY() + e.cx;
      break;
  }
  bool fromBottom = (bar->Alignment() == TAlignment::taLeftJustify && down) ||
                    (bar->Alignment() == TAlignment::taRightJustify && !down);
  // A caption aligned toward the bottom moves up by the height of a picture placed at the bottom.
  if (fromBottom && bar->Image()->HasImage() &&
      (bar->Image()->Position() == TBackgroundPosition::bpBottomLeft ||
       bar->Image()->Position() == TBackgroundPosition::bpBottomRight))
    y -= bar->Image()->Image()->Height();
  // For downward text the reference point moves by the text's length and by its height plus 1.
  if (!down) {
    y -= e.cx;
    x += e.cy + 1;
  }
  // The y values above are relative to S, and this shifts them onto it.
  y += S.top;
  int depth = bar->Depth();
  auto out = [&](int X, int Y, TColor Color) {
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(Color)));
    ExtTextOutW(dc, X, Y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  };
  // The highlight is drawn first, then the shadow, then the caption over both, each offset by
  // depth in opposite directions.
  if (ColorToRGB(bar->HighlightColor()) != clNone) out(x - depth, y + depth, bar->HighlightColor());
  if (bar->ShadowColor() != clNone) out(x + depth, y - depth, bar->ShadowColor());
  out(x, y, bar->Font()->Color());
  SelectObject(dc, oldFont);
  DeleteObject(rotated);
  SetBkMode(dc, OPAQUE);
}

void DrawSideBarBorder(IAdvMenu* Menu, TCanvas* Canvas, TRect S) {
  TSideBar* bar = Menu->GetCurrentMenuStyler()->SideBar();
  if (bar->BorderColor() == clNone) return;
  // The border leaves out the splitter's width on the side facing the items.
  if (bar->Position() == TSideBarPosition::spLeft)
    S.right -= bar->SplitterWidth();
  else
    S.left += bar->SplitterWidth();
  Frame(Canvas, S, bar->BorderColor());
}

void DrawSideBarSplitter(IAdvMenu* Menu, TCanvas* Canvas, const TRect& S) {
  TSideBar* bar = Menu->GetCurrentMenuStyler()->SideBar();
  if (bar->SplitterColor() == clNone) return;
  TRect b(S.left, S.top, S.left + bar->SplitterWidth(), S.bottom);
  // For a left bar, the splitter moves to the bar's right edge.
  if (bar->Position() == TSideBarPosition::spLeft) b.Offset(S.Width() - bar->SplitterWidth(), 0);
  DrawGradientBand(Canvas, b, bar->SplitterColor(), bar->SplitterColorTo(), TGradientDirection::gdVertical,
                   bar->SplitterGradientType(), bar->SplitterGradientWidth(), bar->SplitterMargin());
}
