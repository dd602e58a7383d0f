# What users download: on Windows a ZIP archive of both programs with a README
# and the license (polyquill-<version>-win32.zip / -win64.zip), elsewhere a
# Debian package (polyquill_<version>_<arch>.deb). Both from
#   cmake --build <build> --target package
set(CPACK_PACKAGE_NAME polyquill)
set(CPACK_PACKAGE_VENDOR Tarnwick)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ASE scene to Unreal Editor brush (T3D) converter")
set(CPACK_PACKAGE_CONTACT "Tarnwick <polyquill@tarnwick.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tarnwick.example")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(pq_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(pq_generated ${CMAKE_BINARY_DIR}/packaging)

if(WIN32)
  # Text files for Windows users end their lines with CR LF.
  function(pq_crlf_copy source destination)
    file(READ ${source} text)
    string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${destination} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endfunction()
  pq_crlf_copy(${pq_packaging}/README-windows.txt ${pq_generated}/README.txt)
  pq_crlf_copy(${PROJECT_SOURCE_DIR}/LICENSE ${pq_generated}/LICENSE.txt)
  install(TARGETS polyquill polyquill_cli RUNTIME DESTINATION .)
  install(FILES ${pq_generated}/README.txt ${pq_generated}/LICENSE.txt DESTINATION .)

  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(pq_bits win64)
  else()
    set(pq_bits win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME polyquill-${PROJECT_VERSION}-${pq_bits})
else()
  include(GNUInstallDirs)
  find_program(PQ_GZIP gzip REQUIRED)
  # Debian wants the change log and the manual page compressed, without a
  # time stamp, so the package's bytes do not depend on the day of the build.
  foreach(pair "changelog;${pq_packaging}/changelog" "polyquill.1;${PROJECT_SOURCE_DIR}/docs/polyquill.1")
    list(GET pair 0 name)
    list(GET pair 1 source)
    add_custom_command(OUTPUT ${pq_generated}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pq_generated}
      COMMAND ${PQ_GZIP} -9n -c ${source} > ${pq_generated}/${name}.gz
      DEPENDS ${source} VERBATIM)
    list(APPEND pq_compressed ${pq_generated}/${name}.gz)
  endforeach()
  add_custom_target(polyquill_compressed_docs ALL DEPENDS ${pq_compressed})
  install(FILES ${pq_generated}/polyquill.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${pq_generated}/changelog.gz ${pq_packaging}/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/polyquill)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # CPack puts the summary first and indents the rest.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Polyquill Convertor turns a 3D scene exported from 3ds Max as an ASE text
file into one Unreal Editor brush file (T3D). Every triangle becomes one
polygon with its texture name, polygon flags and texture axes.

It converts from the command line or in a dialog on the desktop.")
  # The dependencies are those of the libraries the program and its windows
  # module link (wxWidgets, GTK, the C++ runtime).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
