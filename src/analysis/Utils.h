#pragma once
// Small helpers the exporters share.

#include <array>
#include <cstdint>
#include <string>

namespace analysis {

// The points in use strictly between the locators (the region holds one segment more).
int32_t CountRegionSegments();

// A new random (version 4) GUID in its 16-byte layout: Data1, Data2 and Data3
// little-endian, then the 8 bytes of Data4. False when the system gave no random bytes.
using Guid = std::array<uint8_t, 16>;
bool NewGuid(Guid& guid);
// The usual text form, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
std::string guidText(const Guid& guid);

}  // namespace analysis
