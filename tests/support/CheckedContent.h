#pragma once
// A fixture for the content checker's rules: a private copy of the shipped
// content that a test edits one fault at a time, and the checker run on it
// as `tare --check` loads it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "game/Game.h"
#include "game/core/GameState.h"
#include "tools/checker/Checker.h"

namespace tare::test {

class CheckedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tare-content-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::copy(std::filesystem::path(TARE_SOURCE_DIR) / "content", dir_,
                          std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  nlohmann::json Read(const std::string& file) const {
    std::ifstream in(dir_ + "/" + file);
    return nlohmann::json::parse(in, nullptr, false);
  }
  void Write(const std::string& file, const nlohmann::json& j) const {
    std::ofstream(dir_ + "/" + file) << j.dump(1);
  }
  void Edit(const std::string& file, const std::function<void(nlohmann::json&)>& change) const {
    nlohmann::json j = Read(file);
    ASSERT_FALSE(j.is_discarded()) << file;
    change(j);
    Write(file, j);
  }

  // Loads the scene as the checker does and runs the game's rules with
  // `options`; a scene that does not load answers its load errors.
  std::vector<std::string> RunChecker(const CheckOptions& options) const {
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    RegisterGameComponents(registry);
    World world;
    ContentLoader loader(world, registry, dir_);
    std::vector<std::string> problems;
    if (!loader.LoadScene("scene.json")) {
      for (const ContentError& e : loader.errors()) problems.push_back("load: " + e.ToString());
      return problems;
    }
    CheckGameContent(world, loader, problems, options);
    return problems;
  }

  std::string dir_;
};

}  // namespace tare::test
