// Linked into test programs that open a GL context: the GL driver is unloaded before the leak
// check runs, so its own allocations cannot be told apart from ours. Leak checking stays on for
// every test program without GL.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
