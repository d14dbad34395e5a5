#pragma once
// runner.json, the device settings document: read whole and afresh for every use, changed in
// memory and written back whole. It holds the runner's session and every key of this device.
#include <functional>

#include "shell/json.h"
#include "shell/result.h"

namespace vell {

// Far above any real document (a few hundred keys take a few KiB).
inline constexpr std::size_t runner_settings_size_limit = 16 * 1024 * 1024;

// The document as an object; a missing, unreadable, non-UTF-8 or unparsable file, or one whose
// root is not an object, reads as the empty object. Creates and logs nothing.
shell::Json read_runner_settings();

// The file's text when it is a regular file within the size limit and valid UTF-8; otherwise
// the empty text.
std::string read_runner_settings_text();

// The document as a change must start from: the empty object when there is no file (or an
// empty one, or a root that is not an object); an error text telling the user what to do when
// a file is there that cannot be read (not a regular file, too large, not UTF-8, not JSON), so
// that no write ever replaces what it could not read.
shell::Result<shell::Json> read_runner_settings_for_change();

// Replaces the file (see replace_private_file), creating its folder when missing.
// Failure: the system error text.
shell::Unit write_runner_settings(const shell::Json& document);

// Reads the document for a change, applies `change` and writes it back, all under the advisory
// lock that every writer of runner.json takes (see runner_settings.cpp), so that a change made
// by another writer in between is never lost. Failure: the reading, locking or writing text.
shell::Unit change_runner_settings(const std::function<void(shell::Json&)>& change);

// Removes temporary files that writes killed in the middle left beside runner.json (they hold
// every key, removed ones included). Run once at start.
void remove_stale_settings_saves();

}  // namespace vell
