# The sanitizer configuration, included by the top-level CMakeLists.txt when KV_SANITIZE is on. It
# builds in a directory of its own (scripts/asan.sh uses build-asan/, with clang): the widget suites
# under tests/gui, the data-file codec suite and the libraries they link, each object with
# AddressSanitizer and UndefinedBehaviorSanitizer. No program, no benchmark, no end-to-end or other
# core suite: the widget suites are where a card, a menu or a sheet is destroyed while one of its own
# handlers runs, and they reach every screen in a fraction of the end-to-end suite's time; the codec
# reads whatever lies on disk. CI runs the widget suites here only (KV_WIDGET_SUITES).
#
# Undefined behaviour stops the test like a crash (-fno-sanitize-recover), so a finding fails CTest.
# Line tables are all a report needs (file, line, inlined frames). Unoptimised code keeps every check
# and exact stacks; the instrumented optimiser was most of this build's time (clang at -O0 compiles it
# in under half of GCC's time at -O1), and the suites run only a little slower.
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O0 -g1)
add_link_options(-fsanitize=address,undefined)
# Qt 6.4's own inline list code (a QList of plain values compared or copied) passes the null data
# pointer of an empty list to memcmp or memcpy with a length of 0 (qarraydataops.h). That
# code is compiled into our objects, so the nonnull-attribute check would stop every suite that
# compares two empty lists; later Qt versions no longer do it. Runtime suppressions do not apply to
# checks that stop the run, hence the flag.
add_compile_options(-fno-sanitize=nonnull-attribute)

# Excluded from "all": only the libraries a widget suite links are compiled.
add_subdirectory(src EXCLUDE_FROM_ALL)

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
# tests/CMakeLists.txt adds only the widget suites and the codec suite in this configuration.
add_subdirectory(tests)

if(KV_WERROR)
    kv_relax_generated_code("${PROJECT_SOURCE_DIR}")
endif()
kv_cache_moc("${PROJECT_SOURCE_DIR}")
# Most of an unoptimised compile is parsing headers; this build is what the widget suites wait for
# in CI.
kv_share_precompiled_headers("${PROJECT_SOURCE_DIR}")
