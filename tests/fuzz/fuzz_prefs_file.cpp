// The bytes of a preferences database file: any file opens as a store (or is reported and
// left byte for byte as it was), and reads and writes on it never break.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/prefs/player_prefs.h"
#include "tests/fuzz/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchDir dir("fuzz-prefs");
    const fs::path file = dir.path() / "prefs.sqlite";
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    {
        auto store = platform::prefs::MakeSqliteStore(file.string());
        // A file the store cannot use at all leaves it in memory for the session.
        const platform::prefs::WriteResult first = store->SetString("fuzz.written", "v");
        const bool unusable = !first.durable && first.reason.find("for this session only") != std::string::npos;
        for (const char* key : {"playerData", "tulvoconsole.size", "SimpleStore", "fuzz.written"}) {
            (void)store->GetString(key);
            (void)store->GetInt(key);
            (void)store->HasKey(key);
        }
        store->SetInt("fuzz.n", 7);
        store->DeleteKey("playerData");
        // ...and never writes to it.
        if (unusable && ReadAll(file) != bytes) std::abort();
    }
    return 0;
}
