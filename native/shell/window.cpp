/*
 * Forwards window calls to the application's backend, naming the window by its label. Nothing is
 * cached here, so each getter asks the backend anew, and its value or error is passed on
 * unchanged. A label the backend does not know is therefore for the backend to answer, not for
 * these methods.
 */
#include "app.h"

namespace shell {

Result<bool> Window::is_focused() const { return app_->backend().is_focused(label_); }
Result<bool> Window::is_minimized() const { return app_->backend().is_minimized(label_); }
Result<bool> Window::is_visible() const { return app_->backend().is_visible(label_); }
Result<double> Window::scale_factor() const { return app_->backend().scale_factor(label_); }
Result<PhysicalPosition> Window::outer_position() const { return app_->backend().outer_position(label_); }
Result<PhysicalSize> Window::inner_size() const { return app_->backend().inner_size(label_); }
Result<std::string> Window::url() const { return app_->backend().url(label_); }
Result<std::string> Window::title() const { return app_->backend().title(label_); }
Unit Window::navigate(const std::string& url) const { return app_->backend().navigate(label_, url); }
Unit Window::unminimize() const { return app_->backend().unminimize(label_); }
Unit Window::show() const { return app_->backend().show(label_); }
Unit Window::set_focus() const { return app_->backend().set_focus(label_); }
Unit Window::set_title(const std::string& title) const { return app_->backend().set_title(label_, title); }
Unit Window::close() const { return app_->backend().close(label_); }
Unit Window::set_badge_count(std::optional<int64_t> count) const {
    return app_->backend().set_badge_count(label_, count);
}
// Goes through the app instead of the backend, addressed to this label alone. It returns nothing,
// so a caller learns of no failure from here.
void Window::emit(const std::string& event, const Json& payload) const { app_->emit_to(label_, event, payload); }

}  // namespace shell
