# JUCE 7 from Debian (juce-modules-source), patched in a copy (juce-patched.cmake), and the
# system libraries it expects.
include (juce-patched)
find_package (PkgConfig REQUIRED)
pkg_check_modules (KV5R_SYSLIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
