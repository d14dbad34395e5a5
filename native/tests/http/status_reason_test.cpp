/*
 * Checks a table of status codes, from 200 up to 511, against the text reason_phrase gives for
 * each. Codes without a phrase, 418 among them, and the uint16_t extremes 0 and 65535 must all
 * give one fixed placeholder text.
 */
#include "base/http/status_reason.h"

#include <gtest/gtest.h>

namespace vell::http {
namespace {

TEST(ReasonPhrase, ComesFromTheRegistry) {
    struct Case {
        uint16_t status;
        const char* phrase;
    };
    const Case cases[] = {
        {200, "OK"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {404, "Not Found"},
        {413, "Content Too Large"},
        {422, "Unprocessable Content"},
        {500, "Internal Server Error"},
        {511, "Network Authentication Required"},
        // Codes the registry leaves unused or unassigned.
        {418, "<unknown status code>"},
        {299, "<unknown status code>"},
        {599, "<unknown status code>"},
        {0, "<unknown status code>"},
        {65535, "<unknown status code>"},
    };
    // The status is printed on failure because the placeholder rows share one phrase, which alone
    // would not tell them apart.
    for (const Case& c : cases) EXPECT_EQ(reason_phrase(c.status), c.phrase) << c.status;
}

}  // namespace
}  // namespace vell::http
