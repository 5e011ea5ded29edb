# Checks that only src/platform/ and src/hosts/ include headers of the operating system or
# the terminal: everywhere else in src/ a <header> must be one of the C++ standard library,
# without the two that reach the operating system directly (<filesystem>, <csignal>), or
# a library named below for its folder; and a "header" must be one of the tree's own
# (folder/name.h under src/). Run as: cmake -DSOURCE_DIR=<tree> -P <this file>
cmake_minimum_required(VERSION 3.20)

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)
# Libraries that are no part of the operating system, by the folder that may use them.
set(allowed_in_imaging zlib.h)
# The compiler's own intrinsics, for the SHA instructions of x86-64 processors.
set(allowed_in_history sqlite3.h cpuid.h immintrin.h)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(found "")
set(checked 0)
foreach(file ${files})
  if(file MATCHES "^(platform|hosts)/")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  set(folder "")
  if(file MATCHES "^([a-z_]+)/")
    set(folder ${CMAKE_MATCH_1})
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*" "\\1" header "${line}")
    if(header IN_LIST standard_headers)
      continue()
    endif()
    if(folder AND header IN_LIST allowed_in_${folder})
      continue()
    endif()
    string(APPEND found "  src/${file}: <${header}>\n")
  endforeach()
  file(STRINGS ${SOURCE_DIR}/src/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "^[a-z_]+/([a-z_]+/)?[a-z0-9_]+\\.h$" OR NOT EXISTS ${SOURCE_DIR}/src/${header})
      string(APPEND found "  src/${file}: \"${header}\"\n")
    endif()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "Only src/platform/ and src/hosts/ may include these headers:\n${found}")
endif()
message(STATUS "${checked} files outside the platform and the hosts include no system headers")
