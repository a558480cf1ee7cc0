vantrel_test(test_core SOURCES base/ObjectTest.cpp base/HeapCheckTest.cpp base/DisplayTextTest.cpp base/SysUtilsTest.cpp base/ListsTest.cpp base/ColorsTest.cpp base/CollectionTest.cpp base/StreamsTest.cpp
  base/ChangeOnceTest.cpp fuzz/SlowJudgeTest.cpp fuzz/SlowJudge.cpp)
vantrel_test(test_gui SOURCES base/ThreadTimerTest.cpp base/FormTest.cpp base/PaintMouseTest.cpp
  base/ApplicationTest.cpp base/AlignTest.cpp base/SharedResourcesTest.cpp base/DispatchFrameTest.cpp
  base/EventCallCheckTest.cpp base/DeferredReleaseTest.cpp base/FrameResumeTest.cpp base/LinkTargetTest.cpp)
# Owner-drawn list and combo boxes.
vantrel_test(test_owner_draw SOURCES base/OwnerDrawListTest.cpp)
# Drag and drop between controls by real mouse and key input.
vantrel_test(test_dragdrop SOURCES base/DragDropTest.cpp)
# Every public method of a destroyed component, for every component class
# (tools/inert_calls.py writes the calls from the headers). The program's
# windows and the phone link's and the web update's components are among
# them, so it runs in a lab network of its own.
set(INERT_DIR ${CMAKE_CURRENT_BINARY_DIR}/inert)
set(INERT_SOURCES ${INERT_DIR}/inert_classes.cpp)
foreach(n RANGE 0 11)
  string(LENGTH "${n}" len)
  if(len EQUAL 1)
    set(n "0${n}")
  endif()
  list(APPEND INERT_SOURCES ${INERT_DIR}/inert_${n}.cpp)
endforeach()
file(GLOB_RECURSE INERT_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/base/*.h ${CMAKE_SOURCE_DIR}/ui/*.h
  ${CMAKE_SOURCE_DIR}/update/*.h ${CMAKE_SOURCE_DIR}/app/*.h)
add_custom_command(OUTPUT ${INERT_SOURCES}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/inert_calls.py ${CMAKE_SOURCE_DIR} ${INERT_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/inert_calls.py ${CMAKE_SOURCE_DIR}/tools/cxx_outline.py
          ${CMAKE_CURRENT_SOURCE_DIR}/base/inert_uncalled.txt ${INERT_HEADERS}
  COMMENT "Writing the calls on destroyed components")
vantrel_lab_test(test_inert SOURCES base/InertComponentsTest.cpp ${INERT_SOURCES} app/ToolsTestVersion.rc
  ${CMAKE_CURRENT_BINARY_DIR}/app_test_icon.rc LIBS app ribbon bars stylers UNITS testunits_lab)
# The writer of those calls itself, on small trees of its own: a method it
# reads is called, a declaration it cannot read fails.
add_test(NAME inert_calls_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/base/inert_calls_test.py)
