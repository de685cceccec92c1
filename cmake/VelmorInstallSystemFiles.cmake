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
# A folder of this install's own: installs of one build may run at the same time (the tests).
string(RANDOM LENGTH 12 run)
set(staging ${VELMOR_BINARY_DIR}/dist/install-${run})
configure_file(${VELMOR_SOURCE_DIR}/dist/velmor-backend.service.in ${staging}/velmor-backend.service @ONLY)
file(INSTALL DESTINATION ${units} TYPE FILE FILES ${staging}/velmor-backend.service)
file(REMOVE_RECURSE ${staging})
# It may hold the database password: root's alone.
file(INSTALL DESTINATION ${etc}/velmor TYPE FILE FILES ${VELMOR_SOURCE_DIR}/dist/backend.conf
    PERMISSIONS OWNER_READ OWNER_WRITE)
