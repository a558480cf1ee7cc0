// TPicture: holds one graphic of any class (bitmap, icon, or a picture
// class of the drawing layer) and tells its owner when it changes.
#pragma once

#include "base/Graphics.h"

class TPicture : public TPersistent {
  VANTREL_CLASS(TPicture)
 public:
  TPicture() = default;
  ~TPicture() override;

  TGraphic* Graphic() const { return FGraphic; }
  // Holds a copy of Value (nullptr empties the picture). A class that cannot
  // copy itself raises EInvalidGraphic.
  VANTREL_LAST_ACT void SetGraphic(TGraphic* Value);
  // The graphic as a bitmap or icon; a picture holding another class gets
  // an empty one of that class in its place, and tells OnChange. The
  // graphic belongs to the picture and goes with it: nullptr when the
  // handler of that change freed the picture or put another graphic in.
  TBitmap* Bitmap();
  TIcon* Icon();
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }
  // From another picture, a graphic or nullptr.
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  // ".bmp" and ".ico" files; other extensions raise EInvalidGraphic.
  VANTREL_LAST_ACT void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);

  TNotifyEvent OnChange;

 protected:
  // Frees the graphic.
  void Destroy() override;
  VANTREL_LAST_ACT virtual void Changed(TObject* Sender);

 private:
  void ForgetGraphic();
  VANTREL_LAST_ACT void Take(TGraphic* Graphic);  // takes ownership
  TGraphic* FGraphic = nullptr;
};
