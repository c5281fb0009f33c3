/*
 * Joins two sources into one Markdown table: the list of mechanics and the dispatch entries of the
 * registered Prop classes. DragsByMechanic does the join and checks it in both directions, and
 * MechanicsMarkdown turns the result into rows. Both append what does not match to one shared
 * vector instead of stopping, so a single run reports the disagreements together. RunMechanics
 * prints that vector and derives the exit code from it.
 */
#include "tools/solver/MechanicsDoc.h"

#include <cstdio>
#include <map>
#include <memory>

#include "engine/scene/Scene.h"
#include "game/Game.h"
#include "game/play/Mechanic.h"

namespace tare {

namespace {

// One dispatch entry under its mechanic; `when` is empty if class and partner alone decide it.
struct Drag {
  std::string held, partner, when;
};

// Every class's dispatch entries, mapped to their mechanics by the list.
std::map<Mechanic, std::vector<Drag>> DragsByMechanic(std::vector<std::string>* problems) {
  ComponentRegistry registry;
  RegisterGameComponents(registry);
  std::map<Mechanic, std::vector<Drag>> out;
  // One flag per row of the mechanic list, by index; a flag still false after the loop marks a row
  // that no class dispatches.
  std::vector<bool> used(MechanicEntries().size(), false);
  for (const std::string& type : registry.Names()) {
    // The instance exists just to have its table read: `prop` borrows from `made`, which frees it
    // at the end of each round. Components that are not props are passed over.
    const std::unique_ptr<Component> made = registry.Create(type);
    const Prop* prop = dynamic_cast<const Prop*>(made.get());
    if (!prop) continue;
    for (const Interaction& entry : prop->Interactions()) {
      bool named = false;
      // There is no break after a match, because rows may share class and partner and differ in
      // `when`; each one is marked used and listed under its own mechanic.
      for (size_t i = 0; i < MechanicEntries().size(); ++i) {
        const MechanicEntry& row = MechanicEntries()[i];
        if (type != row.held || entry.partner != row.partner) continue;
        named = used[i] = true;
        // The std::string on the left makes this a comparison of text, not of pointers. A mismatch
        // is reported, yet the drag still goes into the table.
        if (std::string(Describe(row.mechanic).kind) != InteractionKindName(entry.kind))
          problems->push_back(type + " onto " + entry.partner + " is of kind '" +
                              InteractionKindName(entry.kind) + "' but its mechanic '" +
                              MechanicName(row.mechanic) + "' is of kind '" + Describe(row.mechanic).kind +
                              "'");
        out[row.mechanic].push_back({type, entry.partner, row.when});
      }
      if (!named)
        problems->push_back(type + " onto " + entry.partner +
                            " has no mechanic; add a row to the list in game/play/Mechanic.cpp");
    }
  }
  for (size_t i = 0; i < used.size(); ++i)
    if (!used[i])
      problems->push_back(std::string(MechanicEntries()[i].held) + " onto " + MechanicEntries()[i].partner +
                          " is in the mechanic list but in no dispatch table");
  return out;
}

}  // namespace

std::string MechanicsMarkdown(std::vector<std::string>* problems) {
  const std::map<Mechanic, std::vector<Drag>> drags = DragsByMechanic(problems);
  std::string out =
      "# The mechanics\n\n"
      "<!-- Written by `tare --mechanics` (`make mechanics-doc`) from the mechanic list in\n"
      "     game/play/Mechanic.cpp and the props' dispatch tables; a test fails when it is stale. -->\n\n"
      "A mechanic is one rule the player learns: what one drag does. An interaction kind covers\n"
      "several (\"melt\" is wax, ice, ice cream, gold dust, treated ore and the frozen surface); a\n"
      "mechanic is told apart by the held prop's class, the partner's object name and, where one\n"
      "contact does two things, the props' state. `tare --solve` names the mechanics of each\n"
      "solution, `tare --check` holds every level's recorded solution to needing each of its\n"
      "mechanics, and the tutor teaches one mechanic at a time.\n\n"
      "| Mechanic | Kind | Drag (held class onto partner object) | What it does |\n"
      "|---|---|---|---|\n";
  for (const MechanicInfo& m : Mechanics()) {
    std::string list;
    // Scale gets fixed wording, so it passes the empty-list check below without a dispatch entry;
    // entries found for it would follow after "; ".
    if (m.mechanic == Mechanic::Scale) list = "any prop the player can pick up, onto the scale or off it";
    const auto it = drags.find(m.mechanic);
    if (it != drags.end())
      for (const Drag& d : it->second)
        list += (list.empty() ? "" : "; ") + d.held + " onto `" + d.partner + "`" +
                (d.when.empty() ? "" : " (when " + d.when + ")");
    // The row is still written, with an empty drag cell.
    if (list.empty()) problems->push_back(std::string("the mechanic '") + m.name + "' has no drag");
    out += std::string("| `") + m.name + "` | " + m.kind + " | " + list + " | " + m.rule + " |\n";
  }
  return out;
}

bool WantsMechanics(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--mechanics") return true;
  return false;
}

int RunMechanics(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> problems;
  // This call fills `problems`, so it must come before the loop and the return. The document goes
  // to stdout and the problems to stderr, which keeps redirected output free of messages.
  std::fputs(MechanicsMarkdown(&problems).c_str(), stdout);
  for (const std::string& p : problems) std::fprintf(stderr, "tare --mechanics: %s\n", p.c_str());
  return problems.empty() ? 0 : 1;
}

}  // namespace tare
