# Warnings for the system's own targets; third-party headers come in as SYSTEM.
function(qz_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
endfunction()

# Collect the sources of a folder; one class per .h/.cpp pair keeps this list honest.
function(qz_glob_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# qz_library(<target> <dir> [DEPS ...]): a static library of every .cpp in <dir>;
# an INTERFACE library while the folder has no sources yet.
function(qz_library target dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_INCLUDES" ${ARGN})
  qz_glob_sources(_src ${dir})
  if(_src)
    add_library(${target} STATIC ${_src})
    target_include_directories(${target} PUBLIC ${dir} ${ARG_PUBLIC_INCLUDES})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    qz_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${dir} ${ARG_PUBLIC_INCLUDES})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
