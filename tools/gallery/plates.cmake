# Sheet "plates" (the plate view of every circuit).
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PlateSheet.cpp)
kv5r_link_plugin_code (kv5r_gallery kv5r_plates)
