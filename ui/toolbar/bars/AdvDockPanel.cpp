#include "ui/toolbar/bars/AdvDockPanel.h"

#include <cmath>

#include "base/EndParts.h"
#include "base/Forms.h"
#include "ui/controls/menus/AdvMenus.h"
#include "ui/toolbar/bars/ToolBarPaint.h"

TAdvDockPanel::TAdvDockPanel(TComponent* AOwner)
    : TCustomControl(AOwner),
      FRows(new TRowCollection(this)),
      FToolBars(new TDbgList),
      FHiddenToolBars(new TDbgList),
      FMyImage(new TBitmap),
      FPersistence(new TPersistence(this)) {
  FControlStyle.Include(TControlStyleItem::csAcceptsControls);
  FControlStyle.Exclude(TControlStyleItem::csCaptureMouse);
  FControlStyle.Exclude(TControlStyleItem::csClickEvents);
  FControlStyle.Exclude(TControlStyleItem::csOpaque);
  TControl::SetAlign(TAlign::alTop);
  FDockAlign = TDockAlign::daTop;
  FInternalToolBarStyler = NewInternalStyler(this);
  FCurrentToolBarStyler = FInternalToolBarStyler;
  FPersistence->OnChange = [this](TObject* Sender) { PersistenceChanged(Sender); };
  SetDoubleBuffered(true);
  FHeight = FMinimumSize;
  FWidth = 185;
}

void TAdvDockPanel::Destroy() {
  if (FPersistence->Enabled() && !IsDesigning()) {
    // Freeing goes on whatever the store does: a layout that cannot be
    // written is lost, nothing else.
    try {
      SaveToolBarsPosition();
    } catch (const Exception&) {
    }
  }
  LeaveStyler(this, FToolBarStyler, FInternalToolBarStyler);
  FToolBarStyler = nullptr;
  // The toolbars still docked here forget the panel.
  for (int i = 0; i < FToolBars->Count(); ++i) {
    auto* t = AdvToolBars(i);
    if (t->FCurrentDock == this) t->FCurrentDock = nullptr;
    if (t->FLastDock == this) t->FLastDock = nullptr;
  }
  // The picture it paints through holds nothing from now on.
  EndPart(FMyImage);
  TCustomControl::Destroy();
}

// ---------------------------------------------------------------------------
// Loading and notification

void TAdvDockPanel::Loaded() {
  TCustomControl::Loaded();
  // A new row tells the rows' change, whose handlers may free the panel:
  // the rows are built as its own frame.
  const bool alive = InOwnFrame(this, [&] {
    bool horz = IsHorizontal(FDockAlign);
    auto key = [horz](TAdvCustomToolBar* t) {
      return horz ? std::pair<int, int>(t->Top(), t->Left()) : std::pair<int, int>(t->Left(), t->Top());
    };
    std::vector<TAdvCustomToolBar*> sorted;
    for (int i = 0; i < FToolBars->Count(); ++i) {
      TAdvCustomToolBar* t = AdvToolBars(i);
      auto it = sorted.begin();
      while (it != sorted.end() && !(key(t) < key(*it))) ++it;
      sorted.insert(it, t);
    }
    // A toolbar's new place runs its handlers, which may free it or
    // another: one that left the panel meanwhile is passed over.
    for (TAdvCustomToolBar* t : sorted) {
      if (!HoldsToolBar(t)) continue;
      if (FRows->IsToolBarAlreadyAdded(t) >= 0) continue;
      int along = horz ? t->Left() : t->Top();
      TFreeWatch bar(t);
      if (TRowCollectionItem* row = FRows->Add()) row->AddToolBar(t);
      if (bar.Freed()) continue;
      // Its stored place along the row comes back, scaled with the screen
      // (1.0 until the first panel or pager learns the screen's factor) like
      // every other size. Across, it keeps the row it was given: writing the
      // stored coordinate back would move it into another toolbar's row.
      int scaled = static_cast<int>(std::nearbyint(along * static_cast<long double>(DPIFactor)));
      if (horz)
        t->SetLeft(scaled);
      else
        t->SetTop(scaled);
    }
  });
  if (!alive) return;
  // The stored rows come first: a locked height takes their height.
  if (FPersistence->Enabled() && !IsDesigning() && !InOwnFrame(this, [&] { LoadToolBarsPosition(); })) return;
  FPropertiesLoaded = true;
}

void TAdvDockPanel::Notification(TComponent* AComponent, TOperation Operation) {
  // The inherited part (a lost action) and the toolbars' new styler run
  // handlers, which may free the panel: the rest runs as its own frame.
  InOwnFrame(this, [&] {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove) return;
    if (IsDestroying()) {
      ForgetStyler(AComponent, FToolBarStyler, FCurrentToolBarStyler, FInternalToolBarStyler);
      return;
    }
    if (AComponent == FToolBarStyler) SetToolBarStyler(nullptr);
    // A toolbar that goes leaves both lists, whatever row it had.
    if (auto* t = dynamic_cast<TAdvCustomToolBar*>(AComponent);
        t && (FToolBars->IndexOf(t) >= 0 || FHiddenToolBars->IndexOf(t) >= 0))
      RemoveToolBar(t);
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Parent, bounds and messages

void TAdvDockPanel::SetParent(TWinControl* AParent) {
  if (dynamic_cast<TAdvDockPanel*>(AParent) || dynamic_cast<TAdvCustomToolBar*>(AParent))
    throw Exception(L"Invalid Parent");
  TCustomControl::SetParent(AParent);
}

void TAdvDockPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The new bounds run handlers (OnResize, the rows' toolbars') that may
  // free the panel: the rest runs as its own frame.
  InOwnFrame(this, [&] {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (DPIInitialized || !HandleAllocated()) return;
    TCustomForm* form = GetParentForm(this);
    while (form && form->Parent()) form = GetParentForm(form->Parent());
    if (!form) return;
    DPIScaleEnabled = form->Scaled();
    InitDPIScaling(MonitorPixelsPerInch(form->Handle()));
  });
  dispatch_frames::Resume();
}

void TAdvDockPanel::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_SIZE) {
    UpdateBounds();
    FRows->UpdateRowRects();
    return;
  }
  TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Styler

void TAdvDockPanel::SetToolBarStyler(TCustomAdvToolBarStyler* Value) {
  if (Value && Value == FToolBarStyler) return;
  LeaveStyler(this, FToolBarStyler, FInternalToolBarStyler);
  FToolBarStyler = Value;
  if (Value) {
    FCurrentToolBarStyler = Value;
    Value->AddControl(this);
  } else {
    FCurrentToolBarStyler = FInternalToolBarStyler;
  }
  // Each toolbar's new styler runs its handlers, which may free it, another
  // toolbar or the panel: each toolbar's part runs as its own frame, the
  // walk as the panel's over a copy that passes over a toolbar gone.
  InOwnFrame(this, [&] {
    SetPopupMenu(PopupMenu());
    Invalidate();
    if (IsDestroying() || IsLoading()) return;
    std::vector<TAdvCustomToolBar*> bars = ToolBarList();
    for (TAdvCustomToolBar* t : bars)
      if (HoldsToolBar(t)) {
        InOwnFrame(t, [&] {
          t->SetParentStyler(t->ParentStyler());
          t->Invalidate();
        });
        dispatch_frames::Resume();
      }
  });
  dispatch_frames::Resume();
}

void TAdvDockPanel::SetPopupMenu(TPopupMenu* Value) {
  TControl::SetPopupMenu(Value);
  if (auto* m = dynamic_cast<TAdvPopupMenu*>(Value); m && FCurrentToolBarStyler)
    m->SetMenuStyler(FCurrentToolBarStyler->CurrentAdvMenuStyler());
}

void TAdvDockPanel::ApplyStylerChange(int Kind) {
  if (Kind == StylerChange::MenuStyler) SetPopupMenu(PopupMenu());
  Invalidate();
  // Last: the new colour runs handlers that may free the panel.
  SetColor(FCurrentToolBarStyler->DockColor()->Color());
}

// ---------------------------------------------------------------------------
// Toolbars

std::vector<TAdvCustomToolBar*> TAdvDockPanel::ToolBarList() const {
  std::vector<TAdvCustomToolBar*> list;
  for (int i = 0; i < FToolBars->Count(); ++i) list.push_back(AdvToolBars(i));
  return list;
}

int TAdvDockPanel::AddToolBar(TAdvCustomToolBar* ToolBar) {
  bool locked = FLockHeight && !IsDesigning() && FPropertiesLoaded;
  TRowCollectionItem* row = nullptr;
  if (locked) {
    int n = FRows->Count();
    bool fromEnd = FDockAlign == TDockAlign::daLeft || FDockAlign == TDockAlign::daTop;
    for (int k = 0; k < n && !row; ++k) {
      TRowCollectionItem* r = FRows->Items(fromEnd ? n - 1 - k : k);
      if (r->IsAllowed(ToolBar)) row = r;
    }
    if (!row) return -1;
  }
  // The toolbar's turn, a new row (the rows' change) and the rows'
  // arranging run handlers, which may free the panel or the toolbar: the
  // panel takes it no further then.
  TFreeWatch self(this);
  TFreeWatch bar(ToolBar);
  ToolBar->FCurrentDock = nullptr;
  ToolBar->SetPosition(FDockAlign);
  if (self.Freed() || bar.Freed()) return -1;
  ToolBar->FCurrentDock = this;
  if (FToolBars->IndexOf(ToolBar) < 0) FToolBars->Add(ToolBar);
  // While the form loads the rows are built in Loaded; the toolbar takes
  // the panel's store all the same, so that it loads its own layout
  // (floating, hidden items) from there.
  int result = 0;
  if (!locked && !IsLoading()) {
    if (!InOwnFrame(this, [&] { row = FRows->Add(); })) return -1;
    dispatch_frames::Resume();
    if (bar.Freed()) return -1;
  }
  if (row) {
    result = row->AddToolBar(ToolBar);
    if (self.Freed() || bar.Freed()) return -1;
  }
  ToolBar->Persistence()->UseStoreOf(FPersistence);
  return result;
}

// A row that goes runs the rows' OnDeleteItem, which may free the panel or
// the toolbar: the panel's methods that go on after it run as its own frame
// and stop there.

void TAdvDockPanel::RemoveToolBar(TAdvCustomToolBar* ToolBar) {
  InOwnFrame(this, [&] {
    TFreeWatch self(this);
    if (!IsLoading()) {
      int r = ToolBar->Row();
      if (r >= 0 && r < FRows->Count()) {
        FRows->Items(r)->RemoveToolBar(ToolBar, true);
        if (self.Freed()) return;
      }
      // Whatever its row says, no row keeps it.
      for (int i = FRows->IsToolBarAlreadyAdded(ToolBar); i >= 0; i = FRows->IsToolBarAlreadyAdded(ToolBar)) {
        FRows->Items(i)->RemoveToolBar(ToolBar, true);
        if (self.Freed()) return;
      }
    }
    FToolBars->Remove(ToolBar);
    FHiddenToolBars->Remove(ToolBar);
  });
  dispatch_frames::Resume();
}

void TAdvDockPanel::SetToolBarBounds(TAdvCustomToolBar* ToolBar, int& ALeft, int& ATop, int& AWidth,
                                     int& AHeight) {
  if (IsLoading() || !ToolBar->Visible() || ToolBar->Row() < 0) return;
  InOwnFrame(this, [&] {
    TFreeWatch self(this);
    TFreeWatch bar(ToolBar);
    // A shown toolbar whose row is gone, or that no row holds, gets a row of
    // its own before the rows answer it.
    if (FRows->IsToolBarAlreadyAdded(ToolBar) < 0) {
      if (TRowCollectionItem* row = FRows->Add()) row->AddToolBar(ToolBar);
      if (self.Freed() || bar.Freed()) return;
    }
    if (IsHorizontal(FDockAlign)) {
      FRows->SetToolBarTopAndHeight(ToolBar, ATop, AHeight);
      if (self.Freed() || bar.Freed()) return;
      if (ToolBar->Row() >= 0 && ToolBar->Row() < FRows->Count())
        FRows->Items(ToolBar->Row())->SetToolBarLeftAndWidth(ToolBar, ALeft, AWidth);
    } else {
      FRows->SetToolBarLeftAndWidth(ToolBar, ALeft, AWidth);
      if (self.Freed() || bar.Freed()) return;
      if (ToolBar->Row() >= 0 && ToolBar->Row() < FRows->Count())
        FRows->Items(ToolBar->Row())->SetToolBarTopAndHeight(ToolBar, ATop, AHeight);
    }
  });
  dispatch_frames::Resume();
}

void TAdvDockPanel::ToolBarVisibleChanged(TAdvCustomToolBar* ToolBar) {
  if (ToolBar->Visible())
    FHiddenToolBars->Remove(ToolBar);
  else if (FHiddenToolBars->IndexOf(ToolBar) < 0)
    FHiddenToolBars->Add(ToolBar);
  InOwnFrame(this, [&] { FRows->ToolBarVisibilityChanged(ToolBar); });
  dispatch_frames::Resume();
}

void TAdvDockPanel::ToolBarFullSizeChanged(TAdvCustomToolBar* ToolBar) {
  InOwnFrame(this, [&] { FRows->PlaceFullSizeToolBar(ToolBar); });
  dispatch_frames::Resume();
}

void TAdvDockPanel::ArrangeRowsIfNeeded() {
  // A row's arranging runs its toolbars' handlers, which may free the panel
  // or the row: as the panel's own frame, and the walk ends once a row went
  // (the rows were updated then).
  InOwnFrame(this, [&] {
    for (int i = 0; i < FRows->Count(); ++i) {
      TRowCollectionItem* row = FRows->Items(i);
      if (!row->NeedsArrange()) continue;
      TLifeWatch kept(row->LifeMarks());
      row->ArrangeToolBars();
      if (kept.Gone()) return;
    }
  });
  dispatch_frames::Resume();
}

void TAdvDockPanel::ArrangeToolBars() { FRows->ArrangeAllRows(); }

// ---------------------------------------------------------------------------
// Properties

void TAdvDockPanel::SetAlign(TDockAlign Value) {
  if (FDockAlign == Value) return;
  FDockAlign = Value;
  // The align and each toolbar's turn run handlers, which may free the
  // panel or a toolbar: as the panel's own frame, over a copy that passes
  // over a toolbar gone meanwhile.
  InOwnFrame(this, [&] {
    switch (Value) {
      case TDockAlign::daLeft: TControl::SetAlign(TAlign::alLeft); break;
      case TDockAlign::daTop: TControl::SetAlign(TAlign::alTop); break;
      case TDockAlign::daRight: TControl::SetAlign(TAlign::alRight); break;
      case TDockAlign::daBottom: TControl::SetAlign(TAlign::alBottom); break;
    }
    std::vector<TAdvCustomToolBar*> bars = ToolBarList();
    for (TAdvCustomToolBar* t : bars)
      if (HoldsToolBar(t)) t->SetPosition(Value);
  });
  dispatch_frames::Resume();
}

void TAdvDockPanel::SetMinimumSize(int Value) {
  if (Value == FMinimumSize || Value <= 0) return;
  FMinimumSize = Value;
  if (!IsDesigning()) FRows->UpdateDockSize();
}

void TAdvDockPanel::SetUseRunTimeHeight(bool Value) {
  if (FUseRunTimeHeight == Value) return;
  FUseRunTimeHeight = Value;
  FRows->UpdateRowRects();
}

// Each toolbar's store runs its handlers, which may free the toolbar or the
// panel: each toolbar's part runs as its own frame, and the walk ends once
// the panel or a toolbar went (the rows change then).
void TAdvDockPanel::PersistenceChanged(TObject*) {
  TFreeWatch self(this);
  for (int r = 0; r < FRows->Count(); ++r) {
    TRowCollectionItem* row = FRows->Items(r);
    for (int i = 0; i < row->ToolBarCount(); ++i) {
      TAdvCustomToolBar* t = row->ToolBars(i);
      TFreeWatch bar(t);
      InOwnFrame(t, [&] { t->Persistence()->UseStoreOf(FPersistence); });
      if (self.Freed() || bar.Freed()) return;
    }
  }
}

// ---------------------------------------------------------------------------
// Painting

void TAdvDockPanel::Paint() {
  // The image's new size may run handlers: as the panel's own frame.
  if (!InOwnFrame(this, [&] { FMyImage->SetSize(std::max(1, FWidth), std::max(1, FHeight)); })) return;
  TCanvas* c = FMyImage->Canvas();
  TRect r = ClientRect();
  TCustomAdvToolBarStyler* s = FCurrentToolBarStyler;
  TGradientBackground* dock = s->DockColor();
  if (dock->ColorTo() == clNone) {
    c->Pen()->SetColor(dock->Color());
    c->Brush()->SetColor(dock->Color());
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Rectangle(r);
  } else {
    DrawGradient(c, dock->Color(), dock->ColorTo(), dock->Steps(), r,
                 dock->Direction() == AdvToolBar::TGradientDirection::gdHorizontal);
  }
  TBitmap* bg = s->BackGround();
  if (!bg->Empty()) {
    int bw = bg->Width(), bh = bg->Height();
    switch (s->BackGroundDisplay()) {
      case TBackGroundDisplay::bdTile:
        if (bw > 0 && bh > 0)
          for (int y = 1; y < FHeight - 2; y += bh)
            for (int x = 1; x < FWidth - 2; x += bw) c->Draw(x, y, bg);
        break;
      case TBackGroundDisplay::bdCenter:
        c->Draw((FWidth - bw) / 2, (FHeight - bh) / 2, bg);
        break;
      case TBackGroundDisplay::bdStretch:
        c->StretchDraw(TRect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2), bg);
        break;
    }
  }
  Canvas()->Draw(0, 0, FMyImage);
  dispatch_frames::Resume();
  ProgramDoor({this});
}
