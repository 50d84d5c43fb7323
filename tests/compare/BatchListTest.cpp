/*
 * Feeds short batch texts to the parser and checks which lines become pairs of Korean and US
 * addresses and which come back as bad lines with their number. The tests share one site table,
 * whose two hosts decide which addresses count as Korean and what the US address of a pair is.
 */
#include "compare/BatchList.h"

#include "site/SiteTable.h"

#include <gtest/gtest.h>

namespace {

const site::SiteTable kTable({"kr.test:8443", "us.test:8443"});

TEST(BatchList, KoreanUrlsAndPathsArePagesAndEverythingElseIsABadLineByNumber)
{
    const auto list = compare::ParseBatchList("# pages to check\n"
                                              "https://kr.test:8443/ko-kr/game/news/3\r\n"
                                              "\n"
                                              "  /ko-kr/game/  \n"
                                              "/en-us/game/\n"
                                              "https://us.test:8443/en-us/game/\n"
                                              "https://kr.test:8443/en-us/game/\n"
                                              "http://kr.test:8443/ko-kr/game/\n"
                                              "https://elsewhere.test/?next=https://kr.test:8443/ko-kr/x\n"
                                              "/ko-kr/게임\n"
                                              "/ko-kr/a b\n"
                                              "https://kr.test:8443/ko-kr/shop?item=1#top",
                                              kTable);
    ASSERT_EQ(list.pages.size(), 3u);
    EXPECT_EQ(list.pages[0].line, 2);
    EXPECT_EQ(list.pages[0].krUrl, "https://kr.test:8443/ko-kr/game/news/3");
    EXPECT_EQ(list.pages[0].usUrl, "https://us.test:8443/en-us/game/news/3");
    EXPECT_EQ(list.pages[1].line, 4);
    EXPECT_EQ(list.pages[1].krUrl, "https://kr.test:8443/ko-kr/game/");
    EXPECT_EQ(list.pages[2].usUrl, "https://us.test:8443/en-us/shop?item=1#top");
    std::vector<int> bad;
    for (const auto& line : list.badLines)
        bad.push_back(line.line);
    EXPECT_EQ(bad, (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(list.badLines[0].text, "/en-us/game/");
}

TEST(BatchList, EmptyTextHasNoPages)
{
    EXPECT_TRUE(compare::ParseBatchList("", kTable).pages.empty());
    EXPECT_TRUE(compare::ParseBatchList("\n\n# only a comment\n", kTable).badLines.empty());
}

} // namespace
