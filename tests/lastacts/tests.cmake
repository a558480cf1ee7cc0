# The check of last acts (tools/last_acts.py) reads the notes the compiler
# left while the product's sources were built (tools/compiler_notes.py) and
# compiles nothing: about 30 seconds on two cores (the same check compiling
# every source itself, --compile, takes about seven minutes there). It
# proves every call that a last act or a frame method stands on (InOwnFrame
# included): a frame of its component, its caller's own last act, a stop on
# a free, a run of setters, or the object's making.
#
# Callers the census cannot prove yet are listed, each with why, in
# tools/last_acts_known.txt: they are told, not failed; any other fault, a
# listed caller with no fault left, or a list that differs from
# tools/last_acts.txt fails.
add_test(NAME last_acts COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/last_acts.py
  --notes ${CMAKE_BINARY_DIR}/compiler-notes)
set_tests_properties(last_acts PROPERTIES TIMEOUT 300)

# The check itself, on small trees of its own: each kind of proof is listed
# and each kind of fault is caught (about 40 seconds on two cores).
add_test(NAME last_acts_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/last_acts_test.py)
set_tests_properties(last_acts_check PROPERTIES TIMEOUT 300)
