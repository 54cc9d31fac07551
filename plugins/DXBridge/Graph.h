#pragma once
// A connected plug-in: its instances, activated, with every port connected: controls on
// one shared store (filled from the filter's values before each run), control outputs
// on dummies, audio on separate input and output buffers of a block each; an output a
// channel does not keep writes to a block of its instance's own.

#include <ladspa.h>

#include <cstdint>
#include <vector>

#include "Filter.h"

namespace dxbridge {

class Graph {
 public:
  // Instantiates and activates; ok() is false when an instance could not be made, and
  // nothing is left behind then.
  explicit Graph(const Filter& filter);
  ~Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  bool ok() const { return !instances_.empty(); }
  // The sample's interleaved frames go here, a block at most.
  int16_t* inputBuffer() { return input_.data(); }
  // Runs the instances over `frames` frames of the input buffer; the output's
  // interleaved samples, filter.plan.outputs channels.
  const std::vector<int16_t>& run(size_t frames);

 private:
  void connect(LADSPA_Handle handle, int instance);
  void release();

  const Filter& filter_;
  std::vector<LADSPA_Handle> instances_;
  std::vector<LADSPA_Data> controlStore_;           // by port number, shared
  std::vector<std::vector<LADSPA_Data>> dummies_;   // per instance, by port number
  std::vector<std::vector<LADSPA_Data>> inBuffers_;   // per sample channel
  std::vector<std::vector<LADSPA_Data>> outBuffers_;  // per output channel
  std::vector<std::vector<LADSPA_Data>> unkept_;      // per instance
  std::vector<int16_t> input_;
  std::vector<int16_t> output_;
};

}  // namespace dxbridge
