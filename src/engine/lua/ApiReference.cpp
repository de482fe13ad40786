/*
 * Writes the script API held in a state's class registry as one text, either Markdown for readers
 * or annotations for the Lua language server. Writer takes the bound classes sorted by qualified
 * name and walks each one's recorded members, appending to one output string. Types are turned
 * into text through the registry, while constants are read by running a small Lua chunk in the
 * live state. The members must have been recorded while the classes were bound, or the classes
 * come out empty.
 */
#include "engine/lua/ApiReference.h"

#include "engine/lua/ClassInfo.h"
#include "engine/lua/LuaState.h"

#include <fmt/format.h>
#include <lua.hpp>

#include <set>
#include <string_view>

namespace engine {
namespace {

using detail::ClassInfo;
using detail::MemberInfo;
using detail::MemberKind;
using detail::ParameterInfo;
using detail::ScriptType;

bool isLuaKeyword(std::string_view name) {
    static const std::set<std::string_view> kKeywords = {
        "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if",
        "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};
    return kKeywords.count(name) != 0;
}

// A parameter's name as Lua source accepts it: unnamed ones are numbered, keywords get a mark.
std::string parameterName(const ParameterInfo& p, size_t index) {
    // Numbering starts at 1: a nameless parameter at index 0 becomes arg1.
    if (p.name.empty()) return fmt::format("arg{}", index + 1);
    // A parameter called end would break the generated stub, so it becomes end_.
    return isLuaKeyword(p.name) ? p.name + "_" : p.name;
}

// The value of a constant as Lua shows it, read through the class's own table.
std::string constantValue(LuaState& state, const ClassInfo& cls, const std::string& name) {
    lua_State* L = state.raw();
    const int top = lua_gettop(L);
    // The member's name travels as the chunk's argument, not as source text, so it needs no
    // quoting. For the class Engine.Time the chunk is: return Engine.Time[...]
    const std::string chunk = "return " + cls.qualifiedName + "[...]";
    // Stays as the answer when the chunk does not compile or its call raises an error.
    std::string text = "?";
    if (luaL_loadstring(L, chunk.c_str()) == 0) {
        lua_pushlstring(L, name.data(), name.size());
        if (lua_pcall(L, 1, 1, 0) == 0) {
            // The type is tested before lua_tostring, which would also accept a number and convert
            // it in place.
            if (lua_type(L, -1) == LUA_TSTRING) {
                text = fmt::format("\"{}\"", lua_tostring(L, -1));
            } else if (lua_type(L, -1) == LUA_TNUMBER) {
                const double v = lua_tonumber(L, -1);
                // Whole numbers are written without a fraction or exponent: 3.0 gives 3, while 0.5
                // differs from its truncated value 0 and stays 0.5.
                text = v == static_cast<double>(static_cast<long long>(v)) ? fmt::format("{}", static_cast<long long>(v))
                                                                          : fmt::format("{}", v);
            } else if (lua_type(L, -1) == LUA_TBOOLEAN) {
                text = lua_toboolean(L, -1) ? "true" : "false";
            } else {
                // Other values, such as tables, have no short literal, so their type name stands
                // in.
                text = luaL_typename(L, -1);
            }
        }
    }
    // Drops whatever is left, be it a result or an error message, so the caller's stack is as it
    // was on every path.
    lua_settop(L, top);
    return text;
}

class Writer {
public:
    explicit Writer(LuaState& state) : state_(state), registry_(state.classes()), classes_(detail::boundClasses(registry_)) {}

    std::string markdown() {
        out_ = "# Script API reference\n\n"
               "Every class, function, property and constant that scripts reach, generated from the\n"
               "bindings by `quillmoor api`. `:` marks members called on an instance, `.` those called\n"
               "on the class; a type ending in `?` also accepts nil; `fun(...)` is a callback that\n"
               "scripts pass, with what it receives and returns.\n";
        // Classes come sorted by qualified name, so the text does not depend on the order of
        // binding.
        for (const ClassInfo* cls : classes_) {
            out_ += fmt::format("\n## {}\n\n", cls->qualifiedName);
            if (!cls->bases.empty()) out_ += fmt::format("Extends {}.\n\n", baseList(*cls));
            if (cls->reference.empty()) {
                out_ += "No members of its own.\n";
                continue;
            }
            for (const MemberInfo& m : cls->reference) markdownMember(*cls, m);
        }
        return out_;
    }

    std::string luaLs() {
        out_ = "---@meta\n-- Editor annotations of the script API, generated from the bindings by `quillmoor api`.\n";
        // Shared by the calls below, so a module holding several classes is declared once.
        std::set<std::string> declared;
        // Modules come before every class: a later line such as Engine = {} would replace a table
        // that already holds classes.
        for (const ClassInfo* cls : classes_) declareModules(cls->qualifiedName, declared);
        for (const ClassInfo* cls : classes_) luaLsClass(*cls);
        return out_;
    }

private:
    std::string type(const ScriptType& t) const {
        const std::string text = detail::scriptTypeText(registry_, t);
        // A type without any text still needs a word, as an annotation with an empty type would be
        // malformed.
        return text.empty() ? "any" : text;
    }
    std::string baseList(const ClassInfo& cls) const {
        std::string text;
        for (const auto& link : cls.bases) text += (text.empty() ? "" : ", ") + link.base->qualifiedName;
        return text;
    }
    // Typed lists serve the Markdown signatures and the overload annotations; the untyped one goes
    // into the stub's own parentheses, where Lua allows names only.
    std::string parameters(const std::vector<ParameterInfo>& ps, bool typed) const {
        std::string text;
        for (size_t i = 0; i < ps.size(); ++i) {
            text += i ? ", " : "";
            text += parameterName(ps[i], i);
            if (typed) text += ": " + type(ps[i].type);
        }
        return text;
    }
    // A function without a result is recorded with a default ScriptType, which must print no arrow
    // and no return annotation.
    static bool hasValue(const ScriptType& t) { return !t.label.empty() || t.classId >= 0 || t.callback; }
    static const ScriptType& resultOf(const MemberInfo& m, size_t overload) {
        // Static because a reference to it is returned.
        static const ScriptType kNone;
        return overload < m.results.size() ? m.results[overload] : kNone;
    }

    void markdownMember(const ClassInfo& cls, const MemberInfo& m) {
        switch (m.kind) {
            case MemberKind::Property:
            case MemberKind::StaticProperty:
                out_ += fmt::format("- `{}{}: {}`{}{}\n", m.kind == MemberKind::Property ? ":" : ".", m.name, type(m.type),
                                    m.readOnly ? " read-only" : " read-write",
                                    m.kind == MemberKind::StaticProperty ? ", on the class" : "");
                return;
            case MemberKind::Constant:
                out_ += fmt::format("- `.{} = {}` constant\n", m.name, constantValue(state_, cls, m.name));
                return;
            case MemberKind::RawFunction:
                out_ += fmt::format("- `.{}(...)` takes any arguments\n", m.name);
                return;
            default: break;
        }
        // Each overload gets its own line, paired by index with its result.
        for (size_t i = 0; i < m.overloads.size(); ++i) {
            const ScriptType& result = resultOf(m, i);
            const char* mark = m.kind == MemberKind::Function ? ":" : ".";
            // Opens a code span that each branch below has to close: the result belongs inside it,
            // as in `:find(name: string) → Engine.Item`, but the word constructor stands after it.
            std::string line = fmt::format("- `{}{}({})", mark, m.name, parameters(m.overloads[i], true));
            if (m.kind == MemberKind::Constructor) line += "` constructor";
            else line += hasValue(result) ? fmt::format(" → {}`", type(result)) : "`";
            out_ += line + "\n";
        }
    }

    void declareModules(const std::string& qualifiedName, std::set<std::string>& declared) {
        // Visits each prefix that ends before a dot: Engine.UI.Button yields Engine, then
        // Engine.UI, and a global class yields none.
        for (size_t dot = qualifiedName.find('.'); dot != std::string::npos; dot = qualifiedName.find('.', dot + 1)) {
            const std::string module = qualifiedName.substr(0, dot);
            // A prefix that is itself a class is left to luaLsClass. Its name sorts before those
            // of the classes nested in it, so its table is assigned before theirs.
            if (declared.insert(module).second && !isClass(module)) out_ += module + " = {}\n";
        }
        declared.insert(qualifiedName);
    }
    bool isClass(const std::string& name) const {
        for (const ClassInfo* cls : classes_)
            if (cls->qualifiedName == name) return true;
        return false;
    }

    void luaLsClass(const ClassInfo& cls) {
        const std::string& q = cls.qualifiedName;
        out_ += fmt::format("\n---@class {}{}\n", q, cls.bases.empty() ? "" : " : " + baseList(cls));
        // Field annotations belong to the class annotation above them, so they must be written
        // before the table's assignment ends that block.
        for (const MemberInfo& m : cls.reference) {
            if (m.kind == MemberKind::Property || m.kind == MemberKind::StaticProperty)
                out_ += fmt::format("---@field {} {}{}\n", m.name, type(m.type), m.readOnly ? " read-only" : "");
        }
        out_ += q + " = {}\n";
        for (const MemberInfo& m : cls.reference) {
            switch (m.kind) {
                case MemberKind::Constant:
                    out_ += fmt::format("{}.{} = {}\n", q, m.name, constantValue(state_, cls, m.name));
                    break;
                case MemberKind::RawFunction:
                    out_ += fmt::format("function {}.{}(...) end\n", q, m.name);
                    break;
                case MemberKind::Function:
                case MemberKind::StaticFunction:
                case MemberKind::Constructor:
                    luaLsFunction(cls, m);
                    break;
                // Properties were already written as fields above.
                default: break;
            }
        }
    }

    void luaLsFunction(const ClassInfo& cls, const MemberInfo& m) {
        if (m.overloads.empty()) return;
        const bool instance = m.kind == MemberKind::Function;
        const auto& first = m.overloads.front();
        // The annotations describe the first overload, whose names must match those in the stub
        // line below; both come from parameterName with the same index.
        for (size_t i = 0; i < first.size(); ++i)
            out_ += fmt::format("---@param {} {}\n", parameterName(first[i], i), type(first[i].type));
        // A constructor's result is taken from the class itself, not from its recorded results.
        const ScriptType firstResult = m.kind == MemberKind::Constructor ? ScriptType{"", cls.typeId} : resultOf(m, 0);
        if (hasValue(firstResult))
            out_ += fmt::format("---@return {}\n", type(firstResult));
        // The stub can carry one signature, so the remaining overloads become annotations on it.
        for (size_t o = 1; o < m.overloads.size(); ++o) {
            // The stub's colon implies self, but a fun type has to spell it out. A method of
            // Engine.Item with one nameless parameter of type any gives fun(self: Engine.Item,
            // arg1: any).
            std::string params = instance ? "self: " + cls.qualifiedName : "";
            const std::string rest = parameters(m.overloads[o], true);
            if (!rest.empty()) params += (params.empty() ? "" : ", ") + rest;
            const ScriptType result = m.kind == MemberKind::Constructor ? ScriptType{"", cls.typeId} : resultOf(m, o);
            out_ += fmt::format("---@overload fun({}){}\n", params, hasValue(result) ? ": " + type(result) : "");
        }
        out_ += fmt::format("function {}{}{}({}) end\n", cls.qualifiedName, instance ? ":" : ".", m.name,
                            parameters(first, false));
    }

    LuaState& state_;
    // Must stay declared before classes_, which is built from it: members are initialized in order
    // of declaration.
    const detail::ClassRegistry& registry_;
    std::vector<const ClassInfo*> classes_;
    std::string out_;
};

}  // namespace

std::string writeApiReference(LuaState& state, ApiFormat format) {
    Writer writer(state);
    return format == ApiFormat::Markdown ? writer.markdown() : writer.luaLs();
}

}  // namespace engine
