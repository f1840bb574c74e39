# Sheet "bridge-art" (the controller's art, decoded back from real replies).
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/BridgeArtSheet.cpp)
kv5r_link_plugin_code (kv5r_gallery kv5r_bridge_art kv5r_editor kv5r_bridge kv5r_processor)
