// The rich edit control (riched20): text with CR LF line ends, RTF and
// plain streams, the selection's attributes and the background colour.
#pragma once

#include "base/Lists.h"
#include "base/StdCtrls.h"

class TCustomRichEdit;

// TScrollStyle comes from StdCtrls.h (the memo has scroll bars too).

// The character attributes of the selection.
class TTextAttributes : public TPersistent {
  VANTREL_CLASS(TTextAttributes)
 public:
  explicit TTextAttributes(TCustomRichEdit* AOwner) : FOwner(AOwner) {}
  TColor Color();
  void SetColor(TColor Value);

 private:
  TCustomRichEdit* FOwner;
};

// The lines of a rich edit: the control's text split at its line ends.
// Streams carry RTF unless the control's PlainText is on.
class TRichEditStrings : public TStrings {
  VANTREL_CLASS(TRichEditStrings)
 public:
  explicit TRichEditStrings(TCustomRichEdit* AOwner) : FOwner(AOwner) {}
  VANTREL_OWN_FRAME void Insert(int Index, const String& S) override;
  VANTREL_OWN_FRAME void Delete(int Index) override;
  VANTREL_OWN_FRAME void Clear() override;
  VANTREL_OWN_FRAME void SetText(const String& Value) override;
  VANTREL_OWN_FRAME void LoadFromStream(TStream* Stream) override;
  VANTREL_OWN_FRAME void SaveToStream(TStream* Stream, TTextEncoding Encoding = TTextEncoding::teAnsi) override;

 protected:
  String Get(int Index) const override;
  int GetCount() const override;
  VANTREL_OWN_FRAME void Put(int Index, const String& S) override;

 private:
  TCustomRichEdit* FOwner;
};

class TCustomRichEdit : public TCustomEdit {
  VANTREL_CLASS(TCustomRichEdit)
 public:
  explicit TCustomRichEdit(TComponent* AOwner);

  TStrings* Lines() { return FLines; }
  VANTREL_LAST_ACT void SetLines(TStrings* Value) { FLines->Assign(Value); }
  // The whole text, lines joined by CR LF.
  String Text() override;
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  VANTREL_OWN_FRAME void SetScrollBars(TScrollStyle Value);
  TTextAttributes* SelAttributes() { return FSelAttributes; }
  int SelStart();
  VANTREL_OWN_FRAME void SetSelStart(int Value);
  int SelLength();
  VANTREL_OWN_FRAME void SetSelLength(int Value);
  // Empties the text; always reported through OnChange.
  VANTREL_OWN_FRAME void Clear();

  void Dispatch(TMessage& Message) override;

 protected:
  void Destroy() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void SaveWindowState() override;
  bool MultiLine() const override { return true; }

 private:
  friend class TRichEditStrings;
  friend class TTextAttributes;
  VANTREL_OWN_FRAME void StreamIn(const AnsiString& Data, UINT Format);
  VANTREL_OWN_FRAME AnsiString StreamOut(UINT Format);
  // The window's rich text in and out through its stream messages (the
  // window is there: nothing else runs).
  void WriteWindowStream(const AnsiString& Data, UINT Format);
  AnsiString ReadWindowStream(UINT Format);

  TOwned<TRichEditStrings> FLines;
  TOwned<TTextAttributes> FSelAttributes;
  bool FPlainText = false;
  bool FWordWrap = true;
  TScrollStyle FScrollBars = TScrollStyle::ssNone;
  bool FSettingText = false;
  AnsiString FSavedRtf;  // the content while the window is being made again
};

class TRichEdit : public TCustomRichEdit {
  VANTREL_CLASS(TRichEdit)
 public:
  using TCustomRichEdit::TCustomRichEdit;
};
