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

// One whole pair of loads through the entry points: a Korean navigation
// started, committed (and followed into the US view) and completed, then the
// US view's owed load absorbed. Two pages alternate.
void BM_FollowPair(benchmark::State& state)
{
    using site::NavigationCause;
    using site::ViewEvent;
    site::PairingState pairing;
    pairing.EnableMirroring();
    fakes::View kr{site::RegionKr}, us{site::RegionUs};
    const fakes::Views views{&kr, &us};
    const std::u16string pages[] = {UrlFor(state), UrlFor(state) + u"2"};
    const auto load = [&](fakes::View& view, const std::u16string& url, NavigationCause cause) {
        for (const auto kind : {ViewEvent::Kind::Starting, ViewEvent::Kind::Committed}) {
            const ViewEvent event{.kind = kind, .url = url, .cause = cause, .httpStatus = 200};
            site::FollowNavigationEvent(pairing, kTable, views, view, event);
        }
        site::MirrorNavigation(pairing, kTable, views, view, {});
    };
    long iteration = 0;
    for (auto _ : state) {
        const std::u16string& page = pages[iteration++ % 2];
        load(kr, page, NavigationCause::User);
        load(us, kTable.TranslateUrl(page, site::RegionKr), NavigationCause::Program);
        us.navigations.clear();
    }
}
BENCHMARK(BM_FollowPair)->Apply(UrlArgs);

} // namespace
