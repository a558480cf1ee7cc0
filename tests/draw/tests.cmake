add_library(testunits_draw STATIC draw/DrawTestUnits.cpp)
target_link_libraries(testunits_draw PUBLIC tbruntime draw)

vantrel_test(test_draw_base SOURCES draw/ImageListTest.cpp draw/GraphicStreamsTest.cpp)
vantrel_test(test_gdiplus SOURCES draw/GdiPlusTest.cpp draw/TextDrawTest.cpp draw/DrawTestSupport.cpp
  UNITS testunits_draw)
vantrel_test(test_pictures SOURCES draw/PictureTest.cpp draw/PictureHeaderTest.cpp draw/PictureTest.rc draw/DrawTestSupport.cpp UNITS testunits_draw)
vantrel_test(test_draw_styles SOURCES draw/ColourStyleTest.cpp draw/OfficeThemeTest.cpp
  UNITS testunits_draw)
# A test program with the program's own manifest, which asks for the common
# controls 6 side by side.
configure_file(${CMAKE_SOURCE_DIR}/app/res/Vantrel.manifest ${CMAKE_CURRENT_BINARY_DIR}/comctl6_test.manifest @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/comctl6_test.rc
  CONTENT "#include <windows.h>\nCREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${CMAKE_CURRENT_BINARY_DIR}/comctl6_test.manifest\"\n")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/comctl6_test.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/comctl6_test.manifest)
vantrel_test(test_draw_comctl6 SOURCES draw/ComCtl6Test.cpp ${CMAKE_CURRENT_BINARY_DIR}/comctl6_test.rc
  UNITS testunits_draw TIMEOUT 600)

# The committed forwarders must match their generator's table.
add_test(NAME gdiplus_forwarders_current COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/gen_gdiplus.py --check)

# GDI+ and the common controls at their first use: an executable of its own,
# as each test has to be the first user of its library in the process.
vantrel_test(test_first_use SOURCES draw/FirstUseTest.cpp UNITS testunits_draw TIMEOUT 600)
