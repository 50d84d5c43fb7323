// Which pairs the compare pane refuses to read, without a display: a failed
// page, the program's own error page, a blank view, a page outside the site
// and pages that are no counterparts, each with what the pane says.
#include "shell/NotCompared.h"

#include <gtest/gtest.h>

namespace {

using site::CompletionKind;

const site::SiteTable kTable({"kr.test", "us.test"});

PageShown Loaded(const char16_t* source)
{
    return {.source = source};
}

// A page that failed to load, with the error page showing in its place. The status is 0 where no
// HTTP answer came and the cause alone gives the reason; with HttpError the number itself is
// shown, as 404 in "(HTTP 404)".
PageShown FailedAt(const char16_t* source, int httpStatus, site::LoadFailure cause)
{
    return {.source = source,
            .showsErrorPage = true,
            .outcome = {.kind = CompletionKind::Failed, .httpStatus = httpStatus, .cause = cause}};
}

struct GateCase {
    const char* name;
    PageShown kr;
    PageShown us;
    // Lifts the demands that both pages lie in the site and are counterparts. A failed or blank
    // page is refused all the same.
    bool anyPair;
    // Nothing: the pair is compared.
    const wchar_t* reason;
};

// Each case differs from a good pair in as little as possible, so the expected text can be traced
// to one cause.
TEST(NotComparedReason, NamesTheEditionAndWhy)
{
    // The matching pair that the cases start from; most replace just one side of it.
    const PageShown krGame = Loaded(u"https://kr.test/ko-kr/game/");
    const PageShown usGame = Loaded(u"https://us.test/en-us/game/");
    // The table also fixes how reasons are put together: with both sides failed, the Korean one
    // comes first and "; " joins them. An address on the Korean host under /en-us/ counts as
    // outside the site for the Korean side, so host and edition path must both fit.
    const GateCase cases[] = {
        {"counterparts", krGame, usGame, false, nullptr},
        {"counterparts with their own fragments", Loaded(u"https://kr.test/ko-kr/game/#a"),
         Loaded(u"https://us.test/en-us/game/#b"), false, nullptr},
        {"Korean host refused", FailedAt(u"https://kr.test/ko-kr/game/", 0, site::LoadFailure::ConnectionRefused),
         usGame, false, L"한국판 페이지를 불러오지 못했습니다 (연결 거부)"},
        {"Korean port blocked, even for any pair",
         FailedAt(u"https://kr.test:1/ko-kr/game/", 0, site::LoadFailure::BlockedPort), usGame, true,
         L"한국판 페이지를 불러오지 못했습니다 (차단된 포트)"},
        {"US page missing", krGame, FailedAt(u"https://us.test/en-us/game/", 404, site::LoadFailure::HttpError), false,
         L"미국판 페이지를 불러오지 못했습니다 (HTTP 404)"},
        {"both failed", FailedAt(u"https://kr.test/ko-kr/game/", 0, site::LoadFailure::HostNameNotResolved),
         FailedAt(u"https://us.test/en-us/game/", 500, site::LoadFailure::HttpError), true,
         L"한국판 페이지를 불러오지 못했습니다 (이름을 찾을 수 없음); 미국판 페이지를 불러오지 못했습니다 (HTTP 500)"},
        {"own page after a page's process ended",
         {.source = u"https://kr.test/ko-kr/game/", .showsErrorPage = true},
         usGame,
         false,
         L"한국판 페이지를 불러오지 못했습니다 (페이지 프로세스 끝남)"},
        {"blank view", krGame, Loaded(u"about:blank"), true, L"미국판 페이지를 아직 불러오지 않았습니다"},
        {"no page yet", Loaded(u""), usGame, false, L"한국판 페이지를 아직 불러오지 않았습니다"},
        {"Korean page outside the site", Loaded(u"https://kr.test/en-us/game/"), usGame, false,
         L"한국판 페이지가 사이트 밖에 있습니다"},
        {"US page of another site", krGame, Loaded(u"https://elsewhere.test/en-us/game/"), false,
         L"미국판 페이지가 사이트 밖에 있습니다"},
        {"outside the site, any pair", Loaded(u"https://kr.test/en-us/game/"), usGame, true, nullptr},
        {"no counterparts", krGame, Loaded(u"https://us.test/en-us/game/news/"), false,
         L"두 판의 페이지가 서로 대응하지 않습니다"},
        {"no counterparts, any pair", krGame, Loaded(u"https://us.test/en-us/game/news/"), true, nullptr},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result means that the pair may be compared; otherwise it holds the text for the
        // pane.
        const std::optional<wxString> reason = NotComparedReason(c.kr, c.us, kTable, c.anyPair);
        // A case without a reason demands an empty result. For the others, "(compared)" stands in
        // for an empty result, so a pair let through by mistake fails with a readable message
        // instead of reading an empty optional.
        if (c.reason)
            EXPECT_EQ(reason.value_or(L"(compared)"), wxString(c.reason)) << reason.value_or("").utf8_string();
        else
            EXPECT_FALSE(reason) << reason->utf8_string();
    }
}

} // namespace
