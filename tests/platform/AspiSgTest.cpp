// The SG_IO layer on a fake sysfs tree with open and ioctl injected: how a request block
// becomes an sg_io_hdr, how the kernel's answer becomes Status, HaStat and TargStat, and
// how targets are found, opened and reported.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <scsi/sg.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Aspi.h"
#include "support/FakeSgTree.h"
#include "support/InquirySrb.h"
#include "support/ServeMainLoop.h"

namespace {

namespace aspi = platform::aspi;
using namespace std::chrono_literals;

// The descriptor the fake open hands out for sg0; the ioctl hook checks that every call arrives on
// it.
constexpr int kSg0 = 100;

// Copies the header fields the layer sent. The cdb is copied because cmdp points into memory the
// test does not own.
struct Seen {
  int direction;
  unsigned dxferLen;
  unsigned mxSbLen;
  unsigned cmdLen;
  unsigned timeout;
  std::vector<uint8_t> cdb;
};

// host0 "simhba"; sg0 is 0:0:2:0, sg1 is 0:0:5:0 and cannot be opened.
class SgLayerTest : public testing::Test {
 protected:
  // Only tree.dev() + "/sg0" opens. Every other path fails with EACCES, which is what makes sg1
  // unopenable.
  SgLayerTest() {
    tree.addHost(0, "simhba");
    tree.addNode(0, "0:0:2:0");
    tree.addNode(1, "0:0:5:0");
    layer = aspi::openSgLayer(tree.system(
        [this](const char* path, int flags) {
          // Both hooks lock mutex because the test reads opens and seen while it waits for the
          // requests.
          const std::lock_guard lock(mutex);
          opens.push_back({path, flags});
          if (std::string(path) == tree.dev() + "/sg0") return kSg0;
          errno = EACCES;
          return -1;
        },
        [this](int fd, unsigned long request, void* arg) {
          auto& header = *static_cast<sg_io_hdr_t*>(arg);
          const std::lock_guard lock(mutex);
          EXPECT_EQ(fd, kSg0);
          EXPECT_EQ(request, static_cast<unsigned long>(SG_IO));
          seen.push_back({header.dxfer_direction, header.dxfer_len, header.mx_sb_len,
                          header.cmd_len, header.timeout,
                          std::vector<uint8_t>(header.cmdp, header.cmdp + header.cmd_len)});
          // With no answer set, the header is returned as the layer filled it, which is the "all
          // clean" case.
          return answer ? answer(header) : 0;
        }));
  }
  // layer is null if openSgLayer failed, so close is called only when it exists.
  ~SgLayerTest() override {
    if (layer) layer->close();
  }

  // Submits srb and serves the main thread until its posting routine has run.
  void runToCompletion(aspi::ExecSrb& srb) {
    bool done = false;
    // serveMainLoop runs until the posting routine has set done, or fails after 5 seconds.
    srb.PostProc = [&done] { done = true; };
    ASSERT_EQ(layer->execute(srb), aspi::SS_PENDING);
    ASSERT_TRUE(testing_support::serveMainLoop([&] { return done; }, 5s));
  }

  size_t ioctls() {
    const std::lock_guard lock(mutex);
    return seen.size();
  }

  testing_support::FakeSgTree tree;
  std::mutex mutex;
  std::vector<Seen> seen;
  std::vector<std::pair<std::string, int>> opens;
  std::function<int(sg_io_hdr_t&)> answer;
  std::shared_ptr<aspi::Layer> layer;
};

TEST_F(SgLayerTest, RequestMapping) {
  ASSERT_TRUE(layer);
  struct Row {
    uint8_t flags;
    uint32_t bufLen;
    int direction;
    unsigned dxferLen;
  };
  // Flags 0x11 with 0 bytes gives SG_DXFER_NONE, and the same flags with 292 bytes gives
  // SG_DXFER_TO_DEV, so an empty buffer means no transfer whatever the direction.
  const std::vector<Row> rows{
      {0x09, 96, SG_DXFER_FROM_DEV, 96},
      {0x11, 0, SG_DXFER_NONE, 0},
      {0x11, 292, SG_DXFER_TO_DEV, 292},
      {0x10, 0, SG_DXFER_NONE, 0},
  };
  // One 292-byte buffer, big enough for the largest row, serves every row.
  std::vector<uint8_t> buffer(292, 0x5A);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "flags " << int(row.flags) << ", " << row.bufLen);
    const size_t before = ioctls();
    aspi::ExecSrb srb;
    srb.Target = 2;
    srb.Flags = row.flags;
    srb.BufLen = row.bufLen;
    srb.BufPointer = buffer.data();
    srb.CDBByte = {0x0A, 0, 0, 0, 0, 0};
    bool posted = false;
    srb.PostProc = [&posted] { posted = true; };
    ASSERT_EQ(layer->execute(srb), aspi::SS_PENDING);
    // Rows with SRB_POSTING wait for the routine. The others wait for the ioctl, then serve 50 ms
    // more to give a wrong posting time to appear.
    if (row.flags & aspi::SRB_POSTING) {
      ASSERT_TRUE(testing_support::serveMainLoop([&] { return posted; }, 5s));
    } else {
      ASSERT_TRUE(testing_support::serveMainLoop([&] { return ioctls() > before; }, 5s));
      testing_support::serveMainLoop([] { return false; }, 50ms);
      EXPECT_FALSE(posted);
      EXPECT_EQ(srb.Status, aspi::SS_PENDING);  // nothing written back
    }
    const std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().direction, row.direction);
    EXPECT_EQ(seen.back().dxferLen, row.dxferLen);
    // Every request asks for 14 sense bytes, a 6-byte CDB and a 10000 timeout, whatever its
    // direction.
    EXPECT_EQ(seen.back().mxSbLen, 14u);
    EXPECT_EQ(seen.back().cmdLen, 6u);
    EXPECT_EQ(seen.back().timeout, 10000u);
  }
}

TEST_F(SgLayerTest, LongTransfersGetALongerTimeout) {
  // 65538 bytes gets 60000 where the 96-byte requests above get 10000.
  std::vector<uint8_t> buffer(64 * 1024 + 2);
  aspi::ExecSrb srb = testing_support::inquirySrb(2, buffer.data());
  srb.BufLen = uint32_t(buffer.size());
  runToCompletion(srb);
  const std::lock_guard lock(mutex);
  EXPECT_EQ(seen.back().timeout, 60000u);
}

TEST_F(SgLayerTest, ResultMapping) {
  struct Row {
    const char* what;
    std::function<int(sg_io_hdr_t&)> answer;
    uint8_t status, haStat, targStat;
    uint32_t transferred;
    int osError;
    size_t senseBytes;
  };
  // Writes 18 sense bytes, but only 14 reach SenseArea. resid equal to dxfer_len gives Transferred
  // = 96 - 96 = 0.
  const auto sense18 = [](sg_io_hdr_t& h) {
    h.status = 0x02;
    h.driver_status = 0x08;
    for (int i = 0; i < 18; ++i) static_cast<uint8_t*>(h.sbp)[i] = uint8_t(0xA0 + i);
    h.sb_len_wr = 18;
    h.resid = int(h.dxfer_len);
    return 0;
  };
  // Host status 1, 3 and 7 map to HaStat 0x11, 0x09 and 0x12. The sense flag alone still gives
  // Status 1, while driver status 0x06 gives 4.
  const std::vector<Row> rows{
      {"all clean", [](sg_io_hdr_t&) { return 0; }, 1, 0, 0, 96, 0, 0},
      {"busy", [](sg_io_hdr_t& h) { h.status = 0x08; return 0; }, 4, 0, 0x08, 96, 0, 0},
      {"check condition", sense18, 4, 0, 0x02, 0, 0, 14},
      {"no connect", [](sg_io_hdr_t& h) { h.host_status = 1; return 0; }, 4, 0x11, 0, 96, 0, 0},
      {"host timeout", [](sg_io_hdr_t& h) { h.host_status = 3; return 0; }, 4, 0x09, 0, 96, 0, 0},
      {"other host error", [](sg_io_hdr_t& h) { h.host_status = 7; return 0; }, 4, 0x12, 0, 96, 0, 0},
      {"ioctl fails", [](sg_io_hdr_t&) { errno = EIO; return -1; }, 4, 0, 0, 0, EIO, 0},
      {"sense flag alone", [](sg_io_hdr_t& h) { h.driver_status = 0x08; return 0; }, 1, 0, 0, 96, 0, 0},
      {"driver timeout", [](sg_io_hdr_t& h) { h.driver_status = 0x06; return 0; }, 4, 0, 0, 96, 0, 0},
      {"short reply", [](sg_io_hdr_t& h) {
         std::memset(h.dxferp, 0xAB, 10);
         // Transferred = 96 - 86 = 10. The bytes past 10 must keep their 0xEE fill.
         h.resid = 86;
         return 0;
       }, 1, 0, 0, 10, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    answer = row.answer;
    std::vector<uint8_t> buffer(96, 0xEE);
    aspi::ExecSrb srb = testing_support::inquirySrb(2, buffer.data());
    // Filled with 0x77 so that any byte the layer leaves alone shows up. Bytes 14 and 15 must come
    // back 0 even in the sense row.
    srb.SenseArea.fill(0x77);
    runToCompletion(srb);
    EXPECT_EQ(srb.Status, row.status);
    EXPECT_EQ(srb.HaStat, row.haStat);
    EXPECT_EQ(srb.TargStat, row.targStat);
    EXPECT_EQ(srb.Transferred, row.transferred);
    EXPECT_EQ(srb.OsError, row.osError);
    for (size_t i = 0; i < 16; ++i)
      EXPECT_EQ(srb.SenseArea[i], i < row.senseBytes ? uint8_t(0xA0 + i) : 0) << "sense " << i;
    if (std::string(row.what) == "short reply") {
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 10),
                std::vector<uint8_t>(10, 0xAB));
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 10, buffer.end()),
                std::vector<uint8_t>(86, 0xEE));
    }
  }
}

TEST_F(SgLayerTest, TargetsOnTheFakeTree) {
  std::vector<uint8_t> buffer(96);
  struct Row {
    uint8_t haId, target;
    uint8_t status, haStat;
    int osError;
    std::string problem;
  };
  // Targets 4 and 8 have no node and adapter 1 has no host, so each gets HaStat 0x11 without an
  // open. Target 5 fails at open and reports its text.
  const std::vector<Row> rows{
      {0, 4, 4, 0x11, 0, ""},
      {0, 2, 1, 0, 0, ""},
      {0, 5, 4, 0, EACCES, "No access to " + tree.dev() + "/sg1 (Permission denied)"},
      {0, 8, 4, 0x11, 0, ""},
      {1, 2, 4, 0x11, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.haId) << ":" << int(row.target));
    aspi::ExecSrb srb = testing_support::inquirySrb(row.target, buffer.data());
    srb.HaId = row.haId;
    runToCompletion(srb);
    EXPECT_EQ(srb.Status, row.status);
    EXPECT_EQ(srb.HaStat, row.haStat);
    EXPECT_EQ(srb.OsError, row.osError);
    EXPECT_EQ(aspi::accessProblemText(srb), row.problem);
  }
  const std::lock_guard lock(mutex);
  ASSERT_FALSE(opens.empty());
  EXPECT_EQ(opens[0].first, tree.dev() + "/sg0");
  // The first open of sg0 is read-write, non-blocking and close-on-exec.
  EXPECT_EQ(opens[0].second & O_ACCMODE, O_RDWR);
  EXPECT_TRUE(opens[0].second & O_NONBLOCK);
  EXPECT_TRUE(opens[0].second & O_CLOEXEC);
  EXPECT_EQ(seen.size(), 1u);  // only target 2 reached the device
}

// Hosts are added as 10 then 2, but HaId 0 is host 2, so order follows the host number. HaId 2 has
// no host and returns SS_INVALID_HA with an empty identifier.
TEST(SgLayer, AdaptersSortedByHostNumberAndNamed) {
  testing_support::FakeSgTree tree;
  tree.addHost(10, "second");
  tree.addHost(2, "first");
  const auto layer = aspi::openSgLayer(tree.system(nullptr, nullptr));
  ASSERT_TRUE(layer);
  const std::vector<std::pair<uint32_t, std::string>> expected{
      {aspi::SS_COMP, "first"}, {aspi::SS_COMP, "second"}, {aspi::SS_INVALID_HA, ""}};
  for (size_t ha = 0; ha < expected.size(); ++ha) {
    aspi::AdapterInquirySrb srb;
    srb.HaId = uint8_t(ha);
    EXPECT_EQ(layer->inquireAdapter(srb), expected[ha].first);
    EXPECT_EQ(srb.Status, expected[ha].first);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(srb.HaIdentifier.data())),
              expected[ha].second);
  }
}

// With scsi generic removed, openSgLayer returns null even though a host exists.
TEST(SgLayer, UnusableWithoutScsiGeneric) {
  testing_support::FakeSgTree tree;
  tree.addHost(0, "ahci");
  tree.removeScsiGeneric();
  EXPECT_EQ(aspi::openSgLayer(tree.system(nullptr, nullptr)), nullptr);
}

}  // namespace
