/*
 * A set puts typed text into the in-memory table, then Save turns the whole table into JSON in
 * `buffer_` and replaces the file. Loading runs the other way, from file text through
 * SerializationWrapper to a new table, which replaces `data` only when all of it was good. Wake
 * has to come first, since Save refuses to run without a path. A failed load sets
 * `fileUnreadable_`, which makes the next real write move the old file aside first. While a batch
 * is open, Save only marks work as pending, and an undo list holds what the touched keys had
 * before.
 */
#include "shell/CustomSaveSystem.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/Paths.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The prefix is the type tag inside each stored value: SetInt with 5 stores "int:5", and GetFloat
// or GetString on that key then gives the default. Saved files hold these tags, so after changing
// one the getters would no longer match values already on disk.
constexpr std::string_view kStringPrefix = "string:";
constexpr std::string_view kIntPrefix = "int:";
constexpr std::string_view kFloatPrefix = "float:";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is not one (overlong forms,
// surrogates and values past U+10FFFF included).
size_t ValidSequenceLength(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    // `text` must not be empty, as the lead byte is read without a bounds check; the later bytes
    // are checked by `continuation`.
    unsigned char lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        // E0 followed by less than A0 would encode a value below U+0800, which has a shorter form.
        if (lead == 0xE0 && byte(1) < 0xA0) return 0;
        // ED A0 80 would be U+D800, the first surrogate, so the byte after ED may go no higher
        // than 9F.
        if (lead == 0xED && byte(1) > 0x9F) return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0;
        // F4 8F BF BF is U+10FFFF, the last code point; a second byte of 90 would pass it.
        if (lead == 0xF4 && byte(1) > 0x8F) return 0;
        return 4;
    }
    return 0;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Whether Load would take this file text.
bool Readable(std::string_view text) {
    // These steps must stay in line with Load: it strips the mark, and takes an empty file as no
    // data, not as a bad file.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.empty()) return true;
    try {
        SerializationWrapper::FromJson(text).ToDictionary();
        return true;
    } catch (const SaveFileError&) {
        // The caller keeps the file aside; the reason was already raised when it failed to load.
        return false;
    }
}

// A missing member gives an empty list, while a wrong type raises; so {} loads as an empty table
// but {"keys":5} does not load.
std::vector<std::string> StringList(const nlohmann::json& document, const char* member) {
    std::vector<std::string> list;
    auto found = document.find(member);
    if (found == document.end()) return list;
    if (!found->is_array()) throw SaveFileError(fmt::format("save file member \"{}\" is not a list", member));
    list.reserve(found->size());
    for (size_t i = 0; i < found->size(); ++i) {
        const nlohmann::json& entry = (*found)[i];
        if (!entry.is_string()) {
            throw SaveFileError(fmt::format("save file member \"{}\" holds a {} at index {}, not a string",
                                            member, entry.type_name(), i));
        }
        list.push_back(entry.get<std::string>());
    }
    return list;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        // Copy runs of plain ASCII in one go; large values (the cell list) are almost all of it.
        size_t run = i;
        while (run < text.size()) {
            unsigned char c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size()) break;

        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t length = ValidSequenceLength(text.substr(i));
            // One bad byte is replaced at a time, then scanning resumes at the next: E0 80 41
            // becomes two U+FFFD and an A.
            if (length == 0) {
                out += kReplacementCharacter;
                ++i;
            } else {
                out.append(text.data() + i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += fmt::format("\\u{:04x}", c);
                break;
        }
        ++i;
    }
    out += '"';
}

// ---- SaveTable ----

bool SaveTable::Set(const std::string& key, std::string value, std::string* previous) {
    std::string valueJson;
    valueJson.reserve(value.size() + 2);
    // Must come before the moves below, which leave `value` without its text.
    AppendJsonString(valueJson, value);
    auto found = index_.find(key);
    if (found != index_.end()) {
        Entry& entry = entries_[found->second];
        if (previous) *previous = std::move(entry.value);
        entry.value = std::move(value);
        entry.valueJson = std::move(valueJson);
        return true;
    }
    Entry entry;
    entry.key = key;
    AppendJsonString(entry.keyJson, key);
    entry.value = std::move(value);
    entry.valueJson = std::move(valueJson);
    // The size before push_back is the new entry's position: the third key gets 2. Swapping the
    // two lines would make it 3.
    index_.emplace(key, entries_.size());
    entries_.push_back(std::move(entry));
    return false;
}

const std::string* SaveTable::Find(const std::string& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second].value;
}

bool SaveTable::Erase(const std::string& key, std::string* removed) {
    auto found = index_.find(key);
    if (found == index_.end()) return false;
    size_t position = found->second;
    if (removed) *removed = std::move(entries_[position].value);
    index_.erase(found);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    // Entries behind the gap moved down by one, so their stored positions must follow: erasing b
    // from a, b, c, d takes c from 2 to 1 and d from 3 to 2. The cost grows with the number of
    // entries behind the key.
    for (size_t i = position; i < entries_.size(); ++i) index_[entries_[i].key] = i;
    return true;
}

void SaveTable::Clear() {
    entries_.clear();
    index_.clear();
}

std::vector<SaveTable::Entry> SaveTable::TakeAll() {
    std::vector<Entry> taken = std::move(entries_);
    entries_.clear();
    index_.clear();
    return taken;
}

void SaveTable::WriteJson(std::string& out) const {
    // The fixed text takes 23 characters, and each entry at most two commas, one per list, so the
    // reserved size covers the whole output.
    size_t size = 24;
    for (const Entry& entry : entries_) size += entry.keyJson.size() + entry.valueJson.size() + 2;
    out.clear();
    out.reserve(size);
    out += "{\"keys\":[";
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) out += ',';
        out += entries_[i].keyJson;
    }
    out += "],\"values\":[";
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) out += ',';
        out += entries_[i].valueJson;
    }
    out += "]}";
}

// ---- SerializationWrapper ----

SerializationWrapper SerializationWrapper::FromJson(std::string_view text) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        // Library errors are turned into SaveFileError, the one type Load and Readable catch.
        // Empty text is an error here too, which is why both deal with it before calling.
        throw SaveFileError(fmt::format("save file is not valid JSON: {}", error.what()));
    }
    if (!document.is_object()) {
        throw SaveFileError(fmt::format("save file holds a JSON {}, not an object", document.type_name()));
    }
    SerializationWrapper wrapper;
    wrapper.keys = StringList(document, "keys");
    wrapper.values = StringList(document, "values");
    return wrapper;
}

std::string SerializationWrapper::ToJson() const {
    std::string out = "{\"keys\":[";
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) out += ',';
        AppendJsonString(out, keys[i]);
    }
    out += "],\"values\":[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        AppendJsonString(out, values[i]);
    }
    out += "]}";
    return out;
}

SaveTable SerializationWrapper::ToDictionary() const {
    SaveTable table;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i >= values.size()) {
            // Checked as the loop goes: 3 keys with 2 values throw at i = 2. The half-filled table
            // is local and is dropped.
            throw SaveFileError(
                fmt::format("save file lists {} keys but only {} values", keys.size(), values.size()));
        }
        table.Set(keys[i], values[i]);
    }
    return table;
}

// ---- SaveStore ----

const std::string SaveStore::saveDataName = "/saveData99.json";

std::string SaveStore::SavePath() {
    // saveDataName starts with a slash, so trailing ones are cut first: "/data/" gives
    // "/data/saveData99.json".
    std::string folder = eng::Paths::PersistentDataPath().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + saveDataName;
}

void SaveStore::Wake() {
    filePath = SavePath();
    Load();
}

void SaveStore::SetString(const std::string& key, const std::string& value) {
    std::string text;
    text.reserve(kStringPrefix.size() + value.size());
    text += kStringPrefix;
    text += value;
    Put(key, std::move(text));
}

void SaveStore::SetInt(const std::string& key, int value) {
    Put(key, std::string(kIntPrefix) + eng::NumberText::FormatInt(value));
}

void SaveStore::SetFloat(const std::string& key, float value) {
    Put(key, std::string(kFloatPrefix) + eng::NumberText::FormatFloat(value));
}

void SaveStore::Put(const std::string& key, std::string text) {
    // Only the first touch of a key in a batch is noted. If it held int:1 and the batch sets 2
    // then 3, the undo list keeps int:1, the value from before the batch.
    if (InBatch() && !NotedInBatch(key)) {
        std::string before;
        const bool existed = data.Set(key, std::move(text), &before);
        NoteBefore(key, existed ? std::optional<std::string>(std::move(before)) : std::nullopt);
    } else {
        data.Set(key, std::move(text));
    }
    Save();
}

void SaveStore::NoteBefore(const std::string& key, std::optional<std::string> value) {
    batchTouched_.insert(key);
    batchUndo_.emplace_back(key, std::move(value));
}

void SaveStore::UndoBatch() {
    for (auto it = batchUndo_.rbegin(); it != batchUndo_.rend(); ++it) {
        // A held value goes back in; an empty optional means the key was absent, so it is erased.
        if (it->second) {
            data.Set(it->first, std::move(*it->second));
        } else {
            data.Erase(it->first);
        }
    }
    batchUndo_.clear();
    batchTouched_.clear();
}

std::string SaveStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const std::string* value = data.Find(key);
    if (value == nullptr || !StartsWith(*value, kStringPrefix)) return defaultValue;
    return value->substr(kStringPrefix.size());
}

int SaveStore::GetInt(const std::string& key, int defaultValue) const {
    const std::string* value = data.Find(key);
    if (value == nullptr || !StartsWith(*value, kIntPrefix)) return defaultValue;
    std::optional<int32_t> number =
        eng::NumberText::ParseInt(std::string_view(*value).substr(kIntPrefix.size()));
    return number ? *number : defaultValue;
}

float SaveStore::GetFloat(const std::string& key, float defaultValue) const {
    const std::string* value = data.Find(key);
    if (value == nullptr || !StartsWith(*value, kFloatPrefix)) return defaultValue;
    std::optional<float> number =
        eng::NumberText::ParseFloat(std::string_view(*value).substr(kFloatPrefix.size()));
    // An edited file may say NaN or Infinity; those must never reach positions or volumes.
    if (!number || !std::isfinite(*number)) return defaultValue;
    return *number;
}

void SaveStore::DeleteKey(const std::string& key) {
    if (InBatch() && !NotedInBatch(key)) {
        std::string before;
        const bool existed = data.Erase(key, &before);
        NoteBefore(key, existed ? std::optional<std::string>(std::move(before)) : std::nullopt);
        // No Save here, so a batch that only deletes keys leaves `batchPending_` unset and its
        // Commit writes nothing.
        return;
    }
    data.Erase(key);
}

void SaveStore::DeleteAllKeys() {
    if (InBatch()) {
        // TakeAll empties the table and hands over the values, so they can be moved into the undo
        // list. Keys noted earlier keep their older value.
        for (SaveTable::Entry& entry : data.TakeAll()) {
            if (!NotedInBatch(entry.key)) NoteBefore(entry.key, std::move(entry.value));
        }
    } else {
        data.Clear();
    }
    Save();
}

void SaveStore::TestDeleteAllKeys() {
    const std::string path = SavePath();
    std::string error;
    if (!eng::AtomicFile::Write(path, SerializationWrapper{}.ToJson(), &error)) throw SaveFileError(error);
}

void SaveStore::Save() {
    // Tested before the batch check, so a store without a path fails at the set itself, not later
    // at Commit.
    if (filePath.empty()) throw SaveFileError("the save store has no file path yet (it has not woken)");
    if (InBatch()) {
        batchPending_ = true;
        return;
    }
    data.WriteJson(buffer_);
    // Must come before Write, which would replace the unreadable file. If the move fails, the
    // throw skips Write and the flag stays set, so the next Save tries again.
    if (fileUnreadable_) KeepUnreadableFile();
    Write();
}

void SaveStore::Write() {
    std::string error;
    if (!eng::AtomicFile::Write(filePath, buffer_, &error)) {
        throw SaveFileError(fmt::format("cannot write the save file: {}", error));
    }
}

// A file this store could not read may still hold a player's progress that a later build or a person can
// recover, so it is moved aside rather than overwritten.
void SaveStore::KeepUnreadableFile() {
    std::error_code ec;
    // symlink_status describes a link itself, not its target. A link is therefore not a regular
    // file here, so it skips the second look below and the rename moves the link.
    const std::filesystem::file_status status = std::filesystem::symlink_status(filePath, ec);
    if (ec || !std::filesystem::exists(status)) {
        fileUnreadable_ = false;
        return;
    }
    if (std::filesystem::is_regular_file(status)) {
        std::string bytes;
        if (eng::AtomicFile::Read(filePath, bytes, nullptr, kMaxFileBytes) && Readable(bytes)) {
            // Someone replaced it with a good file since (an emptied save, say); that one is not worth
            // keeping.
            fileUnreadable_ = false;
            return;
        }
    }
    const std::string keptPath = filePath + ".bad";
    std::filesystem::rename(filePath, keptPath, ec);
    if (ec) {
        throw SaveFileError(
            fmt::format("cannot keep the unreadable save file {} as {} ({}); it was not replaced", filePath,
                        keptPath, ec.message()));
    }
    fileUnreadable_ = false;
    eng::Log::Warning(
        fmt::format("the save file {} could not be read; it was kept as {} before a new one was written",
                    filePath, keptPath));
}

void SaveStore::Load() {
    std::error_code ec;
    // A dangling link counts as no file: the next write replaces the link itself.
    if (!std::filesystem::exists(filePath, ec)) {
        fileUnreadable_ = false;
        return;
    }
    std::string text;
    std::string error;
    if (!eng::AtomicFile::Read(filePath, text, &error, kMaxFileBytes)) {
        // Set before throwing, so that a game that carries on without the save still keeps the old
        // file at its next write.
        fileUnreadable_ = true;
        throw SaveFileError(fmt::format("cannot read the save file: {}", error));
    }
    if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
    if (text.empty()) {
        fileUnreadable_ = false;
        return;
    }
    try {
        // The right side is complete before the assignment, so a failure in either step leaves the
        // current table as it was.
        data = SerializationWrapper::FromJson(text).ToDictionary();
        fileUnreadable_ = false;
    } catch (const SaveFileError& failure) {
        fileUnreadable_ = true;
        throw SaveFileError(fmt::format("{} ({})", failure.what(), filePath));
    }
}

// ---- SaveStore::Batch ----

SaveStore::Batch::Batch(SaveStore& store) : store_(&store) {
    // Only the outermost batch starts afresh; an inner one must keep the undo notes and pending
    // mark already gathered.
    if (store.batchDepth_ == 0) {
        store.batchUndo_.clear();
        store.batchTouched_.clear();
        store.batchPending_ = false;
    }
    ++store.batchDepth_;
}

SaveStore::Batch::~Batch() {
    // Commit has already lowered the depth, so doing it again would close an outer batch too early
    // or drive the count below zero.
    if (done_) return;
    // Left by an error: the outermost batch takes the table back to where it began and writes nothing.
    if (--store_->batchDepth_ == 0) {
        store_->UndoBatch();
        store_->batchPending_ = false;
    }
}

void SaveStore::Batch::Commit() {
    if (done_) return;
    // Set before the save, so if that throws, the destructor neither undoes the new values nor
    // lowers the depth again.
    done_ = true;
    if (--store_->batchDepth_ > 0) return;
    store_->batchUndo_.clear();
    store_->batchTouched_.clear();
    if (!store_->batchPending_) return;
    store_->batchPending_ = false;
    // The depth is 0 by now, as it must be, or Save would only mark the work pending again.
    store_->Save();
}

// ---- CustomSaveSystem ----

void CustomSaveSystem::Awake() {
    Wake();
}

void CustomSaveSystem::Fields(eng::FieldVisitor& visitor) {
    visitor.Field("filePath", filePath);
    visitor.BeginObject("data");
    std::vector<std::pair<std::string, std::string>> changed;
    for (const SaveTable::Entry& entry : data.Entries()) {
        // The visitor gets a copy, so the table is not altered while its entries are walked; only
        // entries it changed are set afterwards, each with its JSON text renewed.
        std::string value = entry.value;
        visitor.Field(entry.key, value);
        if (value != entry.value) changed.emplace_back(entry.key, std::move(value));
    }
    visitor.EndObject();
    // A visitor that writes fields changes the table only, like any direct edit of it; the file follows with
    // the next set.
    for (auto& [key, value] : changed) data.Set(key, std::move(value));
}
