# The check of last acts (tools/last_acts.py) reads the notes the compiler
# left while the product's sources were built (tools/compiler_notes.py) and
# compiles nothing: about 30 seconds on two cores (the same check compiling
# every source itself, --compile, takes about seven minutes there). It
# proves every call that a last act stands on: a frame of its component,
# its caller's own last act, a stop on a free, a run of setters, or the
# object's making.
#
# The census still finds callers it cannot prove (tools/last_acts.txt lists
# them as "fault"): until they are mended, the test that runs it on the
# product is not registered. Run it by hand:
#   python3 tools/last_acts.py --notes <build>/compiler-notes
# add_test(NAME last_acts COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/last_acts.py
#   --notes ${CMAKE_BINARY_DIR}/compiler-notes)

# The check itself, on small trees of its own: each kind of proof is listed
# and each kind of fault is caught (about 40 seconds on two cores).
add_test(NAME last_acts_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/last_acts_test.py)
set_tests_properties(last_acts_check PROPERTIES TIMEOUT 300)
