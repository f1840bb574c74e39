# Skin drawing kit library kv5r_skin: skin table, typefaces, engraved text, screws, keys,
# lamps, step parts and the two look-and-feel classes.

# The two embedded typefaces, as their own binary-data target.
juce_add_binary_data (kv5r_skin_fonts
    HEADER_NAME KV5RFonts.h
    NAMESPACE kv5r_fonts
    SOURCES
        ${PROJECT_SOURCE_DIR}/resources/fonts/texgyreheros-regular.otf
        ${PROJECT_SOURCE_DIR}/resources/fonts/texgyreheros-bold.otf)

add_library (kv5r_skin STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/CircuitSkin.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/CircuitSkin.h
    ${CMAKE_CURRENT_SOURCE_DIR}/CircuitSkinTable.h
    ${CMAKE_CURRENT_SOURCE_DIR}/Typefaces.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Typefaces.h
    ${CMAKE_CURRENT_SOURCE_DIR}/EngravedText.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/EngravedText.h
    ${CMAKE_CURRENT_SOURCE_DIR}/KeptUntilShutdown.h
    ${CMAKE_CURRENT_SOURCE_DIR}/KeyLabelSettings.h
    ${CMAKE_CURRENT_SOURCE_DIR}/Keys.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Keys.h
    ${CMAKE_CURRENT_SOURCE_DIR}/PaintHelpers.h
    ${CMAKE_CURRENT_SOURCE_DIR}/StepParts.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/StepParts.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ButtonIcons.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ButtonIcons.h
    ${CMAKE_CURRENT_SOURCE_DIR}/ButtonStyles.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ButtonStyles.h
    ${CMAKE_CURRENT_SOURCE_DIR}/BrovaneLookAndFeel.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/BrovaneLookAndFeel.h
    ${CMAKE_CURRENT_SOURCE_DIR}/SystemMenuLookAndFeel.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SystemMenuLookAndFeel.h)
target_link_libraries (kv5r_skin PUBLIC kv5r_circuit_registry kv5r_juce PRIVATE kv5r_skin_fonts kv5r_warnings)
