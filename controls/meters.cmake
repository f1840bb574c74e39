# Meters, level history, FET ratio keys and the parallel mixer panel.
target_sources (kv5r_controls PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PaintCaching.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaintCaching.h
    ${CMAKE_CURRENT_LIST_DIR}/RailMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RailMeter.h
    ${CMAKE_CURRENT_LIST_DIR}/LevelGraph.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LevelGraph.h
    ${CMAKE_CURRENT_LIST_DIR}/HistoryFade.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryFade.h
    ${CMAKE_CURRENT_LIST_DIR}/HistoryPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryPanel.h
    ${CMAKE_CURRENT_LIST_DIR}/VUMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VUMeter.h
    ${CMAKE_CURRENT_LIST_DIR}/RatioKeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RatioKeys.h
    ${CMAKE_CURRENT_LIST_DIR}/FaderArt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FaderArt.h
    ${CMAKE_CURRENT_LIST_DIR}/MixerBackground.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerBackground.h
    ${CMAKE_CURRENT_LIST_DIR}/MixerStrip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerStrip.h
    ${CMAKE_CURRENT_LIST_DIR}/MixerPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerPanel.h
    ${CMAKE_CURRENT_LIST_DIR}/MixerPanelPaint.cpp)
# The rail meter, the history panel and the mixer read the processor through the interfaces it
# publishes (kv5r_published) and address parameters by id (kv5r_parameter_id_strings); the VU
# face and the meter housings come from the knob painters; the mixer's art is drawn by
# kv5r-artgen (below).
target_link_libraries (kv5r_controls PUBLIC kv5r_published kv5r_parameter_id_strings kv5r_knob_paint
    PRIVATE kv5r_mixer_art_data)

# The mixer's art set, drawn by kv5r-artgen: the panel background (JPEG) and the fader cap (raw
# RGBA), for the mixer panel and the bridge's fader art.
kv5r_add_drawn_art (kv5r_mixer_art_data
    HEADER MixerArtData.h
    NAMESPACE MixerArtData
    SETS mixer
    FILES mixer_background.jpg fader_cap.rgba
    COMMENT "Drawing the mixer art")
