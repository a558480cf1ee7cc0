# The test wrapper (tools/wine/test.sh) on a program of its own that ends
# each way a test program can.
add_executable(wrapper_probe wrapper/WrapperProbe.cpp)
add_test(NAME test_wrapper COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/wrapper/wrapper_test.py
  ${CMAKE_SOURCE_DIR}/tools/wine/test.sh $<TARGET_FILE:wrapper_probe>)
set_tests_properties(test_wrapper PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600 RESOURCE_GROUPS wine:1
  ENVIRONMENT "VANTREL_WINE_HOME=${VANTREL_WINE_HOME};VANTREL_BUILD_DIR=${CMAKE_BINARY_DIR}")
