// What report_html.py, a reader of HTML as browsers parse it, makes of a
// batch run's report.html: each page section's pictures and findings, and
// whatever would load from outside the file.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

inline nlohmann::json ReadHtmlReport(const std::filesystem::path& html)
{
    const std::string command = "python3 '" TALVERN_REPORT_HTML_READER "' '" + html.string() + "'";
    std::string output;
    const std::unique_ptr<FILE, decltype(&pclose)> reader(popen(command.c_str(), "r"), &pclose);
    if (!reader)
        return nullptr;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, reader.get())) > 0;)
        output.append(buffer, read);
    return nlohmann::json::parse(output, nullptr, false);
}
