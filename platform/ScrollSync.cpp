/*
 * Reports where the user has scrolled a page and scrolls another page to the matching place. The
 * injected script does the measuring: on a scroll it posts at most one place per animation frame,
 * holding up to 64 ids from the nearest upwards, the current heading's index and a fraction of the
 * scrollable height. That JSON reaches the Scrolled callback through ScriptWorld, and ScrollTo
 * hands it to the same script in another page. There the first id that exists wins, then the
 * heading, then the fraction.
 */
#include "platform/ScrollSync.h"

namespace platform {

namespace {

constexpr const char* kWorld = "talvern-scroll";
// The script below spells this name out in its postMessage call, so the two must change together.
constexpr const char* kChannel = "talvernScrolled";

// Runs in every document in the world of its own. A scroll the program made
// is recognised by the position it left, so that it is never sent back.
constexpr const char* kScrollScript = R"JS((() => {
    const headings = () => document.querySelectorAll('h1, h2, h3, h4, h5, h6');
    const topOf = (element) => element.getBoundingClientRect().top + window.scrollY;
    const range = () => Math.max(0, document.documentElement.scrollHeight - window.innerHeight);
    let made = null;
    let reportPending = false;

    function place() {
        const y = window.scrollY;
        const ids = [];
        for (const element of document.querySelectorAll('[id]')) {
            const top = topOf(element);
            if (top <= y + 1)
                ids.push({id: element.id, offset: y - top, top});
        }
        ids.sort((a, b) => b.top - a.top);
        let heading = -1;
        let headingOffset = 0;
        headings().forEach((element, index) => {
            const top = topOf(element);
            if (top <= y + 1) {
                heading = index;
                headingOffset = y - top;
            }
        });
        return {
            ids: ids.slice(0, 64).map(({id, offset}) => ({id, offset})),
            heading, headingOffset,
            fraction: range() > 0 ? y / range() : 0,
        };
    }

    // The offset within a section never reaches into the next one.
    function sectionTop(found, offset) {
        const top = topOf(found);
        let next = Infinity;
        for (const element of document.querySelectorAll('[id]')) {
            const other = topOf(element);
            if (other > top + 1)
                next = Math.min(next, other);
        }
        return top + Math.max(0, Math.min(offset, next - top - 1));
    }

    window.talvernScrollTo = (wanted) => {
        let y = null;
        for (const {id, offset} of wanted.ids) {
            const found = document.getElementById(id);
            if (found) {
                y = sectionTop(found, offset);
                break;
            }
        }
        if (y === null && wanted.heading >= 0) {
            const found = headings()[wanted.heading];
            if (found)
                y = topOf(found) + wanted.headingOffset;
        }
        if (y === null)
            y = wanted.fraction * range();
        y = Math.round(Math.max(0, Math.min(y, range())));
        if (Math.abs(window.scrollY - y) < 1)
            return;
        window.scrollTo(0, y);
        made = window.scrollY;
    };

    window.addEventListener('scroll', () => {
        if (made !== null && Math.abs(window.scrollY - made) < 2) {
            made = null;
            return;
        }
        made = null;
        if (reportPending)
            return;
        reportPending = true;
        requestAnimationFrame(() => {
            reportPending = false;
            window.webkit.messageHandlers.talvernScrolled.postMessage(place());
        });
    }, {passive: true});
})();)JS";

} // namespace

// The handler is registered before the script is added, so the channel exists by the time a
// document can post to it. With a detached world both calls do nothing and no scroll is ever
// reported.
PageScroller::PageScroller(const ICoreWebView2* browser, Scrolled onScrolled) : m_world(browser, kWorld)
{
    m_world.AddMessageHandler(kChannel, std::move(onScrolled));
    m_world.AddUserScript(kScrollScript, ScriptWorld::RunAt::DocumentEnd);
}

// Does nothing in a document whose script has not run yet, hence the test for the function. For
// example, an id with offset 40 whose element lies at 500 here gives 540; if the next element with
// an id starts at 520, the offset is cut to 19 and the page goes to 519. With no id or heading in
// common, a fraction of 0.25 over a range of 2000 gives 500.
void PageScroller::ScrollTo(const std::string& place)
{
    // `place` is JSON as a page of this world wrote it, so a JavaScript value.
    m_world.Evaluate("window.talvernScrollTo && window.talvernScrollTo(" + place + ")", {});
}

} // namespace platform
