# The controller's faceplate pictures of the styles whose editor plates are PNG: the same
# painter's plates stored as JPEG (kv5r_bridge_plate_data, read by the bridge's plate art).
target_sources (kv5r_artgen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BridgePlateArt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BridgePlateArt.h)

set (KV5R_BRIDGE_PLATE_DIR ${CMAKE_CURRENT_BINARY_DIR}/bridgeplates)
file (MAKE_DIRECTORY ${KV5R_BRIDGE_PLATE_DIR})
set (KV5R_BRIDGE_PLATE_FILES)
foreach (style IN ITEMS 0 1 2 5 6)
    set (name bridge_plate_style${style}.jpg)
    if (NOT EXISTS ${KV5R_BRIDGE_PLATE_DIR}/${name})
        file (WRITE ${KV5R_BRIDGE_PLATE_DIR}/${name} "")
    endif()
    list (APPEND KV5R_BRIDGE_PLATE_FILES ${KV5R_BRIDGE_PLATE_DIR}/${name})
endforeach()

add_custom_command (OUTPUT ${KV5R_BRIDGE_PLATE_FILES}
    COMMAND kv5r_artgen ${KV5R_BRIDGE_PLATE_DIR} bridgeplates
    DEPENDS kv5r_artgen
    COMMENT "Drawing the controller's faceplate pictures"
    VERBATIM)

juce_add_binary_data (kv5r_bridge_plate_data
    HEADER_NAME BridgePlateData.h
    NAMESPACE BridgePlateData
    SOURCES ${KV5R_BRIDGE_PLATE_FILES})

add_custom_command (OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_kv5r_bridge_plate_data/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${KV5R_BRIDGE_PLATE_FILES})
