#include "platform/MidiRtMidi.h"

#include <RtMidi.h>

#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Midi.h"

namespace platform::midi {

namespace {

constexpr const char* kClientName = "Brackenloop";

// With an error callback RtMidi reports instead of throwing; the first text is kept.
void noteProblem(RtMidiError::Type, const std::string& text, void* problem) {
  auto* kept = static_cast<std::string*>(problem);
  if (kept->empty()) *kept = text;
}

// RtMidi takes a failed JACK connection for a warning and then uses the missing client
// when a port opens, so the connection is made and checked by a listing first.
template <class Midi>
void openChecked(Midi& midi, int index, const char* portName, std::string& problem) {
  midi.setErrorCallback(&noteProblem, &problem);
  const unsigned count = midi.getPortCount();
  if (problem.empty() && unsigned(index) >= count) problem = "the device is gone";
  if (problem.empty()) midi.openPort(unsigned(index), portName);
  if (!problem.empty()) throw std::runtime_error(problem);
}

class RtInput final : public InputConnection {
 public:
  RtInput(RtMidi::Api api, int index, InputFeed& feed) : feed_(feed) {
    midi_ = std::make_unique<RtMidiIn>(api, kClientName);
    // Keep system-exclusive messages; drop timing and active sensing.
    midi_->ignoreTypes(false, true, true);
    midi_->setCallback(&RtInput::heard, this);
    openChecked(*midi_, index, "Brackenloop In", problem_);
  }
  // Deleting RtMidi's object stops its thread, so no callback outlives this.
  ~RtInput() override = default;

 private:
  // RtMidi's thread.
  static void heard(double, std::vector<unsigned char>* message, void* user) {
    if (!message || message->empty()) return;
    try {
      static_cast<RtInput*>(user)->feed_.midiBytes(message->data(), message->size());
    } catch (const std::exception&) {
      // Out of memory in the queue: the message is lost, RtMidi's thread lives on.
    }
  }

  InputFeed& feed_;
  std::string problem_;  // before midi_, which reports into it
  std::unique_ptr<RtMidiIn> midi_;
};

class RtOutput final : public OutputConnection {
 public:
  RtOutput(RtMidi::Api api, int index) : midi_(std::make_unique<RtMidiOut>(api, kClientName)) {
    openChecked(*midi_, index, "Brackenloop Out", problem_);
  }
  void send(const std::vector<uint8_t>& block, int64_t) override {
    std::lock_guard lock(mutex_);
    problem_.clear();
    try {
      midi_->sendMessage(block.data(), block.size());
    } catch (const std::exception& error) {
      problem_ = error.what();
    }
    if (!problem_.empty()) throw MidiSendError("MIDI send failed: " + problem_);
  }

 private:
  std::mutex mutex_;
  std::string problem_;  // before midi_, which reports into it
  std::unique_ptr<RtMidiOut> midi_;
};

class RtBackend final : public Backend {
 public:
  explicit RtBackend(bool jack) : api_(jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA) {}

  std::vector<std::string> inputNames() override {
    std::lock_guard lock(mutex_);
    return listed(lister(inLister_));
  }
  std::vector<std::string> outputNames() override {
    std::lock_guard lock(mutex_);
    return listed(lister(outLister_));
  }
  std::string unavailableReason() override {
    std::lock_guard lock(mutex_);
    if (!reason_.empty()) return reason_;
    if (api_ == RtMidi::UNIX_JACK) return "no JACK MIDI ports; is a JACK server running?";
    return {};
  }
  std::unique_ptr<InputConnection> openInput(int index, InputFeed& feed) override {
    return opened<InputConnection>("input", index, [&] {
      return std::make_unique<RtInput>(api_, index, feed);
    });
  }
  std::unique_ptr<OutputConnection> openOutput(int index) override {
    return opened<OutputConnection>("output", index,
                                    [&] { return std::make_unique<RtOutput>(api_, index); });
  }

 private:
  // Without the sequencer ALSA's library would also print its own complaint.
  bool sequencerMissing() {
    if (api_ != RtMidi::LINUX_ALSA || std::filesystem::exists("/dev/snd/seq")) return false;
    reason_ = "no ALSA sequencer: /dev/snd/seq is missing";
    return true;
  }

  template <class Midi>
  Midi* lister(std::unique_ptr<Midi>& midi) {
    if (midi) return midi.get();
    if (sequencerMissing()) return nullptr;
    try {
      midi = std::make_unique<Midi>(api_, kClientName);
    } catch (const std::exception& error) {
      reason_ = std::string("no MIDI system: ") + error.what();
    }
    return midi.get();
  }

  template <class Midi>
  static std::vector<std::string> listed(Midi* midi) {
    std::vector<std::string> names;
    if (!midi) return names;
    try {
      const unsigned count = midi->getPortCount();
      for (unsigned i = 0; i < count; ++i) names.push_back(midi->getPortName(i));
    } catch (const std::exception&) {
      names.clear();
    }
    return names;
  }

  template <class Connection, class Make>
  std::unique_ptr<Connection> opened(const char* direction, int index, Make make) {
    {
      std::lock_guard lock(mutex_);
      if (sequencerMissing()) throw MidiOpenError("MIDI " + std::string(direction) + " device " +
                                                  std::to_string(index) + ": " + reason_);
    }
    try {
      return make();
    } catch (const std::exception& error) {
      throw MidiOpenError("MIDI " + std::string(direction) + " device " + std::to_string(index) +
                          " could not be opened: " + error.what());
    }
  }

  const RtMidi::Api api_;
  std::mutex mutex_;
  std::string reason_;
  std::unique_ptr<RtMidiIn> inLister_;
  std::unique_ptr<RtMidiOut> outLister_;
};

}  // namespace

Backend& rtMidiBackend(bool jack) {
  if (jack) {
    static RtBackend backend(true);
    return backend;
  }
  static RtBackend backend(false);
  return backend;
}

}  // namespace platform::midi
