// The desktop host's answers file, and text crossing to and from Java: any bytes either parse or
// are refused with an error, and text conversion round-trips what it produced.
#include "engine/java/DesktopHost.h"
#include "engine/java/JavaStrings.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        engine::DesktopHostAnswers::parse(bytes, "fuzz");
    } catch (const std::runtime_error&) {
    }
    std::u16string wide;
    std::string narrow, again;
    engine::java::utf8ToUtf16(bytes, wide);
    engine::java::utf16ToUtf8(wide, narrow);
    engine::java::utf8ToUtf16(narrow, wide);
    engine::java::utf16ToUtf8(wide, again);
    if (again != narrow) __builtin_trap();  // repaired text must be stable
    return 0;
}
