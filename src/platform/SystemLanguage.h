#pragma once
// The platform's numbering of system languages (alphabetical, as scripts and the hot-update
// screen expect it) and the mapping of a desktop locale onto it.
#include <optional>
#include <string_view>

namespace quillmoor {

enum class SystemLanguage : int {
    Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
    English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic,
    Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese,
    Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish,
    Ukrainian, Vietnamese, ChineseSimplified, ChineseTraditional, Unknown,
};

// A POSIX locale name ("zh_TW.UTF-8", "pt_BR", "th_TH@euro", "sr_RS@latin") or a language tag
// ("zh-Hant-HK"). Chinese is told apart by script, then region: Hant, TW, HK and MO are
// traditional; Hans, CN and SG simplified; "zh" alone is Chinese. "C", "POSIX" and languages
// outside the list are Unknown.
SystemLanguage systemLanguageFromLocale(std::string_view locale);

// This machine's language: the first non-empty of LC_ALL, LC_MESSAGES and LANG (the order in
// which POSIX chooses the language of messages); when that names none ("C", "POSIX" or unset),
// the first entry of LANGUAGE.
SystemLanguage currentSystemLanguage();

// The desktop program's --language: from then on currentSystemLanguage() answers this language
// (nullopt goes back to the locale).
void overrideSystemLanguage(std::optional<SystemLanguage> language);

// The enumerator's name ("English", "ChineseSimplified"); "Unknown" for numbers outside the list.
const char* systemLanguageName(SystemLanguage language);

}  // namespace quillmoor
