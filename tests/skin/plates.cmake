# The plate painting, checked against the editor's design grid where plate features meet it.
kv5r_add_gtest (test_plate_painting
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PlatePaintingTest.cpp
    LIBS kv5r_plates kv5r_editor_layout
    JUCE)
