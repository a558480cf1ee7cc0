// The toolbar styler base: the shared colour and font source of dock panels,
// toolbars and the ribbon pager. It owns one of each appearance object, the
// glow-button colour sets of normal and compact toolbars, fonts, background
// and grip images and an internal menu styler; controls register with it and
// hear every change as a numbered kind (StylerReceiver.h).
#pragma once

#include <vector>

#include "base/ChangeOnce.h"
#include "base/Controls.h"
#include "base/ExtCtrls.h"
#include "ui/runtime/ToolBarRuntime.h"
#include "ui/toolbar/stylers/RibbonAppearances.h"
#include "ui/toolbar/stylers/StylerReceiver.h"

class TCustomAdvMenuStyler;

enum class TBackGroundDisplay : uint8_t { bdTile, bdCenter, bdStretch };
enum class TDragGripStyle : uint8_t { dsDots, dsSingleLine, dsDoubleLine, dsFlatDots, dsNone };

class TCustomAdvToolBarStyler : public TComponent {
  VANTREL_CLASS(TCustomAdvToolBarStyler)
 public:
  explicit TCustomAdvToolBarStyler(TComponent* AOwner);

  // Registration. AddControl appends (nil is ignored; a control added twice
  // hears each change twice) and asks to hear of the control's end;
  // RemoveControl takes out the first entry. A control that is freed leaves
  // the list entirely.
  void AddControl(TCustomControl* AControl);
  void RemoveControl(TCustomControl* AControl);
  // The registered controls, in registration order; nullptr once the styler
  // is being freed.
  TDbgList* ControlList() const { return FControlList; }
  // The first registered pager, or nullptr.
  IToolBarStylerPager* FindPager() const;

  // The broadcast: nothing while being freed or loading; held inside an
  // update bracket or a run; else each registered, named receiver in order.
  VANTREL_LAST_ACT void StylerChanged(int Kind);
  // Broadcasts kind 2.
  VANTREL_LAST_ACT void UpdateStyle() { StylerChanged(StylerChange::Style); }
  void BeginUpdate() { ++FUpdateCount; }
  // Never below 0; broadcasts nothing: what the update held is dropped.
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // A run of the styler's setters (ChangeOnce, base/ChangeOnce.h) counts as
  // an update whose end broadcasts once, when anything changed: each
  // receiver hears every kind that came, in the order they first came.
  void BeginChangeRun() noexcept { ++FUpdateCount; }
  bool EndChangeRun() noexcept;
  VANTREL_LAST_ACT void TellChange();
  // Remembers Code as the style last given to pagers and sets the glass and
  // scenic flags of each registered pager once.
  VANTREL_OWN_FRAME void UpdatePagerGlass(TKelStyle Code);

  // Only another toolbar styler: its menu styler (into the current one,
  // when it has one), Color, DockColor, the background, Font, the grip,
  // images, floating-window border, CaptionAppearance, FormBorderColor,
  // ButtonAppearance, shadow and 3D, each through its setter, in one run:
  // one broadcast at the end.
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  VANTREL_OWN_FRAME void Notification(TComponent* AComponent, TOperation Operation) override;

  VANTREL_OWN_FRAME virtual void SetAutoThemeAdapt(bool Value) { FAutoThemeAdapt = Value; }
  // Applies the current style again; nothing here.
  VANTREL_LAST_ACT virtual void ReapplyStyle() { ProgramDoor({this}); }
  // A pager that joins the styler takes the tones of its style (a flat
  // style's, or none); nothing here.
  VANTREL_LAST_ACT virtual void TonePager(IToolBarStylerPager* Pager) { ProgramDoor({this}); }

  // The style code of the applied built-in style (tsOffice2003Blue until
  // one is applied); toolbars and pagers pass it on unless it is tsCustom.
  TKelStyle KelStyle() const { return FKelStyle; }
  // The code last handed to UpdatePagerGlass.
  TKelStyle NewKelStyle() const { return FNewKelStyle; }

  TAppColor* AppColor() const { return FAppColor; }
  void SetAppColor(TAppColor* Value) { FAppColor->Assign(Value); }
  TCustomAdvMenuStyler* AdvMenuStyler() const { return FAdvMenuStyler; }
  // Kind 6. The styler hears when the menu styler is freed and falls back to
  // its internal one.
  VANTREL_OWN_FRAME void SetAdvMenuStyler(TCustomAdvMenuStyler* Value);
  // The menu styler in effect: the assigned one, else the internal one.
  TCustomAdvMenuStyler* CurrentAdvMenuStyler() const { return FCurrentAdvMenuStyler; }
  TCustomAdvMenuStyler* InternalAdvMenuStyler() const { return FInternalAdvMenuStyler; }
  bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
  TBitmap* BackGround() const { return FBackGround; }
  VANTREL_OWN_FRAME void SetBackGround(TBitmap* Value);
  bool BackGroundTransparent() const { return FBackGroundTransparent; }
  VANTREL_LAST_ACT void SetBackGroundTransparent(bool Value);
  TBackGroundDisplay BackGroundDisplay() const { return FBackGroundDisplay; }
  VANTREL_LAST_ACT void SetBackGroundDisplay(TBackGroundDisplay Value);
  TColor BorderColor() const { return FBorderColor; }
  VANTREL_LAST_ACT void SetBorderColor(TColor Value) { Store(FBorderColor, Value, StylerChange::Style); }
  TColor BorderColorHot() const { return FBorderColorHot; }
  VANTREL_LAST_ACT void SetBorderColorHot(TColor Value) { Store(FBorderColorHot, Value, StylerChange::Style); }
  AdvToolBar::TButtonAppearance* ButtonAppearance() const { return FButtonAppearance; }
  void SetButtonAppearance(AdvToolBar::TButtonAppearance* Value) { FButtonAppearance->Assign(Value); }
  TCaptionAppearance* CaptionAppearance() const { return FCaptionAppearance; }
  VANTREL_LAST_ACT void SetCaptionAppearance(TCaptionAppearance* Value) { FCaptionAppearance->Assign(Value); }
  TFont* CaptionFont() const { return FCaptionFont; }
  VANTREL_OWN_FRAME void SetCaptionFont(TFont* Value);
  TContainerAppearance* ContainerAppearance() const { return FContainerAppearance; }
  VANTREL_LAST_ACT void SetContainerAppearance(TContainerAppearance* Value) { FContainerAppearance->Assign(Value); }
  TVistaGradientBackground* Color() const { return FColor; }
  void SetColor(TVistaGradientBackground* Value) { FColor->Assign(Value); }
  TVistaGradientBackground* ColorHot() const { return FColorHot; }
  void SetColorHot(TVistaGradientBackground* Value) { FColorHot->Assign(Value); }
  TGlowButtonAppearance* CompactGlowButtonAppearance() const { return FCompactGlowButtonAppearance; }
  VANTREL_LAST_ACT void SetCompactGlowButtonAppearance(TGlowButtonAppearance* Value) { FCompactGlowButtonAppearance->Assign(Value); }
  TGlowButtonAppearance* GlowButtonAppearance() const { return FGlowButtonAppearance; }
  VANTREL_LAST_ACT void SetGlowButtonAppearance(TGlowButtonAppearance* Value) { FGlowButtonAppearance->Assign(Value); }
  TGradientBackground* DockColor() const { return FDockColor; }
  void SetDockColor(TGradientBackground* Value) { FDockColor->Assign(Value); }
  TDragGripStyle DragGripStyle() const { return FDragGripStyle; }
  VANTREL_LAST_ACT void SetDragGripStyle(TDragGripStyle Value);
  TBitmap* DragGripImage() const { return FDragGripImage; }
  VANTREL_LAST_ACT void SetDragGripImage(TBitmap* Value);
  TColor FloatingWindowBorderColor() const { return FFloatingWindowBorderColor; }
  VANTREL_LAST_ACT void SetFloatingWindowBorderColor(TColor Value) { Store(FFloatingWindowBorderColor, Value, StylerChange::Style); }
  int FloatingWindowBorderWidth() const { return FFloatingWindowBorderWidth; }
  VANTREL_LAST_ACT void SetFloatingWindowBorderWidth(int Value);
  TFont* Font() const { return FFont; }
  VANTREL_OWN_FRAME void SetFont(TFont* Value);
  TGroupAppearance* GroupAppearance() const { return FGroupAppearance; }
  VANTREL_LAST_ACT void SetGroupAppearance(TGroupAppearance* Value) { FGroupAppearance->Assign(Value); }
  TTabAppearance* TabAppearance() const { return FTabAppearance; }
  VANTREL_LAST_ACT void SetTabAppearance(TTabAppearance* Value) { FTabAppearance->Assign(Value); }
  TVistaPageBackground* PageAppearance() const { return FPageAppearance; }
  VANTREL_LAST_ACT void SetPageAppearance(TVistaPageBackground* Value) { FPageAppearance->Assign(Value); }
  TVistaTextBackground* PagerCaption() const { return FPagerCaption; }
  VANTREL_LAST_ACT void SetPagerCaption(TVistaTextBackground* Value) { FPagerCaption->Assign(Value); }
  TQATAppearance* QATAppearance() const { return FQATAppearance; }
  VANTREL_LAST_ACT void SetQATAppearance(TQATAppearance* Value) { FQATAppearance->Assign(Value); }
  TBitmap* RightHandleImage() const { return FRightHandleImage; }
  VANTREL_OWN_FRAME void SetRightHandleImage(TBitmap* Value);
  TColor RightHandleColor() const { return FRightHandleColor; }
  VANTREL_LAST_ACT void SetRightHandleColor(TColor Value) { Store(FRightHandleColor, Value, StylerChange::Style); }
  TColor RightHandleColorTo() const { return FRightHandleColorTo; }
  VANTREL_LAST_ACT void SetRightHandleColorTo(TColor Value) { Store(FRightHandleColorTo, Value, StylerChange::Style); }
  TColor RightHandleColorHot() const { return FRightHandleColorHot; }
  VANTREL_LAST_ACT void SetRightHandleColorHot(TColor Value) { Store(FRightHandleColorHot, Value, StylerChange::Style); }
  TColor RightHandleColorHotTo() const { return FRightHandleColorHotTo; }
  VANTREL_LAST_ACT void SetRightHandleColorHotTo(TColor Value) { Store(FRightHandleColorHotTo, Value, StylerChange::Style); }
  TColor RightHandleColorDown() const { return FRightHandleColorDown; }
  VANTREL_LAST_ACT void SetRightHandleColorDown(TColor Value) { Store(FRightHandleColorDown, Value, StylerChange::Style); }
  TColor RightHandleColorDownTo() const { return FRightHandleColorDownTo; }
  VANTREL_LAST_ACT void SetRightHandleColorDownTo(TColor Value) { Store(FRightHandleColorDownTo, Value, StylerChange::Style); }
  bool SystemFont() const { return FSystemFont; }
  // Turned on: Font and CaptionFont's name become the system's again.
  VANTREL_OWN_FRAME void SetSystemFont(bool Value);
  bool RoundEdges() const { return FRoundEdges; }
  // Broadcasts kind 2 also for the same value.
  VANTREL_LAST_ACT void SetRoundEdges(bool Value);
  bool UseBevel() const { return FUseBevel; }
  VANTREL_LAST_ACT void SetUseBevel(bool Value);
  TColor FormBorderColor() const { return FFormBorderColor; }
  void SetFormBorderColor(TColor Value) { FFormBorderColor = Value; }
  TColor SysButtonColor() const { return FSysButtonColor; }
  VANTREL_LAST_ACT void SetSysButtonColor(TColor Value) { Store(FSysButtonColor, Value, StylerChange::PagerCaption); }
  // Set only by the built-in styles; no property.
  TBevelCut Bevel() const { return FBevel; }
  VANTREL_LAST_ACT void SetBevel(TBevelCut Value);
  bool ShowShadow() const { return FShowShadow; }
  VANTREL_LAST_ACT void SetShowShadow(bool Value);
  bool Show3D() const { return FShow3D; }
  VANTREL_LAST_ACT void SetShow3D(bool Value);
  // No background fill or bitmap; always False.
  bool Transparent() const { return FTransparent; }
  // The quick access band's left curve is a pixel wider.
  bool QatSharpCurve() const { return FQatSharpCurve; }

 protected:
  // Gives up the styler on each dock panel and pager that uses it.
  void Destroy() override;
  VANTREL_LAST_ACT void Store(TColor& Field, TColor Value, int Kind);
  // Tells each registered, named receiver every one of Kinds.
  VANTREL_LAST_ACT void Broadcast(const std::vector<int>& Kinds);

  TKelStyle FKelStyle = TKelStyle::tsOffice2003Blue;
  TKelStyle FNewKelStyle = TKelStyle::tsOffice2003Blue;
  bool FAutoThemeAdapt = false;
  bool FQatSharpCurve = false;

 private:
  TOwned<TAppColor> FAppColor;
  TOwned<TDbgList> FControlList;
  TOwned<TBitmap> FBackGround;
  bool FBackGroundTransparent = true;
  TBackGroundDisplay FBackGroundDisplay = TBackGroundDisplay::bdTile;
  TOwned<TFont> FFont;
  TDragGripStyle FDragGripStyle = TDragGripStyle::dsDots;
  TOwned<TBitmap> FDragGripImage;
  TOwned<TBitmap> FRightHandleImage;
  bool FTransparent = false;
  bool FRoundEdges = true;
  TColor FRightHandleColor = 0x9E9E9E;
  TColor FRightHandleColorTo = clBlack;
  TColor FRightHandleColorHot = 0xD2BDB6;
  TColor FRightHandleColorHotTo = clBlack;
  TColor FRightHandleColorDown = 0x76C1FF;
  TColor FRightHandleColorDownTo = 0x2DA0FF;
  TColor FFloatingWindowBorderColor = 0x6D6D6D;
  int FFloatingWindowBorderWidth = 2;
  TOwned<TCaptionAppearance> FCaptionAppearance;
  TBevelCut FBevel = TBevelCut::bvNone;
  TOwned<TVistaGradientBackground> FColor;
  TOwned<TGradientBackground> FDockColor;
  TOwned<AdvToolBar::TButtonAppearance> FButtonAppearance;
  TCustomAdvMenuStyler* FInternalAdvMenuStyler = nullptr;  // owned as a component
  TCustomAdvMenuStyler* FAdvMenuStyler = nullptr;
  TCustomAdvMenuStyler* FCurrentAdvMenuStyler = nullptr;
  TColor FBorderColor = clNone;
  TColor FBorderColorHot = clNone;
  TOwned<TVistaGradientBackground> FColorHot;
  TOwned<TFont> FCaptionFont;
  TOwned<TContainerAppearance> FContainerAppearance;
  TOwned<TGlowButtonAppearance> FGlowButtonAppearance;
  TOwned<TGlowButtonAppearance> FCompactGlowButtonAppearance;
  TOwned<TVistaTextBackground> FPagerCaption;
  TOwned<TTabAppearance> FTabAppearance;
  TOwned<TVistaPageBackground> FPageAppearance;
  TOwned<TGroupAppearance> FGroupAppearance;
  TOwned<TQATAppearance> FQATAppearance;
  bool FUseBevel = false;
  bool FSystemFont = true;
  TColor FFormBorderColor = 0x808080;
  TColor FSysButtonColor = clBlack;
  bool FShowShadow = true;
  bool FShow3D = true;
  int FUpdateCount = 0;
  // The kinds that came while an update or a run was open, and those the
  // end of a run tells.
  std::vector<int> FHeldKinds;
  std::vector<int> FTellKinds;
};
