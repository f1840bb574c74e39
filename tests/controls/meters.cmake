# Meters, level history, ratio keys and the mixer panel, on a real processor where they read one.
kv5r_add_gtest (kv5r_meters_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PaintCachingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RailMeterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VUMeterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HistoryPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RatioKeysTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MixerPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TemporaryHome.cpp
    LIBS kv5r_controls kv5r_processor
    JUCE)

# Runs the gallery's "meters" and "mixer" sheets and checks the mixer's strips.
kv5r_add_gtest (kv5r_meter_sheet_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/MeterSheetTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TemporaryHome.cpp
    LIBS kv5r_controls
    JUCE)
kv5r_built_paths (kv5r_meter_sheet_tests galleryProgram "$<TARGET_FILE:kv5r_gallery>")
add_dependencies (kv5r_meter_sheet_tests kv5r_gallery)
