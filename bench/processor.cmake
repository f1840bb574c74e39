# Whole-processor benchmark.
kv5r_add_bench (chain SOURCES processor/ChainBench.cpp LIBS kv5r_processor)
kv5r_add_bench (circuit-speed SOURCES processor/CircuitSpeedBench.cpp LIBS kv5r_processor)
