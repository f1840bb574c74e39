# Knob art, knob rendering, VU faces, resampling: library kv5r_knobs.
