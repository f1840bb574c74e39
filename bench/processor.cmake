# Whole-processor benchmark.
kv5r_add_bench (chain SOURCES processor/ChainBench.cpp LIBS kv5r_processor)
