/*
 * Reads and writes key=value settings grouped under [section] lines of a text file, with section
 * and key names matched without regard to ASCII case. A bare file name is looked for in a per-user
 * folder: TRIVOX_WINDIR, else HOME/.config/trivox, else ./.config/trivox. The file's bytes are
 * CP-1252, and names and values are converted from and to UTF-8 at the edges. Reading stops at the
 * end of the first matching section; writing rebuilds the whole file, keeping every other line and
 * its line ending, and hands it to files::writeBytesAtomic.
 */
#include "platform/profile/profile.h"

#include "platform/files/files.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace profile {

namespace {

constexpr size_t kMaxValue = 254; // the callers' buffer of 255 holds 254 and the terminator

std::string_view trim(std::string_view s)
{
    // Only spaces and tabs go at the front; at the end a carriage return goes too, for lines split
    // off a CRLF file.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Only A to Z are folded: "Datos" matches "DATOS", but bytes above 127, such as CP-1252 accented
// letters, must match exactly.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool isBareName(std::string_view file)
{
    return file.find('/') == std::string_view::npos;
}

std::string locate(std::string_view file)
{
    // A name with no slash goes into the settings folder; the path is then passed through
    // files::resolvePath either way.
    if (isBareName(file))
        return files::resolvePath(windowsFolder() + std::string(file));
    return files::resolvePath(file);
}

struct Line {
    std::string_view text;   // without its line break
    std::string_view ending; // "\r\n", "\n" or "" for the last line
};

std::vector<Line> splitLines(std::string_view data)
{
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t nl = data.find('\n', pos);
        // A last line with no break keeps an empty ending, and data ending in "\n" gives no empty
        // line after it: "a\r\nb" gives ("a", "\r\n") and ("b", "").
        if (nl == std::string_view::npos) {
            lines.push_back({data.substr(pos), {}});
            break;
        }
        size_t end = nl;
        if (end > pos && data[end - 1] == '\r')
            --end;
        lines.push_back({data.substr(pos, end - pos), data.substr(end, nl + 1 - end)});
        pos = nl + 1;
    }
    return lines;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    const size_t close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // Text after "]" is ignored and the name inside is trimmed, so "[ Main ] ;c" names "Main";
    // "[]" names the empty section.
    return trim(t.substr(1, close - 1));
}

// The key of a "key=value" line (nullopt for comments and other lines) and its value. The
// value is everything after the "=" but the line break: each reader trims it by its own rule.
std::optional<std::string_view> keyOf(std::string_view line, std::string_view *value = nullptr)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';')
        return std::nullopt;
    // The first "=" splits the line, so a value may itself hold "="; a line "=x" gives an empty
    // key.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    if (value) {
        std::string_view v = line.substr(eq + 1);
        if (!v.empty() && v.back() == '\r')
            v.remove_suffix(1);
        *value = v;
    }
    return trim(line.substr(0, eq));
}

} // namespace

std::string windowsFolder()
{
    std::string folder;
    if (const char *dir = std::getenv("TRIVOX_WINDIR"); dir && *dir) {
        folder = dir;
    } else {
        const char *home = std::getenv("HOME");
        folder = std::string(home && *home ? home : ".") + "/.config/trivox";
    }
    // A trailing slash is added so that a bare file name can be appended directly.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view file)
{
    const auto data = files::readBytes(locate(file));
    // A file that cannot be read gives the default, as does a missing section or key.
    if (!data)
        return std::string(defaultValue);
    const std::string wantedSection = files::utf8ToCp1252(section);
    const std::string wantedKey = files::utf8ToCp1252(key);
    bool inSection = false;
    for (const Line &line : splitLines(*data)) {
        if (const auto name = sectionOf(line.text)) {
            if (inSection)
                break; // the first section of that name is the one read
            inSection = sameName(*name, trim(wantedSection));
            continue;
        }
        if (!inSection)
            continue;
        std::string_view value;
        const auto name = keyOf(line.text, &value);
        if (!name || !sameName(*name, trim(wantedKey)))
            continue;
        // One pair of matching quotes around the value is not part of it.
        const std::string_view quoted = trim(value);
        if (quoted.size() >= 2 && (quoted.front() == '"' || quoted.front() == '\'')
            && quoted.back() == quoted.front())
            value = quoted.substr(1, quoted.size() - 2);
        // The cut to 254 bytes is made on the CP-1252 bytes before conversion, so the UTF-8 result
        // can be longer than 254 bytes when it holds accented letters.
        return files::cp1252ToUtf8(value.substr(0, kMaxValue));
    }
    return std::string(defaultValue);
}

files::WriteResult WritePrivateProfileString(std::string_view section, std::string_view key,
                                             std::string_view value, std::string_view file)
{
    const files::WriteResult refused{false, EINVAL};
    // A line break in any of them would write lines of its own into the file.
    for (std::string_view s : {section, key, value}) {
        if (s.find_first_of("\r\n") != std::string_view::npos)
            return refused;
    }
    // A key holding "=" would be split at it when read back; a blank section or key is refused as
    // well, with EINVAL and nothing written.
    if (trim(section).empty() || trim(key).empty() || key.find('=') != std::string_view::npos)
        return refused;
    const std::string path = locate(file);
    // The settings folder is made only for a bare name; its error is not checked here.
    if (isBareName(file)) {
        std::error_code ec;
        std::filesystem::create_directories(windowsFolder(), ec);
    }
    // A missing or unreadable file counts as empty, so the result holds only the new section.
    const std::string data = files::readBytes(path).value_or(std::string());
    const std::vector<Line> lines = splitLines(data);
    // The file keeps its own line ending, judged by its first line; a new file gets CRLF.
    std::string eol = "\r\n";
    if (!lines.empty() && lines.front().ending == "\n")
        eol = "\n";
    const std::string wantedSection = files::utf8ToCp1252(trim(section));
    const std::string wantedKey = files::utf8ToCp1252(trim(key));
    const std::string newLine = wantedKey + "=" + files::utf8ToCp1252(value);

    std::string out;
    bool inSection = false;
    bool done = false;
    // Stays just after the section's header or its last non-blank line, so a new key goes before
    // the blank lines that end the section.
    size_t lastKeyEnd = std::string::npos; // where a new key of the section goes
    for (const Line &line : lines) {
        if (!done) {
            if (const auto name = sectionOf(line.text)) {
                if (inSection) {
                    // A next header reached inside the wanted section means its key was missing:
                    // the key goes in at lastKeyEnd, and the header is copied after it.
                    out.insert(lastKeyEnd, newLine + eol);
                    done = true;
                } else if (sameName(*name, wantedSection)) {
                    inSection = true;
                }
                out += line.text;
                out += line.ending.empty() ? std::string_view(eol) : line.ending;
                if (inSection && !done)
                    lastKeyEnd = out.size();
                continue;
            }
            if (inSection) {
                const auto name = keyOf(line.text);
                // Only the first matching key is replaced; later ones of the same name in the
                // section are copied unchanged.
                if (name && sameName(*name, wantedKey)) {
                    out += newLine;
                    out += line.ending.empty() ? std::string_view(eol) : line.ending;
                    done = true;
                    continue;
                }
                // Blank lines inside the section fall through and are copied without moving
                // lastKeyEnd.
                if (!trim(line.text).empty()) {
                    out += line.text;
                    out += line.ending.empty() ? std::string_view(eol) : line.ending;
                    lastKeyEnd = out.size();
                    continue;
                }
            }
        }
        // Lines outside the wanted section, and every line after the change, keep their own
        // endings, including an empty one on the last line.
        out += line.text;
        out += line.ending;
    }
    if (!done) {
        if (inSection) {
            out.insert(lastKeyEnd, newLine + eol);
        } else {
            if (!out.empty() && out.back() != '\n')
                out += eol;
            // With no [Main] in the file, writing Main/Color=red appends "[Main]" and then
            // "Color=red", each followed by eol.
            out += "[" + wantedSection + "]" + eol + newLine + eol;
        }
    }
    return files::writeBytesAtomic(path, out);
}

} // namespace profile
