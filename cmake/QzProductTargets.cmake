# qz_depend_on_check(<check target> <dir>...): every target that compiles or
# links in the given folders (and the folders below them) waits for <check>,
# so that a build of any one of them runs it. A folder the build leaves out
# (Netvise on Windows) has no targets to wait.
function(qz_depend_on_check check)
  get_property(_added DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(_dir ${ARGN})
    if(NOT _dir IN_LIST _added)
      continue()
    endif()
    _qz_targets_below(_targets ${_dir})
    foreach(_target ${_targets})
      get_target_property(_type ${_target} TYPE)
      if(NOT _type STREQUAL "INTERFACE_LIBRARY" AND NOT _type STREQUAL "UTILITY")
        add_dependencies(${_target} ${check})
      endif()
    endforeach()
  endforeach()
endfunction()

function(_qz_targets_below out dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir ${_subdirs})
    _qz_targets_below(_below ${_subdir})
    list(APPEND _targets ${_below})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()
