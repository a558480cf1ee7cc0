/*
 * Copies one update file's description onto another and sums the list's file sizes in 64 bits,
 * either over all files or over those before the active one.
 */
#include "update/FileList.h"

void TFileDescription::Assign(TPersistent* Source) {
  // A source of any other class goes to the base Assign.
  auto* s = dynamic_cast<TFileDescription*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  FURL = s->FURL;
  FNewVersion = s->FNewVersion;
  FNewSize = s->FNewSize;
  FNewCheckSum = s->FNewCheckSum;
  FNewCustomVer = s->FNewCustomVer;
  FNewDate = s->FNewDate;
  FNewTime = s->FNewTime;
  FLocalVersion = s->FLocalVersion;
  FDescription = s->FDescription;
  FTargetDir = s->FTargetDir;
  FCompressed = s->FCompressed;
  FFileSize = s->FFileSize;
  FMandatory = s->FMandatory;
  FPreselect = s->FPreselect;
  FHidden = s->FHidden;
  FSelected = s->FSelected;
  FTargetDirSource = s->FTargetDirSource;
  FLocalVersionSource = s->FLocalVersionSource;
}

int64_t TFileList::TotalSize() const {
  int64_t total = 0;
  for (int i = 0; i < Count(); ++i) total += Items(i)->FileSize();
  return total;
}

int64_t TFileList::CompletedSize() const {
  int64_t total = 0;
  // Stops at FActiveItem or at Count, whichever comes first: sizes 100, 200 and 300 with
  // ActiveItem 2 give 300.
  for (int i = 0; i < Count() && i < FActiveItem; ++i) total += Items(i)->FileSize();
  return total;
}
