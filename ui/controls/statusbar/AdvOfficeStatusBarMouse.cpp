// The status bar's mouse: hot and pressed button panels, panel clicks,
// links in HTML text and the design-time splitter drag.
#include "ui/controls/statusbar/AdvOfficeStatusBar.h"
#include "ui/draw/HtmlRender.h"

using PS = TAdvOfficeStatusPanelStyle;

void TAdvOfficeStatusBar::GetAnchorAt(int X, int Y, String& Anchor, String& Title) {
  Anchor.clear();
  Title.clear();
  if (!FPanels || !HandleAllocated()) return;
  THtmlRenderParams p;
  p.Canvas = Canvas();
  p.Cache = &FHtmlCache;
  Canvas()->Font()->Assign(Font());
  if (FSimplePanel) {
    p.HTML = FSimpleText;
    p.R = SimpleTextRect();
    p.WordWrap = false;
    p.BiDiMode = BiDiMode();
  } else {
    int index = GetPanel(X);
    if (index < 0) return;
    TAdvOfficeStatusPanel* panel = FPanels->Items(index);
    // Links exist only where markup is drawn, and are found where they are
    // drawn: the panel's painted rectangle, its insets, its alignment and
    // its vertical centring.
    if (panel->Style() != PS::psHTML) return;
    Canvas()->Font()->SetStyle(AppearanceOf(panel)->TextStyle());
    TRect content = PanelContentRect(panel, GetPanelPaintRect(index));
    if (content.IsEmpty()) return;
    p.HTML = panel->Text();
    p.R = HTMLTextRect(panel, content, EffectiveAlignment(panel));
  }
  p.Images = FImages;
  p.X = X;
  p.Y = Y;
  p.CheckOnly = true;
  p.IgnoreColors = true;
  p.Blink = true;
  p.URLColor = FURLColor;
  p.HoverColor = clNone;
  p.HoverFontColor = clNone;
  p.PictureContainer = FContainer;
  THtmlRenderResult r;
  if (RenderHtml(p, r)) {
    Anchor = r.AnchorVal;
    Title = r.FocusAnchor;
  }
}

// The hot and the pressed panel are kept by what they are: one that went
// meanwhile is no longer drawn (the panels' change repainted the bar), and
// no other panel at its place is taken for it.
void TAdvOfficeStatusBar::SetHotPanel(int Index) {
  const int old = PanelIndex(FHotPanel);
  if (Index == old && (Index >= 0 || !FHotPanel)) return;
  FHotPanel = TObjectRef<TAdvOfficeStatusPanel>(Index >= 0 ? FPanels->Items(Index) : nullptr);
  if (old >= 0) InvalidatePanel(old);
  if (Index >= 0) InvalidatePanel(Index);
}

void TAdvOfficeStatusBar::SetDownPanel(int Index, int Y) {
  const int old = PanelIndex(FDownPanel);
  if (Index >= 0 && Index == old) return;
  FDownPanel = TObjectRef<TAdvOfficeStatusPanel>();
  if (old >= 0) InvalidatePanel(old);
  if (Index >= 0 && FPanels->Items(Index)->Button() && Y > 0 && Y < Height()) {
    FDownPanel = TObjectRef<TAdvOfficeStatusPanel>(FPanels->Items(Index));
    InvalidatePanel(Index);
  }
}

void TAdvOfficeStatusBar::MouseMove(TShiftState Shift, int X, int Y) {
  // The panel tells its change: a handler that frees the bar ends the move.
  if (IsDesigning() && FSizePanel != -1 && FSizePanel < FPanels->Count() &&
      !InOwnFrame(this, [&] { FPanels->Items(FSizePanel)->SetWidth(X + FSizeWidth - FSizeDownX); }))
    return;

  String anchor, title;
  GetAnchorAt(X, Y, anchor, title);

  int index = GetPanel(X);
  if (index != FMousePanel) {
    CancelPanelHint();
    FMousePanel = index;
  }

  if (index < 0) {
    SetHotPanel(-1);
  } else if (index != HotPanelIndex()) {
    SetHotPanel(-1);
    if (FPanels->Items(index)->Button() && Y > 0 && Y < Height()) SetHotPanel(index);
  }

  if (!anchor.empty()) {
    if (Cursor() == crDefault || anchor != FAnchor) {
      FAnchor = anchor;
      SetCursor(crHandPoint);
      if (FAnchorHint) CancelPanelHint();
      if (OnAnchorEnter) OnAnchorEnter(this, anchor);
    }
  } else if (Cursor() == crHandPoint && FOldCursor != crHandPoint) {
    SetCursor(crDefault);
    if (OnAnchorExit) OnAnchorExit(this, L"");
  }

  TCustomControl::MouseMove(Shift, X, Y);
}

void TAdvOfficeStatusBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (IsDesigning()) {
    FSizePanel = GetSplitterAt(X);
    if (FSizePanel >= 0) {
      FSizeDownX = X;
      FSizeWidth = FPanels->Items(FSizePanel)->Width();
    }
  }
  int index = GetPanel(X);
  SetDownPanel(index, Y);
  // The clicked panel by what it is: the click's handler may take panels
  // out, and a link is then followed only while that panel is still the
  // one under the pointer, never in the panel that took its place.
  TObjectRef<TAdvOfficeStatusPanel> clicked(index >= 0 ? FPanels->Items(index) : nullptr);
  if (Button == TMouseButton::mbLeft && OnPanelClick) OnPanelClick(this, index);
  if (Button == TMouseButton::mbRight && OnPanelRightClick) OnPanelRightClick(this, index);
  if (!FSimplePanel) {
    const int now = GetPanel(X);
    if (clicked ? !clicked.Is(now >= 0 ? FPanels->Items(now) : nullptr) : now >= 0) return;
  }
  String anchor, title;
  GetAnchorAt(X, Y, anchor, title);
  if (!anchor.empty()) FollowLink(anchor);
  ProgramDoor({this});
}

void TAdvOfficeStatusBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  FSizePanel = -1;
  SetDownPanel(-1, 0);
  ProgramDoor({this});
}
