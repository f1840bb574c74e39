# Sheet "plates" (the plate view of every circuit).
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PlateSheet.cpp)
target_link_libraries (kv5r_gallery PRIVATE kv5r_editor_plates)
