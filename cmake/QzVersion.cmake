# qz_attach_version(<target> <product name> [<a.b.c.d>]): gives a program its
# version block (product and file version = the given version, else the project
# version; translation 0409/04B0), which
# GetFileVersionInfoW / VerQueryValueW read from the program file. Windows
# programs carry it as a version resource, with the manifest that asks for
# administrator rights; POSIX programs as the stand-ins' embedded block.
set(QZ_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/QzVersion.cpp.in)
set(QZ_VERSION_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/QzVersion.rc.in)
set(QZ_MANIFEST_FILE ${CMAKE_CURRENT_LIST_DIR}/QzProgram.manifest)

function(qz_attach_version target product)
  set(QZ_VERSION_PRODUCT "${product}")
  set(_version "${ARGV2}")
  if(_version STREQUAL "")
    set(_version "${PROJECT_VERSION}")
  endif()
  string(REPLACE "." ";" _parts "${_version}.0.0.0")
  foreach(_part MAJOR MINOR PATCH TWEAK)
    list(POP_FRONT _parts QZ_VERSION_${_part})
  endforeach()
  set(QZ_VERSION_TEXT "${QZ_VERSION_MAJOR}.${QZ_VERSION_MINOR}.${QZ_VERSION_PATCH}.${QZ_VERSION_TWEAK}")
  if(WIN32)
    set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${QZ_VERSION_RC_TEMPLATE} ${_out} @ONLY)
    set_source_files_properties(${_out} PROPERTIES OBJECT_DEPENDS ${QZ_MANIFEST_FILE})
    target_sources(${target} PRIVATE ${_out})
    return()
  endif()
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
  configure_file(${QZ_VERSION_TEMPLATE} ${_out} @ONLY)
  # The block's builder is the platform's own; the program's sources do not see it.
  set_source_files_properties(${_out} PROPERTIES
    INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:qzplatform_internals,INTERFACE_INCLUDE_DIRECTORIES>")
  target_sources(${target} PRIVATE ${_out})
  target_link_libraries(${target} PRIVATE qzplatform)
endfunction()
