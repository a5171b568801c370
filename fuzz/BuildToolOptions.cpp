// Linked into the build-time tools of a fuzz build, which run while the build goes on: they
// stand on libraries built with AddressSanitizer, and the caches fontconfig keeps to the end
// are no leaks of ours.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
