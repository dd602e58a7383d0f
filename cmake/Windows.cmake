# Windows specifics of the application executable. Included by the top-level
# CMakeLists; does nothing for other targets.
#
#   pq_windows_app(polyquill)
#
# compiles app/Polyquill.rc into the target (version information and icon 128,
# from res/icon128.ico), names the file Polyquill.exe and makes it a GUI
# program, so the command-line mode opens no console window.
if(NOT WIN32)
  function(pq_windows_app target)
  endfunction()
  return()
endif()

enable_language(RC)

function(pq_windows_app target)
  set(rc ${PROJECT_SOURCE_DIR}/app/Polyquill.rc)
  target_sources(${target} PRIVATE ${rc})
  set(defs
    PQ_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    PQ_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    PQ_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    PQ_VERSION=${PROJECT_VERSION})
  # windres does not report the icon as a dependency of the .rc.
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/res/icon128.ico)
  set_property(SOURCE ${rc} APPEND PROPERTY COMPILE_DEFINITIONS ${defs})
  set_property(SOURCE ${rc} APPEND PROPERTY INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME Polyquill WIN32_EXECUTABLE ON)
endfunction()
