# The mixer's art set: the panel background (JPEG) and the fader cap (raw RGBA), drawn at build
# time and embedded as kv5r_mixer_art_data for the mixer panel and the bridge's fader art.
target_sources (kv5r_artgen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MixerArtPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerArtPainter.h)

set (KV5R_MIXER_ART_FILES)
foreach (name IN ITEMS mixer_background.jpg fader_cap.rgba)
    if (NOT EXISTS ${KV5R_ART_DIR}/${name})
        file (WRITE ${KV5R_ART_DIR}/${name} "")
    endif()
    list (APPEND KV5R_MIXER_ART_FILES ${KV5R_ART_DIR}/${name})
endforeach()

add_custom_command (OUTPUT ${KV5R_MIXER_ART_FILES}
    COMMAND kv5r_artgen ${KV5R_ART_DIR} mixer
    DEPENDS kv5r_artgen
    COMMENT "Drawing the mixer art"
    VERBATIM)

juce_add_binary_data (kv5r_mixer_art_data
    HEADER_NAME MixerArtData.h
    NAMESPACE MixerArtData
    SOURCES ${KV5R_MIXER_ART_FILES})

add_custom_command (OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_kv5r_mixer_art_data/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${KV5R_MIXER_ART_FILES})
