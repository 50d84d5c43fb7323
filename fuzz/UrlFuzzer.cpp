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
        const std::int32_t to = from == site::RegionKr ? site::RegionUs : site::RegionKr;
        const std::u16string translated = kTable.TranslateUrl(a, from);
        if (!kTable.IsInEdition(a, from)) {
            Check(translated == a);
            continue;
        }
        // A page of one edition becomes a page of the other with the same
        // path after the root, query and fragment, and comes back as itself.
        Check(kTable.IsInEdition(translated, to) && !kTable.IsInEdition(translated, from));
        const std::u16string back = kTable.TranslateUrl(translated, to);
        Check(kTable.IsInEdition(back, from));
        Check(kTable.TranslateUrl(back, from) == translated);
        const std::u16string_view pageAfterRoot = a.substr(a.find(u'/', 8) + 7);
        Check(translated.ends_with(pageAfterRoot) && back.ends_with(pageAfterRoot));
    }
    Check(!site::UrlsDiffer(a, a));
    Check(site::UrlsDiffer(a, b) == site::UrlsDiffer(b, a));
    return 0;
}
