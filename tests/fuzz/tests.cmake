# Fuzz targets: one source file each (tests/fuzz/<name>.cpp defines FuzzOne),
# seeds in tests/fuzz/corpus/<name>/, kept failures in
# tests/fuzz/regress/<name>/ (see "Fuzzing" in docs/architecture.md).
# Each COUNT takes at most about 15 seconds here (the datagrams 25), a little
# more on a slower machine.
vantrel_fuzz(phone_protocol LIBS app MAX_BYTES 2048 COUNT 100000)
vantrel_fuzz(text_codecs LIBS net UNITS testunits_charsets MAX_BYTES 2048 COUNT 9000)
# Datagrams through the real UDP service and the main window, in a lab
# network, once more with the fonts a plain wine installation has.
vantrel_fuzz(datagram SOURCES app/ToolsTestVersion.rc LIBS app ws2_32 UNITS testunits_lab MAX_BYTES 65507 COUNT 2500 LAB PLAIN_FONTS)
vantrel_fuzz(pictures LIBS draw UNITS testunits_draw MAX_BYTES 16384 COUNT 20000)
vantrel_fuzz(html LIBS draw UNITS testunits_draw MAX_BYTES 16384 COUNT 3500)
vantrel_fuzz(listview LIBS listview UNITS testunits_draw MAX_BYTES 8192 COUNT 4400)
vantrel_fuzz(ini MAX_BYTES 4096 COUNT 800)
vantrel_fuzz(theme_file LIBS stylers UNITS testunits_stylers MAX_BYTES 16384 COUNT 5700)
vantrel_fuzz(update_control LIBS update MAX_BYTES 16384 COUNT 2200)
vantrel_fuzz(layout_store LIBS bars UNITS testunits_stylers MAX_BYTES 4096 COUNT 700)
vantrel_fuzz(customizer_layout LIBS bars UNITS testunits_stylers MAX_BYTES 4096 COUNT 2000)
# The update's file handling: install paths (prefixes and the folders they
# name), LZ files and cabinets written beside the files they replace, the
# list of leftovers, and the Content-Length of a transfer.
vantrel_fuzz(install_path LIBS updcommon MAX_BYTES 1024 COUNT 100000)
vantrel_fuzz(lz_file LIBS updcommon MAX_BYTES 4096 COUNT 1600)
vantrel_fuzz(cabinet LIBS updcommon MAX_BYTES 4096 COUNT 700)
# The list of leftovers that any program of the user can write: it deletes
# nothing outside the update's folders.
vantrel_fuzz(leftover_list LIBS updcommon MAX_BYTES 4096 COUNT 360)
# The hand-over file that any program of the user can write: the updater's
# log goes to no other place than the component's log names lead to, and
# a file past 64 KiB is not read.
vantrel_fuzz(hand_over LIBS updaterlib MAX_BYTES 70000 COUNT 480)
vantrel_fuzz(content_length LIBS update MAX_BYTES 256 COUNT 100000)
