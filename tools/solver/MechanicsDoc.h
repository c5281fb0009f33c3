#pragma once
// `tare --mechanics`: docs/mechanics.md, written from the mechanic list
// (game/play/Mechanic.h) and the props' dispatch tables as the game registers
// them. `make mechanics-doc` writes the file; a test holds it current.

#include <string>
#include <vector>

namespace tare {

// The document's text. `problems` receives each dispatch entry that no
// mechanic names and each row of the list that no table holds.
std::string MechanicsMarkdown(std::vector<std::string>* problems);

bool WantsMechanics(int argc, char** argv);
// Prints the document; the exit code is 1 when the list and the tables disagree.
int RunMechanics(int argc, char** argv);

}  // namespace tare
