# Warnings for the project's own sources only (JUCE's own code is noisy under GCC 12).
add_library (kv5r_warnings INTERFACE)
target_compile_options (kv5r_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Wno-unused-parameter)
