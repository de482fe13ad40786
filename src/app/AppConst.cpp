/*
 * Holds the update-control URL for the whole process, starting from the built-in default until a
 * setter call replaces it.
 */
#include "app/AppConst.h"

namespace quillmoor {
namespace {
std::string& hotUpdateUrl() {
    static std::string url = AppConst::DefaultHotUpdateUrl;
    return url;
}
}  // namespace

const std::string& AppConst::HotUpdateUrl() { return hotUpdateUrl(); }
void AppConst::setHotUpdateUrl(std::string url) { hotUpdateUrl() = std::move(url); }

}  // namespace quillmoor
