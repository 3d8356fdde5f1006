// Linked into every program of the sanitizer build. The runtime's interceptor of dynamic
// thread-local storage (the blocks of libraries loaded at run time, such as Qt's image plugins)
// guesses a block's bounds from a header that only an old C library wrote, whenever malloc happens
// to place the block 16 bytes past a page boundary. The guess reads whatever lies there, and the
// leak check at exit then crashes on the bogus range, after every test has passed. Without the
// interceptor the check scans the threads' static storage and stacks as before; what plugins keep
// in their own thread-local storage is not the program's to free.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
