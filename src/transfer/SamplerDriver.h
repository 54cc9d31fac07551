#pragma once
// The abstract sampler driver: every transfer window talks to a sampler only through
// these twenty operations, so one window serves every protocol. Exchanges are chains of
// steps, each started from the completion of the one before; results come back through
// callbacks or by resuming the waiting send thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Thread.h"
#include "transfer/SamplerProfile.h"

namespace analysis {
class TWaveSmoother;
}
namespace platform {
class MemoryStream;
class MidiInput;
class MidiOutput;
class SampleSource;
namespace aspi {
class Layer;
}
}  // namespace platform

namespace transfer {

using TransferProc = std::function<void()>;
// All three 0 when the receive failed.
using ReceiveDoneProc = std::function<void(uint8_t channels, uint32_t rate, int32_t byteLength)>;
// Where progress and state texts go, one text at a time (the main window's panel 1).
using StatusSink = std::function<void(const std::string& text)>;
// The program's sink: panel 1 of the main window's status bar.
StatusSink mainStatusPanel();

// ---- The sample directory ----
constexpr int kDirectoryEntries = 1025;
constexpr size_t kDirectoryEntryBytes = 12;
constexpr size_t kSampleTableBytes = kDirectoryEntries * kDirectoryEntryBytes;  // 12300
using SampleTable = std::span<uint8_t, kSampleTableBytes>;

struct SampleDirectoryEntry {
  int32_t Length = 0;  // in sample words; after a receive, words times channels
  int32_t Rate = 0;    // Hz
  uint8_t Bits = 0;
  uint8_t Channels = 0;
};

// 1025 entries of 12 bytes: Length, Rate (32-bit little-endian), Bits, Channels, two
// spare bytes.
class SampleDirectory {
 public:
  SampleDirectory() { clear(); }
  // Records only numbers 0 to 1024; false for any other.
  bool record(int number, const SampleDirectoryEntry& entry);
  SampleDirectoryEntry entry(int number) const;
  void copyTo(SampleTable dest) const;
  void clear();

 private:
  std::array<uint8_t, kSampleTableBytes> bytes_;
};

// The rows a sample listing adds to the request window's list.
class SampleList {
 public:
  virtual ~SampleList() = default;
  virtual int rowCount() const = 0;
  // Caption (the sample number), then name, size, bits, "mono" or "stereo".
  virtual void addRow(const std::vector<std::string>& cells) = 0;
};

// One SendSample, its arguments in the interface's order.
struct SampleSend {
  std::string Name;
  int32_t Number = 0;  // the profile's offset already added
  int32_t Start = 0;   // byte offset of the first sample in the source
  int32_t Length = 0;  // bytes per output channel
  uint8_t Channels = 1;
  uint32_t Rate = 44100;
  uint8_t Bits = 16;
  bool Linked = false;
  bool RegionOnly = false;
  uint8_t OutChannels = 1;
  int32_t Index = 1;  // 1-based, for the progress text
  bool Batch = false;
  TransferProc Next;
  TransferProc Failed;
  bool SourceBigEndian = false;
  uint8_t RootKey = 0;
  uint8_t LowKey = 0;
  uint8_t HighKey = 0;
};

class TSamplerClass {
 public:
  virtual ~TSamplerClass() = default;

  virtual void SetSmoother(analysis::TWaveSmoother* /*Smoother*/) {}
  virtual void SetNameSource(const std::vector<std::string>* /*Names*/) {}
  virtual void Abort() {}
  virtual void SetAltStream(const platform::SampleSource* /*Stream*/) {}
  virtual void SendKeymap(const std::string& /*BankName*/, const std::string& /*SampleName*/,
                          uint8_t /*BaseNote*/, uint8_t /*Interval*/, bool /*WhiteKeysOnly*/,
                          int32_t /*Count*/, int32_t /*FirstNumber*/, TransferProc /*Done*/) {}
  virtual void SetProfile(const TSamplerProfile& /*Profile*/) {}
  virtual void SetScsiSend(std::shared_ptr<platform::aspi::Layer> /*Send*/) {}
  virtual void SetStream(platform::MemoryStream* /*Stream*/) {}
  virtual void SetStatusPanel(StatusSink /*Panel*/) {}
  virtual void SetMidiPorts(platform::MidiInput* /*Input*/, platform::MidiOutput* /*Output*/) {}
  virtual void SetBatchThread(platform::ThreadRef /*Thread*/) {}
  virtual void ClearAbort() {}
  // No driver overrides it and nobody calls it.
  virtual void Reserved() {}
  virtual void CopySampleTable(SampleTable /*Dest*/) {}
  virtual bool IsAborted() const { return false; }
  virtual void Identify(TransferProc /*Done*/) {}
  virtual void SendSample(const SampleSend& /*Send*/) {}
  virtual void ReceiveSample(int32_t /*Number*/, ReceiveDoneProc /*Done*/) {}
  virtual void ListSamples(TransferProc /*Done*/, SampleList* /*List*/) {}
  virtual void GetSampleName(std::string& /*Name*/) {}
};

// How one SendSample ended.
enum class SendOutcome { Stored, Refused, Aborted, Failed };

// What the three drivers share: the settings the setters store, the abort flag, one
// exchange at a time, and the one way a SendSample ends.
class StoringDriver : public TSamplerClass {
 public:
  void SetSmoother(analysis::TWaveSmoother* Smoother) override { smoother_ = Smoother; }
  void Abort() override { aborted_ = true; }
  void SetAltStream(const platform::SampleSource* Stream) override { altStream_ = Stream; }
  void SetProfile(const TSamplerProfile& Profile) override { profile_ = Profile; }
  void SetStream(platform::MemoryStream* Stream) override { stream_ = Stream; }
  void SetStatusPanel(StatusSink Panel) override { status_ = std::move(Panel); }
  void SetBatchThread(platform::ThreadRef Thread) override { batchThread_ = std::move(Thread); }
  bool IsAborted() const override { return aborted_; }

  // For the windows and tests: what the setters stored.
  analysis::TWaveSmoother* smoother() const { return smoother_; }
  const TSamplerProfile& profile() const { return profile_; }
  const std::shared_ptr<platform::aspi::Layer>& scsi() const { return scsi_; }
  platform::MidiInput* midiInput() const { return midiIn_; }
  platform::MidiOutput* midiOutput() const { return midiOut_; }
  bool exchangeRunning() const { return exchangeRunning_; }

  // Starts the exchange of a send. On a driver already busy the new send ends at once
  // through its own failure path and false comes back; the running one goes on.
  bool beginSend(const SampleSend& send);
  // Ends the running send: outside batch mode one resume of the send thread (remembered
  // when it comes before the thread's suspend); in batch mode Next when the sample was
  // stored, else Failed. A send ends once: a second call does nothing.
  void finishSend(SendOutcome outcome);
  // A failure the driver reports itself: the abort flag, the error box, then the end.
  void failSend(const std::string& text);

  // Any other exchange; false while one runs.
  bool beginExchange();
  void endExchange() { exchangeRunning_ = false; }

  void showStatus(const std::string& text) const {
    if (status_) status_(text);
  }

 protected:
  struct SendEnd {
    bool batch = false;
    TransferProc next;
    TransferProc failed;
  };
  void endOf(const SendEnd& end, SendOutcome outcome);

  analysis::TWaveSmoother* smoother_ = nullptr;
  const std::vector<std::string>* nameSource_ = nullptr;
  const platform::SampleSource* altStream_ = nullptr;
  TSamplerProfile profile_;
  std::shared_ptr<platform::aspi::Layer> scsi_;
  platform::MemoryStream* stream_ = nullptr;
  StatusSink status_;
  platform::MidiInput* midiIn_ = nullptr;
  platform::MidiOutput* midiOut_ = nullptr;
  platform::ThreadRef batchThread_;
  bool aborted_ = false;
  bool exchangeRunning_ = false;
  SendEnd sendEnd_;
  bool sendOpen_ = false;  // begun and not yet finished
  TransferProc done_;  // the last completion callback given
  SampleDirectory directory_;
};

// "Sending: 12.50%" and the like: the percentage with two decimals in every locale.
std::string percentText(const std::string& prefix, double percent);

}  // namespace transfer
