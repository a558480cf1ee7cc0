#include "ui/draw/HintInfo.h"

TAdvHintInfo::TAdvHintInfo() : FPicture(new TGDIPPicture), FNotes(new TStringList) {}

void TAdvHintInfo::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TAdvHintInfo*>(Source);
  if (!src || src == this) return;
  FTitle = src->FTitle;
  FShowHelp = src->FShowHelp;
  FWideTitle = src->FWideTitle;
  FWideNotes = src->FWideNotes;
  // The notes' and the picture's handlers may free the control that holds
  // this hint, the hint with it.
  TGDIPPicture* picture = src->FPicture;
  TLifeWatch life(LifeMarks());
  FNotes->Assign(src->FNotes);
  if (life.Gone()) return;
  FPicture->Assign(picture);
}

bool TAdvHintInfo::IsEmpty() const { return FTitle.empty() && FNotes->Text().empty(); }
