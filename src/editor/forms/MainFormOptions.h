#pragma once
// What the main window is told at start-up besides its player and cursor timer.

#include <string>

#include "processing/TDLib.h"

struct MainFormOptions {
  // The plug-in host library DllLib binds, by its Windows name.
  std::string bridgeLibrary = TDLib::kDefaultName;
  // The plug-in window's CPU meter library, by its Windows name.
  std::string cpuProbeLibrary = "CpuProbe.dll";
};
