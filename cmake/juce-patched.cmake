# JUCE 7.0.5 from Debian, with the project's small fixes to its module code applied to a copy.
#
# The system's module folder is copied into the build folder and every patch in
# cmake/juce-patches is applied to the copy at configure time; the module targets are then
# declared from the copy with the system's own CMake support files and juceaide. Configuration
# stops when a patch no longer applies (another JUCE version). Nothing else of JUCE changes.

set (KV5R_JUCE_VERSION 7.0.5)
file (GLOB kv5r_juce_cmake_dirs /usr/lib/*/cmake/JUCE-${KV5R_JUCE_VERSION} /usr/lib/cmake/JUCE-${KV5R_JUCE_VERSION})
file (GLOB kv5r_juceaide_dirs /usr/lib/*/juce /usr/lib/juce)
find_path (KV5R_JUCE_CMAKE_DIR JUCEModuleSupport.cmake PATHS ${kv5r_juce_cmake_dirs} NO_DEFAULT_PATH)
find_path (KV5R_SYSTEM_JUCE_MODULES juce_core/juce_core.h PATHS /usr/share/juce/modules NO_DEFAULT_PATH)
find_program (KV5R_JUCEAIDE juceaide PATHS ${kv5r_juceaide_dirs} NO_DEFAULT_PATH)
if (NOT KV5R_JUCE_CMAKE_DIR OR NOT KV5R_SYSTEM_JUCE_MODULES OR NOT KV5R_JUCEAIDE)
    message (FATAL_ERROR "JUCE ${KV5R_JUCE_VERSION} is not installed (Debian package juce-modules-source)")
endif()

find_program (KV5R_PATCH patch REQUIRED)
# A patch added or removed configures anew, so that no build goes on with the copy it made before.
file (GLOB kv5r_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list (SORT kv5r_juce_patches)

# A fresh copy whenever the system modules or a patch changed.
set (kv5r_juce_copy "${CMAKE_BINARY_DIR}/juce-patched/modules")
set (kv5r_juce_stamp_text "${KV5R_SYSTEM_JUCE_MODULES}")
foreach (watched juce_core/system/juce_StandardHeader.h juce_audio_processors/format_types/juce_VST3Common.h)
    file (SHA256 "${KV5R_SYSTEM_JUCE_MODULES}/${watched}" kv5r_hash)
    string (APPEND kv5r_juce_stamp_text " ${kv5r_hash}")
endforeach()
foreach (patch_file IN LISTS kv5r_juce_patches)
    file (SHA256 "${patch_file}" kv5r_hash)
    string (APPEND kv5r_juce_stamp_text " ${kv5r_hash}")
endforeach()
set (kv5r_juce_stamp "${CMAKE_BINARY_DIR}/juce-patched/stamp")
set (kv5r_juce_stamp_old "")
if (EXISTS "${kv5r_juce_stamp}")
    file (READ "${kv5r_juce_stamp}" kv5r_juce_stamp_old)
endif()

if (NOT kv5r_juce_stamp_old STREQUAL kv5r_juce_stamp_text OR NOT EXISTS "${kv5r_juce_copy}/juce_core")
    message (STATUS "Copying the JUCE modules and applying the project's JUCE patches")
    file (REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
    file (MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/juce-patched")
    file (COPY "${KV5R_SYSTEM_JUCE_MODULES}/" DESTINATION "${kv5r_juce_copy}")
    foreach (patch_file IN LISTS kv5r_juce_patches)
        execute_process (COMMAND "${KV5R_PATCH}" -p1 --forward --batch --silent --dry-run -i "${patch_file}"
                         WORKING_DIRECTORY "${kv5r_juce_copy}" RESULT_VARIABLE dry_run OUTPUT_VARIABLE dry_out ERROR_VARIABLE dry_out)
        if (NOT dry_run EQUAL 0)
            file (REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
            message (FATAL_ERROR "The JUCE patch ${patch_file} no longer applies to the JUCE modules in "
                                 "${KV5R_SYSTEM_JUCE_MODULES} (is that JUCE ${KV5R_JUCE_VERSION}?). Check whether "
                                 "this JUCE already carries the fix; drop or update the patch.\n${dry_out}")
        endif()
        execute_process (COMMAND "${KV5R_PATCH}" -p1 --forward --batch --silent -i "${patch_file}"
                         WORKING_DIRECTORY "${kv5r_juce_copy}" RESULT_VARIABLE applied)
        if (NOT applied EQUAL 0)
            file (REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
            message (FATAL_ERROR "Applying the JUCE patch ${patch_file} failed")
        endif()
    endforeach()
    file (WRITE "${kv5r_juce_stamp}" "${kv5r_juce_stamp_text}")
endif()
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kv5r_juce_patches})

# What the system's JUCE package configuration does, on the patched copy.
include ("${KV5R_JUCE_CMAKE_DIR}/LV2_HELPER.cmake")
if (NOT TARGET juce::juceaide)
    add_executable (juce::juceaide IMPORTED)
    set_target_properties (juce::juceaide PROPERTIES IMPORTED_LOCATION "${KV5R_JUCEAIDE}")
endif()
set (JUCE_MODULES_DIR "${kv5r_juce_copy}" CACHE INTERNAL "The path to JUCE modules")
include ("${KV5R_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include ("${KV5R_JUCE_CMAKE_DIR}/JUCEUtils.cmake")

# JUCE's recommended flags add -g to Debug compiles, after the build type's own flags: it would
# put full debug information back where the build type asks for less (./kv5r debug asks for line
# tables, which cost a sixth less compile time and half the object size). The build type's flags
# decide the level of debug information; the optimisation levels stay JUCE's.
set_property (TARGET juce_recommended_config_flags PROPERTY INTERFACE_COMPILE_OPTIONS
    $<$<CONFIG:Debug>:-O0> $<$<CONFIG:Release>:-O3>)

# Which build compiles a module is the project's choice, not each user's: the modules' compile
# units leave their interface targets (which keep the headers, definitions and system libraries
# every user needs) and are compiled where kv5r_compile_juce_modules names them
# (plugin/CMakeLists.txt), so that a module the plug-in module, the tests' library and the host
# can share compiles once. The plug-in client's targets keep theirs (the format wrappers).
foreach (module juce_analytics juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_plugin_client
                juce_audio_processors juce_audio_utils juce_box2d juce_core juce_cryptography
                juce_data_structures juce_dsp juce_events juce_graphics juce_gui_basics juce_gui_extra
                juce_opengl juce_osc juce_product_unlocking juce_video)
    juce_add_module ("${kv5r_juce_copy}/${module}" ALIAS_NAMESPACE juce)
    if (module STREQUAL "juce_audio_plugin_client")
        continue()
    endif()
    get_target_property (kv5r_sources ${module} INTERFACE_SOURCES)
    set (kv5r_units "")
    set (kv5r_rest "")
    foreach (source IN LISTS kv5r_sources)
        if (source MATCHES "\\.(c|cpp|m|mm)$")
            list (APPEND kv5r_units "${source}")
        else()
            list (APPEND kv5r_rest "${source}")
        endif()
    endforeach()
    set_target_properties (${module} PROPERTIES INTERFACE_SOURCES "${kv5r_rest}" KV5R_JUCE_UNITS "${kv5r_units}")
endforeach()

# kv5r_compile_juce_modules (TARGET MODULE...) compiles the named modules' units into TARGET,
# with the options of KV5R_JUCE_UNIT_OPTIONS after the build's own. The sanitizer builds give
# -O1: each module is one large source, the GUI module's the longest of a build and the head of
# the chain the art generator and every test program wait on; instrumented as before, it compiles
# in about two thirds of the time it takes at -O2.
set (KV5R_JUCE_UNIT_OPTIONS "" CACHE STRING "Further compile options of the framework's module sources")
function (kv5r_compile_juce_modules target)
    foreach (module IN LISTS ARGN)
        get_target_property (units ${module} KV5R_JUCE_UNITS)
        target_sources (${target} PRIVATE ${units})
        if (KV5R_JUCE_UNIT_OPTIONS)
            set_source_files_properties (${units} TARGET_DIRECTORY ${target}
                PROPERTIES COMPILE_OPTIONS "${KV5R_JUCE_UNIT_OPTIONS}")
        endif()
    endforeach()
endfunction()

