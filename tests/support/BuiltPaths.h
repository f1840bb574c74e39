/*
    Where this build keeps what a test runs or reads: the built programs and module, and the
    reference files in the source tree. Each test program defines the ones it names in a small
    source that the build generates for it (kv5r_built_paths in cmake/testing.cmake), so that
    the absolute paths, which differ from one clone or build folder to the next, stay out of
    the command lines of the test's own sources and those come from the compiler cache.
*/
#pragma once

namespace builtpaths
{
extern const char* const hostProgram;       // kv5r-host
extern const char* const bundle;            // the VST3 bundle, KV-5R.vst3
extern const char* const controllerProgram; // kv5r-controller
extern const char* const galleryProgram;    // kv5r-gallery
extern const char* const referenceFile;     // the stored reference renders
extern const char* const toleranceReferenceFile;
extern const char* const meterReferenceFile;
extern const char* const vintageVcaReferenceFile;
extern const char* const fetModeReferenceFile;
} // namespace builtpaths
