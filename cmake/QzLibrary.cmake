# qz_glob_sources(<out> <dir>): the sources of a folder; one class per .h/.cpp
# pair keeps this list honest. A folder without sources stops the build.
function(qz_glob_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _src)
    message(FATAL_ERROR "No sources in ${dir}")
  endif()
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# qz_library(<target> <dir> [DEPS ...]): a static library of every .cpp in
# <dir>, which is also its public include folder.
function(qz_library target dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  qz_glob_sources(_src ${dir})
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${dir})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  qz_warnings(${target})
endfunction()
