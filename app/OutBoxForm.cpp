/*
 * Keeps the out-box list. Each message the phone accepted becomes a row at the top, and its
 * sub-items hold the part count, number, contact name, body, status, delivered count, id, error
 * and the two counters. The dispatcher's status and report calls find a row by number and id. They
 * raise its send or delivery counter, then set the row's state image or image from that counter
 * against the part count. The two label pairs beside the text describe only the selected row, and
 * they change on selection, on news for that row and when that row is dropped.
 */
#include "app/OutBoxForm.h"

#include "app/ContactSearch.h"
#include "app/MainForm.h"
#include "app/SmsImages.h"
#include "base/DisplayText.h"
#include "ui/controls/menus/AdvMenus.h"

TfrmSMSOutBox* frmSMSOutBox = nullptr;

namespace {

String Sub(TListItem* Row, int Index) { return Row->SubItems()->Strings(Index); }

// A row's text where the row keeps it, for comparing.
const String& SubRef(TListItem* Row, int Index) { return Row->SubItems()->StringRef(Index); }

// The part count is parsed from the row's stored sms_parts_cnt text, so every image choice below
// compares the counters with the count the row was added with.
int PartsOf(TListItem* Row) { return PartCountOf(SubRef(Row, obPartsCnt)); }

// Status "0" is the failure mark that SetSMSStatus sets. A new row starts with an empty status, so
// it is not failed until a part reports "0".
bool Failed(TListItem* Row) { return SubRef(Row, obStatus) == L"0"; }

TLabel* PlaceLabel(TComponent* Owner, TWinControl* Parent, const wchar_t* Name, const wchar_t* Caption, int L, int T,
                   int W, TAlignment Alignment) {
  auto* l = new TLabel(Owner);
  l->SetName(Name);
  l->SetParent(Parent);
  // Auto size is off and the height is fixed at 13, so a long status or error caption keeps the
  // given width instead of growing the label over its neighbours.
  l->SetAutoSize(false);
  l->SetBounds(L, T, W, 13);
  l->SetAlignment(Alignment);
  l->SetCaption(Caption);
  l->Font()->SetColor(OutBoxCaptionColor);
  return l;
}

}  // namespace

// The first column, with an empty caption, carries the row's images. The ten named columns follow
// in the order AddSMS fills them and the ob indexes read them, and seven of those have zero width.
TfrmSMSOutBox::TfrmSMSOutBox(TComponent* AOwner)
    : TSmsBoxForm(AOwner,
                  {L"frmSMSOutBox", L"Vantrel Out Box", 373, 337, L"Out BOX", 0x00BF60, 0xF2FFF5, 0xEAFFF4, 100},
                  {{L"", 40, TAlignment::taLeftJustify, false},
                   {L"sms_parts_cnt", 32, TAlignment::taCenter, false},
                   {L"Number", 120, TAlignment::taRightJustify, false},
                   {L"Name", 120, TAlignment::taLeftJustify, true},
                   {L"body", 0, TAlignment::taLeftJustify, false},
                   {L"status", 0, TAlignment::taLeftJustify, false},
                   {L"delivered", 0, TAlignment::taLeftJustify, false},
                   {L"id", 0, TAlignment::taLeftJustify, false},
                   {L"error", 0, TAlignment::taLeftJustify, false},
                   {L"rpcnt", 0, TAlignment::taLeftJustify, false},
                   {L"stcnt", 0, TAlignment::taLeftJustify, false}}) {
  RepImgList = new TImageList(this);
  RepImgList->SetName(L"RepImgList");
  StatImgList = new TImageList(this);
  StatImgList->SetName(L"StatImgList");
  ListView1->SetFlatScrollBars(true);
  ListView1->SetItemHeight(18);
  // The small images carry the delivery state and the state images carry the sending state;
  // DrawPictures fills both lists.
  ListView1->SetSmallImages(RepImgList);
  ListView1->SetStateImages(StatImgList);
  ListView1->OnSelectItem = Bind(this, &TfrmSMSOutBox::ListView1SelectItem);

  lbStat = PlaceLabel(this, Panel2, L"lbStat", L"Status:", 40, 3, 70, TAlignment::taRightJustify);
  lbRep = PlaceLabel(this, Panel2, L"lbRep", L"Report:", 40, 18, 70, TAlignment::taRightJustify);
  lbStatus = PlaceLabel(this, Panel2, L"lbStatus", L"---", 114, 3, 140, TAlignment::taCenter);
  lbReport = PlaceLabel(this, Panel2, L"lbReport", L"---", 114, 18, 140, TAlignment::taCenter);

  miClear = AddClearItem();

  OnClose = Bind(this, &TfrmSMSOutBox::FormClose);
  EndLoading();
}

void TfrmSMSOutBox::DrawPictures() {
  FillDeliveryImages(RepImgList);
  FillSendStateImages(StatImgList);
  DrawOutBoxPicture(Image1->Picture());
}

void TfrmSMSOutBox::FormClose(TObject*, TCloseAction&) {
  // The position is saved here as well as by the store's destroy hook, so closing the box keeps
  // its place; without a store nothing is written.
  if (OvFormSR1) OvFormSR1->SavePos();
}

void TfrmSMSOutBox::Destroy() {
  // The global is cleared only while it still points here, so freeing an older box leaves a newer
  // one reachable.
  if (frmSMSOutBox == this) frmSMSOutBox = nullptr;
  TSmsBoxForm::Destroy();
}

TListItem* TfrmSMSOutBox::FindRow(const String& number, const String& id) {
  // Compared where the rows keep their texts: a datagram copies no row's
  // number or id, however full the box.
  if (!ListView1) return nullptr;
  TListItems* items = ListView1->Items();
  // Rows go in at the top (AddSMS selects index 0 after adding), so a scan from index 0 returns
  // the newest match when a number and id repeat.
  for (int i = 0; i < items->Count(); ++i) {
    TListItem* row = items->Item(i);
    if (SubRef(row, obNumber) == number && SubRef(row, obId) == id) return row;
  }
  return nullptr;
}

void TfrmSMSOutBox::AddSMS(const String& number, const String& body, const String& id, const String& sms_parts_cnt) {
  // The name is looked up only while both contact lists exist; otherwise the Name column stays
  // empty.
  String name = ContactNames && ContactNumbers ? ContactNameOf(*ContactNames, *ContactNumbers, number) : String();
  static_assert(obSubItemCount == 10, "the ten sub-items of a row, in order");
  const bool intact = InOneUpdate([&] {
    // Values are in sub-item order. Status starts empty rather than "0", so the row is not failed,
    // and delivered and both counters start at "0".
    TListItem* row = AddRow({sms_parts_cnt, number, name, body, L"", L"0", id, L"", L"0", L"0"});
    row->SetImageIndex(InitialDeliveryImage(PartCountOf(sms_parts_cnt)));
    row->SetStateIndex(0);
    KeepWithinLimit(row, L"Out-box");
    Memo1->SetText(SafeDisplayText(body, DisplayTextPanel));
    ListView1->SetItemIndex(0);
  });
  // When InOneUpdate reports false the labels are left untouched. Otherwise they are reset,
  // because the new selected row has no news yet.
  if (!intact) return;
  lbStatus->SetCaption(L"---");
  lbReport->SetCaption(L"---");
}

void TfrmSMSOutBox::SetSMSStatus(const String& number, const String& id, const String& stat, const String& error) {
  TListItem* row = FindRow(number, id);
  if (!row) return;
  // A failure records the error and the failed image but does not raise the send counter, so later
  // successes count only the parts that went out.
  if (stat == L"0") {
    SetRowText(row, obStatus, stat);
    SetRowText(row, obError, error);
    KeepWithinLimit(row, L"Out-box");
    row->SetStateIndex(FailedStateImage);
    // The labels are not refreshed here: the failure shows when the row is
    // next selected, or with its next status.
    return;
  }
  // For a three-part message: part 1 sent gives stcnt 1 and status "1". Part 2 failing sets status
  // "0". Part 3 sent gives stcnt 2, while status stays "0" and the failed image stays.
  int sent = CounterOf(Sub(row, obStCnt), 0) + 1;
  SetRowText(row, obStCnt, IntToStr(sent));
  // A message with a failed part stays failed: later parts that go out
  // are counted, but neither the failed image nor the error text goes.
  if (Failed(row)) {
    ShowSendStatus(row);
    return;
  }
  SetRowText(row, obStatus, IntToStr(sent));
  row->SetStateIndex(SentStateImage(sent, PartsOf(row)));
  ShowSendStatus(row);
}

void TfrmSMSOutBox::SetSMSReport(const String& number, const String& id) {
  TListItem* row = FindRow(number, id);
  if (!row) return;
  // Each report adds one and is stored both as the counter and as the delivered text; with two of
  // three parts reported, the image is chosen from 2 against 3.
  int delivered = CounterOf(Sub(row, obRpCnt), 0) + 1;
  SetRowText(row, obRpCnt, IntToStr(delivered));
  SetRowText(row, obDelivered, IntToStr(delivered));
  row->SetImageIndex(DeliveryImage(delivered, PartsOf(row)));
  ShowDeliveryReport(row);
}

// The labels describe the selected message only: news of another row, or
// the row that loses the selection, leave them as they are, so that a
// failure shown for the selected row never turns into "Status:" beside its
// error text.
void TfrmSMSOutBox::ShowSendStatus(TListItem* Row) {
  if (!Row->Selected()) return;
  // The colours are reset first, so the error colour left by a failed row does not carry over to a
  // healthy row when the selection moves.
  lbStatus->Font()->SetColor(OutBoxValueColor);
  lbStat->SetCaption(L"Status:");
  lbStat->Font()->SetColor(OutBoxCaptionColor);
  if (Failed(Row)) {
    lbStatus->SetCaption(SafeDisplayText(Sub(Row, obError), DisplaySingleLine));
    lbStat->SetCaption(L"SEND ERROR:");
    lbStatus->Font()->SetColor(OutBoxErrorColor);
    lbStat->Font()->SetColor(OutBoxErrorColor);
  } else {
    lbStatus->SetCaption(SendStatusWords(CounterOf(Sub(Row, obStCnt), 0), PartsOf(Row)));
  }
}

void TfrmSMSOutBox::ShowDeliveryReport(TListItem* Row) {
  if (!Row->Selected()) return;
  lbReport->Font()->SetColor(OutBoxValueColor);
  lbRep->SetCaption(L"Report:");
  lbReport->SetCaption(DeliveryWords(CounterOf(Sub(Row, obRpCnt), 0), PartsOf(Row)));
}

void TfrmSMSOutBox::ListView1SelectItem(TObject*, TListItem* Item, bool) {
  // A null item changes nothing here.
  if (!Item) return;
  Memo1->SetText(SafeDisplayText(Sub(Item, obBody), DisplayTextPanel));
  ShowSendStatus(Item);
  ShowDeliveryReport(Item);
}

void TfrmSMSOutBox::SelectedRowDropped() {
  // No row is selected now: the labels describe none.
  TSmsBoxForm::SelectedRowDropped();
  // After the base step, all four labels go back to their plain captions and the neutral colour,
  // including any error colour a failed row left.
  lbStat->SetCaption(L"Status:");
  lbRep->SetCaption(L"Report:");
  lbStatus->SetCaption(L"---");
  lbReport->SetCaption(L"---");
  for (TLabel* l : {lbStat, lbRep, lbStatus, lbReport}) l->Font()->SetColor(OutBoxCaptionColor);
}
