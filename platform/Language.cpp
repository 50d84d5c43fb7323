#include "platform/Language.h"

#include <wx/arrstr.h>
#include <wx/translation.h>

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace platform {

namespace {

constexpr char kLanguage[] = "ko";
// The engine's gettext domain.
constexpr char kEngineDomain[] = "WebKitGTK-4.0";

class CatalogueLoader final : public wxTranslationsLoader {
public:
    explicit CatalogueLoader(std::span<const unsigned char> catalogue) : m_catalogue(catalogue) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override
    {
        if (!domain.StartsWith("wxstd") || language != kLanguage || m_catalogue.empty())
            return nullptr;
        wxScopedCharBuffer data = wxScopedCharBuffer::CreateNonOwned(reinterpret_cast<const char*>(m_catalogue.data()),
                                                                     m_catalogue.size());
        return wxMsgCatalog::CreateFromData(data, domain);
    }

    wxArrayString GetAvailableTranslations(const wxString& domain) const override
    {
        wxArrayString languages;
        if (domain.StartsWith("wxstd"))
            languages.push_back(kLanguage);
        return languages;
    }

private:
    std::span<const unsigned char> m_catalogue;
};

bool IsPlainC(const char* locale)
{
    return !locale || std::string_view(locale) == "C" || std::string_view(locale) == "POSIX";
}

} // namespace

void UseProgramLanguage(std::span<const unsigned char> frameworkCatalogue)
{
    // gettext's own choice of language, which it ignores while messages are
    // in the plain C locale, and whose texts are lost in its ASCII: there the
    // C locale in UTF-8 stands in. The environment carries all to the
    // engine's processes.
    setenv("LANGUAGE", kLanguage, 1);
    const struct {
        int category;
        const char* variable;
    } categories[] = {{LC_CTYPE, "LC_CTYPE"}, {LC_MESSAGES, "LC_MESSAGES"}};
    for (const auto& [category, variable] : categories) {
        if (IsPlainC(std::setlocale(category, ""))) {
            std::setlocale(category, "C.UTF-8");
            setenv(variable, "C.UTF-8", 1);
        }
    }
    bind_textdomain_codeset(kEngineDomain, "UTF-8");

    if (wxTranslations::Get())
        return;
    auto translations = std::make_unique<wxTranslations>();
    translations->SetLanguage(kLanguage);
    translations->SetLoader(new CatalogueLoader(frameworkCatalogue));
    translations->AddStdCatalog();
    wxTranslations::Set(translations.release());
}

} // namespace platform
