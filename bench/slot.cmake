# Slot benchmarks.
kv5r_add_bench (slot SOURCES slot/SlotBench.cpp LIBS kv5r_slot)
