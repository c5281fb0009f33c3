#pragma once
// The content checker's rules for the string tables (content/strings):
//
// - every table reads as one (game/ui/StringTable.h) and holds exactly
//   en.json's keys, each form with en.json's placeholders;
// - the UI font has a glyph for every character of every table;
// - every text fits the box of each label that may show it, at every aspect
//   class, measured with the UI font as the UI lays it out: the labels bound
//   on the Language object (with each of their keys), the language button's
//   name and the weight badges. Numbers in placeholders are measured at the
//   widest the game shows in play (see the samples in StringRules.cpp).

#include "tools/checker/CheckerLocal.h"

namespace tare::checker {

void CheckStrings(World& world, ContentLoader& loader, Report& report);

}  // namespace tare::checker
