#pragma once
// Places its active children in cells of one size, row after row (or column after column), with
// spacing between cells; the block of cells sits in the padded rectangle as childAlignment says.
// The number of columns (rows) is fixed, or as many as fit across (down) the rectangle.
#include "engine/ui/LayoutGroups.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
    QM_COMPONENT(GridLayoutGroup)
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vector2 cellSize{100, 100};
    Vector2 spacing{};
    Axis startAxis = Axis::Horizontal;  // fill rows first, or columns
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;  // columns or rows, at least 1

    Vector2 preferredSize() const override;
    void applyLayout() override;

    struct Shape {
        int columns = 0, rows = 0;
    };
    // Columns and rows for `count` children in the group's rectangle.
    Shape shape(int count) const;
};

}  // namespace engine
