# Sheet "chainbar": the editor's chain bar in series, in parallel and scrolled.
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ChainBarSheet.cpp)
target_link_libraries (kv5r_gallery PRIVATE kv5r_editor_chain)
