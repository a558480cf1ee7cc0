/*
 * Implements the appearance parts of styled menus and the styler that owns them. Each part keeps
 * colours, fonts or pictures, and setters that change what is drawn ask the part's menu to refresh
 * through RefreshStyledMenu, remeasuring the items when sizes or fonts change. A refresh asked for
 * while the menu's current styler holds a ChangeOnce run is only noted by HoldRefresh, and
 * TellChange performs it once at the run's end. Setters that assign fonts, pictures or bitmaps
 * watch life marks, because handlers fired by the assignment may free the menu and the part, and
 * they return without touching members once those are gone. Destroy methods end their owned parts
 * with EndParts instead of freeing them, so holders of a destroyed object can still read them.
 */
#include "ui/controls/menus/AdvMenuStylers.h"

#include "base/EndParts.h"
#include "base/Forms.h"
#include "ui/controls/menus/AdvMenus.h"
#include "ui/draw/KelStyle.h"

void RefreshStyledMenu(TMenu* Menu, bool ReMeasure) {
  IAdvMenu* intf = GetAdvMenu(Menu);
  // A menu with no IAdvMenu interface is left alone, so refreshing a plain TMenu does nothing.
  if (!intf) return;
  // When a styler is attached and holds a run, the request is only recorded there (the remeasure
  // flag is ORed in) and the run's end refreshes; otherwise the refresh happens now.
  if (TCustomAdvMenuStyler* styler = intf->GetCurrentMenuStyler(); styler && styler->HoldRefresh(ReMeasure)) return;
  HookMdiClient(intf, ReMeasure, false);
}

namespace {

// A copy of the screen's menu font, Smaller points smaller.
TFont* MenuFontCopy(int Smaller, TColor Color) {
  auto* f = new TFont;
  // Without a Screen the font keeps the TFont defaults.
  if (Screen) f->Assign(Screen->MenuFont());
  // Smaller is subtracted from the size, so 2 on a 9-point menu font gives 7; zero leaves the size
  // untouched.
  if (Smaller) f->SetSize(f->Size() - Smaller);
  f->SetColor(Color);
  return f;
}

// Slot Index of Count colours; any other index raises before anything is
// stored.
template <class TSlot>
TSlot& Indexed(TSlot* Slots, int Count, int Index) {
  // The check comes before the reference is returned, so a setter given index 2 of a pair raises
  // before it writes and before it refreshes.
  if (Index < 0 || Index >= Count) throw EInvalidPropertyIndex(Index);
  return Slots[Index];
}

VANTREL_LAST_ACT void MakeTransparentAuto(TBitmap* Bitmap) {
  // Setting Transparent may fire the bitmap's change handlers, which may free it. The watch stops
  // the function before the mode is read from a freed bitmap.
  if (!Bitmap->Transparent()) {
    TLifeWatch life(Bitmap->LifeMarks());
    Bitmap->SetTransparent(true);
    if (life.Gone()) return;
  }
  // The mode is set only when it differs, so an already automatic bitmap gets no further change
  // notice.
  if (Bitmap->TransparentMode() != TTransparentMode::tmAuto) Bitmap->SetTransparentMode(TTransparentMode::tmAuto);
}

}  // namespace

// ---------------------------------------------------------------------------
// TGradientBar

TGradientBar::TGradientBar(TMenu* AMenu) : FMenu(AMenu) {}

TColor TGradientBar::GetColor(int Index) const {
  switch (Index) {
    case 0: return FColor;
    case 1: return FColorTo;
    default: throw EInvalidPropertyIndex(Index);
  }
}

// Index 0 is Color and 1 is ColorTo; any other index raises without storing. No refresh follows
// here; subclasses refresh in their own setters.
void TGradientBar::SetColor(int Index, TColor Value) {
  switch (Index) {
    case 0: FColor = Value; break;
    case 1: FColorTo = Value; break;
    default: throw EInvalidPropertyIndex(Index);
  }
}

void TGradientBar::Assign(TPersistent* Source) {
  // Only the two colours and the gradient direction are copied; the menu reference stays. A source
  // of another type goes to TPersistent::Assign.
  if (auto* s = dynamic_cast<TGradientBar*>(Source)) {
    FColor = s->FColor;
    FColorTo = s->FColorTo;
    FGradientDirection = s->FGradientDirection;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TSeparator

TSeparator::TSeparator(TMenu* AMenu) : TGradientBar(AMenu) {
  // The defaults are a single colour with no second gradient colour, running horizontally.
  FColor = 0x8F6D6E;
  FColorTo = clNone;
  FGradientDirection = TGradientDirection::gdHorizontal;
}

void TSeparator::Assign(TPersistent* Source) {
  // The separator's own fields are copied first; the call below then copies the colours and
  // direction. It also handles a source that is not a separator, in which case the first block is
  // skipped.
  if (auto* s = dynamic_cast<TSeparator*>(Source)) {
    FWidth = s->FWidth;
    FGradientType = s->FGradientType;
    FGradientWidth = s->FGradientWidth;
    FMargin = s->FMargin;
  }
  TGradientBar::Assign(Source);
}

// ---------------------------------------------------------------------------
// TBackground

TBackground::TBackground(TMenu* AMenu) : TGradientBar(AMenu) {
  // The default is a plain fill: ColorTo clNone means there is no second gradient colour.
  FColor = 0xFFFAFD;
  FColorTo = clNone;
}

void TBackground::Destroy() {
  // The picture and the work bitmap stay for whoever still holds them,
  // holding nothing.
  EndParts(FImage, FBitmap);
  TGradientBar::Destroy();
}

TPicture* TBackground::Image() {
  // The picture is made on first read, so Image() is never nullptr, and reading it on a source
  // object creates that source's picture too.
  if (!FImage) {
    FImage = new TPicture;
    // A destroyed background's holds nothing from the start.
    if (Destroyed()) {
      FImage->EndAsPart();
      return FImage;
    }
    // A bitmap that the picture takes draws transparent, the colour of its
    // corner left out.
    FImage->OnChange = [this](TObject*) {
      // Every change bumps the version, even a graphic being cleared, so a cache rendered from an
      // earlier version can tell that it is stale.
      ++FImageVersion;
      if (auto* bmp = dynamic_cast<TBitmap*>(FImage->Graphic())) MakeTransparentAuto(bmp);
    };
  }
  return FImage;
}

// A picture with no graphic, or with an empty one, counts as no image, and CalcPicturePosition
// then returns the rect's corner.
bool TBackground::HasImage() const { return FImage && FImage->Graphic() && !FImage->Graphic()->Empty(); }

void TBackground::SetImage(TPicture* Value) {
  // The picture's handlers may free the menu, and this background with it.
  TLifeWatch life(LifeMarks());
  if (!Value) {
    // Clearing the graphic fires OnChange, which may end this background; the picture itself is
    // released only after the watch shows it survived.
    if (FImage) FImage->SetGraphic(nullptr);
    if (life.Gone()) return;
    FImage.Reset();
    // The version is bumped by hand here because the picture that would have done it is gone.
    ++FImageVersion;
  } else {
    // Assigning the picture fires OnChange, which bumps the version and makes a bitmap
    // transparent, so no second bump is needed.
    Image()->Assign(Value);
    if (life.Gone()) return;
  }
  // A picture change repaints without remeasuring, since the items keep their size.
  Refresh(false);
}

TBitmap* TBackground::Bitmap() {
  if (!FBitmap) {
    FBitmap = new TBitmap;
    // A work bitmap made after destroy is ended at once, so it holds nothing.
    if (Destroyed()) FBitmap->EndAsPart();
  }
  return FBitmap;
}

void TBackground::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TBackground*>(Source)) {
    FOffsetX = s->FOffsetX;
    FOffsetY = s->FOffsetY;
    FPosition = s->FPosition;
    FColor = s->FColor;
    FColorTo = s->FColorTo;
    // SetImage also refreshes the menu. Reading s->Image() creates the source's picture if it had
    // none, and an empty source empties this picture.
    SetImage(s->Image());
    return;
  }
  TGradientBar::Assign(Source);
}

// Example: with a rect at (10,20) of size 100×50 and a 40×30 picture, bpBottomRight with zero
// offsets gives X=10+100-40=70 and Y=20+50-30=40, and bpCenter gives X=40, Y=30.
void TBackground::CalcPicturePosition(const TRect& ARect, int& X, int& Y) {
  X = ARect.left;
  Y = ARect.top;
  if (!HasImage()) return;
  int pw = FImage->Graphic()->Width();
  int ph = FImage->Graphic()->Height();
  using P = TBackgroundPosition;
  switch (FPosition) {
    case P::bpTopLeft:
    case P::bpBottomLeft: X += FOffsetX; break;
    case P::bpTopRight:
    case P::bpBottomRight: X += ARect.Width() + FOffsetX - pw; break;
    case P::bpTopCenter:
    case P::bpBottomCenter:
    // Integer division truncates: a 41-wide picture in 100 gives (100-41)/2=29. A picture wider
    // than the rect gives a negative shift.
    case P::bpCenter: X += (ARect.Width() - pw) / 2 + FOffsetX; break;
    // bpTiled, bpStretched and bpXY add nothing here, so X and Y stay at the rect's top-left.
    default: break;
  }
  switch (FPosition) {
    case P::bpTopLeft:
    case P::bpTopRight:
    case P::bpTopCenter: Y += FOffsetY; break;
    case P::bpBottomLeft:
    case P::bpBottomRight:
    case P::bpBottomCenter: Y += ARect.Height() + FOffsetY - ph; break;
    case P::bpCenter: Y += (ARect.Height() - ph) / 2 + FOffsetY; break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// TBarCaption and TSideBar

TBarCaption::TBarCaption(TMenu* AMenu) : FMenu(AMenu), FFont(new TFont) {
  // The default caption font is bold italic white at size 14.
  FFont->SetName(L"Tahoma");
  FFont->SetSize(14);
  FFont->SetColor(clWhite);
  FFont->SetStyle({TFontStyle::fsBold, TFontStyle::fsItalic});
}

void TBarCaption::Destroy() {
  EndPart(FFont);
  TPersistent::Destroy();
}

void TBarCaption::SetFont(TFont* Value) {
  // The font's handlers may free the menu, and this caption with it.
  TLifeWatch life(LifeMarks());
  FFont->Assign(Value);
  if (life.Gone()) return;
  // A caption font change remeasures, because the side bar's text size may change.
  RefreshStyledMenu(FMenu, true);
}

void TBarCaption::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TBarCaption*>(Source)) {
    FOffsetY = s->FOffsetY;
    FAlignment = s->FAlignment;
    FCaption = s->FCaption;
    FShadowColor = s->FShadowColor;
    FHighlightColor = s->FHighlightColor;
    FDepth = s->FDepth;
    FDirection = s->FDirection;
    // The menu reference stays; only style fields, the caption and the font are copied.
    FFont->Assign(s->FFont.Get());
    return;
  }
  TPersistent::Assign(Source);
}

TSideBar::TSideBar(TMenu* AMenu)
    : TBarCaption(AMenu), FImage(new TBackground(AMenu)), FBackground(new TBackground(AMenu)), FSideBarMenu(AMenu) {}

void TSideBar::Destroy() {
  EndParts(FImage, FBackground);
  TBarCaption::Destroy();
}

void TSideBar::SetVisible(bool Value) {
  FVisible = Value;
  auto* main = dynamic_cast<TAdvMainMenu*>(FSideBarMenu);
  // Only a main menu with a window handle is refreshed; for a popup menu or a main menu without a
  // handle the flag is only stored.
  if (main && main->WindowHandle()) RefreshStyledMenu(main, true);
}

// The pictures' handlers may free the menu, and this side bar with it.
void TSideBar::SetImage(TBackground* Value) {
  // The watch covers the assignment, which fires the picture's handlers; the refresh after it
  // remeasures.
  TLifeWatch self(LifeMarks());
  FImage->Assign(Value);
  if (self.Gone()) return;
  RefreshStyledMenu(FSideBarMenu, true);
}

void TSideBar::SetBackground(TBackground* Value) {
  // This is decided from the source before the assignment, whose handlers may free objects.
  // Value->Image() also creates the source's picture if it had none.
  const bool bitmap = Value && dynamic_cast<TBitmap*>(Value->Image()->Graphic());
  TLifeWatch self(LifeMarks());
  FBackground->Assign(Value);
  if (self.Gone()) return;
  if (bitmap) {
    // The background's bitmap goes with this side bar.
    TBitmap* own = FBackground->Bitmap();
    TLifeWatch life(own->LifeMarks());
    own->SetTransparent(true);
    if (life.Gone()) return;
  }
  RefreshStyledMenu(FSideBarMenu, true);
}

void TSideBar::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TSideBar*>(Source)) {
    // SetVisible may refresh an attached main menu now, before the remaining fields are copied.
    SetVisible(s->FVisible);
    FPosition = s->FPosition;
    FSize = s->FSize;
    FSplitterWidth = s->FSplitterWidth;
    FSplitterMargin = s->FSplitterMargin;
    FSplitterGradientWidth = s->FSplitterGradientWidth;
    FSplitterGradientType = s->FSplitterGradientType;
    FBorderColor = s->FBorderColor;
    // The pictures' handlers may free the menu, and this side bar with it.
    TLifeWatch self(LifeMarks());
    FImage->Assign(s->FImage.Get());
    if (self.Gone()) return;
    FBackground->Assign(s->FBackground.Get());
    if (self.Gone()) return;
  }
  // This copies the caption fields and font, also for a source that is not a side bar.
  TBarCaption::Assign(Source);
}

// ---------------------------------------------------------------------------
// TCheckRadioCells

TColor TCheckRadioCells::GetCheckColor(int Index) const { return Indexed(FCheck, 2, Index); }

void TCheckRadioCells::SetCheckColor(int Index, TColor Value) {
  // CellsChanged is virtual, and the icon bar and selected item refresh without remeasuring.
  Indexed(FCheck, 2, Index) = Value;
  CellsChanged();
}

TColor TCheckRadioCells::GetRadioColor(int Index) const { return Indexed(FRadio, 2, Index); }

void TCheckRadioCells::SetRadioColor(int Index, TColor Value) {
  Indexed(FRadio, 2, Index) = Value;
  CellsChanged();
}

// ---------------------------------------------------------------------------
// TIconBar

TIconBar::TIconBar(TMenu* AMenu) : TGradientBar(AMenu), TCheckRadioCells(0x6FC0FF, 0x6F4B4B) {
  FColor = 0xFFF9F9;
  FColorTo = 0xBBA0A1;
  FGradientDirection = TGradientDirection::gdHorizontal;
}

void TIconBar::SetSize(int Value) {
  // Values below 16 are raised, so 10 becomes 16. The refresh remeasures because the column width
  // changes.
  FSize = Max(Value, 16);
  Refresh(true);
}

void TIconBar::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TIconBar*>(Source)) {
    FCheck[0] = s->FCheck[0];
    FCheck[1] = s->FCheck[1];
    FCheckBorder = s->FCheckBorder;
    FCheckGradientDirection = s->FCheckGradientDirection;
    FRadio[0] = s->FRadio[0];
    FRadio[1] = s->FRadio[1];
    FRadioBorder = s->FRadioBorder;
    FRadioGradientDirection = s->FRadioGradientDirection;
    // SetSize clamps the copied size and refreshes the menu during the copy.
    SetSize(s->FSize);
    FSeparatorColor = s->FSeparatorColor;
    return;
  }
  TGradientBar::Assign(Source);
}

// ---------------------------------------------------------------------------
// TMenuGlyphs

namespace {
TBitmap* LoadGlyph(const wchar_t* Name) {
  auto* b = new TBitmap;
  try {
    // The glyphs are loaded from the running executable's resources. Only a missing resource is
    // absorbed, leaving an empty bitmap; other errors propagate and the new bitmap is not
    // returned.
    b->LoadFromResourceName(GetModuleHandleW(nullptr), Name);
  } catch (const EResNotFound&) {
    // A program without the glyphs draws none.
  }
  // Even an empty glyph is marked transparent, so a glyph loaded later through Assign draws the
  // same way.
  b->SetTransparent(true);
  return b;
}
}  // namespace

TMenuGlyphs::TMenuGlyphs(TMenu* AMenu)
    : FMenu(AMenu),
      FSubMenu(LoadGlyph(L"ADVSUBMENUITEM")),
      FCheck(LoadGlyph(L"ADVCHECKITEM")),
      FRadio(LoadGlyph(L"ADVRADIOITEM")) {}

void TMenuGlyphs::Destroy() {
  EndParts(FSubMenu, FCheck, FRadio);
  TPersistent::Destroy();
}

// Target is never replaced, only copied into, so references held to the glyph bitmaps stay valid.
void TMenuGlyphs::SetGlyph(TBitmap* Target, TBitmap* Value) {
  // Target is one of our glyphs: it goes when we go.
  TLifeWatch life(Target->LifeMarks());
  Target->Assign(Value);
  if (life.Gone()) return;
  Target->SetTransparent(true);
  if (life.Gone()) return;
  // A glyph change repaints without remeasuring.
  RefreshStyledMenu(FMenu, false);
}

void TMenuGlyphs::SetSubMenu(TBitmap* Value) { SetGlyph(FSubMenu, Value); }
void TMenuGlyphs::SetCheck(TBitmap* Value) { SetGlyph(FCheck, Value); }
void TMenuGlyphs::SetRadio(TBitmap* Value) { SetGlyph(FRadio, Value); }

void TMenuGlyphs::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TMenuGlyphs*>(Source)) {
    // The glyphs go together, with this object.
    TLifeWatch life(FSubMenu->LifeMarks());
    FSubMenu->Assign(s->FSubMenu.Get());
    if (life.Gone()) return;
    FCheck->Assign(s->FCheck.Get());
    if (life.Gone()) return;
    FRadio->Assign(s->FRadio.Get());
  }
}

// ---------------------------------------------------------------------------
// TSelectedItem

TSelectedItem::TSelectedItem(TMenu* AMenu)
    : TGradientBar(AMenu),
      TCheckRadioCells(0x3E80FE, 0x6F4B4B),
      FFont(MenuFontCopy(0, clWindowText)),
      FNotesFont(MenuFontCopy(2, clWindowText)) {
  // The item font is a copy of the menu font; the notes font is the same copy two points smaller.
  FColor = 0xC2EEFF;
  FColorTo = clNone;
}

void TSelectedItem::Destroy() {
  EndParts(FFont, FNotesFont);
  TGradientBar::Destroy();
}

// A font's handlers may free the menu, and this item with it.
void TSelectedItem::SetFont(TFont* Value) {
  TLifeWatch life(LifeMarks());
  FFont->Assign(Value);
  if (life.Gone()) return;
  Refresh(true);
}

void TSelectedItem::SetNotesFont(TFont* Value) {
  TLifeWatch life(LifeMarks());
  FNotesFont->Assign(Value);
  if (life.Gone()) return;
  Refresh(true);
}

// Only the flag and a remeasure happen here; the font itself is not reloaded.
void TSelectedItem::SetUseSystemFont(bool Value) {
  FUseSystemFont = Value;
  Refresh(true);
}

void TSelectedItem::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TSelectedItem*>(Source)) {
    FColorMirror = s->FColorMirror;
    FColorMirrorTo = s->FColorMirrorTo;
    FBorderColor = s->FBorderColor;
    FCheck[0] = s->FCheck[0];
    FCheck[1] = s->FCheck[1];
    FCheckGradientDirection = s->FCheckGradientDirection;
    FRadio[0] = s->FRadio[0];
    FRadio[1] = s->FRadio[1];
    FRadioBorder = s->FRadioBorder;
    FRadioGradientDirection = s->FRadioGradientDirection;
    // The font's handlers may free the menu, and this item with it; the
    // menu is refreshed last.
    const bool useSystemFont = s->FUseSystemFont;
    TLifeWatch life(LifeMarks());
    FFont->Assign(s->FFont.Get());
    if (life.Gone()) return;
    SetUseSystemFont(useSystemFont);
    return;
  }
  TGradientBar::Assign(Source);
}

// ---------------------------------------------------------------------------
// TRootItem

TRootItem::TRootItem(TMenu* AMenu) : TGradientBar(AMenu), FFont(MenuFontCopy(0, clWindowText)) {
  FColor = 0xE5D7D7;
  FColorTo = 0xF7F2F2;
  FGradientDirection = TGradientDirection::gdHorizontal;
}

void TRootItem::Destroy() {
  EndPart(FFont);
  TGradientBar::Destroy();
}

void TRootItem::SetFont(TFont* Value) {
  // The font's handlers may free the menu, and this item with it.
  TLifeWatch life(LifeMarks());
  FFont->Assign(Value);
  if (life.Gone()) return;
  Refresh(true);
}

void TRootItem::SetUseSystemFont(bool Value) {
  FUseSystemFont = Value;
  Refresh(true);
}

void TRootItem::UpdateFont() {
  // No refresh is made here. With the flag off, or without a Screen, the font stays as it is.
  if (FUseSystemFont && Screen) FFont->Assign(Screen->MenuFont());
}

// Indices 0 to 3 are valid; 4 raises.
TColor TRootItem::GetSelectedColor(int Index) const { return Indexed(FSelected, 4, Index); }

void TRootItem::SetSelectedColor(int Index, TColor Value) {
  Indexed(FSelected, 4, Index) = Value;
  Refresh(true);
}

TColor TRootItem::GetHoverColor(int Index) const { return Indexed(FHover, 4, Index); }

void TRootItem::SetHoverColor(int Index, TColor Value) {
  Indexed(FHover, 4, Index) = Value;
  Refresh(true);
}

void TRootItem::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRootItem*>(Source)) {
    FSelected[0] = s->FSelected[0];
    FSelected[1] = s->FSelected[1];
    FSelectedGradientDirection = s->FSelectedGradientDirection;
    FSelectedBorderColor = s->FSelectedBorderColor;
    FSelectedTextColor = s->FSelectedTextColor;
    FHover[0] = s->FHover[0];
    FHover[1] = s->FHover[1];
    FHoverGradientDirection = s->FHoverGradientDirection;
    FHoverBorderColor = s->FHoverBorderColor;
    FHoverTextColor = s->FHoverTextColor;
    // The mirror entries 2 and 3 are copied after the hover pair, but before the font.
    FSelected[2] = s->FSelected[2];
    FSelected[3] = s->FSelected[3];
    // The font's handlers may free the menu, and this item with it; the
    // menu is refreshed last.
    const bool useSystemFont = s->FUseSystemFont;
    TLifeWatch life(LifeMarks());
    FFont->Assign(s->FFont.Get());
    if (life.Gone()) return;
    SetUseSystemFont(useSystemFont);
    return;
  }
  TGradientBar::Assign(Source);
}

// ---------------------------------------------------------------------------
// TButtonAppearance

TButtonAppearance::TButtonAppearance() : FCaptionFont(new TFont) { FCaptionFont->SetName(GetSystemFontName()); }

void TButtonAppearance::Destroy() {
  EndPart(FCaptionFont);
  TPersistent::Destroy();
}

void TButtonAppearance::Changed() {
  // Inside a run the notice is held for the run's end; outside a run OnChange is told at once.
  if (HoldChange()) return;
  TellChange();
}

void TButtonAppearance::TellChange() {
  // OnChange is called, if set, with this object as sender.
  if (FOnChange) FOnChange.AsLastAct(this);
}

void TButtonAppearance::Store(TColor& Field, TColor Value) {
  // An equal value changes nothing and sends no notice, so repeating a colour does not fire
  // OnChange.
  if (Field == Value) return;
  Field = Value;
  Changed();
}

void TButtonAppearance::SetGradientDirection(TGradientDirection Value) {
  if (FGradientDirection == Value) return;
  FGradientDirection = Value;
  Changed();
}

void TButtonAppearance::SetCaptionFont(TFont* Value) {
  // The run groups the notices of the font assignment and of Changed, so OnChange is told once
  // when the run ends.
  ChangeOnce(this, [&] {
    FCaptionFont->Assign(Value);
    Changed();
  });
}

void TButtonAppearance::SetUseSystemFont(bool Value) {
  if (FUseSystemFont == Value) return;
  FUseSystemFont = Value;
  // Turning the flag off keeps the current font name. No change notice is sent here.
  if (Value) FCaptionFont->SetName(GetSystemFontName());
}

void TButtonAppearance::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TButtonAppearance*>(Source);
  // A source of another type is ignored. The colours are copied without sending any change notice.
  if (!s) return;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FHoverColor = s->FHoverColor;
  FHoverColorTo = s->FHoverColorTo;
  FDownColor = s->FDownColor;
  FDownColorTo = s->FDownColorTo;
  FGradientDirection = s->FGradientDirection;
  FBorderColor = s->FBorderColor;
  FHoverBorderColor = s->FHoverBorderColor;
  FDownBorderColor = s->FDownBorderColor;
}

// ---------------------------------------------------------------------------
// TCustomAdvMenuStyler

TCustomAdvMenuStyler::TCustomAdvMenuStyler(TComponent* AOwner)
    : TComponent(AOwner),
      FSideBar(new TSideBar(nullptr)),
      FBackground(new TBackground(nullptr)),
      FIconBar(new TIconBar(nullptr)),
      FSelectedItem(new TSelectedItem(nullptr)),
      FRootItem(new TRootItem(nullptr)),
      FGlyphs(new TMenuGlyphs(nullptr)),
      FSeparator(new TSeparator(nullptr)),
      FFont(MenuFontCopy(0, clWindowText)),
      FNotesFont(MenuFontCopy(2, 0x808080)),
      FButtonAppearance(new TButtonAppearance) {}

void TCustomAdvMenuStyler::Destroy() {
  // The parts stay until the memory goes (they know nothing of the
  // styler): code that still holds the destroyed styler reads them. They
  // hold nothing from now on: their fonts, glyphs and pictures, and the
  // background's cache, give back their GDI objects.
  EndParts(FSideBar, FBackground, FSelectedItem, FRootItem, FGlyphs, FFont, FNotesFont, FButtonAppearance,
           FBackgroundBitmap);
  TComponent::Destroy();
}

// The cache is made on first use; FBackgroundCacheVersion records what it was rendered from.
TBitmap* TCustomAdvMenuStyler::BackgroundCache() {
  if (!FBackgroundBitmap) {
    FBackgroundBitmap = new TBitmap;
    // A destroyed styler's holds nothing from the start.
    if (Destroyed()) FBackgroundBitmap->EndAsPart();
  }
  return FBackgroundBitmap;
}

bool TCustomAdvMenuStyler::HoldRefresh(bool ReMeasure) {
  // Outside a run this returns false, and the caller refreshes at once.
  if (!HoldChange()) return false;
  // Requests are merged: refresh(false) then refresh(true) inside one run leave the flag true, so
  // the single refresh remeasures.
  FHeldReMeasure = FHeldReMeasure || ReMeasure;
  return true;
}

void TCustomAdvMenuStyler::TellChange() {
  const bool reMeasure = FHeldReMeasure;
  // The flag is cleared before refreshing, so the next run starts fresh. A run that asked for
  // nothing still ends with one refresh that does not remeasure.
  FHeldReMeasure = false;
  Refresh(reMeasure);
}

void TCustomAdvMenuStyler::SetUseSystemFont(bool Value) {
  FUseSystemFont = Value;
  Refresh(true);
}

void TCustomAdvMenuStyler::SetSeparator(TSeparator* Value) {
  // The part's own refreshes and the one below fall inside the run, so the menu refreshes once.
  // Only the font, side bar and notes font setters remeasure.
  ChangeOnce(this, [&] {
    FSeparator->Assign(Value);
    Refresh(false);
  });
}

void TCustomAdvMenuStyler::SetBackground(TBackground* Value) {
  ChangeOnce(this, [&] {
    FBackground->Assign(Value);
    Refresh(false);
  });
}

void TCustomAdvMenuStyler::SetFont(TFont* Value) {
  ChangeOnce(this, [&] {
    FFont->Assign(Value);
    Refresh(true);
  });
}

void TCustomAdvMenuStyler::SetIconBar(TIconBar* Value) {
  ChangeOnce(this, [&] {
    FIconBar->Assign(Value);
    Refresh(false);
  });
}

void TCustomAdvMenuStyler::SetGlyphs(TMenuGlyphs* Value) {
  ChangeOnce(this, [&] {
    FGlyphs->Assign(Value);
    Refresh(false);
  });
}

void TCustomAdvMenuStyler::SetRootItem(TRootItem* Value) {
  ChangeOnce(this, [&] {
    FRootItem->Assign(Value);
    Refresh(false);
  });
}

void TCustomAdvMenuStyler::SetSelectedItem(TSelectedItem* Value) {
  ChangeOnce(this, [&] {
    FSelectedItem->Assign(Value);
    Refresh(false);
  });
}

void TCustomAdvMenuStyler::SetSideBar(TSideBar* Value) {
  ChangeOnce(this, [&] {
    FSideBar->Assign(Value);
    Refresh(true);
  });
}

void TCustomAdvMenuStyler::SetNotesFont(TFont* Value) {
  ChangeOnce(this, [&] {
    FNotesFont->Assign(Value);
    Refresh(true);
  });
}

void TCustomAdvMenuStyler::SetAntiAlias(TAntiAlias Value) {
  // Text smoothing changes item metrics, hence the remeasure.
  FAntiAlias = Value;
  Refresh(true);
}

// The button colours are copied without any run or refresh, because the menus do not draw with
// them.
void TCustomAdvMenuStyler::SetButtonAppearance(TButtonAppearance* Value) { FButtonAppearance->Assign(Value); }

void TCustomAdvMenuStyler::SetMenu(TMenu* Value) {
  FMenu = Value;
  // The free notification lets Notification detach this styler when the menu is destroyed.
  if (Value) Value->FreeNotification(this);
  FBackground->FMenu = Value;
  FIconBar->FMenu = Value;
  FSelectedItem->FMenu = Value;
  FRootItem->FMenu = Value;
  FGlyphs->FMenu = Value;
  // The side bar keeps its menu in FSideBarMenu, which is what its setters refresh.
  FSideBar->FSideBarMenu = Value;
  FSeparator->FMenu = Value;
  Refresh(false);
}

void TCustomAdvMenuStyler::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Only removal of the attached menu detaches it; other components pass through.
  if (Operation == TOperation::opRemove && AComponent && AComponent == FMenu) SetMenu(nullptr);
}

void TCustomAdvMenuStyler::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TCustomAdvMenuStyler*>(Source);
  if (!s) return;
  // The parts refresh the menu through this styler, which the run holds.
  ChangeOnce(this, [&] {
    FBackground->Assign(s->FBackground.Get());
    FIconBar->Assign(s->FIconBar.Get());
    FSelectedItem->Assign(s->FSelectedItem.Get());
    FRootItem->Assign(s->FRootItem.Get());
    FGlyphs->Assign(s->FGlyphs.Get());
    FSideBar->Assign(s->FSideBar.Get());
    FSeparator->Assign(s->FSeparator.Get());
    FFont->Assign(s->FFont.Get());
    FNotesFont->Assign(s->FNotesFont.Get());
    // This flag is stored directly; the run's end gives the single refresh for the whole copy.
    FUseSystemFont = s->FUseSystemFont;
  });
}
