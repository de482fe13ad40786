/*
 * Gives the text as a view into the asset's own bytes.
 */
#include "engine/assets/TextAsset.h"

#include "engine/base/Files.h"

namespace engine {

std::string_view TextAsset::text() const { return files::stripByteOrderMark(bytes_); }

}  // namespace engine
