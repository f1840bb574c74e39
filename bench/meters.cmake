# Meter and mixer benchmark: history-panel paints, the mixer's poll and paint.
kv5r_add_bench (meters SOURCES controls/MeterBench.cpp LIBS kv5r_controls kv5r_processor)
