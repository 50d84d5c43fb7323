// What the program hands to other programs of the desktop: pages outside the
// site go to the user's default browser, folders to the file manager. Tests
// can catch these instead of starting anything.
#pragma once

#include <wx/string.h>

#include <vector>

namespace platform {

void OpenInDefaultBrowser(const wxString& url);
void OpenFolder(const wxString& path);

// While one of these lives, what would be opened is recorded in it, in order.
class ExternalLaunchCapture {
public:
    struct Launch {
        enum class Kind { Browser, Folder } kind;
        wxString target;
    };

    ExternalLaunchCapture();
    ~ExternalLaunchCapture();
    ExternalLaunchCapture(const ExternalLaunchCapture&) = delete;
    ExternalLaunchCapture& operator=(const ExternalLaunchCapture&) = delete;

    const std::vector<Launch>& Launches() const { return m_launches; }

private:
    friend void OpenInDefaultBrowser(const wxString& url);
    friend void OpenFolder(const wxString& path);
    std::vector<Launch> m_launches;
    ExternalLaunchCapture* m_previous;
};

} // namespace platform
