#pragma once
// What scripts see of the tweening library: the module "Tween" with its entry functions, the
// tween objects (Tween.Tween, and the Tween.Tweener and Tween.Sequence made by the entry), the
// enumerations (Tween.Ease, Tween.LoopType, Tween.PathMode, Tween.PathType, Tween.RotateMode),
// and tween members of the engine's and the UI toolkit's types (transform:tweenPosition, ...).
// Tweens run on the current tween manager (TweenManager::current()).
namespace engine {

class LuaState;

void registerTween(LuaState& lua);           // the module Tween
void registerTweenShortcuts(LuaState& lua);  // after the engine's and the toolkit's types

}  // namespace engine
