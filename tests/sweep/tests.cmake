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
# The table of index events of the stand-in for the library (its own
# collection's event that hands an index).
set(SWEPT_INDEX ${CMAKE_CURRENT_BINARY_DIR}/sweep/index_events_sweepself.cpp)
add_custom_command(OUTPUT ${SWEPT_INDEX}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/index_events.py ${CMAKE_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/sweep --read tests/sweep --lib sweepself=tests/sweep --partial
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/index_events.py ${CMAKE_CURRENT_SOURCE_DIR}/sweep/SweptLibrary.h
    ${CMAKE_CURRENT_SOURCE_DIR}/sweep/index_events.txt ${INDEX_HEADERS}
  COMMENT "Writing the table of index events of the sweep's own test program")
target_sources(test_sweep_self PRIVATE ${SWEPT_INDEX})
# The table of index events on small trees of its own (runs on the host,
# no wine).
add_test(NAME index_events_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/sweep/index_events_test.py)
