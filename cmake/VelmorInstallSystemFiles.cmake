# SPDX-License-Identifier: GPL-3.0-or-later
# Runs at install time (cmake --install, cpack), when the prefix is known: the backend's unit and
# configuration file go to the system's places for /usr (/etc, /lib/systemd/system) and below the
# prefix otherwise. DESTDIR applies as for every other file.
# In: VELMOR_SOURCE_DIR, VELMOR_BINARY_DIR, VELMOR_BINDIR, VELMOR_SYSTEMD_UNIT_DIR (may be empty).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(etc /etc)
    set(units /lib/systemd/system)
else()
    set(etc ${CMAKE_INSTALL_PREFIX}/etc)
    set(units ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
endif()
if(VELMOR_SYSTEMD_UNIT_DIR)
    set(units ${VELMOR_SYSTEMD_UNIT_DIR})
endif()
set(VELMOR_BACKEND_CONFIG ${etc}/velmor/backend.conf)
set(VELMOR_BACKEND_PROGRAM ${CMAKE_INSTALL_PREFIX}/${VELMOR_BINDIR}/velmor-backend)
configure_file(${VELMOR_SOURCE_DIR}/dist/velmor-backend.service.in
    ${VELMOR_BINARY_DIR}/dist/velmor-backend.service @ONLY)
file(INSTALL DESTINATION ${units} TYPE FILE FILES ${VELMOR_BINARY_DIR}/dist/velmor-backend.service)
# It may hold the database password: root's alone.
file(INSTALL DESTINATION ${etc}/velmor TYPE FILE FILES ${VELMOR_SOURCE_DIR}/dist/backend.conf
    PERMISSIONS OWNER_READ OWNER_WRITE)
