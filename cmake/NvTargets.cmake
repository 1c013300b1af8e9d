# Where a shared object of ours lands and how it is linked, library or module.
function(nv_shared_object_rules target)
  set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib"
      INSTALL_RPATH "$ORIGIN")
  if(NOT NV_SANITIZE AND NOT NV_FUZZ)
    # A missing LINK shows when the object is built, not in a plug-in at run time.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  # Its calls to its own functions (its vtables' entries among them) are
  # bound when it is linked, not looked up through every library of the
  # process at each start; nothing of ours stands in for another library's
  # functions (the OwnSymbols test), so nothing is lost.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()

# Every source folder is one library made of the .cpp files it holds, so that
# adding a file needs no edit here. Each is a shared library in build/lib,
# installed beside the plug-ins: what the engine and platform keep for the
# process (the text measurer, the class registry, the temporary files, ...)
# then exists once, whichever program or plug-in uses it.
#   nv_folder_library(<target> <folder> [QT] [LINK <targets>...])
function(nv_folder_library target folder)
  cmake_parse_arguments(ARG "QT" "" "LINK" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(_src)
    add_library(${target} SHARED ${_src})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
    nv_shared_object_rules(${target})
    if(NOT folder MATCHES "^tests/")
      install(TARGETS ${target} LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/nivalo")
    endif()
    if(ARG_QT)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# One GoogleTest program per test folder. A HEADLESS program tests classes
# without a window: its tests run with no GUI platform and no display, and it
# checks that no library of Qt's GUI is loaded in it.
#   nv_folder_tests(<folder under tests/> [HEADLESS] LINK <targets>...)
function(nv_folder_tests folder)
  cmake_parse_arguments(ARG "HEADLESS" "" "LINK" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT _src)
    return()
  endif()
  string(REPLACE "/" "_" _name "test_${folder}")
  add_executable(${_name} ${_src})
  target_include_directories(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${_name} PRIVATE ${ARG_LINK} nv_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${_name} PRIVATE
      NV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" NV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(ARG_HEADLESS)
    target_sources(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/headless/NoWindowSystemTest.cpp)
    # The launcher its tests run through (this CMake's only per-program one)
    # takes the GUI platform and the displays away, whatever the caller set.
    set_target_properties(${_name} PROPERTIES
        CROSSCOMPILING_EMULATOR "env;-u;QT_QPA_PLATFORM;-u;DISPLAY;-u;WAYLAND_DISPLAY")
    gtest_discover_tests(${_name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 600)
  else()
    gtest_discover_tests(${_name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  endif()
endfunction()
include(NvPlugins)

# A module of code few runs reach, loaded beside its caller's library at its
# first call (platform/core/ModuleBeside.h) rather than with every program:
# what it links is loaded then too. Only its extern "C" entry points with
# default visibility are found by name.
#   nv_folder_module(<target> <folder> LINK <targets>...)
function(nv_folder_module target folder)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${target} MODULE ${_src})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LINK})
  nv_shared_object_rules(${target})
  install(TARGETS ${target} LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/nivalo")
endfunction()
