# DSP helper benchmarks.
kv5r_add_bench (dsp SOURCES dsp/OversamplerBench.cpp LIBS kv5r_dsp_core)
kv5r_add_bench (saturation SOURCES dsp/SaturationBench.cpp LIBS kv5r_saturation)
