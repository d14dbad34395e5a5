/*
 * Sets redirect and compression handling on its own copy of the request before sending.
 */
#include "http_fetch.h"

namespace shell {

Result<FetchResponse> perform_fetch(FetchRequest request, const std::atomic<bool>* cancelled) {
    request.redirects = vell::http::Redirects::https_only;
    request.accept_compressed = true;
    return vell::http::fetch(request, cancelled);
}

}  // namespace shell
