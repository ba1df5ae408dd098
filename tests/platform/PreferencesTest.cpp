/*
 * Tests a typed key-value store that works in memory and reaches its SQLite file only on Save, and
 * the rules that choose the data directory. Most store tests write through one Preferences object
 * and read the file back through a new one or a second Open, because only that shows what was
 * really stored. Damaged files, unusable directories, a locked file and a writer killed at random
 * moments cover the failures; LogCapture counts the warnings each may give. The shared store, the
 * explicit directory and the environment outlive a test, so tests that change them put them back.
 */
#include "KillAtRandom.h"
#include "TempDir.h"
#include "platform/DataDir.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    fs::path StoreFile() const { return dir / Preferences::kFileName; }

    TempDir temp{"sundown-prefs"};
    // Initialised from temp, so it must stay declared after it: members are set up in declaration
    // order.
    const fs::path dir = temp.path;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are in place when the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Used for failure messages only, so the format does not matter to the tests.
std::string Dump(const Preferences& prefs) {
    std::ostringstream out;
    for (const auto& [key, value] : prefs.All()) {
        out << key << '=';
        std::visit([&](const auto& v) { out << v; }, value);
        out << "; ";
    }
    return out.str();
}

// Looks in this directory only, not below it, and matches the name given to files the store has
// set aside. The order of the result is whatever the directory yields.
std::vector<fs::path> MovedAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("prefs.sqlite.broken-"))
            found.push_back(entry.path());
    return found;
}

bool Contains(const std::string& text, const fs::path& path) {
    return text.find(path.string()) != std::string::npos;
}

TEST_F(PreferencesTest, EveryTypeRoundTripsExactlyAcrossReopen) {
    // Values that a careless conversion would change: 0.1f has no exact decimal or binary form of
    // its own, negative zero equals zero, and the denormal is the first to vanish. The string with
    // a nul needs its length given, or it would end after "a". The keys and values with quotes
    // would break a statement that pasted them into its SQL text.
    const std::vector<std::pair<std::string, Preferences::Value>> cases = {
        {"LastUnlockedLevel", 3},
        {"zero", 0},
        {"negative", -1},
        {"max", INT_MAX},
        {"min", INT_MIN},
        {"tenth", 0.1f},
        {"negative zero", -0.0f},
        {"smallest", std::numeric_limits<float>::denorm_min()},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"empty", std::string()},
        {"utf8", std::string("Sch\xc3\xb6n \xe2\x98\x80")},
        {"embedded nul", std::string("a\0b", 3)},
        {"'; DROP TABLE prefs; --", std::string("\"); DELETE FROM prefs; --")},
        {"", std::string("empty key")},
    };
    {
        Preferences prefs;
        ASSERT_TRUE(prefs.Open(dir));
        ASSERT_TRUE(prefs.IsPersistent());
        EXPECT_EQ(prefs.FilePath(), StoreFile());
        for (const auto& [key, value] : cases) {
            // The held type picks the setter, so each value goes in through the call a user of the
            // store would make.
            if (const int* i = std::get_if<int>(&value)) prefs.SetInt(key, *i);
            else if (const float* f = std::get_if<float>(&value)) prefs.SetFloat(key, *f);
            else prefs.SetString(key, std::get<std::string>(value));
        }
        ASSERT_TRUE(prefs.Save());
    }
    Preferences prefs;
    // Created before Open so that it also catches warnings given while the file is read.
    LogCapture log;
    ASSERT_TRUE(prefs.Open(dir));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(prefs.All().size(), cases.size()) << Dump(prefs);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE("key '" + key + "'");
        ASSERT_TRUE(prefs.HasKey(key));
        // The defaults 42 and "default" are not among the stored values, so a lost key cannot
        // pass. Floats are compared by their bits because NaN is unequal to itself and -0.0 equals
        // 0.0.
        if (const int* i = std::get_if<int>(&value)) EXPECT_EQ(prefs.GetInt(key, 42), *i);
        else if (const float* f = std::get_if<float>(&value))
            EXPECT_EQ(std::bit_cast<std::uint32_t>(prefs.GetFloat(key, 42.0f)),
                      std::bit_cast<std::uint32_t>(*f));
        else EXPECT_EQ(prefs.GetString(key, "default"), std::get<std::string>(value));
    }
}

TEST_F(PreferencesTest, ChangesReachTheFileOnlyOnSave) {
    {
        Preferences prefs;
        ASSERT_TRUE(prefs.Open(dir));
        prefs.SetInt("kept", 1);
        prefs.SetString("gone after delete", "x");
        ASSERT_TRUE(prefs.Save());
        // The whole file is kept as bytes, so the later comparison notices a write of any kind,
        // not just a changed value.
        const std::string saved = ReadBytes(StoreFile());

        prefs.SetInt("kept", 2);
        prefs.SetFloat("never saved", 1.5f);
        prefs.DeleteKey("gone after delete");
        // Memory sees the changes at once; the file does not.
        EXPECT_EQ(prefs.GetInt("kept"), 2);
        EXPECT_EQ(prefs.GetFloat("never saved"), 1.5f);
        EXPECT_FALSE(prefs.HasKey("gone after delete"));
        EXPECT_EQ(ReadBytes(StoreFile()), saved);
    }
    // The first object went out of scope with unsaved changes. The old values found here show that
    // destroying it does not save them.
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(dir));
    EXPECT_EQ(prefs.GetInt("kept"), 1);
    EXPECT_FALSE(prefs.HasKey("never saved"));
    EXPECT_EQ(prefs.GetString("gone after delete"), "x");
}

TEST_F(PreferencesTest, DeletionsSurviveReopen) {
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(dir));
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.SetInt("c", 3);
    ASSERT_TRUE(prefs.Save());

    prefs.DeleteKey("a");
    // Deleting a key that does not exist is allowed and does not keep the next Save from
    // succeeding.
    prefs.DeleteKey("not there");
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_EQ(prefs.GetInt("a", 7), 7);
    ASSERT_TRUE(prefs.Save());
    // Opening the same object again loads it from the file, so a key that was deleted only in
    // memory would come back here.
    ASSERT_TRUE(prefs.Open(dir));
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_TRUE(prefs.HasKey("b"));
    EXPECT_TRUE(prefs.HasKey("c"));

    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("b"));
    ASSERT_TRUE(prefs.Save());
    ASSERT_TRUE(prefs.Open(dir));
    EXPECT_TRUE(prefs.All().empty()) << Dump(prefs);
}

TEST_F(PreferencesTest, ReadingAnotherTypeGivesTheDefault) {
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(dir));
    prefs.SetInt("int", 5);
    prefs.SetFloat("float", 2.5f);
    prefs.SetString("string", "7");
    prefs.SetInt("retyped", 9);
    prefs.SetString("retyped", "now a string");  // a later set replaces the type too
    ASSERT_TRUE(prefs.Save());
    ASSERT_TRUE(prefs.Open(dir));

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    const Case cases[] = {
        {"int", 5, -1.0f, "default"},            // not widened to a float
        {"float", -1, 2.5f, "default"},          // not truncated to an int
        {"string", -1, -1.0f, "7"},              // not parsed as a number
        {"retyped", -1, -1.0f, "now a string"},  // the last set decides the type
        {"missing", -1, -1.0f, "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(prefs.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(prefs.GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(prefs.GetString(c.key, "default"), c.asString);
        // A key read as the wrong type gives the default but still exists. The string_view makes
        // this compare text; two plain char pointers would compare addresses.
        EXPECT_EQ(prefs.HasKey(c.key), std::string_view(c.key) != "missing");
    }
}

// The generation prefs_writer's keys hold: 0 before its first save, nullopt when they disagree.
std::optional<int> WriterGeneration(const Preferences& prefs) {
    if (prefs.All().empty()) return 0;
    // In generation g, slot i holds g * 8 + i: generation 3 fills the slots with 24 to 31, and 24
    // / 8 gives 3 again. A missing slot0 yields -8 / 8 = -1, which the next line rejects.
    const int g = prefs.GetInt("slot0", -8) / 8;
    if (g < 1) return std::nullopt;
    for (int i = 0; i < 8; ++i)
        if (prefs.GetInt("slot" + std::to_string(i), -1) != g * 8 + i) return std::nullopt;
    // The key "odd" exists in odd generations only, so a save must delete as well as write. Eight
    // slots, the label and the ratio make 10 keys, and "odd" makes 11. A deletion that landed
    // without its writes, or the other way round, gives a mismatch.
    const bool odd = g % 2 == 1;
    if (prefs.GetString("label") != "generation " + std::to_string(g) ||
        prefs.GetFloat("ratio") != static_cast<float>(g) + 0.25f || prefs.HasKey("odd") != odd ||
        prefs.All().size() != (odd ? 11u : 10u))
        return std::nullopt;
    return g;
}

TEST_F(PreferencesTest, HardKillDuringSavesLeavesOneWholeGeneration) {
    std::string tool = SUNDOWN_BINARY_DIR "/tests/prefs_writer";
    ASSERT_TRUE(fs::exists(tool)) << tool;

    // The fixed seed repeats the same delays in each run, though where a kill lands in the writer
    // still depends on timing.
    const unsigned seed = 20240611;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    int kills = 0;
    int killsAfterProgress = 0;
    int generation = 0;
    std::set<int> generations;
    const auto start = std::chrono::steady_clock::now();
    // At least 200 kills, then more while a few seconds last, for more kill points.
    while (kills < 200 || std::chrono::steady_clock::now() - start < 3s) {
        // Each writer gets the same directory and goes on from the file the last kill left, so a
        // store damaged by one kill would also be met by the next round.
        const KilledChild child =
            KillAtRandom(tool, dir.string(), std::chrono::microseconds(delayMicroseconds(random)));
        const int status = child.status;
        ASSERT_TRUE(child.ready) << "the writer could not open the store (status " << status << ")";
        ASSERT_TRUE(child.killed()) << "the writer stopped by itself (status " << status << ") after kill "
                                    << kills;
        ++kills;

        // A new capture per round: a warning counted below comes from opening the store after this
        // very kill.
        LogCapture log;
        Preferences prefs;
        ASSERT_TRUE(prefs.Open(dir)) << "after kill " << kills;
        ASSERT_EQ(log.Count(LogLevel::Warning), 0u)
            << "after kill " << kills << ": " << log.Lines()[0].message;
        const std::optional<int> stored = WriterGeneration(prefs);
        ASSERT_TRUE(stored) << "mixed generations after kill " << kills << ": " << Dump(prefs);
        // Generations may stay the same, when the kill came before a save was finished, but must
        // not go back.
        ASSERT_GE(*stored, generation) << "a finished save was lost at kill " << kills;
        // Counts the kills that came after at least one new save. If this stays at zero, the loop
        // only ever compared the same contents.
        if (*stored > generation) ++killsAfterProgress;
        generation = *stored;
        generations.insert(generation);
    }
    std::cout << "[ info ] seed " << seed << ": " << kills << " kills, " << killsAfterProgress
              << " after new saves, " << generations.size() << " distinct generations, last " << generation
              << '\n';
    EXPECT_GT(killsAfterProgress, 0) << "the writer never got to save; the kills tested nothing";
}

TEST_F(PreferencesTest, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
    // A valid store of several pages, to cut short.
    std::string manyPages;
    {
        Preferences prefs;
        ASSERT_TRUE(prefs.Open(dir / "source"));
        // 200 values of 200 characters are 40,000 bytes, well over the 20,480 that five pages of
        // 4096 take, so half the file still ends inside the data.
        for (int i = 0; i < 200; ++i) prefs.SetString("key" + std::to_string(i), std::string(200, 'v'));
        ASSERT_TRUE(prefs.Save());
        manyPages = ReadBytes(prefs.FilePath());
        ASSERT_GT(manyPages.size(), 5u * 4096u);
    }
    // A real database, but not one this store wrote.
    std::string foreign;
    {
        const fs::path path = dir / "foreign.sqlite";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The table has the name the store uses but lacks its columns, so a check for the table
        // name alone would accept this file.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        foreign = ReadBytes(path);
    }
    std::string garbage(8192, '\0');
    // A fixed seed keeps the bytes the same in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char& c : garbage) c = static_cast<char>(random());

    struct Case {
        const char* name;
        std::string bytes;
        bool leftoverJournal;  // must not spoil the fresh store
    };
    // The header case is the 16-byte SQLite signature, with its nul counted by the explicit
    // length, plus 84 filler bytes: 100 in all, the size of a database header. The cut cases start
    // with a valid header but lack pages that it promises.
    const Case cases[] = {
        {"random bytes", garbage, false},
        {"text", "LastUnlockedLevel=3\n", false},
        {"header only", std::string("SQLite format 3\0", 16) + std::string(84, '\x01'), false},
        {"cut to half", manyPages.substr(0, manyPages.size() / 2), false},
        {"cut to first page", manyPages.substr(0, 4096), false},
        {"foreign prefs table", foreign, false},
        {"random bytes with journal", garbage, true},
    };
    // All cases share one directory, so the moved-aside names must differ within one second too.
    std::set<fs::path> asideFiles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(StoreFile(), c.bytes);
        // SQLite looks for a rollback journal under the database name with "-journal" added. The
        // += appends to the file name itself, where / would make a path below it.
        if (c.leftoverJournal) WriteBytes(fs::path(StoreFile()) += "-journal", garbage.substr(0, 512));

        LogCapture log;
        Preferences prefs;
        ASSERT_TRUE(prefs.Open(dir));
        EXPECT_TRUE(prefs.IsPersistent());
        ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
        const std::string& warning = log.Lines().back().message;

        std::vector<fs::path> aside = MovedAside(dir);
        // Files from earlier cases stay in the directory, so each case must add exactly one. A
        // reused name would overwrite an older file and leave the count short.
        ASSERT_EQ(aside.size(), asideFiles.size() + 1);
        fs::path moved;
        // The directory order says nothing about age, so the new file is the one not yet in the
        // set.
        for (const fs::path& p : aside)
            if (!asideFiles.count(p)) moved = p;
        asideFiles.insert(moved);
        EXPECT_EQ(ReadBytes(moved), c.bytes) << "the broken file is kept as it was, for inspection";
        EXPECT_TRUE(Contains(warning, StoreFile())) << warning;
        EXPECT_TRUE(Contains(warning, moved)) << warning;

        EXPECT_TRUE(prefs.All().empty()) << Dump(prefs);
        prefs.SetInt("LastUnlockedLevel", 2);
        ASSERT_TRUE(prefs.Save());
        Preferences reopened;
        ASSERT_TRUE(reopened.Open(dir));
        EXPECT_EQ(reopened.GetInt("LastUnlockedLevel"), 2);
        // The capture is still the one from the start of the case, so this shows that saving to
        // the fresh store and reopening it gave no further warning.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    }
}

TEST_F(PreferencesTest, EmptyFileIsANewStore) {
    // What a crash while creating the file can leave behind: SQLite reads it as an empty database.
    WriteBytes(StoreFile(), "");
    LogCapture log;
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(dir));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    // The empty file is used in place, not treated as broken, so there is nothing set aside.
    EXPECT_TRUE(MovedAside(dir).empty());
    prefs.SetInt("LastUnlockedLevel", 2);
    EXPECT_TRUE(prefs.Save());
}

TEST_F(PreferencesTest, UnusableDirectoryWarnsOnceAndKeepsValuesInMemory) {
    WriteBytes(dir / "afile", "not a directory");
    // Puts a directory where the store file belongs. The data directory itself is fine in this
    // case, so the warning must name the path of the store instead.
    fs::create_directories(dir / "store is a directory" / Preferences::kFileName);
    struct Case {
        const char* name;
        fs::path dataDir;
        fs::path named;  // the path the warning names
    };
    const Case cases[] = {
        {"under a regular file", dir / "afile" / "sub", dir / "afile" / "sub"},
        {"a regular file", dir / "afile", dir / "afile"},
        {"store path is a directory", dir / "store is a directory",
         dir / "store is a directory" / Preferences::kFileName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Preferences prefs;
        EXPECT_FALSE(prefs.Open(c.dataDir));
        EXPECT_FALSE(prefs.IsPersistent());
        ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(Contains(log.Lines()[0].message, c.named)) << log.Lines()[0].message;

        prefs.SetInt("LastUnlockedLevel", 4);
        prefs.SetString("name", "kept");
        // Save reports false each time, yet values set before and after a failed one stay readable
        // for as long as the object lives.
        EXPECT_FALSE(prefs.Save());
        prefs.SetFloat("volume", 0.5f);
        EXPECT_FALSE(prefs.Save());
        EXPECT_EQ(prefs.GetInt("LastUnlockedLevel"), 4);
        EXPECT_EQ(prefs.GetString("name"), "kept");
        EXPECT_EQ(prefs.GetFloat("volume"), 0.5f);
        EXPECT_EQ(log.Lines().size(), 1u) << "saving in memory says nothing more";
    }
    // Not the file's fault: nothing is moved aside.
    EXPECT_TRUE(fs::is_directory(dir / "store is a directory" / Preferences::kFileName));
    // Moving aside is for files whose contents cannot be read. Here the path is at fault, and what
    // was there must stay as it was.
    EXPECT_TRUE(MovedAside(dir / "store is a directory").empty());
    EXPECT_EQ(ReadBytes(dir / "afile"), "not a directory");
}

// Another program holding the file, as a second copy of the game would: an exclusive lock from a
// connection of our own.
class FileHolder {
public:
    explicit FileHolder(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        // EXCLUSIVE takes the lock at once; a plain BEGIN would wait for the first access and
        // leave the file free until then.
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~FileHolder() { Release(); }
    void Release() {
        // Runs again from the destructor after a test has released the lock itself; the null
        // pointer makes that second call do nothing. The destructor also frees the lock when an
        // ASSERT leaves the test early.
        if (!db_) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST_F(PreferencesTest, AStoreHeldByAnotherProgramIsWaitedForThenTriedAgainAtEachSave) {
    struct Case {
        const char* name;
        int savesWhileHeld;  // saves that find the file still held
    };
    const Case cases[] = {{"free again by the first save", 0}, {"still held at the first save", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own store, so values saved by the first cannot make the second pass.
        const fs::path storeDir = dir / c.name;
        {
            Preferences before;
            ASSERT_TRUE(before.Open(storeDir));
            before.SetInt("LastUnlockedLevel", 3);
            before.SetString("name", "from the file");
            ASSERT_TRUE(before.Save());
        }
        FileHolder holder(storeDir / Preferences::kFileName);
        LogCapture log;
        Preferences prefs;
        EXPECT_FALSE(prefs.Open(storeDir));
        ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(Contains(log.Lines()[0].message, "held by another program")) << log.Lines()[0].message;
        // Set while the file is out of reach, so at this point the value exists in memory only and
        // competes with the one in the file.
        prefs.SetString("name", "set meanwhile");
        for (int i = 0; i < c.savesWhileHeld; ++i) EXPECT_FALSE(prefs.Save());
        // One warning from Open and one for each Save that finds the file held: 1 in the first
        // case, 2 in the second.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u + static_cast<std::size_t>(c.savesWhileHeld));
        holder.Release();
        // This Save has to open the file first and join both sides: LastUnlockedLevel was not set
        // in this run and keeps the file's 3, while name was set and replaces the stored text.
        EXPECT_TRUE(prefs.Save());
        EXPECT_TRUE(prefs.IsPersistent());

        Preferences reopened;
        ASSERT_TRUE(reopened.Open(storeDir));
        EXPECT_EQ(reopened.GetInt("LastUnlockedLevel"), 3) << "what the file held is kept";
        EXPECT_EQ(reopened.GetString("name"), "set meanwhile") << "this run's value wins";
    }
}

TEST_F(PreferencesTest, SharedStoreOpensOnTheDataDirectory) {
    {
        Preferences& shared = Preferences::OpenShared(dir / "explicit");
        shared.SetInt("LastUnlockedLevel", 5);
        EXPECT_TRUE(shared.Save());
        shared.SetInt("LastUnlockedLevel", 6);  // dropped by CloseShared
        Preferences::CloseShared();
    }
    // From here the directory comes from DataDir, not from an argument. Finding 5 shows that it
    // leads to the same file and that the 6 was never written.
    DataDir::SetExplicit(dir / "explicit");
    Preferences& shared = Preferences::Shared();
    EXPECT_EQ(&shared, &Preferences::Shared());
    EXPECT_EQ(shared.FilePath(), dir / "explicit" / Preferences::kFileName);
    EXPECT_EQ(shared.GetInt("LastUnlockedLevel"), 5);
    Preferences::CloseShared();
    // An empty path clears the explicit setting; left in place, it would decide the directory for
    // whatever runs later in this process.
    DataDir::SetExplicit({});
}

TEST(DataDirTest, ExplicitBeatsEnvironmentBeatsXdgBeatsHome) {
    // For the three variables nullptr means not set, which is kept apart from set but empty; both
    // fall through to the next source. The explicit directory has no unset form and uses an empty
    // string.
    struct Case {
        const char* name;
        const char* explicitDir;
        const char* sundownDataDir;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    // The explicit path and SUNDOWN_DATA_DIR are used as given, even if relative. The XDG and home
    // paths get the program's own folder added, and a relative XDG path is skipped.
    const Case cases[] = {
        {"explicit wins", "/game/data", "/env", "/xdg", "/home/u", "/game/data"},
        {"environment over XDG", "", "/env", "/xdg", "/home/u", "/env"},
        {"relative environment kept", "", "rel/data", "/xdg", "/home/u", "rel/data"},
        {"XDG", "", nullptr, "/xdg", "/home/u", "/xdg/sundown"},
        {"empty environment ignored", "", "", "/xdg", "/home/u", "/xdg/sundown"},
        {"relative XDG ignored", "", nullptr, "xdg", "/home/u", "/home/u/.local/share/sundown"},
        {"empty XDG ignored", "", nullptr, "", "/home/u", "/home/u/.local/share/sundown"},
        {"home", "", nullptr, nullptr, "/home/u", "/home/u/.local/share/sundown"},
        {"nothing known", "", nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataDir::Resolve(c.explicitDir, c.sundownDataDir, c.xdgDataHome, c.home),
                  fs::path(c.expected))
            << c.name;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Keeps the name as a pointer without copying it, so the text must outlive the object, as the
    // literals passed here do. A null value removes the variable.
    ScopedEnv(const char* name, const char* value) : name(name) {
        // Copied into a string because the pointer from getenv may no longer be valid after the
        // setenv or unsetenv below.
        if (const char* old = std::getenv(name)) previous = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set before, so it is removed again instead
        // of being left empty.
        if (previous) setenv(name, previous->c_str(), 1);
        else unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

TEST(DataDirTest, PathReadsTheEnvironmentAndTheExplicitSetting) {
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    {
        // Hides a value that the surrounding environment may have set, so the XDG path is reached.
        // The inner scope restores it before the next ScopedEnv saves and changes the same
        // variable.
        ScopedEnv env("SUNDOWN_DATA_DIR", nullptr);
        EXPECT_EQ(DataDir::Path(), fs::path("/xdg/sundown"));
    }
    ScopedEnv env("SUNDOWN_DATA_DIR", "/env");
    EXPECT_EQ(DataDir::Path(), fs::path("/env"));
    DataDir::SetExplicit("/explicit");
    EXPECT_EQ(DataDir::Path(), fs::path("/explicit"));
    DataDir::SetExplicit({});
    // Clearing the explicit setting brings the environment back into effect, so Path works out its
    // answer anew and does not keep the earlier one.
    EXPECT_EQ(DataDir::Path(), fs::path("/env"));
}

}  // namespace
