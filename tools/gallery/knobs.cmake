# Sheets "knobs" (every knob kind of every circuit skin) and "vu-faces" (the meter housings).
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/KnobSheet.cpp ${CMAKE_CURRENT_LIST_DIR}/VuFaceSheet.cpp)
kv5r_link_plugin_code (kv5r_gallery kv5r_knobs)
