# The controller's faceplate pictures of the styles whose editor plates are PNG: the same
# painter's plates stored as JPEG (kv5r_bridge_plate_data, declared with the bridge's plate art
# in bridge/art).
target_sources (kv5r_artgen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BridgePlateArt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BridgePlateArt.h)
