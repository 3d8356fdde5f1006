# Precompiled headers: the standard library and Qt headers that most sources include are parsed
# once per kind of target instead of once per source. The layer libraries share one header built
# with the first of them; the test programs share one built with the first test program (their
# code model differs from the libraries', so they cannot reuse the libraries' header).
# Off by default: under the sanitizers the header is large enough that small sources compile
# slower with it, and the compiler cache, which carries the checks from one clean clone to the
# next, hits reliably only without it. Configure with -DQV_PCH=ON to try it.
option(QV_PCH "Use precompiled headers" OFF)

set(QV_PCH_HEADERS
    <algorithm> <array> <cmath> <cstddef> <cstdint> <cstring> <functional> <limits> <map>
    <memory> <optional> <set> <string> <string_view> <unordered_map> <unordered_set> <utility>
    <vector>
    <QByteArray> <QColor> <QList> <QString> <QStringList> <QStringView> <QTextCharFormat>
    <QTextCursor> <QTextDocument> <QVariant>)

if(QV_PCH AND QV_CCACHE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # ccache hashes the preprocessed source; with this gcc leaves a mark of the header in it.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

# The layer libraries: the first one named builds the header, the others reuse it.
function(qv_library_pch target)
  if(NOT QV_PCH)
    return()
  endif()
  get_property(_owner GLOBAL PROPERTY QV_LIBRARY_PCH_OWNER)
  if(_owner)
    target_precompile_headers(${target} REUSE_FROM ${_owner})
  else()
    target_precompile_headers(${target} PRIVATE ${QV_PCH_HEADERS})
    set_property(GLOBAL PROPERTY QV_LIBRARY_PCH_OWNER ${target})
  endif()
endfunction()

# The test programs: the same, with GoogleTest added.
function(qv_test_pch target)
  if(NOT QV_PCH)
    return()
  endif()
  get_property(_owner GLOBAL PROPERTY QV_TEST_PCH_OWNER)
  if(_owner)
    target_precompile_headers(${target} REUSE_FROM ${_owner})
  else()
    target_precompile_headers(${target} PRIVATE ${QV_PCH_HEADERS} <gtest/gtest.h>)
    set_property(GLOBAL PROPERTY QV_TEST_PCH_OWNER ${target})
  endif()
endfunction()
