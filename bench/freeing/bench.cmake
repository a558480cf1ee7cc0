# A thousand controls with windows freed in one handler: the memory that
# the program's deferred release keeps until the loop's top, and the time,
# beside releasing each at once.
vantrel_bench(freeing_bench SOURCES freeing/freeing_bench.cpp freeing/CountingHeap.cpp LIBS base)
# A long modal session whose timer frees and makes a list item, a bitmap and
# a glyph toolbar button ten thousand times: the memory kept and the GDI
# objects held stay flat, beside a plain loop of the same work.
vantrel_bench(churn_bench SOURCES freeing/churn_bench.cpp freeing/CountingHeap.cpp LIBS bars)
# The program's largest work (a phone book of a million contacts, the
# in-box filled past its bound), each datagram a round of the application's
# loop: the peak of the heap and of the committed memory while freed
# objects are kept until the loop's top.
vantrel_bench(keep_bench SOURCES freeing/keep_bench.cpp freeing/CountingHeap.cpp display/display_bench.rc LIBS app)
