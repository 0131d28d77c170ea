# The fuzz configuration, included by the top-level CMakeLists.txt when KV_FUZZ is on. It builds in
# a directory of its own with clang: the libraries holding the parsers and one libFuzzer program per
# parser, no GUI, no platform layer, no test suites. scripts/fuzz.sh configures it.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KV_FUZZ needs clang with libFuzzer: configure a build directory of its own with "
                        "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ (scripts/fuzz.sh does).")
endif()

# Every object, the libraries under test included, carries coverage for the fuzzer and the
# AddressSanitizer and UndefinedBehaviorSanitizer checks. Undefined behaviour stops the run like a
# crash, so libFuzzer keeps the input and the run fails.
add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer
                    -Wno-unknown-warning-option)
add_link_options(-fsanitize=address,undefined)
# Line tables are all a sanitizer report needs (file, line, inlined frames); full debug information
# made the build twice as slow. A precompiled header without a timestamp lets ccache reuse the
# files built on it (scripts/fuzz.sh sets the sloppiness ccache asks for).
add_compile_options(-gline-tables-only "SHELL:-Xclang -fno-pch-timestamp")

# Excluded from "all": only the libraries a fuzz target links are compiled.
add_subdirectory(src/core EXCLUDE_FROM_ALL)
if(EXISTS "${PROJECT_SOURCE_DIR}/src/mcp/CMakeLists.txt")
    add_subdirectory(src/mcp EXCLUDE_FROM_ALL)
endif()

# The Qt headers every file includes are parsed once per library: the fuzz step has a time budget in
# CI, and with the line tables this halves the build there.
foreach(lib kvcore_model kvcore_imports kvcore_ai kvcore_pictures quorbmcp_core)
    if(TARGET ${lib})
        target_precompile_headers(${lib} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz/support/Precompiled.h")
    endif()
endforeach()

enable_testing()
add_subdirectory(fuzz)
