#include "shell/CommandLine.h"

#include "res/Text.h"

#include <wx/msgout.h>

#include <iostream>

namespace shell {

namespace {

constexpr int kUsageError = 2;

struct CommandLineRow {
    wxCmdLineEntryType kind;
    const char* shortName;
    const char* longName;
    res::TextId description;
    int flags;
};

// Options are rows: a new one is one more line here.
constexpr CommandLineRow kCommandLine[] = {
    {wxCMD_LINE_SWITCH, "h", "help", res::TextId::HelpSwitchHelp, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, nullptr, "version", res::TextId::VersionSwitchHelp, 0},
    {wxCMD_LINE_OPTION, nullptr, "compare", res::TextId::CompareOptionHelp, 0},
    {wxCMD_LINE_OPTION, nullptr, "report", res::TextId::ReportOptionHelp, 0},
    {wxCMD_LINE_SWITCH, nullptr, "resume", res::TextId::ResumeSwitchHelp, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, res::TextId::FileParameterHelp, wxCMD_LINE_PARAM_OPTIONAL},
};

struct EnvironmentRow {
    const char* name;
    res::TextId description;
};

constexpr EnvironmentRow kEnvironment[] = {
    {"TALVERN_KR_HOST", res::TextId::KrHostVariableHelp},
    {"TALVERN_US_HOST", res::TextId::UsHostVariableHelp},
    {"TALVERN_EXTRA_CERTIFICATE", res::TextId::ExtraCertificateVariableHelp},
};

std::string HelpText(const wxCmdLineParser& parser)
{
    wxString text = res::Text(res::TextId::HelpIntroduction) + parser.GetUsageString() +
                    res::Text(res::TextId::HelpEnvironmentHeading);
    for (const EnvironmentRow& row : kEnvironment)
        text += wxString::Format("  %-27s ", row.name) + res::Text(row.description) + "\n";
    return text.utf8_string();
}

} // namespace

void DescribeCommandLine(wxCmdLineParser& parser)
{
    for (const CommandLineRow& row : kCommandLine) {
        switch (row.kind) {
        case wxCMD_LINE_SWITCH:
            parser.AddSwitch(row.shortName ? row.shortName : "", row.longName, res::Text(row.description), row.flags);
            break;
        case wxCMD_LINE_OPTION:
            parser.AddOption(row.shortName ? row.shortName : "", row.longName, res::Text(row.description),
                             wxCMD_LINE_VAL_STRING, row.flags);
            break;
        case wxCMD_LINE_PARAM:
            parser.AddParam(res::Text(row.description), wxCMD_LINE_VAL_STRING, row.flags);
            break;
        case wxCMD_LINE_USAGE_TEXT:
        case wxCMD_LINE_NONE:
            break;
        }
    }
}

std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    wxCmdLineParser parser(argc, argv);
    DescribeCommandLine(parser);
    // The parser's own messages in UTF-8, whatever the session's encoding.
    wxMessageOutputStderr toStderr(stderr, wxConvUTF8);
    wxMessageOutput* const previous = wxMessageOutput::Set(&toStderr);
    const int parsed = parser.Parse(false);
    wxMessageOutput::Set(previous);

    if (parsed == -1) {
        std::cout << HelpText(parser) << std::flush;
        return 0;
    }
    if (parsed != 0) {
        std::cerr << res::Utf8Text(res::TextId::SeeHelp) << std::flush;
        return kUsageError;
    }
    if (parser.Found("version")) {
        std::cout << "TALVERN " TALVERN_VERSION "\n" << std::flush;
        return 0;
    }
    return std::nullopt;
}

} // namespace shell
