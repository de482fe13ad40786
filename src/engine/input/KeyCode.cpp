/*
 * Translates between key codes and their names, in both directions, from two constant tables. Code
 * to name is a binary search of kCodes, so that table must stay sorted by code. Name to code tries
 * kCodes, then kPlainNames, then rules for single characters and keypad digits, and the first
 * match wins. kCodes also supplies the list of codes for enumeration, so a new key needs a row
 * there to be named and listed.
 */
#include "engine/input/KeyCode.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <string>

namespace engine {

namespace {

// One row of either table. The names are string literals, so views of them stay valid for the
// whole run. kCodes has one row per code, while kPlainNames may repeat a code, as with "return"
// and "enter" for Return.
struct NamedCode {
    KeyCode code;
    std::string_view name;
};

// In ascending order of code.
constexpr NamedCode kCodes[] = {
    {KeyCode::None, "None"},
    {KeyCode::Backspace, "Backspace"},
    {KeyCode::Tab, "Tab"},
    {KeyCode::Clear, "Clear"},
    {KeyCode::Return, "Return"},
    {KeyCode::Pause, "Pause"},
    {KeyCode::Escape, "Escape"},
    {KeyCode::Space, "Space"},
    {KeyCode::Exclaim, "Exclaim"},
    {KeyCode::DoubleQuote, "DoubleQuote"},
    {KeyCode::Hash, "Hash"},
    {KeyCode::Dollar, "Dollar"},
    {KeyCode::Ampersand, "Ampersand"},
    {KeyCode::Quote, "Quote"},
    {KeyCode::LeftParen, "LeftParen"},
    {KeyCode::RightParen, "RightParen"},
    {KeyCode::Asterisk, "Asterisk"},
    {KeyCode::Plus, "Plus"},
    {KeyCode::Comma, "Comma"},
    {KeyCode::Minus, "Minus"},
    {KeyCode::Period, "Period"},
    {KeyCode::Slash, "Slash"},
    {KeyCode::Alpha0, "Alpha0"},
    {KeyCode::Alpha1, "Alpha1"},
    {KeyCode::Alpha2, "Alpha2"},
    {KeyCode::Alpha3, "Alpha3"},
    {KeyCode::Alpha4, "Alpha4"},
    {KeyCode::Alpha5, "Alpha5"},
    {KeyCode::Alpha6, "Alpha6"},
    {KeyCode::Alpha7, "Alpha7"},
    {KeyCode::Alpha8, "Alpha8"},
    {KeyCode::Alpha9, "Alpha9"},
    {KeyCode::Colon, "Colon"},
    {KeyCode::Semicolon, "Semicolon"},
    {KeyCode::Less, "Less"},
    {KeyCode::Equals, "Equals"},
    {KeyCode::Greater, "Greater"},
    {KeyCode::Question, "Question"},
    {KeyCode::At, "At"},
    {KeyCode::LeftBracket, "LeftBracket"},
    {KeyCode::Backslash, "Backslash"},
    {KeyCode::RightBracket, "RightBracket"},
    {KeyCode::Caret, "Caret"},
    {KeyCode::Underscore, "Underscore"},
    {KeyCode::BackQuote, "BackQuote"},
    {KeyCode::A, "A"},
    {KeyCode::B, "B"},
    {KeyCode::C, "C"},
    {KeyCode::D, "D"},
    {KeyCode::E, "E"},
    {KeyCode::F, "F"},
    {KeyCode::G, "G"},
    {KeyCode::H, "H"},
    {KeyCode::I, "I"},
    {KeyCode::J, "J"},
    {KeyCode::K, "K"},
    {KeyCode::L, "L"},
    {KeyCode::M, "M"},
    {KeyCode::N, "N"},
    {KeyCode::O, "O"},
    {KeyCode::P, "P"},
    {KeyCode::Q, "Q"},
    {KeyCode::R, "R"},
    {KeyCode::S, "S"},
    {KeyCode::T, "T"},
    {KeyCode::U, "U"},
    {KeyCode::V, "V"},
    {KeyCode::W, "W"},
    {KeyCode::X, "X"},
    {KeyCode::Y, "Y"},
    {KeyCode::Z, "Z"},
    {KeyCode::Delete, "Delete"},
    {KeyCode::Keypad0, "Keypad0"},
    {KeyCode::Keypad1, "Keypad1"},
    {KeyCode::Keypad2, "Keypad2"},
    {KeyCode::Keypad3, "Keypad3"},
    {KeyCode::Keypad4, "Keypad4"},
    {KeyCode::Keypad5, "Keypad5"},
    {KeyCode::Keypad6, "Keypad6"},
    {KeyCode::Keypad7, "Keypad7"},
    {KeyCode::Keypad8, "Keypad8"},
    {KeyCode::Keypad9, "Keypad9"},
    {KeyCode::KeypadPeriod, "KeypadPeriod"},
    {KeyCode::KeypadDivide, "KeypadDivide"},
    {KeyCode::KeypadMultiply, "KeypadMultiply"},
    {KeyCode::KeypadMinus, "KeypadMinus"},
    {KeyCode::KeypadPlus, "KeypadPlus"},
    {KeyCode::KeypadEnter, "KeypadEnter"},
    {KeyCode::KeypadEquals, "KeypadEquals"},
    {KeyCode::UpArrow, "UpArrow"},
    {KeyCode::DownArrow, "DownArrow"},
    {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::LeftArrow, "LeftArrow"},
    {KeyCode::Insert, "Insert"},
    {KeyCode::Home, "Home"},
    {KeyCode::End, "End"},
    {KeyCode::PageUp, "PageUp"},
    {KeyCode::PageDown, "PageDown"},
    {KeyCode::F1, "F1"},
    {KeyCode::F2, "F2"},
    {KeyCode::F3, "F3"},
    {KeyCode::F4, "F4"},
    {KeyCode::F5, "F5"},
    {KeyCode::F6, "F6"},
    {KeyCode::F7, "F7"},
    {KeyCode::F8, "F8"},
    {KeyCode::F9, "F9"},
    {KeyCode::F10, "F10"},
    {KeyCode::F11, "F11"},
    {KeyCode::F12, "F12"},
    {KeyCode::F13, "F13"},
    {KeyCode::F14, "F14"},
    {KeyCode::F15, "F15"},
    {KeyCode::Numlock, "Numlock"},
    {KeyCode::CapsLock, "CapsLock"},
    {KeyCode::ScrollLock, "ScrollLock"},
    {KeyCode::RightShift, "RightShift"},
    {KeyCode::LeftShift, "LeftShift"},
    {KeyCode::RightControl, "RightControl"},
    {KeyCode::LeftControl, "LeftControl"},
    {KeyCode::RightAlt, "RightAlt"},
    {KeyCode::LeftAlt, "LeftAlt"},
    {KeyCode::RightCommand, "RightCommand"},
    {KeyCode::LeftCommand, "LeftCommand"},
    {KeyCode::Help, "Help"},
    {KeyCode::Print, "Print"},
    {KeyCode::SysReq, "SysReq"},
    {KeyCode::Break, "Break"},
    {KeyCode::Menu, "Menu"},
    {KeyCode::Mouse0, "Mouse0"},
    {KeyCode::Mouse1, "Mouse1"},
    {KeyCode::Mouse2, "Mouse2"},
    {KeyCode::Mouse3, "Mouse3"},
    {KeyCode::Mouse4, "Mouse4"},
    {KeyCode::Mouse5, "Mouse5"},
    {KeyCode::Mouse6, "Mouse6"},
};

// Plain names of keys as players and window systems spell them.
constexpr NamedCode kPlainNames[] = {
    {KeyCode::Backspace, "backspace"}, {KeyCode::Tab, "tab"}, {KeyCode::Return, "return"},
    {KeyCode::Return, "enter"}, {KeyCode::Escape, "escape"}, {KeyCode::Escape, "esc"},
    {KeyCode::Space, "space"}, {KeyCode::Delete, "delete"}, {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"}, {KeyCode::LeftArrow, "left"}, {KeyCode::RightArrow, "right"},
    {KeyCode::Insert, "insert"}, {KeyCode::Home, "home"}, {KeyCode::End, "end"},
    {KeyCode::PageUp, "page up"}, {KeyCode::PageDown, "page down"}, {KeyCode::LeftShift, "left shift"},
    {KeyCode::RightShift, "right shift"}, {KeyCode::LeftControl, "left ctrl"}, {KeyCode::RightControl, "right ctrl"},
    {KeyCode::LeftAlt, "left alt"}, {KeyCode::RightAlt, "right alt"}, {KeyCode::LeftCommand, "left cmd"},
    {KeyCode::RightCommand, "right cmd"}, {KeyCode::CapsLock, "caps lock"}, {KeyCode::Numlock, "numlock"},
    {KeyCode::ScrollLock, "scroll lock"}, {KeyCode::Pause, "pause"}, {KeyCode::Menu, "menu"},
    {KeyCode::KeypadEnter, "[enter]"}, {KeyCode::KeypadPlus, "[+]"}, {KeyCode::KeypadMinus, "[-]"},
    {KeyCode::KeypadMultiply, "[*]"}, {KeyCode::KeypadDivide, "[/]"}, {KeyCode::KeypadPeriod, "[.]"},
    {KeyCode::KeypadEquals, "[=]"},
};

// Compares byte by byte. The sizes must be compared first: std::equal takes its length from a
// alone and would read past the end of a shorter b.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter, since std::tolower is undefined for most negative values, which
               // a plain char can hold for bytes of UTF-8 text.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string_view keyCodeName(KeyCode code) {
    // Finds the first row whose code is not below the one asked for. For 37, which has no row,
    // that is Ampersand at 38, and for 330 it is the end of the table.
    auto it = std::lower_bound(std::begin(kCodes), std::end(kCodes), code,
                               [](const NamedCode& n, KeyCode c) { return n.code < c; });
    // Both checks are needed: the end must not be dereferenced, and a gap in the numbers lands on
    // a neighbouring row. None has a row, so code 0 gives "None" and not an empty name.
    return it != std::end(kCodes) && it->code == code ? it->name : std::string_view{};
}

// Goes from exact code names to the more general rules. The name "None" gives KeyCode::None, which
// differs from the null returned for unknown or empty names.
std::optional<KeyCode> keyCodeFromName(std::string_view name) {
    // Letters in either case already match here, since their code names are single letters: "a"
    // equals "A".
    for (const NamedCode& n : kCodes)
        if (equalsIgnoringCase(n.name, name)) return n.code;
    for (const NamedCode& n : kPlainNames)
        if (equalsIgnoringCase(n.name, name)) return n.code;
    // One printable character names its key ("a", "1", "["); letters in either case.
    if (name.size() == 1) {
        // Printable codes equal ASCII, with letters in lower case, so the character itself is the
        // number to look up: "1" is 49, which is Alpha1.
        int c = std::tolower(static_cast<unsigned char>(name[0]));
        // The name check rejects characters without a code, such as "%" at 37. The range keeps out
        // space, the control characters and 127, which are found only by their word names.
        if (!keyCodeName(static_cast<KeyCode>(c)).empty() && c > 32 && c < 127) return static_cast<KeyCode>(c);
    }
    // The keypad's digits: "[0]" .. "[9]"; function keys "f1" .. "f15" are names of codes already.
    if (name.size() == 3 && name[0] == '[' && name[2] == ']' && name[1] >= '0' && name[1] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + (name[1] - '0'));
    return std::nullopt;
}

// count receives the number of entries. The array belongs to this function and lives until the
// program ends, so callers must not free it.
const KeyCode* allKeyCodes(int& count) {
    // Built once, on the first call, because callers need the codes side by side without the names
    // between them. The table's order is kept, so the list starts with None.
    static const auto codes = [] {
        std::array<KeyCode, std::size(kCodes)> out{};
        for (size_t i = 0; i < std::size(kCodes); ++i) out[i] = kCodes[i].code;
        return out;
    }();
    count = static_cast<int>(codes.size());
    return codes.data();
}

}  // namespace engine
