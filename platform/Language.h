// The interface language is the program's, Korean, whatever the session's.
#pragma once

#include <span>

namespace platform {

// The framework's own texts from `frameworkCatalogue` (a compiled gettext
// catalogue), the toolkit's and the engine's from their Korean gettext
// catalogues, in this process and in the engine's processes it starts.
// Call it before the toolkit starts and again after, as the toolkit sets
// the locale from the environment.
void UseProgramLanguage(std::span<const unsigned char> frameworkCatalogue);

} // namespace platform
