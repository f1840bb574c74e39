# Plate painting benchmark.
kv5r_add_bench (plates SOURCES skin/PlateBench.cpp LIBS kv5r_plates)
