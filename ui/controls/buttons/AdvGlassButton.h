// The glass button: a push button drawn as tinted glass (an outline, a
// half-transparent face in BackColor, a shine over the upper half, a glow
// while pressed, an optional background symbol) with a caption and an
// optional picture. A plain, check or exclusive-group button with a
// keyboard-access hint.
#pragma once

#include "base/ActnList.h"
#include "base/ExtCtrls.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/buttons/GlassDraw.h"

class TAdvCustomGlassButton;

enum class TAdvToolButtonStyle { tasButton, tasCheck };

using TCustomBackgroundSymbolEvent =
    TEvent<void(TObject* Sender, const TRect& ARect, TGPGraphics* AGraphics)>;

// Down follows the action's Checked and GroupIndex its GroupIndex, each
// while the two are equal.
class TAdvGlassButtonActionLink : public TControlActionLink {
  VANTREL_CLASS(TAdvGlassButtonActionLink)
 public:
  explicit TAdvGlassButtonActionLink(TObject* AClient);
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  VANTREL_OWN_FRAME void SetChecked(bool Value) override;
  VANTREL_LAST_ACT void SetGroupIndex(int Value) override;

 protected:
  TAdvCustomGlassButton* FClient;
};

class TAdvCustomGlassButton : public TCustomControl {
  VANTREL_CLASS(TAdvCustomGlassButton)
 public:
  explicit TAdvCustomGlassButton(TComponent* AOwner);

  VANTREL_OWN_FRAME void Click() override;
  VANTREL_FRAME_ONLY void Loaded() override;
  void Dispatch(TMessage& Message) override;

  // Draws the button in its state onto a canvas of its size.
  VANTREL_OWN_FRAME virtual void DrawButton(TCanvas* ACanvas);
  virtual int GetVersionNr() { return 0x01030003; }
  String Version() { return TAdvCustomGlowButton::VersionText(GetVersionNr()); }
  void SetVersion(const String&) {}
  VANTREL_OWN_FRAME void ShowShortCutHint();
  void HideShortCutHint();

  bool AllowAllUp() const { return FAllowAllUp; }
  VANTREL_LAST_ACT void SetAllowAllUp(bool Value);
  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value);
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor Value);
  TBackGroundSymbol BackGroundSymbol() const { return FBackGroundSymbol; }
  void SetBackGroundSymbol(TBackGroundSymbol Value);
  TColor BackGroundSymbolColor() const { return FBackGroundSymbolColor; }
  void SetBackGroundSymbolColor(TColor Value);
  TButtonDirection ButtonDirection() const { return FButtonDirection; }
  void SetButtonDirection(TButtonDirection Value);
  TButtonShape ButtonShape() const { return FButtonShape; }
  void SetButtonShape(TButtonShape Value);
  int CornerRadius() const { return FCornerRadius; }
  // Negative values are ignored; while designing, at most half the height.
  void SetCornerRadius(int Value);
  bool Down() const { return FDown; }
  VANTREL_OWN_FRAME void SetDown(bool Value);
  TColor ForeColor() const { return FForeColor; }
  void SetForeColor(TColor Value);
  bool ForceTransparent() const { return FForceTransparent; }
  void SetForceTransparent(bool Value);
  TColor GlowColor() const { return FGlowColor; }
  void SetGlowColor(TColor Value);
  int GroupIndex() const { return FGroupIndex; }
  VANTREL_LAST_ACT void SetGroupIndex(int Value);
  TColor InnerBorderColor() const { return FInnerBorderColor; }
  void SetInnerBorderColor(TColor Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  TAdvHintInfo* OfficeHint() const { return FOfficeHint; }
  VANTREL_LAST_ACT void SetOfficeHint(TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  TColor OuterBorderColor() const { return FOuterBorderColor; }
  void SetOuterBorderColor(TColor Value);
  TGDIPPicture* Picture() const { return FIPicture; }
  VANTREL_OWN_FRAME void SetPicture(TGDIPPicture* Value);
  TGDIPPicture* PictureDown() const { return FIPictureDown; }
  VANTREL_LAST_ACT void SetPictureDown(TGDIPPicture* Value) { FIPictureDown->Assign(Value); }
  TGDIPPicture* PictureDisabled() const { return FIPictureDisabled; }
  VANTREL_OWN_FRAME void SetPictureDisabled(TGDIPPicture* Value);
  TColor ShineColor() const { return FShineColor; }
  void SetShineColor(TColor Value);
  const String& ShortCutHint() const { return FShortCutHintText; }
  void SetShortCutHint(const String& Value);
  TShortCutHintPos ShortCutHintPos() const { return FShortCutHintPos; }
  void SetShortCutHintPos(TShortCutHintPos Value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);
  bool ShowFocusRect() const { return FShowFocusRect; }
  void SetShowFocusRect(bool Value);
  TAdvToolButtonStyle Style() const { return FStyle; }
  void SetStyle(TAdvToolButtonStyle Value) { FStyle = Value; }
  TAdvButtonState State() const { return FState; }
  bool MouseInControl() const { return FMouseInControl; }
  TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHint; }
  // The un-hot timer's check, as one of its ticks makes it.
  void UnHotTimerTick(TObject* Sender);
  bool UnHotTimerRunning() const { return FUnHotTimer->Enabled(); }

  TCustomBackgroundSymbolEvent OnCustomBackgroundSymbol;

 protected:
  void Destroy() override;
  VANTREL_OWN_FRAME void Paint() override;
  VANTREL_FRAME_ONLY void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  VANTREL_FRAME_ONLY void MouseMove(TShiftState Shift, int X, int Y) override;
  VANTREL_OWN_FRAME void KeyPress(wchar_t& Key) override;
  // Only with an OnDblClick handler: otherwise a quick second press clicks
  // as the first did.
  bool TakesDoubleClicks() const override;
  TControlActionLinkClass GetActionLinkClass() override;
  VANTREL_OWN_FRAME void ActionChange(TObject* Sender, bool CheckDefaults) override;
  VANTREL_OWN_FRAME virtual void DoCustomBackgroundSymbol(TGPGraphics* AGraphics, const TRect& ARect);
  // DrawButton's work, run as the button's own frame.
  VANTREL_FRAME_ONLY void DrawFace(TCanvas* ACanvas);
  VANTREL_FRAME_ONLY void PaintGlassShape(TGPGraphics* Graphics);

 private:
  friend class TAdvGlassButtonActionLink;
  VANTREL_OWN_FRAME void KeyClick();
  VANTREL_LAST_ACT void UpdateExclusive();
  void ButtonPressed(TMessage& Message);
  // The down and group fields for the shared group logic.
  ButtonGroup::TMember GroupMember();
  void MouseEnter();
  void MouseLeave();
  void TrackPointer();
  void LButtonUp(TMessage& Message);
  VANTREL_LAST_ACT void PaintParentBackground(HDC DC);
  // Paint's drawing of the overlapping glass siblings (as the paint's frame).
  VANTREL_FRAME_ONLY void ComposeSiblings(TCanvas* ACanvas);

  int FGroupIndex = 0;
  bool FDown = false;
  bool FAllowAllUp = false;
  bool FMouseInControl = false;
  // OnMouseEnter has fired and OnMouseLeave not yet: the un-hot timer and a
  // release mark the pointer outside for the picture, and the leave that
  // follows still fires.
  bool FMouseEntered = false;
  TAdvToolButtonStyle FStyle = TAdvToolButtonStyle::tasButton;
  TAdvButtonState FState = TAdvButtonState::absUp;
  bool FMouseDownInControl = false;
  bool FDragging = false;
  TTimer* FUnHotTimer = nullptr;
  bool FInitialDown = false;
  TOwned<TAdvHintInfo> FOfficeHint;
  TOwned<TGDIPPicture> FIPictureDown;
  TOwned<TGDIPPicture> FIPictureDisabled;
  TOwned<TGDIPPicture> FIPicture;
  TShortCutHintWindow* FShortCutHint = nullptr;
  TShortCutHintPos FShortCutHintPos = TShortCutHintPos::shpTop;
  String FShortCutHintText;
  TColor FBackColor = clBlack;
  TColor FForeColor = clWhite;
  TColor FInnerBorderColor = clBlack;
  TColor FOuterBorderColor = clWhite;
  TColor FShineColor = clWhite;
  TColor FGlowColor = 0xFFBD8D;
  TButtonLayout FLayout = TButtonLayout::blGlyphLeft;
  TAntiAlias FAntiAlias = TAntiAlias::aaClearType;
  bool FShowCaption = true;
  bool FShowFocusRect = false;
  bool FActive = false;
  int FCornerRadius = 4;
  TBackGroundSymbol FBackGroundSymbol = TBackGroundSymbol::bsNone;
  TColor FBackGroundSymbolColor = clWhite;
  TButtonShape FButtonShape = TButtonShape::btsRectangle;
  TButtonDirection FButtonDirection = TButtonDirection::bdRight;
  bool FForceTransparent = false;
  TColor FBackgroundColor = clNone;
};

class TAdvGlassButton : public TAdvCustomGlassButton {
  VANTREL_CLASS(TAdvGlassButton)
 public:
  using TAdvCustomGlassButton::TAdvCustomGlassButton;
};
