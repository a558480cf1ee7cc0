/*
 * Holds the four hint texts with their English defaults; each setter goes through Store, which
 * fires OnChange only for a differing value, while Assign copies all four silently.
 */
#include "ui/toolbar/ribbon/PagerHints.h"

TPagerHints::TPagerHints()
    : FMDIMaximizeBtnHint(L"Maximize"), FMDIMinimizeBtnHint(L"Minimize"), FMDICloseBtnHint(L"Close"),
      FHelpBtnHint(L"Help") {}

void TPagerHints::Assign(TPersistent* Source) {
  auto* h = dynamic_cast<TPagerHints*>(Source);
  if (!h) {
    // Any source that is not a TPagerHints goes to the base Assign.
    TPersistent::Assign(Source);
    return;
  }
  FMDICloseBtnHint = h->FMDICloseBtnHint;
  FMDIMinimizeBtnHint = h->FMDIMinimizeBtnHint;
  FMDIMaximizeBtnHint = h->FMDIMaximizeBtnHint;
  FHelpBtnHint = h->FHelpBtnHint;
}

void TPagerHints::Changed() {
  if (OnChange) OnChange.AsLastAct(this);
}

void TPagerHints::Store(String& Field, const String& Value) {
  if (Field == Value) return;
  Field = Value;
  Changed();
}
