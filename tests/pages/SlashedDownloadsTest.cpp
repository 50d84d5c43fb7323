// Downloads whose server-given name holds "/", on which the engine's network
// process ends before any handler of the program sees the answer: the program
// survives, the file is saved whole inside the download folder under a safe
// name of its own (or, cut off, not at all, and said so), nothing lands
// outside it, and the next page of both editions still loads.
#include "browser/TALVERNView.h"
#include "platform/PageRequests.h"
#include "shell/TALVERNApp.h"
#include "tests/pages/PageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace pages_test;
using testing_support::RunUntil;

std::set<fs::path> FilesBelow(const fs::path& folder)
{
    std::set<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        files.insert(entry.path());
    return files;
}

std::string ContentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using SlashedDownloads = PageRequestsTest;

TEST_F(SlashedDownloads, AreSavedInsideTheDownloadFolderAndBothEditionsGoOn)
{
    const struct {
        const char* link;
        const char* file;
        // Cut off mid-way by the server: nothing is saved.
        bool fails;
    } cases[] = {
        {"download-slashed", "slashed.txt", false},
        {"download-climbing", "climbing.txt", false},
        {"download-slashed-cut", "cut.bin", true},
    };
    const fs::path folder = platform::DownloadFolder();
    // Where "../../outside/sub/" of the folder would lead.
    const fs::path outside = folder.parent_path().parent_path() / "outside";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/requests/downloads/"));
        const std::set<fs::path> before = FilesBelow(folder);
        wxGetApp().ShowStatus("");
        Click(*m_kr, c.link);
        ASSERT_TRUE(RunUntil(
            [] { return StatusText().StartsWith(L"다운로드 완료: ") || StatusText().StartsWith(L"다운로드 실패: "); },
            app_test::kLoadTimeout))
            << StatusText().utf8_string();

        std::set<fs::path> added;
        for (const fs::path& file : FilesBelow(folder))
            if (!before.contains(file))
                added.insert(file);
        if (c.fails) {
            EXPECT_EQ(added, std::set<fs::path>{});
            EXPECT_EQ(StatusText(), wxString(L"다운로드 실패: ") + c.file);
        } else {
            ASSERT_EQ(added.size(), 1u);
            const fs::path saved = *added.begin();
            EXPECT_EQ(saved.parent_path(), folder);
            const std::string name = saved.filename().string();
            EXPECT_TRUE(name == c.file || name.starts_with(fs::path(c.file).stem().string() + " (")) << name;
            EXPECT_TRUE(ContentOf(saved).starts_with("slashed #")) << ContentOf(saved);
            EXPECT_EQ(StatusText(), wxString(L"다운로드 완료: ") + wxString::FromUTF8(saved.string()));
        }
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(folder / "outside"));

        // Both editions show their page again and load the next one.
        EXPECT_TRUE(WaitForBoth("game/requests/downloads/"))
            << app_test::SourceOf(*m_kr) << " and " << app_test::SourceOf(*m_us);
        ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/news/"));
        EXPECT_EQ(app_test::RunScript(*m_kr, "document.body.dataset.page"), "news");
        EXPECT_EQ(app_test::RunScript(*m_us, "document.body.dataset.page"), "news");
    }
}

} // namespace
