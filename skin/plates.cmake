# Plate painting. kv5r_plate_bands (header-only): the plates' bands and the logo parser, which
# the art generator draws the plates and the logo bitmap with. kv5r_plates: the faceplate table,
# plate cache and plate-view painting over the embedded plates and logo (kv5r_plate_art_data,
# drawn in tools/artgen); the editor and the controller's art both paint plates with it.
add_library (kv5r_plate_bands INTERFACE
    ${CMAKE_CURRENT_SOURCE_DIR}/LogoSvg.h
    ${CMAKE_CURRENT_SOURCE_DIR}/PlateBands.h)
target_link_libraries (kv5r_plate_bands INTERFACE kv5r_knob_paint)

add_library (kv5r_plates STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/PlatePainting.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PlatePainting.h)
target_link_libraries (kv5r_plates PUBLIC kv5r_plate_bands kv5r_knobs kv5r_skin kv5r_juce PRIVATE kv5r_plate_art_data kv5r_warnings)
