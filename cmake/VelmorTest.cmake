# SPDX-License-Identifier: GPL-3.0-or-later
# velmor_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... [LABELS l...] [ENV K=V...] [ARGS a...])
# One Qt Test executable registered with CTest.
function(velmor_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV;ARGS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;VELMOR_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMOR_BUILD_DIR=${PROJECT_BINARY_DIR};${T_ENV}")
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()
