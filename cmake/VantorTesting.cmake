# GoogleTest and GoogleMock from Debian's source package, built with whichever toolchain
# configures this tree.
set(VANTOR_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VANTOR_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# vantor_add_test(NAME SOURCES ... LIBS ...): one test program, one CTest entry. Under the
# Windows build CTest starts it through the Wine wrapper (CMAKE_CROSSCOMPILING_EMULATOR), so one
# entry per program keeps the number of Wine starts small.
function(vantor_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()
