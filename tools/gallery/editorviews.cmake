# Sheets "expand-<n>-<circuit>" and "graph-<n>-<circuit>": the real editor's EXPAND and GRAPH
# views of every circuit while a tone burst plays.
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/EditorViewSheet.cpp)
target_link_libraries (kv5r_gallery PRIVATE kv5r_editor)
