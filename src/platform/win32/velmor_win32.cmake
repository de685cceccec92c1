# SPDX-License-Identifier: GPL-3.0-or-later
# The Qt-free Win32 layer (target velmor_win32), for the Windows programs and, on Windows, for the
# secure store's data protection. Include it from a project configured for Windows.
if(NOT TARGET velmor_win32)
    set(velmor_win32_dir ${CMAKE_CURRENT_LIST_DIR})
    add_library(velmor_win32 STATIC)
    target_sources(velmor_win32 PRIVATE
        ${velmor_win32_dir}/commandline.cpp ${velmor_win32_dir}/commandline.h
        ${velmor_win32_dir}/comapartment.cpp ${velmor_win32_dir}/comapartment.h
        ${velmor_win32_dir}/console.cpp ${velmor_win32_dir}/console.h
        ${velmor_win32_dir}/dpapi.cpp ${velmor_win32_dir}/dpapi.h
        ${velmor_win32_dir}/dpiscale.cpp ${velmor_win32_dir}/dpiscale.h
        ${velmor_win32_dir}/enginehost.h ${velmor_win32_dir}/exitcode.h
        ${velmor_win32_dir}/mainwindow.cpp ${velmor_win32_dir}/mainwindow.h
        ${velmor_win32_dir}/titlebartheme.cpp ${velmor_win32_dir}/titlebartheme.h)
    # "commandline.h" for the launcher and its tests, "win32/dpapi.h" for the services.
    target_include_directories(velmor_win32 PUBLIC ${velmor_win32_dir} ${velmor_win32_dir}/..)
    target_compile_definitions(velmor_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
        _WIN32_WINNT=0x0A00 WINVER=0x0A00)
    target_link_libraries(velmor_win32 PUBLIC dwmapi shell32 ole32 gdi32 user32 advapi32)
endif()
