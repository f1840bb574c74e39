# The chain bar's structure edits over a real processor, its geometry, and the settings menu.
kv5r_add_gtest (test_editor_chain
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChainEditingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MixerHostingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChainBarModelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChainBarTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SettingsMenuTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../controls/TemporaryHome.cpp
    LIBS kv5r_editor_chain kv5r_processor
    JUCE)

