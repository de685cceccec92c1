# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows test programs, built by the Windows project (src/platform/win32) and run by CTest
# through wine (tests/win32/CMakeLists.txt).
set(VELMOR_ICON ${PROJECT_SOURCE_DIR}/launcher/velmor.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/testprogram.rc.in ${CMAKE_CURRENT_BINARY_DIR}/testprogram.rc @ONLY)
foreach(name process dpapi theme window launcher console)
    add_executable(tst_win32_${name} ${CMAKE_CURRENT_LIST_DIR}/tst_win32_${name}.cpp ${CMAKE_CURRENT_BINARY_DIR}/testprogram.rc)
    target_include_directories(tst_win32_${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(tst_win32_${name} PRIVATE velmor_win32)
endforeach()
target_link_libraries(tst_win32_launcher PRIVATE version)
add_executable(console_child WIN32 ${CMAKE_CURRENT_LIST_DIR}/console_child.cpp ${CMAKE_CURRENT_BINARY_DIR}/testprogram.rc)
target_link_libraries(console_child PRIVATE velmor_win32)
target_link_options(console_child PRIVATE -municode)
