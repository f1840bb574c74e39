# Sheet "presets": the preset browser in its main states.
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PresetSheet.cpp)
kv5r_link_plugin_code (kv5r_gallery kv5r_presets)
