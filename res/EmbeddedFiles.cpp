/*
 * Finds an embedded file by its exact name and returns a view of its bytes, uncopied.
 */
#include "res/EmbeddedFiles.h"

namespace res {

std::string_view EmbeddedText(std::string_view name)
{
    for (const EmbeddedFile& file : EmbeddedFiles()) {
        if (file.name == name)
            return {reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()};
    }
    return {};
}

} // namespace res
