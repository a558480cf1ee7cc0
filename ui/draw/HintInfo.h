// TAdvHintInfo: the content of an Office-style hint (title, notes, picture
// and a help flag) that buttons, panels and toolbars hand to their hint
// window.
#pragma once

#include "base/Lists.h"
#include "ui/draw/GdipPicture.h"

class TAdvHintInfo : public TPersistent {
  VANTREL_CLASS(TAdvHintInfo)
 public:
  TAdvHintInfo();
  // Only from another TAdvHintInfo; anything else changes nothing.
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  // No title and no notes text (the picture does not count).
  bool IsEmpty() const;

  TGDIPPicture* Picture() const { return FPicture; }
  VANTREL_LAST_ACT void SetPicture(TGDIPPicture* Value) { FPicture->Assign(Value); }
  TStringList* Notes() const { return FNotes; }
  VANTREL_LAST_ACT void SetNotes(TStrings* Value) { FNotes->Assign(Value); }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  bool ShowHelp() const { return FShowHelp; }
  void SetShowHelp(bool Value) { FShowHelp = Value; }
  const String& WideTitle() const { return FWideTitle; }
  void SetWideTitle(const String& Value) { FWideTitle = Value; }
  const String& WideNotes() const { return FWideNotes; }
  void SetWideNotes(const String& Value) { FWideNotes = Value; }
  // Tells a TLifeWatch that the hint ended: the handlers of its notes' and
  // picture's notices may free the control that holds it.
  TLifeMarks& LifeMarks() { return FLife; }

 private:
  TOwned<TGDIPPicture> FPicture;
  bool FShowHelp = false;
  TOwned<TStringList> FNotes;
  String FTitle;
  String FWideTitle;
  String FWideNotes;
  TLifeMarks FLife{this};
};
