# Drawing-kit tests: skin table, typefaces, engraved text and screws, keys and step parts,
# and the two look-and-feel classes, all rendered headless into images.
kv5r_add_gtest (kv5r_skin_kit_tests
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/ImageProbes.h
        ${CMAKE_CURRENT_SOURCE_DIR}/CircuitSkinTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/TypefacesTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/EngravedTextTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/KeysTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/StepPartsTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/LookAndFeelTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/SystemMenuTest.cpp
    LIBS kv5r_skin
    JUCE)
