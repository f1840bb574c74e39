# Sheet "widgets": the editor's knobs, step selector, screw trims and settings button.
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WidgetSheet.cpp)
target_link_libraries (kv5r_gallery PRIVATE kv5r_controls)
