/*
 * Builds a zip archive from names and bytes in memory, adding the entries in order and writing
 * them out on closing.
 */
#include "support/ZipWriter.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace testsupport {

void writeZip(const std::string& path, const ZipEntries& entries, bool stored) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "zip_open " << error;
    for (const auto& [name, bytes] : entries) {
        // The 0 leaves the bytes owned by `entries`; libzip reads them only in zip_close, so they
        // must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        if (stored) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

}  // namespace testsupport
