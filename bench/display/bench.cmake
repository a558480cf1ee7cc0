# What showing a 64 KiB datagram costs the window thread, for every kind of
# content, in the log, the in-box and the out-box.
vantrel_bench(display_bench SOURCES display/display_bench.cpp display/display_bench.rc LIBS app)
# What the bounds of the in-box, the out-box and the phone book cost a
# message when the list is empty and when it is full, side by side.
vantrel_bench(bounds_bench SOURCES display/bounds_bench.cpp display/display_bench.rc LIBS app)
