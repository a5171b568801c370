// Linked into the build-time tools of a fuzzing build, which run with the sanitizers of the
// libraries they use: the fonts' caches live until the process ends, which is no leak.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
