# The release this tree builds: its version and date, from the newest entry of
# debian/changelog, the one place where a release is written down. Sets OSZI_VERSION
# (e.g. 1.0.0) and OSZI_RELEASE_DATUM (ISO 8601, e.g. 2026-12-22).
include_guard(GLOBAL)

set(_oszi_changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_oszi_changelog})

# The first line: "oszilloskop (1.0.0) unstable; urgency=medium".
file(STRINGS ${_oszi_changelog} _oszi_kopf LIMIT_COUNT 1)
if(NOT _oszi_kopf MATCHES "^oszilloskop \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
    message(FATAL_ERROR "debian/changelog: the first line names no version x.y.z: ${_oszi_kopf}")
endif()
set(OSZI_VERSION ${CMAKE_MATCH_1})

# The entry's trailer: " -- Name <address>  Tue, 22 Dec 2026 07:20:30 +0000".
file(STRINGS ${_oszi_changelog} _oszi_trailer REGEX "^ -- " LIMIT_COUNT 1)
set(_oszi_monate Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT _oszi_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "debian/changelog: the newest entry's trailer has no date: ${_oszi_trailer}")
endif()
set(_oszi_tag ${CMAKE_MATCH_1})
set(_oszi_jahr ${CMAKE_MATCH_3})
list(FIND _oszi_monate ${CMAKE_MATCH_2} _oszi_monat)
if(_oszi_monat LESS 0)
    message(FATAL_ERROR "debian/changelog: no month '${CMAKE_MATCH_2}' in: ${_oszi_trailer}")
endif()
math(EXPR _oszi_monat "${_oszi_monat} + 1")
if(_oszi_monat LESS 10)
    string(PREPEND _oszi_monat 0)
endif()
if(_oszi_tag LESS 10)
    string(PREPEND _oszi_tag 0)
endif()
set(OSZI_RELEASE_DATUM ${_oszi_jahr}-${_oszi_monat}-${_oszi_tag})
