# The faceplates (one per skin style) and the logo: the plates and the logo bitmap are drawn by
# kv5r-artgen at build time, the logo SVG is the project's own source file; kv5r_plate_art_data
# embeds all of them.
target_sources (kv5r_artgen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PlateArt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlateArt.h
    ${CMAKE_CURRENT_LIST_DIR}/PlateArtPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlateArtPainter.h
    ${CMAKE_CURRENT_LIST_DIR}/LogoArtPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogoArtPainter.h)
set (KV5R_LOGO_SVG ${PROJECT_SOURCE_DIR}/resources/logo/kv5r_logo.svg)
target_compile_definitions (kv5r_artgen PRIVATE KV5R_LOGO_SVG="${KV5R_LOGO_SVG}")

set (KV5R_PLATE_ART_NAMES
    plate_style0.png plate_style1.png plate_style2.png plate_style3.jpg plate_style4.jpg
    plate_style5.png plate_style6.png plate_style7.png plate_style8.jpg kv5r_logo.png)

set (KV5R_PLATE_ART_DIR ${CMAKE_CURRENT_BINARY_DIR}/plates)
file (MAKE_DIRECTORY ${KV5R_PLATE_ART_DIR})
set (KV5R_PLATE_ART_FILES)
foreach (name IN LISTS KV5R_PLATE_ART_NAMES)
    # Placeholders satisfy the binary-data helper's configure-time check (as for the knob art).
    if (NOT EXISTS ${KV5R_PLATE_ART_DIR}/${name})
        file (WRITE ${KV5R_PLATE_ART_DIR}/${name} "")
    endif()
    list (APPEND KV5R_PLATE_ART_FILES ${KV5R_PLATE_ART_DIR}/${name})
endforeach()

add_custom_command (OUTPUT ${KV5R_PLATE_ART_FILES}
    COMMAND kv5r_artgen ${KV5R_PLATE_ART_DIR} plates logo
    DEPENDS kv5r_artgen ${KV5R_LOGO_SVG}
    COMMENT "Drawing the faceplates and the logo"
    VERBATIM)

juce_add_binary_data (kv5r_plate_art_data
    HEADER_NAME PlateArtData.h
    NAMESPACE PlateArtData
    SOURCES ${KV5R_PLATE_ART_FILES} ${KV5R_LOGO_SVG})

add_custom_command (OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_kv5r_plate_art_data/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${KV5R_PLATE_ART_FILES})
