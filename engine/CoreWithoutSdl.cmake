# Keeps SDL out of the engine's core. Configuring fails when a core library reaches SDL through
# its links or include folders; building fails when a core header needs an SDL header or a core
# object an SDL symbol: engine_core_without_sdl compiles every core header and links every core
# object, with no SDL on its include path or link line.

# Walks the links of `item` (a target, a library or a flag) and stops the configure at the first
# that names SDL. `path` is how the walk got there, for the message.
function(engine_refuse_sdl item path)
  if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
    set(item ${CMAKE_MATCH_1})
  endif()
  if(item MATCHES "SDL")
    message(FATAL_ERROR "The engine's core reaches SDL: ${path} -> ${item}. SDL belongs in engine/sdl or engine/render.")
  endif()
  if(NOT TARGET ${item})
    return()
  endif()
  get_property(seen GLOBAL PROPERTY engine_refuse_sdl_seen)
  if(item IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY engine_refuse_sdl_seen ${item})
  set(properties INTERFACE_LINK_LIBRARIES INTERFACE_INCLUDE_DIRECTORIES)
  get_target_property(type ${item} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND properties LINK_LIBRARIES INCLUDE_DIRECTORIES)
  endif()
  foreach(property ${properties})
    get_target_property(values ${item} ${property})
    if(NOT values)
      continue()
    endif()
    foreach(value ${values})
      if(NOT value MATCHES "^::@")
        engine_refuse_sdl("${value}" "${path} -> ${item}")
      endif()
    endforeach()
  endforeach()
endfunction()

engine_refuse_sdl(engine_core "core")

file(GLOB core_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/base/*.h ${CMAKE_CURRENT_SOURCE_DIR}/platform/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/scene/*.h ${CMAKE_CURRENT_SOURCE_DIR}/actions/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/runtime/*.h ${CMAKE_CURRENT_SOURCE_DIR}/plugin/*.h)
list(TRANSFORM core_headers PREPEND "#include \"")
list(TRANSFORM core_headers APPEND "\"")
list(JOIN core_headers "\n" core_includes)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/core_without_sdl.cpp
  CONTENT "${core_includes}\n\nint main() { return 0; }\n")

add_executable(engine_core_without_sdl ${CMAKE_CURRENT_BINARY_DIR}/core_without_sdl.cpp)
target_link_libraries(engine_core_without_sdl PRIVATE
  -Wl,--whole-archive engine_plugin engine_scene engine_platform engine_base -Wl,--no-whole-archive)
