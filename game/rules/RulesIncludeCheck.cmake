# Keeps the rules on plain values: configuring fails when a file in game/rules includes anything
# but a standard library header (<name>, no extension or folder) or another file of game/rules.
file(GLOB rules_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
foreach(rules_file ${rules_files})
  file(STRINGS ${rules_file} include_lines REGEX "^[ \t]*#[ \t]*include")
  foreach(include_line ${include_lines})
    if(NOT include_line MATCHES "^[ \t]*#[ \t]*include[ \t]*(<[a-z_]+>|\"game/rules/[A-Za-z0-9_]+\\.h\")")
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${rules_file})
      message(FATAL_ERROR "${shown} includes something outside the standard library and game/rules: ${include_line}")
    endif()
  endforeach()
endforeach()
