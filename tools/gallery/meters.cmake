# Sheets "meters" (needle meters, transfer graph, rails, level history) and "mixer" (the
# parallel mixer docked and detached).
target_sources (kv5r_gallery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MeterSheet.cpp ${CMAKE_CURRENT_LIST_DIR}/MixerSheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToneBurst.cpp ${CMAKE_CURRENT_LIST_DIR}/ToneBurst.h)
kv5r_link_plugin_code (kv5r_gallery kv5r_controls kv5r_processor)
