// Feeds arbitrary UTF-16 text to the URL rules and checks what must always
// hold, whatever the input.
#include "site/SiteTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const site::SiteTable kTable({"kr.talvern.com", "us.talvern.com"});

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Contains(std::u16string_view text, std::u16string_view part)
{
    return text.find(part) != std::u16string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first half is one URL, the second the other.
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    const std::u16string_view a = std::u16string_view(text).substr(0, text.size() / 2);
    const std::u16string_view b = std::u16string_view(text).substr(text.size() / 2);

    static_cast<void>(kTable.IsInSite(a));
    static_cast<void>(kTable.HomeUrlFor(static_cast<std::int32_t>(size)));
    for (const std::int32_t from : {std::int32_t{site::RegionKr}, std::int32_t{site::RegionUs}}) {
        const std::u16string translated = kTable.TranslateUrl(a, from);
        const std::u16string& source = from == site::RegionKr ? kTable.m_strKrSitePath : kTable.m_strUsSitePath;
        if (!Contains(a, source)) {
            Check(translated == a);
            Check(!site::UrlsDiffer(a, translated));
        }
    }
    Check(!site::UrlsDiffer(a, a));
    Check(site::UrlsDiffer(a, b) == site::UrlsDiffer(b, a));
    return 0;
}
