// smdi-replay: the SCSI commands of an SMDI exchange as sg_raw command lines, so an owner
// of a sampler can replay them by hand before trusting the program with it.
//
//   smdi-replay [--device DEV] [--out DIR] identify | header N | send | receive N
//   smdi-replay [--device DEV] [--out DIR] --trace FILE
//
// A scenario runs the SMDI driver against the simulated sampler; --trace reads the lines
// BRACKENLOOP_SCSI_TRACE wrote. Each command becomes one line; the data of a SEND goes to
// NN.bin in DIR (the command's number), and a reply that came back follows its line as
// "# expect <hex>". The driver's boxes go to standard error.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Aspi.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "platform/Timers.h"
#include "support/SimSmdiRig.h"
#include "support/SimSmdiSampler.h"
#include "transfer/SMIDIDriver.h"

namespace {

namespace aspi = platform::aspi;

struct Exchange {
  uint8_t flags = 0;
  std::vector<uint8_t> cdb;
  std::vector<uint8_t> out;
  std::vector<uint8_t> in;
};

uint32_t lengthOf(const std::vector<uint8_t>& cdb) {
  return cdb.size() >= 5 ? uint32_t(cdb[2]) << 16 | uint32_t(cdb[3]) << 8 | cdb[4] : 0;
}

// Records each command with what came back, then lets it complete as usual.
class RecordingLayer final : public aspi::Layer {
 public:
  RecordingLayer(std::shared_ptr<aspi::Layer> inner, std::vector<Exchange>& log, size_t most)
      : inner_(std::move(inner)), log_(log), most_(most) {}
  uint32_t supportInfo() override { return inner_->supportInfo(); }
  uint32_t inquireAdapter(aspi::AdapterInquirySrb& srb) override { return inner_->inquireAdapter(srb); }
  uint32_t execute(aspi::ExecSrb& srb) override {
    if (log_.size() >= most_) {
      srb.Status = aspi::SS_ERR;
      return aspi::SS_ERR;
    }
    const aspi::Command command = aspi::commandOf(srb);
    const size_t index = log_.size();
    log_.push_back({command.Flags, command.cdb, command.dataOut, {}});
    auto post = std::move(srb.PostProc);
    aspi::ExecSrb* block = &srb;
    srb.PostProc = [this, index, block, post] {
      if ((block->Flags & aspi::SRB_DIR_IN) && block->BufPointer)
        log_[index].in.assign(block->BufPointer,
                              block->BufPointer + std::min(block->Transferred, block->BufLen));
      if (post) post();
    };
    return inner_->execute(srb);
  }
  void close() override { inner_->close(); }

 private:
  std::shared_ptr<aspi::Layer> inner_;
  std::vector<Exchange>& log_;
  size_t most_;
};

class CommentBoxes final : public platform::DialogService {
 public:
  bool quiet = false;  // the scenario stops the exchange itself
  platform::BoxButton ask(const platform::BoxRequest& request) override {
    if (quiet) return platform::BoxButton::Ok;
    std::string text = request.text;
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    std::cerr << "box: " << text << "\n";
    return platform::BoxButton::Ok;
  }
};

std::vector<uint8_t> bytesOf(std::initializer_list<uint8_t> list) { return list; }

// The scenario on the driver against the simulated sampler.
bool runScenario(const std::string& name, uint32_t number, std::vector<Exchange>& log) {
  platform::mainloop::install([] {});
  platform::timers().useManualClock();
  static CommentBoxes boxes;
  boxes.quiet = name == "header";
  platform::installDialogService(&boxes);

  testing_support::SimSmdiSampler sampler;
  sampler.packetLength = 4;
  sampler.store(number, testing_support::SimSmdiSampler::sample(
                            "LOOP", bytesOf({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07})));
  testing_support::SimSmdiRig rig(sampler);
  const size_t most = name == "header" ? 2 : size_t(-1);
  auto layer = std::make_shared<RecordingLayer>(rig.layer, log, most);
  transfer::TSMIDIDriver& driver = rig.driver;
  driver.SetScsiSend(layer);
  rig.stream.assign(bytesOf({0x01, 0x00, 0x03, 0x02, 0xFF, 0xFF}));

  if (name == "identify") {
    driver.Identify([] {});
  } else if (name == "header" || name == "receive") {
    driver.ReceiveSample(int32_t(number), [](uint8_t, uint32_t, int32_t) {});
  } else if (name == "send") {
    transfer::SampleSend send;
    send.Name = "A";
    send.Number = 5;
    send.Length = 6;
    send.Rate = 44100;
    send.RegionOnly = true;
    send.Batch = true;  // no send thread here
    driver.SendSample(send);
  } else {
    return false;
  }
  aspi::SimBus::runUntilIdle();
  return true;
}

std::vector<uint8_t> parseHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  for (std::string cell; in >> cell;) bytes.push_back(uint8_t(std::stoul(cell, nullptr, 16)));
  return bytes;
}

// "ha=0 id=1 flags=09 cdb=.. out=.. status=.. hastat=.. targstat=.. transferred=.. in=.."
bool readTrace(const std::string& path, std::vector<Exchange>& log) {
  std::ifstream file(path);
  if (!file) return false;
  const auto field = [](const std::string& line, const std::string& key, const std::string& next) {
    const size_t from = line.find(key);
    if (from == std::string::npos) return std::string();
    const size_t start = from + key.size();
    const size_t end = next.empty() ? line.size() : line.find(next, start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  };
  for (std::string line; std::getline(file, line);) {
    if (line.find("cdb=") == std::string::npos) continue;
    Exchange e;
    try {
      e.flags = uint8_t(std::stoul(field(line, "flags=", " "), nullptr, 16));
      e.cdb = parseHex(field(line, "cdb=", " out="));
      e.out = parseHex(field(line, " out=", " status="));
      e.in = parseHex(field(line, " in=", ""));
    } catch (const std::exception&) {
      std::cerr << "skipped a line that is not a trace line: " << line << "\n";
      continue;
    }
    log.push_back(std::move(e));
  }
  return true;
}

void print(const std::vector<Exchange>& log, const std::string& device, const std::filesystem::path& out) {
  int n = 0;
  for (const Exchange& e : log) {
    ++n;
    char name[16];
    std::snprintf(name, sizeof name, "%02d.bin", n);
    const uint32_t length = lengthOf(e.cdb);
    if (e.flags & aspi::SRB_DIR_IN) {
      std::cout << "sg_raw -r " << length << " " << device << " " << aspi::hexText(e.cdb) << "\n";
      if (!e.in.empty()) std::cout << "# expect " << aspi::hexText(e.in) << "\n";
    } else if (!e.out.empty()) {
      std::ofstream(out / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(e.out.data()), std::streamsize(e.out.size()));
      std::cout << "sg_raw -s " << e.out.size() << " -i " << name << " " << device << " "
                << aspi::hexText(e.cdb) << "\n";
    } else {
      std::cout << "sg_raw " << device << " " << aspi::hexText(e.cdb) << "\n";
    }
  }
}

int usage() {
  std::cerr << "usage: smdi-replay [--device DEV] [--out DIR] identify | header N | send | "
               "receive N | --trace FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string device = "DEV";
  std::filesystem::path out = ".";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--device" || arg == "--out") && i + 1 < argc) {
      if (arg == "--device")
        device = argv[++i];
      else
        out = argv[++i];
    } else {
      args.push_back(arg);
    }
  }
  if (args.empty()) return usage();
  std::vector<Exchange> log;
  if (args[0] == "--trace") {
    if (args.size() != 2 || !readTrace(args[1], log)) return usage();
  } else {
    uint32_t number = 7;
    if (args[0] == "header" || args[0] == "receive") {
      if (args.size() != 2) return usage();
      number = uint32_t(std::strtoul(args[1].c_str(), nullptr, 10));
    }
    if (!runScenario(args[0], number, log)) return usage();
  }
  std::error_code ignored;
  std::filesystem::create_directories(out, ignored);
  print(log, device, out);
  return 0;
}
