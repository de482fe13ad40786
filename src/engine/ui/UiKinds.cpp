/*
 * Answers which UI roles a component has by running the dynamic_casts for the first component of a
 * type and caching the resulting bits. Lookup probes a hash table by the address of the type's
 * type_info; a miss classifies, grows the table if needed and fills an empty slot.
 */
#include "engine/ui/UiKinds.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Roles combine: a component that is both a graphic and a layout element gets 2 | 128 = 130.
unsigned classify(const Component& c) {
    unsigned kinds = 0;
    if (dynamic_cast<const RectTransform*>(&c)) kinds |= KindRectTransform;
    if (dynamic_cast<const Graphic*>(&c)) kinds |= KindGraphic;
    if (dynamic_cast<const CanvasGroup*>(&c)) kinds |= KindCanvasGroup;
    if (dynamic_cast<const RectMask2D*>(&c)) kinds |= KindRectMask;
    if (dynamic_cast<const RaycastFilter*>(&c)) kinds |= KindRaycastFilter;
    if (dynamic_cast<const MeshModifier*>(&c)) kinds |= KindMeshModifier;
    if (dynamic_cast<const LayoutController*>(&c)) kinds |= KindLayoutController;
    if (dynamic_cast<const LayoutElement*>(&c)) kinds |= KindLayoutElement;
    if (dynamic_cast<const Canvas*>(&c)) kinds |= KindCanvas;
    return kinds;
}

}  // namespace

unsigned uiKindsOf(const Component& c) {
    // An open-addressed table keyed by the type's identity; a process has a few dozen
    // component types, and the table grows before it is half full.
    struct Slot {
        const std::type_info* type = nullptr;
        unsigned kinds = 0;
    };
    static std::vector<Slot> table(64);
    static size_t used = 0;
    const std::type_info* type = &typeid(c);
    auto find = [](std::vector<Slot>& t, const std::type_info* key) -> Slot& {
        size_t mask = t.size() - 1;
        // The mask needs a power-of-two size, kept by starting at 64 and doubling. The shift drops
        // low address bits that alignment leaves nearly constant. Probing ends because empty slots
        // always remain.
        size_t i = (reinterpret_cast<uintptr_t>(key) >> 4) & mask;
        while (t[i].type && t[i].type != key) i = (i + 1) & mask;
        return t[i];
    };
    Slot& slot = find(table, type);
    // The type marks a slot as taken, not the bits: 0 is a valid cached answer.
    if (slot.type) return slot.kinds;
    // The 33rd type makes 66 > 64, so the table grows to 128.
    if ((used + 1) * 2 > table.size()) {
        std::vector<Slot> bigger(table.size() * 2);
        for (const Slot& s : table)
            if (s.type) find(bigger, s.type) = s;
        table.swap(bigger);
    }
    // Searched again because growing replaces the storage that slot refers to.
    Slot& fresh = find(table, type);
    fresh = {type, classify(c)};
    ++used;
    return fresh.kinds;
}

}  // namespace engine
