# The X11 libraries used beside Qt's own, found once, as FindX11's imported targets:
# - X11::xcb and X11::xcb_xkb: the run time (platform/fenstersystem/fenstersystem_xcb.cpp)
#   watches for its window being destroyed by another client, asks for key repeats without
#   releases, which keys are down and where the keyboard focus is, and asks a display why it
#   did not open. On Linux they are required unless OSZI_X11 is turned off, and then the run
#   time does none of it.
# - X11::xcb_xtest: the test environment's XTest input (xeingabe.h: tst_tasten, tst_vorleser)
#   and the benchmark's; the real-X tests (tst_x11, tst_tasten, tst_anzeigen, tst_vorleser) are
#   built only with it.
# - X11::xcb_damage (which FindX11 does not know; made here the same way): the benchmark sees
#   the frames and the first frame as the X server does.
include_guard(GLOBAL)
include(FeatureSummary)

find_package(X11 QUIET)
set_package_properties(X11 PROPERTIES TYPE RECOMMENDED
    DESCRIPTION "the X11 libraries beside Qt's own: xcb, xcb-xkb, xcb-xtest, xcb-damage"
    PURPOSE "the window-destruction guard and one click per held key on X11, real input in the tests and the benchmark")

find_library(X11_xcb_damage_LIB xcb-damage)
find_path(X11_xcb_damage_INCLUDE_PATH xcb/damage.h)
if(X11_xcb_damage_LIB AND X11_xcb_damage_INCLUDE_PATH AND NOT TARGET X11::xcb_damage)
    add_library(X11::xcb_damage UNKNOWN IMPORTED)
    set_target_properties(X11::xcb_damage PROPERTIES IMPORTED_LOCATION "${X11_xcb_damage_LIB}"
        INTERFACE_INCLUDE_DIRECTORIES "${X11_xcb_damage_INCLUDE_PATH}"
        INTERFACE_LINK_LIBRARIES X11::xcb)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(_oszi_x11_vorgabe ON)
else()
    set(_oszi_x11_vorgabe OFF)
endif()
option(OSZI_X11 "The X11 parts of the run time (needs xcb and xcb-xkb)" ${_oszi_x11_vorgabe})
if(OSZI_X11 AND NOT (TARGET X11::xcb AND TARGET X11::xcb_xkb))
    message(FATAL_ERROR "The X11 parts of the run time need xcb and xcb-xkb (Debian: libxcb1-dev "
        "libxcb-xkb-dev). Without them the program does not notice its window being destroyed "
        "by another X client; to build so anyway, configure with -DOSZI_X11=OFF.")
endif()
add_feature_info(X11-Fenstersystem OSZI_X11
    "the run time's X11 parts: the window-destruction guard, key repeats without releases")

set(OSZI_XTEST OFF)
if(TARGET X11::xcb AND TARGET X11::xcb_xtest)
    set(OSZI_XTEST ON)
endif()
add_feature_info(XTest OSZI_XTEST "real input through the X server: tst_x11, tst_tasten, tst_vorleser")
set(OSZI_DAMAGE OFF)
if(TARGET X11::xcb_damage)
    set(OSZI_DAMAGE ON)
endif()
add_feature_info(DAMAGE OSZI_DAMAGE "the benchmark's frames and first frame as the X server sees them")
