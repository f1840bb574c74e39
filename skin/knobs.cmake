# Knob painters, VU faces and plate resampling (kv5r_knob_paint: no embedded art, so the art
# generator can link it), and the knob art cache over the generated art (kv5r_knobs).
add_library (kv5r_knob_paint STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/KnobPaintHelpers.h
    ${CMAKE_CURRENT_SOURCE_DIR}/SheenTables.h
    ${CMAKE_CURRENT_SOURCE_DIR}/KnobKindTable.h
    ${CMAKE_CURRENT_SOURCE_DIR}/KnobPrimitives.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/KnobPrimitives.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ProceduralKnobs.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ProceduralKnobs.h
    ${CMAKE_CURRENT_SOURCE_DIR}/KnobRendering.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/KnobRendering.h
    ${CMAKE_CURRENT_SOURCE_DIR}/VuScaleTables.h
    ${CMAKE_CURRENT_SOURCE_DIR}/VuFaces.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/VuFaces.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ImageResampling.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ImageResampling.h)
target_link_libraries (kv5r_knob_paint PUBLIC kv5r_skin kv5r_juce PRIVATE kv5r_warnings)

# The knob art set, drawn by kv5r-artgen; the names match the art table the cache reads
# (KnobArtTable.h).
kv5r_add_drawn_art (kv5r_knob_art_data
    HEADER KnobArtData.h
    NAMESPACE KnobArtData
    SETS knobs
    FILES knob_strip_1.png knob_strip_2.png knob_strip_5.png knob_strip_7.png knob_strip_9.png
          knob_strip_11.png knob_strip_12.png knob_strip_16.png knob_strip_17.png
          knob_dial_back.png knob_dial_cap.png knob_dial_stepped_cap.png knob_dial_top.png
          knob_backdrop.png
    COMMENT "Drawing the knob art")

add_library (kv5r_knobs STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/KnobArtTable.h
    ${CMAKE_CURRENT_SOURCE_DIR}/KnobArt.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/KnobArt.h)
target_link_libraries (kv5r_knobs PUBLIC kv5r_knob_paint kv5r_skin kv5r_juce PRIVATE kv5r_knob_art_data kv5r_warnings)
