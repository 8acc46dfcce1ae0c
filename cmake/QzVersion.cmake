# qz_attach_version(<target> <product name>): gives a program its version block
# (product and file version = the project version, translation 0409/04B0), which
# GetFileVersionInfoW / VerQueryValueW read from the program file.
set(QZ_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/QzVersion.cpp.in)

function(qz_attach_version target product)
  if(WIN32)
    return()  # the Windows build carries a version resource of its own
  endif()
  set(QZ_VERSION_PRODUCT "${product}")
  foreach(_part MAJOR MINOR PATCH TWEAK)
    set(QZ_VERSION_${_part} "${qz6295_VERSION_${_part}}")
    if(QZ_VERSION_${_part} STREQUAL "")
      set(QZ_VERSION_${_part} 0)
    endif()
  endforeach()
  set(QZ_VERSION_TEXT "${QZ_VERSION_MAJOR}.${QZ_VERSION_MINOR}.${QZ_VERSION_PATCH}.${QZ_VERSION_TWEAK}")
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
  configure_file(${QZ_VERSION_TEMPLATE} ${_out} @ONLY)
  target_sources(${target} PRIVATE ${_out})
  target_link_libraries(${target} PRIVATE qzplatform)
endfunction()
