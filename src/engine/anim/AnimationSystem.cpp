#include "engine/anim/AnimationSystem.h"

#include "engine/scene/Engine.h"

#include <algorithm>
#include <memory>

namespace engine {

namespace {

struct Players {
    std::vector<AnimationPlayer*> list;
    int walking = 0;
    bool holes = false;  // entries withdrawn during a walk, nulled until it ends
    Engine* engine = nullptr;
};

Players& players() {
    static Players p;
    return p;
}

}  // namespace

void AnimationSystem::attach(Engine& engine) {
    Players& p = players();
    if (p.engine == &engine) return;
    p.engine = &engine;
    // The handlers only act for the engine they were added to while it is the one in use, so an
    // earlier engine that still runs frames does not advance the players twice.
    // The handlers share a sentinel that forgets the engine when the engine drops them, so a
    // later engine (even one at the same address) gets handlers of its own.
    struct Sentinel {
        explicit Sentinel(Engine* e) : owner(e) {}
        Engine* owner;
        ~Sentinel() {
            if (players().engine == owner) players().engine = nullptr;
        }
    };
    auto sentinel = std::make_shared<Sentinel>(&engine);
    Engine* owner = &engine;
    engine.addStageHandler(Stage::Animation, StagePosition::Main, [owner, sentinel] {
        if (players().engine != owner) return;
        advance(false, owner->time().deltaTime());
    });
    engine.addStageHandler(Stage::Physics, StagePosition::Main, [owner, sentinel] {
        if (players().engine != owner) return;
        advance(true, owner->time().fixedDeltaTime());
    });
}

void AnimationSystem::enlist(AnimationPlayer& player) {
    Players& p = players();
    if (std::find(p.list.begin(), p.list.end(), &player) == p.list.end()) p.list.push_back(&player);
    if (Engine* engine = Engine::current()) attach(*engine);
}

void AnimationSystem::withdraw(AnimationPlayer& player) {
    Players& p = players();
    auto it = std::find(p.list.begin(), p.list.end(), &player);
    if (it == p.list.end()) return;
    if (p.walking) {
        *it = nullptr;
        p.holes = true;
    } else {
        p.list.erase(it);
    }
}

void AnimationSystem::advance(bool physicsStep, float deltaSeconds) {
    Players& p = players();
    float unscaled = p.engine ? p.engine->time().unscaledDeltaTime() : deltaSeconds;
    ++p.walking;
    // Players enlisted during the walk wait for the next frame.
    size_t count = p.list.size();
    for (size_t i = 0; i < count; ++i) {
        AnimationPlayer* player = p.list[i];
        if (!player) continue;
        AnimatorUpdateMode mode = player->animationUpdateMode();
        if ((mode == AnimatorUpdateMode::AnimatePhysics) != physicsStep) continue;
        player->advanceAnimation(mode == AnimatorUpdateMode::UnscaledTime ? unscaled : deltaSeconds);
    }
    if (--p.walking == 0 && p.holes) {
        p.list.erase(std::remove(p.list.begin(), p.list.end(), nullptr), p.list.end());
        p.holes = false;
    }
}

}  // namespace engine
