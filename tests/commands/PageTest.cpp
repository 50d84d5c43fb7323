// Keys typed into a page's fields belong to the page: letters that are the
// view's keys elsewhere are typed, and the page's own copy, cut and paste
// work. Nothing is navigated.
#include "browser/TALVERNView.h"
#include "tests/commands/AppTest.h"

namespace commands_test {
namespace {

using site::RegionKr;
using site::RegionUs;

const std::string kForm = "game/form/";

class PageTyping : public AppTest {
protected:
    // The Korean view active, both editions on the form page.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AppTest::SetUp());
        const CTALVERNView& kr = View(RegionKr);
        if (ActiveView() != &kr) {
            ASSERT_NO_FATAL_FAILURE(ClickTab(kr));
        }
        if (Source(kr) != Url(RegionKr, kForm)) {
            ASSERT_NO_FATAL_FAILURE(FollowLink(kr, "to-form", kForm));
        }
        Site().ClearRequests();
    }

    void TearDown() override
    {
        // A navigation the typing set off would be asked for within this.
        testing_support::RunFor(kSettle);
        EXPECT_EQ(Requests(), std::vector<std::string>{}) << "typing into the page navigated";
        EXPECT_EQ(Source(View(RegionKr)), Url(RegionKr, kForm));
        EXPECT_EQ(Source(View(RegionUs)), Url(RegionUs, kForm));
    }

    static std::string ValueOf(const std::string& id)
    {
        return RunScript(View(RegionKr), "document.getElementById('" + id + "').value");
    }

    // Clicks into the field and selects what it holds.
    void SelectAllIn(const std::string& id)
    {
        ClickElement(View(RegionKr), id);
        PressKey('a', wxMOD_CONTROL);
    }
};

TEST_F(PageTyping, TypesTheViewsKeysIntoFields)
{
    for (const char* id : {"field", "notes"}) {
        SCOPED_TRACE(id);
        SelectAllIn(id);
        TypeText("hbf");
        EXPECT_EQ(ValueOf(id), "hbf");
    }
}

TEST_F(PageTyping, CopiesCutsAndPastesInFields)
{
    SelectAllIn("field");
    TypeText("talvern");
    SelectAllIn("field");
    PressKey('c', wxMOD_CONTROL);
    SelectAllIn("notes");
    PressKey('v', wxMOD_CONTROL);
    EXPECT_EQ(ValueOf("notes"), "talvern");

    SelectAllIn("field");
    TypeText("hbf");
    SelectAllIn("field");
    PressKey('x', wxMOD_CONTROL);
    EXPECT_EQ(ValueOf("field"), "");
    SelectAllIn("notes");
    PressKey('v', wxMOD_CONTROL);
    EXPECT_EQ(ValueOf("notes"), "hbf");
}

} // namespace
} // namespace commands_test
