# Meters, level history, ratio keys and the mixer panel, on a real processor where they read one.
kv5r_add_gtest (kv5r_meters_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RailMeterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VUMeterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HistoryPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RatioKeysTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MixerPanelTest.cpp
    LIBS kv5r_controls kv5r_processor
    JUCE)
