# Sheet "chainbar": the editor's chain bar in series, in parallel and scrolled.
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ChainBarSheet.cpp)
kv5r_link_plugin_code (kv5r_gallery kv5r_editor_chain)
