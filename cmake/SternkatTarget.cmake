# One place that gives every target of the project the same warnings and sanitizers.
function(sternkat_target target)
  # -Wmissing-declarations: a function with external linkage needs a declaration in a
  # header; a helper of one file belongs in its anonymous namespace.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wmissing-declarations)
  # clang's -Wmissing-declarations checks something else; its name for the check is this.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wmissing-prototypes)
  endif()
  # GCC 12 at -O2 reports -Wrestrict inside libstdc++'s own std::string concatenation
  # (GCC bug 105651), not in our code; later GCC releases and clang do not.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(STERNKAT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(STERNKAT_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A library of one subsystem folder. Its headers are seen only by the targets that link it,
# so an include across the boundary fails to compile: the library offers them from a folder
# of its own in the build tree, include/<library>/<folder>/<header>, each a one-line header
# that includes the real one. A library grouped in subfolders offers theirs as
# <folder>/<subfolder>/<header>.
function(sternkat_library name)
  add_library(${name} STATIC ${ARGN})
  sternkat_target(${name})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.h)

  set(offered ${CMAKE_BINARY_DIR}/include/${name})
  # A header that moved away or was deleted must not stay reachable.
  file(GLOB_RECURSE stale RELATIVE ${offered}/${folder} ${offered}/*)
  if(stale)
    list(REMOVE_ITEM stale ${headers})
  endif()
  foreach(header ${stale})
    file(REMOVE ${offered}/${folder}/${header})
  endforeach()
  foreach(header ${headers})
    file(CONFIGURE OUTPUT ${offered}/${folder}/${header}
      CONTENT "#pragma once\n#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n")
  endforeach()
  target_include_directories(${name} PUBLIC ${offered})
endfunction()

# One GoogleTest executable per library, registered with CTest. LIBS are the libraries
# whose headers the tests include (the hosts library where they drive the headless host).
# Its cases carry the labels "unit" and the subsystem, the name of the test folder, so
# that `ctest -L` selects them.
function(sternkat_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  sternkat_target(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 30)
  # Discovered cases cannot take a list of labels, so the folder gives them theirs.
  get_filename_component(subsystem ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set_property(DIRECTORY APPEND PROPERTY LABELS unit ${subsystem})
endfunction()
