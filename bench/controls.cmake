# Control painting benchmarks.
kv5r_add_bench (controls SOURCES controls/KnobPaintBench.cpp LIBS kv5r_controls)
