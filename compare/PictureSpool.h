// The pictures of a batch's pages on disk while the run goes on, so that
// memory holds those of one page at a time, and a resumed run finds those of
// the pages it keeps. One file a page's edition, in the report's ".pictures"
// folder, named from a hash of the page's addresses and findings: never from
// page text, and the same for a page read back from the JSON report.
#pragma once

#include "compare/Report.h"

#include <filesystem>
#include <string>
#include <vector>

namespace compare {

class PictureSpool {
public:
    explicit PictureSpool(std::filesystem::path folder);

    // Writes the pictures `page` holds, making the folder when it is not
    // there; an edition without a picture leaves no file. False when a file
    // could not be written.
    bool Store(const PageReport& page) const;

    // The pictures stored for `page`; an empty one for an edition that has
    // none here, or whose file turns out to be another page's.
    PagePictures Load(const PageReport& page) const;

    // Removes the files of every page not among `pages`; files this spool
    // did not name are left alone.
    void KeepOnly(const std::vector<PageReport>& pages) const;

    // "3f9c0a1e5b7d2c41.kr" and ".us": the names of a page's files.
    static std::string NameOf(const PageReport& page, bool korean);

private:
    std::filesystem::path m_folder;
};

} // namespace compare
