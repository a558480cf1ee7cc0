// The pager coloured from a tone set: SetColorTones switches it into the
// flat mode, SetOfficeTones colours it for the Office 2013/2016 and Windows
// 8 styles. While tones are on, painting, tab measuring and the pager's own
// buttons read the pager's own appearances instead of the styler's.
#include <algorithm>
#include <cmath>

#include "ui/toolbar/bars/ToolBarPaint.h"
#include "ui/toolbar/ribbon/AdvPage.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"
#include "ui/toolbar/ribbon/AdvToolBarForm.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"
#include "ui/toolbar/ribbon/CaptionLayer.h"

namespace {
TAdvToolBarForm* RibbonFormOf(TWinControl* Parent) { return dynamic_cast<TAdvToolBarForm*>(Parent); }

// Tones wait while loading, and while a ribbon form holds its own back until
// it has loaded.
bool TonesHeldBack(TWinControl* Parent) {
  TAdvToolBarForm* form = RibbonFormOf(Parent);
  return form && form->TonesDeferred();
}

// The quick access toolbar in the tones' colours, laid out again.
VANTREL_LAST_ACT void ToneQAT(TWinControl* Control, TColor Color, const TColorTones& Tones) {
  auto* qat = dynamic_cast<TAdvCustomQuickAccessToolBar*>(Control);
  if (!qat) return;
  // Its layout runs handlers that may free it: it takes the tones as its
  // own frame.
  InOwnFrame(qat, [&] {
    qat->SetColor(Color);
    qat->Update();
    qat->ApplyColorTones(Tones);
  });
}

// The relative luminance of a colour.
double Luminance(TColor C) {
  C = ColorToRGB(C);
  const double weights[] = {0.2126, 0.7152, 0.0722};
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    double v = ((C >> (8 * i)) & 0xFF) / 255.0;
    sum += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return sum;
}

// Whether Text reads on Fill: a contrast of their luminances, (lighter +
// 0.05) / (darker + 0.05), of at least 3.
bool ReadsOn(TColor Text, TColor Fill) {
  double a = Luminance(Text), b = Luminance(Fill);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3;
}
}  // namespace

void TAdvToolBarPager::MakeOwnAppearances() {
  if (!FPageAppearance) FPageAppearance = new TVistaPageBackground();
  if (!FTabAppearance) FTabAppearance = new TTabAppearance();
  if (!FGlowButtonAppearance) FGlowButtonAppearance = new TGlowButtonAppearance();
  if (!FPageGlowButtonAppearance) FPageGlowButtonAppearance = new TGlowButtonAppearance();
  if (!FToolBarAppearance) FToolBarAppearance = new TToolBarAppearance();
  if (!FCaptionAppearance) FCaptionAppearance = new TCaptionAppearance();
  if (!FGroupAppearance) FGroupAppearance = new TGroupAppearance();
}

// Leaving and taking the flat mode resize the pager and restyle its
// buttons, its form and its pages' groups, whose handlers may free it: each
// runs as the pager's own frame.

void TAdvToolBarPager::SetMetroMode() {
  if (FMetro) return;
  FOldAeroVista = FIsAeroVista;
  InOwnFrame(this, [&] {
    SetAeroVista(false);
    FMetro = FItones = true;
    FTabRoundEdges = FShow3D = FShadow = false;
    SetDoubleBuffered(true);
    FUseCaptionLayer = false;
    if (TCaptionLayer* layer = FCaptionLayer) {
      TFreeWatch layerWatch(layer);
      layer->SetVisible(false);
      if (layerWatch.Freed()) return;
    }
    RemoveWindowRegion();
    TControlStyle style = ControlStyle();
    style.Exclude(TControlStyleItem::csParentBackground);
    SetControlStyle(style);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::RevertMetroMode() {
  if (!FMetro) return;
  FItones = FMetro = false;
  InOwnFrame(this, [&] {
    SetAeroVista(FOldAeroVista);
    FUseCaptionLayer = true;
    PlaceCaptionLayer();
    FTabRoundEdges = FShow3D = FShadow = true;
    SetDoubleBuffered(true);
    UpdateOwnButtons(true);
    if (FIsAeroVista) {
      TControlStyle style = ControlStyle();
      style.Include(TControlStyleItem::csParentBackground);
      SetControlStyle(style);
    }
    if (TAdvToolBarForm* form = RibbonFormOf(Parent())) {
      // The form's change may free it, and the pager with it.
      TFreeWatch formWatch(form);
      form->RevertMetroMode();
      if (formWatch.Freed()) return;
      dispatch_frames::Resume();
    }
    ForEachPage([](TAdvPage* Page) { Page->ClearColorTones(); });
    SendToApplicationButton(WM_TBSETMETRO, 0, 0);
    if (HandleAllocated()) RecreateWnd();
  });
  dispatch_frames::Resume();
}

// The toolbar appearance in a tone's colour and border: its gradients
// plain, the hot one none.
void TAdvToolBarPager::ToneToolBarAppearance(TColor Color, TColor Border) {
  TGradientBackground* normal = FToolBarAppearance->Color();
  ChangeOnce(normal, [&] {
    normal->SetColor(Color);
    normal->SetColorTo(clNone);
  });
  TGradientBackground* hot = FToolBarAppearance->ColorHot();
  ChangeOnce(hot, [&] {
    hot->SetColor(clNone);
    hot->SetColorTo(clNone);
  });
  FToolBarAppearance->SetBorderColor(Border);
}

void TAdvToolBarPager::AfterTonesSet() {
  // The pages, buttons and groups take the tones through handlers that may
  // free them or the pager: they do as the pager's own frame.
  InOwnFrame(this, [&] {
    PlaceAllPages();
    UpdateOwnButtons(true);
    ResetTabLayout();
    FitTabs();
    ForEachPage([](TAdvPage* Page) { Page->ApplyColorTones(); });
    Invalidate();
    InvalidateActivePage();
    SetWidth(Width() - 1);
    SetWidth(Width() + 1);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetColorTones(const TColorTones& T) {
  if (FItonesBeingSet || IsLoading() || TonesHeldBack(Parent())) return;
  // Each of the pager's own appearances tells its change once, for the run
  // of its colours. The tones are set as the pager's own frame: a handler
  // that frees it ends the run there.
  InOwnFrame(this, [&] {
    WithFlagSet(this, FItonesBeingSet, [&] {
      SetMetroMode();
      MakeOwnAppearances();
      TVistaPageBackground* page = FPageAppearance;
      ChangeOnce(page, [&] {
        page->SetColor(T.Background.BrushColor);
        page->SetBorderColor(T.Foreground.BorderColor);
        page->SetColorTo(clNone), page->SetColorMirror(clNone), page->SetColorMirrorTo(clNone);
      });
      TCaptionAppearance* caption = FCaptionAppearance;
      ChangeOnce(caption, [&] {
        caption->SetCaptionColor(T.Background.BrushColor);
        caption->SetCaptionTextColor(T.Background.TextColor);
      });
      TTabAppearance* tab = FTabAppearance;
      ChangeOnce(tab, [&] {
        tab->ClearColors();
        TGradientBackground* back = tab->BackGround();
        ChangeOnce(back, [&] {
          back->SetColor(T.Selected.BrushColor);
          back->SetColorTo(clNone);
        });
        tab->SetColor(back->Color());
        tab->SetTextColor(T.Background.TextColor);
        tab->SetColorSelected(T.Background.BrushColor);
        tab->SetBorderColorSelected(T.Background.BrushColor);
        tab->SetTextColorSelected(T.Background.TextColor);
        tab->SetColorHot(T.Hover.BrushColor);
        tab->SetBorderColorHot(T.Hover.BorderColor);
        tab->SetTextColorHot(T.Hover.TextColor);
        tab->SetColorDisabled(T.Disabled.BrushColor);
        tab->SetBorderColorDisabled(T.Disabled.BorderColor);
        tab->SetTextColorDisabled(T.Disabled.TextColor);
        tab->SetBorderColorSelectedHot(tab->BorderColorSelected());
      });
      ToneToolBarAppearance(T.Background.BrushColor, T.Foreground.BorderColor);
      FToolBarCaptionTextColor = T.Background.TextColor;
      TGlowButtonAppearance* glow = FGlowButtonAppearance;
      ChangeOnce(glow, [&] {
        ClearGlowButtonAppearance(glow);
        glow->SetColor(T.Background.BrushColor), glow->SetColorMirror(T.Background.BrushColor);
        glow->SetColorHot(T.Hover.BrushColor), glow->SetColorMirrorHot(T.Hover.BrushColor);
        glow->SetBorderColorHot(T.Hover.BorderColor), glow->SetTextColorHot(T.Hover.TextColor);
        glow->SetColorDown(T.Selected.BrushColor), glow->SetColorMirrorDown(T.Selected.BrushColor);
        glow->SetBorderColorDown(T.Selected.BorderColor), glow->SetTextColorDown(T.Selected.TextColor);
      });
      TGlowButtonAppearance* pageGlow = FPageGlowButtonAppearance;
      ChangeOnce(pageGlow, [&] {
        ClearGlowButtonAppearance(pageGlow);
        pageGlow->Assign(glow);
      });
      TGroupAppearance* group = FGroupAppearance;
      ChangeOnce(group, [&] {
        group->SetColor(T.Selected.BrushColor);
        group->SetColorTo(clNone), group->SetColorMirror(clNone);
        group->SetColorMirrorTo(clNone);
        group->SetTextColor(T.Selected.TextColor);
      });
      SetColor(T.Background.BrushColor);
      if (FQuickAccessToolBar) {
        // The toolbar's handlers may free it, or the form with the pager.
        TFreeWatch qatWatch(FQuickAccessToolBar);
        ToneQAT(FQuickAccessToolBar, T.Background.BrushColor, T);
        if (qatWatch.Freed()) return;
      }
      if (TAdvToolBarForm* form = RibbonFormOf(Parent())) {
        // The form's tones run its handlers, which may free it, and the
        // pager with it.
        TFreeWatch formWatch(form);
        form->SetColorTones(T);
        if (formWatch.Freed()) return;
        dispatch_frames::Resume();
        form->SetToneBorderWidth(2);
      }
      if (auto* w = dynamic_cast<TWinControl*>(FindApplicationButton()); w && w->HandleAllocated())
        SendMessageW(w->Handle(), WM_TBSETMETRO, 1, 0);
      AfterTonesSet();
    });
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::SetOfficeTones(const TOfficeTones& O, TGroupStyle GroupStyle) {
  if (FItonesBeingSet || IsLoading() || TonesHeldBack(Parent()) || !O.App) return;
  TAppColor* app = O.App;
  TColorTones b = O.Buttons;
  b.Hover = {app->HoverColor(), app->HoverBorderColor(), app->HoverTextColor()};
  b.Selected = {app->SelectedColor(), app->SelectedBorderColor(), app->SelectedTextColor()};
  // As SetColorTones: each own appearance tells its change once, as the
  // pager's own frame.
  InOwnFrame(this, [&] {
    WithFlagSet(this, FItonesBeingSet, [&] {
      FOffice2013 = true;
      FGroupStyle = GroupStyle;
      if (GroupStyle == TGroupStyle::gsOffice2013) {
        FMetro = false;
        SetMetroMode();
      } else {
        RevertMetroMode();
        FItones = true;
        // Through the setter: the children following the ribbon and the glass
        // frame hear it too.
        SetWin7ScenicRibbon(true);
        FShow3D = FShadow = false;
        SetDoubleBuffered(true);
      }
      MakeOwnAppearances();
      TVistaPageBackground* page = FPageAppearance;
      ChangeOnce(page, [&] {
        page->SetColor(O.Tab.Background.BrushColor);
        page->SetBorderColor(b.Foreground.BorderColor);
        page->SetColorTo(clNone), page->SetColorMirror(clNone), page->SetColorMirrorTo(clNone);
      });
      TCaptionAppearance* caption = FCaptionAppearance;
      ChangeOnce(caption, [&] {
        caption->SetCaptionColor(O.Pager.Background.BrushColor);
        caption->SetCaptionTextColor(O.Pager.Background.TextColor);
      });
      FTabRoundEdges = false;
      TTabAppearance* tab = FTabAppearance;
      ChangeOnce(tab, [&] {
        tab->ClearColors();
        TGradientBackground* back = tab->BackGround();
        ChangeOnce(back, [&] {
          back->SetColor(O.Pager.Background.BrushColor);
          back->SetColorTo(clNone);
        });
        tab->SetColor(back->Color());
        tab->SetTextColor(O.Tab.Background.TextColor);
        tab->SetColorSelected(O.Tab.Background.BrushColor);
        tab->SetBorderColorSelected(O.Tab.Selected.BorderColor);
        tab->SetColorHot(O.Tab.Hover.BrushColor);
        tab->SetColorHotTo(clNone);
        tab->SetBorderColorHot(O.Tab.Hover.BorderColor);
        tab->SetTextColorHot(GroupStyle == TGroupStyle::gsOffice2013 ? app->AppButtonColor() : O.Tab.Hover.TextColor);
        tab->SetTextColorSelected(GroupStyle == TGroupStyle::gsOffice2016 ? O.Tab.Selected.TextColor
                                                                          : tab->TextColorHot());
        tab->SetColorDisabled(O.Tab.Disabled.BrushColor);
        tab->SetBorderColorDisabled(O.Tab.Disabled.BorderColor);
        tab->SetTextColorDisabled(O.Tab.Disabled.TextColor);
        tab->SetBorderColorSelectedHot(tab->BorderColorSelected());
      });
      ToneToolBarAppearance(O.Tab.Background.BrushColor, b.Foreground.BorderColor);
      // Group captions are grey, unless grey is lost on the page: then they take
      // the selected tab's text, which the style draws on that same page colour.
      FToolBarCaptionTextColor = ReadsOn(clGray, O.Tab.Background.BrushColor) ? clGray : O.Tab.Selected.TextColor;
      TGlowButtonAppearance* glow = FGlowButtonAppearance;
      ChangeOnce(glow, [&] {
        ClearGlowButtonAppearance(glow);
        glow->SetColor(O.Tab.Background.BrushColor);
        glow->SetColorMirror(b.Background.BrushColor);
        glow->SetColorHot(app->HoverColor()), glow->SetColorMirrorHot(app->HoverColor());
        glow->SetBorderColorHot(app->HoverBorderColor()), glow->SetTextColorHot(app->HoverTextColor());
        glow->SetColorDown(app->SelectedColor()), glow->SetColorMirrorDown(app->SelectedColor());
        glow->SetColorChecked(app->SelectedColor());
        glow->SetColorCheckedTo(clNone), glow->SetColorMirrorChecked(clNone), glow->SetColorMirrorCheckedTo(clNone);
        glow->SetBorderColorDown(app->SelectedBorderColor()), glow->SetBorderColorChecked(app->SelectedBorderColor());
        glow->SetTextColorDown(app->SelectedTextColor());
      });
      TGlowButtonAppearance* pageGlow = FPageGlowButtonAppearance;
      ChangeOnce(pageGlow, [&] {
        ClearGlowButtonAppearance(pageGlow);
        pageGlow->Assign(glow);
      });
      SetColor(b.Background.BrushColor);
      if (FQuickAccessToolBar) {
        // The toolbar's handlers may free it, or the form with the pager.
        TFreeWatch qatWatch(FQuickAccessToolBar);
        ToneQAT(FQuickAccessToolBar, O.Pager.Background.BrushColor, b);
        if (qatWatch.Freed()) return;
      }
      const bool office = GroupStyle == TGroupStyle::gsOffice2013 || GroupStyle == TGroupStyle::gsOffice2016;
      if (TAdvToolBarForm* form = RibbonFormOf(Parent()); form && office) {
        // The form's tones run its handlers, which may free it, and the
        // pager with it.
        TFreeWatch formWatch(form);
        form->SetColorTones(b);
        if (formWatch.Freed()) return;
        dispatch_frames::Resume();
        form->SetThickBorder(false);
        form->SetBorderClr(app->AppButtonColor());
        form->SetToneBorderWidth(2);
        form->SetOffice2013(true);
      }
      if (office) {
        MetroTones.Background.BrushColor = O.Tab.Background.BrushColor;
        MetroTones.Background.BorderColor = O.Tab.Background.BrushColor;
        // The group buttons' text: black, unless the style's buttons say
        // otherwise (a dark style's buttons carry light text).
        MetroTones.Background.TextColor = b.Background.TextColor;
        MetroTones.Hover = {app->HoverColor(), app->HoverBorderColor(), app->HoverTextColor()};
        MetroTones.Selected = {app->SelectedColor(), app->SelectedBorderColor(), app->SelectedTextColor()};
      }
      Office2013Tones.Background.BrushColor = app->AppButtonColor();
      Office2013Tones.Background.TextColor = app->TextColor();
      Office2013Tones.Hover.BrushColor = app->AppButtonHoverColor();
      Office2013Tones.Hover.BorderColor = app->HoverBorderColor();
      Office2013Tones.Selected.BrushColor = app->AppButtonColor();
      Office2013Tones.Selected.TextColor = app->SelectedTextColor();
      Office2013Tones.Selected.BorderColor = app->SelectedBorderColor();
      if (auto* w = dynamic_cast<TWinControl*>(FindApplicationButton()); w && w->HandleAllocated())
        SendMessageW(w->Handle(), WM_TBSETOFFICE2013, 1, 0);
      AfterTonesSet();
    });
  });
  dispatch_frames::Resume();
}
