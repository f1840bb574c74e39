# The refresh tick's computations.
kv5r_add_bench (refresh SOURCES editor/RefreshTickBench.cpp LIBS kv5r_editor_wiring kv5r_processor)
# What an open editor costs per view and scale while audio plays (needs an X display). It runs
# the message loop itself for a given time (runDispatchLoopUntil), which the module's own build
# of the framework leaves out, so it links the plug-in's code as the tests do: the same objects,
# drawing as they draw in the module.
kv5r_add_bench (editor-cost SOURCES editor/EditorCostBench.cpp)
kv5r_link_plugin_code (kv5r-bench-editor-cost kv5r_plugin_services kv5r_editor kv5r_processor)
# Xlib for its X error handler (the framework loads the same library itself).
pkg_check_modules (KV5R_BENCH_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries (kv5r-bench-editor-cost PRIVATE PkgConfig::KV5R_BENCH_X11)
