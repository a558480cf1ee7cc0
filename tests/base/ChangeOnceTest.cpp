#include "base/ChangeOnce.h"

#include <gtest/gtest.h>

#include "tests/support/FreedMemory.h"

namespace {

// Two values, each told through OnChange by its setter; B refuses a
// negative value.
class TPair : public TPersistent, public TChangeCount {
  VANTREL_CLASS(TPair)
 public:
  explicit TPair(TPersistent* Owner = nullptr) : FOwner(Owner) {}
  TPersistent* GetOwner() override { return FOwner; }

  int A() const { return FA; }
  void SetA(int Value) {
    if (FA == Value) return;
    FA = Value;
    Changed();
  }
  int B() const { return FB; }
  void SetB(int Value) {
    if (Value < 0) throw EConvertError(L"negative");
    if (FB == Value) return;
    FB = Value;
    Changed();
  }
  void SetBoth(int NewA, int NewB) {
    ChangeOnce(this, [&] {
      SetA(NewA);
      SetB(NewB);
    });
  }
  void TellChange() { Changed(); }

  TNotifyEvent OnChange;

 private:
  void Changed() {
    if (HoldChange()) return;
    if (OnChange) OnChange.AsLastAct(this);
  }
  TPersistent* FOwner;
  int FA = 0;
  int FB = 0;
};

// A component that owns a pair.
class TPairHolder : public TComponent {
  VANTREL_CLASS(TPairHolder)
 public:
  explicit TPairHolder(TComponent* AOwner) : TComponent(AOwner) { FPair = new TFreedKept<TPair>(this); }
  TPair* Pair() const { return FPair; }

 protected:
  void Destroy() override {
    FPair.Reset();
    TComponent::Destroy();
  }

 private:
  TOwned<TPair> FPair;
};

// What each notice saw of the values.
struct TSeen {
  int A, B;
  bool operator==(const TSeen&) const = default;
};

std::vector<TSeen> Heard(TPair* Pair, const std::function<void()>& Run) {
  std::vector<TSeen> seen;
  Pair->OnChange = [&](TObject*) { seen.push_back({Pair->A(), Pair->B()}); };
  Run();
  Pair->OnChange = nullptr;
  return seen;
}

using Seen = std::vector<TSeen>;

}  // namespace

TEST(ChangeOnce, ARunOfSettersTellsItsChangeOnceAtItsEndWithEveryValueIn) {
  TPair pair;
  EXPECT_EQ(Heard(&pair, [&] { pair.SetBoth(1, 2); }), (Seen{{1, 2}}));
  // Without a run each setter tells its own.
  EXPECT_EQ(Heard(&pair, [&] {
              pair.SetA(3);
              pair.SetB(4);
            }),
            (Seen{{3, 2}, {3, 4}}));
}

TEST(ChangeOnce, ARunThatChangesNothingTellsNothing) {
  TPair pair;
  pair.SetBoth(1, 2);
  EXPECT_EQ(Heard(&pair, [&] { pair.SetBoth(1, 2); }), Seen{});
  EXPECT_EQ(Heard(&pair, [&] { pair.SetBoth(1, 5); }), (Seen{{1, 5}}));
}

TEST(ChangeOnce, NestedRunsTellOnceWhenTheOutermostEnds) {
  TPair pair;
  EXPECT_EQ(Heard(&pair,
                  [&] {
                    ChangeOnce(&pair, [&] {
                      pair.SetBoth(1, 2);
                      EXPECT_TRUE(pair.ChangeRunOpen());
                      pair.SetA(3);
                    });
                  }),
            (Seen{{3, 2}}));
  EXPECT_FALSE(pair.ChangeRunOpen());
}

// A setter that raises ends the run: the count goes back, nothing is told
// while the exception passes, and what was stored stays.
TEST(ChangeOnce, ASetterThatRaisesPutsTheCountBackAndTellsNothing) {
  TPair pair;
  EXPECT_EQ(Heard(&pair, [&] { EXPECT_THROW(pair.SetBoth(1, -1), EConvertError); }), Seen{});
  EXPECT_FALSE(pair.ChangeRunOpen());
  EXPECT_EQ(pair.A(), 1);
  EXPECT_EQ(Heard(&pair, [&] { pair.SetA(2); }), (Seen{{2, 0}}));
  EXPECT_EQ(Heard(&pair, [&] { pair.SetBoth(3, 4); }), (Seen{{3, 4}}));
}

// The notice is the run's last act: its handler may free the object.
TEST(ChangeOnce, AHandlerOfTheNoticeThatFreesTheObjectLeavesItUntouched) {
  auto* pair = new TFreedKept<TPair>();
  int told = 0;
  pair->OnChange = [&](TObject*) {
    ++told;
    pair->Free();
  };
  EXPECT_EQ(WatchFreed([&] { pair->SetBoth(1, 2); }), (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(told, 1);
}

// The object of a component runs its setters as the component's frame: a
// handler run meanwhile (no count holds it) that frees the component ends
// the run there, and neither the component nor its object is touched again.
TEST(ChangeOnce, AHandlerInsideTheRunThatFreesTheOwnerEndsTheRunThere) {
  auto* holder = new TFreedKept<TPairHolder>(nullptr);
  TPair* pair = holder->Pair();
  int told = 0, setAfter = 0;
  pair->OnChange = [&](TObject*) { ++told; };
  TNotifyEvent other = [&](TObject*) { holder->Free(); };
  TFreedAfter after = WatchFreed([&] {
    ChangeOnce(pair, [&] {
      pair->SetA(1);
      other(nullptr);
      ++setAfter;
      pair->SetB(2);
    });
  });
  EXPECT_EQ(after, (TFreedAfter{2, 0, 0}));
  EXPECT_EQ(setAfter, 0);
  EXPECT_EQ(told, 0);
}

// A live owner's object gets its count back also when the run ends by an
// exception.
TEST(ChangeOnce, AnOwnedObjectsRunThatRaisesPutsTheCountBack) {
  auto* holder = new TPairHolder(nullptr);
  TPair* pair = holder->Pair();
  EXPECT_EQ(Heard(pair, [&] { EXPECT_THROW(pair->SetBoth(1, -1), EConvertError); }), Seen{});
  EXPECT_FALSE(pair->ChangeRunOpen());
  EXPECT_EQ(Heard(pair, [&] { pair->SetBoth(2, 3); }), (Seen{{2, 3}}));
  EXPECT_EQ(WatchFreed([&] { holder->Free(); }), (TFreedAfter{1, 0, 0}));
}
