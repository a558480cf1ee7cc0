/*
 * Implements the ribbon pager's settings: the caption bar, the tab geometry, the tab scroller's
 * range and the tab groups. Setters go through Store, so a notice fires only when a value really
 * changes. Changed passes that notice to OnChange unless HoldChange reports an open ChangeOnce
 * run. Each Assign copies its fields inside one such run. Group item setters call Changed(false),
 * and TTabGroups::Update hands every change of the groups to OnChange and then to ProgramDoor.
 */
#include "ui/toolbar/ribbon/AdvPagerSettings.h"

#include "base/EndParts.h"
#include "ui/draw/GdiPlus.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"
#include "ui/runtime/ToolBarRuntime.h"
#include "ui/toolbar/stylers/ToolBarStyler.h"

namespace {
// Stores Value into Field and reports whether it changed.
template <class T>
bool Store(T& Field, const T& Value) {
  // Equal values leave Field untouched and return false, so the caller skips Changed; e.g.
  // SetIndent(100) on a fresh caption, whose FIndent starts at 100, notifies nothing.
  if (Field == Value) return false;
  Field = Value;
  return true;
}
}  // namespace

// ---------------------------------------------------------------------------
// TAdvPageCaption

TAdvPageCaption::TAdvPageCaption() : FHeight(ScaledCaptionHeight) {}

void TAdvPageCaption::Changed() {
  // While a ChangeOnce run holds changes, the notice is dropped here, so the setters inside the
  // run do not each reach OnChange.
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

void TAdvPageCaption::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TAdvPageCaption*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  ChangeOnce(this, [&] {
    // Caption and Height are written directly, bypassing their setters, so a source that differs
    // only in these two raises no notice.
    FCaption = other->FCaption;
    FHeight = other->FHeight;
    SetVisible(other->FVisible);
    SetIndent(other->FIndent);
    SetMinWidth(other->FMinWidth);
  });
}

void TAdvPageCaption::SetCaption(const String& Value) {
  if (Store(FCaption, Value)) Changed();
}
void TAdvPageCaption::SetVisible(bool Value) {
  if (Store(FVisible, Value)) Changed();
}
void TAdvPageCaption::SetHeight(int Value) {
  FHeight = Value;
  Changed();
}
void TAdvPageCaption::SetIndent(int Value) {
  if (Store(FIndent, Value)) Changed();
}
void TAdvPageCaption::SetRightIndent(int Value) {
  if (Store(FRightIndent, Value)) Changed();
}
void TAdvPageCaption::SetMinWidth(int Value) {
  if (Store(FMinWidth, Value)) Changed();
}
void TAdvPageCaption::SetWideCaption(const String& Value) {
  if (Store(FWideCaption, Value)) Changed();
}

// ---------------------------------------------------------------------------
// TATBTabSettings

void TATBTabSettings::Changed() {
  if (HoldChange()) return;
  if (OnChange) OnChange.AsLastAct(this);
}

void TATBTabSettings::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TATBTabSettings*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  ChangeOnce(this, [&] {
    SetLeftMargin(other->FLeftMargin);
    SetRightMargin(other->FRightMargin);
    SetHeight(other->FHeight);
    SetStartMargin(other->FStartMargin);
    SetEndMargin(other->FEndMargin);
  });
}

void TATBTabSettings::SetLeftMargin(int Value) {
  if (Store(FLeftMargin, Value)) Changed();
}
void TATBTabSettings::SetRightMargin(int Value) {
  if (Store(FRightMargin, Value)) Changed();
}
void TATBTabSettings::SetStartMargin(int Value) {
  if (Store(FStartMargin, Value)) Changed();
}
void TATBTabSettings::SetEndMargin(int Value) {
  if (Store(FEndMargin, Value)) Changed();
}
void TATBTabSettings::SetHeight(int Value) {
  if (Store(FHeight, Value)) Changed();
}
void TATBTabSettings::SetSpacing(int Value) {
  if (Store(FSpacing, Value)) Changed();
}

bool TATBTabSettings::Glass() const { return GetGlobalTabGlass(); }

void TATBTabSettings::SetGlass(bool Value) {
  // The flag is compared with the process-wide value rather than a field; a change reaches only
  // OnGlassChange, never OnChange, and Assign does not copy it.
  if (Value == GetGlobalTabGlass()) return;
  SetGlobalTabGlass(Value);
  if (OnGlassChange) OnGlassChange.AsLastAct(this);
}

// ---------------------------------------------------------------------------
// TATBTabScroller

void TATBTabScroller::SetMin(int Value) {
  // A minimum above FMax is ignored, which keeps FMin <= FMax; Position is set apart from the
  // range and is not moved into it.
  if (Value <= FMax) FMin = Value;
}

void TATBTabScroller::SetMax(int Value) {
  // Both bounds start at 0, so widening the range needs SetMax first: SetMin(3) then SetMax(10)
  // leaves Min 0 and Max 10, because the SetMin(3) failed against Max 0.
  if (Value >= FMin) FMax = Value;
}

// ---------------------------------------------------------------------------
// TTabGroupItem

TTabGroupItem::TTabGroupItem(TCollection* Collection) : TCollectionItem(Collection) {
  FGroupAppearance = new TGroupAppearance();
  // Every edit of the appearance thus marks the item changed, which reaches the collection like
  // any of the item's own setters.
  FGroupAppearance->OnChange = [this](TObject* Sender) { AppearanceChanged(Sender); };
}

TTabGroupItem::~TTabGroupItem() = default;

void TTabGroupItem::Destroy() {
  EndPart(FGroupAppearance);
  TCollectionItem::Destroy();
}

void TTabGroupItem::AppearanceChanged(TObject*) { Changed(false); }

void TTabGroupItem::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TTabGroupItem*>(Source);
  if (!other) {
    TCollectionItem::Assign(Source);
    return;
  }
  ChangeOnce(this, [&] {
    SetCaption(other->FCaption);
    SetImageIndex(other->FImageIndex);
    SetTabIndexStart(other->FTabIndexStart);
    SetTabIndexEnd(other->FTabIndexEnd);
    // Tag and the object pointer are copied without setters and raise no notice; both items then
    // refer to the same object.
    FTag = other->FTag;
    FObject = other->FObject;
  });
}

void TTabGroupItem::SetCaption(const String& Value) {
  if (Store(FCaption, Value)) Changed(false);
}
void TTabGroupItem::SetCaptionAlignment(TAlignment Value) {
  if (Store(FCaptionAlignment, Value)) Changed(false);
}
void TTabGroupItem::SetDefaultAppearance(bool Value) {
  if (Store(FDefaultAppearance, Value)) Changed(false);
}
void TTabGroupItem::SetImageIndex(int Value) {
  if (Store(FImageIndex, Value)) Changed(false);
}
void TTabGroupItem::SetTabIndexStart(int Value) {
  if (Store(FTabIndexStart, Value)) Changed(false);
}
void TTabGroupItem::SetTabIndexEnd(int Value) {
  if (Store(FTabIndexEnd, Value)) Changed(false);
}
void TTabGroupItem::SetWideCaption(const String& Value) {
  if (Store(FWideCaption, Value)) Changed(false);
}
// The settings of Value are copied into the item's own appearance; the pointer is not kept, and
// the copy's notices arrive through AppearanceChanged.
void TTabGroupItem::SetGroupAppearance(TGroupAppearance* Value) { FGroupAppearance->Assign(Value); }

void TTabGroupItem::SetCustomColor(TColor Value) {
  // The appearance's notices reach the item's Changed, which the run holds.
  ChangeOnce(this, [&] {
    // The group stops using the styler's look, takes a copy of the styler's group appearance when
    // the pager has a styler, and then has its borders overwritten with Value.
    SetDefaultAppearance(false);
    auto* groups = dynamic_cast<TTabGroups*>(Collection());
    TAdvToolBarPager* pager = groups ? groups->Pager() : nullptr;
    if (pager && pager->CurrentToolBarStyler())
      FGroupAppearance->Assign(pager->CurrentToolBarStyler()->GroupAppearance());
    FGroupAppearance->SetBorderColor(Value);
    FGroupAppearance->SetColorMirrorTo(Value);
    // Only on the scenic ribbon do the fills take Value as well; otherwise they keep the copied
    // styler colours.
    if (GetGlobalWin7ScenicRibbon()) {
      FGroupAppearance->SetColor(Value);
      FGroupAppearance->SetColorTo(Value);
      FGroupAppearance->SetColorMirror(Value);
    }
    TCustomTabAppearance* tab = FGroupAppearance->TabAppearance();
    tab->SetBorderColorSelectedHot(Value);
    tab->SetBorderColorDown(Value);
    tab->SetBorderColorSelected(Value);
    tab->SetBorderColorHot(Value);
  });
}

// ---------------------------------------------------------------------------
// TTabGroups

TTabGroups::TTabGroups(TAdvToolBarPager* AOwner) : TCollection(ItemClass<TTabGroupItem>()), FOwner(AOwner) {}

TPersistent* TTabGroups::GetOwner() { return FOwner; }

void TTabGroups::Update(TCollectionItem* Item) {
  // The notice is the last act on the pager; the door follows while the
  // groups and the group it was told of live.
  TLifeWatch life(LifeMarks());
  // OnChange may free the groups, so the watch is taken before it and is checked before this is
  // touched again.
  if (OnChange) OnChange.AsLastAct(this);
  if (life.Gone()) return;
  // An item that the handler removed from the collection is not passed on; a null Item, meaning
  // the whole collection changed, still is.
  if (Item && !HoldsItem(Item)) return;
  ProgramDoor({this, Item});
}
