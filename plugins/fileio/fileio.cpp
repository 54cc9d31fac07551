// The library a GigaSampler save tells about its new instrument. The application it
// would tell does not exist on Linux, so the call does nothing: a complete save ends
// without a box.
extern "C" void NotifyGSAppOfNewInstrument(const char*) {}
