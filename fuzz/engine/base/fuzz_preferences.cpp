// Arbitrary bytes as a preference file: parsing never crashes, and whatever parses survives a
// write and a second read unchanged.
#include "engine/base/Preferences.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto values = engine::Preferences::parse(text);
    if (!values) return 0;
    auto again = engine::Preferences::parse(engine::Preferences::serialize(*values));
    if (!again || *again != *values) std::abort();
    return 0;
}
