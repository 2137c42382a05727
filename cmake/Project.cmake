# Shared helpers for the per-folder targets.
#
# Every layer folder is one library target named after the folder. Sources are picked up by glob so
# that adding a class pair needs no CMake edit; CONFIGURE_DEPENDS makes new files show up on the next
# build.
#
#   mirel_add_layer(<name> <dir> [INTERNAL <header>...])
#
# INTERNAL lists the headers (paths relative to <dir>) that are the layer's own business; every
# other header in <dir> is its API. See mirel_layer_headers.
function(mirel_add_layer name dir)
    cmake_parse_arguments(ARG "" "" "INTERNAL" ${ARGN})
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
    if(_srcs)
        add_library(${name} STATIC ${_srcs})
    else()
        add_library(${name} INTERFACE)
    endif()
    mirel_layer_headers(${name} ${dir} INTERNAL ${ARG_INTERNAL})
endfunction()

# Headers and include paths of a layer, so that the compiler itself keeps layers apart.
#
#   mirel_layer_headers(<target> <dir> [INTERNAL <header>...])
#
# A layer folder is included by its own name ("engine/node/Node.h", "framework/layers/RZLayer.h").
# No source folder goes on an include path, since a folder beside or above a layer would reach every
# header of every layer in it. Instead the configure step builds two trees of links under
# <build>/include/<target>/:
#   own/<name>  the whole folder: the layer's own sources (and its tests) see all of its headers;
#   api/<name>  one link per header that is not listed INTERNAL: what the layers above see.
# The target compiles with own/ (PRIVATE) and hands api/ to whoever links it (INTERFACE). An include
# of another layer's internal header, or of a layer above, fails with "No such file or directory".
# A public header may include only public headers.
function(mirel_layer_headers target dir)
    cmake_parse_arguments(ARG "" "" "INTERNAL" ${ARGN})
    get_filename_component(_name "${dir}" NAME)
    set(_root "${PROJECT_BINARY_DIR}/include/${target}")
    file(REMOVE_RECURSE "${_root}")
    file(MAKE_DIRECTORY "${_root}/own" "${_root}/api/${_name}")
    file(CREATE_LINK "${dir}" "${_root}/own/${_name}" SYMBOLIC)
    file(GLOB_RECURSE _headers CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*.h" "${dir}/*.hpp")
    foreach(_h ${ARG_INTERNAL})
        if(NOT EXISTS "${dir}/${_h}")
            message(FATAL_ERROR "${target}: internal header ${_h} is listed but ${dir}/${_h} does not exist")
        endif()
    endforeach()
    foreach(_h ${_headers})
        if(_h IN_LIST ARG_INTERNAL)
            continue()
        endif()
        get_filename_component(_sub "${_h}" DIRECTORY)
        file(MAKE_DIRECTORY "${_root}/api/${_name}/${_sub}")
        file(CREATE_LINK "${dir}/${_h}" "${_root}/api/${_name}/${_h}" SYMBOLIC)
    endforeach()
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${_root}/api")
    else()
        target_include_directories(${target} PRIVATE "${_root}/own" INTERFACE "${_root}/api")
    endif()
    set_property(GLOBAL APPEND PROPERTY MIREL_LAYER_TARGETS ${target})
    set_property(GLOBAL APPEND PROPERTY MIREL_LAYER_OWN_INCLUDES "${_root}/own")
endfunction()

# Fails the configure step when a layer puts a source folder on an include path (the repository
# root, platform/ or a layer folder itself): that would reach the internal headers of every layer in
# it and the layers above, and undo mirel_layer_headers. Runs once every folder has been read.
function(mirel_check_layer_include_paths)
    get_property(_targets GLOBAL PROPERTY MIREL_LAYER_TARGETS)
    foreach(_t ${_targets})
        get_target_property(_type ${_t} TYPE)
        set(_props INTERFACE_INCLUDE_DIRECTORIES)
        if(NOT _type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND _props INCLUDE_DIRECTORIES)
        endif()
        foreach(_p ${_props})
            get_target_property(_dirs ${_t} ${_p})
            if(NOT _dirs)
                continue()
            endif()
            foreach(_d ${_dirs})
                file(TO_CMAKE_PATH "${_d}" _d)
                string(REGEX REPLACE "/+$" "" _d "${_d}")
                string(FIND "${_d}/" "${PROJECT_BINARY_DIR}/" _in_build)
                string(FIND "${_d}/" "${PROJECT_SOURCE_DIR}/" _in_sources)
                if(_in_build EQUAL 0)
                    continue()  # the generated trees (the build folder may sit in the sources)
                endif()
                if(_in_sources EQUAL 0)
                    message(FATAL_ERROR "${_t}: the source folder ${_d} is on its include path (${_p}). "
                        "It reaches every header there, internal ones and layers above included. "
                        "Layers are included through mirel_layer_headers (cmake/Project.cmake).")
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL mirel_check_layer_include_paths)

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
    # Tests look inside: every layer's internal headers are in reach of them.
    get_property(_own GLOBAL PROPERTY MIREL_LAYER_OWN_INCLUDES)
    target_include_directories(${_name} PRIVATE ${_own})
    target_compile_definitions(${_name} PRIVATE
        MIREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        MIREL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        MIREL_TEST_DIR="${dir}")
    gtest_discover_tests(${_name}
        WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
        DISCOVERY_TIMEOUT 60)
    # A folder with a threaded test (a suite or test named *Threads*, the ones the ThreadSanitizer
    # run picks with ctest -R Threads) joins mirel_threaded_tests, so that run builds only those.
    foreach(_src ${_srcs})
        file(READ "${_src}" _text)
        if(_text MATCHES "TEST(_F|_P)?\\([A-Za-z0-9_, \t\r\n]*Threads")
            set_property(GLOBAL APPEND PROPERTY MIREL_THREADED_TEST_TARGETS ${_name})
            break()
        endif()
    endforeach()
endfunction()
