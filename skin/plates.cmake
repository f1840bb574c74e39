# Plate painting. kv5r_plate_bands (header-only): the plates' bands and the logo parser, which
# the art generator draws the plates and the logo bitmap with. kv5r_plates: the faceplate table,
# plate cache and plate-view painting over the embedded plates and logo (kv5r_plate_art_data);
# the editor and the controller's art both paint plates with it.
add_library (kv5r_plate_bands INTERFACE
    ${CMAKE_CURRENT_SOURCE_DIR}/LogoSvg.h
    ${CMAKE_CURRENT_SOURCE_DIR}/PlateBands.h)
target_link_libraries (kv5r_plate_bands INTERFACE kv5r_knob_paint)

# The faceplates (one per skin style) and the logo bitmap, drawn by kv5r-artgen, and the logo
# SVG, the project's own source file.
set (KV5R_LOGO_SVG ${PROJECT_SOURCE_DIR}/resources/logo/kv5r_logo.svg)
kv5r_add_drawn_art (kv5r_plate_art_data
    HEADER PlateArtData.h
    NAMESPACE PlateArtData
    SETS plates logo
    FILES plate_style0.png plate_style1.png plate_style2.png plate_style3.jpg plate_style4.jpg
          plate_style5.png plate_style6.png plate_style7.png plate_style8.jpg kv5r_logo.png
    EXTRA ${KV5R_LOGO_SVG}
    DEPENDS ${KV5R_LOGO_SVG}
    COMMENT "Drawing the faceplates and the logo")

add_library (kv5r_plates STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/PlatePainting.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PlatePainting.h)
target_link_libraries (kv5r_plates PUBLIC kv5r_plate_bands kv5r_knobs kv5r_skin kv5r_juce PRIVATE kv5r_plate_art_data kv5r_warnings)
