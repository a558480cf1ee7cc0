# The ribbon pager's parts: its scroll buttons and its bitmaps.
vantrel_test(test_ribbon_controls SOURCES toolbar/ribbon/PageScrollButtonTest.cpp toolbar/ribbon/RibbonBitmapsTest.cpp
  controls/buttons/ButtonTestSupport.cpp LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
# The pager: its model and settings (each copy told once), the layout and
# fitting of its tabs, its painting and its pages' painting and tab glow.
vantrel_test(test_ribbon_pager SOURCES toolbar/ribbon/PagerModelTest.cpp toolbar/ribbon/PagerLayoutTest.cpp
  toolbar/ribbon/PagerPaintTest.cpp toolbar/ribbon/PagerSettingsOnceTest.cpp toolbar/ribbon/PagerTestSupport.cpp
  toolbar/bars/PaintTestSupport.cpp
  draw/DrawTestSupport.cpp LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
# Groups on a page: their layout steps, the page's fitting and scrolling,
# the compact drop-down; pages and groups freed or taken away while the
# pager or the floating ribbon still works for them.
vantrel_test(test_ribbon_groups SOURCES toolbar/ribbon/PageGroupsTest.cpp toolbar/ribbon/RibbonLifetimeTest.cpp
  toolbar/ribbon/PagerTestSupport.cpp
  draw/DrawTestSupport.cpp LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
# Pictures of a form with docked toolbars and a ribbon, saved to
# <build>/screens/ (the PNG writer is the program's own).
vantrel_test(test_ribbon_screens SOURCES toolbar/ribbon/RibbonScreenTest.cpp toolbar/ribbon/PagerTestSupport.cpp
  draw/DrawTestSupport.cpp LIBS ribbon testscreens UNITS testunits_buttons TIMEOUT 600)
# The Vista button of the quick access toolbar: glyphs, faces, hover and
# clicks.
vantrel_test(test_ribbon_vista SOURCES toolbar/ribbon/VistaButtonTest.cpp controls/buttons/ButtonTestSupport.cpp
  LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
# The pager's mouse: presses, double clicks, hover glow, tab groups and the
# caption bar; collapsing and expanding; drag and drop of and onto the
# pager, its pages and its quick access toolbar (real mouse input).
vantrel_test(test_ribbon_mouse SOURCES toolbar/ribbon/PagerMouseTest.cpp toolbar/ribbon/RibbonDragDropTest.cpp
  toolbar/ribbon/PagerTestSupport.cpp
  LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
# The pager's keyboard by real key input: key tips (also from the floating
# ribbon and on two ribbon forms), CTRL+F1, accelerators and the wheel.
vantrel_test(test_ribbon_keys SOURCES toolbar/ribbon/PagerKeysTest.cpp toolbar/ribbon/PagerTestSupport.cpp
  LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
# The quick access toolbar: its row and overflow, customize and
# application buttons, key tips, images, the band below the ribbon and its
# painting.
vantrel_test(test_ribbon_qat SOURCES toolbar/ribbon/QuickAccessToolBarTest.cpp toolbar/ribbon/PagerTestSupport.cpp
  LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
# The ribbon form: its frames, hit tests, tones, glass (forced through the
# window manager's stand-ins) and its caption layer, with pictures of it
# saved to <build>/screens/.
vantrel_test(test_ribbon_form SOURCES toolbar/ribbon/RibbonFormTest.cpp toolbar/ribbon/CaptionLayerTest.cpp
  toolbar/ribbon/RibbonFormScreenTest.cpp toolbar/ribbon/PagerTestSupport.cpp draw/DrawTestSupport.cpp
  LIBS ribbon testscreens UNITS testunits_buttons TIMEOUT 600)
# The pager's own buttons: caption minimize, maximize and close, the MDI
# child's buttons, help and expand/collapse; the collapsed state and the
# quick access toolbar's place kept in the layout store.
vantrel_test(test_ribbon_buttons SOURCES toolbar/ribbon/PagerButtonsTest.cpp toolbar/ribbon/PagerTestSupport.cpp
  draw/DrawTestSupport.cpp LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
# The pager's reactions: the glass region and caption layer (glass forced
# through the composition stand-ins) with the presses it passes on, hit
# tests, erasing, tab hints, the pages a designer starts with, the scenic
# look, the form's message chain, the application button's colour and the
# tones handed on to the form and the quick access toolbar.
vantrel_test(test_ribbon_reactions SOURCES toolbar/ribbon/PagerReactionsTest.cpp toolbar/ribbon/PagerTestSupport.cpp
  LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
# The caption text, tab-group strips and group captions on glass, and the
# tabs on glass (glass and the composited window theme forced through their
# stand-ins).
vantrel_test(test_ribbon_glass_caption SOURCES toolbar/ribbon/PagerGlassCaptionTest.cpp
  toolbar/ribbon/PagerTestSupport.cpp LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
# The ribbon form in every built-in style: a picture per style saved to
# <build>/screens/, the caption glyphs in the style's colours whatever the
# order of styler and style, and the dark flat styles' tab-group strip,
# grouped tabs and group buttons read from the pictures' pixels.
vantrel_test(test_ribbon_styles SOURCES toolbar/ribbon/RibbonStylesTest.cpp toolbar/ribbon/PagerTestSupport.cpp
  draw/DrawTestSupport.cpp LIBS ribbon testscreens UNITS testunits_buttons TIMEOUT 600)
# The pager's handlers that free the pager or its form (tab-group strips and
# double clicks in the caption layer, the caption's maximize button, the
# active page taken out, the stored state restored while loading, settings
# copied in whose layout resizes a page), and a styler freed before the
# pager by the owner they share.
vantrel_test(test_ribbon_handlers SOURCES toolbar/ribbon/PagerHandlerFreesTest.cpp toolbar/ribbon/PagerTestSupport.cpp
  LIBS ribbon UNITS testunits_buttons TIMEOUT 600)
