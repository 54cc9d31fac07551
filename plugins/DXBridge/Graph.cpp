/*
 * Builds and drives the plug-in's instances for one filter. The constructor instantiates each
 * instance, connects every port to buffers the graph owns, and activates it. run copies the shared
 * control values into the control store, splits the interleaved 16-bit block into per-channel
 * buffers, runs each instance and interleaves the outputs back. Every call into plug-in code goes
 * through guarded, so the plug-in always sees the default floating-point environment. release
 * deactivates and cleans up the instances, both from a failed constructor and from the destructor.
 */
#include "Graph.h"

#include "Conversion.h"
#include "FpGuard.h"

namespace dxbridge {

Graph::Graph(const Filter& filter)
    : filter_(filter),
      controlStore_(filter.descriptor->PortCount, 0.0f),
      inBuffers_(size_t(filter.format.channels), std::vector<LADSPA_Data>(kBlockFrames)),
      outBuffers_(size_t(filter.plan.outputs), std::vector<LADSPA_Data>(kBlockFrames)),
      input_(kBlockFrames * size_t(filter.format.channels)),
      output_() {
  const LADSPA_Descriptor& d = *filter.descriptor;
  const unsigned long rate = static_cast<unsigned long>(filter.format.rate);
  for (int i = 0; i < filter.plan.instances; ++i) {
    LADSPA_Handle handle = guarded([&] { return d.instantiate(&d, rate); });
    if (!handle) {
      // A failed instance releases the ones already made and leaves instances_ empty, which is how
      // ok() reports the failure.
      release();
      return;
    }
    instances_.push_back(handle);
    // The per-instance scratch for dummy control outputs and discarded audio outputs must exist
    // before connect, which indexes it by instance.
    dummies_.emplace_back(d.PortCount, 0.0f);
    unkept_.emplace_back(kBlockFrames);
    connect(handle, i);
    if (d.activate) guarded([&] { d.activate(handle); });
  }
}

Graph::~Graph() { release(); }

void Graph::release() {
  const LADSPA_Descriptor& d = *filter_.descriptor;
  for (LADSPA_Handle handle : instances_) {
    guarded([&] {
      if (d.deactivate) d.deactivate(handle);
      if (d.cleanup) d.cleanup(handle);
    });
  }
  instances_.clear();
}

// Two instances take one channel each, and each channel keeps its own side of a pair of
// outputs; one instance takes the channels in port order.
void Graph::connect(LADSPA_Handle handle, int instance) {
  const LADSPA_Descriptor& d = *filter_.descriptor;
  const bool split = filter_.plan.instances == 2;
  const size_t side = size_t(instance);
  // With two outputs per instance, instance 0 keeps its output 0 and instance 1 its output 1. With
  // one output, each instance keeps output 0.
  const size_t kept = filter_.plan.instanceOutputs == 2 ? side : 0;
  size_t audioIn = split ? side : 0;
  size_t audioOut = 0;
  for (unsigned long p = 0; p < d.PortCount; ++p) {
    const LADSPA_PortDescriptor kind = d.PortDescriptors[p];
    LADSPA_Data* where = nullptr;
    if (LADSPA_IS_PORT_CONTROL(kind))
      where = LADSPA_IS_PORT_INPUT(kind) ? &controlStore_[p] : &dummies_[side][p];
    else if (LADSPA_IS_PORT_INPUT(kind))
      where = inBuffers_[audioIn++].data();
    else if (!split)
      where = outBuffers_[audioOut++].data();
    else
      where = audioOut++ == kept ? outBuffers_[side].data() : unkept_[side].data();
    guarded([&] { d.connect_port(handle, p, where); });
  }
}

const std::vector<int16_t>& Graph::run(size_t frames) {
  // Values are read from the atomics once per block, so a slider move takes effect at the next
  // run.
  for (size_t i = 0; i < filter_.controls.size(); ++i)
    controlStore_[filter_.controls[i].index] = filter_.values[i].load();

  std::vector<float*> in, out;
  for (auto& buffer : inBuffers_) in.push_back(buffer.data());
  for (auto& buffer : outBuffers_) out.push_back(buffer.data());
  deinterleave(input_.data(), frames, filter_.format.channels, in.data());

  const LADSPA_Descriptor& d = *filter_.descriptor;
  for (LADSPA_Handle handle : instances_) guarded([&] { d.run(handle, frames); });

  // output_ is resized on every call, so the returned reference holds exactly frames * outputs
  // samples until the next run overwrites it.
  output_.resize(frames * size_t(filter_.plan.outputs));
  interleave(out.data(), frames, filter_.plan.outputs, output_.data());
  return output_;
}

}  // namespace dxbridge
