# Writes a C++ source that embeds Lua scripts as byte arrays (run with cmake -P).
#   -DOUTPUT=<file.cpp> -DSCRIPTS=<a.lua;b.lua>
set(body "")
set(table "")
set(index 0)
foreach(script IN LISTS SCRIPTS)
  get_filename_component(file "${script}" NAME)
  get_filename_component(stem "${script}" NAME_WE)
  if(stem STREQUAL "init")
    set(module "bridge")
  else()
    set(module "bridge.${stem}")
  endif()
  file(READ "${script}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "const char kScript${index}[] = {\n    ${bytes}0};\n")
  string(APPEND table "        {\"${module}\", \"bridge/${file}\", std::string_view(kScript${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from src/engine/lua/support by EmbedScripts.cmake; do not edit.
#include \"engine/lua/SupportScripts.h\"

namespace engine::detail {

namespace {
${body}}  // namespace

const std::vector<SupportScript>& supportScripts() {
    static const std::vector<SupportScript> scripts = {
${table}    };
    return scripts;
}

}  // namespace engine::detail
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
