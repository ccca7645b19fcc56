# Build helpers shared by every folder.

# Warnings for our own code only; third-party headers come in as system includes.
function(skimmer_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# skimmer_module(NAME "dir1;dir2" DEPS ...): a static library over every .cpp under the folders. A module whose
# folders hold no source yet is an interface library, so the layers above can name it already.
function(skimmer_module name dirs)
    cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS dirs)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${M_DEPS})
        target_compile_definitions(${name} PUBLIC SKIMMER_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
        skimmer_warnings(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${M_DEPS})
        target_compile_definitions(${name} INTERFACE SKIMMER_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    endif()
endfunction()

# skimmer_test_folder(DIR LIBS ...): one GoogleTest executable over every *Test.cpp in tests/DIR.
function(skimmer_test_folder dir)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*Test.cpp)
    if(NOT found)
        return()
    endif()
    string(REPLACE "/" "_" exe "test_${dir}")
    # Every test program sets its own process defaults (tests/support/TestProcessDefaults.cpp) and the
    # sanitizer defaults the game has (app/SanitizerOptions.cpp), so a test behaves the same under ctest, a
    # debugger or a direct run.
    add_executable(${exe} ${found} ${CMAKE_SOURCE_DIR}/tests/support/TestProcessDefaults.cpp
                          ${CMAKE_SOURCE_DIR}/app/SanitizerOptions.cpp)
    target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${exe} PRIVATE SKIMMER_BINARY="$<TARGET_FILE:skimmer>"
                                              SKIMMER_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
    skimmer_warnings(${exe})
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endfunction()
