/*
 * Tests an in-memory byte stream. readAt treats everything outside the data as zeros and returns
 * the count of real bytes read. writeAt past the end grows the data with zeros, and setSize cuts
 * it or grows it. Large blocks land on 2 MiB boundaries and, where the kernel has transparent huge
 * pages, are advised to use them, which the test reads back from /proc/self/smaps.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/MemoryStream.h"

using platform::MemoryStream;

TEST(MemoryStream, ReadsZerosOutsideTheData) {
  MemoryStream stream;
  const uint8_t data[4] = {1, 2, 3, 4};
  stream.writeAt(0, data, 4);
  struct Case {
    int64_t offset, n, got;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0, 4, 4, {1, 2, 3, 4}},
      {-2, 4, 2, {0, 0, 1, 2}},
      {3, 3, 1, {4, 0, 0}},
      {10, 2, 0, {0, 0}},
      {-5, 10, 4, {0, 0, 0, 0, 0, 1, 2, 3, 4, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(size_t(c.n), 0xEE);
    // Only bytes inside the data are counted: at offset -2 for 4 bytes, two of the four land on
    // data bytes 0 and 1, so 2 comes back and the buffer reads 0, 0, 1, 2.
    EXPECT_EQ(stream.readAt(c.offset, out.data(), c.n), c.got) << c.offset;
    EXPECT_EQ(out, c.bytes) << c.offset;
  }
}

TEST(MemoryStream, WritePastTheEndGrows) {
  MemoryStream stream;
  const uint8_t b = 9;
  stream.writeAt(5, &b, 1);
  ASSERT_EQ(stream.size(), 6);
  // Writing one byte at offset 5 into an empty stream makes the size 6 and leaves bytes 0..4 zero.
  EXPECT_EQ(stream.data()[4], 0);
  EXPECT_EQ(stream.data()[5], 9);
  stream.setSize(2);
  EXPECT_EQ(stream.size(), 2);
  stream.clear();
  EXPECT_EQ(stream.size(), 0);
}

// A cut keeps the old bytes in the buffer; growing again must show zeros, never them.
TEST(MemoryStream, GrowingAfterACutShowsZerosNotTheOldBytes) {
  const std::vector<uint8_t> old(8, 0xAA);
  const uint8_t nine = 9;
  struct Case {
    const char* name;
    void (*grow)(MemoryStream&, const uint8_t&);
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"setSize", [](MemoryStream& s, const uint8_t&) { s.setSize(8); },
       {0xAA, 0xAA, 0, 0, 0, 0, 0, 0}},
      {"writeAt past the end", [](MemoryStream& s, const uint8_t& b) { s.writeAt(5, &b, 1); },
       {0xAA, 0xAA, 0, 0, 0, 9}},
      {"writeAt at the end", [](MemoryStream& s, const uint8_t& b) { s.writeAt(2, &b, 1); },
       {0xAA, 0xAA, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream stream;
    // Each case starts from eight bytes of 0xAA cut to two, so any 0xAA after index 1 would be a
    // stale byte.
    stream.assign(old);
    stream.setSize(2);
    c.grow(stream, nine);
    EXPECT_EQ(std::vector<uint8_t>(stream.data(), stream.data() + stream.size()), c.bytes);
  }
}

namespace {

// The VmFlags line of the mapping of /proc/self/smaps that holds `at`.
std::string mappingFlags(const void* at) {
  std::ifstream smaps("/proc/self/smaps");
  const auto address = reinterpret_cast<uintptr_t>(at);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long long from = 0;
    unsigned long long to = 0;
    // Header lines begin with a hex address range and have their first colon far along, in the
    // device field; field lines such as "Size:" have it early.
    if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2 && line.find(':') > 20) {
      inside = address >= from && address < to;
      continue;
    }
    // Returns the VmFlags line of the mapping that holds the address, or an empty string when no
    // mapping holds it.
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return {};
}

}  // namespace

TEST(MemoryStream, ASampleSizedBlockAsksForHugePages) {
  const std::string mode = [] {
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(f, text);
    return text;
  }();
  MemoryStream small;
  small.setSize(4096);
  MemoryStream large;
  // The start of the 6 MiB block must be a multiple of 2 MiB.
  large.setSize(int64_t(6) << 20);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(large.data()) % (uintptr_t(2) << 20), 0u);
  // Writing the last byte shows that the whole 6 MiB is usable.
  large.data()[(int64_t(6) << 20) - 1] = 7;
  MemoryStream copy;
  // assign with 3 MiB must also give a block on a 2 MiB boundary.
  copy.assign(std::vector<uint8_t>(size_t(3) << 20, 1));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.data()) % (uintptr_t(2) << 20), 0u);
  // The alignment checks run on every kernel; only the huge-page advice needs the sysfs file.
  if (mode.empty()) GTEST_SKIP() << "this kernel has no transparent huge pages";
  // "hg": the range was advised MADV_HUGEPAGE.
  EXPECT_NE(mappingFlags(large.data()).find(" hg"), std::string::npos);
  EXPECT_NE(mappingFlags(copy.data()).find(" hg"), std::string::npos);
  // The 4 KiB stream is not advised.
  EXPECT_EQ(mappingFlags(small.data()).find(" hg"), std::string::npos);
}
