/*
 * Arranges children in cells of one fixed size. shape() turns the child count into columns and
 * rows, preferredSize() turns those into a size, and applyLayout() uses both to align the block of
 * cells and place each child.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace engine {

GridLayoutGroup::Shape GridLayoutGroup::shape(int count) const {
    if (count <= 0) return {};
    // Rounds up so a partly filled line counts: 7 children at 3 across give (7 + 2) / 3 = 3 lines.
    const auto linesFor = [count](int across) { return (count + across - 1) / across; };
    // At least one, as linesFor() divides by it.
    const int fixed = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) return {fixed, linesFor(fixed)};
    if (constraint == Constraint::FixedRowCount) return {linesFor(fixed), fixed};
    // As many cells as fit across the padded rectangle along the start axis (at least one).
    RectTransform* own = rectTransformOf(gameObject());
    const Rect r = own ? own->rect() : Rect{};
    const bool rows = startAxis == Axis::Horizontal;
    const float room = rows ? r.width - static_cast<float>(paddingLeft + paddingRight)
                            : r.height - static_cast<float>(paddingTop + paddingBottom);
    const float step = rows ? cellSize.x + spacing.x : cellSize.y + spacing.y;
    // n cells have only n - 1 gaps, so one gap is added to the room. With room 320, cells of 100
    // and gaps of 10, 330 / 110 gives 3; without it only 2 would fit.
    const float fit = step > 0 ? std::floor((room + (rows ? spacing.x : spacing.y)) / step) : 1;
    // The cap at 1e6 comes before the cast, because converting a float too large for int is
    // undefined.
    const int across = std::clamp(std::isfinite(fit) ? static_cast<int>(std::min(fit, 1e6f)) : 1, 1, count);
    return rows ? Shape{across, linesFor(across)} : Shape{linesFor(across), across};
}

Vector2 GridLayoutGroup::preferredSize() const {
    const Shape s = shape(laidOutChildCount());
    const auto extent = [](int cells, float cell, float gap) {
        return cells > 0 ? static_cast<float>(cells) * cell + static_cast<float>(cells - 1) * gap : 0.0f;
    };
    return {extent(s.columns, cellSize.x, spacing.x) + static_cast<float>(paddingLeft + paddingRight),
            extent(s.rows, cellSize.y, spacing.y) + static_cast<float>(paddingTop + paddingBottom)};
}

void GridLayoutGroup::applyLayout() {
    RectTransform* own = rectTransformOf(gameObject());
    if (!own) return;
    const Shape s = shape(laidOutChildCount());
    // No children: returning here also avoids dividing by zero columns or rows below.
    if (s.columns == 0) return;
    const Rect r = own->rect();
    const Vector2 block = preferredSize() - Vector2{static_cast<float>(paddingLeft + paddingRight),
                                                    static_cast<float>(paddingTop + paddingBottom)};
    const Vector2 inner{r.width - static_cast<float>(paddingLeft + paddingRight),
                        r.height - static_cast<float>(paddingTop + paddingBottom)};
    const Vector2 align = alignmentFractions();
    // Shares out the spare room: inner width 400, block 320 and fraction 0.5 shift the cells by
    // 40. A block larger than the room gives a negative shift.
    const Vector2 start{static_cast<float>(paddingLeft) + (inner.x - block.x) * align.x,
                        static_cast<float>(paddingTop) + (inner.y - block.y) * align.y};
    int i = 0;
    forEachLaidOutChild([&](GameObject* child) {
        // Child 4 with 3 columns filled by rows lands in column 1, row 1; with 2 rows filled by
        // columns, in column 2, row 0.
        const int column = startAxis == Axis::Horizontal ? i % s.columns : i / s.rows;
        const int row = startAxis == Axis::Horizontal ? i / s.columns : i % s.rows;
        placeChild(child,
                   {start.x + static_cast<float>(column) * (cellSize.x + spacing.x),
                    start.y + static_cast<float>(row) * (cellSize.y + spacing.y)},
                   cellSize, true, true);
        ++i;
    });
}

}  // namespace engine
