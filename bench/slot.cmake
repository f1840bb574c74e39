# Slot benchmarks.
