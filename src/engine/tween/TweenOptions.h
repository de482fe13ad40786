#pragma once
// The small value types and option enumerations of tweens, with the numbers scripts use.
#include <string>
#include <variant>

namespace engine::tween {

enum class LoopType : int {
    Restart = 0,      // every loop plays from the start value again
    Yoyo = 1,         // every other loop plays backwards
    Incremental = 2,  // every loop goes on from where the last one ended
};

// How a rotation tween reaches its end angles.
enum class RotateMode : int {
    Fast = 0,           // the shortest way to the end orientation
    FastBeyond360 = 1,  // through the Euler angles as given, so 720 turns twice
    WorldAxisAdd = 2,   // the end angles are added about the world axes
    LocalAxisAdd = 3,   // the end angles are added about the object's own axes
};

// Padding of a rectangle in whole units (layout offsets).
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const RectOffset&) const = default;
};

// What a tween can be found by besides its target: nothing, a number or a text.
using TweenId = std::variant<std::monostate, double, std::string>;

}  // namespace engine::tween
