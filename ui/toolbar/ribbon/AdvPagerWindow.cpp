// The pager's window: its creation (with the pages a designer starts
// with), resizing with the glass region and the caption layer, the hit
// test that lets the form's frame take the pager's edges, the tab hints,
// the scenic look told to the children that follow it, and the colour of
// the application button on glass.
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "base/Hints.h"
#include "ui/toolbar/bars/ToolBarPaint.h"
#include "ui/toolbar/ribbon/AdvPage.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"
#include "ui/toolbar/ribbon/CaptionLayer.h"

// ---------------------------------------------------------------------------
// Caption layer

void TAdvToolBarPager::CreateCaptionLayer() {
  if (IsDesigning() || !FIsAeroVista) return;
  if (!FCaptionLayer) {
    auto* layer = new TCaptionLayer(this);
    FCaptionLayer = layer;
    layer->SetParent(this);
    layer->SetAlign(TAlign::alNone);
    layer->SendToBack();
    FCaptionLayer->OnTextPaint = [this](TObject* Sender, String& Text, TRect& TxtR, TAlignment& Algn) {
      CaptionLayerTextPaint(Sender, Text, TxtR, Algn);
    };
    // What the layer hears reaches the pager at the pager's coordinates.
    auto offset = [this](int& X, int& Y) {
      X += FCaptionLayer->Left();
      Y += FCaptionLayer->Top();
    };
    FCaptionLayer->OnMouseDown = [this, offset](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
      offset(X, Y);
      CaptionLayerMouseDown(Button, X, Y);
    };
    FCaptionLayer->OnMouseUp = [this, offset](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
      offset(X, Y);
      CaptionLayerMouseUp(Button, X, Y);
    };
    FCaptionLayer->OnDoubleClick = [this, offset](TObject*, int X, int Y) {
      offset(X, Y);
      CaptionLayerDblClick(X, Y);
    };
  }
  PlaceCaptionLayer();
}

void TAdvToolBarPager::PlaceCaptionLayer() {
  if (IsDesigning() || IsLoading() || !FPropertiesLoaded || !FIsAeroVista || !FCaptionLayer) return;
  // The layer's text and place run its handlers, which may free it (or the
  // pager with it).
  TCaptionLayer* layer = FCaptionLayer;
  TFreeWatch layerWatch(layer);
  layer->SetText(FCaption->Caption());
  if (layerWatch.Freed()) return;
  TRect r = GetCaptionRect();
  layer->SetBounds(r.left, r.top, r.Width(), r.Height());
  if (layerWatch.Freed()) return;
  layer->SetVisible(FUseCaptionLayer);
}

void TAdvToolBarPager::InvalidateCaptionLayer() {
  if (FIsAeroVista && FCaptionLayer) FCaptionLayer->Invalidate();
}

void TAdvToolBarPager::CaptionLayerTextPaint(TObject* Sender, String&, TRect&, TAlignment&) {
  if (auto* layer = dynamic_cast<TCaptionLayer*>(Sender)) DrawGlassCaptionText(layer);
}

// ---------------------------------------------------------------------------
// Window

void TAdvToolBarPager::CreateWnd() {
  FRegionSet = false;
  if (IsDestroying()) return;
  TCustomControl::CreateWnd();
  if (!IsDesigning()) SetAeroRegion();
  // A window on a form joins the form's message chain (the loaded pager
  // joins it in Loaded; one made or moved at run time here).
  if (!IsDesigning() && !IsLoading()) SubclassParentForm();
  if (FDesignTime && !Name().empty()) {
    FDesignTime = false;
    AddDefaultPages();
  }
}

void TAdvToolBarPager::AddDefaultPages() {
  if (AdvPageCount() > 0) return;
  for (int i = 0; i < ComponentCount(); ++i)
    if (dynamic_cast<TAdvPage*>(Components(i))) return;
  // Adding a page runs handlers that may free the pager: the pages are
  // added as its own frame.
  InOwnFrame(this, [&] {
    TComponent* owner = Owner() ? Owner() : this;
    for (int n = 1; n <= 3; ++n) {
      // A name another component of the owner holds already gets a suffix.
      String name = Name() + std::to_wstring(n);
      for (int k = 1; owner->FindComponent(name); ++k) name = Name() + std::to_wstring(n) + L"_" + std::to_wstring(k);
      auto* page = new TAdvPage(owner);
      page->SetName(name);
      page->SetParent(this);
      page->SetCaption(name);
      AddAdvPage(page);
    }
    SetActivePageIndex(0);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::Resize() {
  // The resize handler may free the pager (also when the form's loading or
  // a setter asks for the resize): the rest runs in its own frame.
  const bool lives = InOwnFrame(this, [this] {
    TCustomControl::Resize();
    if (!FIsAeroVista) return;
    if (HandleAllocated()) SetAeroRegion();
    PlaceCaptionLayer();
  });
  if (!lives) return;
  ProgramDoor({this});
}

bool TAdvToolBarPager::TransparentAt(int X, int Y) const {
  return !IsDesigning() && (Y < 3 || X < 3 || X > Width() - 6);
}

// ---------------------------------------------------------------------------
// Tab hints

void TAdvToolBarPager::TabHintShow(THintInfo& Info) {
  if (!FShowTabHint) {
    Info.HintStr.clear();
    return;
  }
  // The tab under the pointer may have gone or been hidden since.
  if (FHintPageIndex < 0 || FHintPageIndex >= AdvPageCount()) return;
  TAdvPage* page = AdvPages(FHintPageIndex);
  if (!page->TabVisible()) return;
  if (!page->TabHint().empty()) {
    Info.HintStr = page->TabHint();
    return;
  }
  bool own = false;
  TCustomTabAppearance* appearance = TabAppearanceFor(FHintPageIndex, own);
  TBitmap measure(1, 1);
  TRect bounds;
  DrawTextGdip(measure.Canvas(), TAlignment::taLeftJustify, TRect(0, 0, 1000, 100), page->Caption(),
               appearance->Font(), page->Enabled(), false, FAntiAlias, false, clNone, false, bounds);
  int room = GetTabRect(FHintPageIndex).Width() - FCurrentTabLeftMargin - FCurrentTabRightMargin;
  if (room < bounds.Width()) Info.HintStr = page->Caption();
}

// ---------------------------------------------------------------------------
// Scenic look and the application button

void TAdvToolBarPager::TellRibbonChildren(const std::function<void(IScenicRibbonControl*)>& Tell) {
  // A child may leave while it is told: the list is taken first, and only
  // children still on the pager are told.
  // Each child is told as its own frame: one that its handlers (or a
  // program's code at its door) free ends there, and the walk goes on with
  // the children still on the pager, as the pager's frame.
  InOwnFrame(this, [&] {
    const std::vector<TControl*> children(FControls);
    for (TControl* child : children) {
      if (std::find(FControls.begin(), FControls.end(), child) == FControls.end()) continue;
      InOwnFrame(child, [&] {
        if (auto* control = dynamic_cast<IScenicRibbonControl*>(child)) Tell(control);
      });
      dispatch_frames::Resume();
    }
  });
  dispatch_frames::Resume();
}

void TAdvToolBarPager::TellScenicControls() {
  int style = FToolBarStyler ? static_cast<int>(FToolBarStyler->NewKelStyle()) : -1;
  bool scenic = GetGlobalWin7ScenicRibbon();
  TellRibbonChildren([&](IScenicRibbonControl* Control) { Control->ScenicRibbonChanged(scenic, style); });
}

TColor TAdvToolBarPager::ApplicationButtonColor() const {
  TTabAppearance* tab = FItones && FTabAppearance ? FTabAppearance.Get() : FCurrentToolBarStyler->TabAppearance();
  return tab->BackGround()->Color();
}

void TAdvToolBarPager::UpdateApplicationButtonColor() {
  TControl* button = FindApplicationButton();
  if (!button) return;
  if (FIsAeroVista) {
    // The colour's change runs the button's handlers, which may free it.
    TFreeWatch watch(button);
    button->SetColor(ApplicationButtonColor());
    if (watch.Freed()) return;
  }
  button->Invalidate();
}

void TAdvToolBarPager::SendToApplicationButton(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (auto* w = dynamic_cast<TWinControl*>(FindApplicationButton()); w && w->HandleAllocated())
    SendMessageW(w->Handle(), Msg, WParam, LParam);
}

void TAdvToolBarPager::InvalidateActivePage() {
  if (TAdvPage* page = ActivePage()) page->Invalidate();
}
