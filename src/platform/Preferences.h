#pragma once
// Persistent key-value store of integers, floats and strings, kept in one SQLite file
// (prefs.sqlite in the data directory).
//
// Get and Set work on memory only, so the frame loop never waits on the disk; only Open and Save
// touch the file. Save writes every change in one transaction: a crash leaves the file as it was
// before or after a save, never half-written. A file that is not a readable store is moved aside
// and a fresh one started; a directory that cannot be written leaves a store that lives in memory
// until exit. Both warn once and the game goes on. A file held by another program is waited for up
// to a second and a half; then the store works in memory and each Save tries the file again (what
// it holds comes back under the values set meanwhile).
//
// Main thread only, like all game code.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

class Preferences {
public:
    // The alternative's index is the stored type: 0 int, 1 float, 2 string.
    using Value = std::variant<int, float, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;

    static constexpr const char* kFileName = "prefs.sqlite";

    Preferences() = default;  // in memory until Open
    ~Preferences();           // closes without saving
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Opens <dir>/prefs.sqlite, creating the directory and the file when missing, and reads every
    // value. Unsaved changes of a store opened before are dropped. Returns whether the store is
    // backed by the file; when not, one warning has said why and the store works in memory.
    bool Open(const std::filesystem::path& dir);

    // A value stored under another type reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the changes since the last save in one transaction. Returns false when they could
    // not reach the file (they stay in memory; a file-backed store tries again on the next Save).
    bool Save();

    const Entries& All() const { return values; }  // every key in key order, with its typed value
    bool IsPersistent() const { return db != nullptr; }
    const std::filesystem::path& FilePath() const { return file; }  // empty before Open

    // The store the game uses, opened on DataDir::Path() at first use. The harness opens it on
    // its own directory before the first frame so that no frame waits on the disk.
    static Preferences& Shared();
    static Preferences& OpenShared(const std::filesystem::path& dir);
    static void CloseShared();  // unsaved changes are dropped; the next Shared() opens again

private:
    enum class OpenResult { Opened, Broken, Unusable, Busy };

    OpenResult TryOpen(std::string& why);
    bool RetryOpen();
    void Load();
    void Close();
    void Set(std::string_view key, Value value);
    template <typename T>
    const T* Find(std::string_view key) const;

    Entries values;
    bool dirty = false;
    bool retryOpen = false;  // the file was held by another program at Open
    std::filesystem::path file;
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
};
