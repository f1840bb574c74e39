# Plate painting benchmark.
kv5r_add_bench (plates SOURCES editor/PlateBench.cpp LIBS kv5r_editor_plates)
