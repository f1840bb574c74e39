# The faceplates (one per skin style) and the logo: the plates and the logo bitmap are drawn by
# kv5r-artgen at build time, the logo SVG is the project's own source file; kv5r_plate_art_data
# (skin/plates.cmake) embeds all of them.
target_sources (kv5r_artgen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PlateArt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlateArt.h
    ${CMAKE_CURRENT_LIST_DIR}/PlateArtPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlateArtPainter.h
    ${CMAKE_CURRENT_LIST_DIR}/LogoArtPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogoArtPainter.h)
# Only the source that reads the logo SVG carries its absolute path: on the whole target it would
# keep every source of the generator out of the compiler cache in a fresh clone.
set_source_files_properties (${CMAKE_CURRENT_LIST_DIR}/PlateArt.cpp PROPERTIES
    COMPILE_DEFINITIONS KV5R_LOGO_SVG="${PROJECT_SOURCE_DIR}/resources/logo/kv5r_logo.svg")
