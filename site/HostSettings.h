// The site's two host names, the only settings of the program: compiled-in
// defaults, overridden by the settings store, overridden in turn by the
// environment.
#pragma once

#include "site/SiteTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace site {

// Why a value is not a usable host; empty when it is one. A value is "host"
// or "host:port": a DNS name, an IPv4 literal or a bracketed IPv6 literal,
// with a port from 1 to 65535.
std::string HostValueProblem(std::string_view value);

struct HostSource {
    std::optional<std::string> storeKr; // Site/KrHost
    std::optional<std::string> storeUs; // Site/UsHost
    std::optional<std::string> envKr;   // TALVERN_KR_HOST
    std::optional<std::string> envUs;   // TALVERN_US_HOST
};

SiteHosts DefaultHosts();

// The hosts for this run, or a message that names the refused setting and
// its value.
std::variant<SiteHosts, std::string> ResolveHosts(const SiteHosts& defaults, const HostSource& source);

} // namespace site
