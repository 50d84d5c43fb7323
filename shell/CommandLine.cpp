/*
 * Turns one table of options into the parser's setup and the help text, so the two can't name
 * different options. AnswerCommandLine handles the starts that end at once and gives an exit
 * status, or nothing when the program should go on. RefuseStartWithoutDisplay is a separate test
 * of the environment that parses the line again only to choose its hint.
 */
#include "shell/CommandLine.h"

#include "res/Text.h"

#include <wx/msgout.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace shell {

namespace {

constexpr int kUsageError = 2;

// Texts are held as ids, which lets the table be constexpr; they are looked up when a row is used.
// A null shortName means the option has only its long form.
struct CommandLineRow {
    wxCmdLineEntryType kind;
    const char* shortName;
    const char* longName;
    res::TextId description;
    int flags;
    // What the usage calls an option's value.
    std::optional<res::TextId> valueName = std::nullopt;
};

// Options are rows: a new one is one more line here.
constexpr CommandLineRow kCommandLine[] = {
    {wxCMD_LINE_SWITCH, "h", "help", res::TextId::HelpSwitchHelp, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, nullptr, "version", res::TextId::VersionSwitchHelp, 0},
    {wxCMD_LINE_OPTION, nullptr, "compare", res::TextId::CompareOptionHelp, 0, res::TextId::CompareValueName},
    {wxCMD_LINE_OPTION, nullptr, "report", res::TextId::ReportOptionHelp, 0, res::TextId::ReportValueName},
    {wxCMD_LINE_SWITCH, nullptr, "resume", res::TextId::ResumeSwitchHelp, 0},
    {wxCMD_LINE_OPTION, nullptr, "jobs", res::TextId::JobsOptionHelp, 0, res::TextId::JobsValueName},
    // The parameter's description is its name.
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

// Columns a terminal gives the text: two for each Hangul or other wide
// character, so that the descriptions line up.
std::size_t DisplayWidth(const wxString& text)
{
    std::size_t width = 0;
    for (const wxUniChar c : text) {
        const auto code = c.GetValue();
        // Hangul syllables fall in the range from 0xAC00, so "<파일>" takes 1 + 2 + 2 + 1 = 6
        // columns although it has four characters.
        const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                          (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                          (code >= 0xFF00 && code <= 0xFF60);
        width += wide ? 2 : 1;
    }
    return width;
}

// How the usage writes a row: "-h, --help", "--compare=<목록 파일>", "<파일>".
wxString Written(const CommandLineRow& row)
{
    if (row.kind == wxCMD_LINE_PARAM)
        return "<" + res::Text(row.description) + ">";
    wxString written = row.shortName ? wxString("-") + row.shortName + ", " : wxString();
    written += wxString("--") + row.longName;
    if (row.valueName)
        written += "=<" + res::Text(*row.valueName) + ">";
    return written;
}

bool IsOptional(const CommandLineRow& row)
{
    // The two flags have opposite senses: with no flags set, a parameter is required but a switch
    // or option is optional.
    return row.kind == wxCMD_LINE_PARAM ? (row.flags & wxCMD_LINE_PARAM_OPTIONAL) != 0
                                        : (row.flags & wxCMD_LINE_OPTION_MANDATORY) == 0;
}

// The synopsis names a switch by its short name where it has one.
wxString Synopsis()
{
    wxString synopsis = res::Text(res::TextId::UsageHeading) + "talvern";
    for (const CommandLineRow& row : kCommandLine) {
        // The help row gives "[-h]" and the version row "[--version]".
        const wxString written = row.shortName ? wxString("-") + row.shortName : Written(row);
        synopsis += " " + (IsOptional(row) ? "[" + written + "]" : written);
    }
    return synopsis + "\n";
}

wxString DescribedLine(const wxString& name, const wxString& description, std::size_t column)
{
    // The column must be at least the name's width, since the subtraction is unsigned. With column
    // 20 and a name 6 wide, 14 spaces follow the name.
    return "  " + name + wxString(' ', column - DisplayWidth(name)) + description + "\n";
}

// Usage, options and environment in the program's words, not the parser's,
// whose value names and heading it would give in English.
std::string HelpText()
{
    // The widest name of both tables sets one column for both lists, with two spaces after it: a
    // widest name of 25 puts the descriptions 27 columns past the indent.
    std::size_t column = 0;
    for (const CommandLineRow& row : kCommandLine)
        column = std::max(column, DisplayWidth(Written(row)));
    for (const EnvironmentRow& row : kEnvironment)
        column = std::max(column, DisplayWidth(row.name));
    column += 2;

    wxString text = res::Text(res::TextId::HelpIntroduction) + Synopsis();
    for (const CommandLineRow& row : kCommandLine)
        if (row.kind != wxCMD_LINE_PARAM)
            text += DescribedLine(Written(row), res::Text(row.description), column);
    text += res::Text(res::TextId::HelpEnvironmentHeading);
    for (const EnvironmentRow& row : kEnvironment)
        text += DescribedLine(row.name, res::Text(row.description), column);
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
            // Values are taken as text, that of --jobs too, so the parser doesn't check that it is
            // a number.
            parser.AddOption(row.shortName ? row.shortName : "", row.longName, res::Text(row.description),
                             wxCMD_LINE_VAL_STRING, row.flags);
            break;
        case wxCMD_LINE_PARAM:
            parser.AddParam(res::Text(row.description), wxCMD_LINE_VAL_STRING, row.flags);
            break;
        // No row has these kinds; they are listed to cover the whole enumeration.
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
    // The parser reports through the global message output. The replacement lives on this stack
    // frame, so the previous one must be back before the function returns.
    wxMessageOutput* const previous = wxMessageOutput::Set(&toStderr);
    // With false the parser doesn't print its own usage. It returns -1 when help was asked for, 0
    // for a good line and a positive number for a wrong one.
    const int parsed = parser.Parse(false);
    wxMessageOutput::Set(previous);

    if (parsed == -1) {
        std::cout << HelpText() << std::flush;
        return 0;
    }
    if (parsed != 0) {
        std::cerr << res::Utf8Text(res::TextId::SeeHelp) << std::flush;
        return kUsageError;
    }
    // Reached only when the whole line parsed, so --version beside an unknown option still ends
    // with 2.
    if (parser.Found("version")) {
        std::cout << "TALVERN " TALVERN_VERSION "\n" << std::flush;
        return 0;
    }
    return std::nullopt;
}

bool RefuseStartWithoutDisplay(int argc, char** argv)
{
    // A variable that is set but empty counts as not set.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY"))
        return false;
    wxCmdLineParser parser(argc, argv);
    DescribeCommandLine(parser);
    // A line that doesn't parse gets the general hint; Found is asked only after a successful
    // parse.
    const bool batch = parser.Parse(false) == 0 && parser.Found("compare");
    std::cerr << res::Utf8Text(res::TextId::NoDisplay) << '\n'
              << res::Utf8Text(batch ? res::TextId::BatchNeedsDisplay : res::TextId::NoDisplayHint) << '\n'
              << std::flush;
    return true;
}

} // namespace shell
