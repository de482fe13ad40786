// The column and the grid: where children go, with padding, spacing and alignment, which sizes
// the groups set, and the preferred size a fitter reads. (The row is in GraphicTest.)
#include "UiFixture.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutGroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::GridLayoutGroup;
using engine::Vector2;
using uitest::Screen;

namespace {

// A child's top-left corner measured right and down from its group's top-left corner.
Vector2 offset(engine::GameObject* group, engine::GameObject* child) {
    auto g = Screen::rect(group)->worldCorners()[1], c = Screen::rect(child)->worldCorners()[1];
    return {c.x - g.x, g.y - c.y};
}

std::vector<engine::GameObject*> kids(Screen& s, engine::GameObject* parent, int n, Vector2 size) {
    std::vector<engine::GameObject*> out;
    for (int i = 0; i < n; ++i) out.push_back(s.add("Kid" + std::to_string(i), {0, 0}, size, parent));
    return out;
}

TEST(Layout, VerticalGroupStacksChildrenDownAndAlignsThemAcross) {
    Screen s;
    auto* column = s.add("Column", {0, 0}, {200, 300});
    auto* group = column->addComponent<engine::VerticalLayoutGroup>();
    group->paddingLeft = 6;
    group->paddingRight = 4;
    group->paddingTop = 3;
    group->spacing = 8;
    std::vector<engine::GameObject*> k = kids(s, column, 3, {50, 20});
    Screen::rect(k[1])->setSizeDelta({90, 40});
    s.frame();
    EXPECT_EQ(offset(column, k[0]), (Vector2{6, 3}));
    EXPECT_EQ(offset(column, k[1]), (Vector2{6, 31}));
    EXPECT_EQ(offset(column, k[2]), (Vector2{6, 79}));

    // Centred: across in the 190 wide inside, and down within the 297 high one (96 used).
    group->childAlignment = engine::TextAnchor::MiddleCenter;
    s.frame();
    EXPECT_EQ(offset(column, k[0]), (Vector2{6 + 70, 3 + 100.5f}));
    EXPECT_EQ(offset(column, k[1]), (Vector2{6 + 50, 3 + 100.5f + 28}));

    // A fitter makes the column as tall as its children.
    auto* fitter = column->addComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    s.frame();
    EXPECT_FLOAT_EQ(Screen::rect(column)->rect().height, 3 + 96);

    // Sizes controlled and stretched in a column of 300 again: each child gets the width and a
    // third of the free height.
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::Unconstrained;
    Screen::rect(column)->setSizeDelta({200, 300});
    group->childAlignment = engine::TextAnchor::UpperLeft;
    group->childControlWidth = group->childControlHeight = true;
    group->childForceExpandWidth = group->childForceExpandHeight = true;
    s.frame();
    EXPECT_FLOAT_EQ(Screen::rect(k[0])->rect().width, 190);
    EXPECT_FLOAT_EQ(Screen::rect(k[0])->rect().height, 20 + (297 - 96) / 3.0f);
    EXPECT_FLOAT_EQ(Screen::rect(k[1])->rect().height, 40 + (297 - 96) / 3.0f);
}

TEST(Layout, GridFillsRowsOrColumnsOfCellsAndCentresTheBlock) {
    struct Case {
        const char* name;
        GridLayoutGroup::Axis startAxis;
        GridLayoutGroup::Constraint constraint;
        int count;
        engine::TextAnchor alignment;
        Vector2 fourth, last;  // where children 3 and 4 go
        Vector2 preferred;
    };
    // A 330 x 200 group, padding 10 all round, cells 60 x 40, spacing 5 x 4, five children.
    const Case cases[] = {
        // Four fit across 310 ((310 + 5) / 65): a row of four and one below.
        {"flexible rows", GridLayoutGroup::Axis::Horizontal, GridLayoutGroup::Constraint::Flexible, 0,
         engine::TextAnchor::UpperLeft, {205, 10}, {10, 54}, {20 + 255, 20 + 84}},
        {"two columns", GridLayoutGroup::Axis::Horizontal, GridLayoutGroup::Constraint::FixedColumnCount, 2,
         engine::TextAnchor::UpperLeft, {75, 54}, {10, 98}, {20 + 125, 20 + 128}},
        // Columns first, two rows: children 0 and 1 in column 0, 2 and 3 in column 1, 4 alone.
        {"two rows by columns", GridLayoutGroup::Axis::Vertical, GridLayoutGroup::Constraint::FixedRowCount, 2,
         engine::TextAnchor::UpperLeft, {75, 54}, {140, 10}, {20 + 190, 20 + 84}},
        // Two columns centred: the 125 x 128 block sits at ((310 - 125) / 2, (180 - 128) / 2).
        {"two columns centred", GridLayoutGroup::Axis::Horizontal, GridLayoutGroup::Constraint::FixedColumnCount, 2,
         engine::TextAnchor::MiddleCenter, {10 + 92.5f + 65, 10 + 26 + 44}, {10 + 92.5f, 10 + 26 + 88}, {145, 148}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        auto* area = s.add("Grid", {0, 0}, {330, 200});
        auto* grid = area->addComponent<GridLayoutGroup>();
        grid->paddingLeft = grid->paddingRight = grid->paddingTop = grid->paddingBottom = 10;
        grid->cellSize = {60, 40};
        grid->spacing = {5, 4};
        grid->startAxis = c.startAxis;
        grid->constraint = c.constraint;
        grid->constraintCount = c.count;
        grid->childAlignment = c.alignment;
        std::vector<engine::GameObject*> k = kids(s, area, 5, {10, 10});
        s.frame();
        EXPECT_EQ(offset(area, k[0]), (c.alignment == engine::TextAnchor::UpperLeft ? Vector2{10, 10}
                                                                                   : Vector2{10 + 92.5f, 10 + 26}));
        EXPECT_EQ(offset(area, k[3]), c.fourth);
        EXPECT_EQ(offset(area, k[4]), c.last);
        EXPECT_EQ(Screen::rect(k[4])->rect().width, 60);  // cells size their children
        EXPECT_EQ(grid->preferredSize(), c.preferred);
    }
}

TEST(Layout, AGridNarrowerThanACellStillHoldsOneColumn) {
    Screen s;
    auto* area = s.add("Grid", {0, 0}, {30, 200});
    auto* grid = area->addComponent<GridLayoutGroup>();
    grid->cellSize = {60, 40};
    std::vector<engine::GameObject*> k = kids(s, area, 3, {10, 10});
    s.frame();
    EXPECT_EQ(grid->shape(3).columns, 1);
    EXPECT_EQ(offset(area, k[2]), (Vector2{0, 80}));
    EXPECT_EQ(grid->shape(0).columns, 0);
}

}  // namespace
