# Combined sources. Most of a JUCE-side source's compile is the framework's headers (about 6 s of
# a 10 s editor test in a Release build, more under the sanitizers), so the project compiles its
# JUCE-side sources a few at a time: each target's C++ sources are cut into groups of
# KV5R_UNITY_BATCH (in the order the target lists them), and each group compiles as one source
# that includes its members. KV5R_UNITY_BATCH=1 compiles every source on its own.
#
# CMake's own unity builds do the same, but name their members by absolute path, which would keep
# every combined source of a fresh clone in another folder out of the compiler cache; here the
# members are named from the source root, so the combined sources read alike in every clone.
#
# Left on their own: the JUCE-free DSP and its tests (their code generation is measured and
# compared, and they are cheap to compile), the gallery (each sheet registers itself under the
# same file-local names), generated sources, sources with settings of their
# own (compile definitions or options), sources that more than one target compiles, and any
# source marked SKIP_UNITY_BUILD_INCLUSION.
#
#   kv5r_combine_sources ()   once every target is declared

set (KV5R_UNITY_BATCH 4 CACHE STRING "JUCE-side sources compiled together as one (1: each on its own)")

# Source folders whose targets always compile source by source.
set (kv5r_unity_skipped_folders processor/dsp circuits processor/saturation processor/slot processor/ids
                                processor/published tests/processor/dsp tests/circuits
                                tests/processor/saturation tests/processor/slot tools/gallery)

# The targets declared in DIR and below.
function (kv5r_targets_below dir out)
    set (found)
    set (pending ${dir})
    while (pending)
        list (POP_FRONT pending dir)
        get_property (targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        list (APPEND found ${targets})
        get_property (subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list (APPEND pending ${subdirectories})
    endwhile()
    set (${out} ${found} PARENT_SCOPE)
endfunction()

# The sources of TARGET that may be combined, as absolute paths.
function (kv5r_combinable_sources target out)
    set (result)
    get_target_property (folder ${target} SOURCE_DIR)
    file (RELATIVE_PATH relative_folder ${PROJECT_SOURCE_DIR} ${folder})
    foreach (skipped IN LISTS kv5r_unity_skipped_folders)
        if (relative_folder STREQUAL skipped OR relative_folder MATCHES "^${skipped}/")
            set (${out} "" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    get_target_property (sources ${target} SOURCES)
    foreach (source IN LISTS sources)
        if (source MATCHES "\\$<" OR NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component (path ${source} ABSOLUTE BASE_DIR ${folder})
        file (RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
        # The top build folder: a build that takes the project in as a folder of its own (the
        # fuzzers') keeps the framework's copy there, beside the project's build folder.
        file (RELATIVE_PATH in_build ${CMAKE_BINARY_DIR} ${path})
        if (relative MATCHES "^\\.\\./" OR NOT in_build MATCHES "^\\.\\./" OR NOT EXISTS ${path})
            continue()
        endif()
        set (own_settings FALSE)
        foreach (property GENERATED COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                          SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY)
            get_source_file_property (value ${path} TARGET_DIRECTORY ${target} ${property})
            if (value AND NOT value STREQUAL "NOTFOUND")
                set (own_settings TRUE)
            endif()
        endforeach()
        if (NOT own_settings)
            list (APPEND result ${path})
        endif()
    endforeach()
    set (${out} ${result} PARENT_SCOPE)
endfunction()

function (kv5r_combine_sources)
    if (KV5R_UNITY_BATCH LESS 2)
        return()
    endif()
    kv5r_targets_below (${PROJECT_SOURCE_DIR} targets)
    # First the sources of every target, to leave alone those that two targets compile.
    set (candidates)
    set (all_sources)
    foreach (target IN LISTS targets)
        get_target_property (type ${target} TYPE)
        if (NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        kv5r_combinable_sources (${target} sources)
        list (LENGTH sources count)
        if (count GREATER 1)
            list (APPEND candidates ${target})
            set (sources_of_${target} ${sources})
            list (APPEND all_sources ${sources})
        endif()
    endforeach()
    set (shared)
    set (seen)
    foreach (source IN LISTS all_sources)
        if (source IN_LIST seen)
            list (APPEND shared ${source})
        endif()
        list (APPEND seen ${source})
    endforeach()

    foreach (target IN LISTS candidates)
        set (sources ${sources_of_${target}})
        if (shared)
            list (REMOVE_ITEM sources ${shared})
        endif()
        list (LENGTH sources count)
        if (count LESS 2)
            continue()
        endif()
        get_target_property (binary_folder ${target} BINARY_DIR)
        math (EXPR last "${count} - 1")
        set (group 0)
        set (content "")
        set (members 0)
        foreach (source IN LISTS sources)
            file (RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
            string (APPEND content "#include \"${relative}\"\n")
            math (EXPR members "${members} + 1")
            set_source_files_properties (${source} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
            list (FIND sources ${source} index)
            if (members EQUAL KV5R_UNITY_BATCH OR index EQUAL last)
                set (combined ${binary_folder}/combined/${target}_${group}.cpp)
                file (CONFIGURE OUTPUT ${combined} CONTENT "// Compiled together (cmake/unity.cmake).\n${content}" @ONLY)
                target_sources (${target} PRIVATE ${combined})
                # GCC takes the members for headers, and a test class (external linkage) derived
                # from a fixture in a header's unnamed namespace draws a warning that only holds
                # for headers included by several sources.
                set_source_files_properties (${combined} TARGET_DIRECTORY ${target}
                    PROPERTIES COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
                math (EXPR group "${group} + 1")
                set (content "")
                set (members 0)
            endif()
        endforeach()
        target_include_directories (${target} PRIVATE ${PROJECT_SOURCE_DIR})
    endforeach()
endfunction()
