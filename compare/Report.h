// The findings of one or more page pairs as a report: JSON for programs, CSV
// with a byte order mark for spreadsheets, HTML for people (ReportHtml.h).
// The JSON format is described in the README.
#pragma once

#include "compare/Findings.h"
#include "compare/UntranslatedShare.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace compare {

// Where the element of a finding is on a picture of its page, in the
// picture's pixels.
struct ElementBox {
    std::size_t finding = 0; // index into PageReport::findings
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ElementBox&, const ElementBox&) = default;
};

// One edition's page as it was shown, encoded (JPEG or PNG); empty bytes
// when there is none.
struct EditionPicture {
    std::string mimeType;
    std::string bytes;
    int width = 0;
    int height = 0;
    std::vector<ElementBox> boxes;
    friend bool operator==(const EditionPicture&, const EditionPicture&) = default;
};

struct PagePictures {
    EditionPicture kr;
    EditionPicture us;
    friend bool operator==(const PagePictures&, const PagePictures&) = default;
};

struct PageReport {
    std::string krUrl;
    std::string usUrl;
    // Why the pair could not be compared; empty when it was.
    std::string error;
    std::vector<Finding> findings;
    // How much of the Korean page is untranslated; nullopt when the pair was
    // not compared, or was read back from a report that did not say.
    std::optional<TranslationShare> share;
    // For the HTML report only: the JSON does not keep them.
    PagePictures pictures;
    friend bool operator==(const PageReport&, const PageReport&) = default;
};

// Whether a report holds every page of its list, or only those finished
// before the run was stopped or while it still goes on.
enum class ReportStatus { Partial, Complete };

// Defined in ReportLayout.h: a caller writing several files of one report
// lays its pages out once and gives the layout to each.
struct ReportLayout;

std::string ReportJson(const std::vector<PageReport>& pages, ReportStatus status);
// As above, with `layout` the LayOutReport of `pages`.
std::string ReportJson(const std::vector<PageReport>& pages, const ReportLayout& layout, ReportStatus status);

// The version of the JSON format ReportJson writes; ParseReportJson reads it
// and every older one.
inline constexpr int kReportVersion = 2;

// Why a file is not a report of ours that can be read back.
enum class ReportProblem { NotJson, OtherFormat, NewerVersion };

// The pages of a report ReportJson wrote, with their findings as they were
// before site-wide ones were taken out of the pages' lists, in the order
// written.
std::variant<std::vector<PageReport>, ReportProblem> ParseReportJson(std::string_view json);

// One row per site-wide finding first, then the pages least translated
// first: one row per difference (findings that agree are left out), and one
// per failed pair; Korean column and kind names, an element named by its
// locator only.
std::string ReportCsv(const std::vector<PageReport>& pages);
// As above, with `layout` the LayOutReport of `pages`.
std::string ReportCsv(const std::vector<PageReport>& pages, const ReportLayout& layout);

} // namespace compare
