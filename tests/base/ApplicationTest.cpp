/*
 * Tests how the application reports exceptions, how it starts and finishes units, and how a
 * transparent bitmap draws. The fixture replaces the message box with a hook that records each
 * text and answers IDOK, so reports can be counted without a dialog. TearDown removes the hook and
 * clears Application->OnException so that later tests see neither. The unit test checks the
 * start-up order, what happens when an initializer fails, and that finishing runs newest first.
 */
#include <gtest/gtest.h>

#include "base/Dialogs.h"
#include "base/StdCtrls.h"
#include "base/Units.h"
#include "tests/support/Gui.h"

namespace {

struct MessageBoxes : ::testing::Test {
  std::vector<String> texts;
  void SetUp() override {
    SetMessageBoxHook([this](const String& text, const String&, UINT) {
      texts.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    Application->OnException = nullptr;
  }
};

using ApplicationTest = MessageBoxes;
using UnitTable = MessageBoxes;

TEST_F(ApplicationTest, AnExceptionInAHandlerIsReportedAndTheWindowLivesOn) {
  auto* f = new TForm(nullptr);
  auto* box = new TCheckBox(f);
  box->SetParent(f);
  box->OnClick = [](TObject*) { throw EConvertError(L"bad input"); };
  f->Show();
  // Through a window message: the window procedure catches it.
  SendMessageW(box->Handle(), BM_CLICK, 0, 0);
  ASSERT_EQ(texts.size(), 1u);
  // The shown text is the exception's message with a full stop added: "bad input" becomes "bad
  // input.".
  EXPECT_EQ(texts[0], L"bad input.");
  // The exception from OnClick does not undo the click: the box is still checked.
  EXPECT_TRUE(box->Checked());

  TObject* sender = nullptr;
  String seen;
  // Once set, OnException receives the exception instead of the box, and it gets the message
  // without the added full stop.
  Application->OnException = [&](TObject* s, const Exception& e) {
    sender = s;
    seen = e.Message();
  };
  SendMessageW(box->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(seen, L"bad input");
  EXPECT_EQ(sender, f);  // the click came to the box through its parent's window
  EXPECT_EQ(texts.size(), 1u);  // the handler replaced the box
  EXPECT_TRUE(IsWindow(box->Handle()));
  f->Free();
}

TEST_F(ApplicationTest, OnCreateExceptionIsReportedAndTheFormIsKept) {
  struct TFailingForm : TForm {
    explicit TFailingForm(TComponent* o) : TForm(o) {
      // OnCreate is set between BeginLoading and EndLoading. The test expects its exception to be
      // reported during construction, and the constructor still returns a form that is freed
      // normally.
      BeginLoading();
      OnCreate = [](TObject*) { throw Exception(L"no luck"); };
      EndLoading();
    }
  };
  auto* f = new TFailingForm(nullptr);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], L"no luck.");
  f->Free();
}

std::vector<String> gUnitLog;
void InitA() { gUnitLog.push_back(L"init A"); }
void FiniA() { gUnitLog.push_back(L"fini A"); }
void InitB() { gUnitLog.push_back(L"init B"); }
void FiniB() { gUnitLog.push_back(L"fini B"); }
void InitFails() { throw Exception(L"no library"); }
// No entry using FiniNever ever starts, so a "fini failing" line in the log would mean a unit was
// finished without having started.
void FiniNever() { gUnitLog.push_back(L"fini failing"); }

TEST_F(UnitTable, StartUpRunsInOrderAndAFailureStopsItWithAMessage) {
  gUnitLog.clear();
  // Units already running (the test main's own) are counted here, so FinalizeUnits(mark) finishes
  // only the ones this test started.
  size_t mark = InitializedUnitCount();
  {
    // The caller's list may end before its units do.
    std::vector<TUnitEntry> units = {{L"A", InitA, FiniA}, {L"B", InitB, FiniB}};
    ASSERT_TRUE(InitializeUnits(units));
  }
  // Another list of the same size, likely in the same block.
  std::vector<TUnitEntry> other = {{L"X", nullptr, FiniNever}, {L"Y", nullptr, FiniNever}};
  // "Failing" throws, so InitializeUnits returns false and "Never" is not started. Had it run,
  // InitA would have logged a second "init A".
  std::vector<TUnitEntry> more = {{L"Failing", InitFails, FiniNever}, {L"Never", InitA, FiniA}};
  EXPECT_FALSE(InitializeUnits(more));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find(L"no library"), String::npos);
  // Only what started is finished, newest first; the test main's own units
  // stay running.
  gUnitLog.push_back(L"--");
  // Finishes A and B in reverse order. The failing unit never started, so its finalizer does not
  // run.
  FinalizeUnits(mark);
  EXPECT_EQ(InitializedUnitCount(), mark);
  EXPECT_EQ(gUnitLog, (std::vector<String>{L"init A", L"init B", L"--", L"fini B", L"fini A"}));
}

TEST(Bitmap, TransparentDrawLeavesTheKeyColourOut) {
  auto* pic = new TBitmap(10, 10);
  pic->Canvas()->Brush()->SetColor(clFuchsia);
  pic->Canvas()->FillRect(TRect(0, 0, 10, 10));
  pic->Canvas()->Brush()->SetColor(clBlue);
  pic->Canvas()->FillRect(TRect(3, 3, 7, 7));
  pic->SetTransparent(true);
  EXPECT_EQ(pic->TransparentColor(), clFuchsia);  // the bottom-left pixel

  auto* target = new TBitmap(10, 10);
  target->Canvas()->Brush()->SetColor(clLime);
  target->Canvas()->FillRect(TRect(0, 0, 10, 10));
  target->Canvas()->Draw(0, 0, pic);
  // Pixel (1,1) lies outside the blue square (3..7), so it has the key colour and the lime below
  // shows through; (5,5) is inside the square.
  EXPECT_EQ(PixelAt(target, 1, 1), clLime);
  EXPECT_EQ(PixelAt(target, 5, 5), clBlue);

  pic->SetTransparent(false);
  target->Canvas()->Draw(0, 0, pic);
  // With transparency off, the whole picture is copied, so fuchsia replaces the lime at (1,1).
  EXPECT_EQ(PixelAt(target, 1, 1), clFuchsia);
  target->Free();
  pic->Free();
}

}  // namespace
