// Linked into every test program: the leak checker ignores what system libraries keep for the
// life of the process (font and message-bus caches), so that only the program's leaks fail a
// test, however the test is started.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\n";
}
