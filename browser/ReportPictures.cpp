/*
 * Collects a snapshot and the element boxes of two pages, then turns them into JPEG pictures with
 * scaled boxes. Take starts up to four asynchronous requests that share one Run, and each callback
 * fills its part and counts down in OnPartDone. The last one moves the editions out of the Run to
 * a worker thread, which encodes them, and the main loop then builds the final pictures for the
 * handler. Until that hand-over the Run lives through m_run, and the callbacks hold it weakly.
 */
#include "browser/ReportPictures.h"

#include "browser/EmbeddedScripts.h"
#include "compare/PictureSteps.h"
#include "compare/ReportHtml.h"
#include "platform/PageCapture.h"
#include "platform/ScriptWorld.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace {

constexpr const char* kWorldName = "talvern-report";

using CssBox = std::array<double, 4>; // x, y, width, height in CSS pixels

// Gives one entry for each element of the script's array, left empty where it is not four numbers,
// so that positions still match the paths sent. Text that is missing or does not parse gives an
// empty list; the parser is told not to throw, and its discarded value is no array.
std::vector<std::optional<CssBox>> BoxesOf(const std::optional<std::string>& json)
{
    std::vector<std::optional<CssBox>> boxes;
    const std::optional<std::string> text = ScriptText(json);
    if (!text)
        return boxes;
    const auto list = nlohmann::json::parse(*text, nullptr, false);
    if (!list.is_array())
        return boxes;
    for (const auto& box : list) {
        if (box.is_array() && box.size() == 4 && std::ranges::all_of(box, [](const auto& n) { return n.is_number(); }))
            boxes.push_back(
                CssBox{box[0].get<double>(), box[1].get<double>(), box[2].get<double>(), box[3].get<double>()});
        else
            boxes.emplace_back();
    }
    return boxes;
}

// Rounds to the nearest pixel: 301 CSS pixels at a factor of 0.5 make 150.5, which becomes 151.
int Scaled(double css, double factor)
{
    return static_cast<int>(std::lround(css * factor));
}

platform::CaptureOptions OptionsOf(const compare::PictureStep& step)
{
    return {step.width, step.maxHeight, step.jpegQuality, platform::CaptureOptions::Encoding::Jpeg};
}

// What the worker thread is given and gives back: nothing of the views.
struct Edition {
    std::vector<std::size_t> findings; // the finding of each box
    std::vector<std::optional<CssBox>> boxes;
    std::optional<platform::PageSnapshot> snapshot;
    std::optional<platform::CapturedPage> picture;

    compare::EditionPicture Picture() const
    {
        compare::EditionPicture out;
        // Without a picture the result stays empty; the width check also keeps the division below
        // from dividing by zero.
        if (!picture || picture->documentWidth <= 0)
            return out;
        const platform::CapturedPage& page = *picture;
        out = {page.mimeType, page.bytes, page.width, page.height, {}};
        const double factor = page.width / page.documentWidth;
        // The box list is empty when the script failed or was not run, so the shorter of the two
        // lists ends the loop.
        for (std::size_t i = 0; i < boxes.size() && i < findings.size(); ++i) {
            if (!boxes[i])
                continue;
            const auto& [x, y, width, height] = *boxes[i];
            const int top = Scaled(y, factor);
            // Below the part of a long page the picture keeps.
            if (top >= page.height)
                continue;
            // A thin element can round to nothing, such as 0.8 CSS pixels at a factor of 0.5, so
            // width and height are kept at one pixel or more.
            out.boxes.push_back({findings[i], Scaled(x, factor), top, std::max(1, Scaled(width, factor)),
                                 std::max(1, Scaled(height, factor))});
        }
        return out;
    }
};

// At the step the snapshots' sizes point to, and at the following ones only
// when the pictures still come out too large.
void Encode(std::array<Edition, 2>& editions)
{
    // An edition without a snapshot leaves its size at the default and adds no bytes below.
    std::array<compare::SnapshotSize, 2> sizes;
    for (std::size_t i = 0; i < editions.size(); ++i) {
        if (editions[i].snapshot)
            sizes[i] = {editions[i].snapshot->width, editions[i].snapshot->height};
    }
    for (std::size_t step = compare::FirstStepWithin(sizes, compare::kPagePictureBudget);
         step < std::size(compare::kPictureSteps); ++step) {
        // The budget covers both editions together, so both are encoded again at each step and
        // stay at the same one.
        std::size_t bytes = 0;
        for (Edition& edition : editions) {
            edition.picture = edition.snapshot
                                  ? platform::EncodeSnapshot(*edition.snapshot, OptionsOf(compare::kPictureSteps[step]))
                                  : std::nullopt;
            bytes += edition.picture ? edition.picture->bytes.size() : 0;
        }
        if (bytes <= compare::kPagePictureBudget)
            return;
    }
    // Even the last step was too large: both pictures are dropped, and the handler gets two empty
    // ones.
    for (Edition& edition : editions)
        edition.picture.reset();
}

} // namespace

// The state of one Take. The count in pending is of callbacks still to come, and index 0 is the
// Korean side, 1 the US side, in each array.
struct ReportPictures::Run {
    std::array<const platform::ICoreWebView2*, 2> browsers{};
    std::array<std::unique_ptr<platform::ScriptWorld>, 2> worlds;
    std::array<Edition, 2> editions;
    int pending = 0;
    Handler onTaken;
    SnapshotHandler onSnapshots;
};

ReportPictures::ReportPictures() = default;
ReportPictures::~ReportPictures() = default;

void ReportPictures::Take(const platform::ICoreWebView2* kr, const platform::ICoreWebView2* us,
                          const std::vector<compare::Finding>& findings, Handler onTaken, SnapshotHandler onSnapshots)
{
    auto run = std::make_shared<Run>();
    run->onTaken = std::move(onTaken);
    run->onSnapshots = std::move(onSnapshots);
    run->browsers = {kr, us};
    // Letting go of the run before is what cancels it: its callbacks then fail to lock their weak
    // pointers and return without touching anything.
    m_run = run;
    std::vector<std::string> paths[2];
    for (const bool korean : {true, false}) {
        const std::size_t side = korean ? 0 : 1;
        for (std::size_t i = 0; i < findings.size(); ++i) {
            const compare::Side& found = korean ? findings[i].kr : findings[i].us;
            // The finding's index and its path are added together, so box n belongs to
            // findings[n]. With findings 0 and 2 flagged on a side, the second box is that of
            // finding 2.
            if (findings[i].flagged && !found.path.empty()) {
                run->editions[side].findings.push_back(i);
                paths[side].push_back(found.path);
            }
        }
    }
    // Both snapshots are asked for at once, before the scripts: the engine
    // draws them while the boxes are measured.
    for (std::size_t side = 0; side < 2; ++side) {
        ++run->pending;
        platform::SnapshotPage(run->browsers[side], OptionsOf(compare::kPictureSteps[0]),
                               [this, weak = std::weak_ptr(run), side](std::optional<platform::PageSnapshot> snapshot) {
                                   const auto alive = weak.lock();
                                   if (!alive)
                                       return;
                                   alive->editions[side].snapshot = std::move(snapshot);
                                   OnPartDone(alive);
                               });
    }
    for (std::size_t side = 0; side < 2; ++side) {
        run->worlds[side] = std::make_unique<platform::ScriptWorld>(run->browsers[side], kWorldName);
        // A side with nothing to box, or whose browser is gone, must not be counted as pending, as
        // no answer would come to count it down.
        if (paths[side].empty() || !run->worlds[side]->IsAttached())
            continue;
        ++run->pending;
        run->worlds[side]->Evaluate(ScriptWith("scripts/boxes.js", {{"PATHS", paths[side]}}),
                                    [this, weak = std::weak_ptr(run), side](std::optional<std::string> json) {
                                        const auto alive = weak.lock();
                                        if (!alive)
                                            return;
                                        alive->editions[side].boxes = BoxesOf(json);
                                        OnPartDone(alive);
                                    });
    }
}

// Called once for each answered request; all but the last return at the count.
void ReportPictures::OnPartDone(const std::shared_ptr<Run>& run)
{
    if (--run->pending > 0)
        return;
    // From here a newer Take can no longer drop this run; the caller's own pointer keeps it alive
    // to the end of the function.
    m_run.reset();
    // A missing handler counts as a yes; a no ends the run here, and onTaken never runs.
    if (run->onSnapshots && !run->onSnapshots())
        return;
    // The worker has the editions to itself until the main loop gets them back.
    auto editions = std::make_shared<std::array<Edition, 2>>(std::move(run->editions));
    // Both closures hold the editions and the handler but not this object, which may therefore be
    // destroyed while the worker is encoding.
    platform::RunOffMainLoop([editions] { Encode(*editions); },
                             [editions, onTaken = std::move(run->onTaken)] {
                                 onTaken({(*editions)[0].Picture(), (*editions)[1].Picture()});
                             });
}
