# Plate painting benchmark.
kv5r_add_bench (plates SOURCES editor/PlateBench.cpp LIBS kv5r_editor_plates)
# The refresh tick's computations.
kv5r_add_bench (refresh SOURCES editor/RefreshTickBench.cpp LIBS kv5r_editor_wiring kv5r_processor)
