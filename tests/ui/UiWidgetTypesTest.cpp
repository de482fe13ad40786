// Templates name a widget's fields in the order the widget declares them; what the widgets make
// at run time (pools, sequences, rect transforms found at initialisation) has no template form.
#include "engine/scene/ComponentRegistry.h"
#include "ui/UiWidgetTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(UiWidgetTypes, TemplateFieldsOfTheListTabsAndLoopsComeInTheirOrder) {
    quillmoor::registerUiWidgetTypes();
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"UIList",
         {"direction", "align", "padding.left", "padding.right", "padding.top", "padding.bottom", "spacing", "poolSize",
          "maxSize", "refreshThreshold", "debugSize", "prefab", "view", "content"}},
        {"UITab", {"active", "inactive", "content", "tabs", "selected"}},
        {"UITabs", {"tabs"}},
        {"UILoopEffect", {"configs", "valid"}},
    };
    for (const auto& [type, expected] : cases) {
        const engine::ComponentType* info = engine::ComponentRegistry::instance().find(type);
        ASSERT_NE(info, nullptr) << type;
        std::vector<std::string> names;
        for (const engine::FieldInfo& field : info->fields()) names.push_back(field.name);
        EXPECT_EQ(names, expected) << type;
    }
}

}  // namespace
