#pragma once
// The content version text "a.b.c.d" and the rule that compares two of them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmoor {

enum class VersionVerdict {
    ApplicationOutdated,  // the server needs a newer application package
    ContentUpdate,        // same application, newer content
    NoContentUpdate,
};

struct ContentVersion {
    int32_t a = 0, b = 0, c = 0, d = 0;

    // Four signed 32-bit decimal integers separated by "."; each may carry surrounding white space
    // (a final "\r" of a control-file line). Anything else gives nullopt.
    static std::optional<ContentVersion> parse(std::string_view text);

    // a × 1000000 + b × 10000 + c × 100 in 32-bit arithmetic that wraps around; the wrap is part
    // of the rule: 2148.0.0.0 composes to a negative value and counts as older than 1.0.0.0.
    int32_t composed() const;
};

VersionVerdict compareVersions(const ContentVersion& local, const ContentVersion& server);

}  // namespace quillmoor
