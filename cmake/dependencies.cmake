# JUCE 7 from Debian (juce-modules-source), patched in a copy (juce-patched.cmake), and the
# system libraries it expects.
include (juce-patched)
find_package (PkgConfig REQUIRED)
pkg_check_modules (KV5R_SYSLIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)

# Everything the project's JUCE-side code needs to compile against the module's shared code
# (target KV5R, declared with the module in plugin/, which holds the JUCE modules and nothing
# of the project's).
add_library (kv5r_juce INTERFACE)
target_include_directories (kv5r_juce INTERFACE
    $<TARGET_PROPERTY:KV5R,INCLUDE_DIRECTORIES>
    ${PROJECT_SOURCE_DIR})
target_compile_definitions (kv5r_juce INTERFACE
    $<TARGET_PROPERTY:KV5R,COMPILE_DEFINITIONS>)
target_link_libraries (kv5r_juce INTERFACE KV5R PkgConfig::KV5R_SYSLIBS)
