# The GDI objects the library holds while a timer changes an auto-size
# toolbar button's caption a thousand times under a modal dialog, beside a
# plain loop that makes and deletes what one caption measure uses; then
# while the dialog's timer frees a thousand glyph buttons made before it
# opened, which stay kept until it ends.
vantrel_bench(gdi_bench SOURCES gdi/gdi_bench.cpp LIBS bars)
