#pragma once
// `tare --generate --seed N [--difficulty D] [--count K] [--family F]... [--out DIR] [--content DIR]`:
// levels from the generator (game/generator), written in the content's
// canonical form.

namespace tare {

// Whether the command line asks for generated levels.
bool WantsGenerate(int argc, char** argv);
// Runs it; the process exit code (0: every level asked for was made and
// meets its difficulty, 1: one was not made or missed it, 2: bad arguments,
// content that does not load, or a file that cannot be written).
int RunGenerate(int argc, char** argv);

}  // namespace tare
