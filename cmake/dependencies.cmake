# JUCE 7 from Debian (juce-modules-source) and the system libraries it expects.
find_package (JUCE 7.0.5 CONFIG REQUIRED)
find_package (PkgConfig REQUIRED)
pkg_check_modules (KV5R_SYSLIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
