/*
 * Parses a byte buffer into nested RiffChunk records and lets tests look chunks up by id, list
 * type or path. readRiff runs readChunks over the whole file, which recurses into the body of
 * every "RIFF" or "LIST" chunk. The result is accepted only when exactly one top-level chunk
 * results and its id is "RIFF". find walks a slash-separated path one level per segment, all
 * collects matching direct children, and u16 and u32 read little-endian values from a chunk's
 * data.
 */
#include "support/RiffTree.h"

namespace testing_support {

namespace {

// Little-endian: the bytes 0x10 0x00 0x00 0x00 give 16; the caller has already made sure the eight
// header bytes are there.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

bool isList(const std::string& id) { return id == "RIFF" || id == "LIST"; }

// Reads sibling chunks in [from, to) into out; at the first bad header or size it stops and
// returns false with a message naming the offset, and the chunks read before it stay in out.
bool readChunks(const std::vector<uint8_t>& b, size_t from, size_t to,
                std::vector<RiffChunk>& out, std::string& error) {
  size_t at = from;
  while (at < to) {
    if (to - at < 8) return error = "a chunk header cut at " + std::to_string(at), false;
    RiffChunk chunk;
    chunk.id.assign(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 4));
    chunk.offset = int64_t(at);
    chunk.size = le32(b, at + 4);
    const size_t body = at + 8;
    // A size is checked against the end of the enclosing list, not the end of the file, so a child
    // can't claim bytes of its parent's siblings.
    if (chunk.size > to - body)
      return error = chunk.id + " at " + std::to_string(at) + " runs past its parent", false;
    size_t dataFrom = body;
    // A list's data excludes the four-byte type but still holds the raw bytes of its children,
    // which are also parsed into children.
    if (isList(chunk.id)) {
      if (chunk.size < 4) return error = "a list without a type", false;
      chunk.type.assign(b.begin() + std::ptrdiff_t(body), b.begin() + std::ptrdiff_t(body + 4));
      dataFrom += 4;
      if (!readChunks(b, dataFrom, body + chunk.size, chunk.children, error)) return false;
    }
    chunk.data.assign(b.begin() + std::ptrdiff_t(dataFrom),
                      b.begin() + std::ptrdiff_t(body + chunk.size));
    out.push_back(std::move(chunk));
    // An odd size is followed by one pad byte that the size doesn't count: size 5 with its body at
    // 8 puts the next header at 14. A pad past `to` just ends the loop without an error.
    at = body + chunk.size + (chunk.size % 2);
  }
  return true;
}

bool matches(const RiffChunk& chunk, const std::string& name) {
  // A "LIST:" name matches on the list type too; a plain "LIST" compares the id only, so it
  // matches any list.
  if (name.starts_with("LIST:")) return chunk.id == "LIST" && chunk.type == name.substr(5);
  return chunk.id == name;
}

}  // namespace

// Only the first child matching a segment is descended into, so the result is nullptr when that
// child lacks the rest of the path, even if a later sibling has it.
const RiffChunk* RiffChunk::find(const std::string& path) const {
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (const RiffChunk& child : children) {
    if (!matches(child, first)) continue;
    if (slash == std::string::npos) return &child;
    return child.find(path.substr(slash + 1));
  }
  return nullptr;
}

std::vector<const RiffChunk*> RiffChunk::all(const std::string& name) const {
  std::vector<const RiffChunk*> found;
  for (const RiffChunk& child : children)
    if (matches(child, name)) found.push_back(&child);
  return found;
}

// data.at throws std::out_of_range when the value would run past the data.
uint16_t RiffChunk::u16(size_t at) const { return uint16_t(data.at(at) | data.at(at + 1) << 8); }
uint32_t RiffChunk::u32(size_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }

std::optional<RiffChunk> readRiff(const std::vector<uint8_t>& file, std::string* error) {
  std::vector<RiffChunk> top;
  std::string why;
  // A well-formed file with a second chunk after "RIFF" leaves why empty and so reports "not one
  // RIFF chunk".
  if (!readChunks(file, 0, file.size(), top, why) || top.size() != 1 || top[0].id != "RIFF") {
    if (error) *error = why.empty() ? "not one RIFF chunk" : why;
    return std::nullopt;
  }
  return std::move(top[0]);
}

}  // namespace testing_support
