// The items of a list-like window (list box, combo box): text and object
// kept here as well as in the window, so that a window made again gets them
// back; every change shows at once. The owner keeps the selected index in a
// field while it has no window; the strings keep that field in step.
#pragma once

#include <vector>

#include "base/Controls.h"
#include "base/Lists.h"

class TWindowStrings : public TStrings {
  VANTREL_CLASS(TWindowStrings)
 public:
  // The window messages of the kind of window.
  struct TMessages {
    UINT Insert, Delete, Reset, GetSelection, SetSelection;
  };
  TWindowStrings(TWinControl* AOwner, int& ItemIndex, const TMessages& Messages)
      : FOwner(AOwner), FItemIndex(ItemIndex), FMessages(Messages) {}
  // At the end as the rows stand once OnChanging is done (its handler may
  // add or take rows); the row's index, -1 when a handler freed the
  // strings.
  VANTREL_OWN_FRAME int Add(const String& S) override { return AddObject(S, nullptr); }
  VANTREL_OWN_FRAME int AddObject(const String& S, TObject* AObject) override;
  VANTREL_OWN_FRAME void Insert(int Index, const String& S) override { InsertObject(Index, S, nullptr); }
  VANTREL_OWN_FRAME void InsertObject(int Index, const String& S, TObject* AObject) override;
  VANTREL_OWN_FRAME void Delete(int Index) override;
  VANTREL_OWN_FRAME void Clear() override;
  // Puts every item into the owner's new window.
  void FillWindow();
  TPersistent* GetOwner() override { return FOwner; }

 protected:
  String Get(int Index) const override;
  int GetCount() const override { return static_cast<int>(FItems.size()); }
  // Replaces the row, keeping its object and the selection.
  VANTREL_OWN_FRAME void Put(int Index, const String& S) override;
  TObject* GetObject(int Index) const override;
  // Repaints the window: owner-drawn rows may show the object.
  void PutObject(int Index, TObject* AObject) override;

  TWinControl* FOwner;

 private:
  struct TItem {
    String S;
    TObject* Object;
  };
  const TItem& At(int Index) const;
  // Inserts the row with its notices, inside a frame of the owner; the
  // row's index. kAtEnd: at the end as it stands after OnChanging.
  static constexpr int kAtEnd = -1;
  int InsertAt(int Index, const String& S, TObject* AObject);
  int& FItemIndex;
  TMessages FMessages;
  std::vector<TItem> FItems;
};
