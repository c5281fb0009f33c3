#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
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
  {
    FileSettings s(dir_);
    s.SetInt("Map", 1);
    s.SetInt("Map", 2);
    s.SetInt("Map", 2);  // unchanged: no write, the backup keeps Map = 1
  }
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

    {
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
    }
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
  {
    testing::internal::CaptureStderr();
    FileSettings s(dir_);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("moved to " + File("settings.json.damaged-1") + "; starting from the backup"),
              std::string::npos)
        << err;
    EXPECT_EQ(s.GetInt("Map"), 2);
  }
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

// Temp files are created exclusively under names of their own: a link
// planted where a temp file goes is never followed, and leftovers of a
// killed run are cleared at the next start.
TEST_F(StorageTest, TempFilesNeverFollowALinkAndLeftoversAreCleared) {
  const std::string victim = dir_ + "/outside.txt";
  Put("outside.txt", "precious");
  fs::create_directory(dir_ + "/data");
  const std::string data = dir_ + "/data";
  std::ofstream(data + "/settings.json.tmp-1-1") << "left by a killed run";
  {
    FileSettings s(data);
    EXPECT_FALSE(fs::exists(data + "/settings.json.tmp-1-1"));
    const std::string pid = std::to_string(::getpid());
    for (const std::string base : {"settings.json", "settings.json.bak"}) {
      fs::create_symlink(victim, data + "/" + base + ".tmp");
      for (int n = 1; n <= 40; ++n)
        fs::create_symlink(victim, data + "/" + base + ".tmp-" + pid + "-" + std::to_string(n));
    }
    for (int v = 1; v <= 5; ++v) s.SetInt("Map", v);
    EXPECT_TRUE(s.persistent());
  }
  EXPECT_EQ(Read("outside.txt"), "precious");
  EXPECT_TRUE(fs::is_symlink(data + "/settings.json.tmp"));
  EXPECT_EQ(FileSettings(data).GetInt("Map"), 5);
  for (const auto& e : fs::directory_iterator(data))  // the planted links went with the restart
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// A batch goes out in one write: until it ends the file holds the old
// values, and the backup holds the state before the batch, never half of it.
TEST_F(StorageTest, ABatchStoresItsChangesInOneWrite) {
  FileSettings s(dir_);
  s.SetInt("Level", 4);
  s.SetInt("Map", 4);
  {
    StoreBatch outer(s);
    s.SetInt("Level", 5);
    {
      StoreBatch inner(s);
      s.SetInt("Map", 5);
    }
    EXPECT_EQ(s.GetInt("Map"), 5);
    EXPECT_EQ(Read("settings.json"), "{\"Level\":4,\"Map\":4}\n") << "written before the batch ended";
  }
  EXPECT_EQ(Read("settings.json"), "{\"Level\":5,\"Map\":5}\n");
  const std::string backup = Read("settings.json.bak");
  EXPECT_EQ(backup, "{\"Level\":4,\"Map\":4}\n");
  {
    StoreBatch unchanged(s);  // nothing set: nothing written
    s.SetInt("Map", 5);
  }
  EXPECT_EQ(Read("settings.json.bak"), backup);
}

// Anything but a regular file at settings.json is set aside unread (a FIFO
// would block the game at start-up), and play starts from the backup.
TEST_F(StorageTest, ANonRegularSettingsFileIsSetAsideWithoutBlocking) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "it is a FIFO"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "it is a folder"},
      {"link to a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       "it is a character device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    Put("settings.json.bak", "{\"Map\": 3}");
    c.make(File("settings.json"));
    testing::internal::CaptureStderr();
    auto loading = std::async(std::launch::async, [&] { return std::make_unique<FileSettings>(dir_); });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ::close(::open(File("settings.json").c_str(), O_WRONLY | O_NONBLOCK));  // let it go
      ADD_FAILURE() << "loading blocked";
    }
    std::unique_ptr<FileSettings> settings = loading.get();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("(") + c.reason + ", not a regular file); moved to " +
                       File("settings.json.damaged-1") + "; starting from the backup"),
              std::string::npos)
        << err;
    EXPECT_EQ(settings->GetInt("Map"), 3);
    EXPECT_TRUE(fs::is_regular_file(File("settings.json")));  // the backup's values put back
  }
}

// A second game on the same folder says so once, reads what is stored and
// writes nothing; the folder is free again once the first game is gone.
TEST_F(StorageTest, ASecondGameOnTheFolderPlaysFromMemory) {
  auto first = std::make_unique<FileSettings>(dir_);
  first->SetInt("Map", 2);
  EXPECT_TRUE(first->ownsFolder());
  const std::string stored = Read("settings.json");

  testing::internal::CaptureStderr();
  {
    FileSettings second(dir_);
    second.SetInt("Map", 9);
    second.SetInt("Level", 9);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "tare: warning: the data folder " + dir_ +
                  " is in use by another running game; this one plays from memory and keeps no progress\n");
    EXPECT_FALSE(second.ownsFolder());
    EXPECT_FALSE(second.persistent());
    EXPECT_EQ(second.GetInt("Map"), 9);
    EXPECT_EQ(Read("settings.json"), stored);
  }
  first->SetInt("Map", 3);  // the first game keeps writing
  first.reset();
  FileSettings third(dir_);
  EXPECT_TRUE(third.ownsFolder());
  EXPECT_EQ(third.GetInt("Map"), 3);
  EXPECT_EQ(third.GetInt("Level"), 0);
}

// Something other than a regular file at the lock's name (planted, or left
// by a broken copy) must not leave the folder unlocked: it is set aside with
// one message, never followed, and the lock holds against a second game.
TEST_F(StorageTest, ANonRegularLockFileIsSetAsideAndTheLockHolds) {
  const std::string outside = dir_ + "/outside.txt";
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* kind;
  } cases[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a FIFO"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "a folder"},
      {"link to a file outside", [&](const std::string& p) { fs::create_symlink(outside, p); }, "a link"},
      {"dangling link", [&](const std::string& p) { fs::create_symlink(dir_ + "/nowhere", p); }, "a link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    Put("outside.txt", "precious");
    const std::string data = dir_ + "/data";
    fs::create_directory(data);
    c.make(data + "/settings.lock");

    testing::internal::CaptureStderr();
    FileSettings first(data);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tare: warning: the lock file " + data + "/settings.lock was " + c.kind +
                  ", not a regular file; moved to " + data + "/settings.lock.damaged-1\n");
    EXPECT_TRUE(first.ownsFolder());
    first.SetInt("Map", 2);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data + "/settings.lock")));

    testing::internal::CaptureStderr();
    FileSettings second(data);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is in use by another running game"), std::string::npos);
    EXPECT_FALSE(second.ownsFolder());
    second.SetInt("Map", 9);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FileSettings(data).GetInt("Map"), 2);  // the second game wrote nothing
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Read("outside.txt"), "precious");
  }
}

TEST_F(StorageTest, AMissingFileIsRestoredFromAGoodBackup) {
  {
    FileSettings s(dir_);
    s.SetInt("Level", 6);
    s.SetInt("Map", 7);  // backup: Level = 6 only
  }
  fs::remove(File("settings.json"));
  {
    testing::internal::CaptureStderr();
    FileSettings s(dir_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tare: warning: stored settings " + File("settings.json") +
                  " were missing; restored from the backup " + File("settings.json.bak") + "\n");
    EXPECT_EQ(s.GetInt("Level"), 6);
    s.SetInt("Map", 8);
  }
  testing::internal::CaptureStderr();
  FileSettings again(dir_);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.All(), (std::map<std::string, int32_t>{{"Level", 6}, {"Map", 8}}));
}

// A file over the size limit is damaged; of a file with too many keys the
// known ones and then the first others in key order are kept, up to
// kMaxKeys, and the whole file is set aside.
TEST_F(StorageTest, OversizedAndOverfullFilesAreBounded) {
  Put("settings.json", "{\"Map\": 1," + std::string(FileSettings::kMaxFileBytes, ' ') + "}");
  Put("settings.json.bak", "{\"Map\": 2}");
  {
    testing::internal::CaptureStderr();
    FileSettings s(dir_);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("were damaged (larger than 256 KiB); moved to " + File("settings.json.damaged-1")),
              std::string::npos)
        << err;
    EXPECT_EQ(s.GetInt("Map"), 2);
  }

  fs::remove_all(dir_);
  fs::create_directory(dir_);
  std::string text = "{\"zKnown\": 7";
  const size_t others = FileSettings::kMaxKeys + 499;
  for (size_t i = 0; i < others; ++i) text += ", \"k" + std::to_string(10000 + i) + "\": 1";
  Put("settings.json", text + "}");
  testing::internal::CaptureStderr();
  FileSettings s(dir_, {"zKnown"});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("held 500 keys more than the bounds keep; the whole file was moved to " +
                     File("settings.json.damaged-1")),
            std::string::npos)
      << err;
  EXPECT_EQ(s.All().size(), FileSettings::kMaxKeys);
  EXPECT_EQ(s.GetInt("zKnown"), 7);
  EXPECT_EQ(s.GetInt("k10000"), 1);
  EXPECT_FALSE(s.HasKey("k" + std::to_string(10000 + others - 1)));
  EXPECT_EQ(Read("settings.json.damaged-1"), text + "}");
  EXPECT_EQ(FileSettings(dir_, {"zKnown"}).All().size(), FileSettings::kMaxKeys);
}

// A data folder that cannot be one gets a single message, whatever is set.
TEST_F(StorageTest, AFileInPlaceOfTheDataFolderIsToldOnce) {
  Put("data", "not a folder");
  testing::internal::CaptureStderr();
  FileSettings s(File("data"));
  s.SetInt("Map", 1);
  s.SetInt("Level", 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "tare: warning: the data folder " + File("data") +
                     " is unusable (it is not a folder); play goes on, but progress will not be kept\n");
  EXPECT_FALSE(s.persistent());
  EXPECT_EQ(s.GetInt("Map"), 1);
  EXPECT_EQ(Read("data"), "not a folder");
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
