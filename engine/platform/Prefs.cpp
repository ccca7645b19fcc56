/*
 * Keeps the preferences as one JSON object in memory, filled from disk by the first call that
 * needs it. Getters go through Find and setters through Put, and both call Loaded, so callers need
 * not load anything first. Changes only touch memory and raise `dirty`; Save then writes the whole
 * object, unless a file that could not be read has blocked saving. All of this state sits in one
 * static Store without a lock.
 */
#include "engine/platform/Prefs.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Paths.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <system_error>

namespace eng {
namespace {

constexpr const char* kFileName = "prefs.json";

struct Store {
    bool loaded = false;
    bool dirty = false;
    // Set when a file exists that could not be read or moved aside: saving would destroy it.
    bool saveBlocked = false;
    std::filesystem::path path;
    // Has to stay a JSON object: indexing any other kind of value by key, as Put does, throws,
    // except for null.
    nlohmann::json values = nlohmann::json::object();
};

Store& TheStore() {
    static Store store;
    return store;
}

// "prefs.json.bad", or "prefs.json.bad.2", ".3"... when earlier bad files are still there.
std::filesystem::path FreeBadPath(const std::filesystem::path& path) {
    std::filesystem::path candidate = path;
    candidate += ".bad";
    std::error_code ec;
    // With "prefs.json.bad" and "prefs.json.bad.2" both present, the loop goes on to ".bad.3" and
    // stops there because it is free. The limit keeps the search finite.
    for (int n = 2; std::filesystem::exists(candidate, ec) && n < 10000; ++n) {
        candidate = path;
        candidate += fmt::format(".bad.{}", n);
    }
    return candidate;
}

// After a successful rename the original name is free, so a later Save may write there. After a
// failed one the bad file still holds that name, and saving is blocked to keep it.
void MoveAside(Store& store, const std::string& reason) {
    const std::filesystem::path bad = FreeBadPath(store.path);
    std::error_code ec;
    std::filesystem::rename(store.path, bad, ec);
    if (ec) {
        store.saveBlocked = true;
        Log::Error(
            fmt::format("prefs: {} is not valid ({}) and could not be moved aside ({}); it is left as it "
                        "is and preferences will not be saved this run",
                        store.path.string(), reason, ec.message()));
        return;
    }
    Log::Error(fmt::format("prefs: {} is not valid ({}); kept as {}, starting with empty preferences",
                           store.path.string(), reason, bad.filename().string()));
}

Store& Loaded() {
    Store& store = TheStore();
    if (store.loaded) return store;
    // Set before reading, so a file that fails to load is not read and logged again at every call;
    // only Reload clears it.
    store.loaded = true;
    store.dirty = false;
    store.saveBlocked = false;
    store.values = nlohmann::json::object();
    store.path = PlayerPrefs::FilePath();

    std::error_code ec;
    // exists() returns false both for a missing file and for a failed look-up, and `ec` tells them
    // apart. A missing file is the normal first run and leaves saving allowed.
    if (!std::filesystem::exists(store.path, ec)) {
        if (ec) {
            store.saveBlocked = true;
            Log::Error(fmt::format("prefs: cannot look for {}: {}", store.path.string(), ec.message()));
        }
        return store;
    }
    std::string bytes;
    std::string error;
    AtomicFile::ReadProblem problem = AtomicFile::ReadProblem::None;
    if (!AtomicFile::Read(store.path, bytes, &error, PlayerPrefs::kMaxFileBytes, &problem)) {
        // A folder, FIFO or device in its place, or a file far larger than preferences ever are: not ours to
        // read, so it goes aside like an unreadable file and preferences start empty.
        if (problem == AtomicFile::ReadProblem::NotRegular || problem == AtomicFile::ReadProblem::TooLarge) {
            MoveAside(store, error);
            return store;
        }
        // Other read failures say nothing about the contents, so the file stays where it is and
        // must not be replaced.
        store.saveBlocked = true;
        Log::Error(fmt::format("prefs: cannot read {}: {}; preferences will not be saved this run",
                               store.path.string(), error));
        return store;
    }
    // With exceptions off, a syntax error yields a discarded value, which is tested next.
    nlohmann::json parsed = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        MoveAside(store, "not JSON");
    } else if (!parsed.is_object()) {
        MoveAside(store, "not a JSON object");
    } else {
        store.values = std::move(parsed);
    }
    return store;
}

// The pointer leads into the store's own object, so use it before the next change or Reload. It is
// null when the key is absent.
const nlohmann::json* Find(const std::string& key) {
    const Store& store = Loaded();
    auto it = store.values.find(key);
    return it == store.values.end() ? nullptr : &*it;
}

void Put(const std::string& key, nlohmann::json value) {
    Store& store = Loaded();
    store.values[key] = std::move(value);
    // Raised even when the new value equals the old one.
    store.dirty = true;
}

}  // namespace

std::filesystem::path PlayerPrefs::FilePath() {
    return Paths::PersistentDataPath() / kFileName;
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return Find(key) != nullptr;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr || !value->is_number_integer()) return defaultValue;
    // The parser stores non-negative integers as unsigned and negative ones as signed, hence two
    // range checks. A stored 3000000000 gives the default instead of wrapping to a negative int.
    if (value->is_number_unsigned()) {
        const auto u = value->get<uint64_t>();
        return u <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u)
                                                                           : defaultValue;
    }
    const auto i = value->get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(i);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    const nlohmann::json* value = Find(key);
    // Integers do not count as floats: after SetInt("x", 3), GetFloat("x") gives the default. A
    // float 3 is written as 3.0 and so is still a float after loading.
    if (value == nullptr || !value->is_number_float()) return defaultValue;
    const double d = value->get<double>();
    // Tested before the cast, since converting a double beyond float's range is undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(d);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const nlohmann::json* value = Find(key);
    if (value == nullptr || !value->is_string()) return defaultValue;
    return value->get<std::string>();
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Put(key, value);
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        Log::Error(
            fmt::format("prefs: \"{}\" cannot hold the non-finite value {}; left unchanged", key, value));
        return;
    }
    // Widening to double is exact, so GetFloat returns the very same float.
    Put(key, static_cast<double>(value));
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    // The file is UTF-8 JSON; a string that is not UTF-8 would make the whole file unwritable.
    try {
        (void)nlohmann::json(value).dump();
    } catch (const nlohmann::json::exception& e) {
        Log::Error(fmt::format("prefs: \"{}\" was not set: the text is not UTF-8 ({})", key, e.what()));
        return;
    }
    Put(key, value);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& store = Loaded();
    // erase returns how many entries went, so deleting an absent key causes no write.
    if (store.values.erase(key) > 0) store.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    Store& store = Loaded();
    if (!store.values.empty()) store.dirty = true;
    store.values = nlohmann::json::object();
    std::error_code ec;
    // A file on disk makes the store dirty even when memory is already empty, so the next Save
    // rewrites it as an empty object or, if saving is blocked, reports failure.
    if (std::filesystem::exists(store.path, ec)) store.dirty = true;
}

bool PlayerPrefs::Save() {
    Store& store = Loaded();
    // Tested before saveBlocked, so a run that changed nothing succeeds even when the file was
    // unreadable.
    if (!store.dirty) return true;
    if (store.saveBlocked) {
        Log::Error(
            fmt::format("prefs: not saved; {} could not be read and is left untouched", store.path.string()));
        return false;
    }
    std::error_code ec;
    // The error is not looked at here; without the folder the write below fails and gets logged.
    std::filesystem::create_directories(store.path.parent_path(), ec);
    std::string error;
    if (!AtomicFile::Write(store.path, store.values.dump(2) + "\n", &error)) {
        Log::Error(fmt::format("prefs: cannot save {}: {}", store.path.string(), error));
        return false;
    }
    // Reached only after a good write. A failed one leaves `dirty` set, so the next Save tries
    // again.
    store.dirty = false;
    return true;
}

void PlayerPrefs::Reload() {
    // Takes the store without Loaded, so nothing is read yet; the next access works out the path
    // anew and reads the file.
    Store& store = TheStore();
    store.loaded = false;
    store.dirty = false;
    store.saveBlocked = false;
    store.values = nlohmann::json::object();
}

}  // namespace eng
