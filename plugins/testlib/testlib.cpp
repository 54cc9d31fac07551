// Exports for the library-loading tests.
extern "C" int BlTestAnswer() { return 42; }
