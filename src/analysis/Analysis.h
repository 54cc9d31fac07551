#pragma once
// Starting the hit finder from the main thread and what follows when it ends.

namespace analysis {

// Busy set, then a hit finder thread that frees itself and ends in AnalysisDone. Does
// nothing while one is running, since two would write the same table.
void StartAnalysis();
// The thread's end handler, on the main thread.
void AnalysisDone();

// Who asks for a re-cut: the Re-cut item, the "R&andomise" item, another command
// (normalise, receive) that keeps its own undo copy, or strip silence, which keeps its
// undo copy and the locators it set.
enum class RecutSender { Recut1, Randomise, Other, StripSilence };
// Process, "&Re-cut" (Ctrl+R).
void Recut1Click(RecutSender sender);

}  // namespace analysis
