#pragma once
// `tare --solve [DIR] [--level FILE] [--json]`: what the solver proves about
// each level of a content folder, as text or as JSON.

namespace tare {

// Whether the command line asks for the solver report.
bool WantsSolve(int argc, char** argv);
// Runs it; the process exit code (0: every level solvable, 1: one is not,
// 2: bad arguments or content that does not load).
int RunSolve(int argc, char** argv);

}  // namespace tare
