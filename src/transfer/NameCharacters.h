#pragma once
// A sampler name counted in characters, not bytes: the file name it comes from is decoded
// as the system encodes file names.

#include <cstddef>
#include <string>

namespace transfer {

std::u32string nameCharacters(const std::string& name);
size_t characterCount(const std::string& name);
// The first `count` characters, encoded again as the system encodes file names.
std::string firstCharacters(const std::string& name, size_t count);

}  // namespace transfer
