/*
 * Joins a label's markup lines and opens web anchors through the shell, and implements
 * TLabelMarkup, which owns the lines, the picture cache and the image list's change link. A change
 * to the lines or to the image list runs the label's callback. The update count only holds back
 * the repaint that the closing EndUpdate makes. RenderParams hands every render the same picture
 * sources and layout cache.
 */
#include "ui/controls/labels/LabelMarkup.h"

#include "base/Shell.h"
#include "ui/controls/buttons/GlowButtonHelpers.h"
#include "ui/draw/HtmlText.h"
#include "ui/draw/PictureContainer.h"

String JoinMarkupLines(const TStrings* Lines) {
  String s;
  for (int i = 0; i < Lines->Count(); ++i) {
    String line = Lines->Strings(i);
    // Lines "<b>" and "<i>x" join as "<b><i>x", while "a" and "b" join as "a b".
    if (i > 0 && !(!s.empty() && s.back() == L'>' && !line.empty() && line.front() == L'<')) s += L' ';
    s += line;
  }
  return s;
}

void SetJoinedMarkup(TStrings* Target, const TStrings* Lines) {
  String joined;
  StripLineBreaks(JoinMarkupLines(Lines), false, joined);
  // The update's start and end may free the target: its end is the last
  // act, and a start that frees it ends the update there.
  InListUpdate(Target, [&] {
    Target->Clear();
    Target->Add(joined);
  });
}

bool OpenLinkAnchor(const String& Anchor) {
  if (!IsWebLink(Anchor)) return false;
  // A shell result above 32 counts as opened; lower values are failures.
  return AppShellExecute(nullptr, L"open", Anchor, L"", L"", SW_SHOWNORMAL) > 32;
}

TLabelMarkup::TLabelMarkup(TControl* ALabel, std::function<void()> Changed)
    : FLabel(ALabel), FChanged(std::move(Changed)) {
  FLines = new TStringList;
  FLines->OnChange = [this](TObject*) {
    // The cache is cleared before the callback, so a repaint it causes fetches pictures for the
    // new markup.
    if (FCache) FCache->ClearPictures();
    FChanged();
  };
  FCache = new THTMLPictureCache;
  FImagesLink = new TChangeLink;
  FImagesLink->OnChange = [this](TObject*) { FChanged(); };
}

TLabelMarkup::~TLabelMarkup() {
  DestroyFromDestructor([this] { TLabelMarkup::Destroy(); });
}

void TLabelMarkup::Destroy() {
  FImagesLink->EndAsPart();
  TObject::Destroy();
}

void TLabelMarkup::SetImages(TCustomImageList* Value) {
  GlowButton::ReplaceImageList(FLabel, FImages, FImagesLink, Value);
  FLabel->Invalidate();
}

void TLabelMarkup::SetContainer(TPictureContainer* Value) {
  if (FContainer) FContainer->RemoveFreeNotification(FLabel);
  FContainer = Value;
  if (Value) Value->FreeNotification(FLabel);
  FLabel->Invalidate();
}

void TLabelMarkup::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation != TOperation::opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (FContainer && AComponent == static_cast<TComponent*>(FContainer)) FContainer = nullptr;
}

void TLabelMarkup::EndUpdate() {
  // An EndUpdate with no open bracket does nothing, so the count never goes negative.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) FLabel->Invalidate();
}

THtmlRenderParams TLabelMarkup::RenderParams(TCanvas* ACanvas, const String& Markup, const TRect& R, int X,
                                             int Y) const {
  THtmlRenderParams p;
  p.Canvas = ACanvas;
  p.HTML = Markup;
  p.R = R;
  p.X = X;
  p.Y = Y;
  p.Images = FImages;
  p.PictureCache = FCache;
  p.PictureContainer = FContainer;
  // FLayouts is mutable, so this const method can hand the engine a writable cache.
  p.Cache = &FLayouts;
  return p;
}
