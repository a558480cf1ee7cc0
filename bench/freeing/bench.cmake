# A thousand controls with windows freed in one handler: the memory that
# the program's deferred release keeps until the loop's top, and the time,
# beside releasing each at once.
vantrel_bench(freeing_bench SOURCES freeing/freeing_bench.cpp LIBS base)
