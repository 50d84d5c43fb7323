// Where a batch comparison takes its pages from, and where it tells each
// page's result. A list hands out all its pages at once; a crawler hands out
// what it has found so far, adds pages while the run goes (calling the
// runner's wake-up so that idle jobs ask again) and learns from each result
// where to go next. The runner asks for pages only as it has a job free, so
// a source may decide late what comes next.
#pragma once

#include "compare/BatchList.h"
#include "compare/Report.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace compare {

class PageSource {
public:
    virtual ~PageSource() = default;

    // The next page to compare; nothing when none is ready now. Each page
    // is handed out once: the runner itself retries a page it must load
    // again (a host that asked it to wait, a view recycled under it).
    virtual std::optional<BatchPage> Next() = 0;

    // True once Next will never give a page again: the run ends when this is
    // true and no page is in flight.
    virtual bool Exhausted() const = 0;

    // How many pages the run will have, as far as known now: the progress
    // line's N. A crawler's grows as it finds pages.
    virtual std::size_t KnownCount() const = 0;

    // The result of a page Next gave, once and in the order pages complete;
    // `report.error` is empty when the page was compared.
    virtual void Completed(const BatchPage& page, const PageReport& report) = 0;

    // Lines of the list (or addresses found) that are no pages, reported as
    // failed lines before the first page.
    virtual std::vector<BadLine> BadLines() const { return {}; }

    // Set by the runner before its first Next: a source that gets pages
    // while the run goes calls it, from the main loop, after adding them.
    void SetWakeUp(std::function<void()> wakeUp) { m_wakeUp = std::move(wakeUp); }

protected:
    void WakeUp() const
    {
        if (m_wakeUp)
            m_wakeUp();
    }

private:
    std::function<void()> m_wakeUp;
};

// The pages of a --compare list, in the list's order.
class ListPageSource final : public PageSource {
public:
    explicit ListPageSource(BatchList list) : m_list(std::move(list)) {}

    std::optional<BatchPage> Next() override
    {
        if (m_next >= m_list.pages.size())
            return std::nullopt;
        return m_list.pages[m_next++];
    }
    bool Exhausted() const override { return m_next >= m_list.pages.size(); }
    std::size_t KnownCount() const override { return m_list.pages.size(); }
    void Completed(const BatchPage&, const PageReport&) override {}
    std::vector<BadLine> BadLines() const override { return m_list.badLines; }

private:
    BatchList m_list;
    std::size_t m_next = 0;
};

} // namespace compare
