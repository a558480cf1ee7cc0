// The layout store of dock panels and toolbars (LayoutStore.h).
#include <algorithm>
#include <deque>
#include <list>
#include <vector>

#include "base/SysUtils.h"
#include "ui/toolbar/bars/AdvDockPanel.h"
#include "ui/toolbar/bars/FloatingWindow.h"

namespace {

// Coordinates and sizes a window can have; anything else in the store is
// no layout.
constexpr int MaxCoordinate = 32767;
bool SoundCoordinate(int V) { return V >= -MaxCoordinate && V <= MaxCoordinate; }
bool SoundSize(int V) { return V >= 0 && V <= MaxCoordinate; }

// The dock panels of the form the panel lies on, the panel itself
// excluded, in the order of the controls.
void CollectPanels(TWinControl* Parent, TAdvDockPanel* Self, std::vector<TAdvDockPanel*>& Out) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (!w) continue;
    if (auto* p = dynamic_cast<TAdvDockPanel*>(w)) {
      if (p != Self) Out.push_back(p);
      continue;
    }
    CollectPanels(w, Self, Out);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Dock panel

void TAdvDockPanel::SaveToolBarsPosition() {
  if (IsDesigning()) return;
  std::unique_ptr<TLayoutStore> store = OpenLayoutStore(FPersistence, true);
  if (store) SaveToolBarsPosition(*store);
}

void TAdvDockPanel::SaveToolBarsPosition(TLayoutStore& Store) {
  std::vector<TAdvCustomToolBar*> bars;
  for (int r = 0; r < FRows->Count(); ++r)
    for (int i = 0; i < FRows->Items(r)->ToolBarCount(); ++i) bars.push_back(FRows->Items(r)->ToolBars(i));
  for (int i = 0; i < FHiddenToolBars->Count(); ++i)
    bars.push_back(static_cast<TAdvCustomToolBar*>(FHiddenToolBars->GetItemsEx(i)));
  Store.WriteInteger(L"ToolBarCount", static_cast<int>(bars.size()));
  Store.WriteInteger(L"RowCount", FRows->Count());
  int n = 0;
  for (TAdvCustomToolBar* t : bars) {
    const String name = t->Name();
    Store.WriteString(L"Name" + std::to_wstring(++n), name);
    Store.WriteInteger(name + L".Row", t->Row());
    Store.WriteInteger(name + L".Left", t->Left());
    Store.WriteInteger(name + L".Top", t->Top());
    Store.WriteInteger(name + L".Width", t->Width());
    Store.WriteInteger(name + L".Height", t->Height());
    Store.WriteBool(name + L".Visible", t->Visible());
  }
}

void TAdvDockPanel::LoadToolBarsPosition() {
  if (IsDesigning()) return;
  std::unique_ptr<TLayoutStore> store = OpenLayoutStore(FPersistence, false);
  if (store) LoadToolBarsPosition(*store);
}

void TAdvDockPanel::LoadToolBarsPosition(TLayoutStore& Store) {
  // The toolbars' handlers run on the way (OnUnDocked as one floats again,
  // OnDocked as one comes from another panel) may free the panel: it is
  // left alone then.
  InOwnFrame(this, [&] { LoadRows(Store); });
  dispatch_frames::Resume();
}

void TAdvDockPanel::LoadRows(TLayoutStore& Store) {
  TFreeWatch self(this);
  // The toolbars in the rows load their own settings first; one that
  // floats again leaves the rows.
  std::vector<TAdvCustomToolBar*> inRows;
  for (int r = 0; r < FRows->Count(); ++r)
    for (int i = 0; i < FRows->Items(r)->ToolBarCount(); ++i) inRows.push_back(FRows->Items(r)->ToolBars(i));
  {
    // One that floats may be freed by its OnUnDocked, and may free others.
    std::list<TFreeWatch> watches;
    for (TAdvCustomToolBar* t : inRows) watches.emplace_back(t);
    for (const TFreeWatch& held : watches) {
      auto* t = static_cast<TAdvCustomToolBar*>(held.Component());
      if (t && !t->PersistSettingLoaded() && t->Persistence()->Enabled()) t->LoadPosition();
    }
  }
  if (self.Freed()) return;
  // The toolbars in the rows now.
  std::vector<std::pair<String, TAdvCustomToolBar*>> listed;
  for (int r = 0; r < FRows->Count(); ++r)
    for (int i = 0; i < FRows->Items(r)->ToolBarCount(); ++i) {
      TAdvCustomToolBar* t = FRows->Items(r)->ToolBars(i);
      listed.emplace_back(UpperCase(t->Name()), t);
    }
  int count = Store.ReadInteger(L"ToolBarCount", 0);
  if (count <= 0) return;
  // A store names at most this many toolbars; more would be a corrupt one.
  count = std::min(count, MaxStoredToolBars);
  int rows = Store.ReadInteger(L"RowCount", FRows->Count());
  if (rows < 0 || rows > MaxStoredToolBars) rows = FRows->Count();
  // Every row is to hold a toolbar: more rows than toolbars stay empty.
  rows = std::min(rows, count);

  while (FRows->Count() > 0) {
    TRowCollectionItem* row = FRows->Items(FRows->Count() - 1);
    while (row->ToolBarCount() > 0) row->TakeOutToolBar(row->ToolBars(0));
    // A row's OnDeleteItem may free the panel: its loading ends there.
    bool kept = FRows->Delete(FRows->Count() - 1);
    if (self.Freed() || !kept) return;
  }
  for (int r = 0; r < rows; ++r) FRows->Add();

  // The form's other panels, each watched: a toolbar's handler may free one.
  std::deque<TFreeWatch> others;
  {
    std::vector<TAdvDockPanel*> panels;
    if (TCustomForm* form = GetParentForm(this)) CollectPanels(form, this, panels);
    for (TAdvDockPanel* p : panels) others.emplace_back(p);
  }

  std::vector<TAdvCustomToolBar*> toggled;
  for (int n = 1; n <= count; ++n) {
    const String name = Store.ReadString(L"Name" + std::to_wstring(n), Name());
    const String upper = UpperCase(name);
    TAdvCustomToolBar* t = nullptr;
    auto it = std::find_if(listed.begin(), listed.end(), [&](const auto& e) { return e.first == upper; });
    if (it != listed.end()) {
      t = it->second;
      listed.erase(it);
      // One that a handler on the way freed has left the panel.
      if (!HoldsChild(t)) continue;
    } else {
      // A toolbar that the user moved to another panel of the form.
      for (const TFreeWatch& held : others)
        if (auto* p = static_cast<TAdvDockPanel*>(held.Component()))
          for (int i = 0; i < p->AdvToolBarCount(); ++i)
            if (UpperCase(p->AdvToolBars(i)->Name()) == upper) t = p->AdvToolBars(i);
      if (t) {
        // OnDocked may free it, or this panel.
        TFreeWatch moved(t);
        t->SetParent(this);
        if (self.Freed()) return;
        if (moved.Freed()) continue;
        RemoveToolBar(t);
      }
    }
    if (!t) continue;
    int row = Store.ReadInteger(name + L".Row", t->Row());
    int left = Store.ReadInteger(name + L".Left", t->Left());
    int top = Store.ReadInteger(name + L".Top", t->Top());
    int width = Store.ReadInteger(name + L".Width", t->Width());
    int height = Store.ReadInteger(name + L".Height", t->Height());
    bool visible = Store.ReadBool(name + L".Visible", t->Visible());
    if (row >= 0 && row < rows && FRows->IsToolBarAlreadyAdded(t) < 0) FRows->Items(row)->AddToolBar(t);
    bool allow = t->AllowBoundChange();
    // Each new bound runs the toolbar's handlers, which may free it (or
    // this panel, whose frame ends then): one that went is passed over.
    const bool placed = InOwnFrame(t, [&] {
      t->SetAllowBoundChange(true);
      if (SoundSize(width) && width != t->Width()) t->SetWidth(width);
      if (SoundCoordinate(left) && left != t->Left()) t->SetLeft(left);
      if (SoundCoordinate(top) && top != t->Top()) t->SetTop(top);
      if (SoundSize(height) && height != t->Height()) t->SetHeight(height);
      t->SetAllowBoundChange(allow);
    });
    if (self.Freed()) return;
    if (!placed) continue;
    if (visible != t->Visible()) toggled.push_back(t);
  }
  // Hiding a toolbar takes it out of its row, which goes when it empties:
  // the stored rows are all filled before any toolbar shows or hides. One
  // that a handler on the way freed has left the panel.
  for (TAdvCustomToolBar* t : toggled)
    if (HoldsChild(t)) t->SetVisible(!t->Visible());
  if (self.Freed()) return;
  for (int r = FRows->Count() - 1; r >= 0; --r) FRows->DeleteRowIfEmpty(FRows->Items(r));
  for (auto& [name, t] : listed)
    if (HoldsChild(t) && FRows->IsToolBarAlreadyAdded(t) < 0) FRows->Add()->AddToolBar(t);
  FRows->UpdateRowRects();
  std::vector<TAdvCustomToolBar*> shown;
  for (int i = 0; i < AdvToolBarCount(); ++i) shown.push_back(AdvToolBars(i));
  for (TAdvCustomToolBar* t : shown)
    if (HoldsChild(t) && t->Visible()) {
      InOwnFrame(t, [t] {
        t->PositionControls(true);
        t->UpdateOverflow();
      });
    }
  // A panel freed on the way has ended its frame.
  if (self.Freed()) return;
}

// ---------------------------------------------------------------------------
// Toolbar

TPoint TAdvCustomToolBar::GetPosition() {
  if (FToolBarState == TToolBarState::tsFloating && FFloatingWindow)
    return TPoint(FFloatingWindow->Left(), FFloatingWindow->Top());
  return TPoint(Left(), Top());
}

void TAdvCustomToolBar::SavePosition() {
  if (IsDesigning() || !FPersistence->Enabled()) return;
  std::unique_ptr<TLayoutStore> store = OpenLayoutStore(FPersistence, true);
  if (store) SavePosition(*store);
}

void TAdvCustomToolBar::SavePosition(TLayoutStore& Store) {
  const String t = Name();
  if (FToolBarState == TToolBarState::tsFloating) {
    TPoint at = GetPosition();
    Store.WriteString(t + L".Name", t);
    Store.WriteInteger(t + L".State", static_cast<int>(FToolBarState));
    Store.WriteInteger(t + L".FloatingRows", FFloatingRows);
    Store.WriteInteger(t + L".Left", at.x);
    Store.WriteInteger(t + L".Top", at.y);
    Store.WriteInteger(t + L".Width", Width());
    Store.WriteInteger(t + L".Height", Height());
    Store.WriteBool(t + L".Visible", Visible());
  } else if (SameText(Store.ReadString(t + L".Name", L""), t) && Store.ReadInteger(t + L".State", 0) == 1) {
    // It floated at the last save: it does not float again at the next start.
    Store.WriteInteger(t + L".State", static_cast<int>(FToolBarState));
  }
  for (int i = 0; i < FATBControls->Count(); ++i) {
    TControl* item = ToolBarControls(i);
    if (item && !item->Name().empty()) Store.WriteBool(t + L"." + item->Name(), item->Visible());
  }
}

void TAdvCustomToolBar::LoadPosition() {
  if (IsDesigning() || !FPersistence->Enabled()) return;
  std::unique_ptr<TLayoutStore> store = OpenLayoutStore(FPersistence, false);
  if (store) LoadPosition(*store);
}

void TAdvCustomToolBar::LoadPosition(TLayoutStore& Store) {
  // Floating, showing and the items' visibility run handlers, which may
  // free the toolbar or an item: the loading runs as the toolbar's own
  // frame, over a copy of its items that passes over one gone meanwhile.
  InOwnFrame(this, [&] {
    const String t = Name();
    if (SameText(Store.ReadString(t + L".Name", L""), t) && Store.ReadInteger(t + L".State", 0) == 1) {
      int rows = Store.ReadInteger(t + L".FloatingRows", FFloatingRows);
      if (rows < 1 || rows > MaxStoredFloatingRows) rows = FFloatingRows;
      int left = Store.ReadInteger(t + L".Left", Left());
      int top = Store.ReadInteger(t + L".Top", Top());
      if (!SoundCoordinate(left)) left = Left();
      if (!SoundCoordinate(top)) top = Top();
      SetToolBarFloating(TPoint(left, top));
      if (FFloatingRows < rows) SetFloatingRows(rows);
      bool visible = Store.ReadBool(t + L".Visible", Visible());
      if (visible != Visible()) SetVisible(visible);
    }
    // The items whose stored visibility differs, read before any changes.
    std::vector<TControl*> toggled;
    std::vector<bool> shows;
    for (int i = 0; i < FATBControls->Count(); ++i) {
      TControl* item = ToolBarControls(i);
      if (!item || item->Name().empty()) continue;
      bool visible = Store.ReadBool(t + L"." + item->Name(), item->Visible());
      if (visible == item->Visible()) continue;
      toggled.push_back(item);
      shows.push_back(visible);
    }
    bool changed = false;
    size_t k = 0;
    for (TControl* item : toggled) {
      const bool visible = shows[k++];
      if (IndexOfToolBarControl(item) < 0) continue;
      item->SetVisible(visible);
      changed = true;
    }
    if (changed) PositionControls(true);
    FPersistSettingLoaded = true;
  });
  dispatch_frames::Resume();
}
