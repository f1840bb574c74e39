# knob tests
