/*
 * Reads a preset source from TOML and writes one back as TOML. Reading parses the whole file,
 * takes the required texts, then walks the top-level keys for the optional ones and the settings,
 * and stops at the first fault with an error naming file and line. Titles and texts are not
 * checked against an instrument here. Writing puts out the same keys, so its text can be read
 * again.
 */
#include "session/presetsource.h"

#include "core/errors.h"
#include "session/files.h"

#include <toml.hpp>

#include <algorithm>
#include <limits>
#include <sstream>

namespace zthost {

namespace {

constexpr const char* kSettings = "settings";

// toml11 explains a fault over several lines with a picture of the line; the first line
// says what is wrong.
std::string firstLine(const std::string& text)
{
    // Without a line break find returns npos, and substr then takes the whole text.
    std::string line = text.substr(0, text.find('\n'));
    const std::string tag = "[error] ";
    if (line.compare(0, tag.size(), tag) == 0)
        line.erase(0, tag.size());
    return line;
}

unsigned lineOf(const toml::value& value)
{
    return static_cast<unsigned>(value.location().line());
}

// A one-line basic string however long: toml11 would fold long ones over several lines.
std::string quoted(const std::string& text)
{
    return toml::format(toml::value(text), std::numeric_limits<std::size_t>::max());
}

// A bare number is refused too: "A: Attack" = 2 has to be written as "2", because settings are
// texts as the editor shows them.
std::string textValue(const std::string& path, const toml::value& value, const std::string& key)
{
    if (!value.is_string())
        throw Error(
            sourceMessage(path, lineOf(value), "'" + key + "' must be a text in double quotes"));
    return value.as_string().str;
}

std::string requiredText(const std::string& path, const toml::table& table, const std::string& key)
{
    const auto it = table.find(key);
    if (it == table.end())
        throw Error(sourceMessage(path, 1, "'" + key + "' is missing"));
    std::string text = textValue(path, it->second, key);
    if (text.empty())
        throw Error(sourceMessage(path, lineOf(it->second), "'" + key + "' is empty"));
    return text;
}

} // namespace

std::string sourceMessage(const std::string& path, unsigned line, const std::string& message)
{
    return path + ":" + std::to_string(line) + ": " + message;
}

PresetSource readPresetSource(const std::string& path)
{
    // Read here, so that the file is opened by its UTF-8 name on every platform.
    const std::vector<std::uint8_t> bytes = readBinaryFile(path);
    std::istringstream contents(std::string(bytes.begin(), bytes.end()));
    toml::value document;
    try
    {
        // The parser reads from memory; the path serves it as a name for its messages.
        document = toml::parse(contents, path);
    }
    catch (const toml::exception& e)
    {
        throw Error(
            sourceMessage(path, static_cast<unsigned>(e.location().line()), firstLine(e.what())));
    }

    const toml::table& top = document.as_table();
    PresetSource source;
    source.path = path;
    source.name = requiredText(path, top, "name");
    source.category = requiredText(path, top, "category");
    source.description = requiredText(path, top, "description");
    // The required keys were read above and come by again here; the last branch lets them pass and
    // refuses whatever is left, so a misspelt key is reported and not silently ignored.
    for (const auto& [key, value] : top)
    {
        if (key == "instrument")
            source.instrument = textValue(path, value, key);
        else if (key == "drone")
        {
            if (!value.is_boolean())
                throw Error(sourceMessage(path, lineOf(value), "'drone' must be true or false"));
            source.drone = value.as_boolean();
        }
        else if (key == kSettings)
        {
            if (!value.is_table())
                throw Error(sourceMessage(path, lineOf(value), "'settings' must be a table"));
            // Each setting keeps its line, for later messages and for the sort below that restores
            // the file's order.
            for (const auto& [title, text] : value.as_table())
                source.settings.push_back({title, textValue(path, text, title), lineOf(text)});
        }
        else if (key != "name" && key != "category" && key != "description")
            throw Error(sourceMessage(path, lineOf(value), "unknown key '" + key + "'"));
    }
    // TOML tables have no order; the file's is the one people wrote and read.
    std::stable_sort(
        source.settings.begin(), source.settings.end(),
        [](const SourceSetting& a, const SourceSetting& b) { return a.line < b.line; });
    return source;
}

// Optional keys are written when they differ from the defaults a reader starts with: an empty
// instrument and a false drone. Path and line numbers belong to the file read and are not written.
std::string presetSourceText(const PresetSource& source)
{
    std::ostringstream out;
    out << "name = " << quoted(source.name) << '\n'
        << "category = " << quoted(source.category) << '\n';
    if (!source.instrument.empty())
        out << "instrument = " << quoted(source.instrument) << '\n';
    out << "description = " << quoted(source.description) << '\n';
    if (source.drone)
        out << "drone = true\n";
    // Has to follow the keys above: in TOML every key after a table header belongs to that table.
    out << "\n[settings]\n";
    // Titles are quoted as well, since a bare TOML key allows no spaces or colons.
    for (const SourceSetting& s : source.settings)
        out << quoted(s.title) << " = " << quoted(s.text) << '\n';
    return out.str();
}

} // namespace zthost
