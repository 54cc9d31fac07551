// A FileIO for the tests without the export a GigaSampler save calls.
extern "C" int FileIOVersion() { return 1; }
