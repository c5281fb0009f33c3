#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/storage/Storage.h"

namespace tare {
namespace {

namespace fs = std::filesystem;

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tare-storage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    ::chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
  }

  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& text) const { std::ofstream(File(name)) << text; }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string dir_;
};

TEST_F(StorageTest, ValuesSurviveARestart) {
  {
    FileSettings s(dir_ + "/nested/data");  // parents are created too
    EXPECT_EQ(s.GetInt("Map"), 0);
    EXPECT_FALSE(s.HasKey("Map"));
    s.SetInt("Map", 3);
    s.SetInt("Level", -7);
    s.SetInt("Big", 2147483647);
    EXPECT_TRUE(s.persistent());
  }
  testing::internal::CaptureStderr();
  FileSettings again(dir_ + "/nested/data");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.All(), (std::map<std::string, int32_t>{{"Big", 2147483647}, {"Level", -7}, {"Map", 3}}));
  EXPECT_EQ(again.GetInt("Missing"), 0);
  EXPECT_FALSE(fs::exists(again.path() + ".tmp"));
}

TEST_F(StorageTest, BackupHoldsThePreviousGoodCopy) {
  FileSettings s(dir_);
  s.SetInt("Map", 1);
  s.SetInt("Map", 2);
  s.SetInt("Map", 2);  // unchanged: no write, the backup keeps Map = 1
  EXPECT_EQ(FileSettings(dir_).GetInt("Map"), 2);
  fs::rename(File("settings.json.bak"), File("settings.json"));
  EXPECT_EQ(FileSettings(dir_).GetInt("Map"), 1);
}

struct DamageCase {
  const char* text;
  const char* reason;
};

TEST_F(StorageTest, DamagedFileIsSetAsideAndPlayStartsFromDefaults) {
  const DamageCase cases[] = {
      {"{\"Map\": 4", "not valid JSON"},
      {"", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {"{\"Map\": \"3\"}", "value of \"Map\" is not an integer"},
      {"{\"Map\": 1.5}", "value of \"Map\" is not an integer"},
      {"{\"Map\": true}", "value of \"Map\" is not an integer"},
      {"{\"Map\": 2147483648}", "value of \"Map\" is out of range"},
      {"{\"Map\": -2147483649}", "value of \"Map\" is out of range"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.text);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    Put("settings.json", c.text);
    Put("settings.json.damaged-1", "older damage");

    testing::internal::CaptureStderr();
    FileSettings s(dir_);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string aside = File("settings.json.damaged-2");  // the first free name
    EXPECT_EQ(err, "tare: warning: stored settings in " + File("settings.json") + " were damaged (" +
                       c.reason + "); moved to " + aside + "; starting from defaults\n");
    EXPECT_EQ(s.setAside(), aside);
    EXPECT_EQ(Read("settings.json.damaged-2"), c.text);
    EXPECT_EQ(Read("settings.json.damaged-1"), "older damage");
    EXPECT_TRUE(s.All().empty());

    s.SetInt("Map", 5);  // the next write leaves a good file
    testing::internal::CaptureStderr();
    EXPECT_EQ(FileSettings(dir_).GetInt("Map"), 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(StorageTest, DamagedFileFallsBackToAGoodBackup) {
  {
    FileSettings s(dir_);
    s.SetInt("Map", 2);
    s.SetInt("Map", 3);  // backup: Map = 2
  }
  Put("settings.json", "garbage");
  testing::internal::CaptureStderr();
  FileSettings s(dir_);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("moved to " + File("settings.json.damaged-1") + "; starting from the backup"),
            std::string::npos)
      << err;
  EXPECT_EQ(s.GetInt("Map"), 2);
  // The recovered values are back in place for the next start.
  testing::internal::CaptureStderr();
  EXPECT_EQ(FileSettings(dir_).GetInt("Map"), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(StorageTest, DamagedBackupIsSetAsideToo) {
  Put("settings.json", "{\"Map\": null}");
  Put("settings.json.bak", "{");
  testing::internal::CaptureStderr();
  FileSettings s(dir_);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("(value of \"Map\" is not an integer); moved to " + File("settings.json.damaged-1") +
                     "; starting from defaults"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("settings.json.bak were damaged (not valid JSON); moved to " +
                     File("settings.json.bak.damaged-1")),
            std::string::npos)
      << err;
  EXPECT_TRUE(s.All().empty());
  EXPECT_FALSE(fs::exists(File("settings.json.bak")));
}

TEST_F(StorageTest, ReadOnlyFolderKeepsValuesInMemory) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  FileSettings(dir_).SetInt("Map", 1);
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);

  FileSettings s(dir_);
  testing::internal::CaptureStderr();
  s.SetInt("Map", 2);
  s.SetInt("Level", 4);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.GetInt("Map"), 2);
  EXPECT_EQ(s.GetInt("Level"), 4);
  EXPECT_FALSE(s.persistent());
  EXPECT_NE(err.find("cannot write stored settings"), std::string::npos) << err;
  EXPECT_EQ(err.find("cannot write", err.find("cannot write") + 1), std::string::npos)
      << "printed twice: " << err;

  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(FileSettings(dir_).GetInt("Map"), 1);  // the file on disk is untouched
}

TEST_F(StorageTest, DefaultDataDirFollowsTheEnvironment) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  ::setenv("XDG_DATA_HOME", (dir_ + "/xdg").c_str(), 1);
  EXPECT_EQ(DefaultDataDir(), dir_ + "/xdg/tare");
  EXPECT_TRUE(fs::is_directory(dir_ + "/xdg/tare"));
  ::setenv("XDG_DATA_HOME", "", 1);
  ::setenv("HOME", dir_.c_str(), 1);
  EXPECT_EQ(DefaultDataDir(), dir_ + "/.local/share/tare");
  EXPECT_TRUE(fs::is_directory(dir_ + "/.local/share/tare"));

  oldXdg ? ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace tare
