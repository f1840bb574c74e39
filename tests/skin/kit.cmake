# kit tests
