/*
 * Keeps the status bar's panels: each panel's text, layout, appearance, reading order, images,
 * animation and progress style, plus the collection that tells the owning bar to repaint. A panel
 * finds its bar through its collection, which holds the bar pointer; outside such a collection the
 * setters only store values. Most panel setters store and call Repaint, while the progress style
 * invalidates just its panel's rectangle, and only when the painted result can differ. The
 * collection's Update invalidates the changed panel, or the whole bar for a simple panel, paints
 * at once and fires OnChange inside the bar's frame. Assign and AssignAll run their setters inside
 * ChangeOnce so the bar updates once.
 */
#include "ui/controls/statusbar/AdvOfficeStatusPanels.h"

#include "base/FormatSettings.h"
#include "base/ImgList.h"
#include "ui/controls/statusbar/AdvOfficeStatusBar.h"

// ---------------------------------------------------------------------------
// TProgressStyle

TProgressStyle::TProgressStyle(TAdvOfficeStatusPanel* AOwner) : FOwner(AOwner) {}

// The owning panel, so the style's persistent owner chain leads through the panel to the bar.
TPersistent* TProgressStyle::GetOwner() { return FOwner; }

// Accepts only another TProgressStyle and throws EInvalidCast for anything else; fields are copied
// without Changed, so the caller repaints (SetProgress does).
void TProgressStyle::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TProgressStyle*>(Source);
  if (!s) throw EInvalidCast(L"Invalid class typecast");
  FBackground = s->FBackground;
  FIndication = s->FIndication;
  FMin = s->FMin;
  FMax = s->FMax;
  FPosition = s->FPosition;
  FShowPercentage = s->FShowPercentage;
  FShowGradient = s->FShowGradient;
  FStacked = s->FStacked;
  FShowBorder = s->FShowBorder;
  FBorderColor = s->FBorderColor;
  FCompletionSmooth = s->FCompletionSmooth;
  FLevel0Color = s->FLevel0Color;
  FLevel0ColorTo = s->FLevel0ColorTo;
  FLevel1Color = s->FLevel1Color;
  FLevel1ColorTo = s->FLevel1ColorTo;
  FLevel2Color = s->FLevel2Color;
  FLevel2ColorTo = s->FLevel2ColorTo;
  FLevel3Color = s->FLevel3Color;
  FLevel3ColorTo = s->FLevel3ColorTo;
  FLevel1Perc = s->FLevel1Perc;
  FLevel2Perc = s->FLevel2Perc;
  FPrefix = s->FPrefix;
  FSuffix = s->FSuffix;
}

// Works in double so Position - Min and Max - Min are not taken in int; e.g. Min 10, Max 30,
// Position 20 gives 10 / 20 = 0.5, rounded to 50. Min equal to Max gives 0 rather than a division
// by zero.
int TProgressStyle::Percent() const {
  if (FMin == FMax) return 0;
  double d = static_cast<double>(FPosition) - FMin;
  if (FMax - FMin > 0) d /= static_cast<double>(FMax) - FMin;
  return static_cast<int>(Round(d * 100));
}

// Invalidates only this panel's rectangle without erasing the background; does nothing before the
// bar has a window handle or when the panel has no bar.
void TProgressStyle::Changed() {
  TAdvOfficeStatusBar* bar = FOwner ? FOwner->StatusBar() : nullptr;
  if (!bar || !bar->HandleAllocated()) return;
  TRect r = bar->GetPanelRect(FOwner->Index());
  InvalidateRect(bar->Handle(), &r, FALSE);
}

// Repaints when the rounded percentage changes, or when the position moved and the text shows a
// value other than the percentage; e.g. Min 0, Max 1000, Position 500 to 501 keeps 50%, so it
// repaints only in that second case.
void TProgressStyle::PositionChanged(bool PositionMoved) {
  int p = Percent();
  bool showsPosition = FShowPercentage && FIndication != TProgressIndication::piPercentage;
  if (p != FOldPerc || (PositionMoved && showsPosition)) Changed();
  // Updated on every call, repaint or not, so the next comparison is against the latest
  // percentage.
  FOldPerc = p;
}

// Min and Max pass false: the percentage may change, but the position itself did not move.
void TProgressStyle::SetMin(int Value) {
  if (FMin == Value) return;
  FMin = Value;
  PositionChanged(false);
}

void TProgressStyle::SetMax(int Value) {
  if (FMax == Value) return;
  FMax = Value;
  PositionChanged(false);
}

void TProgressStyle::SetPosition(int Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  PositionChanged(true);
}

void TProgressStyle::SetBackGround(TColor Value) { Store(FBackground, Value); }
void TProgressStyle::SetIndication(TProgressIndication Value) { Store(FIndication, Value); }
void TProgressStyle::SetLevel0Color(TColor Value) { Store(FLevel0Color, Value); }
void TProgressStyle::SetLevel0ColorTo(TColor Value) { Store(FLevel0ColorTo, Value); }
void TProgressStyle::SetLevel1Color(TColor Value) { Store(FLevel1Color, Value); }
void TProgressStyle::SetLevel1ColorTo(TColor Value) { Store(FLevel1ColorTo, Value); }
void TProgressStyle::SetLevel2Color(TColor Value) { Store(FLevel2Color, Value); }
void TProgressStyle::SetLevel2ColorTo(TColor Value) { Store(FLevel2ColorTo, Value); }
void TProgressStyle::SetLevel3Color(TColor Value) { Store(FLevel3Color, Value); }
void TProgressStyle::SetLevel3ColorTo(TColor Value) { Store(FLevel3ColorTo, Value); }
void TProgressStyle::SetLevel1Perc(int Value) { Store(FLevel1Perc, Value); }
void TProgressStyle::SetLevel2Perc(int Value) { Store(FLevel2Perc, Value); }
void TProgressStyle::SetBorderColor(TColor Value) { Store(FBorderColor, Value); }
void TProgressStyle::SetShowBorder(bool Value) { Store(FShowBorder, Value); }
void TProgressStyle::SetStacked(bool Value) { Store(FStacked, Value); }
void TProgressStyle::SetShowPercentage(bool Value) { Store(FShowPercentage, Value); }
void TProgressStyle::SetCompletionSmooth(bool Value) { Store(FCompletionSmooth, Value); }
void TProgressStyle::SetShowGradient(bool Value) { Store(FShowGradient, Value); }
void TProgressStyle::SetPrefix(const String& Value) { Store(FPrefix, Value); }
void TProgressStyle::SetSuffix(const String& Value) { Store(FSuffix, Value); }

// ---------------------------------------------------------------------------
// TAdvOfficeStatusPanel

TAdvOfficeStatusPanel::TAdvOfficeStatusPanel(TCollection* Collection)
    : TCollectionItem(Collection),
      FTimeFormat(FormatSettings().LongTimeFormat),
      FDateFormat(FormatSettings().ShortDateFormat),
      FProgressStyle(new TProgressStyle(this)),
      FImageIndexes(new TStringList),
      FOfficeHint(new TAdvHintInfo) {
  // A panel created inside a bar's collection starts with the bar's reading order.
  if (TAdvOfficeStatusBar* bar = StatusBar()) FBiDiMode = bar->BiDiMode();
}

// nullptr when the panel's collection is not a TAdvOfficeStatusPanels or has no bar.
TAdvOfficeStatusBar* TAdvOfficeStatusPanel::StatusBar() const {
  auto* c = dynamic_cast<TAdvOfficeStatusPanels*>(Collection());
  return c ? c->StatusBar() : nullptr;
}

// Other source types fall back to TCollectionItem::Assign. Reading order, button, enabled, images
// and animation are left for AssignAll.
void TAdvOfficeStatusPanel::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TAdvOfficeStatusPanel*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The setters repaint through Changed, which the run holds: the bar updates once.
  ChangeOnce(this, [&] {
    SetText(s->FText);
    SetWidth(s->FWidth);
    SetAlignment(s->FAlignment);
    // Stored directly; the other setters in the run repaint anyway.
    FBevel = s->FBevel;
    SetStyle(s->FStyle);
    SetDateFormat(s->FDateFormat);
    SetTimeFormat(s->FTimeFormat);
    FProgressStyle->Assign(s->FProgressStyle);
    FOfficeHint->Assign(s->FOfficeHint);
    SetAppearanceStyle(s->FAppearanceStyle);
    SetAutoSize(s->FAutoSize);
    SetMinWidth(s->FMinWidth);
    SetVAlignment(s->FVAlignment);
  });
}

// Wraps Assign's own run in an outer one, so the whole copy still repaints once; Source must not
// be null.
void TAdvOfficeStatusPanel::AssignAll(TAdvOfficeStatusPanel* Source) {
  ChangeOnce(this, [&] {
    Assign(Source);
    // A source that follows the bar makes this panel follow its own bar; otherwise SetBiDiMode
    // copies the mode and stops following.
    if (Source->FParentBiDiMode) {
      SetParentBiDiMode(true);
    } else {
      SetBiDiMode(Source->FBiDiMode);
    }
    SetButton(Source->FButton);
    SetEnabled(Source->FEnabled);
    SetHTMLOffsetX(Source->FHTMLOffsetX);
    SetHTMLOffsetY(Source->FHTMLOffsetY);
    SetImageIndex(Source->FImageIndex);
    FImageIndexes->Assign(Source->FImageIndexes);
    SetAnimationImages(Source->FAnimationImages);
    SetAnimationDelay(Source->FAnimationDelay);
    SetAnimated(Source->FAnimated);
    FAnimIndex = Source->FAnimIndex;
  });
}

// Invalidates the whole bar rather than the panel, since auto-sizing may move the other panels
// too.
void TAdvOfficeStatusPanel::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  TAdvOfficeStatusBar* bar = StatusBar();
  if (!bar) return;
  bar->Invalidate();
  if (FAutoSize) bar->AutoSizePanels();
}

void TAdvOfficeStatusPanel::SetWidth(int Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  Repaint();
}

void TAdvOfficeStatusPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Repaint();
}

void TAdvOfficeStatusPanel::SetStyle(TAdvOfficeStatusPanelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Repaint();
}

void TAdvOfficeStatusPanel::SetAppearanceStyle(TPanelAppearanceStyle Value) {
  if (FAppearanceStyle == Value) return;
  FAppearanceStyle = Value;
  Repaint();
}

void TAdvOfficeStatusPanel::SetButton(bool Value) {
  if (FButton == Value) return;
  FButton = Value;
  Repaint();
}

void TAdvOfficeStatusPanel::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Repaint();
}

// No equality check: turning it on resizes the panels every time, turning it off leaves the
// current widths.
void TAdvOfficeStatusPanel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (Value)
    if (TAdvOfficeStatusBar* bar = StatusBar()) bar->AutoSizePanels();
}

void TAdvOfficeStatusPanel::SetVAlignment(TVerticalPanelAlignment Value) {
  if (FVAlignment == Value) return;
  FVAlignment = Value;
  Repaint();
}

// Starts from the locale's long time format (dates from the short date format); set again, it
// repaints even when unchanged.
void TAdvOfficeStatusPanel::SetTimeFormat(const String& Value) {
  FTimeFormat = Value;
  Repaint();
}

void TAdvOfficeStatusPanel::SetDateFormat(const String& Value) {
  FDateFormat = Value;
  Repaint();
}

void TAdvOfficeStatusPanel::SetHTMLOffsetX(int Value) {
  FHTMLOffsetX = Value;
  Repaint();
}

void TAdvOfficeStatusPanel::SetHTMLOffsetY(int Value) {
  FHTMLOffsetY = Value;
  Repaint();
}

void TAdvOfficeStatusPanel::SetImageIndex(int Value) {
  FImageIndex = Value;
  Repaint();
}

// The bar asks for a free notification so it hears when the image list is destroyed.
void TAdvOfficeStatusPanel::SetAnimationImages(TCustomImageList* Value) {
  FAnimationImages = Value;
  if (Value)
    if (TAdvOfficeStatusBar* bar = StatusBar()) Value->FreeNotification(bar);
  Repaint();
}

// Negative delays are ignored and the previous delay stays.
void TAdvOfficeStatusPanel::SetAnimationDelay(int Value) {
  if (Value >= 0) FAnimationDelay = Value;
}

void TAdvOfficeStatusPanel::SetAnimated(bool Value) {
  FAnimated = Value;
  Repaint();
}

void TAdvOfficeStatusPanel::SetProgress(TProgressStyle* Value) {
  FProgressStyle->Assign(Value);
  Repaint();
}

// An equal value still goes through while the panel follows the bar, to stop following and keep
// this mode.
void TAdvOfficeStatusPanel::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value && !FParentBiDiMode) return;
  FBiDiMode = Value;
  FParentBiDiMode = false;
  Repaint();
}

void TAdvOfficeStatusPanel::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  ParentBiDiModeChanged();
}

// Copies the bar's mode only while following it and only when it differs, so an unchanged mode
// causes no repaint.
void TAdvOfficeStatusPanel::ParentBiDiModeChanged() {
  if (!FParentBiDiMode) return;
  TAdvOfficeStatusBar* bar = StatusBar();
  if (!bar || FBiDiMode == bar->BiDiMode()) return;
  FBiDiMode = bar->BiDiMode();
  Repaint();
}

// Both need a Middle East system locale; any mode but bdLeftToRight reads right to left, but only
// bdRightToLeft also aligns right to left.
bool TAdvOfficeStatusPanel::UseRightToLeftReading() const {
  return SysLocaleMiddleEast() && FBiDiMode != TBiDiMode::bdLeftToRight;
}

bool TAdvOfficeStatusPanel::UseRightToLeftAlignment() const {
  return SysLocaleMiddleEast() && FBiDiMode == TBiDiMode::bdRightToLeft;
}

// Indexes past the end of the list read as -1.
int TAdvOfficeStatusPanel::ImageIndexes(int Index) const {
  if (Index >= FImageIndexes->Count()) return -1;
  return StrToInt(FImageIndexes->Strings(Index));
}

// Pads with "-1" up to Index; e.g. one entry, Index 3, Value 7 gives old, -1, -1, 7.
void TAdvOfficeStatusPanel::SetImageIndexes(int Index, int Value) {
  // The missing indexes and the value tell one change.
  TStringList* indexes = FImageIndexes.Get();
  InListUpdate(indexes, [&] {
    while (indexes->Count() <= Index) indexes->Add(L"-1");
    indexes->SetStrings(Index, IntToStr(Value));
  });
}

// Stops at Max; each step counts as a moved position for PositionChanged.
void TAdvOfficeStatusPanel::StepIt() {
  if (FProgressStyle->Position() < FProgressStyle->Max()) FProgressStyle->SetPosition(FProgressStyle->Position() + 1);
}

TRect TAdvOfficeStatusPanel::Rect() const {
  TAdvOfficeStatusBar* bar = StatusBar();
  // (-1, -1, -1, -1) when the panel has no bar.
  return bar ? bar->GetPanelRect(Index()) : TRect(-1, -1, -1, -1);
}

// Falls back to the collection item's default name when the text is empty.
String TAdvOfficeStatusPanel::GetDisplayName() const {
  return FText.empty() ? TCollectionItem::GetDisplayName() : FText;
}

// ---------------------------------------------------------------------------
// TAdvOfficeStatusPanels

TAdvOfficeStatusPanels::TAdvOfficeStatusPanels(TAdvOfficeStatusBar* StatusBar)
    : TCollection(ItemClass<TAdvOfficeStatusPanel>()), FStatusBar(StatusBar) {}

TPersistent* TAdvOfficeStatusPanels::GetOwner() { return FStatusBar; }

// Nothing happens while the collection's update count is above zero. A null Item means the whole
// collection changed: nothing is invalidated, but the bar still paints pending areas and OnChange
// fires.
void TAdvOfficeStatusPanels::Update(TCollectionItem* Item) {
  if (UpdateCount() != 0) return;
  TAdvOfficeStatusBar* bar = FStatusBar;
  // A handler may free the panels, or the panel it was told of.
  TLifeWatch life(LifeMarks());
  // While the bar is being destroyed, or when there is none, only OnChange is told.
  if (!bar || bar->IsDestroying()) {
    if (OnChange) OnChange(this);
  } else {
    // Setters of panels run from anywhere: the repaint (its paint
    // handlers) and the change are told as the bar's own (a handler that
    // frees the bar ends it there).
    const bool lives = InOwnFrame(bar, [&] {
      if (bar->HandleAllocated()) {
        if (Item) {
          // With a simple panel the panel rectangles are not what is drawn, so the whole client
          // area is invalidated.
          if (bar->SimplePanel()) {
            InvalidateRect(bar->Handle(), nullptr, FALSE);
          } else {
            TRect r = bar->GetPanelRect(Item->Index());
            InvalidateRect(bar->Handle(), &r, FALSE);
          }
        }
        // Paints the invalidated area now instead of waiting for the next paint message.
        bar->Update();
      }
      if (OnChange) OnChange(this);
    });
    // The bar was freed inside the frame, which ended there.
    if (!lives) return;
  }
  // The bar's frame resumes at the door, or here when the door is not
  // reached.
  if (life.Gone() || (Item && !HoldsItem(Item))) {
    dispatch_frames::Resume();
    return;
  }
  ProgramDoor({this, Item});
}
