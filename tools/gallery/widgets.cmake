# Sheet "widgets": the editor's knobs, step selector, screw trims and settings button.
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WidgetSheet.cpp)
kv5r_link_plugin_code (kv5r_gallery kv5r_controls)
