# kv5r_editor_chain: units the editor window calls. The chain bar (its behaviour over the
# editor's components), its structure edits and geometry, the mixer's two hostings (docked
# and in its own window) and the settings menu.
# KV5R_MANUAL_SITE is the web site the manual lies on ("https://host"); a build without one
# opens no manual and says so.
set (KV5R_MANUAL_SITE "" CACHE STRING "Web site of the online manual (https://host), empty for none")

add_library (kv5r_editor_chain STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ChainBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChainBar.h
    ${CMAKE_CURRENT_LIST_DIR}/ChainBarModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChainBarModel.h
    ${CMAKE_CURRENT_LIST_DIR}/ChainEditing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChainEditing.h
    ${CMAKE_CURRENT_LIST_DIR}/MixerHosting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerHosting.h
    ${CMAKE_CURRENT_LIST_DIR}/SettingsMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsMenu.h)
target_include_directories (kv5r_editor_chain PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions (kv5r_editor_chain PRIVATE KV5R_MANUAL_SITE="${KV5R_MANUAL_SITE}")
target_link_libraries (kv5r_editor_chain PUBLIC kv5r_processor kv5r_controls kv5r_update kv5r_skin kv5r_juce PRIVATE kv5r_platform_desktop kv5r_warnings)
