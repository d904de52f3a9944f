# The libraries of the browser build, from the static prefixes that scripts/setup-web.sh builds
# (TESSOLIN_WEB_PREFIXES, a list). They get the target names the desktop build has from
# pkg-config, so engine and game link them the same way.
set(TESSOLIN_WEB_PREFIXES "" CACHE STRING "Static library prefixes built by scripts/setup-web.sh")
if(NOT TESSOLIN_WEB_PREFIXES)
  message(FATAL_ERROR "TESSOLIN_WEB_PREFIXES is empty: configure through scripts/web.sh")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${TESSOLIN_WEB_PREFIXES})

# web_library(TARGET HEADER HEADER_SUFFIX LIBRARY...): an imported target of static libraries.
# What was found in other prefixes (a library built anew, in a prefix of another name) is
# looked up again.
function(web_library target header suffix)
  string(MAKE_C_IDENTIFIER "${target}" id)
  if(NOT "${TESSOLIN_WEB_PREFIXES}" STREQUAL "${TESSOLIN_WEB_FOUND_IN}")
    unset(${id}_INCLUDE_DIR CACHE)
    foreach(name IN LISTS ARGN)
      unset(${id}_${name}_LIBRARY CACHE)
    endforeach()
  endif()
  find_path(${id}_INCLUDE_DIR ${header} PATH_SUFFIXES ${suffix} REQUIRED)
  set(libraries)
  foreach(name IN LISTS ARGN)
    find_library(${id}_${name}_LIBRARY ${name} REQUIRED)
    list(APPEND libraries ${${id}_${name}_LIBRARY})
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  # Not a system include: emscripten's own SDL 1 headers are on its system path and would win.
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${${id}_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${libraries}" SYSTEM OFF)
endfunction()

web_library(PkgConfig::SDL2 SDL.h SDL2 SDL2)
web_library(PkgConfig::SDL2_TTF SDL_ttf.h SDL2 SDL2_ttf freetype z)
web_library(PkgConfig::SDL2_MIXER SDL_mixer.h SDL2 SDL2_mixer)
web_library(PkgConfig::SDL2_IMAGE SDL_image.h SDL2 SDL2_image png16 z)
web_library(PkgConfig::PLIST plist/plist.h "" plist-2.0)
web_library(PkgConfig::SQLITE sqlite3.h "" sqlite3)
set(TESSOLIN_WEB_FOUND_IN "${TESSOLIN_WEB_PREFIXES}" CACHE INTERNAL "The prefixes the web libraries were found in")

# The JNI bridge compiles against the JDK's headers (types only); no Java VM is linked, and
# with none handed over the host calls go to the HostActivity.
if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
elseif(DEFINED ENV{JAVA_HOME})
  set(JAVA_HOME $ENV{JAVA_HOME})
endif()
set(JNI_INCLUDE_DIRS ${JAVA_HOME}/include ${JAVA_HOME}/include/linux)
