// The pictures of a compared pair for the HTML report: both pages as they
// are shown, scaled down until together they keep within the report's
// budget for a page, with the elements of the findings boxed on them. The
// snapshots are taken while the views still show the page; they are scaled
// and encoded on a worker thread while the views go on to other pages.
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
    // Says whether the pictures are still wanted; the views may go on.
    using SnapshotHandler = std::function<bool()>;

    ReportPictures();
    ~ReportPictures();
    ReportPictures(const ReportPictures&) = delete;
    ReportPictures& operator=(const ReportPictures&) = delete;

    // Takes both snapshots and the boxes of the elements `findings` name on
    // each side, then runs `onSnapshots`, on the main loop. A newer call
    // drops the one before that has not got that far, whose handlers then
    // never run; so does this object's end. Once `onSnapshots` says yes, the
    // pictures are encoded whatever comes after, and `onTaken` runs once,
    // later, on the main loop, with an empty picture for an edition the
    // engine could not draw.
    void Take(const platform::ICoreWebView2* kr, const platform::ICoreWebView2* us,
              const std::vector<compare::Finding>& findings, Handler onTaken, SnapshotHandler onSnapshots = {});

private:
    struct Run;

    void OnPartDone(const std::shared_ptr<Run>& run);

    std::shared_ptr<Run> m_run;
};
