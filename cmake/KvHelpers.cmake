# Every folder owns its sources through globs, so adding a file needs no edit here.
function(kv_glob_sources out dir)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# A layer folder (src/core/<name>, src/platform/<name>) is one static library kv<layer>_<name>,
# so a folder's tests link only what that folder depends on.
function(kv_add_layer_library layer name)
    cmake_parse_arguments(KV "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    kv_glob_sources(_srcs "${CMAKE_CURRENT_SOURCE_DIR}")
    set(target "kv${layer}_${name}")
    add_library(${target} STATIC ${_srcs})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC ${KV_DEPS} PRIVATE ${KV_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY "KV_${layer}_LIBRARIES" ${target})
endfunction()
# A suite's own code (its cases, fixtures and helpers) is compiled without optimisation: the cases
# spend their time in the code under test, which keeps the build's, and optimising the suites was a
# third of a cold build's compiles. The mark (KV_TEST_CODE) gives the suites a precompiled header of
# their own, made without optimisation too (kv_share_precompiled_headers).
function(kv_compile_as_test_code target)
    target_compile_options(${target} PRIVATE -O0)
    set_property(TARGET ${target} PROPERTY KV_TEST_CODE ON)
endfunction()

# One GoogleTest executable per test folder: tests/<area>/<name>/*.cpp -> test_<area>_<name>.
# Tests run with a pinned zone and locale; a suite that needs others sets them itself.
function(kv_add_test_folder area name)
    cmake_parse_arguments(KV "GUI" "" "LIBS;ENV" ${ARGN})
    set(dir "${PROJECT_SOURCE_DIR}/tests/${area}/${name}")
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    if(NOT _srcs)
        return()
    endif()
    set(target "test_${area}_${name}")
    if(KV_GUI)
        set(_main "${PROJECT_SOURCE_DIR}/tests/support/TestMainGui.cpp")
    else()
        set(_main "${PROJECT_SOURCE_DIR}/tests/support/TestMainCore.cpp")
    endif()
    add_executable(${target} ${_srcs} ${_main})
    kv_compile_as_test_code(${target})
    if(KV_SANITIZE)
        target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp")
        target_compile_definitions(${target} PRIVATE KV_SANITIZED=1)
    endif()
    target_link_libraries(${target} PRIVATE ${KV_LIBS} GTest::gtest GTest::gmock)
    if(TARGET kvtestsupport)
        target_link_libraries(${target} PRIVATE kvtestsupport)
    endif()
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
    target_compile_definitions(${target} PRIVATE
        KV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        KV_BUILD_DIR="${PROJECT_BINARY_DIR}")
    set(_env "TZ=UTC;LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen;${KV_ENV}")
    if(KV_SANITIZE)
        # One process per suite: a sanitized process takes a second or two to start, which per case
        # would cost far more than the cases themselves, and a finding aborts the process anyway.
        add_test(NAME "${area}.${name}" COMMAND ${target})
        set_tests_properties("${area}.${name}" PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 600)
    else()
        gtest_discover_tests(${target}
            TEST_PREFIX "${area}.${name}."
            DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "${_env}")
    endif()
endfunction()

# Every target of `dir` and of the folders below it.
function(kv_targets_below out dir)
    get_property(_found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(d IN LISTS _subdirs)
        kv_targets_below(_below "${d}")
        list(APPEND _found ${_below})
    endforeach()
    set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Every target below `dir` that runs AUTOMOC.
function(kv_automoc_targets out dir)
    set(_found "")
    kv_targets_below(_targets "${dir}")
    foreach(t IN LISTS _targets)
        get_target_property(_automoc ${t} AUTOMOC)
        get_target_property(_type ${t} TYPE)
        if(_automoc AND NOT _type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND _found ${t})
        endif()
    endforeach()
    set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Code that moc generates is not ours to fix: its compilation unit of each target keeps warnings
# as warnings under KV_WERROR.
function(kv_relax_generated_code dir)
    kv_automoc_targets(_targets "${dir}")
    foreach(t IN LISTS _targets)
        get_target_property(_bin ${t} BINARY_DIR)
        set_source_files_properties("${_bin}/${t}_autogen/mocs_compilation.cpp" TARGET_DIRECTORY ${t}
            PROPERTIES COMPILE_OPTIONS "-Wno-error")
    endforeach()
endfunction()

# AUTOMOC runs moc through cmake/moc_cache.py, which gives back an earlier answer for the same input
# (the main and the sanitizer build moc the same two hundred headers; no compiler cache keeps moc's
# output). KV_MOC_CACHE=OFF runs moc itself.
option(KV_MOC_CACHE "Keep moc's answers across build folders (cmake/moc_cache.py)" ON)
function(kv_cache_moc dir)
    if(NOT KV_MOC_CACHE OR NOT EXISTS /usr/bin/python3)
        return()
    endif()
    set(wrapper "${PROJECT_BINARY_DIR}/kv-moc")
    file(GENERATE OUTPUT "${wrapper}"
        CONTENT "#!/bin/sh\nexec /usr/bin/python3 \"${PROJECT_SOURCE_DIR}/cmake/moc_cache.py\" \"$<TARGET_FILE:Qt6::moc>\" \"${PROJECT_SOURCE_DIR}\" \"${PROJECT_BINARY_DIR}\" \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    kv_automoc_targets(_targets "${dir}")
    if(_targets)
        set_target_properties(${_targets} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
    endif()
endfunction()

# Every library and executable target below `dir`.
function(kv_compiled_targets out dir)
    set(_found "")
    kv_targets_below(_targets "${dir}")
    foreach(t IN LISTS _targets)
        get_target_property(_type ${t} TYPE)
        if(_type STREQUAL "STATIC_LIBRARY" OR _type STREQUAL "EXECUTABLE")
            list(APPEND _found ${t})
        endif()
    endforeach()
    set(${out} ${_found} PARENT_SCOPE)
endfunction()

# A clang build (the main and the sanitizer build) parses the Qt and GoogleTest headers once per kind
# of target rather than once per batch (cmake/precompiled): one precompiled header for the core and
# platform libraries, one for the screens' libraries, one for the widget suites and one for the other
# suites, which are compiled unoptimised (kv_compile_as_test_code), each made by the first target of
# its kind and read by the others. clang reads a precompiled header lazily, so a batch pays only for
# what it uses; GCC's is several hundred megabytes read whole, slower than parsing the headers, so a
# GCC build has none. The precompiled header carries no timestamp, so ccache can reuse what was
# compiled on it (the scripts set the sloppiness ccache asks for).
function(kv_share_precompiled_headers dir)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        return()
    endif()
    kv_compiled_targets(_targets "${dir}")
    # The library every other of its kind links makes the header, so nobody waits for it longer
    # than the links already make them wait.
    list(REMOVE_ITEM _targets kvcore_model kvgui_widgets)
    list(PREPEND _targets kvcore_model kvgui_widgets)
    set(_owner_Core "")
    set(_owner_Gui "")
    set(_owner_Tests "")
    set(_owner_GuiTests "")
    foreach(t IN LISTS _targets)
        if(NOT TARGET ${t})
            continue()
        endif()
        get_target_property(_test_code ${t} KV_TEST_CODE)
        get_target_property(_links ${t} LINK_LIBRARIES)
        if(t MATCHES "^kvgui_")
            set(kind Gui)
        elseif(t MATCHES "^test_gui_")
            set(kind GuiTests)
        elseif(_test_code)
            # The suites; the support library they link includes no GoogleTest header and keeps
            # none, as GoogleTest's own definitions would then differ from its header's.
            if(NOT _links MATCHES "GTest::")
                continue()
            endif()
            set(kind Tests)
        elseif(t MATCHES "^(kvcore_|kvplatform_|quorbmcp_core$|kvbenchgen$)")
            set(kind Core)
        elseif(t MATCHES "^bench_")
            # A benchmark of a screen links the screens' libraries; the others only the core.
            if(_links MATCHES "(^|;)(kvui|kvgui_[a-z_]+)(;|$)")
                set(kind Gui)
            else()
                set(kind Core)
            endif()
        else()
            continue()
        endif()
        target_compile_options(${t} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
        if(_owner_${kind})
            target_precompile_headers(${t} REUSE_FROM ${_owner_${kind}})
        else()
            target_precompile_headers(${t} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/precompiled/${kind}.h")
            set(_owner_${kind} ${t})
        endif()
    endforeach()
endfunction()
