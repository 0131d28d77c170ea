// Linked into every suite of the sanitizer build (KV_SANITIZE), so a suite behaves the same under
// CTest, during test discovery at build time and when started by hand. An ASAN_OPTIONS or
// UBSAN_OPTIONS in the environment still overrides these.
//
// Leak detection is off: Qt keeps caches and singletons (fonts, styles, platform plugins, the
// accessibility bridge) alive until the process ends by design, so every suite would report them,
// and a leaked widget is no danger to the user's data. The run looks for memory used after it was
// freed and for undefined behaviour, and stops at the first one, with its stack.

extern "C" {

// The sanitizer runtimes look these hooks up by their reserved names.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
__attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0:abort_on_error=1";
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
__attribute__((used, visibility("default"))) const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
}
