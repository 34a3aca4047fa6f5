#pragma once

#include "engine/files/FileSystem.h"
#include "engine/serialize/JsonFault.h"
#include "engine/serialize/JsonReader.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// Whether a content folder may leave a file out.
enum class ContentPresence {
    /// Absent: the built-in values, and no fault.
    Optional,
    /// Absent: the built-in values, with a fault naming the file.
    Required,
};

/// The fault of a content file that cannot be read (or not even looked for): "<path>: <why>; the built-in
/// values are used".
engine::JsonFault UnreadableContentFault(const std::string& path, const std::exception& error);

/// The document of a content file's text, within the default limits; text that is not JSON (or breaks the
/// limits) is one fault of the whole file, "<why>; the built-in values are used", and gives none.
std::optional<nlohmann::ordered_json> ParseContentText(std::string_view text, engine::JsonFaults& faults);

/// Ends each fault with what play goes on with: the built-in values for a fault of the whole file, the
/// built-in value for a fault of one place in it.
void NoteBuiltInValuesUsed(std::vector<engine::JsonFault>& faults);

/// One content file read into its record: `parse(text, path)` turns the text into the record, listing its
/// faults in the record's `faults`. An absent optional file gives `builtIn` as it is; a file that cannot
/// be read gives `builtIn` with one fault naming the file and why. Never throws.
template <class Content, class Parse>
Content ReadContentFile(const std::string& path, engine::FileSystem& files, ContentPresence presence,
                        Content builtIn, Parse&& parse) {
    try {
        if (presence == ContentPresence::Optional && !files.Exists(path)) {
            return builtIn;
        }
        return parse(files.ReadAllText(path), path);
    } catch (const std::exception& error) {
        builtIn.faults.push_back(UnreadableContentFault(path, error));
        return builtIn;
    }
}

} // namespace game
