# Finds libclang, the C interface of the clang front end, and defines
#   LibClang_FOUND, LibClang_INCLUDE_DIR, LibClang_LIBRARY
#   and the imported target LibClang::LibClang.
# Looked for below LibClang_ROOT and CMAKE_PREFIX_PATH, where llvm-config
# says LLVM's headers and libraries are (LLVM_CONFIG, or the first
# llvm-config on PATH), in the system's own places, and in the versioned
# prefixes distributions install LLVM in (/usr/lib/llvm-N), newest first.
find_program(LLVM_CONFIG NAMES llvm-config DOC "llvm-config of the LLVM whose libclang to use")

set(_libclang_include_hints)
set(_libclang_library_hints)
if(LLVM_CONFIG)
  execute_process(COMMAND "${LLVM_CONFIG}" --includedir OUTPUT_VARIABLE _dir OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _failed ERROR_QUIET)
  if(NOT _failed)
    list(APPEND _libclang_include_hints "${_dir}")
  endif()
  execute_process(COMMAND "${LLVM_CONFIG}" --libdir OUTPUT_VARIABLE _dir OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _failed ERROR_QUIET)
  if(NOT _failed)
    list(APPEND _libclang_library_hints "${_dir}")
  endif()
endif()

file(GLOB _libclang_prefixes LIST_DIRECTORIES true /usr/lib/llvm-* /usr/local/opt/llvm /opt/homebrew/opt/llvm)
list(SORT _libclang_prefixes COMPARE NATURAL ORDER DESCENDING)

find_path(LibClang_INCLUDE_DIR clang-c/Index.h HINTS ${_libclang_include_hints}
          PATHS ${_libclang_prefixes} PATH_SUFFIXES include)
# Beside the header found, so that header and library are of one LLVM.
get_filename_component(_libclang_prefix "${LibClang_INCLUDE_DIR}" DIRECTORY)
find_library(LibClang_LIBRARY NAMES clang libclang HINTS ${_libclang_library_hints} "${_libclang_prefix}/lib"
             PATHS ${_libclang_prefixes} PATH_SUFFIXES lib)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibClang REQUIRED_VARS LibClang_LIBRARY LibClang_INCLUDE_DIR)
mark_as_advanced(LibClang_INCLUDE_DIR LibClang_LIBRARY LLVM_CONFIG)

if(LibClang_FOUND AND NOT TARGET LibClang::LibClang)
  add_library(LibClang::LibClang UNKNOWN IMPORTED)
  set_target_properties(LibClang::LibClang PROPERTIES IMPORTED_LOCATION "${LibClang_LIBRARY}"
                        INTERFACE_INCLUDE_DIRECTORIES "${LibClang_INCLUDE_DIR}")
endif()
unset(_dir)
unset(_failed)
unset(_libclang_prefix)
unset(_libclang_prefixes)
unset(_libclang_include_hints)
unset(_libclang_library_hints)
