# What `cmake --install` puts where, and the Debian package that CPack builds from it.
#
#   bin/wrenfold                                   the launcher: starts the program in the
#                                                  user's data folder (the desktop entry runs it)
#   libexec/wrenfold/wrenfold                      the program; it keeps the working directory
#                                                  it is started in
#   share/applications/wrenfold.desktop            the desktop entry
#   share/metainfo/io.github.wrenfold.Wrenfold.metainfo.xml
#   share/icons/hicolor/<N>x<N>/apps/wrenfold.png  the icon, N = 16 ... 256, and scalable/ as SVG
#   bin/wrenfold-tool                              the companion command (export, check,
#                                                  backups, restore)
#   share/man/man1/wrenfold.1.gz, wrenfold-tool.1.gz  the manual pages
#   share/doc/wrenfold/README.md
#   share/doc/wrenfold/copyright, changelog.gz     the licence and the changes, in the forms
#                                                  Debian gives them
#
# The program's own pictures (map strip, arrows, window icon) are built into it as Qt
# resources; nothing reads them from disk.
include(GNUInstallDirs)

set(WRENFOLD_APP_ID "io.github.wrenfold.Wrenfold")
# The day this version was released, as the AppStream metainfo lists it.
set(WRENFOLD_RELEASE_DATE "2026-12-20")
set(_wf_packaging "${CMAKE_SOURCE_DIR}/packaging")
set(_wf_generated "${CMAKE_BINARY_DIR}/packaging")
set(_wf_program_dir "${CMAKE_INSTALL_LIBEXECDIR}/wrenfold")
# The Maintainer of the Debian package and the author of its changelog's entry: a name and an
# address, as Debian requires. A packager sets their own.
set(WRENFOLD_MAINTAINER "Wrenfold developers <wrenfold@users.noreply.github.com>" CACHE STRING
    "The Maintainer field of the Debian package: Name <address>")
if(NOT WRENFOLD_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "WRENFOLD_MAINTAINER must be 'Name <address>', got '${WRENFOLD_MAINTAINER}'.")
endif()

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The launcher finds the program relative to its own place, so the tree can be installed under
# any prefix (or staged by CPack) and still work.
file(RELATIVE_PATH WRENFOLD_LAUNCH_PROGRAM "/${CMAKE_INSTALL_BINDIR}" "/${_wf_program_dir}/wrenfold")
configure_file("${_wf_packaging}/wrenfold-launch.in" "${_wf_generated}/wrenfold" @ONLY)
configure_file("${_wf_packaging}/${WRENFOLD_APP_ID}.metainfo.xml.in"
               "${_wf_generated}/${WRENFOLD_APP_ID}.metainfo.xml" @ONLY)

# The release day in the changelog's form (RFC 2822): "Sun, 20 Dec 2026 12:00:00 +0000". The
# day of the week by Sakamoto's rule.
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _wf_date "${WRENFOLD_RELEASE_DATE}")
if(NOT _wf_date)
    message(FATAL_ERROR "WRENFOLD_RELEASE_DATE must be YYYY-MM-DD, got '${WRENFOLD_RELEASE_DATE}'.")
endif()
math(EXPR _wf_year "${CMAKE_MATCH_1}")
math(EXPR _wf_month "1${CMAKE_MATCH_2} - 100")
math(EXPR _wf_day "1${CMAKE_MATCH_3} - 100")
math(EXPR _wf_month_index "${_wf_month} - 1")
set(_wf_shifts 0 3 2 5 0 3 5 1 4 6 2 4)
list(GET _wf_shifts ${_wf_month_index} _wf_shift)
set(_wf_y ${_wf_year})
if(_wf_month LESS 3)
    math(EXPR _wf_y "${_wf_year} - 1")
endif()
math(EXPR _wf_weekday "(${_wf_y} + ${_wf_y} / 4 - ${_wf_y} / 100 + ${_wf_y} / 400 + ${_wf_shift} + ${_wf_day}) % 7")
set(_wf_weekdays Sun Mon Tue Wed Thu Fri Sat)
list(GET _wf_weekdays ${_wf_weekday} _wf_weekday_name)
set(_wf_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _wf_months ${_wf_month_index} _wf_month_name)
set(WRENFOLD_RELEASE_DATE_RFC2822
    "${_wf_weekday_name}, ${CMAKE_MATCH_3} ${_wf_month_name} ${_wf_year} 12:00:00 +0000")
configure_file("${_wf_packaging}/changelog.in" "${_wf_generated}/changelog" @ONLY)

# The manual pages and the changelog are installed compressed, as Debian's are (gzip -9n: no
# name or time in the header, so the same page gives the same bytes).
find_program(WRENFOLD_GZIP gzip REQUIRED)
set(_wf_compressed)
foreach(source "${_wf_packaging}/wrenfold.1" "${_wf_packaging}/wrenfold-tool.1"
               "${_wf_generated}/changelog")
    get_filename_component(_wf_name "${source}" NAME)
    set(_wf_gz "${_wf_generated}/${_wf_name}.gz")
    add_custom_command(OUTPUT "${_wf_gz}"
                       COMMAND "${WRENFOLD_GZIP}" -9nc "${source}" > "${_wf_gz}"
                       DEPENDS "${source}" VERBATIM)
    list(APPEND _wf_compressed "${_wf_gz}")
endforeach()
add_custom_target(wrenfold_compressed_docs ALL DEPENDS ${_wf_compressed})

install(TARGETS wrenfold RUNTIME DESTINATION "${_wf_program_dir}")
install(PROGRAMS "${_wf_generated}/wrenfold" DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS wrenfold-tool RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${_wf_generated}/wrenfold.1.gz" "${_wf_generated}/wrenfold-tool.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${_wf_packaging}/wrenfold.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_wf_generated}/${WRENFOLD_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(size 16 32 48 64 128 256)
    install(FILES "${CMAKE_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/wrenfold.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${CMAKE_SOURCE_DIR}/resources/icons/hicolor/scalable/apps/wrenfold.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${CMAKE_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
# The licence, in the form Debian's packages give it.
install(FILES "${_wf_packaging}/copyright" "${_wf_generated}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh does it all).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "wrenfold")
set(CPACK_PACKAGE_VENDOR "Wrenfold")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal desktop diary, one dated page for every day")
# Lines of at most 79 characters, as Debian's package tools show them (with a blank before).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Wrenfold keeps a diary of dated pages, one for every day it is started,"
    "each with a one-line memo. Earlier pages can be read, listed by date and"
    "memo and searched; only today's page is written. Several people can keep"
    "a diary on one computer, each signing in with a name and a password. The"
    "preferences are always stored enciphered, and the diary too if the user"
    "chooses.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${WRENFOLD_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT") # wrenfold_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries the program links (Qt, the C++ runtime) come from dpkg-shlibdeps; the fonts
# that stand in for the ones the windows are designed with are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Pages may be written in any script: fonts for the other scripts and for emoji, where the
# desktop has none of its own. On a GTK desktop (GNOME, Xfce and others) the desktop's light or
# dark theme reaches Qt programs through Qt's GTK platform theme.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "hicolor-icon-theme, fonts-noto-core, fonts-noto-cjk, fonts-noto-color-emoji, qt6-gtk-platformtheme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
