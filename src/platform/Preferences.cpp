/*
 * Keeps typed settings in a map and mirrors them to one SQLite file. Open runs TryOpen, which
 * checks the file, loads its rows and prepares the statements Save uses; a broken file is renamed
 * and TryOpen runs once more. Getters and setters work on the map, and a change sets the dirty
 * flag that Save looks at before rewriting the table. The connection handle doubles as the mode:
 * null means the store lives in memory, and the retry flag tells Save whether to try the file
 * again first.
 */
#include "platform/Preferences.h"

#include "platform/DataDir.h"
#include "platform/Log.h"
#include "platform/PlatformDrivers.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <limits>

namespace fs = std::filesystem;

namespace {

// The value column has no declared type, so SQLite keeps each value as it was bound, and it has no
// NOT NULL, because a NaN float is stored as NULL.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
const char* const kInMemory = "settings are kept in memory until exit";

// Another program (a second copy of the game, a backup tool) may hold the file for a moment; wait
// this long before giving up on it for now.
constexpr int kBusyWaitMs = 1500;

// SQLite's extended codes carry the primary code in their low byte, so the mask catches every
// variant: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Damage means the bytes are not a store we can read. Anything else (permissions, locks, a full
// disk) is not the file's fault, and the file is left alone.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    // SQLITE_ERROR counts as damage because a sound database whose prefs table lacks the expected
    // columns fails with it when the SELECT is prepared.
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
           primary == SQLITE_FORMAT;
}

// Runs a statement that returns no rows and makes it ready for the next use.
int Run(sqlite3_stmt* statement) {
    // The step's own code is what callers compare with SQLITE_DONE; the reset does not replace it.
    // Without the reset the statement could not take new bindings for the next row.
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc;
}

// Local time to the second, 15 characters, which fits the buffer with its end zero. Two calls
// within one second give the same text, which is why MoveAside can add a number.
std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames the file to <file>.broken-<time>, numbered when that name is taken.
fs::path MoveAside(const fs::path& file, std::error_code& ec) {
    const std::string stamp = Stamp();
    fs::path target;
    // The first try has no number, the next ones end in -1, -2 and so on, until a name is free.
    for (int n = 0;; ++n) {
        target = file;
        target += fmt::format(".broken-{}{}", stamp, n > 0 ? fmt::format("-{}", n) : std::string());
        // exists() also returns false when it fails, so a name counts as free only if ec is clear
        // as well. An error ends the search and reaches the caller through ec, with nothing
        // renamed.
        if (!fs::exists(target, ec) && !ec) break;
        if (ec) return target;
    }
    fs::rename(file, target, ec);
    return target;
}

std::unique_ptr<Preferences>& SharedSlot() {
    static std::unique_ptr<Preferences> shared;
    return shared;
}

}  // namespace

Preferences::~Preferences() { Close(); }

bool Preferences::Open(const fs::path& dir) {
    Close();
    values.clear();
    dirty = false;
    retryOpen = false;
    file.clear();
    if (dir.empty()) {
        Log::Warningf(
            "Preferences: no data directory is known (HOME is not set); {}. Set SUNDOWN_DATA_DIR or "
            "pass --data-dir.",
            kInMemory);
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        Log::Warningf("Preferences: cannot create data directory {}: {}; {}", dir.string(), ec.message(),
                      kInMemory);
        return false;
    }
    // Set before the first try and kept when that fails, since RetryOpen and the warnings in Save
    // use it later.
    file = dir / kFileName;
    std::string why;
    switch (TryOpen(why)) {
        case OpenResult::Opened: return true;
        case OpenResult::Busy:
            retryOpen = true;
            Log::Warningf(
                "Preferences: {} is held by another program ({}); settings are kept in memory and "
                "the next save tries the file again",
                file.string(), why);
            return false;
        case OpenResult::Unusable:
            Log::Warningf("Preferences: cannot use {}: {}; {}", file.string(), why, kInMemory);
            return false;
        // The one result that goes on past the switch; the others have returned and left the file
        // where it was.
        case OpenResult::Broken: break;
    }
    const fs::path aside = MoveAside(file, ec);
    if (ec) {
        Log::Warningf("Preferences: {} is not a readable store ({}) and cannot be moved aside: {}; {}",
                      file.string(), why, ec.message(), kInMemory);
        return false;
    }
    // The second TryOpen overwrites why, and the warnings below still need the first reason.
    const std::string damage = why;
    if (TryOpen(why) != OpenResult::Opened) {
        Log::Warningf(
            "Preferences: {} was not a readable store ({}); moved it to {}, but cannot start a fresh "
            "one: {}; {}",
            file.string(), damage, aside.string(), why, kInMemory);
        return false;
    }
    Log::Warningf("Preferences: {} was not a readable store ({}); moved it to {} and started a fresh one",
                  file.string(), damage, aside.string());
    return true;
}

Preferences::OpenResult Preferences::TryOpen(std::string& why) {
    values.clear();
    // The message belongs to the connection, so it is copied before Close. Clearing the values
    // drops rows read before the error, so a failed load never leaves half a store.
    const auto fail = [&](int rc) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        Close();
        values.clear();
        return IsBusy(rc) ? OpenResult::Busy : IsDamage(rc) ? OpenResult::Broken : OpenResult::Unusable;
    };
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(db, kBusyWaitMs);

    // Opening reads nothing; check every page now, so that damage shows here and not in a later Save.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    const auto* row =
        rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : nullptr;
    // The column's text is gone once the statement is finalized, so it is copied first. A healthy
    // file gives the single row "ok"; otherwise the first row describes a problem and becomes the
    // reason.
    const std::string verdict = row ? row : "";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return fail(rc);
    if (verdict != "ok") {
        why = verdict;
        Close();
        return OpenResult::Broken;
    }

    // The table must exist before the SELECT and the statements below are prepared, as preparing
    // them looks it up. On a new file this creates it.
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        if (!key) continue;
        // The length comes from SQLite and not from an end zero, so a key with a zero byte inside
        // survives. String values below are read the same way.
        std::string name(key, static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        switch (sqlite3_column_int(select, 1)) {
            case 0: values[std::move(name)] = static_cast<int>(sqlite3_column_int64(select, 2)); break;
            case 1:
                // SQLite keeps a NaN as NULL.
                values[std::move(name)] = sqlite3_column_type(select, 2) == SQLITE_NULL
                                              ? std::numeric_limits<float>::quiet_NaN()
                                              : static_cast<float>(sqlite3_column_double(select, 2));
                break;
            case 2: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
                values[std::move(name)] =
                    std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
                break;
            }
            default: break;  // not a type this store writes
        }
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return fail(rc);

    // SQLite may open a write-protected file read-only although READWRITE was asked for, so the
    // mode is checked here. This path calls Close and not fail, which would throw away the values
    // just loaded.
    if (sqlite3_db_readonly(db, "main") == 1) {
        // Keep what it holds, but changes cannot go back to it.
        why = "the file is read-only";
        Close();
        return OpenResult::Unusable;
    }
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&begin, "BEGIN IMMEDIATE"},
        {&clear, "DELETE FROM prefs"},
        {&insert, "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
    };
    // Prepared once per connection and reused by every Save. If one fails, Close finalizes those
    // already made; the rest are still null, which sqlite3_finalize accepts.
    for (const auto& [statement, sql] : statements) {
        rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    return OpenResult::Opened;
}

void Preferences::Close() {
    // Statements go before the connection: sqlite3_close refuses to close while any is left. Null
    // handles are harmless here, so Close may run twice or before any Open.
    for (sqlite3_stmt** statement : {&begin, &clear, &insert, &commit, &rollback}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close(db);
    db = nullptr;
}

bool Preferences::RetryOpen() {
    // What the file holds comes back under what this run has set since (this run's values win).
    Entries mine = std::move(values);
    std::string why;
    const OpenResult result = TryOpen(why);
    if (result != OpenResult::Opened) {
        values = std::move(mine);
        // Busy keeps the retry flag for the next Save. Any other failure ends the retries, and the
        // store stays in memory.
        if (result != OpenResult::Busy) {
            retryOpen = false;
            Log::Warningf("Preferences: cannot use {}: {}; {}", file.string(), why, kInMemory);
        }
        return false;
    }
    retryOpen = false;
    // With a=1, b=2 in the file and b=3 set meanwhile, the result is a=1, b=3. Marking it dirty
    // makes the calling Save go on to write the merge.
    for (auto& [key, value] : mine) values.insert_or_assign(key, std::move(value));
    dirty = true;
    return true;
}

bool Preferences::Save() {
    if (!db && retryOpen && !RetryOpen()) {
        Log::Warningf(
            "Preferences: {} is still held by another program; the changes stay in memory until "
            "the next save",
            file.string());
        return false;
    }
    if (!db) return false;
    if (!dirty) return true;
    // The store is small: rewriting it whole keeps memory and file identical after every save.
    int rc = Run(begin);
    if (rc == SQLITE_DONE) rc = Run(clear);
    for (auto it = values.begin(); rc == SQLITE_DONE && it != values.end(); ++it) {
        const auto& [key, value] = *it;
        // SQLITE_STATIC makes SQLite use the map's own bytes without copying. They stay valid
        // because the map does not change before Run has stepped the row.
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, static_cast<int>(value.index()));
        if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int64(insert, 3, *i);
        else if (const float* f = std::get_if<float>(&value)) sqlite3_bind_double(insert, 3, *f);
        else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(insert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        rc = Run(insert);
    }
    if (rc == SQLITE_DONE) rc = Run(commit);
    if (rc != SQLITE_DONE) {
        // Copied before the rollback, which would replace the connection's message. Autocommit is
        // still on when BEGIN itself failed, and then there is nothing to roll back.
        const std::string why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) Run(rollback);
        Log::Warningf("Preferences: cannot save {}: {}; the changes stay in memory until the next save",
                      file.string(), why);
        return false;
    }
    dirty = false;
    PlatformDrivers::KeepData();
    return true;
}

// The map's transparent comparison looks up a string_view without building a string. get_if gives
// null for another type, so a key set as int 1 is not found as a float.
template <typename T>
const T* Preferences::Find(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

// Replaces the type along with the value, and marks the store dirty even when the value is the
// same.
void Preferences::Set(std::string_view key, Value value) {
    auto it = values.find(key);
    if (it == values.end()) values.emplace(std::string(key), std::move(value));
    else it->second = std::move(value);
    dirty = true;
}

void Preferences::SetInt(std::string_view key, int value) { Set(key, value); }
void Preferences::SetFloat(std::string_view key, float value) { Set(key, value); }
void Preferences::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
bool Preferences::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

void Preferences::DeleteKey(std::string_view key) {
    auto it = values.find(key);
    // A missing key leaves the dirty flag alone, so the next Save has no needless write.
    if (it == values.end()) return;
    values.erase(it);
    dirty = true;
}

void Preferences::DeleteAll() {
    if (values.empty()) return;
    values.clear();
    dirty = true;
}

Preferences& Preferences::Shared() {
    std::unique_ptr<Preferences>& shared = SharedSlot();
    // A store already opened through OpenShared is returned as it is. Open's result is not needed,
    // since a store without a file still works in memory.
    if (!shared) {
        shared = std::make_unique<Preferences>();
        shared->Open(DataDir::Path());
    }
    return *shared;
}

Preferences& Preferences::OpenShared(const fs::path& dir) {
    std::unique_ptr<Preferences>& shared = SharedSlot();
    // Reopens the existing object, so references handed out earlier stay valid.
    if (!shared) shared = std::make_unique<Preferences>();
    shared->Open(dir);
    return *shared;
}

// Destroys the object, so references from Shared or OpenShared must not be used afterwards.
void Preferences::CloseShared() { SharedSlot().reset(); }
