#pragma once
// The game's only persistent store: a typed key/value table in memory, mirrored whole into "saveData99.json"
// in the persistent data folder after every set. Sets made inside a batch (SaveStore::Batch) change the table
// at once and reach the file together, in one atomic write when the batch ends, so a multi-key save is on
// disk either whole or not at all. `SaveStore` is the store itself and works without a scene;
// `CustomSaveSystem` is the scene component that carries one and loads the file when it wakes.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "gameplay/SaveProgress.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Raised when the save file cannot be read back (not JSON, the wrong shape) or cannot be written.
class SaveFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A string-to-string table that enumerates in insertion order: replacing a value keeps the key's place, and a
// key that was deleted and set again goes to the end. Each entry keeps its JSON text ready, so writing the
// whole table after every set costs a copy, not a re-encoding of every value.
class SaveTable {
public:
    struct Entry {
        std::string key;
        std::string value;
        std::string keyJson;    // key as a JSON string literal, quotes included
        std::string valueJson;  // value as a JSON string literal, quotes included
    };

    // Returns whether the key was there; its old value then goes to `previous` (when given).
    bool Set(const std::string& key, std::string value, std::string* previous = nullptr);
    // Null when absent; valid until the table next changes.
    const std::string* Find(const std::string& key) const;
    bool Contains(const std::string& key) const { return index_.count(key) != 0; }
    // Returns whether the key was there; its value then goes to `removed` (when given).
    bool Erase(const std::string& key, std::string* removed = nullptr);
    void Clear();
    // Empties the table, handing its entries over.
    std::vector<Entry> TakeAll();

    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }

    // The compact file text: {"keys":[...],"values":[...]}.
    void WriteJson(std::string& out) const;

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

// The file's shape: entry i of `values` belongs to entry i of `keys`.
struct SerializationWrapper {
    std::vector<std::string> keys;
    std::vector<std::string> values;

    // Reads the file text: any standard JSON (a leading byte-order mark is skipped), an object whose "keys"
    // and "values" are lists of strings (a missing one counts as empty; other members are ignored). Raises
    // SaveFileError for anything else.
    static SerializationWrapper FromJson(std::string_view text);
    // Compact JSON, "keys" then "values", UTF-8 without escaping anything but quotes, backslashes and control
    // characters; invalid UTF-8 is written as U+FFFD so every JSON reader can read the file.
    std::string ToJson() const;
    // Walks `keys` in order setting table[keys[i]] = values[i], so a key listed twice keeps its first place
    // and its last value; extra values are ignored. Raises SaveFileError when there are fewer values than
    // keys.
    SaveTable ToDictionary() const;
};

// Appends `text` to `out` as a JSON string literal (see SerializationWrapper::ToJson).
void AppendJsonString(std::string& out, std::string_view text);

class SaveStore : public SavedValues {
public:
    // The file name, with its leading slash, that follows the persistent data folder.
    static const std::string saveDataName;
    // The largest save file the store reads (a bigger one is not a save this game wrote); 64 MiB.
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;

    // Groups the sets made while it lives into one write. The sets change the table at once, in the order
    // they are made (reads inside the batch see them); the file is written once, by the outermost batch's
    // Commit, and only when something was set, cleared or saved meanwhile. Batches nest: an inner one's
    // Commit writes nothing. A batch that ends without Commit (an error left it) puts the table back as it
    // was when the outermost batch began and writes nothing, so memory and file keep agreeing.
    class Batch {
    public:
        explicit Batch(SaveStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch; the outermost one writes the file when anything changed. A failed write raises
        // SaveFileError and the table keeps the new values (as a failed single set does). (What is changed
        // through `data` directly inside a batch is not taken back by a batch that ends without Commit.)
        void Commit();

    private:
        SaveStore* store_;
        bool done_ = false;
    };

    // Whether a batch is open: sets then wait for its end to reach the file.
    bool InBatch() const { return batchDepth_ > 0; }

    // Full path of the save file; set by Wake.
    std::string filePath;
    // Key to typed value text: "string:..." / "int:..." / "float:...".
    SaveTable data;

    // The wake-up: sets filePath from the persistent data folder, then Load. Raises what Load raises.
    void Wake();

    // Each set stores the typed text and then rewrites the whole file (Save), or, inside a batch, leaves
    // the write to the batch's end. A failed write raises SaveFileError; the table keeps the new value.
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value);

    // Getters read the table only. A missing key, a value of another type or number text that does not parse
    // in the current culture gives the default; so does a float that is not finite.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    int GetInt(const std::string& key, int defaultValue = 0) const override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    bool HasKey(const std::string& key) const override { return data.Contains(key); }

    // Removes the key from the table only; the file changes with the next write.
    void DeleteKey(const std::string& key);
    // Clears the table and writes.
    void DeleteAllKeys();

    // Writes a file holding an empty table at the save path; the table of a live store is not touched, so its
    // next write brings its keys back.
    static void TestDeleteAllKeys();

    // Replaces the file with the whole table, atomically (inside a batch: at the batch's end). When the file
    // on disk is one this store could not read, it is first moved aside to filePath + ".bad" (replacing an
    // older one) and the log says where it went; if it cannot be moved, nothing is written and SaveFileError
    // is raised.
    void Save();
    // Replaces the table with the file's when the file exists and is not empty; otherwise leaves it as it is.
    // Raises SaveFileError, leaving the table unchanged, when the file cannot be read or parsed, when it is
    // not a regular file (a folder, a FIFO, a device) or when it is larger than kMaxFileBytes.
    void Load();

    // Persistent data folder + saveDataName.
    static std::string SavePath();

private:
    void Write();
    void KeepUnreadableFile();

    // The file at filePath failed to load, so it must not be overwritten before it is kept aside.
    bool fileUnreadable_ = false;
    std::string buffer_;
    // Stores `text` under `key`, noting the old value while a batch is open, then writes (or leaves the write
    // to the batch).
    void Put(const std::string& key, std::string text);
    // Notes what `key` held before the open batch first touched it (nullopt: it was absent).
    void NoteBefore(const std::string& key, std::optional<std::string> value);
    bool NotedInBatch(const std::string& key) const { return batchTouched_.count(key) != 0; }
    // Puts back what the open batch changed, in reverse order.
    void UndoBatch();

    // Open batches, whether one of them changed anything, and each touched key's value from before the batch
    // (moved out of the table, not copied, so a batch costs nothing for large values).
    int batchDepth_ = 0;
    bool batchPending_ = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> batchUndo_;
    std::unordered_set<std::string> batchTouched_;
};

// The store as a scene component: it loads the file when it wakes, before any component's first frame. A file
// it cannot read raises out of Awake (the engine logs it) and the game goes on as without a save.
class CustomSaveSystem : public eng::Behaviour, public SaveStore {
    ENG_COMPONENT(CustomSaveSystem)
public:
    CustomSaveSystem() = default;
    CustomSaveSystem(const CustomSaveSystem& other) = default;

    void Awake() override;
    // filePath, then the table as an object of key -> typed text.
    void Fields(eng::FieldVisitor& visitor) override;
};
