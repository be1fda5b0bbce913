// Linked into test programs that open a GL context. The software GL driver leaves worker threads
// running to the end of the process, and the leak check's thread tracer can crash on them at
// exit, failing a test that passed. Leak checking stays on for every test program without GL,
// and for the game binary itself (tests/scenario/app, tests/scenario/bot).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
