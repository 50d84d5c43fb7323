// The program's own texts for windows, from the table in res/TextTable.h.
#pragma once

#include <wx/string.h>

#include "res/TextTable.h"

namespace res {

wxString Text(TextId id);

} // namespace res
