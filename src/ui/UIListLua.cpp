// What scripts see of UIList: its operations, its settings (read and written), RectContent, the
// numbers of UIList.Direction and UIList.Align, and the entry record UIList.Item, which scripts
// can make and whose fields they read and write. padding is a table {left, right, top, bottom}.
#include "ui/UIListLua.h"

#include "engine/lua/ClassBinder.h"
#include "engine/ui/RectTransform.h"
#include "ui/Proxy.h"
#include "ui/UIList.h"
#include "ui/UiWidgetTypes.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

// Lets the binder treat padding as a plain table. Each read builds a new table, so a script that
// changes one field of it has to assign the table back to the list for the change to count.
template <>
struct LuaValue<quillmoor::UIList::Padding> {
    static constexpr const char* kLabel = "padding {left, right, top, bottom}";
    // The order ties three places together: the values array in push(), the indices in check() and
    // the member order of Padding. A change to one has to be made in all.
    static constexpr const char* kNames[] = {"left", "right", "top", "bottom"};
    // Leaves exactly one new table on the stack; lua_setfield pops each number and finds the table
    // just below it, at -2.
    static void push(lua_State* L, const quillmoor::UIList::Padding& v) {
        lua_createtable(L, 0, 4);
        const int32_t values[] = {v.left, v.right, v.top, v.bottom};
        for (int i = 0; i < 4; ++i) {
            lua_pushinteger(L, values[i]);
            lua_setfield(L, -2, kNames[i]);
        }
    }
    // Fails with a type error that quotes kLabel, so the script sees the expected shape.
    static quillmoor::UIList::Padding check(lua_State* L, int i) {
        float values[4];
        if (!detail::readValueTable(L, i, kNames, values, 4, 4)) detail::throwTypeError(L, i, kLabel);
        // Limited before the cast, as a float beyond the int32_t range has no defined conversion.
        // Fractions are cut toward zero: 12.9 becomes 12, -3.7 becomes -3, and 2000000 becomes
        // 1000000.
        auto whole = [](float v) { return static_cast<int32_t>(std::trunc(std::clamp(v, -1e6f, 1e6f))); };
        return {whole(values[0]), whole(values[1]), whole(values[2]), whole(values[3])};
    }
    // Uses the same read as check(), so both accept the same tables, but reports a mismatch as
    // false instead of throwing.
    static bool test(lua_State* L, int i) {
        float values[4];
        return detail::readValueTable(L, i, kNames, values, 4, 4);
    }
};

}  // namespace engine

namespace quillmoor {
namespace {

// Empty types that serve only as distinct template arguments, since the binder registers each set
// of constants under a type of its own.
struct DirectionNames {};
struct AlignNames {};

// Throws before the setter assigns, so a wrong number leaves the list as it was. Unchecked, any
// value other than 0 would be laid out as horizontal.
UIList::Direction checkedDirection(int32_t v) {
    if (v != 0 && v != 1) throw std::invalid_argument("unknown UIList.Direction " + std::to_string(v));
    return static_cast<UIList::Direction>(v);
}
// The switch in placeItem() has no default, so a number outside 0 to 2 would put every item at (0,
// 0).
UIList::Align checkedAlign(int32_t v) {
    if (v < 0 || v > 2) throw std::invalid_argument("unknown UIList.Align " + std::to_string(v));
    return static_cast<UIList::Align>(v);
}

// A field the list lays out: a script's write makes the next refresh walk every item.
template <class V>
auto layoutField(V UIList::Item::*member) {
    // placeItem() finds changes by comparing with the stored fields, and a shortened pass skips
    // items it believes unchanged. A written value there could stay unnoticed, so the shared edit
    // counter is raised with every write.
    return [member](UIList::Item& item, V value) {
        item.*member = std::move(value);
        UIList::itemsEdited();
    };
}

}  // namespace

// Writing a setting only stores it. Direction, align, padding and spacing act at the next refresh,
// when the layout comparison notices them, whereas poolSize is read once, during initialisation.
// Writing prefab, view or content leaves the transforms used for the layout unchanged.
void registerUIList(engine::LuaState& lua) {
    using engine::GameObject;
    using engine::LuaFunction;
    using engine::LuaTable;
    using engine::ObjectRef;
    using Item = UIList::Item;
    using ItemPtr = UIList::ItemPtr;
    registerUiWidgetTypes();
    // The lambdas for getItemList and getItem return by value, so a script gets its own copy of
    // the list and can remove items while walking it. The entries are shared pointers, so the
    // records are the same ones the list holds.
    engine::ClassBinder<UIList>(lua, "UIList")
        .base<Proxy>()
        .componentClass()
        .function("refreshContentSize", &UIList::refreshContentSize)
        .function("refreshPositions", &UIList::refreshPositions)
        .function("refreshView", &UIList::refreshView, {"force"})
        .function("addItem", [](UIList& l, LuaTable args) { return l.addItem(std::move(args)); }, {"args"})
        .function("removeItem", [](UIList& l, const ItemPtr& item) { l.removeItem(item); }, {"item"})
        .function("removeAt", &UIList::removeAt, {"index"})
        .function("refresh", &UIList::refresh, {"force"})
        .function("refreshItem", [](UIList& l, const ItemPtr& item) { l.refreshItem(item); }, {"item"})
        .function("clear", &UIList::clear)
        .function("getItemList", [](const UIList& l) { return l.getItemList(); })
        .function("getItemCount", &UIList::getItemCount)
        .function("getItem", [](const UIList& l, int32_t index) { return l.getItem(index); }, {"index"})
        .function("loopItems", [](const UIList& l, const LuaFunction& callback) { l.loopItems(callback); },
                  {"callback"})
        .function("moveTo", [](UIList& l, const ItemPtr& item) { l.moveTo(item); }, {"item"})
        .function("slideTo",
                  [](UIList& l, const ItemPtr& item, LuaFunction luaFunc, float time) {
                      // The function is moved along through slideTo() and slideContentTo() into
                      // the tween's completion callback, which keeps it until the slide ends.
                      l.slideTo(item, std::move(luaFunc), time);
                  },
                  {"item", "luaFunc", "time"})
        .function("slidToPos",
                  [](UIList& l, engine::Vector2 pos, LuaFunction luaFunc, float time) {
                      // pos is given as a distance from the start, positive in both directions:
                      // (300, 0) on a horizontal list moves the content to x = -300. Unlike
                      // slideTo, it is not limited to the content's end.
                      l.slidToPos(pos, std::move(luaFunc), time);
                  },
                  {"pos", "luaFunc", "time"})
        .function("slideToEnd", [](UIList& l, LuaFunction luaFunc) { l.slideToEnd(std::move(luaFunc)); }, {"luaFunc"})
        .property(
            "direction", [](const UIList& l) { return static_cast<int32_t>(l.direction); },
            [](UIList& l, int32_t v) { l.direction = checkedDirection(v); })
        .property(
            "align", [](const UIList& l) { return static_cast<int32_t>(l.align); },
            [](UIList& l, int32_t v) { l.align = checkedAlign(v); })
        .property("padding", &UIList::padding, &UIList::padding)
        .property("spacing", &UIList::spacing, &UIList::spacing)
        .property("poolSize", &UIList::poolSize, &UIList::poolSize)
        .property("maxSize", &UIList::maxSize, &UIList::maxSize)
        .property("refreshThreshold", &UIList::refreshThreshold, &UIList::refreshThreshold)
        .property("debugSize", &UIList::debugSize, &UIList::debugSize)
        .property(
            "prefab", [](const UIList& l) { return l.prefab.get(); },
            [](UIList& l, GameObject* go) { l.prefab = ObjectRef<GameObject>(go); })
        .property(
            "view", [](const UIList& l) { return l.view.get(); },
            [](UIList& l, GameObject* go) { l.view = ObjectRef<GameObject>(go); })
        .property(
            "content", [](const UIList& l) { return l.content.get(); },
            [](UIList& l, GameObject* go) { l.content = ObjectRef<GameObject>(go); })
        .property("RectContent", [](const UIList& l) { return l.RectContent(); });

    // id and args are bound directly because no item's place depends on them; the other fields go
    // through setters that count the edit. An Item made by a script belongs to no list: addItem
    // takes args and makes its own record.
    engine::ClassBinder<Item>(lua, "Item", "UIList")
        .constructor<>()
        .property("id", &Item::id, &Item::id)
        .property("index", &Item::index, layoutField(&Item::index))
        .property("visible", &Item::visible, layoutField(&Item::visible))
        .property("dirty", &Item::dirty, layoutField(&Item::dirty))
        .property("x", &Item::x, layoutField(&Item::x))
        .property("y", &Item::y, layoutField(&Item::y))
        .property(
            "go", [](const Item& i) { return i.go.get(); },
            [](Item& i, GameObject* go) {
                i.go = ObjectRef<GameObject>(go);
                // Whether an item holds an object decides if a view step fetches one or hides the
                // item, so this write counts as an edit too and the next position refresh covers
                // every item.
                UIList::itemsEdited();
            })
        .property("args", &Item::args, &Item::args);
    // Plain numbers, matching what the direction and align properties take and return:
    // UIList.Direction.Horizontal is 1 and passes through checkedDirection() when assigned.
    engine::ClassBinder<DirectionNames>(lua, "Direction", "UIList")
        .constant("Vertical", static_cast<int32_t>(UIList::Direction::Vertical))
        .constant("Horizontal", static_cast<int32_t>(UIList::Direction::Horizontal));
    engine::ClassBinder<AlignNames>(lua, "Align", "UIList")
        .constant("Normal", static_cast<int32_t>(UIList::Align::Normal))
        .constant("Center", static_cast<int32_t>(UIList::Align::Center))
        .constant("Invert", static_cast<int32_t>(UIList::Align::Invert));
}

}  // namespace quillmoor
