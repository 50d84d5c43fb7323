// The settings store the framework keeps its state in (recent files, window
// placement) and the two site hosts read from it.
#pragma once

#include "compare/BatchLimits.h"
#include "site/Counterpart.h"
#include "site/HostSettings.h"
#include "site/SiteTable.h"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

class wxConfigBase;

namespace settings {

inline constexpr const char* kApplicationName = "TALVERN";

// Makes the store for this vendor and application the framework's own: the
// registry key on Windows, an XDG configuration file elsewhere.
void InstallStore();

// Writes what the framework keeps in the store, making the store's folder
// first when it is still missing. Done while the application still runs, so
// that a failure is reported like any other.
void SaveStore(wxConfigBase& store);

// The hosts for this run from the built-in defaults, the store's Site/KrHost
// and Site/UsHost, and the environment; or why they are refused.
std::variant<site::SiteHosts, std::string> ReadSiteHosts(const wxConfigBase& store);

// [Compare] SameInBoth: names written the same in both editions, one a
// line; the program's own name until the user changes the list.
std::vector<std::string> ReadSameInBoth(const wxConfigBase& store);
void WriteSameInBoth(wxConfigBase& store, const std::vector<std::string>& names);

// [Compare] Layout: where the compare pane is and whether it is shown, as
// the pane manager writes it; empty when never saved.
std::string ReadComparePaneLayout(const wxConfigBase& store);
void WriteComparePaneLayout(wxConfigBase& store, const std::string& layout);

// [Compare] ShowAgreeing: whether the compare pane lists the structure and
// page-fact rows where the editions agree; off until the user turns it on.
bool ReadShowAgreeing(const wxConfigBase& store);
void WriteShowAgreeing(wxConfigBase& store, bool show);

// [Compare] BatchRecyclePages and BatchMemoryCeilingMiB: when a batch
// makes its views anew; the built-in values where unset (and one job, which
// the command line sets), or the refusal of a value that is no whole number
// of at least 1.
std::variant<compare::BatchSettings, std::string> ReadBatchSettings(const wxConfigBase& store);

// [Session] Kr and Us: the page each edition's tab showed as the last run
// ended, empty for its home; only a page of that edition is kept or read.
// [Session] Restore=0 opens the homes all the same.
struct SessionPages {
    std::u16string kr;
    std::u16string us;
};
SessionPages ReadSessionPages(const wxConfigBase& store, const site::SiteTable& table);
void WriteSessionPages(wxConfigBase& store, const site::SiteTable& table, const SessionPages& pages);

// [Following] PinnedPairs: the pairs the user pinned, a Korean and a US
// page a line, split by a tab; only pages of their editions are kept or read.
site::PinnedPairs ReadPinnedPairs(const wxConfigBase& store, const site::SiteTable& table);
void WritePinnedPairs(wxConfigBase& store, const site::PinnedPairs& pinned);

} // namespace settings
