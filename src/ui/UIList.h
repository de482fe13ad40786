#pragma once
// A scrolling list or grid whose entries are plain records (Item) while scene objects exist only
// for the entries that overlap the view. The objects are copies of one item template, taken from
// and returned to a pool; scripts fill an object when its item becomes visible and release it when
// it leaves, through the callbacks "onItemShow", "onItemHide" and "onItemRefresh" of the proxy
// registry. Items are laid out in lines across the scroll direction, several to a line when the
// template is narrower than the view, with padding, spacing and one of three alignments.
//
// Expected structure, fixed at initialisation: the list's first child is the view (a rect
// transform with a ScrollRect), the view's first child the content (rect transform), the
// content's first child the item template (rect transform), deactivated then. Positions are in a
// top-left frame with Y downwards and written as anchored positions (x, -y), so content and
// template are anchored and pivoted at their top-left corner.
//
// Refreshes touch only what can have changed. A position refresh after a scroll recomputes the
// items that were visible or dirty after the last one and those in the lines now under the view;
// only an edit of the list (every item from the first one added or removed), a change of the
// layout (sizes, padding, spacing, alignment, items per line) or a script's write to an item's
// fields recomputes everything. Every item's x, y, visible, dirty and index end exactly as a walk
// over all items would leave them; callbacks come in the same order.
#include "core/Pool.h"
#include "engine/base/Math.h"
#include "engine/lua/LuaRef.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "ui/Proxy.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace quillmoor {

class UIList : public Proxy {
    QM_COMPONENT(UIList)
public:
    enum class Direction : int32_t { Vertical = 0, Horizontal = 1 };
    enum class Align : int32_t { Normal = 0, Center = 1, Invert = 2 };
    struct Padding {
        int32_t left = 0, right = 0, top = 0, bottom = 0;
        bool operator==(const Padding&) const = default;
    };

    // One entry. Its layout fields are the list's to keep; code that writes them (the scripts'
    // binding does) calls itemsEdited(), so that the next refresh walks every item.
    struct Item {
        int32_t id = 0;
        int32_t index = 0;                         // list position as of the last view refresh in which it was dirty
        bool visible = false;                      // overlaps the view as of the last position refresh
        bool dirty = true;                         // its visibility or position changed in the last position refresh
        float x = 0, y = 0;                        // top-left corner in the content, Y downwards
        engine::ObjectRef<engine::GameObject> go;  // the pooled object showing it, if any
        engine::LuaTable args;                     // passed back, element by element, in every callback
    };
    using ItemPtr = std::shared_ptr<Item>;
    using ObjectPool = Pool<std::shared_ptr<engine::GameObject>>;

    // Settings.
    Direction direction = Direction::Vertical;
    Align align = Align::Normal;
    Padding padding;
    engine::Vector2 spacing{};
    int32_t poolSize = -1;          // objects made up front; -1: what fits in the view plus two lines
    int32_t maxSize = -1;           // when 0 or more, adding beyond it removes the first item
    float refreshThreshold = 0.1f;  // kept for scripts; no operation reads it
    float debugSize = 0;            // set to 0 at initialisation; no effect
    engine::ObjectRef<engine::GameObject> prefab, view, content;

    // State.
    int32_t gid = -1;
    std::unique_ptr<ObjectPool> pool;
    engine::ObjectRef<engine::RectTransform> rtView, rtPrefab, rtContent;
    engine::ObjectRef<engine::ScrollRect> sr;
    int32_t capacity = 0;
    bool initialized = false;
    bool resized = false;
    bool dirties = false;

    engine::RectTransform* RectContent() const { return rtContent.get(); }

    // Finds view, content and template, makes the pool, follows the scroll view and refreshes.
    // Does nothing once done; a missing part of the structure is a std::runtime_error naming it
    // (and the list stays uninitialised).
    void initialize();

    ItemPtr addItem(engine::LuaTable args = {});
    void removeItem(const ItemPtr& item);
    // std::out_of_range outside 0..count-1.
    void removeAt(int32_t index);
    void clear();
    void refresh(bool force);
    int32_t refreshContentSize();
    int32_t refreshPositions();
    void refreshView(bool force);
    // An item not in the list is logged as an error.
    void refreshItem(const ItemPtr& item);

    const std::vector<ItemPtr>& getItemList() const { return items_; }
    int32_t getItemCount() const { return static_cast<int32_t>(items_.size()); }
    // std::out_of_range outside 0..count-1.
    const ItemPtr& getItem(int32_t index) const;
    // Calls callback(item, args...) for every item in list order; the callback must not change
    // the list.
    void loopItems(const engine::LuaFunction& callback) const;

    void moveTo(const ItemPtr& item);
    // std::invalid_argument without an item.
    void slideTo(const ItemPtr& item, engine::LuaFunction luaFunc, float time);
    void slidToPos(engine::Vector2 pos, engine::LuaFunction luaFunc, float time);
    void slideToEnd(engine::LuaFunction luaFunc);

    // Called after a write to an item's layout fields from outside the list.
    static void itemsEdited() { ++itemEdits_; }

protected:
    void awake() override;
    void onDestroy() override;

private:
    // What every item's place depends on besides its list position.
    struct Layout {
        Direction direction = Direction::Vertical;
        Align align = Align::Normal;
        Padding padding;
        engine::Vector2 spacing{};
        engine::Vector2 viewSize{}, prefabSize{};
        float crossContentSize = 0;  // the content's extent across the scroll direction
        int32_t capacity = 0;
        bool operator==(const Layout&) const = default;
    };
    Layout currentLayout() const;
    // The full pass's step for the item at position i: place, visibility, dirtiness.
    bool placeItem(size_t i, const Layout& layout, engine::Vector2 scroll);
    // Positions [first, last) that the view can overlap, widened by a line each way; the whole
    // list when the lines do not advance.
    void candidateRange(const Layout& layout, engine::Vector2 scroll, size_t& first, size_t& last) const;
    // One item of a view refresh.
    void viewStep(size_t i, bool force);
    void show(Item& item);
    // "onItemHide", then the object goes back to the pool.
    void hide(const ItemPtr& item);
    void invokeItem(const char* name, const ItemPtr& item);
    void listChangedFrom(size_t position);
    engine::Vector2 contentScroll() const;
    // Where moveTo and slideTo put the content for an item (none: the start), short of the end.
    float scrollTarget(const Item* item) const;
    void slideContentTo(float target, engine::LuaFunction luaFunc, float time);

    std::vector<ItemPtr> items_;
    // The last position refresh: its layout, which items were visible and which dirty (list
    // positions, ascending), and what has changed since.
    Layout layout_;
    bool layoutKnown_ = false;
    size_t countAtLayout_ = 0;
    size_t changedFrom_ = 0;  // the first list position whose item changed since
    uint64_t editsAtLayout_ = 0;
    std::vector<size_t> visibleAt_, dirtyAt_;
    // Whether visibleAt_ and dirtyAt_ still describe the list (no edit since the position refresh).
    bool listsCurrent_ = false;
    uint64_t mutations_ = 0;  // every add and remove
    uint64_t refreshes_ = 0;  // every position and view refresh (a callback may start one)
    // Scratch lists kept for their capacity.
    std::vector<size_t> nextVisible_, nextDirty_, candidates_, walk_;
    int scrollListener_ = -1;
    engine::tween::Tween slide_;
    static inline uint64_t itemEdits_ = 0;
};

}  // namespace quillmoor
