/*
 * Keeps a scrolling list of item records and gives scene objects only to those the view overlaps.
 * Edits merely change the records and note the first position affected; the work happens in a
 * refresh, which runs three passes in a fixed order. The size pass sets how many items fit in a
 * line, the position pass uses that to place items and collect the visible and dirty positions,
 * and the view pass walks those positions, moving objects in and out of the pool and calling the
 * script handlers. Handlers may edit or refresh the list while a pass is running, so two counters
 * let the view pass notice it. Scrolling, jumps and slides all end in the same refresh.
 */
#include "ui/UIList.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaStack.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

namespace quillmoor {
namespace {

constexpr const char* kShow = "onItemShow";
constexpr const char* kHide = "onItemHide";
constexpr const char* kRefresh = "onItemRefresh";
// As the largest size_t it loses every std::min against a real position, so the first edit
// replaces it, and capped by the item count it leaves no tail to recompute.
constexpr size_t kNothingChanged = std::numeric_limits<size_t>::max();

// A missing transform counts as zero size, so the callers need no null checks of their own.
engine::Vector2 sizeOf(const engine::RectTransform* rt) {
    if (!rt) return {};
    engine::Rect r = rt->rect();
    return {r.width, r.height};
}

// The first child of `parent` with a rect transform, or a std::runtime_error naming what is missing.
engine::RectTransform* firstChild(const engine::GameObject& list, engine::Transform* parent, const char* what,
                                  const char* where) {
    // Tested before front() is called, because front() needs at least one child.
    if (parent->childCount() == 0)
        throw std::runtime_error("UIList on '" + list.name() + "': no " + what + " (the first child of " + where + ")");
    engine::Transform* child = parent->children().front();
    engine::RectTransform* rt = engine::asRectTransform(child);
    if (!rt)
        throw std::runtime_error("UIList on '" + list.name() + "': the " + what + " '" + child->gameObject()->name() +
                                 "' has no RectTransform");
    return rt;
}

}  // namespace

void UIList::awake() { initialize(); }

void UIList::initialize() {
    // Several operations call this before they work, so they also run on a list that has not been
    // awakened yet; the flag makes the repeated calls cheap.
    if (initialized) return;
    engine::GameObject& own = *gameObject();
    engine::RectTransform* viewRt = firstChild(own, own.transform(), "view", "the list's object");
    auto* scroll = viewRt->gameObject()->getComponent<engine::ScrollRect>();
    if (!scroll)
        throw std::runtime_error("UIList on '" + own.name() + "': the view '" + viewRt->gameObject()->name() +
                                 "' has no ScrollRect");
    engine::RectTransform* contentRt = firstChild(own, viewRt, "content", "the view");
    engine::RectTransform* prefabRt = firstChild(own, contentRt, "item template", "the content");

    debugSize = 0;
    // Set after the last check that can throw, so a faulty structure can be tried again, and
    // before refresh() below, whose passes call initialize() and would otherwise recurse without
    // end.
    initialized = true;
    initProxy({kShow, kHide, kRefresh});
    view = viewRt->gameObject();
    content = contentRt->gameObject();
    prefab = prefabRt->gameObject();
    rtView = viewRt;
    rtContent = contentRt;
    rtPrefab = prefabRt;
    sr = scroll;
    prefabRt->gameObject()->setActive(false);

    if (poolSize == -1) {
        // Adding one spacing to the free space accounts for the last item, which has none after
        // it. A 300 by 400 view with 100 by 50 templates and no padding or spacing gives qx 3 and
        // qy 8, raised to 10 when vertical, so 30 objects.
        const engine::Vector2 v = sizeOf(viewRt), p = sizeOf(prefabRt);
        float qx = (v.x - static_cast<float>(padding.left + padding.right) + spacing.x) / (p.x + spacing.x);
        float qy = (v.y - static_cast<float>(padding.top + padding.bottom) + spacing.y) / (p.y + spacing.y);
        if (direction == Direction::Vertical)
            qy += 2;
        else
            qx += 2;
        // A template of no size would fit without end: such a pool makes nothing up front.
        const auto whole = [](float q) { return std::isfinite(q) ? static_cast<double>(std::trunc(q)) : 0.0; };
        // Both quotients are cut to whole items before they are multiplied, and the product is
        // limited before the cast, since converting a double outside the int32_t range is
        // undefined.
        poolSize = static_cast<int32_t>(std::clamp(whole(qx) * whole(qy), -1e6, 1e6));
    }
    // The factory below holds references instead of raw pointers and checks them at each call, so
    // it returns null once the template or the content is gone.
    engine::ObjectRef<engine::GameObject> templ = prefab;
    engine::ObjectRef<engine::RectTransform> parent = rtContent;
    // The four callables make a copy, destroy it, activate it and deactivate it. The last three
    // skip objects already destroyed, since the scene can remove a copy while the pool still holds
    // a pointer to it.
    pool = std::make_unique<ObjectPool>(
        poolSize,
        [templ, parent]() -> std::shared_ptr<engine::GameObject> {
            engine::GameObject* original = templ.get();
            engine::RectTransform* under = parent.get();
            if (!original || !under) return nullptr;
            engine::GameObject* copy = original->scene().instantiate(*original, under);
            if (!copy) return nullptr;
            copy->setActive(false);
            return std::static_pointer_cast<engine::GameObject>(copy->shared_from_this());
        },
        [](const std::shared_ptr<engine::GameObject>& go) {
            if (go && !go->isDestroyed()) go->scene().destroy(go.get());
        },
        [](const std::shared_ptr<engine::GameObject>& go) {
            if (go && !go->isDestroyed()) go->setActive(true);
        },
        [](const std::shared_ptr<engine::GameObject>& go) {
            if (go && !go->isDestroyed()) go->setActive(false);
        });
    pool->create();

    scroll->horizontal = direction == Direction::Horizontal;
    scroll->vertical = direction == Direction::Vertical;
    // The listener captures this, so onDestroy() has to remove it by the stored id.
    scrollListener_ = scroll->onValueChanged.addListener([this](engine::Vector2) { refresh(false); });
    // Lays out items added before initialisation. With none added, resized is still false,
    // capacity stays 0 and the two later passes return early.
    refresh(true);
}

void UIList::onDestroy() {
    // The slide's update callback captures this, so it is stopped before anything is torn down.
    slide_.kill();
    // A handler's error in the last hides still lets the pool and the handlers go.
    std::exception_ptr error;
    if (initialized) {
        try {
            // Comes before the pool and the proxy are released: hiding the visible items still
            // calls their handlers and returns their objects to the pool.
            clear();
        } catch (...) {
            error = std::current_exception();
        }
        if (engine::ScrollRect* scroll = sr.get()) scroll->onValueChanged.removeListener(scrollListener_);
    }
    if (pool) pool->destroy();
    Proxy::onDestroy();
    if (error) std::rethrow_exception(error);  // logged by the hook
}

// Keeps the lowest position touched since the last position refresh: a removal at 5 followed by an
// add at 20 leaves 5. The raised mutations_ also tells a running refreshView() that a handler
// edited the list.
void UIList::listChangedFrom(size_t position) {
    resized = true;
    ++mutations_;
    listsCurrent_ = false;
    changedFrom_ = std::min(changedFrom_, position);
}

// The item is only recorded here and gets its place at the next refresh. Ids count up from 0,
// because gid starts at -1 and is raised first.
UIList::ItemPtr UIList::addItem(engine::LuaTable args) {
    auto item = std::make_shared<Item>();
    item->id = ++gid;
    item->args = std::move(args);
    // Called before the push, while size() is still the position the new item will take.
    listChangedFrom(items_.size());
    items_.push_back(item);
    // One add removes at most one item. With maxSize 3 the fourth add drops the oldest; with
    // maxSize 0 the new item is itself the first, so it is dropped at once though still returned.
    if (maxSize >= 0 && items_.size() > static_cast<size_t>(maxSize)) removeItem(items_.front());
    return item;
}

void UIList::removeItem(const ItemPtr& item) {
    if (!item) return;
    resized = true;
    // Hidden while still in the list, so its handler runs and its object returns to the pool
    // before the record goes.
    if (item->visible) hide(item);
    // The item's last index is where it most likely still is.
    size_t at = items_.size();
    // The stored index can be stale: after position 0 is removed, the item with index 5 sits at 4
    // until the next view refresh. The slot is therefore compared with the item before it is used,
    // and a linear search is the fallback.
    if (item->index >= 0 && static_cast<size_t>(item->index) < items_.size() && items_[item->index] == item)
        at = static_cast<size_t>(item->index);
    else
        at = static_cast<size_t>(std::find(items_.begin(), items_.end(), item) - items_.begin());
    // The search ended without a match, so the item is not in this list and no edit is recorded.
    if (at == items_.size()) return;
    listChangedFrom(at);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
}

void UIList::removeAt(int32_t index) {
    // A copy: the list lets go of its own while removing it.
    ItemPtr item = getItem(index);
    removeItem(item);
}

void UIList::clear() {
    // Walks by index and reads the size anew each time, because a hide handler may change the
    // vector; the local copy keeps the item alive during its handler.
    for (size_t i = 0; i < items_.size(); ++i) {
        ItemPtr item = items_[i];
        if (item->visible) hide(item);
    }
    // Ids start again at 0 after a clear, so an id is unique only between two clears.
    gid = -1;
    items_.clear();
    listChangedFrom(0);
    refresh(true);
}

const UIList::ItemPtr& UIList::getItem(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= items_.size())
        throw std::out_of_range("no item at " + std::to_string(index) + " (the list holds " +
                                std::to_string(items_.size()) + ")");
    return items_[static_cast<size_t>(index)];
}

// The flag reaches only the last pass, where it sends onItemRefresh to the visible items even if
// none of them moved.
void UIList::refresh(bool force) {
    refreshContentSize();
    refreshPositions();
    refreshView(force);
}

int32_t UIList::refreshContentSize() {
    initialize();
    // Until a first add, remove or clear there is nothing to lay out, and capacity and content
    // keep their values.
    if (!resized) return 0;
    const engine::Vector2 v = sizeOf(rtView.get()), p = sizeOf(rtPrefab.get());
    const float L = static_cast<float>(padding.left), R = static_cast<float>(padding.right);
    const float T = static_cast<float>(padding.top), B = static_cast<float>(padding.bottom);
    const float sx = spacing.x, sy = spacing.y;
    // Solves n * size + (n - 1) * spacing <= free space for n. With a view 320 wide, paddings of
    // 10 each side, templates of 90 and spacing 10 this is 310 / 100 = 3.1, so 3 items, taking 290
    // of the 300 free.
    float perLine =
        direction == Direction::Vertical ? (sx + v.x - (L + R)) / (p.x + sx) : (sy + v.y - (T + B)) / (p.y + sy);
    // A template and spacing that add up to zero give a non-finite quotient and thus 0. Any
    // capacity below 1 stops the position and view passes, which would divide by it.
    capacity = std::isfinite(perLine) ? static_cast<int32_t>(std::clamp(std::trunc(perLine), -1.0f, 1e6f)) : 0;
    const size_t count = items_.size();
    // Rounds up without leaving integers: 7 items at 3 per line give (7 + 2) / 3 = 3 lines.
    const float lines =
        capacity > 0 ? static_cast<float>((count + static_cast<size_t>(capacity) - 1) / static_cast<size_t>(capacity))
                     : 0;
    // Each line brings its spacing, and the surplus one after the last line is taken off. The
    // content is at least as long as the view and exactly as wide across the scroll direction.
    engine::Vector2 size = direction == Direction::Vertical
                               ? engine::Vector2{v.x, std::max(v.y, lines * (p.y + sy) + T + B - sy)}
                               : engine::Vector2{std::max(v.x, lines * (p.x + sx) + L + R - sx), v.y};
    if (engine::RectTransform* c = rtContent.get()) c->setSizeDelta(size);
    return capacity;
}

// Sizes are read from the transforms each time, so a resized view or template shows up as a
// difference from layout_ and leads to a full walk.
UIList::Layout UIList::currentLayout() const {
    Layout l;
    l.direction = direction;
    l.align = align;
    l.padding = padding;
    l.spacing = spacing;
    l.viewSize = sizeOf(rtView.get());
    l.prefabSize = sizeOf(rtPrefab.get());
    const engine::Vector2 c = sizeOf(rtContent.get());
    l.crossContentSize = direction == Direction::Vertical ? c.x : c.y;
    l.capacity = capacity;
    return l;
}

engine::Vector2 UIList::contentScroll() const {
    engine::RectTransform* c = rtContent.get();
    return c ? c->anchoredPosition() : engine::Vector2{};
}

// Needs capacity of at least 1 and i below the item count. Callers go through positions in
// ascending order, which keeps nextVisible_ and nextDirty_ sorted for the merges that read them
// later.
bool UIList::placeItem(size_t i, const Layout& l, engine::Vector2 scroll) {
    Item& item = *items_[i];
    const float oldX = item.x, oldY = item.y;
    const bool vertical = l.direction == Direction::Vertical;
    const size_t cap = static_cast<size_t>(l.capacity);
    const size_t a = i % cap, b = i / cap;
    const float xIndex = static_cast<float>(vertical ? a : b), yIndex = static_cast<float>(vertical ? b : a);
    const float pw = l.prefabSize.x, ph = l.prefabSize.y, W = l.viewSize.x, H = l.viewSize.y;
    const float sx = l.spacing.x, sy = l.spacing.y;
    const Padding& pad = l.padding;
    float x = 0, y = 0;
    switch (l.align) {
        case Align::Normal:
            x = static_cast<float>(pad.left) + (pw + sx) * xIndex;
            y = static_cast<float>(pad.top) + (ph + sy) * yIndex;
            break;
        case Align::Invert:
            // Only the axis across the scroll direction is mirrored. In a vertical list with W
            // 300, pw 90 and no right padding, place 0 gets x = 300 - 0 - 90 = 210, so lines fill
            // from the right; lines still advance downwards, starting at the bottom padding.
            x = static_cast<float>(pad.right) + (pw + sx) * xIndex;
            y = static_cast<float>(pad.bottom) + (ph + sy) * yIndex;
            if (vertical)
                x = W - x - pw;
            else
                y = H - y - ph;
            break;
        case Align::Center: {
            const size_t count = items_.size();
            const float n = static_cast<float>(count - cap * b < cap ? count - cap * b : cap);
            // Integer halves of the paddings, truncated toward zero.
            if (vertical) {
                // The line's start: the content's middle, shifted by the padding halves, minus
                // half the line's length. With a width of 300, pw 90, sx 10 and no padding, a full
                // line of 3 starts at 150 - 145 = 5 and a single item at 150 - 45 = 105.
                const float m = l.crossContentSize / 2 + static_cast<float>(pad.left / 2) -
                                static_cast<float>(pad.right / 2) - ((pw + sx) * n - sx) / 2;
                x = m + (pw + sx) * static_cast<float>(a);
                y = static_cast<float>(pad.top) + (ph + sy) * static_cast<float>(b);
            } else {
                const float m = l.crossContentSize / 2 + static_cast<float>(pad.top / 2) -
                                static_cast<float>(pad.bottom / 2) - ((ph + sy) * n - sy) / 2;
                x = static_cast<float>(pad.left) + (pw + sx) * static_cast<float>(b);
                y = m + (ph + sy) * static_cast<float>(a);
            }
            break;
        }
    }
    item.x = x;
    item.y = y;
    // The item's rectangle in the view's frame; touching edges do not overlap.
    const float rx = vertical ? x : x + scroll.x;
    const float ry = vertical ? y - scroll.y : y;
    const bool visible = rx < W && rx + pw > 0 && ry < H && ry + ph > 0;
    const bool changed = visible != item.visible || x != oldX || y != oldY;
    item.visible = visible;
    // Overwritten in each pass, so an item that did not move again becomes clean. That is why
    // previously dirty positions must be revisited, and why a view refresh has to follow before
    // the next position refresh if the change is to be acted on.
    item.dirty = changed;
    if (visible) nextVisible_.push_back(i);
    if (changed) nextDirty_.push_back(i);
    return changed;
}

void UIList::candidateRange(const Layout& l, engine::Vector2 scroll, size_t& first, size_t& last) const {
    const size_t count = items_.size();
    first = 0;
    last = count;
    const bool vertical = l.direction == Direction::Vertical;
    // Along the scroll direction line b starts at base + step * b (Invert uses the far insets).
    const double base = l.align == Align::Invert ? (vertical ? l.padding.bottom : l.padding.right)
                                                 : (vertical ? l.padding.top : l.padding.left);
    const double step = vertical ? double(l.prefabSize.y) + l.spacing.y : double(l.prefabSize.x) + l.spacing.x;
    const double extent = vertical ? l.prefabSize.y : l.prefabSize.x;
    // The view spans (low, high) along the scroll direction in the content's frame.
    const double low = vertical ? double(scroll.y) : -double(scroll.x);
    const double high = low + (vertical ? l.viewSize.y : l.viewSize.x);
    // Without a positive, finite step no line number can be computed from an offset, so the full
    // range set above stands.
    if (!(step > 0) || !std::isfinite(base + step + extent + low + high)) return;
    const double lines = std::ceil(static_cast<double>(count) / l.capacity);
    // Lines after floor(...) and before ceil(...) overlap; one more each way covers the rounding
    // of the float arithmetic that places the items.
    const double from = std::clamp(std::floor((low - extent - base) / step), 0.0, lines);
    const double to = std::clamp(std::ceil((high - base) / step) + 1, 0.0, lines);
    first = std::min(count, static_cast<size_t>(from) * static_cast<size_t>(l.capacity));
    last = std::min(count, static_cast<size_t>(to) * static_cast<size_t>(l.capacity));
}

int32_t UIList::refreshPositions() {
    initialize();
    // Returns before any bookkeeping, so the edits noted so far still count once a line can hold
    // an item.
    if (capacity < 1) return 0;
    ++refreshes_;
    const Layout layout = currentLayout();
    const engine::Vector2 scroll = contentScroll();
    const size_t count = items_.size();
    size_t from = 0;
    // The earlier results hold only for the same layout and with no item field written by a
    // script. The edit counter is shared by all lists, so a write to one list's item makes the
    // others walk fully too.
    if (layoutKnown_ && layout == layout_ && editsAtLayout_ == itemEdits_) {
        from = std::min(changedFrom_, count);
        // Centred lines depend on their item count: the old and the new last line move.
        if (align == Align::Center && count != countAtLayout_) {
            const size_t fewer = std::min(count, countAtLayout_);
            const size_t cap = static_cast<size_t>(capacity);
            // Goes back to the start of the shorter list's last line. Growing from 7 to 8 items at
            // 3 per line gives 6 / 3 * 3 = 6: item 6 shifts although only position 7 was added.
            if (fewer > 0) from = std::min(from, (fewer - 1) / cap * cap);
        }
    }
    nextVisible_.clear();
    nextDirty_.clear();
    int32_t dirtyCount = 0;
    if (from > 0) {
        // Before `from` nothing moved: only the items visible or dirty after the last refresh and
        // those the view can overlap now can change.
        size_t first = 0, last = 0;
        candidateRange(layout, scroll, first, last);
        candidates_.clear();
        std::set_union(visibleAt_.begin(), visibleAt_.end(), dirtyAt_.begin(), dirtyAt_.end(),
                       std::back_inserter(candidates_));
        auto known = candidates_.begin();
        // Positions from `from` on belong to the loop below. Cutting them off also drops old
        // positions that lie past the end after a removal, since `from` is at most count.
        const auto knownEnd = std::lower_bound(candidates_.begin(), candidates_.end(), from);
        size_t r = std::min(first, from);
        const size_t rangeEnd = std::min(last, from);
        // Both in ascending order, each position once.
        while (known != knownEnd || r < rangeEnd) {
            // Merges the two sources: known 2, 5, 9 and the range 5 to 7 give 2, 5, 6, 7, 9. A
            // second visit would compare an item with its own new place, mark it clean and list it
            // twice.
            size_t i;
            if (r >= rangeEnd || (known != knownEnd && *known < r)) {
                i = *known++;
            } else {
                i = r++;
                if (known != knownEnd && *known == i) ++known;
            }
            dirtyCount += placeItem(i, layout, scroll) ? 1 : 0;
        }
    }
    for (size_t i = from; i < count; ++i) dirtyCount += placeItem(i, layout, scroll) ? 1 : 0;
    visibleAt_.swap(nextVisible_);
    dirtyAt_.swap(nextDirty_);
    layout_ = layout;
    layoutKnown_ = true;
    countAtLayout_ = count;
    changedFrom_ = kNothingChanged;
    editsAtLayout_ = itemEdits_;
    listsCurrent_ = true;
    if (dirtyCount > 0) dirties = true;
    return dirtyCount;
}

void UIList::refreshView(bool force) {
    if (!dirties && !force) return;
    if (capacity < 1) return;
    // Counting this pass as well lets an outer view refresh, interrupted by a handler that led
    // here, see that its lists are out of date.
    const uint64_t mutations = mutations_, refreshes = ++refreshes_;
    size_t resumeAt = 0;
    if (listsCurrent_ && editsAtLayout_ == itemEdits_) {
        // Only dirty items change, and with force the visible ones are refreshed too.
        walk_.clear();
        if (force)
            std::set_union(dirtyAt_.begin(), dirtyAt_.end(), visibleAt_.begin(), visibleAt_.end(),
                           std::back_inserter(walk_));
        else
            walk_.assign(dirtyAt_.begin(), dirtyAt_.end());
        for (size_t k = 0; k < walk_.size(); ++k) {
            // Copied out first, because a nested refresh started by the handler may refill walk_;
            // the loop ends before reading it again.
            const size_t i = walk_[k];
            viewStep(i, force);
            if (mutations_ != mutations || refreshes_ != refreshes) {
                // A callback changed the list or refreshed it: go on as a walk over every item would.
                resumeAt = i + 1;
                break;
            }
        }
        if (mutations_ == mutations && refreshes_ == refreshes) return;
    }
    // Reached when the lists were out of date from the start, or after a handler interfered. The
    // size is read at each step, as handlers may go on adding and removing.
    for (size_t i = resumeAt; i < items_.size(); ++i) viewStep(i, force);
}

void UIList::viewStep(size_t i, bool force) {
    ItemPtr item = items_[i];  // kept: a callback may remove it
    if (item->dirty) {
        item->index = static_cast<int32_t>(i);
        // An item that merely moved while visible is dirty too, so it is repositioned and gets
        // onItemShow again. One that left the view is hidden only if it holds an object.
        if (item->visible) {
            show(*item);
            invokeItem(kShow, item);
        } else if (item->go.get()) {
            hide(item);
        }
    }
    // On a forced refresh a newly visible item gets onItemShow first and onItemRefresh second. The
    // flag is read after the handler, which may have changed it.
    if (item->visible && force) invokeItem(kRefresh, item);
}

void UIList::show(Item& item) {
    engine::GameObject* go = item.go.get();
    // An object already held is reused, so an item that moves within the view keeps it.
    if (!go && pool) {
        std::shared_ptr<engine::GameObject> fetched = pool->fetch();
        go = fetched.get();
        item.go = fetched;
    }
    if (!go) return;
    go->setName("item" + std::to_string(item.id));  // short enough to need no heap
    if (engine::RectTransform* rt = engine::rectTransformOf(go)) rt->setAnchoredPosition({item.x, -item.y});
}

void UIList::hide(const ItemPtr& item) {
    // The handler runs while the item still holds its object, so scripts can release what they put
    // in it. The object is looked up again afterwards, in case the handler removed it.
    invokeItem(kHide, item);
    // The object goes back to the pool and may show another item next: this one forgets it.
    if (engine::GameObject* go = item->go.get(); go && pool)
        pool->drop(std::static_pointer_cast<engine::GameObject>(go->shared_from_this()));
    item->go.reset();
}

void UIList::invokeItem(const char* name, const ItemPtr& item) { invokeProxyWithElements(name, item, item->args); }

void UIList::refreshItem(const ItemPtr& item) {
    const bool present = item && std::find(items_.begin(), items_.end(), item) != items_.end();
    if (!present) {
        engine::log::error("refresh item error , item with index {} not exist", item ? item->index : -1);
        return;
    }
    // An item out of view has nothing to update; its handler fills an object when it is next
    // shown.
    if (item->visible) invokeItem(kRefresh, item);
}

void UIList::loopItems(const engine::LuaFunction& callback) const {
    lua_State* L = callback.state();
    if (!L) return;
    // A range loop over items_ itself: an add or remove by the callback would invalidate its
    // iterators.
    for (const ItemPtr& item : items_) {
        engine::detail::StackGuard guard(L);
        // The message handler is pushed below the function and passed by absolute index, so it
        // stays in place when the call consumes the function and its arguments.
        callback.pushTraceback(L);
        const int traceback = lua_gettop(L);
        callback.push(L);
        engine::detail::pushArgument(L, item);
        // The item plus its elements: args with two elements make a call with three arguments.
        const int count = 1 + engine::detail::pushElements(L, item->args);
        engine::LuaState::callWithHandler(L, count, 0, traceback);
    }
}

// Uses the place from the last position refresh, so a new item needs a refresh before it can be
// scrolled to. With content 600 and view 200 the limit is 400: an item at 120 gives 120, one at
// 500 gives 400.
float UIList::scrollTarget(const Item* item) const {
    const engine::Vector2 c = sizeOf(rtContent.get()), v = sizeOf(rtView.get());
    const bool vertical = direction == Direction::Vertical;
    const float d = !item ? 0 : vertical ? item->y : item->x;
    const float limit = vertical ? c.y - v.y : c.x - v.x;
    return std::min(d, limit);
}

void UIList::moveTo(const ItemPtr& item) {
    initialize();
    const float t = scrollTarget(item.get());
    if (engine::RectTransform* c = rtContent.get())
        c->setAnchoredPosition(direction == Direction::Vertical ? engine::Vector2{0, t} : engine::Vector2{-t, 0});
    // Gives objects to the items now under the view before the call returns.
    refresh(false);
}

void UIList::slideTo(const ItemPtr& item, engine::LuaFunction luaFunc, float time) {
    if (!item) throw std::invalid_argument("slideTo needs an item");
    initialize();
    // Stops the scroll view's own motion, which would otherwise move the content against the
    // slide.
    if (engine::ScrollRect* scroll = sr.get()) scroll->stopMovement();
    const float t = scrollTarget(item.get());
    slideContentTo(direction == Direction::Vertical ? t : -t, std::move(luaFunc), time);
}

void UIList::slidToPos(engine::Vector2 pos, engine::LuaFunction luaFunc, float time) {
    initialize();
    if (engine::ScrollRect* scroll = sr.get()) scroll->stopMovement();
    slideContentTo(direction == Direction::Vertical ? pos.y : -pos.x, std::move(luaFunc), time);
}

void UIList::slideToEnd(engine::LuaFunction luaFunc) {
    // On an empty list nothing slides and luaFunc is not called.
    if (items_.empty()) return;
    slideTo(items_.back(), std::move(luaFunc), 0.5f);
}

void UIList::slideContentTo(float target, engine::LuaFunction luaFunc, float time) {
    engine::RectTransform* c = rtContent.get();
    if (!c) return;
    const bool vertical = direction == Direction::Vertical;
    // The tween outlives this call, so its accessors hold a reference and check it on every use
    // instead of keeping the raw pointer.
    engine::ObjectRef<engine::RectTransform> content = c;
    auto& tweens = engine::tween::TweenManager::running();
    slide_ = tweens.to<float>(
        [content, vertical] {
            engine::RectTransform* r = content.get();
            if (!r) return 0.0f;
            return vertical ? r->anchoredPosition().y : r->anchoredPosition().x;
        },
        [content, vertical](const float& value) {
            engine::RectTransform* r = content.get();
            if (!r) return;
            // Reads the whole position and replaces one axis, so the slide leaves the other as it
            // is.
            engine::Vector2 p = r->anchoredPosition();
            (vertical ? p.y : p.x) = value;
            r->setAnchoredPosition(p);
        },
        target, time);
    slide_.setTarget(c);
    // Refreshes at each step, so items passing under the view during the slide are shown and
    // hidden on the way.
    slide_.onUpdate([this] { refresh(false); });
    slide_.onComplete([luaFunc = std::move(luaFunc)] {
        if (luaFunc.isSet()) luaFunc.call();
    });
}

}  // namespace quillmoor
