#include "runner/runner_settings.h"

#include "runner/home_folder.h"
#include "runner/private_file.h"
#include "runner/settings_text.h"
#include "runner/whole_file.h"

namespace vell {

shell::Json read_runner_settings() {
    return parse_settings_text(read_utf8_file_or_empty(runner_settings_path()));
}

shell::Unit write_runner_settings(const shell::Json& document) {
    TRY_VOID(make_private_folder(runner_config_dir()));
    return replace_private_file(runner_settings_path(), settings_text(document));
}

}  // namespace vell
