# The plug-in's code as one shared library for the tests and tools (kv5r_plugin_code, declared
# in plugin/). Every JUCE-side test program and most tools used to link the whole plug-in
# statically, so a build linked it some fifty times; they link this one library instead. It
# holds the JUCE modules and the objects of every project library its users name (with every
# project library those link), the very objects the plug-in module links, and the framework's
# objects of kv5r_juce_tools: the modules the module compiles without modal loops, compiled with
# them (and VST3 hosting) for the tests and tools and the host, and the modules all of them
# share (plugin/CMakeLists.txt).
#
#   kv5r_link_plugin_code (TARGET LIBS...)  links TARGET to the library; the project libraries
#                                           named lend their headers, definitions and options
#                                           and join the library, anything else (a system
#                                           library, an imported target) is linked as it is
#   kv5r_finish_plugin_code ()              fills the library once every target is declared
#
# The module itself, the art generator the build runs (the library embeds its art), the demo's
# parameter tool and the benchmarks (timed as the module runs) keep linking statically; the
# editor's cost benchmark, which runs the message loop itself, links the library.

function (kv5r_link_plugin_code target)
    target_link_libraries (${target} PRIVATE kv5r_plugin_code)
    foreach (lib IN LISTS ARGN)
        set (imported FALSE)
        if (TARGET ${lib})
            get_target_property (imported ${lib} IMPORTED)
        endif()
        if (NOT TARGET ${lib} OR imported)
            target_link_libraries (${target} PRIVATE ${lib})
            continue()
        endif()
        target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
        target_compile_options (${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_OPTIONS>)
        # Headers the library's build generates (the embedded art) exist before TARGET compiles.
        add_dependencies (${target} ${lib})
        set_property (GLOBAL APPEND PROPERTY KV5R_PLUGIN_CODE_ROOTS ${lib})
    endforeach()
endfunction()

# Every static library of the project reachable from the roots becomes a member, except the
# module's JUCE code (the library has the framework's objects of kv5r_juce_tools instead). The
# members are linked as well, so that what they link outside (system libraries, from the scope
# that found them) comes along; their archives add nothing, since the members' objects define
# all they hold.
function (kv5r_finish_plugin_code)
    if (NOT TARGET kv5r_plugin_code)
        return()
    endif()
    get_property (pending GLOBAL PROPERTY KV5R_PLUGIN_CODE_ROOTS)
    set (seen)
    set (members)
    while (pending)
        list (POP_FRONT pending item)
        if (item MATCHES "^\\$<LINK_ONLY:(.+)>$")
            set (item "${CMAKE_MATCH_1}")
        endif()
        if (item IN_LIST seen OR NOT TARGET "${item}" OR item STREQUAL "KV5R")
            continue()
        endif()
        list (APPEND seen "${item}")
        get_target_property (aliased ${item} ALIASED_TARGET)
        if (aliased)
            list (APPEND pending ${aliased})
            continue()
        endif()
        get_target_property (imported ${item} IMPORTED)
        get_target_property (type ${item} TYPE)
        if (imported)
            continue()
        elseif (type STREQUAL "STATIC_LIBRARY")
            list (APPEND members ${item})
            get_target_property (links ${item} LINK_LIBRARIES)
        elseif (type STREQUAL "INTERFACE_LIBRARY")
            get_target_property (links ${item} INTERFACE_LINK_LIBRARIES)
        else()
            continue()
        endif()
        if (links)
            list (APPEND pending ${links})
        endif()
    endwhile()
    foreach (member IN LISTS members)
        target_sources (kv5r_plugin_code PRIVATE $<TARGET_OBJECTS:${member}>)
    endforeach()
    target_link_libraries (kv5r_plugin_code PRIVATE ${members})
endfunction()
