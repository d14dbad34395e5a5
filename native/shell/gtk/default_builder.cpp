/*
 * Links the platform-neutral builder to GTK, so a default builder starts with a fresh GtkBackend.
 */
#include "../app.h"
#include "gtk_backend.h"

namespace shell {

std::unique_ptr<Backend> make_platform_backend() { return std::make_unique<gtk::GtkBackend>(); }

Builder Builder::default_builder() {
    Builder builder;
    builder.backend(make_platform_backend());
    return builder;
}

}  // namespace shell
