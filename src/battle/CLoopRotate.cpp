/*
 * Turns the object a little each frame, scaled by the frame time: a speed of 90 over 0.02 seconds
 * gives 1.8 degrees.
 */
#include "battle/CLoopRotate.h"

#include "battle/LocalRotation.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace quillmoor {

void CLoopRotate::update() {
    rotateAboutLocalAxis(*transform(), axis, speed * gameObject()->scene().time().deltaTime());
}

}  // namespace quillmoor
