# The heap check's looks where no test runs, on programs of their own: a
# test program and a fuzz target that write into a freed block after the
# last suite, at the units' end or after an input.
add_executable(heapcheck_probe checks/HeapCheckProbe.cpp)
target_link_libraries(heapcheck_probe PRIVATE testmain)
add_executable(fuzz_heap_probe checks/FuzzHeapProbe.cpp)
target_link_libraries(fuzz_heap_probe PRIVATE fuzzrunner)
add_test(NAME test_heap_check_ends COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/checks/heap_check_test.py
  ${CMAKE_SOURCE_DIR}/tools/wine/test.sh $<TARGET_FILE:heapcheck_probe> $<TARGET_FILE:fuzz_heap_probe>)
set_tests_properties(test_heap_check_ends PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600 RESOURCE_GROUPS wine:1
  ENVIRONMENT "VANTREL_WINE_HOME=${VANTREL_WINE_HOME};VANTREL_BUILD_DIR=${CMAKE_BINARY_DIR}")
# The program's way of the test programs (tests/support/ProgramWay.h), on a
# program of its own run either way: what it keeps, a read of the memory
# given back at a loop's top, an access violation that the system catches.
add_executable(program_way_probe checks/ProgramWayProbe.cpp)
target_link_libraries(program_way_probe PRIVATE testmain testunits_base)
add_test(NAME program_way_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/checks/program_way_test.py
  ${CMAKE_SOURCE_DIR}/tools/wine/test.sh $<TARGET_FILE:program_way_probe>)
set_tests_properties(program_way_check PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600 RESOURCE_GROUPS wine:1
  ENVIRONMENT "VANTREL_WINE_HOME=${VANTREL_WINE_HOME};VANTREL_BUILD_DIR=${CMAKE_BINARY_DIR}")
