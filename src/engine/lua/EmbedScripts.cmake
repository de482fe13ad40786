# Writes a C++ source that embeds Lua scripts, and their bytecode, as byte arrays (run with cmake -P).
#   -DOUTPUT=<file.cpp> -DSCRIPTS=<a.lua;b.lua> -DBYTECODES=<a.lua.bc;b.lua.bc> (in the same order)
function(embed path name out)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
  set(${out} "const unsigned char ${name}[] = {\n    ${bytes}0};\n" PARENT_SCOPE)
  set(${out}_size ${size} PARENT_SCOPE)
endfunction()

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
  list(GET BYTECODES ${index} bytecode)
  embed("${script}" kScript${index} source)
  embed("${bytecode}" kBytecode${index} compiled)
  string(APPEND body "${source}${compiled}")
  string(APPEND table "        {\"${module}\", \"bridge/${file}\", bytes(kScript${index}, ${source_size}),\n"
                      "         bytes(kBytecode${index}, ${compiled_size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from src/engine/lua/support by EmbedScripts.cmake; do not edit.
#include \"engine/lua/SupportScripts.h\"

namespace engine::detail {

namespace {
std::string_view bytes(const unsigned char* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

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
