# The mixer's art set: the panel background (JPEG) and the fader cap (raw RGBA), embedded as
# kv5r_mixer_art_data (controls/meters.cmake) for the mixer panel and the bridge's fader art.
target_sources (kv5r_artgen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MixerArtPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerArtPainter.h)
