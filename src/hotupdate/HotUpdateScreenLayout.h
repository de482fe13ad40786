#pragma once
// The hot-update screen's widgets, built in code under the screen's root object (which must have a
// rect transform): a canvas scaled from 1280 x 720, the game-name logo, the progress slider with
// its phase text, the tips, and the pop panel with its message and single button. Every widget is
// wired into the CHotUpdate on the root. The logos are placeholders made in code, one colour per
// language, until the game's own art is shipped as scene data.
namespace engine {
class GameObject;
}

namespace quillmoor {

class CHotUpdate;

// The font of the screen's texts, relative to the content folders (the system's copy when the
// content ships none).
inline constexpr const char* kHotUpdateScreenFont = "fonts/DejaVuSans.ttf";

void buildHotUpdateScreen(engine::GameObject& root, CHotUpdate& hotUpdate);

}  // namespace quillmoor
