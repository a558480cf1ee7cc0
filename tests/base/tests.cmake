vantrel_test(test_core SOURCES base/ObjectTest.cpp base/HeapCheckTest.cpp base/DisplayTextTest.cpp base/SysUtilsTest.cpp base/ListsTest.cpp base/ColorsTest.cpp base/CollectionTest.cpp base/StreamsTest.cpp
  base/ChangeOnceTest.cpp)
vantrel_test(test_gui SOURCES base/ThreadTimerTest.cpp base/FormTest.cpp base/PaintMouseTest.cpp
  base/ApplicationTest.cpp base/AlignTest.cpp base/SharedResourcesTest.cpp base/DispatchFrameTest.cpp
  base/EventCallCheckTest.cpp base/DeferredReleaseTest.cpp base/FrameResumeTest.cpp)
# Owner-drawn list and combo boxes.
vantrel_test(test_owner_draw SOURCES base/OwnerDrawListTest.cpp)
# Drag and drop between controls by real mouse and key input.
vantrel_test(test_dragdrop SOURCES base/DragDropTest.cpp)
