# Warnings for the project's own sources only (JUCE's own code is noisy under GCC 12).
add_library (kv5r_warnings INTERFACE)
target_compile_options (kv5r_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Wno-unused-parameter)

# The project's own code is position independent (it ends up in the plug-in's shared object) but
# never interposed: calls between its own functions may bind locally and inline.
if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options (kv5r_warnings INTERFACE -fno-semantic-interposition)
endif()

# GCC notes that passing 32-byte vectors by value changed its ABI in GCC 4.6, once for every
# lane template instantiated for the AVX types: every caller of ours is built by the same
# compiler, so the note says nothing here.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options (kv5r_warnings INTERFACE -Wno-psabi)
endif()

# The code generation flags the DSP's bits depend on (-ffp-contract=off, the function alignment)
# belong to the DSP: processor/dsp/CMakeLists.txt (kv5r_dsp_codegen).
