// The URL rules and one mirroring decision, on a typical page URL and on a
// 2 KB URL with a long query.
#include "MirrorFakes.h"

#include <benchmark/benchmark.h>

namespace {

const site::SiteTable kTable({"kr.talvern.com", "us.talvern.com"});

std::u16string TypicalUrl()
{
    std::u16string url = u"https://kr.talvern.com/ko-kr/game/news/articles/23917?category=patch-notes&page=3#c";
    url.resize(100, u'x');
    return url;
}

std::u16string LongUrl()
{
    std::u16string url = u"https://kr.talvern.com/ko-kr/game/search/?q=";
    while (url.size() < 2048)
        url += u"%ED%83%88%EB%B2%84%EB%A5%B8&filter=item-";
    url.resize(2048);
    return url;
}

std::u16string UrlFor(const benchmark::State& state)
{
    return state.range(0) == 0 ? TypicalUrl() : LongUrl();
}

void UrlArgs(benchmark::internal::Benchmark* b)
{
    b->ArgName("long")->Arg(0)->Arg(1);
}

void BM_IsInSite(benchmark::State& state)
{
    const std::u16string url = UrlFor(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(kTable.IsInSite(url));
}
BENCHMARK(BM_IsInSite)->Apply(UrlArgs);

// The US view's URL, so that the Korean root is searched in vain first.
void BM_IsInSiteUsUrl(benchmark::State& state)
{
    const std::u16string url = kTable.TranslateUrl(UrlFor(state), site::RegionKr);
    for (auto _ : state)
        benchmark::DoNotOptimize(kTable.IsInSite(url));
}
BENCHMARK(BM_IsInSiteUsUrl)->Apply(UrlArgs);

void BM_TranslateUrl(benchmark::State& state)
{
    const std::u16string url = UrlFor(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(kTable.TranslateUrl(url, site::RegionKr));
}
BENCHMARK(BM_TranslateUrl)->Apply(UrlArgs);

void BM_UrlsDiffer(benchmark::State& state)
{
    const std::u16string a = UrlFor(state);
    std::u16string b = a;
    for (char16_t& c : b)
        c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    for (auto _ : state)
        benchmark::DoNotOptimize(site::UrlsDiffer(a, b));
}
BENCHMARK(BM_UrlsDiffer)->Apply(UrlArgs);

// One whole decision: a Korean completion mirrored into the US view, then
// that view's echo releasing the holds.
void BM_MirrorNavigationPair(benchmark::State& state)
{
    site::PairingState pairing;
    pairing.EnableMirroring();
    fakes::View kr{site::RegionKr}, us{site::RegionUs};
    fakes::Documents documents;
    documents.documents = {{&kr}, {&us}};
    kr.browser->source = UrlFor(state);
    us.browser->source = kTable.TranslateUrl(kr.browser->source, site::RegionKr);
    const auto args = platform::MakeRef<fakes::Args>(true);
    for (auto _ : state) {
        site::MirrorNavigation(pairing, kTable, documents, kr, kr.browser.Get(), args.Get());
        site::MirrorNavigation(pairing, kTable, documents, us, us.browser.Get(), args.Get());
        us.browser->navigations.clear();
    }
}
BENCHMARK(BM_MirrorNavigationPair)->Apply(UrlArgs);

} // namespace
