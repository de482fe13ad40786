/*
 * Determines the user's language from a forced value or the environment's locale variables, and
 * gives languages their names. currentSystemLanguage picks the locale text and
 * systemLanguageFromLocale interprets it; the latter depends on its argument alone, so it can
 * serve locale text from elsewhere too. The override is process-wide and is consulted before the
 * environment on every query, with no result cached.
 */
#include "platform/SystemLanguage.h"

#include "engine/base/TextCase.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

namespace quillmoor {
namespace {

// Several codes may map to one language, but each code should appear once, since the lookup stops
// at the first match. Codes are in lower case because the locale is lowered before the comparison.
struct Code {
    std::string_view iso;
    SystemLanguage language;
};

// ISO 639-1 codes (and the older codes some systems still use) of the numbered languages.
constexpr Code kCodes[] = {
    {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},     {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},  {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},     {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},   {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},     {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},  {"is", SystemLanguage::Icelandic},  {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},     {"lv", SystemLanguage::Latvian},    {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian},  {"nb", SystemLanguage::Norwegian},  {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},  {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},    {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},
};

}  // namespace

// Case and separator do not matter: "pt_BR.UTF-8" and "PT-br" both reduce to "pt_br" and give
// Portuguese. Empty text or a code not in the table gives Unknown.
SystemLanguage systemLanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a tag with "-" between its parts.
    std::string name = engine::toLowerAscii(locale.substr(0, locale.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '-', '_');
    const std::string language = name.substr(0, name.find('_'));
    // Chinese is absent from the table because its variant depends on the parts after the
    // language.
    if (language == "zh") {
        // Parts are tried from left to right and the first known one wins, so a script outranks a
        // later territory: "zh-Hant-CN" is traditional.
        for (size_t at = name.find('_'); at != std::string::npos; at = name.find('_', at + 1)) {
            // For "zh_hant_tw" the separators are at 2 and 7, so the length is 7 - 2 - 1 = 4,
            // "hant". For the last part find gives npos, and substr cuts the huge length at the
            // end.
            const std::string part = name.substr(at + 1, name.find('_', at + 1) - at - 1);
            if (part == "hant" || part == "tw" || part == "hk" || part == "mo") return SystemLanguage::ChineseTraditional;
            if (part == "hans" || part == "cn" || part == "sg") return SystemLanguage::ChineseSimplified;
        }
        // Reached for a bare "zh" or when no part is recognised.
        return SystemLanguage::Chinese;
    }
    for (const Code& code : kCodes)
        if (code.iso == language) return code.language;
    return SystemLanguage::Unknown;
}

namespace {
// Empty means nothing is forced; a held Unknown is still an override and is returned as such.
std::optional<SystemLanguage> languageOverride;
}  // namespace

void overrideSystemLanguage(std::optional<SystemLanguage> language) { languageOverride = language; }

const char* systemLanguageName(SystemLanguage language) {
    // Indexed by the enum's value, so the order must follow the numbering of SystemLanguage.
    static constexpr const char* kNames[] = {
        "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish", "Dutch",
        "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian", "Icelandic",
        "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese",
        "Romanian", "Russian", "SerboCroatian", "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish",
        "Ukrainian", "Vietnamese", "ChineseSimplified", "ChineseTraditional", "Unknown",
    };
    // Catches a missing or extra name, relying on Unknown being the last value; it cannot notice
    // two names swapped.
    static_assert(std::size(kNames) == static_cast<size_t>(SystemLanguage::Unknown) + 1);
    const auto index = static_cast<size_t>(language);
    // Covers a number cast to the enum from outside its range.
    return index < std::size(kNames) ? kNames[index] : "Unknown";
}

SystemLanguage currentSystemLanguage() {
    if (languageOverride) return *languageOverride;
    // The usual POSIX precedence: LC_ALL over LC_MESSAGES over LANG. An empty variable counts as
    // unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            const std::string_view locale(value);
            // "C" names no language; LANGUAGE may still.
            if (locale != "C" && locale != "POSIX" && locale.substr(0, 2) != "C.") return systemLanguageFromLocale(locale);
            // The first variable that is set decides, even when it is "C": with LC_ALL=C and
            // LANG=de_DE, LANG is not read and the search moves on to LANGUAGE.
            break;
        }
    }
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        const std::string_view first(list);
        // LANGUAGE is a colon-separated preference list and only its first entry counts: "fr:en"
        // gives French, and an unknown first entry gives Unknown without trying the next.
        return systemLanguageFromLocale(first.substr(0, first.find(':')));
    }
    return SystemLanguage::Unknown;
}

}  // namespace quillmoor
