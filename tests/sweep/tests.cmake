# The sweep's own cases: a test program whose places the sweep frees at,
# and the check that the sweep gives each its verdict.
vantrel_test(test_sweep_self SOURCES sweep/SweepSelfTest.cpp sweep/SweptLibrary.cpp)
add_test(NAME sweep_self COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/sweep/sweep.py --self-test
  --build ${CMAKE_BINARY_DIR})
set_tests_properties(sweep_self PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600 RUN_SERIAL TRUE
  ENVIRONMENT "VANTREL_BUILD_DIR=${CMAKE_BINARY_DIR}")
# The driver makes the folders it writes into (runs on the host, no wine).
add_test(NAME sweep_folders COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/sweep/sweep_folders_test.py
  ${CMAKE_BINARY_DIR})
