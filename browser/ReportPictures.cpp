#include "browser/ReportPictures.h"

#include "compare/ReportHtml.h"
#include "platform/PageCapture.h"
#include "platform/ScriptWorld.h"
#include "res/EmbeddedFiles.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace {

constexpr const char* kWorldName = "talvern-report";

// Tried in turn until both pictures of a page fit the budget together.
constexpr platform::CaptureOptions kSteps[] = {
    {480, 4000, 70}, {400, 3200, 55}, {320, 2400, 45}, {240, 1800, 35}, {160, 1200, 30},
};

using CssBox = std::array<double, 4>; // x, y, width, height in CSS pixels

std::vector<std::optional<CssBox>> BoxesOf(const std::optional<std::string>& json)
{
    std::vector<std::optional<CssBox>> boxes;
    if (!json)
        return boxes;
    const auto result = nlohmann::json::parse(*json, nullptr, false);
    if (!result.is_string())
        return boxes;
    const auto list = nlohmann::json::parse(result.get<std::string>(), nullptr, false);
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

int Scaled(double css, double factor)
{
    return static_cast<int>(std::lround(css * factor));
}

} // namespace

struct ReportPictures::Run {
    struct Edition {
        const platform::ICoreWebView2* browser = nullptr;
        std::unique_ptr<platform::ScriptWorld> world;
        std::vector<std::size_t> findings; // the finding of each path
        std::vector<std::string> paths;
        std::vector<std::optional<CssBox>> boxes;
        std::optional<platform::CapturedPage> picture;
    };

    std::array<Edition, 2> editions;
    std::size_t step = 0;
    int pending = 0;
    Handler onTaken;

    compare::EditionPicture PictureOf(const Edition& edition) const
    {
        compare::EditionPicture out;
        if (!edition.picture || edition.picture->documentWidth <= 0)
            return out;
        const platform::CapturedPage& page = *edition.picture;
        out = {page.mimeType, page.bytes, page.width, page.height, {}};
        const double factor = page.width / page.documentWidth;
        for (std::size_t i = 0; i < edition.boxes.size() && i < edition.findings.size(); ++i) {
            if (!edition.boxes[i])
                continue;
            const auto& [x, y, width, height] = *edition.boxes[i];
            const int top = Scaled(y, factor);
            // Below the part of a long page the picture keeps.
            if (top >= page.height)
                continue;
            out.boxes.push_back({edition.findings[i], Scaled(x, factor), top, std::max(1, Scaled(width, factor)),
                                 std::max(1, Scaled(height, factor))});
        }
        return out;
    }
};

ReportPictures::ReportPictures() = default;
ReportPictures::~ReportPictures() = default;

void ReportPictures::Take(const platform::ICoreWebView2* kr, const platform::ICoreWebView2* us,
                          const std::vector<compare::Finding>& findings, Handler onTaken)
{
    auto run = std::make_shared<Run>();
    run->onTaken = std::move(onTaken);
    m_run = run;
    for (const bool korean : {true, false}) {
        Run::Edition& edition = run->editions[korean ? 0 : 1];
        edition.browser = korean ? kr : us;
        for (std::size_t i = 0; i < findings.size(); ++i) {
            const compare::Side& side = korean ? findings[i].kr : findings[i].us;
            if (findings[i].flagged && !side.path.empty()) {
                edition.findings.push_back(i);
                edition.paths.push_back(side.path);
            }
        }
        edition.world = std::make_unique<platform::ScriptWorld>(edition.browser, kWorldName);
        if (edition.paths.empty() || !edition.world->IsAttached())
            continue;
        std::string script(res::EmbeddedText("scripts/boxes.js"));
        script.replace(script.rfind("PATHS"), 5, nlohmann::json(edition.paths).dump());
        ++run->pending;
        edition.world->Evaluate(script, [this, weak = std::weak_ptr(run), &edition](std::optional<std::string> json) {
            const auto alive = weak.lock();
            if (!alive)
                return;
            edition.boxes = BoxesOf(json);
            OnPartDone(alive);
        });
    }
    Capture(run);
}

void ReportPictures::Capture(const std::shared_ptr<Run>& run)
{
    for (Run::Edition& edition : run->editions) {
        ++run->pending;
        platform::CapturePage(edition.browser, kSteps[run->step],
                              [this, weak = std::weak_ptr(run), &edition](std::optional<platform::CapturedPage> page) {
                                  const auto alive = weak.lock();
                                  if (!alive)
                                      return;
                                  edition.picture = std::move(page);
                                  OnPartDone(alive);
                              });
    }
}

void ReportPictures::OnPartDone(const std::shared_ptr<Run>& run)
{
    if (--run->pending > 0)
        return;
    std::size_t bytes = 0;
    for (const Run::Edition& edition : run->editions)
        bytes += edition.picture ? edition.picture->bytes.size() : 0;
    if (bytes > compare::kPagePictureBudget) {
        if (run->step + 1 < std::size(kSteps)) {
            ++run->step;
            Capture(run);
            return;
        }
        for (Run::Edition& edition : run->editions)
            edition.picture.reset();
    }
    compare::PagePictures pictures{run->PictureOf(run->editions[0]), run->PictureOf(run->editions[1])};
    const Handler onTaken = std::move(run->onTaken);
    m_run.reset();
    onTaken(std::move(pictures));
}
