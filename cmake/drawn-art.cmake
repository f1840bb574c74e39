# Art the build draws with kv5r-artgen (tools/artgen) and embeds, declared by the folder whose
# code reads it, so that the generator's folder depends on the drawing kit and nothing depends
# back on the generator's folder:
#
#   kv5r_add_drawn_art (TARGET HEADER H NAMESPACE NS SETS SET... FILES NAME...
#                       [EXTRA FILE...] [DEPENDS FILE...] [COMMENT TEXT])
#
# runs `kv5r-artgen DIR SET...`, which writes the named files into DIR (a folder of TARGET's in
# the build folder), and embeds them and the EXTRA source files as binary-data target TARGET;
# DEPENDS are further inputs of the drawing.
function (kv5r_add_drawn_art target)
    cmake_parse_arguments (ARG "" "HEADER;NAMESPACE;COMMENT" "SETS;FILES;EXTRA;DEPENDS" ${ARGN})
    set (dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
    file (MAKE_DIRECTORY ${dir})
    set (files)
    foreach (name IN LISTS ARG_FILES)
        # The binary-data helper checks at configure time that its inputs exist; an empty
        # placeholder satisfies it until the generator has run.
        if (NOT EXISTS ${dir}/${name})
            file (WRITE ${dir}/${name} "")
        endif()
        list (APPEND files ${dir}/${name})
    endforeach()
    add_custom_command (OUTPUT ${files}
        COMMAND kv5r_artgen ${dir} ${ARG_SETS}
        DEPENDS kv5r_artgen ${ARG_DEPENDS}
        COMMENT "${ARG_COMMENT}"
        VERBATIM)
    juce_add_binary_data (${target}
        HEADER_NAME ${ARG_HEADER}
        NAMESPACE ${ARG_NAMESPACE}
        SOURCES ${files} ${ARG_EXTRA})
    # The helper's command depends only on its list of inputs: make it wait for the drawn files.
    add_custom_command (OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp
        APPEND DEPENDS ${files})
endfunction()
