/*
 * Loads and saves the program's settings as entries in a wxWidgets configuration store.
 * InstallStore has to run first, since the application name it sets also decides the path
 * SaveStore works out. Each writer changes its entries and then calls SaveStore, so a change is
 * flushed at once. Lists are kept as one value with a line per item, and session pages and pinned
 * pairs are checked against the site table when they are read.
 */
#include "shell/Settings.h"

#include "compare/BatchLimits.h"
#include "res/Text.h"
#include "site/Url.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/arrstr.h>

#include <cstdlib>
#include <optional>

namespace settings {

namespace {

std::optional<std::string> StoreEntry(const wxConfigBase& store, const char* key)
{
    // Read's result tells a missing key from an empty value: the first gives nullopt, the second
    // an empty string.
    wxString value;
    if (!store.Read(key, &value))
        return std::nullopt;
    return std::string(value.utf8_str());
}

std::optional<std::string> EnvironmentEntry(const char* name)
{
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, which must not reach std::string; a variable set to
    // nothing still counts as present.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

void InstallStore()
{
    // The names and the layout come before the wxFileConfig, which works out its file path from
    // them as it is made. Set returns the former store, which is then ours to delete.
    wxTheApp->SetVendorName(res::Text(res::TextId::VendorName));
    wxTheApp->SetAppName(kApplicationName);
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    delete wxConfigBase::Set(new wxFileConfig(wxTheApp->GetAppName(), wxTheApp->GetVendorName()));
}

void SaveStore(wxConfigBase& store)
{
    const wxFileName file(wxFileConfig::GetLocalFileName(wxTheApp->GetAppName()));
    if (!file.DirExists())
        wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    store.Flush();
}

std::variant<site::SiteHosts, std::string> ReadSiteHosts(const wxConfigBase& store)
{
    return site::ResolveHosts(site::DefaultHosts(), {
                                                        .storeKr = StoreEntry(store, "Site/KrHost"),
                                                        .storeUs = StoreEntry(store, "Site/UsHost"),
                                                        .envKr = EnvironmentEntry("TALVERN_KR_HOST"),
                                                        .envUs = EnvironmentEntry("TALVERN_US_HOST"),
                                                    });
}

std::vector<std::string> ReadSameInBoth(const wxConfigBase& store)
{
    std::vector<std::string> names;
    // With the key missing, the default gives the one name "TALVERN"; a list saved empty stays
    // empty, since the key is then there. The zero escape character turns escaping off, so a
    // backslash in a name is kept as it is.
    for (const wxString& name : wxSplit(store.Read("Compare/SameInBoth", kApplicationName), '\n', '\0')) {
        if (!name.empty())
            names.emplace_back(name.utf8_str());
    }
    return names;
}

void WriteSameInBoth(wxConfigBase& store, const std::vector<std::string>& names)
{
    wxArrayString lines;
    // A name must hold no line break, or it would come back as two names.
    for (const std::string& name : names)
        lines.Add(wxString::FromUTF8(name));
    store.Write("Compare/SameInBoth", wxJoin(lines, '\n', '\0'));
    SaveStore(store);
}

std::string ReadComparePaneLayout(const wxConfigBase& store)
{
    return std::string(store.Read("Compare/Layout", wxString()).utf8_str());
}

void WriteComparePaneLayout(wxConfigBase& store, const std::string& layout)
{
    store.Write("Compare/Layout", wxString::FromUTF8(layout));
    SaveStore(store);
}

bool ReadShowAgreeing(const wxConfigBase& store)
{
    return store.ReadBool("Compare/ShowAgreeing", false);
}

void WriteShowAgreeing(wxConfigBase& store, bool show)
{
    store.Write("Compare/ShowAgreeing", show);
    SaveStore(store);
}

std::variant<compare::BatchSettings, std::string> ReadBatchSettings(const wxConfigBase& store)
{
    compare::BatchSettings settings;
    // The loop needs pointers of one type, so the int recyclePages goes through a size_t and is
    // put back after it.
    std::size_t pages = static_cast<std::size_t>(settings.recyclePages);
    for (const auto& [key, value] : {std::pair{"Compare/BatchRecyclePages", &pages},
                                     std::pair{"Compare/BatchMemoryCeilingMiB", &settings.memoryCeilingMiB}}) {
        const auto text = StoreEntry(store, key);
        if (!text)
            continue;
        const auto count = compare::ParseCount(*text, 1);
        // The first bad value ends the reading, and its message quotes key and text; a stored 0,
        // for one, is below the least count of 1.
        if (!count) {
            return "TALVERN: " + res::Utf8Text(res::TextId::SettingNamed) + key +
                   res::Utf8Text(res::TextId::SettingValueStart) + *text +
                   res::Utf8Text(res::TextId::BatchSettingMustBeCount);
        }
        *value = static_cast<std::size_t>(*count);
    }
    settings.recyclePages = static_cast<int>(pages);
    return settings;
}

namespace {

// Indexed by the region's own value, so the two entries must stay in that order.
constexpr const char* kSessionKeys[] = {"Session/Us", "Session/Kr"}; // by site::SiteRegion

} // namespace

SessionPages ReadSessionPages(const wxConfigBase& store, const site::SiteTable& table)
{
    SessionPages pages;
    if (!store.ReadBool("Session/Restore", true))
        return pages;
    for (const site::SiteRegion edition : {site::RegionKr, site::RegionUs}) {
        const std::u16string page = site::Utf16FromUtf8(store.Read(kSessionKeys[edition], wxString()).utf8_string());
        if (table.IsInEdition(page, edition))
            (edition == site::RegionKr ? pages.kr : pages.us) = page;
    }
    return pages;
}

void WriteSessionPages(wxConfigBase& store, const site::SiteTable& table, const SessionPages& pages)
{
    for (const site::SiteRegion edition : {site::RegionKr, site::RegionUs}) {
        const std::u16string& page = edition == site::RegionKr ? pages.kr : pages.us;
        // Deleting the entry keeps a page from an earlier run from coming back when this edition's
        // tab ended outside its site.
        if (table.IsInEdition(page, edition))
            store.Write(kSessionKeys[edition], wxString::FromUTF8(site::Utf8FromUtf16(page)));
        else
            store.DeleteEntry(kSessionKeys[edition]);
    }
    SaveStore(store);
}

site::PinnedPairs ReadPinnedPairs(const wxConfigBase& store, const site::SiteTable& table)
{
    site::PinnedPairs pinned;
    for (const wxString& line : wxSplit(store.Read("Following/PinnedPairs", wxString()), '\n', '\0')) {
        // Only the first tab splits the line. Without a tab, kr is the whole line and us is empty,
        // and the pair still has to pass the edition checks.
        const std::string kr(line.BeforeFirst('\t').utf8_str());
        const std::string us(line.AfterFirst('\t').utf8_str());
        if (table.IsInEdition(site::Utf16FromUtf8(kr), site::RegionKr) &&
            table.IsInEdition(site::Utf16FromUtf8(us), site::RegionUs))
            pinned.Pin(kr, us);
    }
    return pinned;
}

void WritePinnedPairs(wxConfigBase& store, const site::PinnedPairs& pinned)
{
    wxArrayString lines;
    for (const site::PinnedPair& pair : pinned.Pairs())
        lines.Add(wxString::FromUTF8(pair.kr) + '\t' + wxString::FromUTF8(pair.us));
    store.Write("Following/PinnedPairs", wxJoin(lines, '\n', '\0'));
    SaveStore(store);
}

} // namespace settings
