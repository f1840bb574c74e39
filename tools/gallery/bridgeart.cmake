# Sheet "bridge-art" (the controller's art, decoded back from real replies).
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/BridgeArtSheet.cpp)
target_link_libraries (kv5r_gallery PRIVATE kv5r_bridge_art kv5r_editor kv5r_bridge kv5r_processor)
