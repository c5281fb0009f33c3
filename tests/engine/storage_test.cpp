#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "engine/storage/StorageLocal.h"

namespace tare {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder in dir_, so files and the numbering of set-aside names from one
// test cannot affect another.
class StorageTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X characters in the string's own buffer, so tmpl holds the real folder
  // name only after the call succeeds.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tare-storage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  // Write permission comes back first, because a test may have made the folder read-only and
  // remove_all could not delete its entries otherwise.
  void TearDown() override {
    ::chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
  }

  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // caller's next step loads it.
  void Put(const std::string& name, const std::string& text) const { std::ofstream(File(name)) << text; }
  // A file that cannot be opened reads as an empty string, so comparing with known text also fails
  // when the file is missing.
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
  // Capture starts before the constructor because loading is what would print a warning; a good
  // file must load in silence.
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
  // Putting the backup in place of the main file makes its contents visible through a normal load.
  // The writes went 1, then 2 with 1 backed up; had the repeated 2 been written as well, the
  // backup would hold 2 here.
  fs::rename(File("settings.json.bak"), File("settings.json"));
  EXPECT_EQ(FileSettings(dir_).GetInt("Map"), 1);
}

// One bad settings.json: its full contents, and the exact words expected between the parentheses
// of the warning.
struct DamageCase {
  const char* text;
  const char* reason;
};

TEST_F(StorageTest, DamagedFileIsSetAsideAndPlayStartsFromDefaults) {
  // The last two numbers lie one step outside int32_t, whose range is -2147483648 to 2147483647.
  // They must be rejected, since a plain narrowing would turn 2147483648 into a negative map
  // number.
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
    // The folder is emptied each round; otherwise damaged-2 from the previous case would still be
    // there and the expected name would shift to damaged-3.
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
      // The bytes are kept exactly as found, so a player's damaged file can still be inspected or
      // repaired by hand.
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
  // Only the main file is spoiled. The backup still holds the state before the last write, so
  // recovery gives Map = 2 and loses the 3.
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
  // The null is valid JSON, so this file fails on its value while the backup fails on its syntax.
  // Each is set aside under its own name with its own number, both starting at 1.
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
  // Stores a value while the folder is still writable; the temporary object is gone before the
  // permissions change.
  FileSettings(dir_).SetInt("Map", 1);
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);

  FileSettings s(dir_);
  // Capture begins after loading, so the text checked below comes from the two writes alone.
  testing::internal::CaptureStderr();
  s.SetInt("Map", 2);
  s.SetInt("Level", 4);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.GetInt("Map"), 2);
  EXPECT_EQ(s.GetInt("Level"), 4);
  EXPECT_FALSE(s.persistent());
  EXPECT_NE(err.find("cannot write stored settings"), std::string::npos) << err;
  // The second search starts one character past the first hit, so npos means that the message
  // occurs once although two writes failed.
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
    // The links are planted after construction because start-up clears names of this form. They
    // use this process's id and the numbers 1 to 40, so the writes below run into names that are
    // already taken.
    const std::string pid = std::to_string(::getpid());
    for (const std::string base : {"settings.json", "settings.json.bak"}) {
      fs::create_symlink(victim, data + "/" + base + ".tmp");
      for (int n = 1; n <= 40; ++n)
        fs::create_symlink(victim, data + "/" + base + ".tmp-" + pid + "-" + std::to_string(n));
    }
    // Each value differs from the one before, so each call really writes; an unchanged value would
    // be skipped and test nothing.
    for (int v = 1; v <= 5; ++v) s.SetInt("Map", v);
    EXPECT_TRUE(s.persistent());
  }
  EXPECT_EQ(Read("outside.txt"), "precious");
  // The plain .tmp name must still be a link: a writer using that fixed name would have renamed or
  // replaced it. The loop below looks for ".tmp-" with the dash, so this link does not count
  // there.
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
  // The reason is the kind of file named in the warning. For the link it names the device, not the
  // link, so the check looks at what the link points to.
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
    // Loading runs on its own thread so that a blocking open shows up as a timeout instead of
    // hanging the whole test run.
    auto loading = std::async(std::launch::async, [&] { return std::make_unique<FileSettings>(dir_); });
    // Opening the FIFO for writing releases a reader stuck in open. O_NONBLOCK keeps this call
    // from blocking in turn if no reader is there. Without the release, loading.get() below would
    // wait forever.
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
  // Held by pointer so that reset() below can end the first game, and free the folder, at a chosen
  // moment.
  auto first = std::make_unique<FileSettings>(dir_);
  first->SetInt("Map", 2);
  EXPECT_TRUE(first->ownsFolder());
  const std::string stored = Read("settings.json");

  // One capture spans the start and both changes, so the exact comparison also proves that the
  // writes add no further message.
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
  // Level was set only by the second game, so 0 shows that its value never reached the disk.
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
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is in use by another running game"),
              std::string::npos);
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
    // Writing after the restore shows that the folder is fully usable again. Map = 7 was lost with
    // the removed file, so the next start finds Level = 6 and Map = 8.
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
  testing::internal::CaptureStderr();  // the folder is in use by `s`: read only
  EXPECT_EQ(FileSettings(dir_, {"zKnown"}).All().size(), FileSettings::kMaxKeys);
  testing::internal::GetCapturedStderr();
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
  // The values are copied because setenv may invalidate the pointers that getenv returned.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  ::setenv("XDG_DATA_HOME", (dir_ + "/xdg").c_str(), 1);
  EXPECT_EQ(DefaultDataDir(), dir_ + "/xdg/tare");
  EXPECT_TRUE(fs::is_directory(dir_ + "/xdg/tare"));
  ::setenv("XDG_DATA_HOME", "", 1);
  ::setenv("HOME", dir_.c_str(), 1);
  // An empty XDG_DATA_HOME counts as unset, so the path falls back to HOME.
  EXPECT_EQ(DefaultDataDir(), dir_ + "/.local/share/tare");
  EXPECT_TRUE(fs::is_directory(dir_ + "/.local/share/tare"));

  // The environment belongs to the whole process, so later tests need it back. The old pointers
  // are only tested for null, which tells a variable that was unset from one that was empty.
  oldXdg ? ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

// ---------------------------------------------------------------- the progress store

TEST_F(StorageTest, ProgressKeepsIntegersTextsAndDocumentsAcrossARestart) {
  const nlohmann::json level = {{"objects", {{{"name", "Level"}, {"weights", {100, 250}}}}}};
  {
    FileProgress p(std::make_shared<DataFolder>(dir_));
    StoreBatch batch(p);
    EXPECT_TRUE(p.SetInt("Stars3", 2));
    EXPECT_TRUE(p.SetText("language", "fr"));
    EXPECT_TRUE(p.SetDocument("made/kitchen", level));
    EXPECT_TRUE(p.SetDocument("daily/2026-01-03", {{"moves", 4}, {"seconds", 12.5}}));
    EXPECT_TRUE(p.SetInt("gone", 1));
    p.Remove("gone");
  }
  EXPECT_EQ(Read("progress.json").back(), '\n');
  EXPECT_EQ(Read("progress.json").find("\n"), Read("progress.json").size() - 1) << "one compact line";
  testing::internal::CaptureStderr();
  FileProgress p(std::make_shared<DataFolder>(dir_));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(p.GetInt("Stars3"), 2);
  EXPECT_EQ(p.GetText("language"), "fr");
  EXPECT_EQ(p.GetDocument("made/kitchen"), level);
  EXPECT_EQ(p.GetDocument("daily/2026-01-03")["seconds"], 12.5);
  EXPECT_EQ(p.Keys("daily/"), std::vector<std::string>{"daily/2026-01-03"});
  EXPECT_EQ(p.Keys().size(), 4u);
  EXPECT_FALSE(p.Has("gone"));
  // A value of another kind reads as the missing one.
  EXPECT_EQ(p.GetInt("language"), 0);
  EXPECT_EQ(p.GetText("Stars3"), "");
  EXPECT_TRUE(p.GetDocument("language").is_null());
  EXPECT_EQ(p.Get("language"), "fr");
}

// Each bound refuses the change whole: nothing is set, the refusal is told
// once per key, and the store goes on writing what it holds.
TEST_F(StorageTest, ProgressRefusesWhatPassesItsBounds) {
  FileProgress p(std::make_shared<DataFolder>(dir_));
  ASSERT_TRUE(p.SetInt("kept", 1));
  nlohmann::json deep = 1;
  for (int i = 0; i < Progress::kMaxDepth + 1; ++i) deep = nlohmann::json::array({deep});
  const struct {
    const char* what;
    std::function<bool()> set;
    const char* told;
  } cases[] = {
      {"an empty key", [&] { return p.SetInt("", 1); }, "an empty key"},
      {"a long key", [&] { return p.SetInt(std::string(Progress::kMaxKeyBytes + 1, 'k'), 1); },
       "a key longer"},
      {"a key of control characters, long as written",
       [&] { return p.SetInt(std::string(Progress::kMaxKeyBytes / 2, '\x01'), 1); }, "a key longer"},
      {"a key not UTF-8", [&] { return p.SetInt("bad\xff", 1); }, "not UTF-8"},
      {"a long text", [&] { return p.SetText("t", std::string(Progress::kMaxTextBytes + 1, 'x')); },
       "a text longer"},
      {"a text not UTF-8", [&] { return p.SetText("t2", "caf\xe9"); }, "not UTF-8"},
      {"a big document",
       [&] {
         return p.SetDocument("d", {{"x", std::string(Progress::kMaxDocumentBytes, 'x')}});
       },
       "a document larger"},
      {"a deep document", [&] { return p.SetDocument("d2", deep); }, "nested more than"},
      {"a document that is a number", [&] { return p.SetDocument("d3", 3); }, "not a JSON object or array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.set());
    EXPECT_FALSE(c.set());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.told), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "told more than once: " << err;
  }
  EXPECT_EQ(p.Keys(), std::vector<std::string>{"kept"});
  EXPECT_TRUE(p.persistent());
  EXPECT_EQ(FileProgress(std::make_shared<DataFolder>(dir_ + "/other")).Keys().size(), 0u);
}

// Filled to its bounds (the key count, then the size), the store writes
// only what it reads back whole: the next start finds every value and
// calls nothing damaged.
TEST_F(StorageTest, WhatTheProgressWritesAtItsBoundsReadsBackWhole) {
  std::map<std::string, nlohmann::json> kept;
  {
    FileProgress p(std::make_shared<DataFolder>(dir_));
    StoreBatch batch(p);
    testing::internal::CaptureStderr();
    for (size_t i = 0; i <= Progress::kMaxKeys; ++i) {
      const std::string key = "n" + std::to_string(100000 + i);
      if (p.SetInt(key, int32_t(i))) kept[key] = int32_t(i);
    }
    EXPECT_EQ(kept.size(), Progress::kMaxKeys);
    for (const std::string& key : p.Keys()) p.Remove(key);
    kept.clear();
    const std::string text(Progress::kMaxTextBytes - 10, 'x');
    for (int i = 0; i < 1000 && p.SetText("t" + std::to_string(1000 + i), text); ++i)
      kept["t" + std::to_string(1000 + i)] = text;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("KiB in all"), std::string::npos) << err;
    EXPECT_LE(p.bytes(), Progress::kMaxBytes);
    EXPECT_GT(p.bytes(), Progress::kMaxBytes - Progress::kMaxTextBytes - 64);
  }
  EXPECT_LE(fs::file_size(File("progress.json")), Progress::kMaxBytes);
  testing::internal::CaptureStderr();
  FileProgress again(std::make_shared<DataFolder>(dir_));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.Keys().size(), kept.size());
  for (const auto& [key, value] : kept) EXPECT_EQ(again.Get(key), value) << key;
}

// A compact settings file just under the size bound, of more keys than the
// bounds keep: what is kept is written compactly, the whole file is set
// aside, and after a win the next start reads the new count without calling
// anything damaged.
TEST_F(StorageTest, WhatTheSettingsWriteAlwaysReadsBack) {
  nlohmann::json doc = {{"Level", 6}, {"Map", 2}};
  for (int i = 0; doc.dump().size() < FileSettings::kMaxFileBytes - 200; ++i)
    doc["other" + std::to_string(10000 + i) + std::string(100, 'x')] = 7;
  Put("settings.json", doc.dump());
  {
    testing::internal::CaptureStderr();
    FileSettings s(dir_, {"Map", "Level"});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("keys more than the bounds keep"),
              std::string::npos);
    s.SetInt("Level", 7);
  }
  EXPECT_EQ(nlohmann::json::parse(Read("settings.json.damaged-1")), doc);
  EXPECT_LE(fs::file_size(File("settings.json")), FileSettings::kMaxFileBytes);
  testing::internal::CaptureStderr();
  FileSettings again(dir_, {"Map", "Level"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.GetInt("Level"), 7);
  EXPECT_EQ(again.GetInt("Map"), 2);
  EXPECT_EQ(again.All().size(), FileSettings::kMaxKeys);
}

TEST_F(StorageTest, ADamagedProgressFileIsSetAsideAndTheBackupServes) {
  {
    FileProgress p(std::make_shared<DataFolder>(dir_));
    p.SetText("language", "de");
    p.SetInt("Stars1", 3);  // backup: the language alone
  }
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"{\"a\": 1.5}", "value of \"a\" is not an integer, a text or a document"},
      {"{\"a\": true}", "value of \"a\" is not an integer, a text or a document"},
      {"{\"a\": 4294967296}", "value of \"a\" is an integer out of range"},
      {"[1]", "not a JSON object"},
      {"{\"a\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}",
       "nested more than 33 levels deep"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Put("progress.json", c.text);
    testing::internal::CaptureStderr();
    FileProgress p(std::make_shared<DataFolder>(dir_));
    const std::string aside = File("progress.json.damaged-" + std::to_string(++n));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tare: warning: stored progress in " + File("progress.json") + " was damaged (" + c.reason +
                  "); moved to " + aside + "; starting from the backup\n");
    EXPECT_EQ(Read(aside.substr(dir_.size() + 1)), c.text);
    EXPECT_EQ(p.GetText("language"), "de");
    EXPECT_FALSE(p.Has("Stars1"));
  }
}

// ---------------------------------------------------------------- writes that fail

// A medium whose writes and set-asides fail on demand.
class FlakyMedium : public storage::Medium {
 public:
  std::map<std::string, std::string> texts;
  bool refuseWrites = false, refuseSetAside = false;
  int writes = 0;
  bool readable() const override { return true; }
  bool writable() const override { return true; }
  storage::ReadResult Read(const std::string& name, size_t, std::string* text, std::string*) override {
    auto it = texts.find(name);
    if (it == texts.end()) return storage::ReadResult::Missing;
    *text = it->second;
    return storage::ReadResult::Good;
  }
  bool Write(const std::string& name, const std::string& text, std::string* error) override {
    ++writes;
    if (refuseWrites) {
      *error = "QuotaExceededError";
      return false;
    }
    texts[name] = text;
    return true;
  }
  std::string SetAside(const std::string& name, std::string* error) override {
    if (refuseSetAside) {
      *error = "QuotaExceededError";
      return {};
    }
    texts[name + ".damaged-1"] = texts[name];
    texts.erase(name);
    return name + ".damaged-1";
  }
  std::string Shown(const std::string& name) const override { return name; }
};

// A refused write (a full disk, a full quota) leaves the change in memory,
// is told once, and is tried again at the next change and at every flush:
// once space is free the store is written and persistent again.
TEST_F(StorageTest, ARefusedWriteIsTriedAgainUntilItGoesThrough) {
  auto owned = std::make_unique<FlakyMedium>();
  FlakyMedium& medium = *owned;
  StoredProgress p(std::move(owned), "progress", {});
  medium.refuseWrites = true;
  testing::internal::CaptureStderr();
  p.SetInt("Stars0", 3);
  p.SetInt("Stars1", 2);
  p.Flush();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "tare: warning: cannot write stored progress to progress (QuotaExceededError); keeping them in "
            "memory and trying again later\n");
  EXPECT_FALSE(p.persistent());
  EXPECT_EQ(medium.writes, 3);
  EXPECT_EQ(p.GetInt("Stars1"), 2);

  medium.refuseWrites = false;
  testing::internal::CaptureStderr();
  p.Flush();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tare: stored progress written to progress again\n");
  EXPECT_TRUE(p.persistent());
  EXPECT_EQ(nlohmann::json::parse(medium.texts["progress"]),
            nlohmann::json::parse(R"({"Stars0":3,"Stars1":2})"));
  const int writes = medium.writes;
  p.Flush();  // nothing unsaved: nothing written
  EXPECT_EQ(medium.writes, writes);
}

// A damaged text that cannot be moved aside (no room for the copy) is never
// written over: play goes on from memory and says so.
TEST_F(StorageTest, ADamagedTextThatCannotBeMovedAsideIsNotWrittenOver) {
  auto owned = std::make_unique<FlakyMedium>();
  FlakyMedium& medium = *owned;
  medium.texts["tare.settings"] = "{\"Map\": \"three\"}";
  medium.refuseSetAside = true;
  testing::internal::CaptureStderr();
  StoredSettings s(std::move(owned), "tare.settings", {});
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "tare: warning: stored settings in tare.settings were damaged (value of \"Map\" is not an integer); it "
      "could not be moved aside (QuotaExceededError) and is left as it is, with nothing written over it; "
      "starting from defaults\n");
  s.SetInt("Map", 1);
  s.Flush();
  EXPECT_FALSE(s.persistent());
  EXPECT_EQ(medium.texts["tare.settings"], "{\"Map\": \"three\"}");
  EXPECT_EQ(medium.writes, 0);
}

// ---------------------------------------------------------------- moving keys to the progress store

TEST_F(StorageTest, KeysBeyondTheSettingsMoveToTheProgressLosingNothing) {
  auto folder = std::make_shared<DataFolder>(dir_);
  FileSettings settings(folder);
  FileProgress progress(folder);
  {
    StoreBatch batch(settings);
    for (const auto& [key, value] : std::map<std::string, int32_t>{
             {"Map", 4}, {"Level", 9}, {"Stars0", 2}, {"Stars1", 1}, {"Taught_pour", 1}, {"language", 3}})
      settings.SetInt(key, value);
  }
  progress.SetInt("Stars0", 3);        // better than the settings' copy
  progress.SetInt("Stars1", 0);        // worse
  progress.SetText("language", "fr");  // another kind: both stay
  EXPECT_EQ(MoveToProgress(settings, progress, {"Map", "Level"}), 3u);
  EXPECT_EQ(settings.All(), (std::map<std::string, int32_t>{{"Level", 9}, {"Map", 4}, {"language", 3}}));
  EXPECT_EQ(progress.All(),
            nlohmann::json::parse(R"({"Stars0":3,"Stars1":1,"Taught_pour":1,"language":"fr"})"));
  EXPECT_EQ(nlohmann::json::parse(Read("settings.json")),
            nlohmann::json::parse(R"({"Level":9,"Map":4,"language":3})"));
  EXPECT_EQ(MoveToProgress(settings, progress, {"Map", "Level"}), 0u);  // nothing left to move
}

// While the progress cannot be stored, the settings keep their copy, so a
// crash or a full disk loses nothing; a later start moves them.
TEST_F(StorageTest, KeysStayInTheSettingsUntilTheProgressHoldsThem) {
  auto folder = std::make_shared<DataFolder>(dir_);
  FileSettings settings(folder);
  settings.SetInt("Stars0", 2);
  auto owned = std::make_unique<FlakyMedium>();
  owned->refuseWrites = true;
  StoredProgress progress(std::move(owned), "progress", {});
  testing::internal::CaptureStderr();
  EXPECT_EQ(MoveToProgress(settings, progress, {"Map", "Level"}), 0u);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(settings.GetInt("Stars0"), 2);
  EXPECT_EQ(progress.GetInt("Stars0"), 2);
  EXPECT_NE(Read("settings.json").find("Stars0"), std::string::npos);
}

// ---------------------------------------------------------------- the lock

// A lock file this game may not open (another user's, unreadable) must not
// leave the folder unlocked: the game plays from memory and says so, as when
// another game holds the lock. Root opens any file, so the game runs as
// another user in a child process.
TEST_F(StorageTest, ALockThatCannotBeTakenMeansPlayingFromMemory) {
  Put("settings.json", "{\"Map\": 3}");
  Put("settings.lock", "");
  ASSERT_EQ(::chmod(File("settings.lock").c_str(), 0), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDERR_FILENO);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    FileSettings s(dir_);
    s.SetInt("Map", 9);
    ::_exit(s.GetInt("Map") == 9 && !s.persistent() && !s.ownsFolder() ? 0 : 1);
  }
  ::close(out[1]);
  std::string err;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "cannot run as another user here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;
  EXPECT_EQ(err,
            "tare: warning: the lock file " + File("settings.lock") +
                " cannot be opened (Permission denied); this game plays from memory and keeps no progress\n");
  EXPECT_EQ(Read("settings.json"), "{\"Map\": 3}");
}

// ---------------------------------------------------------------- folders inside the data folder

TEST_F(StorageTest, FoldersInsideTheDataFolderAreNeverMadeThroughALink) {
  fs::create_directory(dir_ + "/outside");
  std::string error;
  EXPECT_EQ(EnsureFolderInside(dir_, "Shots/540x960", &error), dir_ + "/Shots/540x960") << error;
  EXPECT_TRUE(fs::is_directory(dir_ + "/Shots/540x960"));
  fs::create_directory_symlink(dir_ + "/outside", dir_ + "/Linked");
  fs::create_directory_symlink(dir_ + "/outside", dir_ + "/Shots/1080x1920");
  Put("Shots/file", "x");
  const struct {
    const char* relative;
    const char* says;
  } cases[] = {{"Linked/540x960", "Linked is a link, not a folder"},
               {"Shots/1080x1920", "1080x1920 is a link, not a folder"},
               {"Shots/file/x", "file is a regular file, not a folder"},
               {"../outside", "leaves"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    error.clear();
    EXPECT_EQ(EnsureFolderInside(dir_, c.relative, &error), "");
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_empty(dir_ + "/outside"));
}

}  // namespace
}  // namespace tare
