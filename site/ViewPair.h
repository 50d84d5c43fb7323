// The two views that stand for the editions: the Korean and the US view that
// follow each other, are compared and scroll together.
#pragma once

#include "site/SiteTable.h"

#include <algorithm>
#include <vector>

namespace site {

// Of several open views of one edition, the one opened first stands for it,
// and once it closes, the next one. `View` tells its edition by Region().
template <class View>
class ViewPair {
public:
    // `view` has chosen its edition.
    void Add(View& view)
    {
        if (std::ranges::find(m_opened, &view) == m_opened.end())
            m_opened.push_back(&view);
    }
    void Remove(const View& view) { std::erase(m_opened, &view); }

    // nullptr while no view of `edition` is open.
    View* Of(SiteRegion edition) const
    {
        const auto found = std::ranges::find_if(m_opened,
                                                [edition](const View* view) { return view->Region() == edition; });
        return found == m_opened.end() ? nullptr : *found;
    }
    View* Korean() const { return Of(RegionKr); }
    View* Us() const { return Of(RegionUs); }
    // The view a page of an `edition` view is followed into: the US view for
    // a Korean one, the Korean view for a US one.
    View* CounterpartOf(SiteRegion edition) const { return Of(edition == RegionKr ? RegionUs : RegionKr); }

private:
    std::vector<View*> m_opened;
};

} // namespace site
