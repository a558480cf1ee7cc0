/*
 * Writes a toolbar's designed layout to one INI section and applies a layout back from the
 * designed section or the user's section. A layout is a list of items keyed by Name: each entry
 * finds its item on the toolbar, takes it back from the items taken off earlier, or creates it
 * from its class key. The entries are then placed in order, and any other item is taken off.
 * FDeleteItems keeps the items taken off but not freed, so that a later layout can bring them
 * back; FCreatedItems keeps the items this customizer made, which only RestoreDesignedLayout
 * frees. ToolBarLoaded writes the designed section before it applies the user's layout, so that
 * section holds the toolbar as designed. Every setter may run handlers that free items, the
 * toolbar or the customizer, so each step is watched and a layout stops once what it sets is gone.
 */
#include "ui/toolbar/bars/AdvToolBarCustomizer.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "base/ActnList.h"
#include "base/MemIniFile.h"
#include "ui/controls/buttons/AdvGlowButton.h"

namespace {

// Builds an entry key, for example Key(3, L".Caption") gives "Name3.Caption" and Key(0) gives
// "Name0".
String Key(int I, const wchar_t* Suffix = L"") { return L"Name" + std::to_wstring(I) + Suffix; }

// Matches by class name, so only TAdvToolBarButton itself counts and a subclass does not.
bool IsButton(TControl* C) { return C && C->ClassName() == String(L"TAdvToolBarButton"); }

// The class key written for an item; the buttons are tested first, then separators, then glow
// buttons.
String ClassKey(TControl* C) {
  if (IsButton(C)) return L"ADVTOOLBARBUTTON";
  if (dynamic_cast<TAdvToolBarSeparator*>(C)) return L"ADVTOOLBARSEPARATOR";
  if (dynamic_cast<TAdvCustomGlowButton*>(C)) return L"ADVCUSTOMGLOWBUTTON";
  // Any other control gets "-1", which is not empty: on load such an entry can still find an
  // existing item of that Name, but no item is created for it.
  return L"-1";
}

// G must be 0 to 3, in the same order as the toolbar button glyph positions; PlaceInOrder only
// calls this after its Glyph is checked to that range.
TButtonLayout GlowLayout(int G) {
  static const TButtonLayout layouts[] = {TButtonLayout::blGlyphLeft, TButtonLayout::blGlyphTop,
                                          TButtonLayout::blGlyphRight, TButtonLayout::blGlyphBottom};
  return layouts[G];
}

}  // namespace

// ---------------------------------------------------------------------------
// Commands and switches

void TATBCommand::Assign(TPersistent* Source) {
  // A command copies only its caption, through SetCaption, and its handler; the item index and
  // action are not copied, and any other source goes to the base class.
  if (auto* c = dynamic_cast<TATBCommand*>(Source)) {
    SetCaption(c->Caption());
    OnExecute = c->OnExecute;
    return;
  }
  TCollectionItem::Assign(Source);
}

// Each character outside A–Z, a–z, 0–9 and "_" becomes "_", for example "Save As" gives "Save_As".
void TATBCommand::SetCaption(const String& Value) {
  String name = Value;
  for (wchar_t& ch : name)
    if (!(ch == L'_' || (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z')))
      ch = L'_';
  // A leading digit gets a "_" before it, so "3D view" becomes "_3D_view"; an empty caption stays
  // empty.
  if (!name.empty() && name[0] >= L'0' && name[0] <= L'9') name.insert(name.begin(), L'_');
  FCaption = name;
}

void TATBCommand::SetAction(TBasicAction* Value) {
  FAction = Value;
  // Only a TCustomAction supplies a caption; any other action is stored and leaves the caption as
  // it was.
  if (auto* a = dynamic_cast<TCustomAction*>(Value)) SetCaption(a->Caption());
}

TATBCommands::TATBCommands(TAdvToolBarCustomizer* AOwner)
    : TCollection(ItemClass<TATBCommand>()), FOwner(AOwner) {}

TPersistent* TATBCommands::GetOwner() { return FOwner; }

// OnChange fires only on a real change, so setting the same value twice raises one event at most.
void TButtonProperties::Set(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  if (OnChange) OnChange.AsLastAct(this);
}

void TButtonProperties::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TButtonProperties*>(Source)) {
    FCaption = p->FCaption;
    FShowCaption = p->FShowCaption;
    FVisible = p->FVisible;
    FHint = p->FHint;
    FGlyph = p->FGlyph;
    return;
  }
  TPersistent::Assign(Source);
}

void TDialogSettings::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TDialogSettings*>(Source)) {
    FEditCaption = s->FEditCaption;
    FEditGlyphPosition = s->FEditGlyphPosition;
    FLargeIcon = s->FLargeIcon;
    FEditGlyph = s->FEditGlyph;
    FEditGlyphVisible = s->FEditGlyphVisible;
    FToolBarLabel = s->FToolBarLabel;
    FCommandLabel = s->FCommandLabel;
    FCaptionLabel = s->FCaptionLabel;
    FGlyphPosLabel = s->FGlyphPosLabel;
    FLargeIconCheck = s->FLargeIconCheck;
    FTopHint = s->FTopHint;
    FUpHint = s->FUpHint;
    FDownHint = s->FDownHint;
    FBottomHint = s->FBottomHint;
    FAddHint = s->FAddHint;
    FAddSeparatorHint = s->FAddSeparatorHint;
    FDeleteHint = s->FDeleteHint;
    FDeleteAllHint = s->FDeleteAllHint;
    FEditHint = s->FEditHint;
    FCaption = s->FCaption;
    FButtonEditCaption = s->FButtonEditCaption;
    FButtonEditCaptionLabel = s->FButtonEditCaptionLabel;
    FButtonEditHintLabel = s->FButtonEditHintLabel;
    FButtonEditIconLabel = s->FButtonEditIconLabel;
    FButtonEditCaptionCheck = s->FButtonEditCaptionCheck;
    FButtonEditVisibleCheck = s->FButtonEditVisibleCheck;
    FOKButtonCaption = s->FOKButtonCaption;
    FOKButtonHint = s->FOKButtonHint;
    FCancelButtonCaption = s->FCancelButtonCaption;
    FCancelButtonHint = s->FCancelButtonHint;
    FResetButtonCaption = s->FResetButtonCaption;
    FResetButtonHint = s->FResetButtonHint;
    FAddGlowButtonHint = s->FAddGlowButtonHint;
    FGlyphPositionLeftCaption = s->FGlyphPositionLeftCaption;
    FGlyphPositionTopCaption = s->FGlyphPositionTopCaption;
    FGlyphPositionRightCaption = s->FGlyphPositionRightCaption;
    FGlyphPositionBottomCaption = s->FGlyphPositionBottomCaption;
    FGlyphEditNoneIconCaption = s->FGlyphEditNoneIconCaption;
    return;
  }
  TPersistent::Assign(Source);
}

void TCustomizedOptions::Set(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  if (OnChange) OnChange.AsLastAct(this);
}

void TCustomizedOptions::Assign(TPersistent* Source) {
  if (auto* o = dynamic_cast<TCustomizedOptions*>(Source)) {
    FAddButton = o->FAddButton;
    FReOrder = o->FReOrder;
    FDelete = o->FDelete;
    FDeleteAll = o->FDeleteAll;
    FAddSeparator = o->FAddSeparator;
    FAddGlowButton = o->FAddGlowButton;
    FEditButton = o->FEditButton;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// The customizer

TAdvToolBarCustomizer::TAdvToolBarCustomizer(TComponent* AOwner)
    : TComponent(AOwner),
      FCommands(new TATBCommands(this)),
      FButtonProperties(new TButtonProperties),
      FDialogSettings(new TDialogSettings),
      FOptions(new TCustomizedOptions),
      FDeleteItems(new TDbgList),
      FCreatedItems(new TDbgList) {}

// Unlinks from the toolbar before the base destructor runs, so the toolbar keeps no customizer
// pointer to this one.
void TAdvToolBarCustomizer::Destroy() {
  SetAdvToolBar(nullptr);
  TComponent::Destroy();
}

void TAdvToolBarCustomizer::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // A removed component is let go also while the customizer is being freed
  // itself: a form frees its controls before its other components, and the
  // customizer's Destroy must then find no toolbar to unlink from.
  if (Operation != TOperation::opRemove) return;
  // Losing the toolbar also empties both item lists, because their items belonged to that toolbar.
  if (AComponent == FAdvToolBar) {
    FAdvToolBar = nullptr;
    FDeleteItems->Clear();
    FCreatedItems->Clear();
  }
  if (AComponent == FLargeImages) FLargeImages = nullptr;
  if (AComponent == FSmallImages) FSmallImages = nullptr;
  // An item taken off the toolbar, or made by the customizer, that is freed
  // leaves the lists.
  if (auto* c = dynamic_cast<TControl*>(AComponent)) {
    FDeleteItems->Remove(c);
    FCreatedItems->Remove(c);
  }
}

void TAdvToolBarCustomizer::SetAdvToolBar(TAdvCustomToolBar* Value) {
  if (FAdvToolBar == Value) return;
  if (FAdvToolBar) {
    FAdvToolBar->RemoveFreeNotification(this);
    // The toolbar's customizer is cleared only if it is still this one, so a toolbar that another
    // customizer has since taken over keeps that one.
    if (FAdvToolBar->Customizer() == this) FAdvToolBar->SetCustomizer(nullptr);
  }
  FAdvToolBar = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->SetCustomizer(this);
  }
}

// Moves the free notification from the old list to the new one, so Notification can clear the
// field when the list is freed.
void TAdvToolBarCustomizer::SetLargeImages(TCustomImageList* Value) {
  if (FLargeImages) FLargeImages->RemoveFreeNotification(this);
  FLargeImages = Value;
  if (Value) Value->FreeNotification(this);
}

void TAdvToolBarCustomizer::SetSmallImages(TCustomImageList* Value) {
  if (FSmallImages) FSmallImages->RemoveFreeNotification(this);
  FSmallImages = Value;
  if (Value) Value->FreeNotification(this);
}

void TAdvToolBarCustomizer::SetFileName(const String& Value) {
  if (FFileName == Value) return;
  FFileName = Value;
  // A new file is applied at once only at run time and outside loading; while loading,
  // ToolBarLoaded applies it later.
  if (!Value.empty() && !IsDesigning() && !IsLoading()) LoadCustomizedLayout();
}

void TAdvToolBarCustomizer::ShowCustomizer(TAdvCustomToolBar*) {
  // The toolbar argument is not used; with no runner registered, nothing shows.
  if (const TCustomizerDialogRunner& run = CustomizerDialogRunner()) run(this);
}

TControl* TAdvToolBarCustomizer::FindToolBarControl(const String& AName) {
  // Compares names without regard to case and returns the first match, so an empty name never
  // matches an unnamed item.
  if (!FAdvToolBar || AName.empty()) return nullptr;
  for (int i = 0; i < FAdvToolBar->ToolBarControlCount(); ++i) {
    TControl* c = FAdvToolBar->ToolBarControls(i);
    if (c && SameText(c->Name(), AName)) return c;
  }
  return nullptr;
}

// A new name runs the item's handlers, which may free the item, the
// toolbar or the customizer: each name is given as the item's own frame,
// and the naming ends once the toolbar or the customizer went.
void TAdvToolBarCustomizer::NameUnnamedItems() {
  TAdvCustomToolBar* t = FAdvToolBar;
  if (!t || !FileWork()) return;
  TFreeWatch self(this), bar(t);
  // For example a toolbar named "MainBar" gives names "MainBarItem1", "MainBarItem2" and so on; an
  // unnamed toolbar gives "ToolBarItem" plus a number.
  const String base = (t->Name().empty() ? String(L"ToolBar") : t->Name()) + L"Item";
  std::vector<String> taken;
  for (int i = 0; i < t->ToolBarControlCount(); ++i) {
    TControl* c = t->ToolBarControls(i);
    if (!c || !c->Name().empty()) continue;
    // Taken holds the names given in this pass, because an item renamed here may not yet be found
    // when the next name is chosen.
    String name = UniqueItemName(t, base, taken);
    // The item's own owner may hold other names than the toolbar's.
    while (c->Owner() && c->Owner()->FindComponent(name)) {
      taken.push_back(name);
      name = UniqueItemName(t, base, taken);
    }
    taken.push_back(name);
    // Stops as soon as a rename's handlers have freed the customizer or the toolbar, so later
    // items keep no name.
    InOwnFrame(c, [&] { c->SetName(name); });
    if (self.Freed() || bar.Freed()) return;
  }
}

void TAdvToolBarCustomizer::TakeOff(TControl* Item) {
  // The item is listed once only, and the free notification removes it from the list if it is
  // freed while off the toolbar.
  if (FDeleteItems->IndexOf(Item) < 0) FDeleteItems->Add(Item);
  Item->FreeNotification(this);
  // Off the toolbar itself: an item the chevron has shown may still lie in
  // its drop-down, where taking its parent away would leave it listed. The
  // toolbar's change runs handlers, which may free the item.
  TFreeWatch item(Item);
  // When the toolbar does not report the removal, and the item still lives, its parent is cleared
  // directly.
  if (FAdvToolBar && FAdvToolBar->RemoveToolBarControl(Item)) return;
  if (item.Freed()) return;
  Item->SetParent(nullptr);
}

std::vector<TControl*> TAdvToolBarCustomizer::ItemsOutside(const std::vector<TControl*>& Order) {
  std::vector<TControl*> out;
  // The toolbar is checked on each pass, so a null toolbar gives an empty list.
  for (int i = 0; FAdvToolBar && i < FAdvToolBar->ToolBarControlCount(); ++i) {
    TControl* c = FAdvToolBar->ToolBarControls(i);
    if (std::find(Order.begin(), Order.end(), c) == Order.end()) out.push_back(c);
  }
  return out;
}

void TAdvToolBarCustomizer::Created(TControl* Item) {
  // Listed once; the free notification removes it when it is freed elsewhere.
  if (FCreatedItems->IndexOf(Item) < 0) FCreatedItems->Add(Item);
  Item->FreeNotification(this);
}

void TAdvToolBarCustomizer::ToolBarLoaded() {
  // OnError may free the customizer (or its toolbar): the user's layout is
  // then not applied, and nothing of the customizer is touched.
  InOwnFrame(this, [&] {
    try {
      SaveDesignedLayout();
    } catch (const EControlFreed&) {
      // EControlFreed is passed on unchanged, while any other exception only goes to OnError, and
      // the user's layout is still loaded after it.
      throw;
    } catch (const Exception& e) {
      // The form still comes up; only Reset lacks its layout.
      if (OnError) OnError(this, e.Message());
    }
    LoadCustomizedLayout();
  });
  dispatch_frames::Resume();
}

void TAdvToolBarCustomizer::SaveDesignedLayout() {
  if (!FileWork() || !FAdvToolBar) return;
  // The naming runs the items' handlers, which may free the customizer or
  // its toolbar: nothing is written then.
  if (!InOwnFrame(this, [this] { NameUnnamedItems(); })) return;
  // The customizer outlived the naming but its toolbar may not have, since Notification clears
  // FAdvToolBar; nothing is written then.
  if (!FAdvToolBar) {
    dispatch_frames::Resume();
    return;
  }
  TIniFile ini(FFileName);
  const String s = DesignedSection();
  TAdvCustomToolBar* t = FAdvToolBar;
  ini.WriteString(s, L"ATBCaption", t->ToolBarCaption());
  // The glyph position of the first TAdvToolBarButton stands for the whole toolbar; with no such
  // button 0 is written.
  int glyph = 0;
  for (int i = 0; i < t->ToolBarControlCount(); ++i)
    if (IsButton(t->ToolBarControls(i))) {
      glyph = static_cast<int>(static_cast<TAdvToolBarButton*>(t->ToolBarControls(i))->GlyphPosition());
      break;
    }
  ini.WriteInteger(s, L"GlyphPosition", glyph);
  // True when the toolbar currently shows the large image list.
  ini.WriteBool(s, L"LargeIcon", t->Images() == FLargeImages);
  ini.WriteInteger(s, L"ToolBarItemCount", t->ToolBarControlCount());
  for (int i = 0; i < t->ToolBarControlCount(); ++i) {
    TControl* c = t->ToolBarControls(i);
    ini.WriteString(s, Key(i), c->Name());
    ini.WriteString(s, Key(i, L".ClassName"), ClassKey(c));
    // Only TAdvToolBarButton and glow button entries get property keys; a separator is written
    // with its Name and class key alone.
    if (auto* b = IsButton(c) ? static_cast<TAdvToolBarButton*>(c) : nullptr) {
      ini.WriteInteger(s, Key(i, L".ImageIndex"), b->ImageIndex());
      ini.WriteBool(s, Key(i, L".Visible"), b->Visible());
      ini.WriteBool(s, Key(i, L".ShowCaption"), b->ShowCaption());
      ini.WriteString(s, Key(i, L".Caption"), b->Caption());
      ini.WriteString(s, Key(i, L".Hint"), b->Hint());
    } else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c)) {
      ini.WriteInteger(s, Key(i, L".ImageIndex"), g->ImageIndex());
      ini.WriteBool(s, Key(i, L".Visible"), g->Visible());
      ini.WriteBool(s, Key(i, L".ShowCaption"), g->ShowCaption());
      ini.WriteString(s, Key(i, L".Caption"), g->Caption());
      ini.WriteString(s, Key(i, L".Hint"), g->Hint());
    }
  }
  dispatch_frames::Resume();
}

void TAdvToolBarCustomizer::LoadCustomizedLayout() {
  if (!FileWork() || !FAdvToolBar) return;
  const String file = FFileName;
  TIniFile ini(file);
  LoadLayout(ini, UserSection());
}

void TAdvToolBarCustomizer::LoadCustomizedLayout(const TMemIniFile& Ini) {
  if (FAdvToolBar) LoadLayout(Ini, UserSection());
}

template <class TReader>
void TAdvToolBarCustomizer::LoadLayout(TReader& Ini, const String& S) {
  // The toolbar's and its items' changes run their handlers, which may free
  // an item, the toolbar or this customizer: the layout runs as the
  // customizer's own frame, each item's setters as the item's, and stops
  // once the toolbar or an item it sets went.
  InOwnFrame(this, [&] {
    TAdvCustomToolBar* t = FAdvToolBar;
    TFreeWatch bar(t);
    TDialogSettings* ds = FDialogSettings;
    TButtonProperties* bp = FButtonProperties;
    if (ds->EditCaption()) {
      // The caption currently shown is the default, so a missing key leaves it as it is.
      t->SetToolBarCaption(Ini.ReadString(S, L"ATBCaption", t->ToolBarCaption()));
      if (bar.Freed()) return;
    }
    // The glyph position and the large-icon flag are read only when the dialog settings allow
    // them, and otherwise count as 0.
    int g = ds->EditGlyphPosition() ? Ini.ReadInteger(S, L"GlyphPosition", 0) : 0;
    int big = ds->LargeIcon() && FLargeImages ? Ini.ReadInteger(S, L"LargeIcon", 0) : 0;
    // A missing count reads as -1: no entry is read, the order is left as it is and only the image
    // list is set. The cap of 4096 bounds the loop for a corrupt file.
    int n = Ini.ReadInteger(S, L"ToolBarItemCount", -1);
    // No layout holds more entries than a toolbar can have items.
    n = std::min(n, 4096);
    std::vector<TControl*> order;
    for (int i = 0; i < n; ++i) {
      const String name = Ini.ReadString(S, Key(i), L"");
      const String cls = UpperCase(Ini.ReadString(S, Key(i, L".ClassName"), L""));
      // An entry without a class key is skipped, and no place is used for it.
      if (cls.empty()) continue;
      TControl* item = FindToolBarControl(name);
      // An item taken off by an earlier layout is matched by Name, put back on the toolbar and
      // removed from FDeleteItems.
      if (!item && FDeleteItems->Count() > 0) {
        for (int k = 0; k < FDeleteItems->Count() && !item; ++k) {
          auto* c = static_cast<TControl*>(FDeleteItems->GetItemsEx(k));
          if (SameText(c->Name(), name)) item = c;
        }
        if (item) {
          FDeleteItems->Remove(item);
          t->AddToolBarControl(item);
          if (bar.Freed()) return;
        }
      }
      bool created = false;
      if (!item) {
        // A name that is none, or is another component's, gives no item.
        if (!IsValidIdent(name) || (t->Owner() && t->Owner()->FindComponent(name)) || t->FindComponent(name))
          continue;
        if (cls == L"ADVTOOLBARBUTTON") {
          auto* b = new TAdvToolBarButton(t);
          b->SetName(name);
          b->FCustomizerCreated = true;
          t->AddToolBarControl(b);
          if (bar.Freed()) return;
          item = b;
        } else if (cls == L"ADVTOOLBARSEPARATOR") {
          auto* sep = new TAdvToolBarSeparator(t);
          sep->SetName(name);
          t->AddToolBarControl(sep);
          if (bar.Freed()) return;
          item = sep;
        } else if (cls == L"ADVCUSTOMGLOWBUTTON") {
          auto* gb = new TAdvGlowButton(t);
          gb->SetName(name);
          gb->FCustomizerCreated = true;
          if (t->Images()) gb->SetImages(t->Images());
          // Sets a starting size of 23 by 22 before autosize takes over.
          gb->SetBounds(gb->Left(), gb->Top(), 23, 22);
          gb->SetAutoSize(true);
          t->AddToolBarControl(gb);
          if (bar.Freed()) return;
          item = gb;
        }
        if (!item) continue;
        created = true;
        Created(item);
      }
      // One item takes one place in the order.
      if (std::find(order.begin(), order.end(), item) != order.end()) continue;
      if (created) {
        // The command is applied only to items created by this load, and only for an index inside
        // Commands: -1 or an index beyond the end leaves the item without one.
        int c = Ini.ReadInteger(S, Key(i, L".CommandID"), -1);
        if (c >= 0 && c < FCommands->Count()) {
          TATBCommand* cmd = FCommands->Items(c);
          if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(item)) b->FCommandID = c;
          if (auto* gb = dynamic_cast<TAdvCustomGlowButton*>(item)) gb->FCommandID = c;
          item->OnClick = cmd->OnExecute;
          if (cmd->Action()) {
            if (!InOwnFrame(item, [&] { item->SetAction(cmd->Action()); })) return;
          }
        }
      }
      if (IsButton(item)) {
        auto* b = static_cast<TAdvToolBarButton*>(item);
        if (!InOwnFrame(b, [&] {
              if (bp->Glyph()) {
                b->SetImageIndex(Ini.ReadInteger(S, Key(i, L".ImageIndex"), b->ImageIndex()));
                b->SetForceImageIndex(
                    Ini.ReadInteger(S, Key(i, L".ForceImageIndex"), b->ForceImageIndex() ? 1 : 0) != 0);
              }
              // Visible counts any nonzero value as true, while ShowCaption is true only for 1, so
              // a stored 2 shows the button without its caption.
              if (bp->Visible()) b->SetVisible(Ini.ReadInteger(S, Key(i, L".Visible"), b->Visible() ? 1 : 0) != 0);
              if (bp->ShowCaption())
                b->SetShowCaption(Ini.ReadInteger(S, Key(i, L".ShowCaption"), b->ShowCaption() ? 1 : 0) == 1);
              if (bp->Caption()) b->SetCaption(Ini.ReadString(S, Key(i, L".Caption"), b->Caption()));
              if (bp->Hint()) b->SetHint(Ini.ReadString(S, Key(i, L".Hint"), b->Hint()));
            }))
          return;
      } else if (auto* gb = dynamic_cast<TAdvCustomGlowButton*>(item)) {
        if (!InOwnFrame(gb, [&] {
              // A glow button takes its image index from the file only when the customizer created
              // it.
              if (bp->Glyph() && gb->FCustomizerCreated)
                gb->SetImageIndex(Ini.ReadInteger(S, Key(i, L".ImageIndex"), gb->ImageIndex()));
              if (bp->Visible()) gb->SetVisible(Ini.ReadInteger(S, Key(i, L".Visible"), gb->Visible() ? 1 : 0) != 0);
              if (bp->ShowCaption())
                gb->SetShowCaption(Ini.ReadInteger(S, Key(i, L".ShowCaption"), gb->ShowCaption() ? 1 : 0) == 1);
              if (bp->Caption()) gb->SetCaption(Ini.ReadString(S, Key(i, L".Caption"), gb->Caption()));
              if (bp->Hint()) gb->SetHint(Ini.ReadString(S, Key(i, L".Hint"), gb->Hint()));
            }))
          return;
      }
      order.push_back(item);
    }
    // The order is applied only when the section has a count; a count of 0 leaves an empty order,
    // so every item is taken off.
    if (n >= 0) {
      if (!PlaceInOrder(order, ds->EditGlyphPosition() && g >= 0 && g <= 3 ? g : -1)) return;
      // The items after the ordered ones, counted before any goes, each
      // watched: taking one off may free another.
      std::deque<TFreeWatch> outside;
      // The outside items are all collected before any is taken off, and each is held in a watch;
      // deque emplace_back leaves the earlier watches where they are.
      for (TControl* c : ItemsOutside(order)) outside.emplace_back(c);
      for (const TFreeWatch& watch : outside)
        if (auto* c = static_cast<TControl*>(watch.Component())) TakeOff(c);
      if (bar.Freed()) return;
    }
    // Large images only when the file asks for them and a large list is set; otherwise the small
    // list, when one is set, and no change without either.
    if (big == 1 && FLargeImages)
      t->SetImages(FLargeImages);
    else if (FSmallImages)
      t->SetImages(FSmallImages);
  });
  dispatch_frames::Resume();
}

bool TAdvToolBarCustomizer::PlaceInOrder(const std::vector<TControl*>& Order, int Glyph) {
  // The items in the order given, each watched: a handler of one item's
  // setter or of the toolbar's change may free an item or the toolbar.
  TAdvCustomToolBar* t = FAdvToolBar;
  TFreeWatch bar(t);
  std::deque<TFreeWatch> order;
  for (TControl* c : Order) order.emplace_back(c);
  // K is the next position to fill. For example, with toolbar A B C and order C A: C moves from 2
  // to 0, giving C A B, then A is already at 1, and B is left for the caller to take off.
  int k = 0;
  for (const TFreeWatch& watch : order) {
    if (bar.Freed()) return false;
    auto* item = static_cast<TControl*>(watch.Component());
    if (!item) continue;
    // No more places than toolbar items; an order item that is no longer on the toolbar reports -1
    // and is passed over, though it still takes a place.
    if (k >= t->ToolBarControlCount()) break;
    if (Glyph >= 0) {
      if (IsButton(item)) {
        auto* b = static_cast<TAdvToolBarButton*>(item);
        if (!InOwnFrame(b, [&] { b->SetGlyphPosition(static_cast<TToolGlyphPosition>(Glyph)); })) return false;
      } else if (auto* gb = dynamic_cast<TAdvCustomGlowButton*>(item)) {
        if (!InOwnFrame(gb, [&] { gb->SetLayout(GlowLayout(Glyph)); })) return false;
      }
    }
    int at = t->IndexOfToolBarControl(item);
    if (at >= 0 && at != k) {
      t->MoveToolBarControl(at, k);
      if (bar.Freed()) return false;
    }
    ++k;
  }
  return !bar.Freed();
}

void TAdvToolBarCustomizer::RestoreDesignedLayout() {
  if (!FileWork() || !FAdvToolBar) return;
  // As for the user's layout: the customizer's own frame, the items' and
  // the toolbar's changes stopping once what they set went.
  InOwnFrame(this, [this] {
    TIniFile ini(FFileName);
    const String s = DesignedSection();
    TAdvCustomToolBar* t = FAdvToolBar;
    TFreeWatch bar(t);
    t->SetToolBarCaption(ini.ReadString(s, L"ATBCaption", t->ToolBarCaption()));
    if (bar.Freed()) return;
    int g = ini.ReadInteger(s, L"GlyphPosition", 0);
    int big = ini.ReadInteger(s, L"LargeIcon", 0);
    // Here a missing count reads as 0, and then only the caption and the image list are restored.
    int n = std::min(ini.ReadInteger(s, L"ToolBarItemCount", 0), 4096);
    if (n > 0) {
      // Every item taken off goes back on the toolbar first, so the designed entries can find it
      // by Name.
      while (FDeleteItems->Count() > 0) {
        auto* c = static_cast<TControl*>(FDeleteItems->GetItemsEx(0));
        FDeleteItems->Delete(0);
        t->AddToolBarControl(c);
        if (bar.Freed()) return;
      }
      std::vector<TControl*> order;
      for (int i = 0; i < n; ++i) {
        if (ini.ReadString(s, Key(i, L".ClassName"), L"").empty()) continue;
        TControl* item = FindToolBarControl(ini.ReadString(s, Key(i), L""));
        // Items are only looked up, never created; an entry without its item, or naming one
        // already placed, is skipped.
        if (!item || std::find(order.begin(), order.end(), item) != order.end()) continue;
        if (IsButton(item)) {
          auto* b = static_cast<TAdvToolBarButton*>(item);
          if (!InOwnFrame(b, [&] {
                b->SetImageIndex(ini.ReadInteger(s, Key(i, L".ImageIndex"), b->ImageIndex()));
                b->SetVisible(ini.ReadInteger(s, Key(i, L".Visible"), b->Visible() ? 1 : 0) != 0);
                b->SetShowCaption(ini.ReadInteger(s, Key(i, L".ShowCaption"), b->ShowCaption() ? 1 : 0) == 1);
                b->SetCaption(ini.ReadString(s, Key(i, L".Caption"), b->Caption()));
                b->SetHint(ini.ReadString(s, Key(i, L".Hint"), b->Hint()));
              }))
            return;
        }
        order.push_back(item);
      }
      // The glyph position is written for every designed section, but it is restored only when the
      // dialog settings allow it.
      const bool glyphs = FDialogSettings->EditGlyphPosition() && g >= 0 && g <= 3;
      if (!PlaceInOrder(order, glyphs ? g : -1)) return;
      // Items the designed layout has no place for go: those the customizer
      // made are freed, any other (the program's own, added in code) is only
      // taken off and kept, as the user's layout does. Each is watched:
      // taking one off may free another.
      std::deque<TFreeWatch> outside;
      for (TControl* c : ItemsOutside(order)) outside.emplace_back(c);
      for (const TFreeWatch& watch : outside) {
        auto* c = static_cast<TControl*>(watch.Component());
        if (!c) continue;
        // Only items this customizer created are freed, after being removed from the toolbar; if
        // removing one frees it already, it is not freed a second time.
        if (FCreatedItems->IndexOf(c) >= 0) {
          FCreatedItems->Remove(c);
          t->RemoveToolBarControl(c);
          if (bar.Freed()) return;
          if (watch.Freed()) continue;
          c->Free();
        } else {
          TakeOff(c);
        }
      }
      if (bar.Freed()) return;
    }
    if (big == 1 && FLargeImages)
      t->SetImages(FLargeImages);
    else if (FSmallImages)
      t->SetImages(FSmallImages);
    // The user's section is dropped, so the next LoadCustomizedLayout finds no entries and keeps
    // the designed layout.
    ini.EraseSection(UserSection());
  });
  dispatch_frames::Resume();
}

String UniqueItemName(TAdvCustomToolBar* ToolBar, const String& Base, const std::vector<String>& Taken) {
  // Tries 1, 2, 3 and so on, for example with "BarItem1" on the toolbar and "BarItem2" in Taken it
  // returns "BarItem3".
  for (int n = 1;; ++n) {
    String name = Base + std::to_wstring(n);
    bool used = ToolBar && ((ToolBar->Owner() && ToolBar->Owner()->FindComponent(name)) || ToolBar->FindComponent(name));
    for (int i = 0; ToolBar && !used && i < ToolBar->ToolBarControlCount(); ++i)
      used = SameText(ToolBar->ToolBarControls(i)->Name(), name);
    // Taken is compared without case, as the components and items are.
    for (const String& t : Taken) used = used || SameText(t, name);
    if (!used) return name;
  }
}

namespace {
// A function-local static, so it is created on first use, whatever order statics are initialised
// in.
TCustomizerDialogRunner& RunnerSlot() {
  static TCustomizerDialogRunner runner;
  return runner;
}
}  // namespace

// Replaces any earlier runner; an empty function makes ShowCustomizer do nothing again.
void SetCustomizerDialogRunner(TCustomizerDialogRunner Runner) { RunnerSlot() = std::move(Runner); }
const TCustomizerDialogRunner& CustomizerDialogRunner() { return RunnerSlot(); }
