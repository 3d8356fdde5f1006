# What clang needs to build the tree as gcc does. gcc frees with the sized operator delete from
# C++14 on; clang 14 declares it only when asked.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fsized-deallocation>)
endif()

# A fuzz build with no build type named runs optimised a little (far more executions than at
# -O0) and keeps its assertions and line tables for the reports.
if(QV_FUZZ AND NOT CMAKE_BUILD_TYPE)
  add_compile_options(-O1 -gline-tables-only)
endif()
