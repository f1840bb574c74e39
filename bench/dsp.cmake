# DSP helper benchmarks.
