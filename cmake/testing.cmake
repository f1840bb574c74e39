# GoogleTest through CTest. kv5r_add_gtest (NAME SOURCES ... LIBS ... [JUCE] [SERIAL])
# JUCE tests get a main that creates the framework's GUI initialiser, and the plug-in's code
# from the one shared library they all link (kv5r_plugin_code): the project libraries in LIBS
# lend their headers and definitions, their code comes from that library.
# SERIAL tests run while no other test runs.
enable_testing()
find_package (GTest REQUIRED)
include (GoogleTest)

function (kv5r_add_gtest name)
    cmake_parse_arguments (ARG "JUCE;SERIAL" "" "SOURCES;LIBS" ${ARGN})
    add_executable (${name} ${ARG_SOURCES})
    if (ARG_JUCE)
        kv5r_link_plugin_code (${name} ${ARG_LIBS})
        target_link_libraries (${name} PRIVATE kv5r_test_main_juce)
    else()
        target_link_libraries (${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    endif()
    # The tests compare encodings with the code generation the DSP itself has.
    target_link_libraries (${name} PRIVATE kv5r_warnings kv5r_dsp_codegen GTest::gtest)
    target_include_directories (${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    if (ARG_SERIAL)
        # Tests that read the screen's pixels back run alone: another test's window could cover
        # the one they photograph.
        gtest_discover_tests (${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
    else()
        gtest_discover_tests (${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    endif()
endfunction()

# kv5r_built_paths (TARGET NAME PATH [NAME PATH]...) defines the named builtpaths constants
# (tests/support/BuiltPaths.h) for TARGET in a source generated for it; PATH may hold generator
# expressions. As compile definitions the paths would be on every source's command line, and
# since they name this clone's folders, a fresh clone would compile all of those sources again.
function (kv5r_built_paths target)
    set (content "// Generated for ${target} by kv5r_built_paths (cmake/testing.cmake).\n")
    string (APPEND content "#include \"support/BuiltPaths.h\"\n\nnamespace builtpaths\n{\n")
    set (args ${ARGN})
    while (args)
        list (POP_FRONT args name path)
        string (APPEND content "const char* const ${name} = \"${path}\";\n")
    endwhile()
    string (APPEND content "} // namespace builtpaths\n")
    set (source ${CMAKE_CURRENT_BINARY_DIR}/${target}_built_paths.cpp)
    file (GENERATE OUTPUT ${source} CONTENT "${content}")
    target_sources (${target} PRIVATE ${source})
endfunction()
