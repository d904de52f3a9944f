# Release binaries carry the hardening flags Debian's dpkg-buildflags gives (fortified
# functions, stack protector, read-only relocations bound at start), and no build folder: the
# source and build folders are mapped to "." in debug information and __FILE__.
function(tessolin_flags_of kind output)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The optimisation and debug levels come from the build type, the folder mapping from below.
  list(FILTER flags EXCLUDE REGEX "^-g$|^-O[0-9s]?$|^-ffile-prefix-map=")
  set(${output} ${flags} PARENT_SCOPE)
endfunction()

find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
tessolin_flags_of(CPPFLAGS preprocessor_flags)
tessolin_flags_of(CXXFLAGS compiler_flags)
tessolin_flags_of(LDFLAGS linker_flags)
add_compile_options(${preprocessor_flags} ${compiler_flags})
add_link_options(${linker_flags})
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
