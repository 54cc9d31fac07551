/*
 * Plays the list a scan fills: clear empties the entries, resets the selection to -1 and counts
 * the clear; add appends a text with its number; texts gives the texts in order for comparing.
 */
#pragma once
// A scan list that keeps its entries as a combo box would, for the scan tests.

#include <string>
#include <utility>
#include <vector>

#include "transfer/ScsiScan.h"

struct ScanListRecorder final : transfer::ScanList {
  std::vector<std::pair<std::string, int>> entries;
  int selected = -1;
  int clears = 0;

  void clear() override {
    entries.clear();
    selected = -1;
    ++clears;
  }
  void add(const std::string& text, int number) override { entries.emplace_back(text, number); }
  void removeAt(int position) override {
    entries.erase(entries.begin() + position);
    // Keeps the selection in range: with four entries and 3 selected, removing one moves it to 2;
    // emptying the list leaves -1.
    if (selected >= int(entries.size())) selected = int(entries.size()) - 1;
  }
  void select(int position) override { selected = position; }
  int count() const override { return int(entries.size()); }
  int numberAt(int position) const override { return entries[size_t(position)].second; }
  std::vector<std::string> texts() const {
    std::vector<std::string> all;
    for (const auto& entry : entries) all.push_back(entry.first);
    return all;
  }
};
