// The list of pages a batch comparison runs over: one Korean URL, or one
// path below "/ko-kr/", a line; empty lines and lines starting with "#" are
// skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace site {
class SiteTable;
}

namespace compare {

struct BatchPage {
    int line = 0;
    std::string krUrl;
    std::string usUrl;
};

struct BadLine {
    int line = 0;
    std::string text;
};

struct BatchList {
    std::vector<BatchPage> pages;
    std::vector<BadLine> badLines;
};

// A line is good when it is the Korean edition's root URL or lies below it,
// or is a path starting with "/ko-kr/" (taken below the Korean host). ASCII
// text only, as the URL rules work on UTF-16 code units of ASCII here.
BatchList ParseBatchList(std::string_view text, const site::SiteTable& table);

} // namespace compare
