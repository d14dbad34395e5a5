#pragma once
// The HTTP plug-in's and the updater's exchanges, on the program's one HTTP client: redirects
// are followed to https addresses only, so an allowed address cannot lead the request to a
// plain-http one, and compressed answers are asked for and decoded.
#include <atomic>

#include "base/http/http_exchange.h"

namespace shell {

using HeaderPairs = vell::http::HeaderPairs;
using FetchRequest = vell::http::Request;
using FetchResponse = vell::http::Response;
using vell::http::valid_header;
using vell::http::valid_method;

inline constexpr const char* fetch_cancelled_text = vell::http::cancelled_text;

// `request.url` is already checked against its scope.
Result<FetchResponse> perform_fetch(FetchRequest request, const std::atomic<bool>* cancelled = nullptr);

}  // namespace shell
