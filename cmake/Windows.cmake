# Windows specifics of the application executables. Included by the top-level
# CMakeLists; does nothing for other targets.
#
#   pq_windows_app(polyquill Polyquill GUI)
#   pq_windows_app(polyquill_cli polyquill-cli CONSOLE)
#
# compiles app/Polyquill.rc into the target (version information, the program
# icon from res/program.ico, the manifest app/Polyquill.manifest), names the
# file and makes it a GUI program (the command-line mode opens no console
# window) or a console one.
if(NOT WIN32)
  function(pq_windows_app target)
  endfunction()
  return()
endif()

enable_language(RC)

function(pq_windows_app target name subsystem)
  set(rc ${PROJECT_SOURCE_DIR}/app/Polyquill.rc)
  target_sources(${target} PRIVATE ${rc})
  set(defs
    PQ_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    PQ_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    PQ_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    PQ_VERSION=${PROJECT_VERSION})
  if(subsystem STREQUAL "CONSOLE")
    list(APPEND defs PQ_CONSOLE)
  endif()
  # windres does not report the icon and the manifest as dependencies of the .rc.
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS
    ${PROJECT_SOURCE_DIR}/res/program.ico ${PROJECT_SOURCE_DIR}/app/Polyquill.manifest)
  set_property(SOURCE ${rc} APPEND PROPERTY INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR})
  # Per target: the same .rc is built for both programs.
  target_compile_definitions(${target} PRIVATE "$<$<COMPILE_LANGUAGE:RC>:${defs}>")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name})
  if(subsystem STREQUAL "GUI")
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
endfunction()
