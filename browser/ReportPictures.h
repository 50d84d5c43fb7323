// The pictures of a compared pair for the HTML report: both pages as they
// are shown, scaled down until together they keep within the report's
// budget for a page, with the elements of the findings boxed on them.
#pragma once

#include "compare/Findings.h"
#include "compare/Report.h"
#include "platform/WebView2.h"

#include <functional>
#include <memory>
#include <vector>

class ReportPictures {
public:
    using Handler = std::function<void(compare::PagePictures pictures)>;

    ReportPictures();
    ~ReportPictures();
    ReportPictures(const ReportPictures&) = delete;
    ReportPictures& operator=(const ReportPictures&) = delete;

    // Takes both pictures and the boxes of the elements `findings` name on
    // each side; `onTaken` runs once, later, on the main loop, with an empty
    // picture for an edition the engine could not draw. A newer call drops
    // the one before, whose handler then never runs; so does this object's
    // end.
    void Take(const platform::ICoreWebView2* kr, const platform::ICoreWebView2* us,
              const std::vector<compare::Finding>& findings, Handler onTaken);

private:
    struct Run;

    void Capture(const std::shared_ptr<Run>& run);
    void OnPartDone(const std::shared_ptr<Run>& run);

    std::shared_ptr<Run> m_run;
};
