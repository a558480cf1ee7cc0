// A link that is no component (an action's link, a data link) names the
// component it serves and is listed there; the component's Destroy cuts
// the links it lists. A partner told of the component's going (or of its
// owner's) that gives it to a link again must leave the link holding
// nothing: the component is going, and a link that kept its address would
// read its memory once it went. The component is freed inside library
// code, so that the program's way (VANTREL_PROGRAM_WAY) keeps its memory
// until the loop's top; the tests' way gives it back at once.
#include <gtest/gtest.h>

#include "base/ActnList.h"
#include "base/DB.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GoingPartner.h"
#include "tests/support/Gui.h"

namespace {

// The action and its link.
struct TActionTarget {
  using TTarget = TBasicAction;
  using TLink = TBasicActionLink;
  static TLink* NewLink() { return new TBasicActionLink; }
  static void Give(TLink* Link, TTarget* Target) { Link->SetAction(Target); }
  static TTarget* Held(TLink* Link) { return Link->Action(); }
};

// The data source and a data link.
struct TDataSourceTarget {
  using TTarget = TDataSource;
  using TLink = TDataLink;
  static TLink* NewLink() { return new TDataLink; }
  static void Give(TLink* Link, TTarget* Target) { Link->SetDataSource(Target); }
  static TTarget* Held(TLink* Link) { return Link->DataSource(); }
};

// Who is told, and of whose going: a partner of the component freed by
// itself, or with its owner; a partner of the owner, told before the
// component's own Destroy begins.
enum class TGoing { Alone, WithItsOwner, OwnerTold };

const char* GoingName(TGoing Going) {
  switch (Going) {
    case TGoing::Alone: return "the component freed, its partner told";
    case TGoing::WithItsOwner: return "its owner freed, its partner told";
    case TGoing::OwnerTold: return "its owner freed, the owner's partner told";
  }
  return "";
}

template <class T>
struct LinkTarget : ::testing::Test {};

using TTargets = ::testing::Types<TActionTarget, TDataSourceTarget>;
TYPED_TEST_SUITE(LinkTarget, TTargets);

}  // namespace

// The link holds nothing of the going component once it went, nothing
// reads its memory afterwards (the link's own end included), and the link
// still takes a live one.
TYPED_TEST(LinkTarget, ALinkGivenItsComponentAgainAsItGoesHoldsNothingOfIt) {
  using K = TypeParam;
  for (TGoing going : {TGoing::Alone, TGoing::WithItsOwner, TGoing::OwnerTold}) {
    SCOPED_TRACE(GoingName(going));
    auto* owner = new TComponent(nullptr);
    typename K::TTarget* target = new TFreedGuarded<typename K::TTarget>(owner);
    typename K::TLink* link = K::NewLink();
    auto* partner = new TGoingPartner(nullptr);
    TComponent* watched = going == TGoing::OwnerTold ? owner : static_cast<TComponent*>(target);
    partner->Watch(watched);
    int told = 0;
    partner->Told = [&](TComponent* Gone) {
      if (Gone != watched) return;
      ++told;
      K::Give(link, target);
    };
    TFreedAfter after = WatchFreed([&] {
      {
        TDispatchBoundary library;
        if (going == TGoing::Alone)
          target->Free();
        else
          owner->Free();
      }
      // The loop's top: the program's way gives the memory back here.
      Application->ProcessMessages();
      EXPECT_EQ(K::Held(link), nullptr);
      auto* live = new typename K::TTarget(nullptr);
      K::Give(link, live);
      EXPECT_EQ(K::Held(link), live);
      link->Free();
      live->Free();
    });
    EXPECT_EQ(told, 1);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    if (going == TGoing::Alone) owner->Free();
    partner->Free();
  }
}
