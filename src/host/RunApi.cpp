#include "app/ShellAssembly.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "host/RunOptions.h"

#include <cstdio>

namespace quillmoor {

int runApi(const std::string& format, const std::string& outputFile) {
    // The reference is the output: the bindings' own info lines would only clutter the terminal.
    engine::log::setConsoleLevel(engine::LogLevel::Warning);
    try {
        const std::string text = shellApiReference(format == "luals" ? engine::ApiFormat::LuaLs : engine::ApiFormat::Markdown);
        if (outputFile.empty()) {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else {
            engine::files::writeAtomic(outputFile, text);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillmoor api: %s\n", e.what());
        return 1;
    }
}

}  // namespace quillmoor
