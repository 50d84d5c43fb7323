/*
 * Keeps a page's two pictures in files of their own: a magic line, one line of JSON with
 * addresses, sizes and element boxes, then the picture's raw bytes. Storing, loading and tidying
 * up all get the file name from NameOf, so a page must carry the same addresses and findings when
 * it is loaded as when it was stored. Reading checks the addresses in the header too, so a clash
 * of names gives no picture rather than a wrong one. Nothing is held in memory but the folder's
 * path.
 */
#include "compare/PictureSpool.h"

#include "compare/ReportFile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <system_error>

namespace compare {
namespace fs = std::filesystem;

namespace {

// Its closing line break is part of the match. A change to the layout below needs another text
// here, so that Read turns down files in the old one.
constexpr std::string_view kMagic = "talvern-picture 1\n";

// A page's own files, and the temporary ones ReplaceFile leaves when a run
// is killed while it writes one.
const std::regex kSpoolName(R"(\.?[0-9a-f]{16}\.(kr|us)(\.[0-9a-f]{8}\.tmp)?)");

// FNV-1a over the fields a report's JSON keeps, each ended by a zero byte so
// that no two lists of fields hash alike by running into each other.
class Hash {
public:
    void Add(std::string_view text)
    {
        for (const char c : text)
            Byte(static_cast<unsigned char>(c));
        Byte(0);
    }
    std::uint64_t Value() const { return m_value; }

private:
    void Byte(unsigned char byte)
    {
        // The XOR comes before the multiplication, as FNV-1a has it; swapping them would change
        // the names, and a resumed run would no longer find its files.
        m_value ^= byte;
        m_value *= 0x100000001b3ULL;
    }
    std::uint64_t m_value = 0xcbf29ce484222325ULL;
};

std::string Header(const PageReport& page, const EditionPicture& picture)
{
    nlohmann::json boxes = nlohmann::json::array();
    for (const ElementBox& box : picture.boxes)
        boxes.push_back({box.finding, box.x, box.y, box.width, box.height});
    // Dumped without indentation, and with line breaks inside strings escaped, the header is one
    // line, so Read can take the first line break after the magic as its end.
    return nlohmann::json{{"kr_url", page.krUrl},   {"us_url", page.usUrl},     {"mime", picture.mimeType},
                          {"width", picture.width}, {"height", picture.height}, {"boxes", boxes}}
        .dump();
}

std::optional<EditionPicture> Read(const fs::path& file, const PageReport& page)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The search starts behind the magic, whose own line break would be found otherwise. In a
    // shorter file it finds nothing.
    const std::size_t headerEnd = text.find('\n', kMagic.size());
    if (!text.starts_with(kMagic) || headerEnd == std::string::npos)
        return std::nullopt;
    // Broken JSON gives a discarded value instead of an exception; the first at() below then
    // throws, and the catch turns it into "no picture".
    const auto header = nlohmann::json::parse(text.begin() + kMagic.size(), text.begin() + headerEnd, nullptr, false);
    try {
        if (header.at("kr_url") != page.krUrl || header.at("us_url") != page.usUrl)
            return std::nullopt;
        EditionPicture picture{header.at("mime").get<std::string>(),
                               text.substr(headerEnd + 1),
                               header.at("width").get<int>(),
                               header.at("height").get<int>(),
                               {}};
        for (const auto& box : header.at("boxes")) {
            picture.boxes.push_back({box.at(0).get<std::size_t>(), box.at(1).get<int>(), box.at(2).get<int>(),
                                     box.at(3).get<int>(), box.at(4).get<int>()});
        }
        return picture;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace

PictureSpool::PictureSpool(fs::path folder) : m_folder(std::move(folder))
{
}

std::string PictureSpool::NameOf(const PageReport& page, bool korean)
{
    Hash hash;
    hash.Add(page.krUrl);
    hash.Add(page.usUrl);
    // The order of findings counts as well as their content, so pictures must be stored once the
    // list is final. The share and the error are not hashed.
    for (const Finding& f : page.findings) {
        hash.Add(KindName(f.kind));
        hash.Add(f.subject);
        hash.Add(f.problem);
        hash.Add(f.flagged ? "1" : "0");
        for (const Side* side : {&f.kr, &f.us}) {
            hash.Add(side->text);
            hash.Add(side->path);
        }
    }
    // Sixteen digits, padded with zeros to match kSpoolName, and the closing zero byte take 17 of
    // these.
    char name[20];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash.Value()));
    return std::string(name) + (korean ? ".kr" : ".us");
}

bool PictureSpool::Store(const PageReport& page) const
{
    bool stored = true;
    for (const bool korean : {true, false}) {
        const EditionPicture& picture = korean ? page.pictures.kr : page.pictures.us;
        if (picture.bytes.empty())
            continue;
        std::error_code ignored;
        // A folder that is already there is no error, and one that cannot be made shows when the
        // file below fails to be written.
        fs::create_directory(m_folder, ignored);
        // The write stands left of `&& stored`, so the second edition is still written after the
        // first has failed, and one failure is enough to return false.
        stored = ReplaceFileInPieces(m_folder / NameOf(page, korean),
                                     [&](const ContentSink& sink) {
                                         return sink(kMagic) && sink(Header(page, picture)) && sink("\n") &&
                                                sink(picture.bytes);
                                     }) &&
                 stored;
    }
    return stored;
}

PagePictures PictureSpool::Load(const PageReport& page) const
{
    if (!page.error.empty())
        return {};
    PagePictures pictures;
    for (const bool korean : {true, false}) {
        if (auto picture = Read(m_folder / NameOf(page, korean), page))
            (korean ? pictures.kr : pictures.us) = std::move(*picture);
    }
    return pictures;
}

void PictureSpool::KeepOnly(const std::vector<PageReport>& pages) const
{
    std::set<std::string> kept;
    for (const PageReport& page : pages) {
        // A failed pair keeps no files, as Load gives no pictures for it.
        if (page.error.empty()) {
            kept.insert(NameOf(page, true));
            kept.insert(NameOf(page, false));
        }
    }
    std::error_code error;
    // A folder that is missing or cannot be read sets `error`, which ends the loop before the
    // iterator is used.
    for (fs::directory_iterator entry(m_folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code ignored;
        // Names of temporary files match the pattern but are never in `kept`, so leftovers go too;
        // this must not run while a file is being written.
        if (std::regex_match(name, kSpoolName) && !kept.contains(name))
            fs::remove(entry->path(), ignored);
    }
}

} // namespace compare
