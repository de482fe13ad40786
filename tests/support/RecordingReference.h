#pragma once
// Bindings describe their members for the script reference only while this is alive (a game's
// run does not record them).
#include "engine/lua/ClassInfo.h"

namespace testsupport {

class RecordingReference {
public:
    RecordingReference() : before_(engine::detail::ClassRegistry::recordReference) {
        engine::detail::ClassRegistry::recordReference = true;
    }
    ~RecordingReference() { engine::detail::ClassRegistry::recordReference = before_; }
    RecordingReference(const RecordingReference&) = delete;
    RecordingReference& operator=(const RecordingReference&) = delete;

private:
    bool before_;
};

}  // namespace testsupport
