/*
 * Tells the component registry, type by type, the name of each widget and the members a template
 * can set on it. Plain values are fields, reached by a member pointer or by a getter and setter;
 * links to other objects are refs. Two widgets need conversion code: UILoopEffect's loops travel
 * as four-number vectors that are checked on the way in, and UIList's padding is split into one
 * field for each side.
 */
#include "ui/UiWidgetTypes.h"

#include "engine/base/Log.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTypes.h"
#include "ui/CUIBase.h"
#include "ui/ClickEffect.h"
#include "ui/EventSender.h"
#include "ui/Proxy.h"
#include "ui/ReloadingShader.h"
#include "ui/UIImage.h"
#include "ui/UIList.h"
#include "ui/UILoopEffect.h"
#include "ui/UIParticleSystem.h"
#include "ui/UIReloadingShader.h"
#include "ui/UIRichText.h"
#include "ui/UITab.h"
#include "ui/UITabs.h"

#include <cmath>
#include <functional>
#include <utility>

namespace quillmoor {

void registerUiWidgetTypes() {
    // The flag is set before the work starts, so a second call returns at once, even one made
    // while the first is still running.
    static bool done = false;
    if (done) return;
    done = true;
    engine::registerUiTypes();
    engine::registerRenderTypes();
    engine::registerPhysicsTypes();  // UIImage's hit area
    auto& r = engine::ComponentRegistry::instance();
    // The label's fields, seen as the derived type's (what the registry's builder takes).
    using T = UIRichText;
    using engine::Text;
    // &Text::color names a member of Text, so a template would deduce the base class from it. Each
    // cast turns it into a member pointer of UIRichText, which C++ allows from base to derived,
    // and also fixes the exact signature wanted if the name is overloaded.
    r.add<T>("UIRichText")
        .field("color", static_cast<engine::Color (T::*)() const>(&Text::color),
               static_cast<void (T::*)(engine::Color)>(&Text::setColor))
        .field("raycastTarget", static_cast<bool (T::*)() const>(&Text::raycastTarget),
               static_cast<void (T::*)(bool)>(&Text::setRaycastTarget))
        .field("text", static_cast<const std::string& (T::*)() const>(&Text::text),
               static_cast<void (T::*)(std::string)>(&Text::setText))
        .field("font", static_cast<const std::string& (T::*)() const>(&Text::fontPath),
               static_cast<void (T::*)(std::string)>(&Text::setFontPath))
        .field("fontSize", static_cast<int (T::*)() const>(&Text::fontSize),
               static_cast<void (T::*)(int)>(&Text::setFontSize))
        .field("lineSpacing", static_cast<float (T::*)() const>(&Text::lineSpacing),
               static_cast<void (T::*)(float)>(&Text::setLineSpacing))
        .field("supportRichText", static_cast<bool (T::*)() const>(&Text::supportRichText),
               static_cast<void (T::*)(bool)>(&Text::setSupportRichText))
        .field("alignment", static_cast<engine::TextAnchor (T::*)() const>(&Text::alignment),
               static_cast<void (T::*)(engine::TextAnchor)>(&Text::setAlignment))
        .field("horizontalOverflow",
               static_cast<engine::HorizontalWrapMode (T::*)() const>(&Text::horizontalOverflow),
               static_cast<void (T::*)(engine::HorizontalWrapMode)>(&Text::setHorizontalOverflow))
        .field("verticalOverflow",
               static_cast<engine::VerticalWrapMode (T::*)() const>(&Text::verticalOverflow),
               static_cast<void (T::*)(engine::VerticalWrapMode)>(&Text::setVerticalOverflow))
        .field("fontStyle", static_cast<engine::FontStyle (T::*)() const>(&Text::fontStyle),
               static_cast<void (T::*)(engine::FontStyle)>(&Text::setFontStyle));
    // Registered by name alone: a template can hold these two components but finds no fields on
    // them here.
    r.add<EventSender>("EventSender");
    r.add<UIButton>("UIButton");
    r.add<ClickEffect>("ClickEffect")
        .field("type", &ClickEffect::type)
        .field("scaleTo", &ClickEffect::scaleTo)
        .field("scaleDownTime", &ClickEffect::scaleDownTime)
        .field("scaleUpTime", &ClickEffect::scaleUpTime)
        .field("flashStartColor", &ClickEffect::flashStartColor)
        .field("flashEndColor", &ClickEffect::flashEndColor)
        .ref("flashBackgroundView", &ClickEffect::flashBackgroundView)
        .field("flashTime", &ClickEffect::flashTime);
    // The builder is kept in a variable so that imageFields() can add the image's fields to this
    // same entry; graphicFields() does likewise for the particle system below.
    auto image = r.add<UIImage>("UIImage");
    engine::imageFields(image);
    // Each loop as (type, a, b, time), the way particle bursts are listed.
    r.add<UILoopEffect>("UILoopEffect")
        .field<std::vector<engine::Vector4>>(
            "configs",
            [](const UILoopEffect& e) {
                std::vector<engine::Vector4> list;
                // The loop type becomes a float to fit in x: type 2 with a 0.5, b 1 and time 3
                // reads as (2, 0.5, 1, 3).
                for (const auto& c : e.configs) list.push_back({static_cast<float>(c.type), c.a, c.b, c.time});
                return list;
            },
            [](UILoopEffect& e, std::vector<engine::Vector4> list) {
                // Loops are collected in a separate list and moved into the effect only after the
                // last one passes, so a bad entry logs an error and leaves the old configs whole.
                // An empty list clears them.
                std::vector<UILoopEffect::Config> configs;
                for (const engine::Vector4& v : list) {
                    // The test is written as a negated "in range", so NaN, for which every
                    // comparison is false, is refused too. The range comes before the cast because
                    // converting a float that does not fit an int is undefined. 2.5 is in range
                    // but casts to 2, so it is refused; 5 passes.
                    if (!(v.x >= 0 && v.x <= 5 && v.x == static_cast<float>(static_cast<int>(v.x))))
                        return engine::log::error("UILoopEffect configs: {} is no loop type (0 to 5)", v.x);
                    // a and b may be negative. The time needs both checks, since infinity passes
                    // "0 or more".
                    if (!std::isfinite(v.y) || !std::isfinite(v.z) || !(v.w >= 0 && std::isfinite(v.w)))
                        return engine::log::error("UILoopEffect configs: ({}, {}, {}, {}) is no loop (a, b and a "
                                                  "time of 0 or more are finite numbers)",
                                                  v.x, v.y, v.z, v.w);
                    configs.push_back({static_cast<UILoopEffect::Config::Type>(static_cast<int>(v.x)), v.y, v.z, v.w});
                }
                e.configs = std::move(configs);
            })
        .field("valid", &UILoopEffect::valid);
    r.add<ReloadingShader>("ReloadingShader").ref("ps", &ReloadingShader::ps);
    r.add<UIReloadingShader>("UIReloadingShader").ref("ps", &UIReloadingShader::ps);
    auto particles = r.add<UIParticleSystem>("UIParticleSystem");
    engine::graphicFields(particles);
    r.add<Proxy>("Proxy");
    r.add<CUIBase>("CUIBase");
    using L = UIList;
    // The padding's sides as fields of their own: "padding.left", ...
    auto side = [](int32_t UIList::Padding::*member) {
        // A side lies inside the nested padding struct, so no member pointer of UIList reaches it
        // directly. The pair holds a getter and a setter instead, both capturing the member
        // pointer by value, so they stay valid after this function returns.
        return std::pair{std::function<int(const L&)>([member](const L& l) { return l.padding.*member; }),
                         std::function<void(L&, int)>([member](L& l, int v) { l.padding.*member = v; })};
    };
    auto left = side(&UIList::Padding::left), right = side(&UIList::Padding::right);
    auto top = side(&UIList::Padding::top), bottom = side(&UIList::Padding::bottom);
    r.add<UIList>("UIList")
        .field("direction", &L::direction)
        .field("align", &L::align)
        .field<int>("padding.left", left.first, left.second)
        .field<int>("padding.right", right.first, right.second)
        .field<int>("padding.top", top.first, top.second)
        .field<int>("padding.bottom", bottom.first, bottom.second)
        .field("spacing", &L::spacing)
        .field("poolSize", &L::poolSize)
        .field("maxSize", &L::maxSize)
        .field("refreshThreshold", &L::refreshThreshold)
        .field("debugSize", &L::debugSize)
        .ref("prefab", &L::prefab)
        .ref("view", &L::view)
        .ref("content", &L::content);
    // For a tab listed in a group, `tabs` and `selected` set by a template last only until
    // UITabs::start(), which points the tab at its group and marks it selected before choosing the
    // first one.
    r.add<UITab>("UITab")
        .ref("active", &UITab::active)
        .ref("inactive", &UITab::inactive)
        .ref("content", &UITab::content)
        .ref("tabs", &UITab::tabs)
        .field("selected", &UITab::selected);
    r.add<UITabs>("UITabs").refList("tabs", &UITabs::tabs);
}

}  // namespace quillmoor
