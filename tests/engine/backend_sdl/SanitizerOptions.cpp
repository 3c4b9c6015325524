// Sanitizer settings of the window tests. The GL driver that SDL loads and unloads keeps its
// allocations until exit; they show up as leaks in an unknown module, which no suppression can
// name, so leak checking is off here (it stays on for every other test program).
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name AddressSanitizer looks for
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
