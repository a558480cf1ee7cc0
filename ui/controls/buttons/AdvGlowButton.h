// The glow button: a windowed push button drawn with GDI+ (a two-half face
// with gradients or a radial glow, a rounded or square border, a glyph, a
// caption with notes, an optional drop-down part). Hovering and pressing
// fade between the colour sets of its appearance. It can be a push button,
// a check button, a member of an exclusive group, a drop-down button with a
// popup menu, a repeat button and a ribbon item of three sizes.
#pragma once

#include "base/ActnList.h"
#include "base/ChangeOnce.h"
#include "base/ExtCtrls.h"
#include "base/ImgList.h"
#include "base/Lists.h"
#include "ui/controls/buttons/ButtonGroup.h"
#include "ui/controls/buttons/GlowFace.h"
#include "ui/controls/buttons/ShortCutHint.h"
#include "ui/draw/HintInfo.h"
#include "ui/draw/KelStyle.h"

class TPopupMenu;
class TChangeLink;
class TAdvCustomGlowButton;

enum class TAdvButtonStyle { bsButton, bsCheck };
enum class TFocusType { ftBorder, ftHot, ftHotBorder, ftNone };
enum class TImageListType { ipActionList, ipOwnLists };
enum class TButtonSizeState { bsGlyph, bsLabel, bsLarge };
enum class TGlowState { gsHover, gsPush, gsNone };
enum class TGlowButtonState { gsNormal, gsHot, gsDown };

using TGlowButtonDrawEvent = TEvent<void(TObject* Sender, TCanvas* Canvas, TRect Rect, TGlowButtonState State)>;
using TSetButtonSizeEvent = TEvent<void(TObject* Sender, int& W, int& H)>;
using TOnGetShortCutHintPos =
    TEvent<void(TObject* Sender, TButtonSizeState ButtonSizeState, TShortCutHintPos& ShortCutHintPosition)>;

// The link through which an action drives the button's Down, GroupIndex,
// ImageIndex and help properties.
class TAdvGlowButtonActionLink : public TControlActionLink {
  VANTREL_CLASS(TAdvGlowButtonActionLink)
 public:
  explicit TAdvGlowButtonActionLink(TObject* AClient);
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  bool IsImageIndexLinked() override;
  // The action's help context, keyword and type all equal the button's.
  bool IsHelpLinked() override;
  VANTREL_OWN_FRAME void SetChecked(bool Value) override;
  VANTREL_LAST_ACT void SetGroupIndex(int Value) override;
  VANTREL_OWN_FRAME void SetImageIndex(int Value) override;
  void SetHelpContext(int Value) override;
  void SetHelpKeyword(const String& Value) override;
  void SetHelpType(THelpType Value) override;

 protected:
  friend class TAdvCustomGlowButton;
  int FImageIndex = 0;
  TAdvCustomGlowButton* FClient;
};

// A run of the button's setters (ChangeOnce: Assign, the styles and tones)
// measures and repaints the button once, at its end; what the base control
// tells meanwhile (an align, a show, a size) runs as the button's frame.
class TAdvCustomGlowButton : public TCustomControl, public IKelStyle, public IKelTones, public TChangeCount {
  VANTREL_CLASS(TAdvCustomGlowButton)
 public:
  explicit TAdvCustomGlowButton(TComponent* AOwner);

  // IKelStyle and IKelTones (GlowButtonStyles.cpp).
  VANTREL_LAST_ACT void SetComponentStyle(TKelStyle AStyle) override;
  VANTREL_LAST_ACT void SetColorTones(const TColorTones& ATones) override;

  // Only from another glow button, in one run; anything else is ignored.
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  // Measures and repaints (the end of a run), as the button's own frame.
  VANTREL_OWN_FRAME void TellChange();
  VANTREL_OWN_FRAME void Click() override;
  VANTREL_FRAME_ONLY void Loaded() override;
  VANTREL_OWN_FRAME void Notification(TComponent* AComponent, TOperation Operation) override;
  void Dispatch(TMessage& Message) override;

  // Performs the button as a click would: drops the menu of a menu button
  // or whole drop-down button, else toggles a check button and clicks.
  VANTREL_OWN_FRAME void InvokeClick();
  // Drops DropDownMenu under (or beside) the button and returns when it has
  // closed.
  VANTREL_OWN_FRAME void DoDropDown();
  VANTREL_OWN_FRAME void ShowShortCutHint();
  void HideShortCutHint();
  // Switches to a ribbon size state and paints at once.
  VANTREL_OWN_FRAME void SetButtonSizeState(TButtonSizeState Value);
  // The size the button would need in a size state, without changing it.
  VANTREL_OWN_FRAME void CalcButtonSize(TButtonSizeState State, TSize& Size);

  virtual int GetVersionNr() { return 0x02040503; }
  String Version() { return VersionText(GetVersionNr()); }
  void SetVersion(const String&) {}
  virtual bool IsMenuButton() { return false; }
  virtual bool IsBordered() { return FBorderStyle == TBorderStyleKind::bsSingle; }
  virtual bool IsFocusBorderShown() {
    return FHasFocus && (FFocusType == TFocusType::ftBorder || FFocusType == TFocusType::ftHotBorder);
  }
  virtual void SetIsOnRibbon(bool Value) { FIsOnRibbon = Value; }
  bool IsOnRibbon() const { return FIsOnRibbon; }
  virtual bool IsDropDown() { return false; }

  // Properties.
  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value);
  bool AutoSize() const { return FAutoSize; }
  VANTREL_OWN_FRAME void SetAutoSize(bool Value);
  TBorderStyleKind BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyleKind Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  TGDIPPicture* DownPicture() const { return FIDownPicture; }
  VANTREL_LAST_ACT void SetDownPicture(TGDIPPicture* Value);
  int ImageIndex() const { return FImageIndex; }
  VANTREL_OWN_FRAME void SetImageIndex(int Value);
  TCustomImageList* Images() const { return FImages; }
  VANTREL_OWN_FRAME void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  TGDIPPicture* DisabledPicture() const { return FIDisabledPicture; }
  VANTREL_OWN_FRAME void SetDisabledPicture(TGDIPPicture* Value);
  TFocusType FocusType() const { return FFocusType; }
  void SetFocusType(TFocusType Value) { FFocusType = Value; }
  TCustomImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TCustomImageList* Value);
  TGDIPPicture* HotPicture() const { return FIHotPicture; }
  VANTREL_LAST_ACT void SetHotPicture(TGDIPPicture* Value);
  TImageListType ImageListType() const { return FImageListType; }
  VANTREL_OWN_FRAME void SetImageListType(TImageListType Value);
  int MarginVert() const { return FMarginVert; }
  VANTREL_OWN_FRAME void SetMarginVert(int Value);
  int MarginHorz() const { return FMarginHorz; }
  VANTREL_OWN_FRAME void SetMarginHorz(int Value);
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }
  TStringList* Notes() const { return FNotes; }
  VANTREL_OWN_FRAME void SetNotes(TStrings* Value);
  TFont* NotesFont() const { return FNotesFont; }
  VANTREL_OWN_FRAME void SetNotesFont(TFont* Value);
  TAdvHintInfo* OfficeHint() const { return FOfficeHint; }
  VANTREL_LAST_ACT void SetOfficeHint(TAdvHintInfo* Value);
  TGDIPPicture* Picture() const { return FIPicture; }
  VANTREL_OWN_FRAME void SetPicture(TGDIPPicture* Value);
  TButtonPosition Position() const { return FButtonPosition; }
  void SetPosition(TButtonPosition Value);
  int InitRepeatPause() const { return FInitRepeatPause; }
  void SetInitRepeatPause(int Value) { FInitRepeatPause = Value; }
  int RepeatPause() const { return FRepeatPause; }
  void SetRepeatPause(int Value) { FRepeatPause = Value; }
  bool RepeatClick() const { return FRepeatClick; }
  void SetRepeatClick(bool Value) { FRepeatClick = Value; }
  bool Rounded() const { return FRounded; }
  void SetRounded(bool Value);
  const String& ShortCutHint() const { return FShortCutHintText; }
  void SetShortCutHint(const String& Value) { FShortCutHintText = Value; }
  TShortCutHintPos ShortCutHintPos() const { return FShortCutHintPos; }
  void SetShortCutHintPos(TShortCutHintPos Value) { FShortCutHintPos = Value; }
  bool ShowCaption() const { return FShowCaption; }
  VANTREL_OWN_FRAME void SetShowCaption(bool Value);
  bool ShowDisabled() const { return FShowDisabled; }
  void SetShowDisabled(bool Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  StringTrimming Trimming() const { return FTrimming; }
  void SetTrimming(StringTrimming Value);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  const String& HelpKeyword() const { return FHelpKeyword; }
  void SetHelpKeyword(const String& Value) { FHelpKeyword = Value; }
  THelpType HelpType() const { return FHelpType; }
  void SetHelpType(THelpType Value) { FHelpType = Value; }
  bool UseAppearance() const { return FUseAppearance; }
  void SetUseAppearance(bool Value) { FUseAppearance = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TGlowButtonAppearance* Appearance() const { return FAppearance; }
  VANTREL_OWN_FRAME void SetAppearance(TGlowButtonAppearance* Value);
  const String& WideCaption() const { return FWideCaption; }
  VANTREL_OWN_FRAME void SetWideCaption(const String& Value);
  bool StaticButton() const { return FStaticButton; }
  void SetStaticButton(bool Value) { FStaticButton = Value; }
  bool DesignClicks() const { return FDesignClicks; }
  void SetDesignClicks(bool Value) { FDesignClicks = Value; }
  bool DrawSplitLineAlways() const { return FDrawSplitLineAlways; }
  void SetDrawSplitLineAlways(bool Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  VANTREL_LAST_ACT void SetAllowAllUp(bool Value);
  bool AlwaysShowAccel() const { return FAlwaysShowAccel; }
  void SetAlwaysShowAccel(bool Value);
  bool Down() const { return FDownChecked; }
  VANTREL_OWN_FRAME void SetDown(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  VANTREL_LAST_ACT void SetGroupIndex(int Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  TAdvButtonStyle Style() const { return FStyle; }
  void SetStyle(TAdvButtonStyle Value) { FStyle = Value; }
  TButtonSizeState MaxButtonSizeState() const { return FMaxButtonSizeState; }
  VANTREL_OWN_FRAME void SetMaxButtonSizeState(TButtonSizeState Value);
  TButtonSizeState MinButtonSizeState() const { return FMinButtonSizeState; }
  VANTREL_OWN_FRAME void SetMinButtonSizeState(TButtonSizeState Value);
  bool DropDownButton() const { return FDropDownButton; }
  VANTREL_OWN_FRAME void SetDropDownButton(bool Value);
  TDropDownPosition DropDownPosition() const { return FDropDownPosition; }
  VANTREL_OWN_FRAME void SetDropDownPosition(TDropDownPosition Value);
  TDropDownDirection DropDownDirection() const { return FDropDownDirection; }
  void SetDropDownDirection(TDropDownDirection Value);
  bool DropDownSplit() const { return FDropDownSplit; }
  void SetDropDownSplit(bool Value) { FDropDownSplit = Value; }
  TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TPopupMenu* Value);
  TAdvButtonState State() const { return FState; }
  void SetState(TAdvButtonState Value) { FState = Value; }
  bool DroppedDown() const { return FDroppedDown; }
  TKelStyle ComponentStyle() const { return FCompStyle; }
  TButtonSizeState ButtonSizeState() const { return FButtonSizeState; }
  // The glow animation now (tests and the paint frame read them).
  bool GlowTimerRunning() const { return FTimer != nullptr; }
  // The glow timer's period in ms, 0 without a timer.
  unsigned GlowTimerInterval() const;
  int HoverStep() const { return FStepHover; }
  int PushStep() const { return FStepPush; }
  TGlowState GlowState() const { return FGlowState; }
  bool Hot() const { return FHot; }
  TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHint; }
  // Advances the glow animation by one tick, as its timer does.
  void GlowTimerTick(TObject* Sender);

  TGlowButtonDrawEvent OnDrawButton;
  TNotifyEvent OnDropDown;

  // Hooks the toolbar library links in (see the fields' uses).
  TKeyEvent FOnInternalKeyDown;
  TNotifyEvent FOnInternalClick;
  TNotifyEvent FOnInternalDropDown;
  TSetButtonSizeEvent FOnSetButtonSize;
  TOnGetShortCutHintPos FOnGetShortCutHintPos;
  // Fields the toolbar library reads or sets directly.
  TIcon* FIcon = nullptr;
  int FCommandID = -1;
  bool FCustomizerCreated = false;
  bool FInternalIsOnGlassQAT = false;
  bool FDefaultPicDrawing = true;
  bool FDefaultCaptionDrawing = true;
  bool FKeepDown = false;
  bool FOverlappedText = false;

  static String VersionText(int Nr);

 protected:
  void Destroy() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  VANTREL_OWN_FRAME void Paint() override;
  VANTREL_FRAME_ONLY void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  VANTREL_FRAME_ONLY void MouseMove(TShiftState Shift, int X, int Y) override;
  VANTREL_FRAME_ONLY void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  VANTREL_OWN_FRAME void KeyDown(WORD& Key, TShiftState Shift) override;
  VANTREL_OWN_FRAME void KeyUp(WORD& Key, TShiftState Shift) override;
  VANTREL_OWN_FRAME void KeyPress(wchar_t& Key) override;
  VANTREL_OWN_FRAME void DoEnter() override;
  VANTREL_OWN_FRAME void DoExit() override;
  TControlActionLinkClass GetActionLinkClass() override;
  VANTREL_OWN_FRAME void ActionChange(TObject* Sender, bool CheckDefaults) override;
  // The control's scaling (bounds and font), then NotesFont's.
  VANTREL_OWN_FRAME void ChangeScale(int M, int D) override;

  // New virtual operations.
  VANTREL_OWN_FRAME virtual void RepeatTimerTick(TObject* Sender);
  VANTREL_LAST_ACT virtual void AfterDrawButton() { ProgramDoor({this}); }
  VANTREL_LAST_ACT virtual void PrepareGlyphBitmap(TBitmap* Bitmap) { ProgramDoor({this}); }
  VANTREL_LAST_ACT virtual void AdjustPicture(TGDIPPicture*& APicture) { ProgramDoor({this}); }

  // Invalidates, and an auto-sized button measures and paints itself at
  // once. False when a handler run by the paint freed the button: the
  // caller then returns touching nothing of it.
  VANTREL_OWN_FRAME bool UpdateAutoSize();
  // Paints at once with the size measured again (FDoAutoSize); false when a
  // handler run by the paint freed the button. Inside a run of setters it
  // only notes that the run's end measures.
  VANTREL_OWN_FRAME bool PaintMeasured();
  VANTREL_LAST_ACT void UpdateExclusive();
  void UpdateTracking();
  // Whether the linked action sets Down itself as it runs (its Checked or
  // its group follows the button's): a release, of the mouse or of a key,
  // then leaves Down to the click.
  bool ActionDrivesDown();
  // The parent's background painted into DC at this control's place.
  VANTREL_LAST_ACT void PaintParentBackground(HDC DC);
  // The fallback image list (the data-aware button's glyphs).
  TCustomImageList* FInternalImages = nullptr;
  int FImageIndex = -1;

 private:
  friend class TAdvGlowButtonActionLink;
  void MouseEnter();
  void MouseLeave();
  void WMLButtonUp(TMessage& Message);
  void DialogKey(TMessage& Message);
  void DialogChar(TMessage& Message);
  void ButtonPressed(TMessage& Message);
  // The down and group fields for the shared group logic.
  ButtonGroup::TMember GroupMember();
  void EnsureGlowTimer(int Interval);
  void FinishGlow();
  TPoint DropPoint();
  // Shows the drop-down menu and runs it until it closes.
  VANTREL_LAST_ACT void PopupDropDownMenu();
  // The face parameters of a painting or measuring pass as the button's
  // properties and state give them: the normal colours, the captions, the
  // image list and picture of the state (the down picture only
  // WithDownPicture), the layout and the drop-down part. The pass then
  // changes what it decides itself.
  TGlowFaceParams FaceParams(TCanvas* ACanvas, TFont* AFont, TBitmap* AGlyph, bool WithDownPicture);
  VANTREL_LAST_ACT void AppearanceChanged();
  VANTREL_OWN_FRAME void SetFirstPaintAndPaint();
  // The paint frame's work (Paint runs it as the button's own).
  VANTREL_FRAME_ONLY void PaintButton();

  bool FActive = false;
  bool FDown = false;
  bool FLeftDown = false;
  bool FMouseDown = false;
  TTimer* FTimer = nullptr;
  int FStepHover = 0;
  int FStepPush = 0;
  int FTimeInc = 20;
  TGlowState FGlowState = TGlowState::gsNone;
  TCustomImageList* FImages = nullptr;
  TAdvButtonState FState = TAdvButtonState::absUp;
  bool FMouseInControl = false;
  bool FHasMouse = false;
  bool FMouseEnter = false;
  bool FDownChecked = false;
  bool FInitialDown = false;
  bool FDragging = false;
  TAdvButtonStyle FStyle = TAdvButtonStyle::bsButton;
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  bool FTransparent = false;
  TButtonLayout FLayout = TButtonLayout::blGlyphLeft;
  bool FDropDownButton = false;
  bool FDropDownSplit = true;
  TDropDownDirection FDropDownDirection = TDropDownDirection::ddDown;
  TPopupMenu* FDropDownMenu = nullptr;
  TDropDownPosition FDropDownPosition = TDropDownPosition::dpRight;
  TOwned<TGlowButtonAppearance> FAppearance;
  TCustomImageList* FDisabledImages = nullptr;
  TCustomImageList* FHotImages = nullptr;
  TOwned<TGDIPPicture> FIPicture;
  TOwned<TGDIPPicture> FIDisabledPicture;
  TOwned<TGDIPPicture> FIHotPicture;
  TOwned<TGDIPPicture> FIDownPicture;
  bool FShowCaption = true;
  TAntiAlias FAntiAlias = TAntiAlias::aaClearType;
  int FModalResult = 0;
  bool FDefault = false;
  bool FCancel = false;
  bool FInButton = false;
  TBorderStyleKind FBorderStyle = TBorderStyleKind::bsSingle;
  TButtonPosition FButtonPosition = TButtonPosition::bpStandalone;
  TOwned<TAdvHintInfo> FOfficeHint;
  bool FCheckLinked = false;
  bool FGroupIndexLinked = false;
  TFocusType FFocusType = TFocusType::ftBorder;
  TShortCutHintWindow* FShortCutHint = nullptr;
  TShortCutHintPos FShortCutHintPos = TShortCutHintPos::shpTop;
  String FShortCutHintText;
  bool FShowDisabled = true;
  bool FDroppedDown = false;
  int FSpacing = 2;
  bool FAutoSize = false;
  bool FWordWrap = true;
  bool FDoAutoSize = false;
  bool FFirstPaint = true;
  int FMarginVert = 1;
  int FMarginHorz = 1;
  bool FRounded = true;
  String FWideCaption;
  StringTrimming FTrimming = StringTrimmingNone;
  TTimer* FRepeatTimer = nullptr;
  int FInitRepeatPause = 400;
  int FRepeatPause = 100;
  bool FRepeatClick = false;
  bool FPainting = false;
  TButtonSizeState FButtonSizeState = TButtonSizeState::bsLarge;
  TButtonSizeState FMaxButtonSizeState = TButtonSizeState::bsLarge;
  TButtonLayout FOldLayout = TButtonLayout::blGlyphLeft;
  TDropDownPosition FOldDropDownPosition = TDropDownPosition::dpRight;
  TButtonSizeState FMinButtonSizeState = TButtonSizeState::bsGlyph;
  TCustomForm* FParentForm = nullptr;
  bool FIsVista = false;
  TOwned<TStringList> FNotes;
  TOwned<TFont> FNotesFont;
  bool FGotButtonClick = false;
  bool FHasFocus = false;
  bool FStaticButton = false;
  TOwned<TChangeLink> FImageChangeLink;
  TOwned<TChangeLink> FDisabledImageChangeLink;
  TOwned<TChangeLink> FHotImageChangeLink;
  TImageListType FImageListType = TImageListType::ipActionList;
  TKelStyle FCompStyle = TKelStyle::tsCustom;
  bool FAlwaysShowAccel = false;
  bool FDrawSplitLineAlways = false;
  bool FDesignClicks = false;
  bool FUseAppearance = false;
  bool FHot = false;
  bool FIsOnRibbon = false;
  int FHelpContext = 0;
  String FHelpKeyword;
  THelpType FHelpType = THelpType::htKeyword;
};

class TAdvGlowButton : public TAdvCustomGlowButton {
  VANTREL_CLASS(TAdvGlowButton)
 public:
  using TAdvCustomGlowButton::TAdvCustomGlowButton;
};
