# Each layer is one static library made of every source below its folders. Helpers keep their
# own folders, so adding a file never means editing a shared list.
function(qv_layer_sources out)
  set(_all)
  foreach(dir IN LISTS ARGN)
    file(GLOB _s CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
    list(APPEND _all ${_s})
  endforeach()
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# One test program per area under tests/<area>. CTest runs each program once: a process per
# test case costs far more in sanitizer and Qt start-up than the tests themselves.
# QV_TEST_PER_CASE=ON lists every case in CTest instead (for `ctest -R` on one case).
# Every test program starts in tests/TestMain.cpp; with STARTUP it runs the program's start-up
# before its tests.
# QV_UNITY_TESTS (on by default) compiles a program's test sources eight to a unit: the test
# sources parse the same large headers, and under the sanitizers that parsing is most of a clean
# build's time. Sources that clash with a neighbour at file scope are listed in tests/CMakeLists.txt.
option(QV_UNITY_TESTS "Compile test sources in batches" ON)
function(qv_area_tests area)
  cmake_parse_arguments(T "STARTUP" "" "LIBS" ${ARGN})
  file(GLOB _s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${area}/*.cpp)
  if(NOT _s)
    return()
  endif()
  string(REPLACE "/" "_" _name "test_${area}")
  add_executable(${_name} ${_s} ${CMAKE_SOURCE_DIR}/tests/LeakSuppressions.cpp
                 ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp ${QV_SANITIZER_OPTIONS})
  target_link_libraries(${_name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_STARTUP)
    target_compile_definitions(${_name} PRIVATE QV_TEST_STARTUP)
  endif()
  target_include_directories(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${_name} PRIVATE QV_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  qv_test_pch(${_name})
  if(QV_UNITY_TESTS)
    set_target_properties(${_name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A unit includes its sources as headers, and gcc then warns about every test fixture kept
    # in a source's anonymous namespace, which is where a fixture belongs.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${_name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(QV_TEST_PER_CASE)
    gtest_discover_tests(${_name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    add_test(NAME ${_name} COMMAND ${_name})
    set_tests_properties(${_name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
