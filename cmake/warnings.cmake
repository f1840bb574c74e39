# Warnings for the project's own sources only (JUCE's own code is noisy under GCC 12).
add_library (kv5r_warnings INTERFACE)
target_compile_options (kv5r_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Wno-unused-parameter)

# The project's own code is position independent (it ends up in the plug-in's shared object) but
# never interposed: calls between its own functions may bind locally and inline.
if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options (kv5r_warnings INTERFACE -fno-semantic-interposition)
    # Every function starts on a cache line, so the layout of a hot loop does not move with
    # unrelated code elsewhere in the binary: an unrelated change once slowed the FET circuits'
    # oversampler by a fifth through where its loops fell.
    target_compile_options (kv5r_warnings INTERFACE -falign-functions=64)
    # Multiplies and adds stay separate operations everywhere: where an instruction set has fused
    # multiply-add (AVX-512 does), the compiler would otherwise fuse them, and the wider paths
    # would round differently from the SSE2 path they must equal.
    target_compile_options (kv5r_warnings INTERFACE -ffp-contract=off)
endif()
