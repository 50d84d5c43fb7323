/*
 * Copies a table text, found by TextView, into a wxString.
 */
#include "res/Text.h"

namespace res {

wxString Text(TextId id)
{
    const std::wstring_view text = TextView(id);
    return wxString(text.data(), text.size());
}

} // namespace res
