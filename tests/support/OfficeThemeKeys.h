// The Office settings that theme detection reads, written by tests in the
// test prefix's registry, and what a styler following the theme leaves
// behind; header-only, for tests that link ui/draw.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "base/Forms.h"
#include "base/Registry.h"
#include "tests/support/Gui.h"
#include "tests/support/FreedMemory.h"
#include "ui/draw/OfficeTheme.h"

// A theme fixture's start and end: no Office keys, no theme notifier left
// from another test, and no visual-styles colour scheme (the classic look)
// while it runs.
struct OfficeThemeKeys {
  OfficeThemeKeys() {
    Clean();
    SetThemeColorNameSource([](String&) { return false; });
  }
  ~OfficeThemeKeys() {
    Clean();
    SetThemeColorNameSource(nullptr);
  }
  static void Clean() {
    TRegistry reg;
    for (const wchar_t* v : {L"11.0", L"12.0", L"14.0", L"15.0", L"16.0"})
      reg.DeleteKey(String(L"\\Software\\Microsoft\\Office\\") + v);
    GetThemeNotifier(nullptr)->Free();
  }
  // Office 2013 installed with its "UI Theme" (0 white, 1 light grey, 2 dark
  // grey).
  static void Office2013(int UiTheme) {
    TRegistry reg;
    reg.OpenKey(L"\\Software\\Microsoft\\Office\\15.0\\Common\\General", true);
    reg.CloseKey();
    reg.OpenKey(L"\\Software\\Microsoft\\Office\\15.0\\Common", true);
    reg.WriteInteger(L"UI Theme", UiTheme);
  }
  // Makes the window of Form anew by Remake, Form holding a styler that
  // follows the theme through Window: Window takes a new handle with the
  // form's, and Notifier counts that one in place of the old one.
  static void ExpectFollowedThroughNewWindow(TWinControl* Form, TThemeFollowerWindow* Window,
                                             TThemeNotifier* Notifier, const std::function<void()>& Remake) {
    HWND form = Form->Handle(), old = Window->Handle();
    ASSERT_EQ(Window->Registered(), old);
    int count = Notifier->RegMonitorThread()->WindowCount();
    Remake();
    ASSERT_NE(Form->Handle(), form) << "the form kept its window";
    ASSERT_TRUE(Window->HandleAllocated());
    EXPECT_NE(Window->Handle(), old);
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(Window->Registered(), Window->Handle());
    EXPECT_EQ(Notifier->RegMonitorThread()->WindowCount(), count);
  }
  // Form (shown, Office 2013 white in force) holds a styler that follows
  // the theme through Window: Form makes its window anew twice, by two
  // border styles, and Office 2013's theme changes after each. Each time
  // the styler follows (ExpectFollowedThroughNewWindow) and hears the change
  // there (Adapted(UiTheme) comes true). Then, the window made anew once
  // more, switching the adaptation off (SwitchOff) takes it off.
  static void ExpectThemeFollowedThroughNewWindows(TCustomForm* Form, TThemeFollowerWindow* Window,
                                                   TThemeNotifier* Notifier,
                                                   const std::function<bool(int UiTheme)>& Adapted,
                                                   const std::function<void()>& SwitchOff) {
    TRegMonitorThread* t = Notifier->RegMonitorThread();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->WindowCount(), 1);
    const struct {
      TFormBorderStyle Border;
      int UiTheme;
    } steps[] = {{TFormBorderStyle::bsSingle, 2}, {TFormBorderStyle::bsToolWindow, 1}};
    for (const auto& step : steps) {
      ExpectFollowedThroughNewWindow(Form, Window, Notifier, [&] { Form->SetBorderStyle(step.Border); });
      ASSERT_TRUE(PumpUntil([&] { return t->Armed(); }));
      Office2013(step.UiTheme);
      EXPECT_TRUE(PumpUntil([&] { return Adapted(step.UiTheme); })) << step.UiTheme;
    }
    Form->SetBorderStyle(TFormBorderStyle::bsSizeable);
    SwitchOff();
    EXPECT_EQ(t->WindowCount(), 0);
    EXPECT_EQ(Window->Registered(), nullptr);
  }
  // Frees Form, which holds a styler whose notifier window (a kept freed
  // one, the form's child) is registered with Notifier: the form frees the
  // window before the styler. Nothing touches the window afterwards, and
  // Notifier no longer counts it.
  static void ExpectFormFreedLeavesNothingOfTheNotifierWindow(TComponent* Form, TThemeNotifier* Notifier) {
    EXPECT_EQ(Notifier->RegMonitorThread()->WindowCount(), 1);
    {
      TFaultWatch faults;
      Form->Free();
      EXPECT_EQ(faults.Faults(), 0);
    }
    EXPECT_EQ(FreedKeptCount(), 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    EXPECT_EQ(Notifier->RegMonitorThread()->WindowCount(), 0);
    ReleaseFreedKept();
  }
};
