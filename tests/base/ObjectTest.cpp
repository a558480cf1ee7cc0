/*
 * Tests the ownership, notification, naming and loading rules of TComponent, and the default
 * TPersistent::Assign. TProbe writes what happens to it into vectors that the test owns and hands
 * over by pointer; a null pointer turns that record off. Each test builds an owner tree, wires up
 * the probes, frees the root and compares the records. Notifications clear Partner, and Loaded can
 * run a handler that changes other components in the middle of EndLoading.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/Object.h"

namespace {

// Records the notifications it receives and clears its reference to a
// partner that goes away.
class TProbe : public TComponent {
  VANTREL_CLASS(TProbe)
 public:
  using TComponent::TComponent;
  // Cleared when an opRemove names it, so a test can see the removal notice arrived.
  TComponent* Partner = nullptr;
  std::vector<std::pair<TComponent*, TOperation>>* Log = nullptr;
  // Several probes can share one vector, so its entries show how their Loaded and Destroy calls
  // interleave.
  std::vector<String>* Order = nullptr;
  // Runs last in Loaded, after this probe is recorded, so it can free or move other components
  // while loading is still going on.
  std::function<void()> AfterLoaded;
  int LoadedCalls = 0;
  bool LoadingSeenInLoaded = false;

  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Log) Log->push_back({AComponent, Operation});
    if (Operation == TOperation::opRemove && AComponent == Partner) Partner = nullptr;
  }
  void Loaded() override {
    // Read before the base Loaded runs, so it records the state the component had when Loaded was
    // entered.
    LoadingSeenInLoaded = IsLoading();
    TComponent::Loaded();
    ++LoadedCalls;
    if (Order) Order->push_back(Name());
    if (AfterLoaded) AfterLoaded();
  }

 protected:
  void Destroy() override {
    // Recorded before the base Destroy, so the entry comes before any owned components are torn
    // down.
    if (Order) Order->push_back(L"destroy " + Name());
    TComponent::Destroy();
  }
};

// B was created after A, so the expected order "destroy B", "destroy A" shows owned components
// going newest first.
TEST(Component, OwnerFreesOwnedNewestFirstAndEachLeavesItsOwner) {
  std::vector<String> order;
  // The root has no Order, so its own Destroy adds nothing to the record.
  auto* root = new TProbe(nullptr);
  auto* a = new TProbe(root);
  a->SetName(L"A");
  a->Order = &order;
  auto* b = new TProbe(root);
  b->SetName(L"B");
  b->Order = &order;
  EXPECT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(a->Owner(), root);
  root->Free();
  EXPECT_EQ(order, (std::vector<String>{L"destroy B", L"destroy A"}));
}

TEST(Component, DestroyingMarksTheWholeTreeBeforeAnyDestroyRuns) {
  struct TChecker : TComponent {
    using TComponent::TComponent;
    bool* SawOwnerDestroying = nullptr;
    TComponent* Root = nullptr;
    void Destroy() override {
      // By now the leaf has left its owner; the root is still mid-teardown.
      *SawOwnerDestroying = Owner() == nullptr && Root->IsDestroying() && IsDestroying();
      TComponent::Destroy();
    }
  };
  bool saw = false;
  auto* root = new TComponent(nullptr);
  // A plain middle component puts the root's destroying state two levels above the checking leaf.
  auto* mid = new TComponent(root);
  auto* leaf = new TChecker(mid);
  leaf->SawOwnerDestroying = &saw;
  leaf->Root = root;
  root->Free();
  EXPECT_TRUE(saw);
}

TEST(Component, FreeNotificationWorksBothWays) {
  // Frees first the side that called FreeNotification, then the other side, so both directions of
  // the link are covered.
  for (bool freeFirstSide : {true, false}) {
    std::vector<std::pair<TComponent*, TOperation>> logA, logB;
    auto* a = new TProbe(nullptr);
    auto* b = new TProbe(nullptr);
    a->Log = &logA;
    b->Log = &logB;
    a->Partner = b;
    b->Partner = a;
    a->FreeNotification(b);
    if (freeFirstSide) {
      a->Free();
      EXPECT_EQ(b->Partner, nullptr);
      // Exactly one entry, the opRemove for a; no other notification reaches b.
      ASSERT_EQ(logB.size(), 1u);
      EXPECT_EQ(logB[0].second, TOperation::opRemove);
      b->Free();
    } else {
      b->Free();
      EXPECT_EQ(a->Partner, nullptr);
      ASSERT_EQ(logA.size(), 1u);
      a->Free();
    }
  }
}

TEST(Component, RemovedFreeNotificationIsNotSent) {
  std::vector<std::pair<TComponent*, TOperation>> log;
  auto* a = new TProbe(nullptr);
  auto* b = new TProbe(nullptr);
  b->Log = &log;
  a->FreeNotification(b);
  // Undoing the link before the free means a's teardown sends b nothing.
  a->RemoveFreeNotification(b);
  a->Free();
  EXPECT_TRUE(log.empty());
  b->Free();
}

TEST(Component, SiblingsHearOfInsertAndRemoveThroughTheOwner) {
  std::vector<std::pair<TComponent*, TOperation>> log;
  auto* root = new TProbe(nullptr);
  // Log is set only after the watcher exists, so later entries come from components added next to
  // it.
  auto* watcher = new TProbe(root);
  watcher->Log = &log;
  auto* other = new TComponent(root);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), std::make_pair(static_cast<TComponent*>(other), TOperation::opInsert));
  other->Free();
  EXPECT_EQ(log.back(), std::make_pair(static_cast<TComponent*>(other), TOperation::opRemove));
  // Only the watcher is left; other left its owner when it was freed.
  EXPECT_EQ(root->ComponentCount(), 1);
  root->Free();
}

// A watch tells the code waiting in a nested loop whether the component it
// works for was freed meanwhile: freed itself, or with its owner. A watch
// that ends first is forgotten, and one made on a component on its way out
// reads as freed at once.
TEST(Component, AFreeWatchTellsWhetherItsComponentWasFreed) {
  auto* root = new TComponent(nullptr);
  auto* a = new TComponent(root);
  auto* b = new TComponent(root);
  auto* c = new TComponent(root);
  TFreeWatch watchA(a), watchB(b), watchNone(nullptr);
  {
    // This watch ends before c is freed along with root, so that later free does not touch it.
    TFreeWatch ended(c);
    EXPECT_FALSE(ended.Freed());
  }
  EXPECT_TRUE(watchNone.Freed());
  EXPECT_FALSE(watchA.Freed());
  a->Free();
  EXPECT_TRUE(watchA.Freed());
  EXPECT_FALSE(watchB.Freed());
  struct TLate : TComponent {
    using TComponent::TComponent;
    bool* SawFreed = nullptr;
    void Destroy() override {
      // A watch made while the component is already being destroyed reads as freed at once.
      TFreeWatch late(this);
      *SawFreed = late.Freed();
      TComponent::Destroy();
    }
  };
  bool lateSawFreed = false;
  (new TLate(root))->SawFreed = &lateSawFreed;
  root->Free();  // b and c go with their owner
  EXPECT_TRUE(watchB.Freed());
  EXPECT_TRUE(lateSawFreed);
}

TEST(Component, NamesAreIdentifiersUniqueInTheOwnerIgnoringCase) {
  auto* root = new TComponent(nullptr);
  auto* a = new TComponent(root);
  auto* b = new TComponent(root);
  a->SetName(L"Edit1");
  // "EDIT1" clashes with "Edit1" because the comparison ignores case.
  EXPECT_THROW(b->SetName(L"EDIT1"), EComponentError);
  EXPECT_THROW(b->SetName(L"1Edit"), EComponentError);
  EXPECT_THROW(b->SetName(L"Edit 2"), EComponentError);
  b->SetName(L"Edit2");
  // An empty name is accepted; Edit2 is given up.
  b->SetName(L"");
  EXPECT_EQ(root->FindComponent(L"edit1"), a);
  EXPECT_EQ(root->FindComponent(L"nothing"), nullptr);
  root->Free();
}

TEST(Component, LoadingBracketCallsLoadedOnRootThenChildrenInCreationOrder) {
  std::vector<String> order;
  auto* form = new TProbe(nullptr);
  form->SetName(L"Form");
  form->Order = &order;
  form->BeginLoading();
  EXPECT_TRUE(form->IsLoading());
  auto* a = new TProbe(form);
  a->SetName(L"A");
  a->Order = &order;
  // A component created under an owner that is loading starts in csLoading and csReading.
  EXPECT_TRUE(a->ComponentState().Contains(TComponentStateItem::csLoading));
  EXPECT_TRUE(a->ComponentState().Contains(TComponentStateItem::csReading));
  auto* b = new TProbe(form);
  b->SetName(L"B");
  b->Order = &order;
  form->EndLoading();
  // The root's Loaded comes first, then the children in the order they were created.
  EXPECT_EQ(order, (std::vector<String>{L"Form", L"A", L"B"}));
  EXPECT_TRUE(a->LoadingSeenInLoaded);
  EXPECT_FALSE(a->IsLoading());
  EXPECT_FALSE(form->IsLoading());
  // Created after the bracket: never loaded.
  auto* c = new TProbe(form);
  EXPECT_FALSE(c->IsLoading());
  EXPECT_EQ(c->LoadedCalls, 0);
  // Cleared so the teardown adds nothing more to a record that has already been checked.
  form->Order = nullptr;
  a->Order = b->Order = nullptr;
  form->Free();
}

// A Loaded whose handler frees another component of the same loading,
// or gives one to another owner, leaves it out: the rest are loaded.
TEST(Component, ALoadedThatFreesOrGivesAwayAnotherLoadedComponentPassesItOver) {
  std::vector<String> order;
  auto* form = new TProbe(nullptr);
  auto* other = new TProbe(nullptr);
  form->SetName(L"Form");
  form->Order = &order;
  form->BeginLoading();
  TProbe* probes[4];
  const wchar_t* names[] = {L"A", L"B", L"C", L"D"};
  for (int i = 0; i < 4; ++i) {
    probes[i] = new TProbe(form);
    probes[i]->SetName(names[i]);
    probes[i]->Order = &order;
  }
  // Runs during A's Loaded: it frees B and moves C to another owner before either has been loaded.
  probes[0]->AfterLoaded = [&] {
    probes[1]->Free();
    form->RemoveComponent(probes[2]);
    other->InsertComponent(probes[2]);
  };
  form->EndLoading();
  // B shows up only as destroyed, C is skipped because it left the form, and D is still loaded.
  EXPECT_EQ(order, (std::vector<String>{L"Form", L"A", L"destroy B", L"D"}));
  EXPECT_EQ(probes[2]->LoadedCalls, 0);
  EXPECT_EQ(probes[3]->LoadedCalls, 1);
  // probes[1] is gone, so only the components still alive are reset.
  for (TProbe* p : {probes[0], probes[2], probes[3]}) p->Order = nullptr;
  form->Order = nullptr;
  form->Free();
  // other now owns C, so C goes with it.
  other->Free();
}

TEST(Persistent, DefaultAssignRaisesConvertErrorNamingBothClasses) {
  TPersistent a, b;
  try {
    a.Assign(&b);
    FAIL();
  } catch (const EConvertError& e) {
    // The source class is named first and the destination second.
    EXPECT_EQ(e.Message(), L"Cannot assign a TPersistent to a TPersistent");
  }
  try {
    a.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    // A null source is named "nil".
    EXPECT_EQ(e.Message(), L"Cannot assign a nil to a TPersistent");
  }
}

}  // namespace
