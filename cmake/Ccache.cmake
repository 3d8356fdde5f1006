# Use ccache when it is installed. The base directory and the unhashed working directory let a
# fresh clone in another folder (as CI makes) reuse what an earlier build left in the cache.
find_program(QV_CCACHE ccache)
if(QV_CCACHE)
  set(_qv_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${QV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_qv_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_qv_launcher})
endif()
