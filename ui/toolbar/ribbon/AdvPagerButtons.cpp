// The pager's own buttons: minimize, maximize and close in its caption bar
// when it stands in for a form's caption, the active MDI child's three
// buttons right of the tabs, the help button and the expand/collapse button
// at the right end of the tab row; and the state the pager keeps between
// runs (collapsed, quick access toolbar below).
#include <algorithm>
#include <deque>
#include <initializer_list>

#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/draw/KelStyle.h"
#include "ui/toolbar/bars/ButtonFaces.h"
#include "ui/toolbar/bars/LayoutStore.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"
#include "ui/toolbar/ribbon/PagerHints.h"
#include "ui/toolbar/ribbon/RibbonBitmaps.h"
#include "ui/toolbar/stylers/ToolBarAppearances.h"

TAdvToolBarPager* PagerHoldingMDIForm();

// The side of a caption button: 16 at 96 dpi, growing by half the scaled
// surplus.
int PagerCaptionButtonSize() {
  int r = static_cast<int>(Round((static_cast<long double>(DPIFactor) - 1) * 16));
  return Max<int>(16, 16 + r / 2);
}

namespace {

constexpr TColor kKeyColor = 0xFF00FF;  // magenta: the pictures' transparent colour

int RoundI(long double V) { return static_cast<int>(Round(V)); }

void FreeButton(TAdvGlowButton*& Button) {
  TAdvGlowButton* b = Button;
  Button = nullptr;
  if (b) b->Free();
}

// The buttons as they are now, each watched (nullptr for none).
std::deque<TFreeWatch> WatchButtons(std::initializer_list<TAdvGlowButton*> Buttons) {
  std::deque<TFreeWatch> watches;
  for (TAdvGlowButton* b : Buttons) watches.emplace_back(b);
  return watches;
}

VANTREL_LAST_ACT void SetButtonHint(TAdvGlowButton* Button, const String& Hint) {
  if (!Button) return;
  Button->SetHint(Hint);
  Button->SetShowHint(!Hint.empty());
}

// A glyph drawn on the key colour and handed to Picture as a bitmap stream.
VANTREL_LAST_ACT void DrawGlyphPicture(TGDIPPicture* Picture, int Size, const std::function<void(TCanvas*, const TRect&)>& Glyph) {
  int side = Max<int>(1, Size - 2);
  TBitmap bitmap(side, side, TPixelFormat::pf24bit);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(kKeyColor);
  c->FillRect(TRect(0, 0, side, side));
  Glyph(c, TRect(0, 0, Size, Size));
  TMemoryStream stream;
  bitmap.SaveToStream(&stream);
  stream.SetPosition(0);
  Picture->LoadFromStream(&stream);
}

// A 14 x 14 glyph on the key colour, added to the MDI buttons' image list.
VANTREL_LAST_ACT void AddMDIGlyph(TImageList* List, const std::function<void(TCanvas*, const TRect&)>& Glyph) {
  TBitmap bitmap(14, 14, TPixelFormat::pf24bit);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(kKeyColor);
  c->FillRect(TRect(0, 0, 14, 14));
  Glyph(c, TRect(0, 0, 14, 14));
  List->AddMasked(&bitmap, kKeyColor);
}

bool HasIcon(TCustomForm* Form, TBorderIcon Icon) { return Form && Form->BorderIcons().Contains(Icon); }

// Minimizes every visible top-level form of the program that has a frame
// (pop-ups without a border, such as the floating ribbon, stay as they are).
void MinimizeApplication(TCustomForm* Fallback) {
  bool any = false;
  if (Screen)
    for (int i = Screen->FormCount() - 1; i >= 0; --i) {
      TCustomForm* f = Screen->Forms(i);
      if (!f || f->Parent() || !f->Visible() || f->FormStyle() == TFormStyle::fsMDIChild ||
          f->BorderStyle() == TFormBorderStyle::bsNone || f->WindowState() == TWindowState::wsMinimized)
        continue;
      f->SetWindowState(TWindowState::wsMinimized);
      any = true;
    }
  if (!any && Fallback) Fallback->SetWindowState(TWindowState::wsMinimized);
}

}  // namespace

// ---------------------------------------------------------------------------
// Making and styling

TAdvGlowButton* TAdvToolBarPager::MakeOwnButton(int Size, const String& Hint, TNotifyEvent Click) {
  auto* b = new TAdvGlowButton(this);
  b->SetBounds(0, 0, Size, Size);
  b->SetTransparent(true);
  b->SetCaption(L"");
  b->SetFocusType(TFocusType::ftNone);
  SetButtonHint(b, Hint);
  b->SetParent(this);
  // Its click is the pager's once it stands on the pager.
  b->OnClick = std::move(Click);
  return b;
}

void TAdvToolBarPager::ApplyGlowAppearance(TAdvGlowButton* Button) {
  if (!Button || !FGlowButtonAppearance) return;
  // The button's appearance tells its change: a handler that frees the
  // button ends the styling.
  TFreeWatch watch(Button);
  Button->Appearance()->Assign(FGlowButtonAppearance);
  if (watch.Freed()) return;
  Button->SetRounded(false);
  Button->Font()->SetName(GetSystemFontName());
}

void TAdvToolBarPager::StyleOwnButton(TAdvGlowButton* Button) {
  if (!Button) return;
  if (FItones && FGlowButtonAppearance)
    ApplyGlowAppearance(Button);
  else if (FCurrentToolBarStyler)
    Button->Appearance()->Assign(FCurrentToolBarStyler->GlowButtonAppearance());
}

void TAdvToolBarPager::SetCloseButtonHotColors(TAdvGlowButton* Button) {
  if (!Button) return;
  TGlowButtonAppearance* a = Button->Appearance();
  ChangeOnce(a, [&] {
    a->SetColorHot(RGB(255, 132, 131));
    a->SetColorHotTo(RGB(255, 132, 131));
    a->SetColorMirrorHot(RGB(241, 115, 115));
    a->SetColorMirrorHotTo(RGB(227, 97, 98));
    a->SetBorderColorHot(RGB(155, 61, 61));
    a->SetColorDown(RGB(255, 102, 102));
    a->SetColorDownTo(RGB(255, 102, 102));
    a->SetColorMirrorDown(RGB(255, 102, 102));
    a->SetColorMirrorDownTo(RGB(255, 102, 102));
    a->SetBorderColorDown(RGB(137, 54, 54));
  });
}

void TAdvToolBarPager::SetHints(TPagerHints* Value) {
  FHints->Assign(Value);
  HintsChanged(FHints);
}

void TAdvToolBarPager::HintsChanged(TObject*) {
  // A button's hint runs its handlers, which may free it or another one:
  // the buttons take their hints each watched, one that went passed over.
  const String hints[] = {FHints->MDICloseBtnHint(), FHints->MDIMinimizeBtnHint(), FHints->MDIMaximizeBtnHint(),
                          FHints->MDICloseBtnHint(), FHints->MDIMinimizeBtnHint(), FHints->MDIMaximizeBtnHint(),
                          FHints->HelpBtnHint()};
  std::deque<TFreeWatch> buttons = WatchButtons(
      {FCaptionCloseBtn, FCaptionMinBtn, FCaptionMaxBtn, FMDICloseBtn, FMDIMinBtn, FMDIMaxBtn, FHelpBtn});
  size_t i = 0;
  for (const TFreeWatch& watch : buttons) {
    const String& hint = hints[i++];
    if (auto* b = static_cast<TAdvGlowButton*>(watch.Component())) SetButtonHint(b, hint);
  }
}

void TAdvToolBarPager::UpdateOwnButtons(bool RefreshPictures) {
  // Each button's making runs handlers that may free the pager.
  InOwnFrame(this, [&] {
    UpdateCaptionButtons(RefreshPictures);
    UpdateMDIButtons(RefreshPictures);
    UpdateHelpButton();
    UpdateExpandCollapseButton();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::RestyleOwnButtons(int Kind) {
  if (IsDestroying()) return;
  // The buttons are styled as the pager's own frame.
  InOwnFrame(this, [&] {
    if (FToolBarStyler) {
      for (TAdvGlowButton* b : {FCaptionMinBtn, FCaptionMaxBtn, FCaptionCloseBtn, FHelpBtn, FExpCollapsBtn, FMDIMinBtn,
                                FMDIMaxBtn, FMDICloseBtn}) {
        if (!b) continue;
        // A handler that frees a button (or the pager with it) ends the run.
        TFreeWatch watch(b);
        b->Appearance()->Assign(FToolBarStyler->GlowButtonAppearance());
        if (watch.Freed()) return;
        if (b == FCaptionCloseBtn && !FIsAeroVista && FIsWin7) {
          SetCloseButtonHotColors(b);
          if (watch.Freed()) return;
        }
        b->Invalidate();
      }
    }
    // The glyph pictures are drawn in the system-button colour: a change of
    // that colour redraws them, and so does any change that left them in a
    // colour no longer the styler's (a style applied while the styler served
    // the pager sets the colour inside its update and tells of it as a whole).
    bool stale = FCaptionCloseBtn && FCurrentToolBarStyler &&
                 (CaptionGlyphColor() != FCaptionGlyphDrawn ||
                  FCaptionCloseBtn->Appearance()->TextColorHot() != FCaptionGlyphHotDrawn);
    if (Kind == StylerChange::PagerCaption || stale) UpdateCaptionButtons(true);
    UpdateHelpButton();
    UpdateExpandCollapseButton();
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Caption buttons

TColor TAdvToolBarPager::CaptionGlyphColor() {
  if (FItones && FTabAppearance) return FTabAppearance->TextColor();
  return FCurrentToolBarStyler ? FCurrentToolBarStyler->SysButtonColor() : clBlack;
}

void TAdvToolBarPager::UpdateCaptionButtons(bool RefreshPictures) {
  if (IsDestroying() || FUpdatingCaptionButtons) return;
  // The buttons are made and styled as the pager's own frame.
  InOwnFrame(this, [&] {
    WithFlagSet(this, FUpdatingCaptionButtons, [&] { RebuildCaptionButtons(RefreshPictures); });
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::RebuildCaptionButtons(bool RefreshPictures) {
  if (!FCaption->Visible() || FCaptionButtons.Empty()) {
    if (FCaptionCloseBtn || FCaptionMinBtn || FCaptionMaxBtn) FCaption->SetRightIndent(FOldCapRightIndent);
    FreeButton(FCaptionCloseBtn);
    FreeButton(FCaptionMinBtn);
    FreeButton(FCaptionMaxBtn);
    return;
  }
  int s = PagerCaptionButtonSize();
  if (!FCaptionCloseBtn) {
    FOldCapRightIndent = FCaption->RightIndent();
    FCaptionCloseBtn = MakeOwnButton(s, FHints->MDICloseBtnHint(), [this](TObject* B) { CaptionCloseClick(B); });
  }
  if (!FCaptionMinBtn)
    FCaptionMinBtn = MakeOwnButton(s, FHints->MDIMinimizeBtnHint(), [this](TObject* B) { CaptionMinClick(B); });
  if (!FCaptionMaxBtn)
    FCaptionMaxBtn = MakeOwnButton(s, FHints->MDIMaximizeBtnHint(), [this](TObject* B) { CaptionMaxClick(B); });

  for (TAdvGlowButton* b : {FCaptionCloseBtn, FCaptionMinBtn, FCaptionMaxBtn}) StyleOwnButton(b);
  if (!FIsAeroVista && FIsWin7) SetCloseButtonHotColors(FCaptionCloseBtn);

  // A button's resize or show runs its handlers, which may free it: the
  // buttons are made again next time.
  std::deque<TFreeWatch> buttons = WatchButtons({FCaptionCloseBtn, FCaptionMinBtn, FCaptionMaxBtn});
  auto gone = [&] {
    return std::any_of(buttons.begin(), buttons.end(), [](const TFreeWatch& W) { return W.Freed(); });
  };
  int inset = GetPageInset();
  int top = GetCaptionRect().top + inset + (FItones ? 4 : 0);
  int closeLeft = Width() - inset - s - 2;
  FCaptionCloseBtn->SetBounds(closeLeft, top, s, s);
  if (gone()) return;
  FCaptionMaxBtn->SetBounds(closeLeft - 2 - s, top, s, s);
  if (gone()) return;
  FCaptionMinBtn->SetBounds(closeLeft - 2 * (s + 2), top, s, s);
  if (gone()) return;

  if (FIsAeroVista)
    FCaption->SetRightIndent(GetCaptionButtonsRect().Width());
  else
    FCaption->SetRightIndent(Max<int>(FCaption->RightIndent(), Width() - FCaptionMinBtn->Left()));

  if (RefreshPictures && FCurrentToolBarStyler) {
    TColor glyph = CaptionGlyphColor();
    TColor hot = FCaptionCloseBtn->Appearance()->TextColorHot();
    FCaptionGlyphDrawn = glyph;
    FCaptionGlyphHotDrawn = hot;
    bool restore = false;
    TCustomForm* form = ParentForm();
    if (form) restore = form->WindowState() != TWindowState::wsNormal;
    for (bool isHot : {false, true}) {
      TColor colour = isHot ? hot : glyph;
      auto pick = [isHot](TAdvGlowButton* b) { return isHot ? b->HotPicture() : b->Picture(); };
      DrawGlyphPicture(pick(FCaptionCloseBtn), s, [&](TCanvas* c, const TRect& r) { DrawCloseGlyph(c, r, colour, 2); });
      if (form)
        DrawGlyphPicture(pick(FCaptionMaxBtn), s, [&](TCanvas* c, const TRect& r) {
          if (restore)
            DrawRestoreGlyph(c, r, colour);
          else
            DrawMaximizeGlyph(c, r, colour);
        });
      DrawGlyphPicture(pick(FCaptionMinBtn), s, [&](TCanvas* c, const TRect& r) { DrawMinimizeGlyph(c, r, colour); });
    }
  }

  bool closeOn = FCaptionButtons.Contains(TCaptionButton::cbClose);
  bool minOn = FCaptionButtons.Contains(TCaptionButton::cbMinimize);
  bool maxOn = FCaptionButtons.Contains(TCaptionButton::cbMaximize);
  FCaptionCloseBtn->SetVisible(!FIsAeroVista && closeOn);
  if (gone()) return;
  FCaptionMinBtn->SetVisible(!FIsAeroVista && minOn);
  if (gone()) return;
  FCaptionMaxBtn->SetVisible(!FIsAeroVista && (maxOn || minOn));
  if (gone()) return;
  FCaptionCloseBtn->SetEnabled(closeOn);
  if (gone()) return;
  FCaptionMinBtn->SetEnabled(minOn);
  if (gone()) return;
  FCaptionMaxBtn->SetEnabled(maxOn);
  if (gone()) return;
  if (!IsDesigning()) {
    FCaptionCloseBtn->BringToFront();
    FCaptionMinBtn->BringToFront();
    FCaptionMaxBtn->BringToFront();
  }
}

void TAdvToolBarPager::CheckFormWindowState() {
  TCustomForm* form = ParentForm();
  if (!FCaption->Visible() || FCaptionButtons.Empty() || !form || form->WindowState() == FFormWindowState) return;
  FFormWindowState = form->WindowState();
  UpdateCaptionButtons(true);
}

void TAdvToolBarPager::CaptionCloseClick(TObject* Sender) {
  if (OnCloseButtonClick) {
    OnCloseButtonClick.AsLastAct(Sender);
    return;
  }
  if (TCustomForm* form = ParentForm()) form->Close();
}

void TAdvToolBarPager::CaptionMaxClick(TObject* Sender) {
  if (OnMaxButtonClick) {
    OnMaxButtonClick.AsLastAct(Sender);
    return;
  }
  // The form's new state runs its handlers (a resize that closes it, say):
  // the buttons are made again only while the pager lives.
  InOwnFrame(this, [&] {
    TCustomForm* form = ParentForm();
    if (!form) return;
    if (form->WindowState() != TWindowState::wsNormal) {
      form->SetWindowState(TWindowState::wsNormal);
    } else {
      FCaptionClickXY = TPoint(-1, -1);
      form->SetWindowState(TWindowState::wsMaximized);
    }
    // A pager that the form's handlers freed (with the form) ends here,
    // untouched.
    dispatch_frames::Resume();
    UpdateCaptionButtons(true);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::CaptionMinClick(TObject* Sender) {
  if (OnMinButtonClick) {
    OnMinButtonClick.AsLastAct(Sender);
    return;
  }
  TCustomForm* form = ParentForm();
  if (FMinimizeApp)
    MinimizeApplication(form);
  else if (form)
    form->SetWindowState(TWindowState::wsMinimized);
}

// ---------------------------------------------------------------------------
// MDI child buttons

void TAdvToolBarPager::CheckMDIChild() {
  if (IsDesigning() || IsDestroying()) return;
  TCustomForm* form = ParentForm();
  FMDIChildForm = FAutoMDIButtons && form ? form->ActiveMDIChild() : nullptr;
  bool visible = FMDIChildForm && FMDIChildForm->WindowState() == TWindowState::wsMaximized;
  if (visible == FMDIButtonsVisible) return;
  FMDIButtonsVisible = visible;
  // The buttons' making runs handlers that may free the pager.
  InOwnFrame(this, [&] {
    UpdateMDIButtons(true);
    UpdateHelpButton();
    UpdateExpandCollapseButton();
    // The help button moved beside the MDI buttons; the tabs end before it.
    FitTabs();
    ResetTabScroll();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::UpdateMDIButtons(bool RefreshPictures) {
  if (IsDesigning() || IsDestroying()) return;
  // The buttons are made and styled as the pager's own frame.
  InOwnFrame(this, [&] {
    TCustomForm* form = ParentForm();
    TCustomForm* child = form ? form->ActiveMDIChild() : nullptr;
    bool show = FMDIButtonsVisible && FAutoMDIButtons && form && !form->BorderIcons().Empty() &&
                (!child || child->WindowState() == TWindowState::wsMaximized);
    if (!show) {
      // A button's hide may free another one.
      std::deque<TFreeWatch> hidden = WatchButtons({FMDICloseBtn, FMDIMinBtn, FMDIMaxBtn});
      for (const TFreeWatch& watch : hidden)
        if (auto* b = static_cast<TAdvGlowButton*>(watch.Component())) b->SetVisible(false);
      return;
    }
    int w = FMDIButtonsWidth;
    if (!FMDICloseBtn)
      FMDICloseBtn = MakeOwnButton(w, FHints->MDICloseBtnHint(), [this](TObject* B) { MDICloseClick(B); });
    if (!FMDIMinBtn)
      FMDIMinBtn = MakeOwnButton(w, FHints->MDIMinimizeBtnHint(), [this](TObject* B) { MDIMinClick(B); });
    if (!FMDIMaxBtn)
      FMDIMaxBtn = MakeOwnButton(w, FHints->MDIMaximizeBtnHint(), [this](TObject* B) { MDIMaxClick(B); });
    for (TAdvGlowButton* b : {FMDICloseBtn, FMDIMinBtn, FMDIMaxBtn}) StyleOwnButton(b);

    // A button's resize, picture or show runs its handlers, which may free
    // it or another one: the run ends then, and the buttons are made again
    // next time.
    std::deque<TFreeWatch> buttons = WatchButtons({FMDICloseBtn, FMDIMinBtn, FMDIMaxBtn});
    auto gone = [&] {
      return std::any_of(buttons.begin(), buttons.end(), [](const TFreeWatch& W) { return W.Freed(); });
    };
    TRect r = GetMDIButtonsRect();
    int top = r.top + (r.Height() - FMDICloseBtn->Height()) / 2 - 4;
    FMDIMinBtn->SetBounds(r.left, top, w, w);
    if (gone()) return;
    FMDIMaxBtn->SetBounds(FMDIMinBtn->Left() + w + FMDIButtonsSpace, top, w, w);
    if (gone()) return;
    FMDICloseBtn->SetBounds(FMDIMaxBtn->Left() + w + FMDIButtonsSpace, top, w, w);
    if (gone()) return;

    if (RefreshPictures && FCurrentToolBarStyler) {
      if (GetGlobalWin7ScenicRibbon() && IsGlassActive(true)) {
        // A button's new images run its handlers, which may free it or
        // another one: each that is still here lets go of them, and the run
        // ends once one went.
        for (const TFreeWatch& watch : buttons)
          if (auto* b = static_cast<TAdvGlowButton*>(watch.Component())) b->SetImages(nullptr);
        if (gone()) return;
        // A handler that frees a button (or the pager with them) ends the run.
        TFreeWatch closeWatch(FMDICloseBtn);
        TFreeWatch maxWatch(FMDIMaxBtn);
        TFreeWatch minWatch(FMDIMinBtn);
        LoadRibbonPicture(FMDICloseBtn->Picture(), L"ATBECCLOSE");
        if (closeWatch.Freed() || maxWatch.Freed() || minWatch.Freed()) return;
        if (child) LoadRibbonPicture(FMDIMaxBtn->Picture(), L"ATBECMAX");
        if (closeWatch.Freed() || maxWatch.Freed() || minWatch.Freed()) return;
        LoadRibbonPicture(FMDIMinBtn->Picture(), L"ATBECMIN");
        if (closeWatch.Freed() || maxWatch.Freed() || minWatch.Freed()) return;
      } else {
        if (!FMDIBtnImages) {
          auto* list = new TImageList(this, 14, 14);
          FMDIBtnImages = list;
          list->SetColorDepth(TColorDepth::cd24Bit);
          list->SetMasked(true);
          list->SetDrawingStyle(TDrawingStyle::dsTransparent);
        }
        TColor colour = FCurrentToolBarStyler->PagerCaption()->TextColor();
        // The list's change runs its handlers, which may free it.
        TImageList* images = FMDIBtnImages;
        TFreeWatch imagesWatch(images);
        images->Clear();
        if (imagesWatch.Freed()) return;
        // Always three images, so that each button's index stays its own.
        AddMDIGlyph(images, [&](TCanvas* c, const TRect& g) { DrawCloseGlyph(c, g, colour, 2); });
        if (imagesWatch.Freed()) return;
        AddMDIGlyph(images, [&](TCanvas* c, const TRect& g) { DrawRestoreGlyph(c, g, colour); });
        if (imagesWatch.Freed()) return;
        AddMDIGlyph(images, [&](TCanvas* c, const TRect& g) { DrawMinimizeGlyph(c, g, colour); });
        if (imagesWatch.Freed()) return;
        // Each button takes its image of the list.
        auto useImage = [&](TAdvGlowButton* Button, int Index) {
          TFreeWatch watch(Button);
          Button->Picture()->Assign(nullptr);
          if (watch.Freed()) return;
          Button->SetImages(images);
          if (watch.Freed()) return;
          Button->SetImageIndex(Index);
        };
        useImage(FMDICloseBtn, 0);
        if (gone()) return;
        useImage(FMDIMaxBtn, 1);
        if (gone()) return;
        useImage(FMDIMinBtn, 2);
        if (gone()) return;
      }
    }
    for (const TFreeWatch& watch : buttons) {
      auto* b = static_cast<TAdvGlowButton*>(watch.Component());
      if (!b) return;
      b->SetVisible(true);
    }
    if (gone()) return;
    FMDICloseBtn->SetEnabled(HasIcon(child, TBorderIcon::biSystemMenu));
    if (gone()) return;
    FMDIMinBtn->SetEnabled(HasIcon(child, TBorderIcon::biMinimize));
    if (gone()) return;
    FMDIMaxBtn->SetEnabled(HasIcon(child, TBorderIcon::biMaximize));
    if (gone()) return;
    FMDICloseBtn->BringToFront();
    FMDIMinBtn->BringToFront();
    FMDIMaxBtn->BringToFront();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::MDICloseClick(TObject*) {
  // The child's close events may free the pager or its form.
  InOwnFrame(this, [&] {
    TCustomForm* form = ParentForm();
    FMDIChildForm = form ? form->ActiveMDIChild() : nullptr;
    if (!FMDIChildForm || !FMDIButtonsVisible || FMDIChildForm->WindowState() != TWindowState::wsMaximized) return;
    FMDIChildForm->Close();
    CheckMDIChild();
    UpdateMDIButtons(false);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::MDIMaxClick(TObject*) {
  // The child's restore runs its handlers, which may free the pager.
  InOwnFrame(this, [&] {
    TCustomForm* form = ParentForm();
    FMDIChildForm = form ? form->ActiveMDIChild() : nullptr;
    if (!FMDIChildForm || FMDIChildForm->WindowState() != TWindowState::wsMaximized ||
        !HasIcon(FMDIChildForm, TBorderIcon::biMaximize))
      return;
    FMDIChildForm->SetWindowState(TWindowState::wsNormal);
    UpdateMDIButtons(false);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::MDIMinClick(TObject*) {
  TCustomForm* form = ParentForm();
  FMDIChildForm = form ? form->ActiveMDIChild() : nullptr;
  if (!FMDIChildForm || FMDIChildForm->WindowState() != TWindowState::wsMaximized ||
      !HasIcon(FMDIChildForm, TBorderIcon::biMinimize))
    return;
  FMDIChildForm->SetWindowState(TWindowState::wsMinimized);
}

// ---------------------------------------------------------------------------
// Help and expand/collapse

void TAdvToolBarPager::UpdateHelpButton() {
  if (IsDestroying()) return;
  // The button is made and styled as the pager's own frame.
  InOwnFrame(this, [&] {
    if (!FShowHelpButton) {
      FreeButton(FHelpBtn);
      return;
    }
    int a = RoundI(20.0L * DPIFactor);
    if (!FHelpBtn)
      FHelpBtn = MakeOwnButton(a, FHints->HelpBtnHint(), [this](TObject*) {
        if (OnHelpClick) OnHelpClick.AsLastAct(this);
      });
    // A handler that frees the button (or the pager with it) ends the run.
    TFreeWatch watch(FHelpBtn);
    if (FHelpButtonPicture->Empty()) {
      const bool flat = (GetGlobalWin7ScenicRibbon() && IsGlassActive(true)) || FGroupStyle != TGroupStyle::gsClassic;
      const wchar_t* name = DPIFactor >= 2 ? L"ATBHELPHD_BTN" : flat ? L"ATBHELP_BTN2" : L"ATBHELP_BTN";
      LoadRibbonPicture(FHelpBtn->Picture(), name);
    } else {
      FHelpBtn->Picture()->Assign(FHelpButtonPicture);
    }
    if (watch.Freed()) return;
    StyleOwnButton(FHelpBtn);
    if (watch.Freed()) return;
    TRect r = GetHelpButtonRect();
    FHelpBtn->SetBounds(r.left, r.top, r.Width(), r.Height());
    if (watch.Freed()) return;
    FHelpBtn->BringToFront();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::UpdateExpandCollapseButton() {
  if (IsDestroying()) return;
  // The button is made and styled as the pager's own frame.
  InOwnFrame(this, [&] {
    if (!FShowExpandCollapsButton) {
      FreeButton(FExpCollapsBtn);
      return;
    }
    if (!FExpCollapsBtn) {
      FExpCollapsBtn = MakeOwnButton(RoundI(20.0L * DPIFactor), L"", [](TObject*) {});
      FExpCollapsBtn->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        ExpandCollapseBtnMouseUp(Sender, Button, Shift, X, Y);
      };
    }
    TFreeWatch watch(FExpCollapsBtn);
    StyleOwnButton(FExpCollapsBtn);
    if (watch.Freed()) return;
    UpdateExpandCollapseButtonPicture();
    if (watch.Freed()) return;
    TRect r = GetExpandCollapseButtonRect();
    FExpCollapsBtn->SetBounds(r.left, r.top, r.Width(), r.Height());
    if (watch.Freed()) return;
    FExpCollapsBtn->BringToFront();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::UpdateExpandCollapseButtonPicture() {
  if (!FExpCollapsBtn || IsDestroying()) return;
  // The row: HD, the flat group styles', or the classic one; within it the
  // pin, up or down.
  int state = FloatingRibbonShowing() ? 2 : FExpanded ? 0 : 1;
  static const wchar_t* const kRows[3][3] = {
      {L"ATBECUP_BTN", L"ATBECDOWN_BTN", L"ATBECNCH_BTN"},
      {L"ATBECUPF_BTN", L"ATBECDOWNF_BTN", L"ATBECNCHF_BTN"},
      {L"ATBECUPHD_BTN", L"ATBECDOWNHD_BTN", L"ATBECNCHHD_BTN"},
  };
  int row = DPIFactor >= 2 ? 2 : FGroupStyle != TGroupStyle::gsClassic ? 1 : 0;
  TFreeWatch watch(FExpCollapsBtn);
  LoadRibbonPicture(FExpCollapsBtn->Picture(), kRows[row][state]);
  if (!watch.Freed()) FExpCollapsBtn->Invalidate();
}

void TAdvToolBarPager::ExpandCollapseBtnMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
  // Only a left button released over the button counts.
  auto* b = static_cast<TAdvGlowButton*>(Sender);
  if (Button != TMouseButton::mbLeft || X < 0 || Y < 0 || X >= b->Width() || Y >= b->Height()) return;
  if (!FExpanded && FloatingRibbonShowing()) return;
  SetExpanded(!FExpanded);
}

// ---------------------------------------------------------------------------
// Saved state

void TAdvToolBarPager::SaveState() {
  if (!FPersistence->Enabled()) return;
  // The quick access toolbar's place is kept while it is hidden, and when it
  // went before the pager, as it was last set.
  auto* qat = dynamic_cast<TAdvCustomQuickAccessToolBar*>(FQuickAccessToolBar);
  bool below = qat ? qat->FullSize() : FShowQATBelow;
  SaveRibbonState(FPersistence, !FExpanded, below);
}

bool TAdvToolBarPager::LoadState() {
  // OnCollaps may free the pager: the toolbar's place is left alone then.
  const bool lives = InOwnFrame(this, [&] {
    if (!FPersistence->Enabled()) return;
    bool minimized = !FExpanded, below = ShowQATBelow();
    LoadRibbonState(FPersistence, minimized, below);
    if (minimized) Collaps();
    if (below) SetShowQATBelow(true);
  });
  dispatch_frames::Resume();
  return lives;
}
