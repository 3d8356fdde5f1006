add_compile_options(-Wall -Wextra)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  # Sanitized debug builds run the whole test suite; -O1 keeps them quick without losing checks.
  add_compile_options(-O1)
endif()
