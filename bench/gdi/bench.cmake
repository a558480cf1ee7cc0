# The GDI objects the library holds while a timer changes an auto-size
# toolbar button's caption a thousand times under a modal dialog, beside a
# plain loop that makes and deletes what one caption measure uses; then
# while a timer rebuilds a toolbar of glyph buttons under the dialog, the
# buttons freed kept until it ends.
vantrel_bench(gdi_bench SOURCES gdi/gdi_bench.cpp LIBS bars)
