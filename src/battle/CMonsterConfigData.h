#pragma once
// A monster's configuration as the scripts fill it before CMonsterUnit::Init: every field starts
// at 0 or empty.
#include <cstdint>
#include <string>

namespace quillmoor {

struct CMonsterConfigData {
    int32_t mId = 0;
    std::string mBehaviourTreeName;
    float mAtkRange = 0;
    float mPatrolRange = 0;
    int32_t mIdleWeight1 = 0, mIdleWeight2 = 0, mIdleWeight3 = 0;
    int32_t mPatrolWeight1 = 0, mPatrolWeight2 = 0, mPatrolWeight3 = 0;
    int32_t mTrackWeight1 = 0, mTrackWeight2 = 0, mTrackWeight3 = 0;
};

}  // namespace quillmoor
