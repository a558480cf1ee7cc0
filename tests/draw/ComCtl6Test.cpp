// This test program carries the program's own manifest, which asks for the
// common controls 6 side by side: it loads that library and the version
// check says so. The test programs without the manifest (test_draw_styles,
// test_runtime) see the system folder's 5.8x library and the check false.
#include <gtest/gtest.h>

#include <windows.h>

#include "base/SysUtils.h"
#include "ui/draw/OfficeTheme.h"

TEST(ComCtl6, AProgramWithTheManifestHasTheVersion6Library) {
  // The library the program loads is not the system folder's.
  wchar_t system[MAX_PATH];
  UINT n = GetSystemDirectoryW(system, MAX_PATH);
  HMODULE lib = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(lib, nullptr);
  wchar_t loaded[MAX_PATH] = L"";
  GetModuleFileNameW(lib, loaded, MAX_PATH);
  FreeLibrary(lib);
  EXPECT_FALSE(SameText(ExtractFilePath(loaded), IncludeTrailingPathDelimiter(String(system, n))))
      << WideToAnsi(loaded);
  EXPECT_TRUE(IsComCtl32Version6());
  EXPECT_TRUE(IsComCtl32Version6());  // asked again: the same answer
}
