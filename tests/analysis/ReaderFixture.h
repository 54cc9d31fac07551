#pragma once
// What the reader's tests share: a clean document, files in the test's own temporary
// folder, the last report of the format check and a load of a named file.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "analysis/Document.h"
#include "analysis/WavParser.h"
#include "support/WaveFixtures.h"

class ReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    doc::SampleStream.clear();
    doc::SampleSize = 0;
    doc::SampleRate = 0;
    doc::SampleByteRate = 0;
    doc::SampleBits = 16;
    doc::SampleChannels = 1;
    doc::CurrentFile.clear();
    doc::FileReadOnly = false;
  }
  void TearDown() override { doc::CurrentFile.clear(); }

  static std::string put(const std::string& name, const fixtures::Bytes& bytes) {
    const std::string path = fixtures::scratchPath(name);
    fixtures::writeFile(path, bytes);
    return path;
  }

  // The check's result; the report it gave, if any, is kept in report.
  int check(const std::string& path) {
    report.reset();
    return analysis::CheckWaveFile(path);
  }

  static void load(const std::string& path) {
    doc::CurrentFile = path;
    analysis::ReadSampleFile();
  }

  // The stream as loaded, 64 trailing zeros included.
  static fixtures::Bytes stream() {
    const auto* begin = doc::SampleStream.data();
    return fixtures::Bytes(begin, begin + doc::SampleStream.size());
  }

  static fixtures::Bytes withTrailingZeros(fixtures::Bytes data) {
    data.resize(data.size() + 64, 0);
    return data;
  }

  std::optional<analysis::WaveCheckReport> report;

 private:
  analysis::WaveCheckObservation watching_ =
      analysis::addWaveCheckObserver([this](const analysis::WaveCheckReport& r) { report = r; });
};
