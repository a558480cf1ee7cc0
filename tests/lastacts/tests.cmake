# Every call that a last act stands on is proven (tools/last_acts.py): a
# frame of its component, its caller's own last act, a stop on a free, a
# run of setters, or the object's making. It reads the notes the compiler
# left while the product's sources were built (tools/compiler_notes.py) and
# compiles nothing: a few seconds on two cores (the same check compiling
# every source itself, --compile, takes about seven minutes there).
add_test(NAME last_acts COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/last_acts.py
  --notes ${CMAKE_BINARY_DIR}/compiler-notes)
# The check itself, on small trees of its own: each kind of proof is listed
# and each kind of fault is caught.
add_test(NAME last_acts_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/last_acts_test.py)
set_tests_properties(last_acts_check PROPERTIES TIMEOUT 300)
