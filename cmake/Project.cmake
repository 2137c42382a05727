# Shared helpers for the per-folder targets.
#
# Every layer folder is one library target named after the folder. Sources are picked up by glob so
# that adding a class pair needs no CMake edit; CONFIGURE_DEPENDS makes new files show up on the next
# build.

function(mirel_add_layer name dir)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
    if(_srcs)
        add_library(${name} STATIC ${_srcs})
    else()
        add_library(${name} INTERFACE)
    endif()
endfunction()

# One GoogleTest executable per test folder: tests/<path>/*.cpp becomes test_<path with _>.
function(mirel_add_test_dir dir)
    cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
    file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(NOT _srcs)
        return()
    endif()
    file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}/tests" "${dir}")
    string(REPLACE "/" "_" _name "test_${_rel}")
    add_executable(${_name} ${_srcs})
    # A folder may bring its own main (main.cpp); otherwise GoogleTest's is used.
    if(EXISTS "${dir}/main.cpp")
        set(_main GTest::gtest)
    else()
        set(_main GTest::gtest_main)
    endif()
    target_link_libraries(${_name} PRIVATE ${ARG_LIBS} ${_main} GTest::gmock Threads::Threads)
    target_compile_definitions(${_name} PRIVATE
        MIREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        MIREL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        MIREL_TEST_DIR="${dir}")
    gtest_discover_tests(${_name}
        WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
        DISCOVERY_TIMEOUT 60)
endfunction()
