add_compile_options(-Wall -Wextra)
# Debug builds stay unoptimised: the sanitizers check the same at -O0, and -O1 doubled the compile
# time of every source, which a cold two-core CI build cannot afford. Speed is measured by the
# benchmarks in a release build, never by the tests.
