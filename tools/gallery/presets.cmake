# Sheet "presets": the preset browser in its main states.
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PresetSheet.cpp)
target_link_libraries (kv5r_gallery PRIVATE kv5r_presets)
