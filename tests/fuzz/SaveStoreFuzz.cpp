// The save store's reader on any bytes: it either raises SaveFileError or gives a table that the store writes
// and reads back unchanged, and whose values every typed getter reads without trouble.

#include "shell/CustomSaveSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Written(const SaveTable& table) {
    std::string text;
    table.WriteJson(text);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SaveTable table;
    try {
        table = SerializationWrapper::FromJson(text).ToDictionary();
    } catch (const SaveFileError&) {
        return 0;
    }
    // The first write may replace invalid UTF-8 (which can make two keys one); from then on a write and a
    // read give back the same file.
    const std::string first = Written(SerializationWrapper::FromJson(Written(table)).ToDictionary());
    const std::string second = Written(SerializationWrapper::FromJson(first).ToDictionary());
    if (first != second) std::abort();

    SaveStore store;
    store.data = table;
    for (const SaveTable::Entry& entry : table.Entries()) {
        (void)store.GetString(entry.key);
        (void)store.GetInt(entry.key, -7);
        (void)store.GetFloat(entry.key, -7.0f);
        if (!store.HasKey(entry.key)) std::abort();
    }
    return 0;
}
