# Sheets "knobs" (every knob kind of every circuit skin) and "vu-faces" (the meter housings).
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/KnobSheet.cpp ${CMAKE_CURRENT_LIST_DIR}/VuFaceSheet.cpp)
target_link_libraries (kv5r_gallery PRIVATE kv5r_knobs)
