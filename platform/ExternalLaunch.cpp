/*
 * Sends pages and folders to the desktop, or records them in the newest living capture instead.
 * Captures form a stack through m_previous, so they must be destroyed in reverse order of
 * creation.
 */
#include "platform/ExternalLaunch.h"

#include <wx/utils.h>

#include <utility>

namespace platform {

namespace {

ExternalLaunchCapture* g_capture = nullptr;

} // namespace

ExternalLaunchCapture::ExternalLaunchCapture() : m_previous(std::exchange(g_capture, this))
{
}

ExternalLaunchCapture::~ExternalLaunchCapture()
{
    // Hands recording back to the enclosing capture, or null ends it.
    g_capture = m_previous;
}

void OpenInDefaultBrowser(const wxString& url)
{
    if (g_capture)
        g_capture->m_launches.push_back({ExternalLaunchCapture::Launch::Kind::Browser, url});
    else
        wxLaunchDefaultBrowser(url);
}

void OpenFolder(const wxString& path)
{
    if (g_capture)
        g_capture->m_launches.push_back({ExternalLaunchCapture::Launch::Kind::Folder, path});
    else
        wxLaunchDefaultApplication(path);
}

} // namespace platform
