/*
 * Checks a key-value save store against real files, one folder per test. A set puts text with a
 * type prefix, such as "int:3", into an ordered table and then rewrites the whole file, a JSON
 * object with the parallel lists "keys" and "values"; a get parses the table's text again. Wake
 * fixes the file path and loads, so it has to come before the first set. A file that cannot be
 * read raises SaveFileError and is moved aside by the next write, while a batch holds writes back
 * until its outermost commit. The component does the same from its wake-up but logs the load
 * error.
 */
#include "shell/CustomSaveSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/StateDump.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Culture.h"
#include "engine/platform/Paths.h"
#include "HostileFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are, since tests compare exact bytes. A missing file gives
// an empty string just as an empty one does, so tests that care about the difference ask
// fs::exists.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Each test gets its own data folder, the default culture and a copy of every log line.
class SaveStoreTest : public ::testing::Test {
protected:
    // The folder has to be set before any store wakes, because Wake builds its file path from it.
    // The culture is fixed as well, since the text of floats depends on it.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            // Names of parameterised tests contain '/', which would otherwise split the name into
            // nested folders.
            if (c == '/') c = '_';
        }
        folder_ = fs::path(SKIMMER_TEST_TMP) / "CustomSaveSystemTest" / name;
        // Files left by an earlier run, above all a .bad file, would upset the checks on which
        // files exist.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        eng::Paths::SetPersistentDataPath(folder_);
        eng::Culture::SetCurrent(eng::Culture::Default());
        eng::Log::SetQuiet(true);
        listener_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view line) {
            // The line is copied because a string_view need not outlive the call that passes it.
            log_.push_back({level, std::string(line)});
        });
    }
    void TearDown() override {
        // The listener holds a pointer to this fixture, so it has to go before the fixture does.
        eng::Log::RemoveListener(listener_);
        eng::Log::SetQuiet(false);
        // The hook is shared by all stores and may refer to a local of the finished test, so it
        // must not stay for the next one.
        eng::AtomicFile::SetBeforeRenameHook({});
        eng::Culture::ResetToEnvironment();
    }

    fs::path SaveFile() const { return folder_ / "saveData99.json"; }
    std::string FileText() const { return ReadBytes(SaveFile()); }

    // A store as the scene creates it: woken, with the load done.
    SaveStore Woken() {
        SaveStore store;
        // A load error passes straight through to the caller, so tests with unreadable files call
        // Wake themselves and keep the store.
        store.Wake();
        return store;
    }

    // The file read back by a standard JSON reader, as key -> value.
    std::map<std::string, std::string> FileAsMapping() const {
        nlohmann::json document = nlohmann::json::parse(FileText());
        std::map<std::string, std::string> mapping;
        // Pairs the lists by index. The map sorts its keys, so tests about order compare
        // FileText() instead.
        for (size_t i = 0; i < document["keys"].size(); ++i) {
            mapping[document["keys"][i]] = document["values"][i];
        }
        return mapping;
    }

    struct Line {
        eng::LogLevel level;
        std::string text;
    };
    fs::path folder_;
    std::vector<Line> log_;
    int listener_ = 0;
};

TEST_F(SaveStoreTest, FirstStartFindsNoFileAndWritesTheCompactFormat) {
    SaveStore store = Woken();
    // The name brings its own leading slash, so the path is a plain joining of the two strings.
    EXPECT_EQ(store.filePath, folder_.string() + "/saveData99.json");
    EXPECT_EQ(SaveStore::saveDataName, "/saveData99.json");
    EXPECT_TRUE(store.data.Empty());
    // Loading without a file is a normal first start: it neither creates the file nor logs
    // anything.
    EXPECT_FALSE(fs::exists(SaveFile()));
    EXPECT_TRUE(log_.empty());

    store.SetInt("currentLevel", 3);
    EXPECT_EQ(FileText(), R"({"keys":["currentLevel"],"values":["int:3"]})");

    // Clearing writes at once, unlike DeleteKey, and leaves two empty lists rather than no file.
    store.DeleteAllKeys();
    EXPECT_EQ(FileText(), R"({"keys":[],"values":[]})");
    EXPECT_FALSE(store.HasKey("currentLevel"));
}

TEST_F(SaveStoreTest, FileTextIsByteExact) {
    SaveStore store = Woken();
    store.SetString("upgradeKeyKBM", "<Keyboard>/e");
    store.SetString("quote\"back\\slash", "line\nbreak\ttab\x01\x1f\x7f");
    store.SetString("umlaut", "Gr\u00fc\u00dfe \u65e5\u672c \U0001F600");
    // Four bytes: 'a', 0xff, 'b' and 0xc3. The literal is split because "\xffb" would read the b
    // as another hex digit. Neither 0xff nor a 0xc3 with nothing after it is valid UTF-8, so each
    // becomes the replacement character EF BF BD in the file.
    store.SetString("broken", std::string("a\xff"
                                          "b\xc3",
                                          4));
    // The text is the short decimal that reads back as the same float, not the longer exact value
    // the float holds.
    store.SetFloat("xPosition", -513.7f);
    store.SetString("empty", "");
    const std::string expected =
        "{\"keys\":[\"upgradeKeyKBM\",\"quote\\\"back\\\\slash\",\"umlaut\",\"broken\",\"xPosition\","
        "\"empty\"],"
        "\"values\":[\"string:<Keyboard>/e\",\"string:line\\nbreak\\ttab\\u0001\\u001f\x7f\","
        "\"string:Gr\u00fc\u00dfe \u65e5\u672c \U0001F600\",\"string:a\xEF\xBF\xBD"
        "b\xEF\xBF\xBD\","
        "\"float:-513.7\",\"string:\"]}";
    EXPECT_EQ(FileText(), expected);

    // Standard readers take it back.
    std::map<std::string, std::string> mapping = FileAsMapping();
    // "broken" is left out here, because its replaced bytes cannot be turned back into the
    // original ones.
    EXPECT_EQ(mapping["upgradeKeyKBM"], "string:<Keyboard>/e");
    EXPECT_EQ(mapping["quote\"back\\slash"], "string:line\nbreak\ttab\x01\x1f\x7f");
    EXPECT_EQ(mapping["umlaut"], "string:Gr\u00fc\u00dfe \u65e5\u672c \U0001F600");

    // The fast writer and the plain wrapper agree.
    SerializationWrapper wrapper;
    for (const SaveTable::Entry& entry : store.data.Entries()) {
        wrapper.keys.push_back(entry.key);
        wrapper.values.push_back(entry.value);
    }
    // Two pieces of code produce this format, so a change to the escaping or layout of one has to
    // be made in the other too.
    EXPECT_EQ(wrapper.ToJson(), FileText());
}

TEST_F(SaveStoreTest, TableKeepsInsertionOrder) {
    SaveStore store = Woken();
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetInt("c", 3);
    store.SetString("b", "two");  // replacing keeps the place, even with another type
    EXPECT_EQ(FileText(), R"({"keys":["a","b","c"],"values":["int:1","string:two","int:3"]})");

    // The deletion alone does not reach the file; the set on the next line writes both changes.
    store.DeleteKey("a");
    store.SetInt("a", 4);  // a key deleted and written again goes to the end
    EXPECT_EQ(FileText(), R"({"keys":["b","c","a"],"values":["string:two","int:3","int:4"]})");
}

TEST_F(SaveStoreTest, TypedGettersReturnDefaultsOnMismatch) {
    SaveStore store = Woken();
    store.SetString("name", "");
    store.SetInt("level", 7);
    store.SetFloat("volume", 0.75f);

    // An empty string is stored as its bare prefix, which is what tells it apart from a missing
    // key. Find gives null for a missing key, hence the check before the dereference.
    EXPECT_EQ(store.data.Find("name") ? *store.data.Find("name") : "", "string:");
    EXPECT_EQ(store.GetString("name", "default"), "");  // empty, not the default

    struct Case {
        const char* key;
        std::string asString;
        int asInt;
        float asFloat;
    };
    // A getter answers only for its own prefix: the int 7 is not widened for GetFloat, nor is any
    // number turned into text for GetString. The -1 and "fallback" entries are the defaults passed
    // in below.
    const Case cases[] = {
        {"name", "", -1, -1.0f},
        {"level", "fallback", 7, -1.0f},
        {"volume", "fallback", -1, 0.75f},
        {"missing", "fallback", -1, -1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.GetString(c.key, "fallback"), c.asString) << c.key;
        EXPECT_EQ(store.GetInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.asFloat) << c.key;
    }
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_TRUE(store.HasKey("name"));
    EXPECT_TRUE(store.HasKey("volume"));
    EXPECT_FALSE(store.HasKey("Volume"));  // keys are case-sensitive
}

TEST_F(SaveStoreTest, DeleteKeyDoesNotWriteSoARestartBringsItBack) {
    {
        // The block ends the first store before the second one wakes, which also shows that a
        // store going away does not write its pending deletion.
        SaveStore store = Woken();
        store.SetInt("SelectedLevel", 4);
        store.SetInt("other", 1);
        const std::string before = FileText();
        store.DeleteKey("SelectedLevel");
        // Deleting a key that is not there is allowed and changes nothing.
        store.DeleteKey("never there");
        EXPECT_FALSE(store.HasKey("SelectedLevel"));
        EXPECT_EQ(FileText(), before);
    }
    SaveStore restarted = Woken();
    EXPECT_EQ(restarted.GetInt("SelectedLevel"), 4);
}

TEST_F(SaveStoreTest, DuplicateKeysLoadTheLastValueAndAreWrittenOnce) {
    const std::string text = R"({"keys":["a","b","a"],"values":["int:1","int:2","int:3"]})";
    WriteBytes(SaveFile(), text);
    SaveStore store = Woken();
    // The third pair overwrites the first in place: "a" keeps its position ahead of "b" but now
    // holds 3, which leaves two entries.
    EXPECT_EQ(store.GetInt("a"), 3);
    EXPECT_EQ(store.data.Size(), 2u);
    EXPECT_EQ(FileText(), text);  // loading leaves the file alone
    store.SetInt("c", 4);
    EXPECT_EQ(FileText(), R"({"keys":["a","b","c"],"values":["int:3","int:2","int:4"]})");
}

TEST_F(SaveStoreTest, NumberTextInStoredValues) {
    struct Case {
        const char* value;
        int asInt;
        float asFloat;
    };
    // Integers allow white space around them and a sign, but no decimal point, no grouping and
    // nothing beyond 32 bits: 2147483648 is one more than the largest int. Floats also take
    // exponents and, in the default culture, grouping commas, so "1,234.5" reads as 1234.5. 1E+39
    // is above the float range of about 3.4E+38 and falls back to the default.
    const Case cases[] = {
        {"int: 3 ", 3, -1.0f},
        {"int:\t-12\n", -12, -1.0f},
        {"int:3.0", -1, -1.0f},
        {"int:3.5", -1, -1.0f},
        {"int:1,000", -1, -1.0f},
        {"int:2147483648", -1, -1.0f},
        {"int:", -1, -1.0f},
        {"int:x", -1, -1.0f},
        {"float:1E-05", -1, 1e-5f},
        {"float: 0.5 ", -1, 0.5f},
        {"float:1,234.5", -1, 1234.5f},
        {"float:1E-50", -1, 0.0f},  // underflow reads as zero, not the default
        {"float:abc", -1, -1.0f},
        {"float:", -1, -1.0f},
        // Values that are not finite never reach the game.
        {"float:NaN", -1, -1.0f},
        {"float:Infinity", -1, -1.0f},
        {"float:-Infinity", -1, -1.0f},
        {"float:1E+39", -1, -1.0f},
    };
    SaveStore store = Woken();
    for (const Case& c : cases) {
        // Writes the raw text straight into the table, past the setters, so no prefix is added and
        // no file is written.
        store.data.Set("k", c.value);
        EXPECT_EQ(store.GetInt("k", -1), c.asInt) << c.value;
        EXPECT_EQ(store.GetFloat("k", -1.0f), c.asFloat) << c.value;
    }
}

TEST_F(SaveStoreTest, FloatTextFollowsTheCulture) {
    ASSERT_TRUE(eng::Culture::SetCurrent("de-DE"));
    SaveStore store = Woken();
    // German text uses a decimal comma, so the file holds "0,75". The culture is applied when the
    // text is made and again when it is parsed, not when the file is loaded.
    store.SetFloat("MusicVolume", 0.75f);
    store.SetInt("coins", -5);
    EXPECT_EQ(FileText(), R"({"keys":["MusicVolume","coins"],"values":["float:0,75","int:-5"]})");
    EXPECT_EQ(store.GetFloat("MusicVolume"), 0.75f);

    // The same text under a culture that groups with a comma reads as 75.
    ASSERT_TRUE(eng::Culture::SetCurrent("en-US"));
    SaveStore other = Woken();
    EXPECT_EQ(other.GetFloat("MusicVolume"), 75.0f);
    EXPECT_EQ(other.GetInt("coins"), -5);

    ASSERT_TRUE(eng::Culture::SetCurrent("sv-SE"));
    store.SetFloat("x", -1.5f);
    // Swedish uses the minus sign U+2212 instead of the ASCII hyphen, and the getter has to accept
    // it for negative values to survive.
    EXPECT_EQ(*store.data.Find("x"), "float:\u22121,5");
    EXPECT_EQ(store.GetFloat("x"), -1.5f);
}

TEST_F(SaveStoreTest, TestDeleteAllKeysEmptiesTheFileButNotALiveStore) {
    SaveStore live = Woken();
    live.SetInt("xPosition", 1);
    live.SetString("CollectedAnimals", "1,2,");

    // This static call goes to the file alone; stores already awake are not told and keep their
    // tables.
    SaveStore::TestDeleteAllKeys();
    EXPECT_EQ(FileText(), R"({"keys":[],"values":[]})");
    EXPECT_EQ(live.GetInt("xPosition"), 1);
    EXPECT_TRUE(Woken().data.Empty());  // a reloaded scene sees no save

    // The live store's next write puts every key back.
    live.SetInt("MusicVolume", 1);
    // Each write carries the whole table and not just the changed key, so the two older entries
    // return along with the new one.
    EXPECT_EQ(FileAsMapping(),
              (std::map<std::string, std::string>{
                  {"xPosition", "int:1"}, {"CollectedAnimals", "string:1,2,"}, {"MusicVolume", "int:1"}}));
}

TEST_F(SaveStoreTest, AcceptedVariantsOfTheFileLoad) {
    struct Case {
        const char* name;
        std::string text;
        std::map<std::string, std::string> table;
    };
    // The lists are matched by index, so surplus values are dropped, while surplus keys are an
    // error in the malformed cases further down. Unknown members are skipped whatever they
    // contain; with 100000 nested lists, a reader that called itself once per level could run out
    // of stack.
    const std::vector<Case> cases = {
        {"more values than keys", R"({"keys":["a"],"values":["int:1","int:2"]})", {{"a", "int:1"}}},
        {"other members", R"({"version":2,"keys":["a"],"extra":[1],"values":["int:1"]})", {{"a", "int:1"}}},
        {"values first, spaced out",
         "{ \"values\" : [\"int:1\"] ,\n \"keys\" : [\"a\"] }\n",
         {{"a", "int:1"}}},
        {"escapes",
         R"({"keys":["\u0041\/b"],"values":["string:\u00fc\ud83d\ude00\n"]})",
         {{"A/b", "string:\u00fc\U0001F600\n"}}},
        {"byte-order mark", "\xEF\xBB\xBF{\"keys\":[\"a\"],\"values\":[\"int:1\"]}", {{"a", "int:1"}}},
        {"no members", "{}", {}},
        {"deeply nested other member",
         R"({"keys":["a"],"values":["int:1"],"x":)" + std::string(100000, '[') + std::string(100000, ']') +
             "}",
         {{"a", "int:1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(SaveFile(), c.text);
        SaveStore store;
        // An entry from before the load shows that a good file replaces the table instead of being
        // merged into it. Even "{}" has to remove it.
        store.data.Set("before", "int:0");
        store.Wake();
        std::map<std::string, std::string> table;
        for (const SaveTable::Entry& entry : store.data.Entries()) table[entry.key] = entry.value;
        EXPECT_EQ(table, c.table);
        EXPECT_EQ(FileText(), c.text);  // the bytes of a good file do not change
        // This write would move the file aside if the load had wrongly marked it as unreadable.
        store.SetInt("z", 9);
        EXPECT_FALSE(fs::exists(folder_ / "saveData99.json.bad"));
    }
}

TEST_F(SaveStoreTest, EmptyFileIsNoSaveAndNoError) {
    // Zero bytes count as no save, whereas a file with only white space is malformed and kept.
    WriteBytes(SaveFile(), "");
    SaveStore store = Woken();
    EXPECT_TRUE(store.data.Empty());
    EXPECT_TRUE(log_.empty());
    store.SetInt("a", 1);
    EXPECT_FALSE(fs::exists(folder_ / "saveData99.json.bad"));
}

// A file the store cannot read raises out of the wake-up, leaves the table empty and the file as it was; the
// next write first keeps the file as saveData99.json.bad, so no progress is lost.
TEST_F(SaveStoreTest, MalformedFilesAreKeptAsideAndTheStoreStaysUsable) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The cases cover broken JSON, sound JSON of the wrong shape and bytes that are not UTF-8. One
    // wrong element refuses the whole file, so a half-readable save is not loaded in part.
    const std::vector<Case> cases = {
        {"not JSON", "this is not a save"},
        {"cut short by a crash", R"({"keys":["currentLevel","xPosition"],"values":["int:3","flo)"},
        {"white space only", " \n"},
        {"fewer values than keys", R"({"keys":["a","b"],"values":["int:1"]})"},
        {"non-string key", R"({"keys":["a",1],"values":["int:1","int:2"]})"},
        {"null value", R"({"keys":["a"],"values":[null]})"},
        {"keys not a list", R"({"keys":"a","values":["int:1"]})"},
        {"a list, not an object", R"([{"keys":[],"values":[]}])"},
        {"invalid UTF-8", "{\"keys\":[\"a\xff\"],\"values\":[\"int:1\"]}"},
        {"trailing garbage", R"({"keys":[],"values":[]}x)"},
        {"deeply nested", std::string(200000, '[')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(SaveFile(), c.text);
        // Without this the copy kept in the previous round could pass for this round's.
        fs::remove(folder_ / "saveData99.json.bad");
        log_.clear();

        SaveStore store;
        EXPECT_THROW(store.Wake(), SaveFileError);
        // The path is set before the load can fail, so the later write still knows where to go.
        EXPECT_EQ(store.filePath, SaveFile().string());
        EXPECT_TRUE(store.data.Empty());
        EXPECT_EQ(FileText(), c.text);

        store.SetInt("hasLaunchedGame", 1);
        EXPECT_EQ(store.GetInt("hasLaunchedGame"), 1);
        EXPECT_EQ(FileText(), R"({"keys":["hasLaunchedGame"],"values":["int:1"]})");
        EXPECT_EQ(ReadBytes(folder_ / "saveData99.json.bad"), c.text);
        // The single line is the warning from the write that moved the file. The failed wake-up
        // reports through its exception and logs nothing itself.
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_EQ(log_[0].level, eng::LogLevel::Warning);
        EXPECT_NE(log_[0].text.find((folder_ / "saveData99.json.bad").string()), std::string::npos);

        // Kept once: later writes go on normally.
        store.SetInt("hasLaunchedGame", 2);
        // The first write cleared the mark. If it had stayed, this second write would have moved
        // the good new save over the kept file.
        EXPECT_EQ(ReadBytes(folder_ / "saveData99.json.bad"), c.text);
        EXPECT_EQ(log_.size(), 1u);
    }
}

// A folder, FIFO, link to a device or oversized file where the save belongs is not read (the wake-up says
// what it is), and the first write moves it aside to saveData99.json.bad untouched.
TEST_F(SaveStoreTest, WhatIsNotARegularFileOfAllowedSizeIsRefusedAndKeptAside) {
    const fs::path bad = folder_ / "saveData99.json.bad";
    for (const hostile_files::Case& c : hostile_files::Cases()) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(bad, ec);
        // The size limit is passed in so that the oversized case follows kMaxFileBytes if that
        // changes.
        hostile_files::Make(c, SaveFile(), SaveStore::kMaxFileBytes);
        SaveStore store;
        try {
            store.Wake();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "the wake-up should have refused it";
        } catch (const SaveFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
        EXPECT_TRUE(store.data.Empty());
        // Refusing must leave the thing in place unchanged; it is the first write that moves it.
        EXPECT_TRUE(hostile_files::IsStill(c, SaveFile(), SaveStore::kMaxFileBytes));

        store.SetInt("hasLaunchedGame", 1);
        EXPECT_EQ(FileText(), R"({"keys":["hasLaunchedGame"],"values":["int:1"]})");
        // The same object has to be found under the new name, which a copy of its contents would
        // not achieve for a folder or a FIFO.
        EXPECT_TRUE(hostile_files::IsStill(c, bad, SaveStore::kMaxFileBytes));
        fs::remove(SaveFile());
    }
}

TEST_F(SaveStoreTest, KeptFileReplacesAnOlderOne) {
    WriteBytes(folder_ / "saveData99.json.bad", "an older broken file");
    WriteBytes(SaveFile(), "{broken");
    SaveStore store;
    EXPECT_THROW(store.Wake(), SaveFileError);
    // Only one kept file exists at a time, so the most recent unreadable save wins over the older
    // one.
    store.SetInt("a", 1);
    EXPECT_EQ(ReadBytes(folder_ / "saveData99.json.bad"), "{broken");
}

TEST_F(SaveStoreTest, FileReplacedByAGoodOneSinceTheLoadIsNotKept) {
    WriteBytes(SaveFile(), "{broken");
    SaveStore store;
    EXPECT_THROW(store.Wake(), SaveFileError);
    // The broken file is now overwritten by a valid empty save, although the store still remembers
    // a failed load. Its next write has to look at the file again before keeping it; otherwise it
    // would set aside a good save.
    SaveStore::TestDeleteAllKeys();
    store.SetInt("a", 1);
    EXPECT_FALSE(fs::exists(folder_ / "saveData99.json.bad"));
    EXPECT_EQ(FileText(), R"({"keys":["a"],"values":["int:1"]})");
}

TEST_F(SaveStoreTest, UnreadableFileIsNotReplacedWhenItCannotBeKept) {
    WriteBytes(SaveFile(), "{broken");
    // A folder with something in it cannot be replaced by a rename, so keeping the broken file
    // must fail.
    fs::create_directories(folder_ / "saveData99.json.bad" / "blocked");
    SaveStore store;
    EXPECT_THROW(store.Wake(), SaveFileError);
    // When the old file cannot be kept, the write is given up rather than destroying the only
    // copy. The table has already taken the value, so the game can go on in memory.
    EXPECT_THROW(store.SetInt("a", 1), SaveFileError);
    EXPECT_EQ(FileText(), "{broken");
    EXPECT_EQ(store.GetInt("a"), 1);
}

TEST_F(SaveStoreTest, FailedWriteRaisesAndTheTableKeepsTheNewValue) {
    SaveStore store = Woken();
    // The store loaded without trouble, so it has no mark that would make it move this folder
    // aside; the write itself has to fail.
    fs::create_directories(SaveFile() / "blocked");  // a folder where the file should be
    try {
        store.SetInt("currentLevel", 5);
        FAIL() << "the write should have failed";
    } catch (const SaveFileError& error) {
        // The message must name the file, so that a logged error says which one could not be
        // written.
        EXPECT_NE(std::string(error.what()).find("saveData99.json"), std::string::npos) << error.what();
    }
    EXPECT_EQ(store.GetInt("currentLevel"), 5);

    // Without Wake the write is refused with the same error type as a failed one.
    SaveStore notWoken;
    EXPECT_THROW(notWoken.SetInt("a", 1), SaveFileError);
}

TEST_F(SaveStoreTest, LoadReplacesTheTableOnlyWhenTheFileReads) {
    SaveStore store = Woken();
    // Set on the table writes no file, so the load on the next line still finds none and has to
    // leave the entry alone.
    store.data.Set("memory", "int:1");
    store.Load();  // no file yet
    EXPECT_TRUE(store.HasKey("memory"));

    WriteBytes(SaveFile(), R"({"keys":["a","b"],"values":["int:1"]})");
    // The second key has no value. A failed load must not clear or half fill the table, so the
    // file has to be read completely before anything is replaced.
    EXPECT_THROW(store.Load(), SaveFileError);
    EXPECT_TRUE(store.HasKey("memory"));

    WriteBytes(SaveFile(), R"({"keys":["disk"],"values":["int:2"]})");
    store.Load();
    EXPECT_FALSE(store.HasKey("memory"));
    EXPECT_EQ(store.GetInt("disk"), 2);
    store.SetInt("x", 1);
    EXPECT_FALSE(fs::exists(folder_ / "saveData99.json.bad"));  // the later good load cleared the mark
}

// A kill at any write of a full save leaves the file of the write before it, which the next start reads.
TEST_F(SaveStoreTest, WriteKilledBeforeTheRenameLeavesThePreviousFile) {
    const std::vector<std::string> keys = {"currentLevel", "CollectedWasteLvl1", "CollectedOilGridCells",
                                           "xPosition",    "speedLevel",         "MusicVolume"};
    // Each round stops a different write, from the first key to the last, and starts again without
    // a file.
    for (size_t killAt = 0; killAt < keys.size(); ++killAt) {
        SCOPED_TRACE(keys[killAt]);
        fs::remove(SaveFile());
        SaveStore store = Woken();
        // Written before any kill, so that even the round with killAt 0 has a previous file to
        // fall back on.
        store.SetInt("hasLaunchedGame", 1);
        std::string lastGood = FileText();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i == killAt) {
                // Returning false ends the write after the new content is prepared but before it
                // is renamed over the save, as a kill at that moment would.
                eng::AtomicFile::SetBeforeRenameHook([](const fs::path&, const fs::path&) { return false; });
                EXPECT_THROW(store.SetString(keys[i], "value " + std::to_string(i)), SaveFileError);
                eng::AtomicFile::SetBeforeRenameHook({});
                break;
            }
            store.SetString(keys[i], "value " + std::to_string(i));
            lastGood = FileText();
        }
        EXPECT_EQ(FileText(), lastGood);

        SaveStore restarted = Woken();
        EXPECT_EQ(restarted.GetInt("hasLaunchedGame"), 1);
        // The entries are hasLaunchedGame plus the keys before the killed one: with killAt 2 those
        // are two keys, three entries in all.
        EXPECT_EQ(restarted.data.Size(), killAt + 1);
        EXPECT_FALSE(restarted.HasKey(keys[killAt]));
        EXPECT_FALSE(fs::exists(folder_ / "saveData99.json.bad"));
    }
}

// Sets in a batch change the table at once and reach the file together in one write; nested batches write
// once, at the outermost end; a batch with nothing set writes nothing; one left by an error puts the table
// back and writes nothing.
TEST_F(SaveStoreTest, BatchesWriteOnceAtTheirEnd) {
    SaveStore store = Woken();
    store.SetInt("kept", 1);
    int writes = 0;
    // Counts the writes that get as far as the rename; returning true lets them finish. "kept" was
    // saved earlier and is not counted.
    eng::AtomicFile::SetBeforeRenameHook([&](const fs::path&, const fs::path&) {
        ++writes;
        return true;
    });
    const std::string before = FileText();
    {
        SaveStore::Batch outer(store);
        EXPECT_TRUE(store.InBatch());
        store.DeleteKey("kept");
        store.SetInt("a", 1);
        {
            SaveStore::Batch inner(store);
            store.SetString("b", "x");
            store.SetFloat("c", 0.5f);
            // An inner commit only hands its changes to the outer batch, as the count of 0 below
            // shows.
            inner.Commit();
        }
        EXPECT_EQ(store.GetString("b"), "x");  // reads see the sets at once
        store.DeleteAllKeys();
        store.SetInt("d", 4);
        // Even an explicit Save waits for the outermost commit, as does the clearing two lines
        // above.
        store.Save();
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(FileText(), before);
        outer.Commit();
    }
    EXPECT_FALSE(store.InBatch());
    EXPECT_EQ(writes, 1);
    // Only "d" is left: the clearing removed "kept", "a", "b" and "c", and the file goes straight
    // from the old state to this one.
    EXPECT_EQ(FileText(), R"({"keys":["d"],"values":["int:4"]})");

    // Nothing set: nothing written, deletions stay in memory as outside a batch.
    {
        SaveStore::Batch batch(store);
        store.DeleteKey("d");
        batch.Commit();
    }
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(store.HasKey("d"));
    // Puts the entry back in memory without a write, so the table matches the file again for the
    // next steps.
    store.data.Set("d", "int:4");

    // An error inside: the table goes back, the file is untouched, later sets write at once again.
    try {
        SaveStore::Batch batch(store);
        store.SetInt("d", 5);
        store.SetInt("e", 6);
        {
            SaveStore::Batch inner(store);
            store.SetInt("f", 7);
            // Leaves both batches without a commit. The inner one unwinds first, then the outer
            // one, and the table ends as it was when the outer one began.
            throw std::runtime_error("a step failed");
        }
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(store.GetInt("d"), 4);
    EXPECT_FALSE(store.HasKey("e"));
    EXPECT_FALSE(store.HasKey("f"));
    // Shows that the abandoned batches no longer hold writes back: this set reaches the file at
    // once as the second write.
    store.SetInt("g", 8);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(FileAsMapping(), (std::map<std::string, std::string>{{"d", "int:4"}, {"g", "int:8"}}));

    // Deletions and a cleared table come back too.
    try {
        SaveStore::Batch batch(store);
        store.DeleteKey("d");
        store.SetInt("g", 9);
        // The restore has to bring back whole entries, not just undo sets: "d" was deleted, "g"
        // changed from 8 to 9, and then everything was cleared.
        store.DeleteAllKeys();
        store.SetString("h", "x");
        throw std::runtime_error("a step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(store.data.Size(), 2u);
    EXPECT_EQ(store.GetInt("d"), 4);
    EXPECT_EQ(store.GetInt("g"), 8);
    EXPECT_FALSE(store.HasKey("h"));
}

TEST_F(SaveStoreTest, ABatchWhoseWriteFailsRaisesAndKeepsItsValues) {
    SaveStore store = Woken();
    fs::create_directories(SaveFile() / "blocked");
    SaveStore::Batch batch(store);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    // A failed commit still ends the batch and keeps its values, as a failed single set does. Only
    // a batch left without a commit puts the table back.
    EXPECT_THROW(batch.Commit(), SaveFileError);
    EXPECT_FALSE(store.InBatch());
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(store.GetInt("b"), 2);
}

// The component loads when it wakes, inside the object's creation; a file it cannot read is logged as an
// error and the game goes on with an empty table.
class CustomSaveSystemComponentTest : public SaveStoreTest {
protected:
    void TearDown() override {
        // Removes the test's objects first, while the data folder and the log listener are still
        // in place.
        eng::PlayerLoop::ResetForTests();
        SaveStoreTest::TearDown();
    }
};

TEST_F(CustomSaveSystemComponentTest, WakesWithTheFileAndDumpsItsTable) {
    // The file has to exist before AddComponent, because the component loads during that call.
    WriteBytes(SaveFile(), R"({"keys":["xPosition","currentLevel"],"values":["float:1.5","int:3"]})");
    eng::GameObject* object = eng::GameObject::Create("SaveManager");
    auto* store = object->AddComponent<CustomSaveSystem>();
    EXPECT_EQ(store->filePath, SaveFile().string());
    EXPECT_EQ(store->GetInt("currentLevel"), 3);
    EXPECT_EQ(store->GetFloat("xPosition"), 1.5f);

    nlohmann::ordered_json fields = eng::DumpFields(*store);
    EXPECT_EQ(fields["filePath"], SaveFile().string());
    EXPECT_EQ(fields["data"]["currentLevel"], "int:3");
    // The dump follows the table's order, not the alphabet, which would put currentLevel first.
    // That is why the test uses ordered_json; the plain json type sorts its keys.
    EXPECT_EQ(fields["data"].begin().key(), "xPosition");
}

TEST_F(CustomSaveSystemComponentTest, UnreadableFileIsLoggedFromAwakeAndTheStoreWorks) {
    WriteBytes(SaveFile(), R"({"keys":["currentLevel"],"values":[)");
    eng::GameObject* object = eng::GameObject::Create("SaveManager");
    // The load error must not escape from here, or creating the object would fail and the game
    // could not go on.
    auto* store = object->AddComponent<CustomSaveSystem>();
    bool logged = false;
    // Other lines may be logged while the object is created, so the error is searched for rather
    // than expected at a fixed place.
    for (const Line& line : log_) {
        logged = logged || (line.level == eng::LogLevel::Error &&
                            line.text.find("not valid JSON") != std::string::npos);
    }
    EXPECT_TRUE(logged);
    EXPECT_TRUE(store->data.Empty());
    store->SetInt("hasLaunchedGame", 1);
    // The component keeps the broken file aside on its first write, just as a bare store does.
    EXPECT_EQ(ReadBytes(folder_ / "saveData99.json.bad"), R"({"keys":["currentLevel"],"values":[)");
}

}  // namespace
