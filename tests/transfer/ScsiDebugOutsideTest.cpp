// The SG layer against the kernel: a scsi_debug host, when one is present (root adds one
// with `modprobe scsi_debug ptype=3`; the tests load no module), checked against
// sg3-utils' sg_inq and sg_raw; and a hardware node named by BRACKENLOOP_SG_DEVICE.
// Only nodes whose host's proc_name is "scsi_debug" are touched unless named.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ScanListRecorder.h"
#include "platform/Aspi.h"
#include "platform/MainLoop.h"
#include "support/TempFolder.h"
#include "support/Tools.h"
#include "platform/Timers.h"
#include "transfer/AkaiS2000Driver.h"
#include "transfer/ScsiScan.h"
#include "transfer/SamplerProfile.h"

namespace {

namespace aspi = platform::aspi;
namespace fs = std::filesystem;

// A scsi_generic node's /dev path with the host, channel, target and LUN of the device it belongs
// to.
struct SgNode {
  std::string path;  // /dev/sgN
  int host = 0, channel = 0, target = 0, lun = 0;
};

// Reads one line of a sysfs attribute; a file that cannot be opened gives the empty string, which
// matches no name below.
std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The entry's device link ends in H:C:T:L, so a link ending in 2:0:5:0 gives host 2, channel 0,
// target 5, LUN 0, the colons going into a throwaway char. A missing link or a field that does not
// parse gives no node.
std::optional<SgNode> nodeOf(const fs::path& entry) {
  std::error_code error;
  const fs::path device = fs::read_symlink(entry / "device", error);
  if (error) return std::nullopt;
  SgNode node;
  char colon = 0;
  std::istringstream hctl(device.filename().string());
  if (!(hctl >> node.host >> colon >> node.channel >> colon >> node.target >> colon >> node.lun))
    return std::nullopt;
  node.path = "/dev/" + entry.filename().string();
  return node;
}

// Returns the first sg node, in directory order, whose host reports proc_name scsi_debug; without
// the sysfs class directory the iterator is empty and nothing is found.
std::optional<SgNode> scsiDebugNode() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/sys/class/scsi_generic", error)) {
    const std::optional<SgNode> node = nodeOf(entry.path());
    if (!node) continue;
    const fs::path host = "/sys/class/scsi_host/host" + std::to_string(node->host);
    if (firstLine(host / "proc_name") == "scsi_debug") return node;
  }
  return std::nullopt;
}

// The layer's adapter number of a kernel host: hosts sorted by number.
int adapterOf(int host) {
  std::vector<int> hosts;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/sys/class/scsi_host", error)) {
    const std::string name = entry.path().filename().string();
    // Only names starting with host count; the number is whatever follows those four letters.
    if (name.rfind("host", 0) == 0) hosts.push_back(std::stoi(name.substr(4)));
  }
  std::sort(hosts.begin(), hosts.end());
  // With hosts 0, 2 and 5 present, host 5 is adapter 2; a host that is not listed gets the count
  // of hosts, one past the last adapter.
  return int(std::find(hosts.begin(), hosts.end(), host) - hosts.begin());
}

// Sets a posting callback that raises a flag, requires the layer to take the request as pending,
// then serves the main loop until that callback has run.
void runToCompletion(aspi::Layer& layer, aspi::ExecSrb& srb) {
  bool done = false;
  srb.PostProc = [&done] { done = true; };
  ASSERT_EQ(layer.execute(srb), aspi::SS_PENDING);
  platform::mainloop::serveUntil([&done] { return done; });
}

// Builds a six-byte data-in command with posting that reads up to length bytes into buffer; only
// the adapter and target are taken from the node.
aspi::ExecSrb command(const SgNode& node, std::array<uint8_t, 6> cdb, uint8_t* buffer, uint32_t length) {
  aspi::ExecSrb srb;
  srb.Flags = aspi::SRB_POSTING | aspi::SRB_DIR_IN;
  srb.HaId = uint8_t(adapterOf(node.host));
  srb.Target = uint8_t(node.target);
  srb.BufLen = length;
  srb.BufPointer = buffer;
  std::copy(cdb.begin(), cdb.end(), srb.CDBByte.begin());
  return srb;
}

class ScsiDebug : public testing::Test {
 protected:
  void SetUp() override {
    const std::optional<SgNode> found = scsiDebugNode();
    if (!found)
      GTEST_SKIP() << "no scsi_debug host: `modprobe scsi_debug ptype=3` as root adds one";
    node = *found;
    // The scan covers eight targets, 0-7, and command sets no channel or LUN, so only nodes at
    // channel 0 and LUN 0 with such a target can be reached.
    if (node.channel != 0 || node.lun != 0 || node.target > 7)
      GTEST_SKIP() << node.path << " is not at channel 0, LUN 0, target 0-7";
    layer = aspi::openSgLayer();
    ASSERT_TRUE(layer);
    // One 96-byte INQUIRY checks access before any test runs; an operating-system error skips with
    // the layer's own explanation.
    std::vector<uint8_t> probe(96);
    aspi::ExecSrb srb = command(node, {0x12, 0, 0, 0, 96, 0}, probe.data(), 96);
    runToCompletion(*layer, srb);
    if (srb.OsError != 0) GTEST_SKIP() << aspi::accessProblemText(srb);
  }
  void TearDown() override {
    // layer stays empty when SetUp skipped before opening it.
    if (layer) layer->close();
  }
  SgNode node;
  std::shared_ptr<aspi::Layer> layer;
};

// Returns what sg_inq prints after the label and its colon, up to the line's end and without
// trailing blanks; an absent label gives the empty string.
std::string inqField(const std::string& out, const std::string& label) {
  const std::regex pattern(label + ":[ ]*(.*)");
  std::smatch match;
  if (!std::regex_search(out, match, pattern)) return {};
  std::string text = match[1];
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

TEST_F(ScsiDebug, ItsEntryMatchesSgInq) {
  const std::optional<std::string> sgInq = testing_support::findTool("sg_inq");
  if (!sgInq) GTEST_SKIP() << "sg_inq (sg3-utils) is not installed";
  const testing_support::ToolRun run = testing_support::runTool(*sgInq, {node.path});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // "PDT=3" (or "Device_type=3" in older releases) in the standard INQUIRY summary.
  std::smatch type;
  // Peripheral type 3, a processor device, is the type the scan marks with (*).
  const bool processor =
      std::regex_search(run.out, type, std::regex("(PDT|Device_type)=([0-9]+)")) && type[2] == "3";
  // For target 5 reporting ACME, DISK and 2.0 with another type this is "ID:5 ACME DISK 2.0 ", the
  // trailing blank standing where (*) would go.
  const std::string expected = "ID:" + std::to_string(node.target) + " " +
                               inqField(run.out, "Vendor identification") + " " +
                               inqField(run.out, "Product identification") + " " +
                               inqField(run.out, "Product revision level") + " " +
                               (processor ? "(*)" : "");
  ScanListRecorder list;
  // The lambda names the target the scan selects when it ends; this test reads only the texts.
  transfer::TargetScan scan(list, [] { return 0; });
  scan.start(layer, adapterOf(node.host));
  platform::mainloop::serveUntil([&scan] { return !scan.running(); });
  // One entry per target 0-7, so the node's target indexes its own entry.
  ASSERT_EQ(list.count(), 8);
  EXPECT_EQ(list.entries[size_t(node.target)].first, expected);
}

TEST_F(ScsiDebug, OurInquiryBytesEqualSgRaw) {
  const std::optional<std::string> sgRaw = testing_support::findTool("sg_raw");
  if (!sgRaw) GTEST_SKIP() << "sg_raw (sg3-utils) is not installed";
  testing_support::TempFolder folder("blsgraw");
  const std::string out = (folder.path() / "inquiry.bin").string();
  const testing_support::ToolRun run = testing_support::runTool(
      *sgRaw, {"-r", "96", "-o", out, node.path, "12", "00", "00", "00", "60", "00"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::ifstream in(out, std::ios::binary);
  const std::vector<uint8_t> theirs{std::istreambuf_iterator<char>(in), {}};
  std::vector<uint8_t> ours(96, 0);
  aspi::ExecSrb srb = command(node, {0x12, 0, 0, 0, 0x60, 0}, ours.data(), 96);
  runToCompletion(*layer, srb);
  EXPECT_EQ(srb.Status, aspi::SS_COMP);
  // Only the bytes the layer reports as transferred are compared, since the file holds just what
  // sg_raw received.
  ours.resize(srb.Transferred);
  EXPECT_EQ(ours, theirs);
}

TEST_F(ScsiDebug, AnOpcodeItLacksIsIllegalRequest) {
  std::vector<uint8_t> buffer(16);
  // The reply should be CHECK CONDITION (target status 02) with sense key 5, ILLEGAL REQUEST, in
  // the low nibble of byte 2 of fixed-format sense.
  aspi::ExecSrb srb = command(node, {0xC7, 0, 0, 0, 16, 0}, buffer.data(), 16);
  runToCompletion(*layer, srb);
  EXPECT_EQ(srb.Status, aspi::SS_ERR);
  EXPECT_EQ(srb.TargStat, 0x02);
  EXPECT_EQ(srb.SenseArea[2] & 0x0F, 5);
}

// The sg node of a path the user names (/dev/sgN).
std::optional<SgNode> namedNode(const char* named) {
  // Only the last path component is used, so /dev/sg3 and sg3 both look up
  // /sys/class/scsi_generic/sg3.
  return nodeOf(fs::path("/sys/class/scsi_generic") / fs::path(named).filename());
}

// A node the user names, such as a sampler: one INQUIRY through the kernel.
TEST(SgHardware, InquiryOnTheNamedNode) {
  const char* named = std::getenv("BRACKENLOOP_SG_DEVICE");
  if (!named || !*named) GTEST_SKIP() << "BRACKENLOOP_SG_DEVICE names no /dev/sgN";
  const std::optional<SgNode> node = namedNode(named);
  ASSERT_TRUE(node) << named << " is no sg node";
  const std::shared_ptr<aspi::Layer> layer = aspi::openSgLayer();
  ASSERT_TRUE(layer);
  std::vector<uint8_t> data(96);
  aspi::ExecSrb srb = command(*node, {0x12, 0, 0, 0, 96, 0}, data.data(), 96);
  runToCompletion(*layer, srb);
  // The layer is closed as soon as the reply is in; the checks below only read the request block
  // and the buffer.
  layer->close();
  EXPECT_EQ(aspi::accessProblemText(srb), "");
  EXPECT_EQ(srb.Status, aspi::SS_COMP);
  // 36 bytes reach the end of the revision field of standard INQUIRY data; 96 were asked for.
  EXPECT_GE(srb.Transferred, 36u);
  std::array<uint8_t, 96> bytes{};
  // inquiryEntry takes a fixed 96-byte array, so the vector's bytes are copied into one.
  std::copy(data.begin(), data.end(), bytes.begin());
  std::printf("%s\n", transfer::inquiryEntry(node->target, bytes).c_str());
}

// An Akai sampler on the named node: Identify, then the sample listing, through the
// driver and the kernel, on the real clock (the driver waits for the sampler's replies).
TEST(SgHardware, AnAkaiOnTheNamedNodeIdentifiesAndLists) {
  const char* named = std::getenv("BRACKENLOOP_SG_DEVICE");
  if (!named || !*named) GTEST_SKIP() << "BRACKENLOOP_SG_DEVICE names no /dev/sgN";
  const std::optional<SgNode> node = namedNode(named);
  ASSERT_TRUE(node) << named << " is no sg node";
  const std::shared_ptr<aspi::Layer> layer = aspi::openSgLayer();
  ASSERT_TRUE(layer);
  std::vector<uint8_t> inquiry(96);
  aspi::ExecSrb srb = command(*node, {0x12, 0, 0, 0, 96, 0}, inquiry.data(), 96);
  runToCompletion(*layer, srb);
  ASSERT_EQ(srb.Status, aspi::SS_COMP) << aspi::accessProblemText(srb);
  // Bytes 8-15 of INQUIRY data hold the vendor; its first four letters decide whether this test
  // can drive the node.
  if (std::string(inquiry.begin() + 8, inquiry.begin() + 12) != "AKAI") {
    layer->close();
    GTEST_SKIP() << named << " is no Akai sampler";
  }

  platform::timers().useRealClock();
  transfer::TAkaiS2000Driver driver;
  transfer::TSamplerProfile profile;
  profile.SamplerType = transfer::AkaiS2000;
  // The profile addresses the sampler the way command does: the adapter number from the sorted
  // hosts and the kernel's target.
  profile.HostAdapter = uint8_t(adapterOf(node->host));
  profile.TargetId = uint8_t(node->target);
  driver.SetProfile(profile);
  driver.SetScsiSend(layer);
  bool identified = false;
  driver.Identify([&identified] { identified = true; });
  // Waiting stops on either outcome, identify done or the driver aborted, and the EXPECT below
  // tells which.
  platform::mainloop::serveUntil([&] { return identified || driver.IsAborted(); });
  EXPECT_TRUE(identified);
  // Prints each row's second cell as it arrives and counts the rows; a row with no cells prints an
  // empty line.
  struct Rows final : transfer::SampleList {
    int rows = 0;
    int rowCount() const override { return rows; }
    void addRow(const std::vector<std::string>& cells) override {
      std::printf("%s\n", cells.empty() ? "" : cells[1].c_str());
      ++rows;
    }
  } list;
  bool listed = false;
  // Listing is asked for only after identify succeeded; otherwise listed stays false and the
  // EXPECT below fails.
  if (identified) {
    driver.ListSamples([&listed] { listed = true; }, &list);
    platform::mainloop::serveUntil([&] { return listed || driver.IsAborted(); });
  }
  EXPECT_TRUE(listed);
  EXPECT_FALSE(driver.IsAborted());
  // The layer is closed only once the driver is idle, so none of its commands is still pending on
  // it.
  platform::mainloop::serveUntil([&] { return driver.idle(); });
  layer->close();
  platform::timers().useManualClock();
}

}  // namespace
