# Knob art, knob rendering, procedural kinds, VU faces and plate resampling.
kv5r_add_gtest (test_skin_knobs JUCE
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/KnobRenderingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProceduralKnobsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/KnobArtTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VuFacesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ImageResamplingTest.cpp
    LIBS kv5r_knobs kv5r_juce)
