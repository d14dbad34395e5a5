#pragma once
// runner.json, the device settings document: read whole and afresh for every use, changed in
// memory and written back whole. It holds the runner's session and every key of this device.
#include "shell/json.h"
#include "shell/result.h"

namespace vell {

// The document as an object; a missing, unreadable, non-UTF-8 or unparsable file, or one whose
// root is not an object, reads as the empty object. Creates and logs nothing.
shell::Json read_runner_settings();

// Replaces the file (see replace_private_file), creating its folder when missing.
// Failure: the system error text.
shell::Unit write_runner_settings(const shell::Json& document);

}  // namespace vell
