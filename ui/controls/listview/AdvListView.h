// The advanced list view: a report-mode list view whose cells can hold
// HTML-subset markup, links, progress bars and rich text, with cell
// addressing, cell selection and in-place editing, a header of its own
// drawing with a filter bar, sorting in several styles, column layouts kept
// in an INI file or the registry, printing and preview, a save file, CSV,
// XML, HTML and fixed-width exports, the clipboard, and an exchange with
// spreadsheet and word-processor programs by automation.
#pragma once

#include <memory>
#include <vector>

#include "base/ChangeOnce.h"
#include "base/ListView.h"
#include "base/ObjectRef.h"
#include "base/Printers.h"
#include "base/RichEdit.h"
#include "ui/draw/HtmlRender.h"

class TCustomImageList;
class TPictureContainer;
class THTMLPictureCache;
class TAdvListView;
class TStream;
struct TPrintRun;

VANTREL_EXCEPTION(EAdvListViewError, Exception)

enum class TVAlignment { vtaCenter, vtaTop, vtaBottom };
enum class TSortDirection { sdAscending, sdDescending };
enum class TSortIndicator { siLeft, siRight };
enum class TSortStyle {
  ssAutomatic, ssAlphabetic, ssNumeric, ssDate, ssAlphaNoCase, ssAlphaCase, ssShortDateEU, ssShortDateUS, ssCustom,
  ssFinancial, ssRaw, ssAnsiAlphaCase, ssAnsiAlphaNoCase
};
enum class TSizeStorage { stInifile, stRegistry };
enum class TPrintPosition { ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight, ppBottomCenter };
enum class TPrintBorders { pbNoborder, pbSingle, pbDouble, pbVertical, pbHorizontal };
enum class TFitToPage { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };

// The colours and value text of progress-bar cells.
class TProgressSettings : public TPersistent, public TChangeCount {
  VANTREL_CLASS(TProgressSettings)
 public:
  TProgressSettings();
  // Copies the colours and ShowValue, not ValueFormat; OnChange once.
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  // Tells OnChange (the end of a run).
  VANTREL_LAST_ACT void TellChange() { Changed(); }
  TColor ColorFrom() const { return FColorFrom; }
  VANTREL_LAST_ACT void SetColorFrom(TColor Value);
  TColor FontColorFrom() const { return FFontColorFrom; }
  VANTREL_LAST_ACT void SetFontColorFrom(TColor Value);
  TColor ColorTo() const { return FColorTo; }
  VANTREL_LAST_ACT void SetColorTo(TColor Value);
  TColor FontColorTo() const { return FFontColorTo; }
  VANTREL_LAST_ACT void SetFontColorTo(TColor Value);
  bool ShowValue() const { return FShowValue; }
  VANTREL_LAST_ACT void SetShowValue(bool Value);
  const String& ValueFormat() const { return FValueFormat; }
  VANTREL_LAST_ACT void SetValueFormat(const String& Value);
  TNotifyEvent OnChange;

 private:
  VANTREL_LAST_ACT void Changed();
  TColor FColorFrom = clSilver;
  TColor FFontColorFrom = clBlack;
  TColor FColorTo = clWhite;
  TColor FFontColorTo = clGray;
  bool FShowValue = true;
  String FValueFormat = L"%d%%";
};

// The detail line drawn under each item.
class TDetails : public TPersistent {
  VANTREL_CLASS(TDetails)
 public:
  explicit TDetails(TAdvListView* AOwner);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  int Column() const { return FColumn; }
  void SetColumn(int Value);
  TFont* Font() { return FFont; }
  VANTREL_LAST_ACT void SetFont(TFont* Value) { FFont->Assign(Value); }
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  int Indent() const { return FIndent; }
  void SetIndent(int Value);
  bool SplitLine() const { return FSplitLine; }
  void SetSplitLine(bool Value);

 protected:
  // Ends the font: it stays, holding nothing.
  void Destroy() override;

 private:
  void Changed();
  TAdvListView* FOwner;
  bool FVisible = false;
  int FColumn = 0;
  TOwned<TFont> FFont;
  int FHeight = 16;
  int FIndent = 0;
  bool FSplitLine = false;
};

// Where column widths are kept, and the stretching of the last column.
class TColumnSize : public TPersistent {
  VANTREL_CLASS(TColumnSize)
 public:
  explicit TColumnSize(TAdvListView* AOwner) : FOwner(AOwner) {}
  bool Save() const { return FSave; }
  void SetSave(bool Value) { FSave = Value; }
  const String& Key() const { return FKey; }
  void SetKey(const String& Value) { FKey = Value; }
  const String& Section() const { return FSection; }
  void SetSection(const String& Value) { FSection = Value; }
  bool Stretch() const { return FStretch; }
  // Outside loading, stretches the last column at once.
  void SetStretch(bool Value);
  TSizeStorage Storage() const { return FStorage; }
  void SetStorage(TSizeStorage Value) { FStorage = Value; }
  TPersistent* GetOwner() override;

 private:
  TAdvListView* FOwner;
  bool FSave = false;
  String FKey;
  String FSection;
  bool FStretch = false;
  TSizeStorage FStorage = TSizeStorage::stInifile;
};

// The shape of the HTML export.
class THTMLSettings : public TPersistent {
  VANTREL_CLASS(THTMLSettings)
 public:
  void Assign(TPersistent* Source) override;
  int BorderSize() const { return FBorderSize; }
  void SetBorderSize(int Value) { FBorderSize = Value; }
  int CellSpacing() const { return FCellSpacing; }
  void SetCellSpacing(int Value) { FCellSpacing = Value; }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  bool SaveColor() const { return FSaveColor; }
  void SetSaveColor(bool Value) { FSaveColor = Value; }
  bool SaveFonts() const { return FSaveFonts; }
  void SetSaveFonts(bool Value) { FSaveFonts = Value; }
  const String& HeaderFile() const { return FHeaderFile; }
  void SetHeaderFile(const String& Value) { FHeaderFile = Value; }
  const String& FooterFile() const { return FFooterFile; }
  void SetFooterFile(const String& Value) { FFooterFile = Value; }
  const String& PrefixTag() const { return FPrefixTag; }
  void SetPrefixTag(const String& Value) { FPrefixTag = Value; }
  const String& SuffixTag() const { return FSuffixTag; }
  void SetSuffixTag(const String& Value) { FSuffixTag = Value; }
  // Stored with the forms; the export does not use it.
  const String& TableStyle() const { return FTableStyle; }
  void SetTableStyle(const String& Value) { FTableStyle = Value; }

 private:
  int FBorderSize = 1;
  int FCellSpacing = 0;
  int FWidth = 100;
  bool FSaveColor = true;
  bool FSaveFonts = true;
  String FHeaderFile;
  String FFooterFile;
  String FPrefixTag;
  String FSuffixTag;
  String FTableStyle;
};

// The print layout. Sizes are in tenths of a millimetre.
class TPrintsettings : public TPersistent {
  VANTREL_CLASS(TPrintsettings)
 public:
  TPrintsettings();
    // Setting a font copies it.
  TFont* Font() { return FFont; }
  VANTREL_LAST_ACT void SetFont(TFont* Value) { FFont->Assign(Value); }
  TFont* HeaderFont() { return FHeaderFont; }
  VANTREL_LAST_ACT void SetHeaderFont(TFont* Value) { FHeaderFont->Assign(Value); }
  TFont* FooterFont() { return FFooterFont; }
  VANTREL_LAST_ACT void SetFooterFont(TFont* Value) { FFooterFont->Assign(Value); }
  TPrintPosition Time() const { return FTime; }
  void SetTime(TPrintPosition Value) { FTime = Value; }
  TPrintPosition Date() const { return FDate; }
  void SetDate(TPrintPosition Value) { FDate = Value; }
  const String& DateFormat() const { return FDateFormat; }
  void SetDateFormat(const String& Value) { FDateFormat = Value; }
  TPrintPosition PageNr() const { return FPageNr; }
  void SetPageNr(TPrintPosition Value) { FPageNr = Value; }
  const String& PagePrefix() const { return FPagePrefix; }
  void SetPagePrefix(const String& Value) { FPagePrefix = Value; }
  const String& PageSuffix() const { return FPageSuffix; }
  void SetPageSuffix(const String& Value) { FPageSuffix = Value; }
  // Stored only.
  const String& PageNumSep() const { return FPageNumSep; }
  void SetPageNumSep(const String& Value) { FPageNumSep = Value; }
  TPrintPosition Title() const { return FTitle; }
  void SetTitle(TPrintPosition Value) { FTitle = Value; }
  const String& TitleText() const { return FTitleText; }
  void SetTitleText(const String& Value) { FTitleText = Value; }
  TPrintBorders Borders() const { return FBorders; }
  void SetBorders(TPrintBorders Value) { FBorders = Value; }
  TPenStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TPenStyle Value) { FBorderStyle = Value; }
  bool Centered() const { return FCentered; }
  void SetCentered(bool Value) { FCentered = Value; }
  bool RepeatHeaders() const { return FRepeatHeaders; }
  void SetRepeatHeaders(bool Value) { FRepeatHeaders = Value; }
  int HeaderSize() const { return FHeaderSize; }
  void SetHeaderSize(int Value) { FHeaderSize = Value; }
  int FooterSize() const { return FFooterSize; }
  void SetFooterSize(int Value) { FFooterSize = Value; }
  int LeftSize() const { return FLeftSize; }
  void SetLeftSize(int Value) { FLeftSize = Value; }
  int RightSize() const { return FRightSize; }
  void SetRightSize(int Value) { FRightSize = Value; }
  int ColumnSpacing() const { return FColumnSpacing; }
  void SetColumnSpacing(int Value) { FColumnSpacing = Value; }
  // Stored only.
  int RowSpacing() const { return FRowSpacing; }
  void SetRowSpacing(int Value) { FRowSpacing = Value; }
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value) { FOrientation = Value; }
  int FixedWidth() const { return FFixedWidth; }
  void SetFixedWidth(int Value) { FFixedWidth = Value; }
  bool UseFixedWidth() const { return FUseFixedWidth; }
  void SetUseFixedWidth(bool Value) { FUseFixedWidth = Value; }
  int FixedHeight() const { return FFixedHeight; }
  void SetFixedHeight(int Value) { FFixedHeight = Value; }
  bool UseFixedHeight() const { return FUseFixedHeight; }
  void SetUseFixedHeight(bool Value) { FUseFixedHeight = Value; }
  TFitToPage FitToPage() const { return FFitToPage; }
  void SetFitToPage(TFitToPage Value) { FFitToPage = Value; }
  const String& JobName() const { return FJobName; }
  void SetJobName(const String& Value) { FJobName = Value; }

 protected:
  // Ends the fonts: they stay, holding nothing.
  void Destroy() override;

 private:
  TOwned<TFont> FFont;
  TOwned<TFont> FHeaderFont;
  TOwned<TFont> FFooterFont;
  TPrintPosition FTime = TPrintPosition::ppNone;
  TPrintPosition FDate = TPrintPosition::ppNone;
  String FDateFormat = L"dd/mm/yyyy";
  TPrintPosition FPageNr = TPrintPosition::ppNone;
  String FPagePrefix;
  String FPageSuffix;
  String FPageNumSep = L"/";
  TPrintPosition FTitle = TPrintPosition::ppNone;
  String FTitleText;
  TPrintBorders FBorders = TPrintBorders::pbNoborder;
  TPenStyle FBorderStyle = TPenStyle::psSolid;
  bool FCentered = false;
  bool FRepeatHeaders = false;
  int FHeaderSize = 0;
  int FFooterSize = 0;
  int FLeftSize = 0;
  int FRightSize = 0;
  int FColumnSpacing = 0;
  int FRowSpacing = 0;
  TPrinterOrientation FOrientation;
  int FFixedWidth = 0;
  bool FUseFixedWidth = false;
  int FFixedHeight = 0;
  bool FUseFixedHeight = false;
  TFitToPage FFitToPage = TFitToPage::fpNever;
  String FJobName;
};

// The hidden editor that turns rich-text cells into text and back.
class TAdvRichEdit : public TRichEdit {
  VANTREL_CLASS(TAdvRichEdit)
 public:
  using TRichEdit::TRichEdit;
  // The selection's character offset: 0, 40 twips down, 40 twips up.
  void SelNormal();
  void SelSubscript();
  void SelSuperscript();

 private:
  void SetOffset(int Twips);
};

using TAnchorEvent = TEvent<void(TObject* Sender, const String& Anchor)>;
using TCanEditCellEvent = TEvent<void(TObject* Sender, int iItem, int iSubItem, bool& Allow)>;
using TCheckboxClickEvent = TEvent<void(TObject* Sender, int iItem, bool State)>;
using TColumnEvent = TEvent<void(TObject* Sender, int Column)>;
using TStartColumnTrackEvent = TEvent<void(TObject* Sender, int Column, bool& Allow)>;
using TCustomCompareEvent =
    TEvent<void(TObject* Sender, int ACol, const String& str1, const String& str2, int& res)>;
using TDrawDetailPropEvent = TEvent<void(TObject* Sender, int ItemIndex, TOwnerDrawState AState,
                                                TBrush* ABrush, TFont* AFont, const String& ItemText)>;
using TAdvDrawItemEvent =
    TEvent<void(TObject* Sender, TCanvas* aCanvas, int itemindex, const TRect& Rect, TOwnerDrawState State)>;
using TDrawItemPropEvent = TEvent<void(TObject* Sender, int ItemIndex, int SubitemIndex,
                                              TOwnerDrawState AState, TBrush* ABrush, TFont* AFont,
                                              const String& ItemText)>;
using TItemEvent = TEvent<void(TObject* Sender, int iItem)>;
using TFitToPageEvent = TEvent<void(TObject* Sender, double& ScaleFactor, bool& Allow)>;
using TGetFormatEvent =
    TEvent<void(TObject* Sender, int ACol, TSortStyle& AStyle, String& aPrefix, String& aSuffix)>;
using TClickCellEvent = TEvent<void(TObject* Sender, int iItem, int iSubItem)>;
using TPrintNewPageEvent = TEvent<void(TObject* Sender, int ARow, bool& NewPage)>;
using TPrintPageEvent =
    TEvent<void(TObject* Sender, TCanvas* Canvas, int pagenr, int pagexsize, int pageysize)>;
using TPrintColumnWidthEvent = TEvent<void(TObject* Sender, int ACol, int& width)>;
using TRawCompareEvent = TEvent<void(TObject* Sender, int Col, int Row1, int Row2, int& res)>;
using TRearrangeEvent = TEvent<void(TObject* Sender, int SwapFrom, int SwapTo)>;
using TSaveValueEvent = TEvent<void(TObject* Sender, int iItem, int iSubItem, String& AValue)>;
using TSortStartEvent = TEvent<void(TObject* Sender, int Column, bool& Enable)>;
using TURLClickEvent = TEvent<void(TObject* Sender, int iItem, const String& URL, bool& Handled)>;

class TAdvListView : public TCustomListView {
  VANTREL_CLASS(TAdvListView)
 public:
  explicit TAdvListView(TComponent* AOwner);

  // --- Cells: column c (0 the caption, c >= 1 sub-item c - 1), row r (-1
  // the column captions).
  String GetTextAtColRow(int c, int r);
  VANTREL_LAST_ACT void SetTextAtColRow(int c, int r, const String& s);
  bool GetIndexAtPoint(int x, int y, int& iItem, int& iSubItem);
  String GetTextAtPoint(int x, int y);
  TRect GetItemRect(int iItem, int iSubItem);
  VANTREL_LAST_ACT void ItemToRich(int itemindex, int subitemindex, TCustomRichEdit* RichEditor);
  VANTREL_OWN_FRAME void RichToItem(int itemindex, int subitemindex, TCustomRichEdit* RichEditor);
  // Nested; the list and its header redraw at the last EndUpdate.
  void BeginUpdate();
  VANTREL_OWN_FRAME void EndUpdate();
  // Removes every item and every column.
  VANTREL_LAST_ACT void Clear() override;
  // r rows of c + 1 empty cells under c columns with empty captions.
  VANTREL_OWN_FRAME void ClearInit(int r, int c);
  VANTREL_OWN_FRAME void HilightInList(const String& HiText, bool DoCase);
  VANTREL_LAST_ACT void HilightInItem(int ItemIndex, const String& HiText, bool DoCase);
  VANTREL_OWN_FRAME void UnHilightInList();
  VANTREL_LAST_ACT void UnHilightInItem(int ItemIndex);
  VANTREL_OWN_FRAME void MarkInList(const String& HiText, bool DoCase);
  VANTREL_LAST_ACT void MarkInItem(int ItemIndex, const String& HiText, bool DoCase);
  VANTREL_OWN_FRAME void UnMarkInList();
  VANTREL_LAST_ACT void UnMarkInItem(int ItemIndex);
  // The common controls' file version (major in the high word), -1 when the
  // file has none: read at the first question, once per process, as the
  // file does not change while the program runs.
  int ComCtrlVersion() const;
  int ColumnIndex() const { return FColumnIndex; }
  VANTREL_OWN_FRAME void SetColumnIndex(int Value);
  int VisibleItems();

  // --- Settings.
  bool AllowSelection() const { return FAllowSelection; }
  void SetAllowSelection(bool Value) { FAllowSelection = Value; }
  bool AutoHint() const { return FAutoHint; }
  void SetAutoHint(bool Value) { FAutoHint = Value; }
  TBitmap* CheckTrueGlyph() { return FCheckTrueGlyph; }
  VANTREL_LAST_ACT void SetCheckTrueGlyph(TBitmap* Value) { FCheckTrueGlyph->Assign(Value); }
  TBitmap* CheckFalseGlyph() { return FCheckFalseGlyph; }
  VANTREL_LAST_ACT void SetCheckFalseGlyph(TBitmap* Value) { FCheckFalseGlyph->Assign(Value); }
  bool ClipboardEnable() const { return FClipboardEnable; }
  void SetClipboardEnable(bool Value) { FClipboardEnable = Value; }
  TColumnSize* ColumnSize() { return FColumnSize; }
  TDetails* DetailView() { return FDetailView; }
  bool FilterBar() const { return FFilterBar; }
  VANTREL_OWN_FRAME void SetFilterBar(bool Value);
  int FilterTimeOut() const { return FFilterTimeOut; }
  void SetFilterTimeOut(int Value);
  TColor HeaderColor() const { return FHeaderColor; }
  void SetHeaderColor(TColor Value);
  bool HeaderDragDrop() const { return FHeaderDragDrop; }
  void SetHeaderDragDrop(bool Value);
  bool HeaderFlatStyle() const { return FHeaderFlatStyle; }
  void SetHeaderFlatStyle(bool Value);
  TFont* HeaderFont() { return FHeaderFont; }
  VANTREL_LAST_ACT void SetHeaderFont(TFont* Value) { FHeaderFont->Assign(Value); }
  int HeaderHeight() const { return FHeaderHeight; }
  VANTREL_OWN_FRAME void SetHeaderHeight(int Value);
  bool HeaderHotTrack() const { return FHeaderHotTrack; }
  void SetHeaderHotTrack(bool Value);
  TCustomImageList* HeaderImages() const { return FHeaderImages; }
  void SetHeaderImages(TCustomImageList* Value);
  bool HeaderOwnerDraw() const { return FHeaderOwnerDraw; }
  VANTREL_OWN_FRAME void SetHeaderOwnerDraw(bool Value);
  bool HintLargeText() const { return FHintLargeText; }
  void SetHintLargeText(bool Value) { FHintLargeText = Value; }
  int HoverTime() const { return FHoverTime; }
  void SetHoverTime(int Value);
  bool HTMLHint() const { return FHTMLHint; }
  void SetHTMLHint(bool Value) { FHTMLHint = Value; }
  THTMLSettings* HTMLSettings() { return FHTMLSettings; }
  int ItemHeight() const { return FItemHeight; }
  VANTREL_OWN_FRAME void SetItemHeight(int Value);
  bool LoadHeader() const { return FLoadHeader; }
  void SetLoadHeader(bool Value) { FLoadHeader = Value; }
  bool SaveHeader() const { return FSaveHeader; }
  void SetSaveHeader(bool Value) { FSaveHeader = Value; }
  TPictureContainer* PictureContainer() const { return FPictureContainer; }
  void SetPictureContainer(TPictureContainer* Value);
  TPrintsettings* PrintSettings() { return FPrintSettings; }
  TProgressSettings* ProgressSettings() { return FProgressSettings; }
  bool ReArrangeItems() const { return FReArrangeItems; }
  void SetReArrangeItems(bool Value) { FReArrangeItems = Value; }
  bool ScrollHint() const { return FScrollHint; }
  void SetScrollHint(bool Value) { FScrollHint = Value; }
  TColor SelectionColor() const { return FSelectionColor; }
  void SetSelectionColor(TColor Value);
  bool SelectionRTFKeep() const { return FSelectionRTFKeep; }
  void SetSelectionRTFKeep(bool Value);
  TColor SelectionTextColor() const { return FSelectionTextColor; }
  void SetSelectionTextColor(TColor Value);
  bool SizeWithForm() const { return FSizeWithForm; }
  void SetSizeWithForm(bool Value) { FSizeWithForm = Value; }
  bool StretchColumn() const { return FStretchColumn; }
  void SetStretchColumn(bool Value);
  bool SubImages() const { return FSubImages; }
  void SetSubImages(bool Value);
  bool SubItemEdit() const { return FSubItemEdit; }
  VANTREL_OWN_FRAME void SetSubItemEdit(bool Value);
  bool SubItemSelect() const { return FSubItemSelect; }
  void SetSubItemSelect(bool Value) { FSubItemSelect = Value; }
  TColor URLColor() const { return FURLColor; }
  void SetURLColor(TColor Value);
  bool URLFull() const { return FURLFull; }
  void SetURLFull(bool Value);
  bool URLShow() const { return FURLShow; }
  void SetURLShow(bool Value);
  TVAlignment VAlignment() const { return FVAlignment; }
  void SetVAlignment(TVAlignment Value);
  TBitmap* Wallpaper() { return FWallpaper; }
  VANTREL_OWN_FRAME void SetWallpaper(TBitmap* Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // "1.7.4.1"; assigning has no effect.
  String Version();
  void SetVersion(const String&) {}
  int VersionNr() { return GetVersionNr(); }
  String VersionString() { return GetVersionString(); }
  wchar_t Delimiter() const { return FDelimiter; }
  void SetDelimiter(wchar_t Value) { FDelimiter = Value; }

  // --- Drawing (owner-drawn lists).
  VANTREL_OWN_FRAME virtual void DrawListItem(int Index, const TRect& Rect, TOwnerDrawState State);
  VANTREL_OWN_FRAME void DrawRichCell(int Index, int SubItemIndex, const TRect& Rect, TCanvas* Canvas);

  // --- Input.
  VANTREL_OWN_FRAME int RefreshFocusedItem();
  void SetHeaderItemFormat(int Column);
  void ApplyColumnAlignment(int Column);
  // The format of a header item that draws its own text: a string in its
  // column's alignment.
  int HeaderTextFormat(int Column);
  VANTREL_OWN_FRAME void HeaderFontChanged();

  // --- In-place editing and filter bar.
  VANTREL_OWN_FRAME void StartEdit(int Item, int SubItem);
  void SetEditText(const String& AValue);
  VANTREL_OWN_FRAME void ShowFilter(bool onoff);
  void EditFilter(int index);
  String GetFilter(int index, int filtertype);
  void SetFilter(int index, int filtertype, int ivalue, const String& sValue);

  // --- Printing and preview.
  VANTREL_OWN_FRAME void Print();
  VANTREL_OWN_FRAME void Preview(TCanvas* Canvas, const TRect& DisplayRect);
  int GetPrintColWidth(int Acol) const;
  int GetPrintColOffset(int Acol) const;
  int PrintColWidth(int Acol) const { return GetPrintColWidth(Acol); }
  int PrintColOffset(int Acol) const { return GetPrintColOffset(Acol); }
  int PrintPageWidth() const { return FPrintPageWidth; }
  int PrintColStart() const { return FPrintColStart; }
  int PrintColEnd() const { return FPrintColEnd; }
  // The page header or footer text at one position for a page (from 0).
  String PageText(TPrintPosition Position, int Page);

  // --- Header and columns.
  void StretchRightColumn();
  VANTREL_OWN_FRAME void AutoSizeColumn(int i);
  VANTREL_OWN_FRAME void AutoSizeColumns();
  void LoadColumnSizes();
  void SaveColumnSizes();
  int IndexOfColumn(int DisplIndex);
  void SwapColumns(int aIdx1, int aIdx2);
  void MoveColumn(int aIdx1, int aIdx2);
  VANTREL_OWN_FRAME void SetHeaderSize(int AValue);
  void RepaintHeader();
  VANTREL_OWN_FRAME void ReOrganize();
  // Run from the list's message handling.
  VANTREL_FRAME_ONLY void DrawHeaderItem(const DRAWITEMSTRUCT& DrawItemStruct);
  int ColumnImages(int Column);
  VANTREL_OWN_FRAME void SetColumnImages(int Column, int AValue);

  // --- Files.
  VANTREL_OWN_FRAME void SaveToFile(const String& filename, bool SaveWithHTML = true, bool Unicode = false);
  VANTREL_OWN_FRAME void LoadFromFile(const String& filename);
  VANTREL_OWN_FRAME void SaveToStream(TStream* stream, bool SaveWithHTML = true);
  VANTREL_OWN_FRAME void LoadFromStream(TStream* stream);
  VANTREL_OWN_FRAME void SaveToCSV(const String& filename, bool SaveWithHTML = true, bool Unicode = false);
  VANTREL_OWN_FRAME void LoadFromCSV(const String& filename);
  VANTREL_OWN_FRAME void InsertFromCSV(const String& filename);
  VANTREL_OWN_FRAME void SaveToXML(const String& FileName, const String& ListDescr, const String& RecordDescr, TStrings* FieldDescr,
                 bool SaveWithHTML = true, bool Unicode = false);
  VANTREL_OWN_FRAME void SaveToHTML(const String& filename, bool SaveWithHTML = true, bool Unicode = false);
  VANTREL_OWN_FRAME void SaveToAscii(const String& filename, bool SaveWithHTML = true);
  VANTREL_OWN_FRAME void LoadFromXLS(const String& Filename);
  VANTREL_OWN_FRAME void SaveToXLS(const String& Filename, bool SaveWithHTML = true);
  VANTREL_OWN_FRAME void SaveToDOC(const String& Filename, bool SaveWithHTML = true);

  // --- Cell settings, clipboard and item operations.
  int Progress(int Item, int Column);
  VANTREL_LAST_ACT void SetProgress(int Item, int Column, int Value);
  int SubItemImages(int Item, int SubItem);
  void SetSubItemImages(int Item, int SubItem, int Value);
  int ItemIndents(int Item, int SubItem);
  void SetItemIndents(int Item, int SubItem, int Value);
  TAdvRichEdit* RichEdit();
  void CopyToClipBoard();
  void CopySelectionToClipboard();
  VANTREL_LAST_ACT void CutToClipboard();
  VANTREL_OWN_FRAME void CutSelectionToClipboard();
  VANTREL_OWN_FRAME void PasteFromClipboard();
  VANTREL_OWN_FRAME void SelectItem(int aIdx);
  VANTREL_OWN_FRAME void SwapItems(int aIdx1, int aIdx2);
  VANTREL_OWN_FRAME void MoveItem(int aIdx1, int aIdx2);
  VANTREL_OWN_FRAME void TestFill(int ColCount, int RowCount);
  // The hint for the cell at a client point: empty when none shows; Pos gets
  // the hint's screen position.
  VANTREL_OWN_FRAME String BuildCellHint(const TPoint& P, TPoint& Pos);
  // The hint beside the thumb while it is dragged (ScrollHint).
  bool ScrollHintShowing() const;
  String ScrollHintText() const;
  HWND ScrollHintWindow() const { return FScrollHintWnd; }

  // --- Sorting.
  VANTREL_OWN_FRAME void Sort();
  int SortColumn() const { return FSortColumn; }
  VANTREL_OWN_FRAME void SetSortColumn(int Value);
  TSortDirection SortDirection() const { return FSortDirection; }
  void SetSortDirection(TSortDirection Value);
  bool SortShow() const { return FSortShow; }
  VANTREL_OWN_FRAME void SetSortShow(bool Value);
  TSortIndicator SortIndicator() const { return FSortIndicator; }
  void SetSortIndicator(TSortIndicator Value) { FSortIndicator = Value; }
  TBitmap* SortUpGlyph() { return FSortUpGlyph; }
  VANTREL_LAST_ACT void SetSortUpGlyph(TBitmap* Value) { FSortUpGlyph->Assign(Value); }
  TBitmap* SortDownGlyph() { return FSortDownGlyph; }
  VANTREL_LAST_ACT void SetSortDownGlyph(TBitmap* Value) { FSortDownGlyph->Assign(Value); }
  VANTREL_LAST_ACT void GetFormat(int ACol, TSortStyle& AStyle, String& aPrefix, String& aSuffix);
  VANTREL_LAST_ACT void CustCompare(int ACol, const String& str1, const String& str2, int& res);
  VANTREL_LAST_ACT void RawCompare(int Col, int Row1, int Row2, int& res);
  // The comparison of two rows by the sort settings; sign as for sorting.
  VANTREL_OWN_FRAME int SortCompare(TListItem* Item1, TListItem* Item2);

  // --- Events.
  TAnchorEvent OnAnchorClick;
  TAnchorEvent OnAnchorEnter;
  TAnchorEvent OnAnchorExit;
  TCanEditCellEvent OnCanEditCell;
  TCheckboxClickEvent OnCheckboxClick;
  TColumnEvent OnColumnRClick;
  TColumnEvent OnColumnSized;
  TCustomCompareEvent OnCustomCompare;
  TDrawDetailPropEvent OnDrawDetailProp;
  TAdvDrawItemEvent OnDrawItem;
  TDrawItemPropEvent OnDrawItemProp;
  TColumnEvent OnEndColumnTrack;
  TStartColumnTrackEvent OnStartColumnTrack;
  TItemEvent OnFilterBtnClick;
  TItemEvent OnFilterChange;
  TFitToPageEvent OnFitToPage;
  TGetFormatEvent OnGetFormat;
  TClickCellEvent OnLeftClickCell;
  TClickCellEvent OnRightClickCell;
  TPrintNewPageEvent OnPrintNewPage;
  TPrintPageEvent OnPrintPage;
  TPrintColumnWidthEvent OnPrintSetColumnWidth;
  TRawCompareEvent OnRawCompare;
  TRearrangeEvent OnRearrange;
  TSaveValueEvent OnSaveValue;
  TSortStartEvent OnSortStart;
  TColumnEvent OnSortDone;
  TURLClickEvent OnURLClick;

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  VANTREL_FRAME_ONLY void Loaded() override;

 protected:
  void Destroy() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  VANTREL_OWN_FRAME void CreateWnd() override;
  void DestroyWnd() override;
  void CNNotify(TMessage& Message) override;
  void CNDrawItem(TMessage& Message) override;
  void CNMeasureItem(TMessage& Message) override;
  VANTREL_OWN_FRAME void ColClick(TListColumn* Column) override;
  VANTREL_FRAME_ONLY void MouseMove(TShiftState Shift, int X, int Y) override;

  VANTREL_LAST_ACT virtual void ItemSelected(int Index) { ProgramDoor({this}); }
  VANTREL_OWN_FRAME virtual void DoLeftClickCell(int iItem, int iSubItem);
  VANTREL_OWN_FRAME virtual void DoRightClickCell(int iItem, int iSubItem);
  VANTREL_OWN_FRAME virtual void DoDrawItemProp(int ItemIndex, int SubItemIndex, TOwnerDrawState AState, TBrush* ABrush,
                                                TFont* AFont, const String& ItemText);
  VANTREL_OWN_FRAME virtual void DoSaveValue(int iItem, int iSubItem, String& AValue);
  virtual int GetVersionNr();
  virtual String GetVersionString();

 private:
  friend class TColumnSize;
  friend class TDetails;
  // Helpers shared by the parts of the list view.
  std::vector<int> OrderArray();
  int ColumnWidthAt(int Column);
  TAlignment ColumnAlignment(int Column);
  String CellText(TListItem* Item, int Column);
  String PlainCell(const String& Text);
  String Export(const String& Text, bool SaveWithHTML);
  // Markup of a cell laid out in R with the list's images, wrapping, link
  // colour and pictures.
  THtmlRenderParams CellHtml(TCanvas* Canvas, const String& Html, const TRect& R);
  bool ReallyLoading() const;
  // False when a handler of the resizes freed the list view.
  VANTREL_OWN_FRAME bool NudgeHeight();
  VANTREL_OWN_FRAME void ApplyWallpaper();
  void HeaderNotify(TMessage& Message);
  // Writes the header items' formats for HeaderOwnerDraw (Value).
  VANTREL_OWN_FRAME void WriteHeaderOwnerDraw(bool Value);
  void ListTimer();
  void HandleKeyDown(TMessage& Message);
  void HandleLButtonDown(TMessage& Message);
  void HandleLButtonUp(TMessage& Message);
  void HandleVScroll(TMessage& Message);
  // A click (a press let go without a drag) at (X, Y), from the list's
  // click notification: the platform's list follows a press in a loop of
  // its own and keeps the release of a plain click to itself, so that the
  // control never sees that button-up. Ends a row drag that never began,
  // then follows an anchor or a link under the point. A press the list
  // swallows (no selection) never reaches the platform, which then tells
  // no click: its release, on the pressed cell, is the click. Row is the
  // row that was clicked: a link is followed only while that row is still
  // the one under the point (the click's handlers may have taken it out).
  VANTREL_FRAME_ONLY void ClickAt(int X, int Y, const TObjectRef<TListItem>& Row);
  // Whether the platform has reported that the pressed row is dragged:
  // only then does the drag show its cursor, scroll at the edges and drop.
  bool RowDragged() const { return FRowPressed && FRowDragBegun; }
  // Where a row or a column stands now, -1 once it went: code that goes on
  // after a handler finds its row or column again by what it is.
  int RowIndex(const TObjectRef<TListItem>& Row, int Hint = -1);
  int ColumnIndex(const TObjectRef<TListColumn>& Column);
  // Ends a row drag, begun or not, and gives the pointer its own cursor
  // back.
  VANTREL_OWN_FRAME void EndRowDrag();
  // Whether cells are drawn as HTML (owner-drawn rows of the report view):
  // only there do anchors show, and only there are they followed.
  bool CellsDrawnAsHtml();
  bool AnchorAt(int X, int Y, int Item, int Column, String& Href, String& Title);
  // Opens a web or mail link through the shell; any other target is not
  // handed to it. Touches no list: a link handler may have freed it.
  static void OpenLink(const String& Target, bool AppParent);
  // The list's click and right-click notifications: the base's click
  // event, the cell events, then the click's links.
  void ClickNotify(TMessage& Message);
  void BeginLabelEdit(TMessage& Message);
  void EndLabelEdit(TMessage& Message);
  VANTREL_OWN_FRAME void ReadCSV(const String& filename, bool Insert);
  // The saves' and exports' OnSaveValue for a save that began with the
  // rows at Changes (TListItems::Changes), and the check after any of its
  // handlers: a handler that put rows in or took rows out ends the save
  // with EListError.
  VANTREL_FRAME_ONLY void SaveValue(int Row, int Column, String& Value, uint64_t Changes);
  void KeepRows(uint64_t Changes);
  // A cell of DrawListItem's row, run as the list's own.
  VANTREL_FRAME_ONLY void DrawCell(int Index, int k, const std::vector<int>& Order, TRect ItemRect,
                                   int ContentBottom, TOwnerDrawState State);
  VANTREL_OWN_FRAME void DrawDetail(int Index, TRect& ItemRect, const std::vector<int>& Order, TOwnerDrawState State);
  // The print's layout and its steps run as the list's own (Print, Preview).
  VANTREL_FRAME_ONLY void PrintLayout(TCanvas* Canvas, bool IsPreview);
  VANTREL_FRAME_ONLY TSize MeasurePrintCell(TPrintRun& Run, int Row, int Column);
  VANTREL_OWN_FRAME void PrintCellStyle(TPrintRun& Run, int Row, int Column, const String& Text, TFont& Font,
                                        TBrush& Brush);
  VANTREL_FRAME_ONLY int PrintRowHeight(TPrintRun& Run, int Row);
  VANTREL_FRAME_ONLY int PrintRowAt(TPrintRun& Run, int Row, int Y);
  void PrintBandLines(TPrintRun& Run, int Y);
  void PrintPageTexts(TPrintRun& Run, int Page);
  // The work of PasteFromClipboard and MoveItem, run as the list's own.
  // MoveRow answers the row put in the moved row's place, empty when the
  // move ended before it took that place.
  VANTREL_FRAME_ONLY void PasteText();
  VANTREL_FRAME_ONLY TObjectRef<TListItem> MoveRow(int aIdx1, int aIdx2);
  VANTREL_OWN_FRAME void SortOnColumn(int a);
  // SortCompare's work, run as the list's own.
  VANTREL_FRAME_ONLY int CompareRows(TListItem* Item1, TListItem* Item2);
  // OnSortStart, and unless it refuses: the sort, the columns' alignment
  // and OnSortDone.
  VANTREL_OWN_FRAME void SortWithEvents(int Column);
  VANTREL_OWN_FRAME void ShowSortIndicator(int a);
  VANTREL_OWN_FRAME void ClearSortIndicator(int a);
  void CopyText(bool SelectionOnly);
  VANTREL_OWN_FRAME String RichPlainText(int Item, int SubItem);

  TOwned<TControlCanvas> FDrawCanvas;
  TOwned<TFont> FOldfont;
  int FColumnIndex = 0;
  int FItemIndex = 0;
  String FItemCaption;
  // The row whose cell the open editor edits, from the edit's beginning to
  // its end: it is written only while the list still holds it.
  TObjectRef<TListItem> FEditRow;
  bool FEditBusy = false;
  bool FBlockSelection = false;
  bool FAllowSelection = true;
  // A press that may begin a row drag came, until the release or the
  // pointer leaves.
  bool FRowPressed = false;
  // The platform's list reported that the pressed row is being dragged,
  // and which row that is.
  bool FRowDragBegun = false;
  TObjectRef<TListItem> FDraggedRow;
  // The cell (row, column) of a press the list swallowed, whose release is
  // still to come; no row when there is none.
  TObjectRef<TListItem> FSwallowedRow;
  int FSwallowedColumn = -1;
  bool FInAnchor = false;
  String FLastAnchor;
  TPoint FLastHintPos{-1, -1};
  int FUpdateCount = 0;
  int FListTimerID = -1;
  int FVAlign;
  TAdvRichEdit* FRichEdit = nullptr;
  int MaxWidths[256] = {};
  int Indents[257] = {};
  TRect PrevRect;
  TOwned<TPrintsettings> FPrintSettings;
  TOwned<THTMLSettings> FHTMLSettings;
  TOwned<TDetails> FDetailView;
  TOwned<THTMLPictureCache> FPictureCache;
  TOwned<TProgressSettings> FProgressSettings;
  TOwned<TBitmap> FWallpaper;
  TOwned<TColumnSize> FColumnSize;
  TOwned<TBitmap> FSortUpGlyph;
  TOwned<TBitmap> FSortDownGlyph;
  TOwned<TBitmap> FCheckTrueGlyph;
  TOwned<TBitmap> FCheckFalseGlyph;
  TOwned<TFont> FHeaderFont;
  TOwned<TFont> FHeaderSizeFont;
  TCursor FOldCursor = crDefault;
  bool FHeaderTracking = false;
  // The header item whose tracked width the header is about to give, after
  // the end of a track whose column a handler took out: the width would go
  // to the column that took its place, so the change is refused (-1: none).
  int FRefusedWidthItem = -1;
  bool FHeaderUpdating = false;
  double FDPIScale = 1.0;
  bool FAutoHint = false;
  bool FClipboardEnable = false;
  bool FFilterBar = false;
  int FFilterTimeOut = 500;
  TColor FHeaderColor = clNone;
  bool FHeaderDragDrop = false;
  bool FHeaderFlatStyle = false;
  int FHeaderHeight = 13;
  bool FHeaderHotTrack = false;
  TCustomImageList* FHeaderImages = nullptr;
  bool FHeaderOwnerDraw = false;
  bool FHintLargeText = false;
  int FHoverTime = -1;
  bool FHTMLHint = false;
  int FItemHeight = 13;
  bool FLoadHeader = false;
  bool FSaveHeader = false;
  TPictureContainer* FPictureContainer = nullptr;
  bool FReArrangeItems = false;
  bool FScrollHint = false;
  TColor FSelectionColor = clHighlight;
  bool FSelectionRTFKeep = false;
  TColor FSelectionTextColor = clHighlightText;
  bool FSizeWithForm = false;
  bool FStretchColumn = false;
  bool FSubImages = false;
  bool FSubItemEdit = false;
  bool FSubItemSelect = false;
  TColor FURLColor = clBlue;
  bool FURLFull = false;
  bool FURLShow = false;
  TVAlignment FVAlignment = TVAlignment::vtaCenter;
  bool FWordWrap = false;
  wchar_t FDelimiter = 0;
  int FSortColumn = -2;
  int FLastSortColumn = -1;
  TSortDirection FSortDirection = TSortDirection::sdAscending;
  bool FSortShow = false;
  TSortIndicator FSortIndicator = TSortIndicator::siLeft;
  int FPrintPageWidth = 0;
  int FPrintColStart = 0;
  int FPrintColEnd = 0;
  HWND FScrollHintWnd = nullptr;
  String FScrollHintText;
  // The layouts of the cells' markup, kept from paint to paint: enough for
  // the cells of a screenful, each measured and drawn.
  THtmlLayoutCache FHtmlCache{512};
};
