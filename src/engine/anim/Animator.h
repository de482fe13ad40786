#pragma once
// Plays an AnimatorController on its object: each layer runs one state (or cross-fades between
// two), transitions fire on parameters and exit times, and the layers' poses blend (override or
// additive, by weight) into the transforms and fields the clips animate. The targets are bound
// once, when first needed after the controller is set (at the latest when the component is enabled).
#include "engine/anim/AnimationBinding.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

struct AnimatorStateInfo {
    int nameHash = 0;
    std::string_view name;  // valid while the controller is
    float normalizedTime = 0;  // seconds in the state x speed / clip length; counts loops (1.5 = half-way through the second)
    float length = 0;          // the clip's length in seconds
    float speed = 1;
    bool isName(std::string_view n) const { return stringToHash(n) == nameHash; }
};

struct AnimatorClipInfo {
    std::shared_ptr<AnimationClip> clip;
    float weight = 0;
};

class Animator : public Component, public AnimationPlayer {
    QM_COMPONENT(Animator)
public:
    Animator();
    ~Animator() override;

    std::shared_ptr<AnimatorController> controller() const { return controller_; }
    void setController(std::shared_ptr<AnimatorController> controller);
    // The template's field: a controller by its bundle name (see AnimationAssets).
    const std::string& controllerName() const { return controllerName_; }
    void setControllerName(std::string name);

    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    AnimatorUpdateMode animationUpdateMode() const override { return updateMode; }

    // Parameters by name or by stringToHash(name). Unknown names (and names of another type)
    // are logged once each and change nothing; their reads give 0 / false.
    void setFloat(std::string_view name, float value);
    void setFloat(int id, float value);
    float getFloat(std::string_view name) const;
    float getFloat(int id) const;
    void setInteger(std::string_view name, int value);
    void setInteger(int id, int value);
    int getInteger(std::string_view name) const;
    int getInteger(int id) const;
    void setBool(std::string_view name, bool value);
    void setBool(int id, bool value);
    bool getBool(std::string_view name) const;
    bool getBool(int id) const;
    void setTrigger(std::string_view name);
    void setTrigger(int id);
    void resetTrigger(std::string_view name);
    void resetTrigger(int id);

    // layer -1: the first layer that has the state. Starts the state at once (ending any fade).
    void play(std::string_view state, int layer = -1, float normalizedTime = 0);
    void play(int stateHash, int layer = -1, float normalizedTime = 0);
    // Fades from the current state into `state` over `duration` seconds.
    void crossFade(std::string_view state, float duration, int layer = -1, float normalizedTime = 0);
    void crossFade(int stateHash, float duration, int layer = -1, float normalizedTime = 0);

    int layerCount() const;
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);
    AnimatorStateInfo currentStateInfo(int layer) const;
    AnimatorStateInfo nextStateInfo(int layer) const;  // all zero when not fading
    bool isInTransition(int layer) const;
    // The current state's clip and, while fading, the next one's, with their blend weights.
    std::vector<AnimatorClipInfo> currentClipInfo(int layer) const;

    // One step of `deltaSeconds` (before speed); the stage handlers call it.
    void advanceAnimation(float deltaSeconds) override;

protected:
    void onEnable() override;
    void onDisable() override;
    unsigned frameHooks() const override { return 0; }

private:
    struct LayerRun {
        int current = 0;
        float time = 0;  // seconds in the current state, speeds applied
        int next = -1;
        float nextTime = 0;
        float fadeElapsed = 0, fadeDuration = 0;
        float weight = 1;
        Pose pose, nextPose;
    };
    void ensureBound();
    const AnimationClip* clipOf(int layer, int state) const;
    AnimationWrapMode wrapModeOf(int layer, int state) const;
    int parameter(std::string_view name, AnimatorParameterType type) const;
    int parameter(int hash, AnimatorParameterType type) const;
    void setValue(int index, double value);
    double value(int index) const { return index < 0 ? 0 : values_[index]; }
    int layerFor(int stateHash, int layer, int& state) const;
    void enterState(int layer, int state, float normalizedTime, float fade);
    bool conditionsHold(const AnimatorTransition& transition, float normalizedTime);
    void checkTransitions(int layer);
    float stateLength(int layer, int state) const;
    void reportOnce(std::string what) const;

    std::shared_ptr<AnimatorController> controller_;
    std::string controllerName_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;  // per state of every layer, flat
    std::vector<int> layerClipBase_;
    std::vector<double> values_;
    std::vector<LayerRun> layers_;
    AnimationBinding binding_;
    Pose pose_;
    bool bindingStale_ = true;
    mutable std::unordered_set<std::string> reported_;
};

}  // namespace engine
