# SPDX-License-Identifier: GPL-3.0-or-later
# Installing (cmake --install, DESTDIR and CMAKE_INSTALL_PREFIX respected) and the Debian packages
# (cpack -G DEB). Layout under the prefix:
#   bin/velmor bin/velmor-backend bin/velmor-catalog bin/velmor-state
#   LIBDIR/velmor/qml/Velmor/   the application's QML module; the launcher finds it from its own place
#   share/applications, share/metainfo, share/icons/hicolor, share/man, share/doc/velmor
#   the backend's unit and configuration file (systemd's and SYSCONFDIR's places)
include(GNUInstallDirs)

set(VELMOR_APP_ID "tv.velmor.Velmor")
set(VELMOR_QML_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/velmor/qml")
# Where the program finds its module, seen from its own folder: a moved tree keeps working.
file(RELATIVE_PATH velmor_qml_from_bin "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${VELMOR_QML_INSTALL_DIR}")
target_compile_definitions(velmor PRIVATE VELMOR_QML_RELDIR="${velmor_qml_from_bin}")

set(VELMOR_SYSTEMD_UNIT_DIR "" CACHE PATH
    "Where the backend's systemd unit goes (empty: /lib/systemd/system for the prefix /usr, else below the prefix)")

# Programs. The plugin finds the module's library beside itself.
install(TARGETS velmor velmor-catalog velmor-state RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT player)
install(TARGETS velmor-backend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT backend)
set_target_properties(velmor_uiplugin velmor_ui PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS velmor_ui velmor_uiplugin
    LIBRARY DESTINATION ${VELMOR_QML_INSTALL_DIR}/Velmor NAMELINK_SKIP COMPONENT player)
get_target_property(velmor_module_dir velmor_ui LIBRARY_OUTPUT_DIRECTORY)
install(FILES ${velmor_module_dir}/qmldir ${velmor_module_dir}/velmor_ui.qmltypes
    DESTINATION ${VELMOR_QML_INSTALL_DIR}/Velmor COMPONENT player)

# The icon: one drawing, the PNG sizes made from it at build time.
find_program(VELMOR_RSVG_CONVERT rsvg-convert REQUIRED)
set(velmor_icon_svg ${PROJECT_SOURCE_DIR}/dist/velmor.svg)
set(velmor_icon_pngs)
foreach(size 16 24 32 48 64 128 256 512)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${VELMOR_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${VELMOR_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${velmor_icon_svg}
        DEPENDS ${velmor_icon_svg} VERBATIM)
    list(APPEND velmor_icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT player)
endforeach()
add_custom_target(velmor_icons ALL DEPENDS ${velmor_icon_pngs})
install(FILES ${velmor_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${VELMOR_APP_ID}.svg COMPONENT player)

# Desktop entry, AppStream metadata, manual pages, licence.
install(FILES dist/${VELMOR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT player)
install(FILES dist/${VELMOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT player)
# Debian wants manual pages compressed with the highest level and no time stamp.
set(velmor_man_pages velmor.1:player velmor-catalog.1:player velmor-state.1:player velmor-backend.8:backend)
foreach(entry ${velmor_man_pages})
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 page)
    list(GET parts 1 component)
    string(REGEX REPLACE ".*\\." "" section ${page})
    set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/dist/man/${page} ${gz}
        DEPENDS ${PROJECT_SOURCE_DIR}/dist/man/${page} VERBATIM)
    list(APPEND velmor_man_gz ${gz})
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()
add_custom_target(velmor_man ALL DEPENDS ${velmor_man_gz})

# The backend as a service. The unit reads the configuration file as a credential, so the file
# may stay root's alone although the service runs as a dynamic user.
install(CODE "
    set(VELMOR_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
    set(VELMOR_BINARY_DIR \"${PROJECT_BINARY_DIR}\")
    set(VELMOR_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(VELMOR_SYSTEMD_UNIT_DIR \"${VELMOR_SYSTEMD_UNIT_DIR}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/VelmorInstallSystemFiles.cmake\")" COMPONENT backend)

# Licence and release notes of each package, the notes compressed as Debian wants them.
configure_file(dist/debian/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${CMAKE_BINARY_DIR}/dist/changelog
        ${CMAKE_BINARY_DIR}/dist/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog VERBATIM)
add_custom_target(velmor_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
foreach(package velmor velmor-backend)
    if(package STREQUAL "velmor")
        set(component player)
    else()
        set(component backend)
    endif()
    install(FILES dist/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES dist/debian/velmor-backend.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME velmor-backend COMPONENT backend)

# Debian packages: velmor (player and tools) and velmor-backend (the service).
set(CPACK_PACKAGE_NAME velmor)
set(CPACK_PACKAGE_VENDOR "Velmor")
set(CPACK_PACKAGE_CONTACT "Velmor developers <dev@velmor.tv>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL player backend)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmor.tv")
set(CPACK_DEBIAN_PLAYER_PACKAGE_NAME velmor)
set(CPACK_DEBIAN_PLAYER_PACKAGE_SECTION video)
# What the shared libraries do not tell: libmpv is opened at the first player, the QML modules
# are imported by name.
set(CPACK_DEBIAN_PLAYER_PACKAGE_DEPENDS
    "libmpv2 (>= 0.35), qml6-module-qtquick, qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtqml-models, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window")
set(CPACK_DEBIAN_PLAYER_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc")
set(CPACK_DEBIAN_PLAYER_DESCRIPTION "IPTV player for M3U playlists and Xtream panels
Velmor plays live channels, movies and series from an extended M3U address
or an Xtream-style panel account, with search, favourites, a programme guide
and resume. Its screens are in Turkish.")
set(CPACK_DEBIAN_BACKEND_PACKAGE_NAME velmor-backend)
set(CPACK_DEBIAN_BACKEND_PACKAGE_SECTION net)
set(CPACK_DEBIAN_BACKEND_PACKAGE_DEPENDS "libqt6sql6-sqlite | libqt6sql6-psql")
set(CPACK_DEBIAN_BACKEND_PACKAGE_SUGGESTS "libqt6sql6-psql, postgresql")
set(CPACK_DEBIAN_BACKEND_DESCRIPTION "device and playlist service for the Velmor player
velmor-backend registers Velmor players, keeps their playlists and serves the
activation page on which a phone adds playlists for a device. It speaks HTTP
and HTTPS and keeps its data in SQLite or PostgreSQL.")
# The configuration file is the administrator's: upgrades keep their edits. The unit is shipped,
# not enabled: a device service starts when its administrator says so.
configure_file(dist/debian/backend-conffiles ${CMAKE_BINARY_DIR}/dist/debian-backend/conffiles COPYONLY)
set(CPACK_DEBIAN_BACKEND_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/dist/debian-backend/conffiles)
set(CPACK_DEBIAN_BACKEND_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
