#include "platform/StopSignals.h"

#include <wx/app.h>
#include <wx/event.h>

#include <csignal>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

wxDEFINE_EVENT(EVT_STOP_SIGNAL, wxThreadEvent);

// wxWidgets calls this on the main thread once its own handler has seen the
// signal; the stop itself waits for the event loop, outside wxWidgets' walk
// over its handlers.
void QueueStop(int signal)
{
    if (!wxTheApp)
        return;
    auto* event = new wxThreadEvent(EVT_STOP_SIGNAL);
    event->SetInt(signal);
    wxTheApp->QueueEvent(event);
}

} // namespace

StopSignals::StopSignals(std::function<void(int signal)> onStop) : m_onStop(std::move(onStop))
{
    if (!wxTheApp)
        return;
    wxTheApp->Bind(EVT_STOP_SIGNAL, &StopSignals::OnStopEvent, this);
    for (const int signal : kStopSignals)
        wxTheApp->SetSignalHandler(signal, &QueueStop);
    m_installed = true;
}

StopSignals::~StopSignals()
{
    Restore();
    if (wxTheApp)
        wxTheApp->Unbind(EVT_STOP_SIGNAL, &StopSignals::OnStopEvent, this);
}

void StopSignals::OnStopEvent(wxThreadEvent& event)
{
    Restore();
    m_onStop(event.GetInt());
}

void StopSignals::Restore()
{
    if (!m_installed || !wxTheApp)
        return;
    for (const int signal : kStopSignals)
        wxTheApp->SetSignalHandler(signal, SIG_DFL);
    m_installed = false;
}

} // namespace platform
